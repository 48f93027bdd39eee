#pragma once
// The "PDF file" printer writes its job beside the chosen file and puts it in
// place only after the job ended well, so a failed or aborted job leaves the
// old file as it was.
#include <QString>

// A name in the target's folder that no file has yet.
QString TemporaryPdfBeside(const QString& Target);

// Puts a finished job in place of Target through SaveWholeFile and removes
// the temporary file. A job that is missing or not a whole PDF document
// throws EFWriteError and leaves Target untouched.
void CommitPdf(const QString& Temporary, const QString& Target);

// Removes what an aborted job left.
void DiscardPdf(const QString& Temporary);
