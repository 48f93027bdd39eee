/*
 * Builds the results text file in memory and writes it in one go, turning a failed write into an
 * EResultExportError with a readable reason. ResultsTextBytes assembles the lines and
 * ExportResultsText saves them. On failure the saved errno passes through CreateFailureCause, then
 * WindowsErrorCode and IOErrorText, to give the reason's text.
 */
#include "model/results/ResultExport.h"

#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"
#include "model/base/ModelText.h"
#include "model/base/WholeFile.h"
#include "model/document/ColumnModel.h"
#include "model/mine/Branch.h"
#include "model/results/HydroUnit.h"
#include "model/results/ResultValues.h"

#include <QFileInfo>

#include <cerrno>

EResultExportError::EResultExportError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QByteArray ResultsTextBytes(const TColumnArray& Columns, const THydroBranchList& Rows)
{
    QString text;
    // Every field, header ones included, follows a tab, so each line starts with a tab; hidden
    // columns are skipped in the header and the rows alike, so the fields stay aligned.
    for (const TColumnInfo& c : Columns.Records()) {
        if (!c.Visible)
            continue;
        text += u'\t';
        text += c.Caption;
        text += u' ';
        // The units line's first two characters are left out.
        text += c.UnitsLine.mid(2);
    }
    text += QStringLiteral("\r\n");
    for (int i = 0; i < Rows.Count(); ++i) {
        const THydroBranch& row = *Rows.GetItem(i);
        for (const TColumnInfo& c : Columns.Records()) {
            if (!c.Visible)
                continue;
            text += u'\t';
            // The remark column carries text, empty when the row has no working; every other
            // column is a number with the column's own decimals.
            if (c.Param == hbpRemark)
                text += row.Branch() ? row.Branch()->Remark() : QString();
            else
                text += FormatFixed(GetHydroBranchParam(row, c.Param), c.Decimals);
        }
        text += QStringLiteral("\r\n");
    }
    return StringToCp1251(text);
}

QString IOErrorText(int Code)
{
    switch (Code) {
    case 2: return QStringLiteral("файл не найден");
    case 3: return QStringLiteral("путь не найден");
    case 5: return QStringLiteral("отказано в доступе");
    case 32: return QStringLiteral("файл занят другим приложением");
    default: return QStringLiteral("неизвестная ошибка");
    }
}

int WindowsErrorCode(int Errno, bool FolderMissing)
{
    switch (Errno) {
    // A missing file gives 3 when its folder is missing and 2 otherwise; codes with no case give
    // 0, which IOErrorText shows as its unknown reason.
    case ENOENT: return FolderMissing ? 3 : 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case EBUSY:
    case ETXTBSY: return 32;
    default: return 0;
    }
}

void ExportResultsText(const TColumnArray& Columns, const THydroBranchList* Rows,
                       const QString& Path)
{
    if (!Rows)
        return;
    const QByteArray bytes = ResultsTextBytes(Columns, *Rows);
    try {
        SaveWholeFile(Path, bytes);
    } catch (const EFileStreamError&) {
        // errno is read at once, before the calls below can overwrite it.
        const int saved = errno;
        const int err = CreateFailureCause(Path, saved);
        const bool folderMissing = !QFileInfo(QFileInfo(Path).absolutePath()).exists();
        throw EResultExportError(
            FormatModelText(QStringLiteral("Ошибка при экспорте результатов в файл %s:\r\n%s"),
                            {QFileInfo(Path).fileName(),
                             IOErrorText(WindowsErrorCode(err, folderMissing))}));
    }
}
