#include "printing/NewPrinters.h"

#include "model/printing/PdfOutput.h"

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
    SystemPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
    AskFileName = [](const QString& title) {
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Печать в файл"),
                                            title.isEmpty() ? QString() : title + QStringLiteral(".pdf"),
                                            QStringLiteral("PDF (*.pdf)"));
    };
}

TPrinter::~TPrinter()
{
    if (m_printing)
        Abort();
}

QStringList TPrinter::Printers() const
{
    QStringList list = SystemPrinters ? SystemPrinters() : QStringList();
    if (!HidePdfPrinter)
        list << PdfPrinterName();
    return list;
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
    return i < list.size() && i == list.size() - 1 && !HidePdfPrinter;
}

bool TPrinter::SupportsCopies() const
{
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

bool TPrinter::BeginDoc(TPrinterOrientation Orientation)
{
    if (m_printing)
        throw EPrintError(QStringLiteral("Printing in progress"));
    const QStringList list = Printers();
    const int i = m_index < 0 ? 0 : m_index;
    if (i >= list.size())
        throw EPrintError(QStringLiteral("Printer selected is not valid"));
    m_device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_device->setFullPage(true);
    m_device->setPageSize(QPageSize(QPageSize::A4));
    m_device->setDocName(Title);
    m_device->setPageOrientation(QtOrientation(Orientation));
    if (IsPdfPrinter()) {
        m_target = AskFileName ? AskFileName(Title) : QString();
        if (m_target.isEmpty())
            return false;
        m_temporary = TemporaryPdfBeside(m_target);
        m_device->setOutputFormat(QPrinter::PdfFormat);
        m_device->setOutputFileName(m_temporary);
        m_device->setPageMargins(QMarginsF(0, 0, 0, 0));
    } else {
        m_target.clear();
        m_temporary.clear();
        m_device->setPrinterName(list[i]);
        m_device->setCopyCount(std::max(1, Copies));
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_device.get())) {
        m_painter.reset();
        if (!m_temporary.isEmpty())
            DiscardPdf(m_temporary);
        throw EPrintError(QStringLiteral("Printer selected is not valid"));
    }
    ++JobCount;
    m_printing = true;
    m_aborted = false;
    m_pageNumber = 1;
    return true;
}

void TPrinter::SetPageOrientation(TPrinterOrientation Orientation)
{
    CheckPrinting();
    // Takes effect with the next newPage(), as ResetDC does between pages.
    m_device->setPageOrientation(QtOrientation(Orientation));
}

void TPrinter::NewPage(TPrinterOrientation Orientation)
{
    CheckPrinting();
    SetPageOrientation(Orientation);
    if (!m_device->newPage())
        throw EPrintError(QStringLiteral("Operation not supported on selected printer"));
    ++m_pageNumber;
}

void TPrinter::EndDoc()
{
    CheckPrinting();
    m_printing = false;
    const bool ended = m_painter->end();
    m_painter.reset();
    if (!m_temporary.isEmpty()) {
        const QString temporary = m_temporary;
        m_temporary.clear();
        if (!ended) {
            DiscardPdf(temporary);
            throw EPrintError(QStringLiteral("Printer selected is not valid"));
        }
        CommitPdf(temporary, m_target);
    }
}

void TPrinter::Abort()
{
    if (!m_printing)
        return;
    m_printing = false;
    m_aborted = true;
    m_device->abort();
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    if (!m_temporary.isEmpty())
        DiscardPdf(m_temporary);
    m_temporary.clear();
}

QPainter& TPrinter::Canvas()
{
    CheckPrinting();
    return *m_painter;
}

int TPrinter::DpiX() const
{
    return m_device->logicalDpiX();
}

int TPrinter::DpiY() const
{
    return m_device->logicalDpiY();
}

double TPrinter::PhysicalOffsetX() const
{
    if (IsPdfPrinter())
        return PdfOffsetX;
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
    return m_device->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

QString NoPrinterText()
{
    return QStringLiteral(
        "Внимание !\r\nПечать невозможна, т.к. в системе не установлено ни одного принтера");
}

TPrinter& Printer()
{
    static TPrinter printer;
    return printer;
}
