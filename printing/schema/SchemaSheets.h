#pragma once
// Schema sheets on the program's printer, from the schema window: the
// printer's metrics for the layout, the job with the hourglass, the progress
// window and the dialog disabled while it runs.
#include "model/printing/PreviewDocument.h"
#include "model/printing/SchemaPrintJob.h"
#include "model/printing/SchemaPrintLayout.h"

#include <memory>

class QWidget;
class TPainterCanvas;
class TPrinter;
struct TSchemaPrintSource;

// The paper the print setup chose, in its orientation, in device pixels of
// the printer's jobs.
TPrinterMetrics PrinterMetrics(TPrinter& printer);

// The program's printer as the job's printer; every page in the sheets'
// orientation, which a fit may have turned from the printer's.
class TPrinterSheets : public ISheetPrinter {
public:
    TPrinterSheets(TPrinter& printer, TPrinterOrientation orientation);
    ~TPrinterSheets() override;
    void SetTitle(const QString& title) override;
    bool BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    bool Aborted() const override;
    TCanvas& Canvas() override;

private:
    TPrinter& m_printer;
    TPrinterOrientation m_orientation;
    std::unique_ptr<TPainterCanvas> m_canvas;
};

// "Печать листа %d из %d".
QString SheetProgressText(int number, int total);

// Prints the layout's sheets of the source's schema on the printer; dialog
// (may be null) is disabled meanwhile. The window the source came from is
// not touched. Exceptions pass on after everything is back.
void PrintSchemaSheets(const TSchemaPrintSource& source, const TSchemaPrintLayout& layout, TPrinter& printer,
                       QWidget* dialog);
