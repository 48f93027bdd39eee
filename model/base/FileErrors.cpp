#include "model/base/FileErrors.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString FillPlaceholders(const QString& text, const QString& first, const QString& second)
{
    QString out;
    out.reserve(text.size() + first.size() + second.size());
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%' && i + 1 < text.size()) {
            const QChar n = text.at(i + 1);
            if (n == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (n == u's') {
                out += used == 0 ? first : (used == 1 ? second : QString());
                ++used;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QString FullFileName(const QString& fileName)
{
    if (fileName.isEmpty())
        return fileName;
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

EFileStreamError::EFileStreamError(const QString& text, const QString& fileName,
                                   const QString& systemText)
    : EFileStreamError(FillPlaceholders(text, FullFileName(fileName), systemText),
                       FullFileName(fileName), 0)
{
}

EFileStreamError::EFileStreamError(const QString& message, const QString& fullName, int)
    : std::runtime_error(message.toStdString()), m_message(message), m_fileName(fullName)
{
}

EFOpenError::EFOpenError(const QString& fileName, const QString& systemText)
    : EFileStreamError(QStringLiteral("Не удается открыть файл \"%s\". %s"), fileName, systemText)
{
}

EFReadError::EFReadError(const QString& fileName)
    : EFileStreamError(QStringLiteral("Ошибка при чтении данных из файла %s"), fileName)
{
}

EFCreateError::EFCreateError(const QString& fileName, const QString& systemText)
    : EFileStreamError(QStringLiteral("Не удается создать файл \"%s\". %s"), fileName, systemText)
{
}

EFCreateError::EFCreateError(const QString& text, const QString& fileName,
                             const QString& systemText, int)
    : EFileStreamError(text, fileName, systemText)
{
}

EFWriteError::EFWriteError(const QString& fileName, const QString& systemText)
    : EFCreateError(QStringLiteral("Не удается записать файл \"%s\". %s"), fileName, systemText, 0)
{
}
