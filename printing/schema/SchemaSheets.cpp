/*
 * Reads the printer's paper metrics, adapts the program's printer to the sheet-printing job
 * interface, and runs the schema print with hooks for the user interface. PrinterMetrics measures
 * the chosen paper and orientation on a zero-margin page at the printer's resolution.
 * TPrinterSheets holds a painter canvas only between a successful BeginDoc and EndDoc or
 * destruction. PrintSchemaSheets supplies hooks that disable the dialog, show the wait cursor and
 * per-sheet progress, and then restore all three.
 */
#include "printing/schema/SchemaSheets.h"

#include "model/canvas/PainterCanvas.h"
#include "model/document/DocumentState.h"
#include "printing/NewPrinters.h"
#include "printing/ProgressForm.h"
#include "model/schema/SchemaPrintSource.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QWidget>

TPrinterMetrics PrinterMetrics(TPrinter& printer)
{
    TPrinterMetrics m;
    m.LogPixelsX = printer.DpiX();
    m.LogPixelsY = printer.DpiY();
    m.Landscape = printer.PaperOrientation == poLandscape;
    // An invalid paper size falls back to A4, and zero margins make the full rect the whole sheet.
    const QPageLayout page(printer.Paper.isValid() ? printer.Paper : QPageSize(QPageSize::A4),
                           m.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0));
    // Both sides are converted at the horizontal DPI, so portrait A4 at 600 dpi gives about 4961 ×
    // 7016 pixels.
    const QRect full = page.fullRectPixels(m.LogPixelsX);
    m.PhysicalWidth = full.width();
    m.PhysicalHeight = full.height();
    m.PhysicalOffsetX = int(printer.PhysicalOffsetX());
    m.PhysicalOffsetY = int(printer.PhysicalOffsetY());
    return m;
}

TPrinterSheets::TPrinterSheets(TPrinter& printer, TPrinterOrientation orientation)
    : m_printer(printer), m_orientation(orientation)
{
}

TPrinterSheets::~TPrinterSheets()
{
    // The canvas goes before any abort, so nothing is left painting on the printer's canvas once
    // the job is dropped.
    m_canvas.reset();
    // A job that an exception left running goes; the old file stays.
    if (m_printer.Printing())
        m_printer.Abort();
}

void TPrinterSheets::SetTitle(const QString& title)
{
    m_printer.Title = title;
}

bool TPrinterSheets::BeginDoc()
{
    m_printer.Copies = 1; // the job repeats the sheets itself
    if (!m_printer.BeginDoc(m_orientation))
        return false;
    // The canvas exists only after BeginDoc succeeds, and Canvas() dereferences it unchecked, so
    // it may be called only between BeginDoc and EndDoc.
    m_canvas = std::make_unique<TPainterCanvas>(m_printer.Canvas(), m_printer.DpiX());
    return true;
}

void TPrinterSheets::NewPage()
{
    m_printer.NewPage(m_orientation);
}

void TPrinterSheets::EndDoc()
{
    // Same order as the destructor: the canvas is released before the printer closes the job.
    m_canvas.reset();
    m_printer.EndDoc();
}

bool TPrinterSheets::Aborted() const
{
    return m_printer.Aborted();
}

TCanvas& TPrinterSheets::Canvas()
{
    return *m_canvas;
}

QString SheetProgressText(int number, int total)
{
    return QStringLiteral("Печать листа %1 из %2").arg(number).arg(total);
}

void PrintSchemaSheets(const TSchemaPrintSource& source, const TSchemaPrintLayout& layout, TPrinter& printer,
                       QWidget* dialog)
{
    // Without a document nothing is printed and none of the hooks run.
    if (!source.HasDocument())
        return;
    TDocumentState* doc = source.Document();
    TSchemaPrintHooks hooks;
    hooks.Begin = [dialog] {
        if (dialog)
            dialog->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets the disabled dialog and the wait cursor show before the first sheet is drawn.
        QApplication::processEvents();
    };
    hooks.Sheet = [](int number, int total) { ShowProgress(SheetProgressText(number, total)); };
    hooks.End = [dialog] {
        HideProgress();
        QApplication::restoreOverrideCursor();
        if (dialog)
            dialog->setEnabled(true);
    };
    TPrinterSheets sheets(printer, layout.Printer.Landscape ? poLandscape : poPortrait);
    PrintSchema(sheets, source, layout, LegendInputFor(doc->Mine(), layout), hooks);
}
