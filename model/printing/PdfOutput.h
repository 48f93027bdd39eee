#pragma once
// The file of a "PDF file" job. The pages go to a temporary file in the
// target's folder (as every whole-file write of the program does), which
// takes the target's place only when the job ended well: a failed or
// cancelled job leaves the old file as it was and nothing beside it, and what
// a killed one left is removed by the next job of that target.
#include <QString>

#include <memory>

class QPdfWriter;
class TReplacingFile;

// "Ошибка при записи данных в файл <full name>" and the system's reason.
QString PdfWriteErrorText(const QString& FileName, const QString& Reason);

class TPdfFile {
public:
    // Throws EPrintError (PdfWriteErrorText) when the folder cannot take the
    // file. Removes what an earlier, killed job of this target left.
    TPdfFile(const QString& Target, int Dpi);
    ~TPdfFile();
    TPdfFile(const TPdfFile&) = delete;
    TPdfFile& operator=(const TPdfFile&) = delete;

    QPdfWriter& Writer();
    const QString& Target() const { return m_target; }
    // After the job's painter ended; Ended is what its end() answered. Puts
    // the file in place or throws EPrintError with the system's reason.
    void Commit(bool Ended);
    // The job is dropped; the old file stays.
    void Cancel();
    // What went wrong with the writes so far (empty: nothing).
    QString WriteError() const;

private:
    class TSink;
    QString m_target;
    std::unique_ptr<TReplacingFile> m_file;
    std::unique_ptr<TSink> m_sink;
    std::unique_ptr<QPdfWriter> m_writer;
    bool m_done = false;
};
