#pragma once
// A report printed straight to a PDF file without the report window: the
// same pages and footer, replayed onto a PDF writer page by page in each
// page's own orientation. A failed job keeps the old file.
#include <QString>

#include <functional>

class TPreviewDocument;

// Replays every page of Doc into a PDF file written beside Pdf and put in
// place once whole. Throws EPrintError when there is nothing to print or
// the writer fails, and EFWriteError when the file cannot be put in place.
void PrintPagesToPdf(const TPreviewDocument& Doc, const QString& Title, const QString& Pdf);

// Builds the report on the report window's paper with its footer and prints
// it as above.
void PrintReportToPdf(const std::function<void(TPreviewDocument&)>& Builder, const QString& FileName,
                      bool PageNumbers, bool TitlePage, const QString& Pdf);
