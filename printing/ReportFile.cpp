/*
 * Lays a report out on an in-memory preview document with the report window's paper, margins and
 * resolution. It then prints every page once through a printer that lists no system printers and
 * answers the given PDF path whenever it asks for a file name.
 */
#include "printing/ReportFile.h"

#include "model/base/MessageService.h"
#include "model/printing/PreviewDocument.h"
#include "model/printing/ReportText.h"
#include "printing/NewPrinters.h"
#include "printing/PrintPreview.h"

void PrintReportToPdf(const std::function<void(TPreviewDocument&)>& builder, const QString& fileName,
                      bool pageNumbers, bool titlePage, const QString& pdf)
{
    // The report window's paper.
    TPreviewDocument doc;
    doc.SetPaperSize(1, 21);
    doc.SetPaperSize(2, 29.7);
    doc.Margins().SetLeft(2.5);
    doc.Margins().SetTop(1.5);
    doc.Margins().SetRight(1.5);
    doc.Margins().SetBottom(0.7);
    doc.SetResolution(1, 96);
    doc.SetResolution(2, 38);
    // Drawing the footer may change the canvas font, so the font is put back for the next page.
    doc.AfterDrawPage = [&](TPreviewCanvas& canvas, int index) {
        const TFont font = canvas.Font();
        if (ReportPageHasFooter(pageNumbers, titlePage, index))
            DrawReportFooter(doc, canvas, index, fileName);
        canvas.SetFont(font);
    };
    builder(doc);
    // An empty report is refused before any printer is made, so printing is never started for it.
    if (doc.PageCount() == 0)
        throw EPrintError(QStringLiteral("Отчет не подготовлен"));
    TPrinter printer;
    printer.SystemPrinters = [] { return QStringList(); };
    printer.AskFileName = [&](const QString&) { return pdf; };
    printer.SetPrinterIndex(0);
    printer.Title = ProgramCaption();
    PrintDocumentPages(doc, printer, 0, doc.PageCount() - 1, 1);
}
