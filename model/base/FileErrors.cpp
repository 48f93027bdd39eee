/*
 * Turns failed file operations into errno causes and reason texts, and builds the file exceptions
 * whose messages name the file by its full path. FileErrorCause trusts the errno saved right after
 * the failing call, or else maps the device's own error text back to a cause. CreateFailureCause
 * looks at the folder and the file to find a sharper cause for a failed create. The reason
 * functions give SystemErrorText of a known cause, or the device's text when none is known. The
 * exception constructors fill the %s of their texts with the full path and that reason.
 */
#include "model/base/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system's own texts of its causes, for a device that reports only the
// text. Built once from the causes themselves.
int CauseOfSystemText(const QString& text)
{
    // Built on the first call only; a static local's initialisation in C++ happens once, even
    // across threads. Only causes 1 to 255 are looked up.
    static const QHash<QString, int> causes = [] {
        QHash<QString, int> h;
        for (int e = 1; e < 256; ++e)
            h.insert(qt_error_string(e), e);  // an earlier cause keeps a shared text
        return h;
    }();
    // Empty text, or text that matches no system text, gives 0: no cause known.
    return text.isEmpty() ? 0 : causes.value(text, 0);
}

// The first %s becomes first, the second %s becomes second, and any later %s becomes nothing; %%
// becomes %. Any other %, or a % at the very end, is copied as it stands. Only text is scanned, so
// a % inside a path is never taken as a placeholder. Example: "\"%s\". %s" with /a/b and R gives
// "\"/a/b\". R".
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

// EMFILE and ENFILE share one text; any errno not listed here uses the system's own wording.
QString SystemErrorText(int Errno)
{
    switch (Errno) {
    case EACCES: return QStringLiteral("Отказано в доступе");
    case EPERM: return QStringLiteral("Операция не позволена");
    case EROFS: return QStringLiteral("Файловая система доступна только для чтения");
    case ENOSPC: return QStringLiteral("Нет места на диске");
    case EDQUOT: return QStringLiteral("Превышена дисковая квота");
    case ENOENT: return QStringLiteral("Нет такого файла или каталога");
    case ENOTDIR: return QStringLiteral("Это не каталог");
    case EISDIR: return QStringLiteral("Это каталог");
    case EEXIST: return QStringLiteral("Файл уже существует");
    case EFBIG: return QStringLiteral("Файл слишком велик");
    case EMFILE:
    case ENFILE: return QStringLiteral("Слишком много открытых файлов");
    case EIO: return QStringLiteral("Ошибка ввода-вывода");
    case ENAMETOOLONG: return QStringLiteral("Слишком длинное имя файла");
    case ELOOP: return QStringLiteral("Слишком много уровней символических ссылок");
    case EBUSY: return QStringLiteral("Устройство или ресурс занято");
    case ETXTBSY: return QStringLiteral("Текстовый файл занят");
    case ENOMEM: return QStringLiteral("Недостаточно памяти");
    default: return qt_error_string(Errno);
    }
}

int FileErrorCause(const QFileDevice& File, int SavedErrno)
{
    // A short write with no error of the device's own (the disk filled
    // part way through) leaves only errno to tell.
    const QString text = File.error() == QFileDevice::NoError ? QString() : File.errorString();
    // The saved errno wins when the device names no cause of its own or words the same cause. When
    // the device's text differs, errno may belong to another call, so the device's text decides.
    if (SavedErrno > 0 && (text.isEmpty() || text == qt_error_string(SavedErrno)))
        return SavedErrno;
    return CauseOfSystemText(text);
}

// Checks in order: the folder exists, is a folder, and can be written and entered; then, only if
// the file exists, that it is not a folder and can be written. A file that does not exist yet is
// no obstacle. errno is read straight after the call that failed.
int CreateFailureCause(const QString& Path, int Fallback)
{
    const QFileInfo info(Path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return errno;
    if (::stat(file.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (::access(file.constData(), W_OK) != 0)
            return errno;
    }
    return Fallback;
}

QString FileErrorReason(const QFileDevice& File, int SavedErrno)
{
    const int cause = FileErrorCause(File, SavedErrno);
    // A cause of 0 falls back to the device's own error string.
    return cause > 0 ? SystemErrorText(cause) : File.errorString();
}

QString CreateFailureReason(const QString& Path, const QFileDevice& File, int SavedErrno)
{
    // The device's cause is the fallback, so a create that fails with no obstacle in the folder or
    // file still reports what the device knew.
    const int cause = CreateFailureCause(Path, FileErrorCause(File, SavedErrno));
    return cause > 0 ? SystemErrorText(cause) : File.errorString();
}

QString FullFileName(const QString& fileName)
{
    // An empty name is returned as it is.
    if (fileName.isEmpty())
        return fileName;
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// The full path is worked out once and used both in the message and as FileName; the private
// constructor takes the finished message, so it is not filled a second time.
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

EFOpenError::EFOpenError(const QString& fileName, const QFileDevice& file, int savedErrno)
    : EFOpenError(fileName, FileErrorReason(file, savedErrno))
{
}

// No system text is given, so the text's single %s takes the path.
EFReadError::EFReadError(const QString& fileName)
    : EFileStreamError(QStringLiteral("Ошибка при чтении данных из файла %s"), fileName)
{
}

EFCreateError::EFCreateError(const QString& fileName, const QString& systemText)
    : EFileStreamError(QStringLiteral("Не удается создать файл \"%s\". %s"), fileName, systemText)
{
}

EFCreateError::EFCreateError(const QString& fileName, const QFileDevice& file, int savedErrno)
    : EFCreateError(fileName, CreateFailureReason(fileName, file, savedErrno))
{
}

EFCreateError::EFCreateError(const QString& text, const QString& fileName,
                             const QString& systemText, int)
    : EFileStreamError(text, fileName, systemText)
{
}

// Goes through the protected EFCreateError constructor, so a write failure is caught as a create
// failure but carries its own text.
EFWriteError::EFWriteError(const QString& fileName, const QString& systemText)
    : EFCreateError(QStringLiteral("Не удается записать файл \"%s\". %s"), fileName, systemText, 0)
{
}

EFWriteError::EFWriteError(const QString& fileName, const QFileDevice& file, int savedErrno)
    : EFWriteError(fileName, FileErrorReason(file, savedErrno))
{
}
