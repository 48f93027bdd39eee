#pragma once
// The tab-separated text file of a document's calculation results: a header
// line and one line per result row, each field behind a tab, in Windows-1251
// with CR LF line ends.
#include <QByteArray>
#include <QString>

#include <stdexcept>

class TColumnArray;
class THydroBranchList;

// An export that cannot go on; the text is shown as it is.
class EResultExportError : public std::runtime_error {
public:
    explicit EResultExportError(const QString& message);
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// The file's bytes for the visible result columns (in array order).
QByteArray ResultsTextBytes(const TColumnArray& Columns, const THydroBranchList& Rows);

// Nothing at all without a result list. Otherwise the whole file at once; a
// failure throws EResultExportError "Ошибка при экспорте результатов в файл
// %s:\r\n%s" with the name without its folder and IOErrorText of the reason.
void ExportResultsText(const TColumnArray& Columns, const THydroBranchList* Rows,
                       const QString& Path);

// The reason texts by Windows error code: 2, 3, 5 and 32, anything else
// "неизвестная ошибка".
QString IOErrorText(int Code);
// The Windows code for an errno value of a failed file creation: a missing
// file is a missing path when its folder is missing.
int WindowsErrorCode(int Errno, bool FolderMissing);
