/*
 * Prints a prepared preview document into a PDF. PrintReportToPdf sets up the document's paper,
 * margins and resolution, hooks a footer onto each drawn page, lets the caller's builder fill the
 * pages, and passes the result to PrintPagesToPdf. That function opens a PDF file at a fixed
 * resolution and starts the writer in the first page's orientation. It then replays each page's
 * recording through one painter, switching orientation before each later page. Once the painter
 * has begun, any exception ends it before leaving, and the file is committed with the result of
 * ending it.
 */
#include "model/printing/ReportFile.h"

#include "model/base/MessageService.h"
#include "model/printing/PdfOutput.h"
#include "model/printing/PreviewDocument.h"
#include "model/printing/ReportText.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// The resolution of the window's "PDF file" printer, so both files agree.
constexpr int PdfDpi = 1200;

QPageLayout::Orientation QtOrientation(TPrinterOrientation Orientation)
{
    return Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

void PrintPagesToPdf(const TPreviewDocument& Doc, const QString& Title, const QString& Pdf)
{
    // An empty document throws before any file is opened, so nothing on disk is touched.
    if (Doc.PageCount() == 0)
        throw EPrintError(QStringLiteral("Отчет не подготовлен"));
    TPdfFile file(Pdf, PdfDpi);
    QPdfWriter& writer = file.Writer();
    writer.setTitle(Title);
    // The page is A4 with zero margins. Only the orientation comes from the document, from page 0,
    // which exists after the check above.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QtOrientation(Doc.Page(0).Orientation()),
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EPrintError(PdfWriteErrorText(Pdf, file.WriteError()));
    try {
        // One mapping serves every page: the same resolution on both axes and zero offsets.
        const QTransform mapping = Doc.PageMapping(PdfDpi, PdfDpi, 0, 0, 100);
        for (int i = 0; i < Doc.PageCount(); ++i) {
            if (i > 0) {
                // Takes effect with the page that newPage() starts.
                writer.setPageOrientation(QtOrientation(Doc.Page(i).Orientation()));
                if (!writer.newPage())
                    throw EPrintError(PdfWriteErrorText(Pdf, file.WriteError()));
            }
            Doc.Page(i).Recording()->Replay(painter, mapping);
        }
    } catch (...) {
        painter.end();
        throw;
    }
    // Commit is told whether ending the painter succeeded.
    file.Commit(painter.end());
}

void PrintReportToPdf(const std::function<void(TPreviewDocument&)>& Builder, const QString& FileName,
                      bool PageNumbers, bool TitlePage, const QString& Pdf)
{
    // The report window's paper.
    TPreviewDocument doc;
    // 21 by 29.7 cm are the A4 sides, given one axis per call.
    doc.SetPaperSize(1, 21);
    doc.SetPaperSize(2, 29.7);
    doc.Margins().SetLeft(2.5);
    doc.Margins().SetTop(1.5);
    doc.Margins().SetRight(1.5);
    doc.Margins().SetBottom(0.7);
    doc.SetResolution(1, 96);
    doc.SetResolution(2, 38);
    // The hook captures doc and the arguments by reference, which holds because the document dies
    // with this function. The font is saved and set back around the footer.
    doc.AfterDrawPage = [&](TPreviewCanvas& canvas, int index) {
        const TFont font = canvas.Font();
        // With PageNumbers and TitlePage both on, index 0 gets no footer and index 1 onward do.
        // With TitlePage off, every page does.
        if (ReportPageHasFooter(PageNumbers, TitlePage, index))
            DrawReportFooter(doc, canvas, index, FileName);
        canvas.SetFont(font);
    };
    Builder(doc);
    // The PDF title is the program caption, not FileName.
    PrintPagesToPdf(doc, ProgramCaption(), Pdf);
}
