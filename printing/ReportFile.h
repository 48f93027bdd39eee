#pragma once
// A report printed straight to a PDF file without the report window: the
// same pages, footer and "PDF file" printer. A failed job keeps the old file.
#include <QString>

#include <functional>

class TPreviewDocument;

// Throws EPrintError when there is nothing to print or the job fails, and
// EFWriteError when the file cannot be put in place.
void PrintReportToPdf(const std::function<void(TPreviewDocument&)>& builder, const QString& fileName,
                      bool pageNumbers, bool titlePage, const QString& pdf);
