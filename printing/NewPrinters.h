#pragma once
// The one printer of the program: every job of it sets the orientation of
// each page on its own. The system's printers are listed first, then
// "Файл PDF", a printer of our own that writes the job to a file the user
// names; so every print path works on machines without printers. The print
// setup chooses the paper and its orientation for the schema sheets.
#include "model/printing/PreviewDocument.h"

#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TPdfFile;
class QPagedPaintDevice;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    static QString PdfPrinterName() { return QStringLiteral("Файл PDF"); }
    // The resolution of "Файл PDF" jobs.
    static constexpr int PdfDpi = 1200;

    // The system's printers, then "PDF file" unless it is hidden.
    QStringList Printers() const;
    int PrinterIndex() const { return m_index; }
    // -1 chooses the first printer; any other index outside the list fails
    // with "Printer selected is not valid".
    void SetPrinterIndex(int Index);
    bool IsPdfPrinter() const;

    // The paper sizes the chosen printer offers: its own list, A0 to A5 and
    // more for "Файл PDF".
    QList<QPageSize> PaperSizes() const;
    // What the print setup chose; the schema sheets print on it.
    QPageSize Paper{QPageSize::A4};
    TPrinterOrientation PaperOrientation = poPortrait;

    QString Title;
    int Copies = 1;
    bool SupportsCopies() const;

    bool Printing() const { return m_printing; }
    bool Aborted() const { return m_aborted; }
    int PageNumber() const { return m_pageNumber; }

    // Starts a job on Paper (the chosen one when none is given) whose first
    // page has Orientation. The "Файл PDF" printer first asks for the file;
    // giving none answers false and starts nothing.
    bool BeginDoc(TPrinterOrientation Orientation);
    bool BeginDoc(TPrinterOrientation Orientation, const QPageSize& JobPaper);
    void NewPage(TPrinterOrientation Orientation);
    // The pages that start after the call; only while printing.
    void SetPageOrientation(TPrinterOrientation Orientation);
    void EndDoc();
    void Abort();

    // The painter of the running job, in device pixels of the current page.
    QPainter& Canvas();
    QPrinter& Device() { return *m_device; }
    // Device pixels per inch of the chosen printer's jobs.
    int DpiX() const;
    int DpiY() const;
    // Where the printable area begins on the paper, in device pixels.
    double PhysicalOffsetX() const;
    double PhysicalOffsetY() const;
    // The orientation the next or current page has.
    TPrinterOrientation Orientation() const;

    // ---- what tests and the shell put in ----
    // The system's printer names (QPrinterInfo by default).
    std::function<QStringList()> SystemPrinters;
    // The paper sizes a system printer offers (QPrinterInfo by default).
    std::function<QList<QPageSize>(const QString& printer)> SystemPaperSizes;
    // The output file of a "Файл PDF" job; empty cancels the job.
    std::function<QString(const QString& title)> AskFileName;
    bool HidePdfPrinter = false;
    // Offsets of the "Файл PDF" printer, device pixels (0 by default).
    double PdfOffsetX = 0;
    double PdfOffsetY = 0;
    // Overrides whether the chosen printer can make copies itself.
    std::optional<bool> CopiesSupported;
    // Jobs begun since creation, for tests.
    int JobCount = 0;

private:
    void CheckPrinting() const;
    // The device of the running job.
    QPagedPaintDevice& Paged() const;

    std::unique_ptr<QPrinter> m_device;
    std::unique_ptr<TPdfFile> m_pdf;
    std::unique_ptr<QPainter> m_painter;
    int m_index = -1;
    bool m_printing = false;
    bool m_aborted = false;
    int m_pageNumber = 0;
    TPrinterOrientation m_orientation = poPortrait;
};

// The message of a print request on a machine without any printer.
QString NoPrinterText();

// The process-wide printer, made on first use.
TPrinter& Printer();
