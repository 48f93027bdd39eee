#include "model/printing/PdfOutput.h"

#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

QString TemporaryPdfBeside(const QString& Target)
{
    const QFileInfo info(Target);
    for (;;) {
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' +
                             QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
        if (!QFileInfo::exists(name))
            return name;
    }
}

void CommitPdf(const QString& Temporary, const QString& Target)
{
    QFile file(Temporary);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString why = file.errorString();
        DiscardPdf(Temporary);
        throw EFWriteError(Target, why);
    }
    QByteArray data;
    try {
        data = ReadWholeFile(file);
    } catch (...) {
        file.close();
        DiscardPdf(Temporary);
        throw EFWriteError(Target, QStringLiteral("read error"));
    }
    file.close();
    // A PDF ends with its end-of-file marker; without it the writer stopped
    // short and the file would not open.
    if (!data.startsWith("%PDF-") || !data.trimmed().endsWith("%%EOF")) {
        DiscardPdf(Temporary);
        throw EFWriteError(Target, QStringLiteral("incomplete PDF document"));
    }
    try {
        SaveWholeFile(Target, data);
    } catch (...) {
        DiscardPdf(Temporary);
        throw;
    }
    DiscardPdf(Temporary);
}

void DiscardPdf(const QString& Temporary)
{
    QFile::remove(Temporary);
}
