/*
 * Implements the process-wide printer. It offers the system's printers with the program's own PDF
 * printer appended last, and runs jobs as BeginDoc, any number of NewPage calls, then EndDoc or
 * Abort. The m_printing flag gates the calls: page, canvas and end calls throw EPrintError outside
 * a job, while index and start calls throw during one. A job paints through one QPainter onto
 * either a fresh QPrinter or a TPdfFile's QPdfWriter. Paged() picks whichever exists, so the page
 * calls serve both.
 */
#include "printing/NewPrinters.h"

#include "model/printing/PdfOutput.h"

#include <QPdfWriter>

#include <QFileDialog>
#include <QPageLayout>
#include <QPrinterInfo>

namespace {

QPageLayout::Orientation QtOrientation(TPrinterOrientation Orientation)
{
    return Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

TPrinter::TPrinter() : m_device(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The defaults ask Qt; tests and the shell can replace these three functions after
    // construction.
    SystemPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
    SystemPaperSizes = [](const QString& name) { return QPrinterInfo::printerInfo(name).supportedPageSizes(); };
    AskFileName = [](const QString& title) {
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Печать в файл"),
                                            title.isEmpty() ? QString() : title + QStringLiteral(".pdf"),
                                            QStringLiteral("PDF (*.pdf)"));
    };
}

TPrinter::~TPrinter()
{
    // A job still running at destruction is aborted rather than ended, so a half-painted job is
    // never committed.
    if (m_printing)
        Abort();
}

QStringList TPrinter::Printers() const
{
    QStringList list = SystemPrinters ? SystemPrinters() : QStringList();
    // The PDF entry is always appended last, and IsPdfPrinter relies on that position.
    if (!HidePdfPrinter)
        list << PdfPrinterName();
    return list;
}

QList<QPageSize> TPrinter::PaperSizes() const
{
    if (IsPdfPrinter()) {
        QList<QPageSize> sizes;
        for (QPageSize::PageSizeId id : {QPageSize::A0, QPageSize::A1, QPageSize::A2, QPageSize::A3, QPageSize::A4,
                                         QPageSize::A5, QPageSize::Letter, QPageSize::Legal})
            sizes << QPageSize(id);
        return sizes;
    }
    const QStringList list = Printers();
    // An index of -1 means the first listed printer, here as in every other lookup of m_index.
    const int i = m_index < 0 ? 0 : m_index;
    if (i >= list.size() || !SystemPaperSizes)
        return {};
    return SystemPaperSizes(list[i]);
}

void TPrinter::SetPrinterIndex(int Index)
{
    if (m_printing)
        throw EPrintError(QStringLiteral("Printing in progress"));
    const int count = static_cast<int>(Printers().size());
    if (Index == -1) {
        m_index = -1;
        return;
    }
    if (Index < 0 || Index >= count)
        throw EPrintError(QStringLiteral("Printer selected is not valid"));
    m_index = Index;
}

bool TPrinter::IsPdfPrinter() const
{
    const QStringList list = Printers();
    if (list.isEmpty())
        return false;
    const int i = m_index < 0 ? 0 : m_index;
    // With two system printers the list is [A, B, Файл PDF], so only index 2 is the PDF printer.
    // With no system printers, -1 and 0 both pick it. When it is hidden, the last entry is a
    // system printer and the answer is false.
    return i < list.size() && i == list.size() - 1 && !HidePdfPrinter;
}

bool TPrinter::SupportsCopies() const
{
    // An override set by tests or the shell wins over what the device reports.
    if (CopiesSupported)
        return *CopiesSupported;
    // Our PDF printer repeats the pages in its one file.
    return IsPdfPrinter() || m_device->supportsMultipleCopies();
}

void TPrinter::CheckPrinting() const
{
    if (!m_printing)
        throw EPrintError(QStringLiteral("Printer is not currently printing"));
}

QPagedPaintDevice& TPrinter::Paged() const
{
    // Meant for use during a job: outside one m_pdf is null and the QPrinter is answered.
    if (m_pdf)
        return m_pdf->Writer();
    return *m_device;
}

bool TPrinter::BeginDoc(TPrinterOrientation Orientation)
{
    return BeginDoc(Orientation, Paper);
}

bool TPrinter::BeginDoc(TPrinterOrientation Orientation, const QPageSize& JobPaper)
{
    if (m_printing)
        throw EPrintError(QStringLiteral("Printing in progress"));
    const QStringList list = Printers();
    const int i = m_index < 0 ? 0 : m_index;
    if (i >= list.size())
        throw EPrintError(QStringLiteral("Printer selected is not valid"));
    // An invalid paper falls back to A4. Zero margins, together with setFullPage below, let the
    // painter cover the whole sheet.
    const QPageLayout page(JobPaper.isValid() ? JobPaper : QPageSize(QPageSize::A4), QtOrientation(Orientation),
                           QMarginsF(0, 0, 0, 0));
    // The painter is made before the branch so every failure path can drop it, and Canvas never
    // sees a half-begun painter.
    m_painter = std::make_unique<QPainter>();
    if (IsPdfPrinter()) {
        // A cancelled file dialog is not an error: false is answered and no job state changes.
        const QString target = AskFileName ? AskFileName(Title) : QString();
        if (target.isEmpty()) {
            m_painter.reset();
            return false;
        }
        m_pdf = std::make_unique<TPdfFile>(target, PdfDpi);
        QPdfWriter& writer = m_pdf->Writer();
        writer.setTitle(Title);
        writer.setPageLayout(page);
        if (!m_painter->begin(&writer)) {
            m_painter.reset();
            const QString reason = m_pdf->WriteError();
            m_pdf.reset();
            throw EPrintError(PdfWriteErrorText(target, reason));
        }
    } else {
        m_pdf.reset();
        // A new QPrinter is made for each system job, so settings of an earlier job do not carry
        // over. A Copies value below 1 is raised to 1.
        m_device = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_device->setFullPage(true);
        m_device->setDocName(Title);
        m_device->setPrinterName(list[i]);
        m_device->setPageLayout(page);
        m_device->setCopyCount(std::max(1, Copies));
        if (!m_painter->begin(m_device.get())) {
            m_painter.reset();
            throw EPrintError(QStringLiteral("Printer selected is not valid"));
        }
    }
    // The job state is set only after the painter began, so a throw above leaves m_printing false.
    ++JobCount;
    m_orientation = Orientation;
    m_printing = true;
    m_aborted = false;
    m_pageNumber = 1;
    return true;
}

void TPrinter::SetPageOrientation(TPrinterOrientation Orientation)
{
    CheckPrinting();
    // Takes effect with the next newPage(), as ResetDC does between pages.
    Paged().setPageOrientation(QtOrientation(Orientation));
    m_orientation = Orientation;
}

void TPrinter::NewPage(TPrinterOrientation Orientation)
{
    CheckPrinting();
    SetPageOrientation(Orientation);
    // For a PDF job, a failed page names the target file and the writer's error.
    if (!Paged().newPage()) {
        if (m_pdf)
            throw EPrintError(PdfWriteErrorText(m_pdf->Target(), m_pdf->WriteError()));
        throw EPrintError(QStringLiteral("Operation not supported on selected printer"));
    }
    ++m_pageNumber;
}

void TPrinter::EndDoc()
{
    CheckPrinting();
    // The flag is cleared before ending, so a failure in end or Commit still leaves no job
    // running.
    m_printing = false;
    const bool ended = m_painter->end();
    m_painter.reset();
    if (m_pdf) {
        // m_pdf is moved out first, so it is already null while Commit runs; Commit learns whether
        // the painter ended cleanly.
        std::unique_ptr<TPdfFile> pdf = std::move(m_pdf);
        pdf->Commit(ended);
    }
}

void TPrinter::Abort()
{
    if (!m_printing)
        return;
    m_printing = false;
    m_aborted = true;
    // For a PDF job the file object is dropped without Commit.
    if (!m_pdf)
        m_device->abort();
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_pdf.reset();
}

QPainter& TPrinter::Canvas()
{
    CheckPrinting();
    return *m_painter;
}

int TPrinter::DpiX() const
{
    if (m_printing)
        return Paged().logicalDpiX();
    // Outside a job the chosen printer decides: PdfDpi (1200) for the PDF printer, otherwise the
    // idle QPrinter's logical DPI.
    return IsPdfPrinter() ? PdfDpi : m_device->logicalDpiX();
}

int TPrinter::DpiY() const
{
    if (m_printing)
        return Paged().logicalDpiY();
    return IsPdfPrinter() ? PdfDpi : m_device->logicalDpiY();
}

double TPrinter::PhysicalOffsetX() const
{
    if (IsPdfPrinter())
        return PdfOffsetX;
    // This is the left edge of the paint rectangle of the QPrinter's layout, at the device's
    // resolution.
    return m_device->pageLayout().paintRectPixels(m_device->resolution()).left();
}

double TPrinter::PhysicalOffsetY() const
{
    if (IsPdfPrinter())
        return PdfOffsetY;
    return m_device->pageLayout().paintRectPixels(m_device->resolution()).top();
}

TPrinterOrientation TPrinter::Orientation() const
{
    return m_orientation;
}

QString NoPrinterText()
{
    return QStringLiteral(
        "Внимание !\r\nПечать невозможна, т.к. в системе не установлено ни одного принтера");
}

TPrinter& Printer()
{
    // A function-local static: built on the first call and destroyed at program exit, which aborts
    // any job still running.
    static TPrinter printer;
    return printer;
}
