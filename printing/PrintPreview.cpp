/*
 * Implements the preview control around a TPreviewDocument that holds the recorded pages. Prepare
 * runs the OnBeforeDraw, OnDrawDocument and OnAfterDraw handlers, which record pages through
 * BeginDocument, NewPage and EndDocument; the document's Changed callback then refreshes the
 * scroll bars and repaints. The shown page's pixel size follows from its centimetres, the widget's
 * logical DPI and the zoom, which ApplyZoomMode recomputes from the viewport in the fitting modes;
 * UpdateScrollBars and PageRect both work from that size. paintEvent replays the shown page on the
 * viewport, and Print replays a page range on the printer through PrintDocumentPages.
 */
#include "printing/PrintPreview.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "printing/NewPrinters.h"

#include <QFocusEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
// Pixels of grey around the page on each side; it enters the zoom fit, the scroll ranges and the
// page position alike.
constexpr int Surround = 15;

int WidgetDpiX(const QWidget* w)
{
    return w->logicalDpiX();
}
int WidgetDpiY(const QWidget* w)
{
    return w->logicalDpiY();
}
} // namespace

TPrintPreview::TPrintPreview(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Both bars are there for good, shown disabled when nothing scrolls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A document change refreshes the bars without moving them back to the start.
    m_doc.Changed = [this] {
        UpdateScrollBars(false);
        viewport()->update();
    };
    // The document's page hooks are forwarded so the handlers receive this preview along with the
    // canvas and page index.
    m_doc.BeforeDrawPage = [this](TPreviewCanvas& c, int i) {
        if (OnBeforeDrawPage)
            OnBeforeDrawPage(*this, c, i);
    };
    m_doc.AfterDrawPage = [this](TPreviewCanvas& c, int i) {
        if (OnAfterDrawPage)
            OnAfterDrawPage(*this, c, i);
    };
    UpdateScrollBars(true);
}

TPrintPreview::~TPrintPreview()
{
    // No event fires while the control goes.
    OnBeforeDraw = OnAfterDraw = OnDrawDocument = nullptr;
    OnBeforeDrawPage = OnAfterDrawPage = nullptr;
    OnPageChange = nullptr;
    m_destroying = true;
    // Changed is dropped before Clear so clearing cannot reach UpdateScrollBars or the viewport
    // from the destructor.
    m_doc.Changed = nullptr;
    m_doc.Clear();
}

// ---- document ---------------------------------------------------------------------

std::unique_ptr<TPreviewCanvas> TPrintPreview::BeginDocument(TPrinterOrientation Orientation)
{
    return m_doc.BeginDocument(Orientation);
}

void TPrintPreview::NewPage(TPreviewCanvas& Canvas, TPrinterOrientation Orientation)
{
    m_doc.NewPage(Canvas, Orientation);
}

void TPrintPreview::EndDocument(std::unique_ptr<TPreviewCanvas> Canvas)
{
    m_doc.EndDocument(std::move(Canvas));
}

void TPrintPreview::SelectDrawingPage(TPreviewCanvas& Canvas, int Index)
{
    m_doc.SelectDrawingPage(Canvas, Index);
}

// Records the document once; later calls return at once while it stays prepared. Prepared is set
// before the handlers run, so a Prepare reached from inside them returns true instead of drawing
// again. Afterwards the flag holds only if pages were recorded: an empty document leaves the
// preview unprepared and the result false.
bool TPrintPreview::Prepare()
{
    if (m_doc.Prepared())
        return true;
    m_doc.SetPrepared(true);
    try {
        if (OnBeforeDraw)
            OnBeforeDraw(*this);
        if (OnDrawDocument)
            OnDrawDocument(*this);
        if (OnAfterDraw)
            OnAfterDraw(*this);
    } catch (...) {
        // A half-drawn document is not shown.
        m_doc.Clear();
        m_doc.SetPrepared(false);
        throw;
    }
    // The first page is shown without OnPageChange.
    if (m_doc.PageCount() > 0)
        ShowPage(0, false);
    m_doc.SetPrepared(m_doc.PageCount() > 0);
    return m_doc.Prepared();
}

// Page index -1 makes paintEvent draw only the grey surround.
void TPrintPreview::Unprepare()
{
    if (!m_doc.Prepared())
        return;
    m_doc.Clear();
    m_doc.SetPrepared(false);
    m_pageIndex = -1;
    UpdateScrollBars(true);
    viewport()->update();
}

void TPrintPreview::Reprepare()
{
    Unprepare();
    Prepare();
}

// ---- pages --------------------------------------------------------------------------

void TPrintPreview::ShowPage(int Index, bool Fire)
{
    // The zoom is reapplied before the bars because a fitting zoom depends on the new page's own
    // size.
    m_pageIndex = Index;
    ApplyZoomMode();
    UpdateScrollBars(true);
    viewport()->update();
    if (Fire && Index >= 0 && OnPageChange)
        OnPageChange(*this, Index);
}

// Ignored while unprepared or for the page already shown; -1 is allowed and shows no page, while
// for a 3-page document index 3 throws EPrintError.
void TPrintPreview::SetPageIndex(int Index)
{
    if (!m_doc.Prepared() || Index == m_pageIndex)
        return;
    if (Index < -1 || Index >= PageCount())
        throw EPrintError(QStringLiteral("Page index out of bounds (%1)").arg(Index));
    ShowPage(Index, true);
}

void TPrintPreview::FirstPage()
{
    if (PageCount() > 0)
        SetPageIndex(0);
}

void TPrintPreview::LastPage()
{
    if (PageCount() > 0)
        SetPageIndex(PageCount() - 1);
}

// From page index -1 this goes to page 0.
void TPrintPreview::NextPage()
{
    if (m_pageIndex + 1 < PageCount())
        SetPageIndex(m_pageIndex + 1);
}

void TPrintPreview::PriorPage()
{
    if (m_pageIndex > 0)
        SetPageIndex(m_pageIndex - 1);
}

void TPrintPreview::SetPaperSize(int Index, double Value)
{
    m_doc.SetPaperSize(Index, Value);
}

// Pages are recorded at the resolution, so a change the document accepts records them again. The
// page shown before is shown again if it still exists, firing OnPageChange; page 0 is already
// shown by Prepare and fires nothing.
void TPrintPreview::SetResolution(int Index, int Value)
{
    if (!m_doc.SetResolution(Index, Value))
        return;
    const int shown = m_pageIndex;
    Reprepare();
    if (shown >= 0 && shown < PageCount())
        SetPageIndex(shown);
}

// ---- zoom and scrolling ----------------------------------------------------------------

QSize TPrintPreview::PageSizeAtZoom(int Zoom) const
{
    // The paper sizes an unprepared preview; a prepared page's own width and height replace it, so
    // pages of another orientation get their own shape.
    double w = m_doc.PaperWidthCM();
    double h = m_doc.PaperHeightCM();
    if (m_doc.Prepared() && m_pageIndex >= 0 && m_pageIndex < PageCount()) {
        w = m_doc.Page(m_pageIndex).WidthCM();
        h = m_doc.Page(m_pageIndex).HeightCM();
    }
    return QSize(CmToDevice(WidgetDpiX(this), w, Zoom), CmToDevice(WidgetDpiY(this), h, Zoom));
}

void TPrintPreview::SetZoomPercent(int Value)
{
    if (Value < 1 || Value > 5000 || Value == m_zoom)
        return;
    // Any explicit percent leaves the fitting modes.
    m_zoomMode = zmManual;
    m_zoom = Value;
    UpdateScrollBars(true);
    viewport()->update();
}

void TPrintPreview::SetZoomMode(TZoomMode Value)
{
    if (Value == m_zoomMode)
        return;
    m_zoomMode = Value;
    ApplyZoomMode();
    UpdateScrollBars(true);
    viewport()->update();
}

// Fits the page to the viewport less the surround: a client 830 wide and a page 800 wide at 100%
// give (830 - 30) / 800 * 100 = 100. Whole-page mode also fits the height and takes the smaller
// percent. The result is clamped to 1 ... 5000; a page of no size leaves the zoom as it is.
void TPrintPreview::ApplyZoomMode()
{
    if (m_zoomMode == zmManual)
        return;
    const QSize page = PageSizeAtZoom(100);
    const QSize client = viewport()->size();
    if (page.width() <= 0 || page.height() <= 0)
        return;
    int zoom = RoundInt((client.width() - 2.0 * Surround) / page.width() * 100);
    if (m_zoomMode == zmWholePage)
        zoom = std::min(zoom, RoundInt((client.height() - 2.0 * Surround) / page.height() * 100));
    m_zoom = std::clamp(zoom, 1, 5000);
}

// Each bar scrolls over the page plus its surround less the viewport: a page 800 high in a
// viewport of 500 gives full 830, range 330 and page step round(500 * 330 / 830) = 199; when the
// page fits, the range is 0 and the bar disabled. A single step is 1 cm at the zoom. The blocker
// keeps the bar's signals from scrolling the viewport while it is set.
void TPrintPreview::UpdateScrollBars(bool Reset)
{
    const QSize page = PageSizeAtZoom(m_zoom);
    const QSize client = viewport()->size();
    const auto setup = [&](QScrollBar* bar, int extent, int clientExtent, int dpi) {
        const int full = extent + 2 * Surround;
        const int range = std::max(0, full - clientExtent);
        const QSignalBlocker block(bar);
        bar->setRange(0, range);
        bar->setEnabled(range > 0);
        bar->setSingleStep(2 * CmToDevice(dpi, 0.5, m_zoom));
        bar->setPageStep(std::max(1, RoundInt(static_cast<double>(clientExtent) * range / full)));
        if (Reset)
            bar->setValue(0);
    };
    setup(horizontalScrollBar(), page.width(), client.width(), WidgetDpiX(this));
    setup(verticalScrollBar(), page.height(), client.height(), WidgetDpiY(this));
}

void TPrintPreview::scrollContentsBy(int dx, int dy)
{
    // Moves what is painted and repaints only the strip that came free.
    viewport()->scroll(dx, dy);
}

// Centres the page when it and its surround fit, else places it by the scroll value: a client 1000
// wide and a page 800 wide give dx 170 and x = 15 + 85 = 100; a page 1200 wide with the bar at 100
// gives x = 15 - 100 = -85.
QRect TPrintPreview::PageRect() const
{
    const QSize page = PageSizeAtZoom(m_zoom);
    const QSize client = viewport()->size();
    const int dx = client.width() - (page.width() + 2 * Surround);
    const int dy = client.height() - (page.height() + 2 * Surround);
    const int x = Surround + (dx > 0 ? dx / 2 : 0) - horizontalScrollBar()->value();
    const int y = Surround + (dy > 0 ? dy / 2 : 0) - verticalScrollBar()->value();
    return QRect(x, y, page.width(), page.height());
}

void TPrintPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ApplyZoomMode();
    UpdateScrollBars(false);
    if (OnResize)
        OnResize(*this);
}

// Focus changes repaint because the page frame's width and colour show focus.
void TPrintPreview::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TPrintPreview::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TPrintPreview::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mousePressEvent(event);
}

void TPrintPreview::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect client = viewport()->rect();
    const QRect page = PageRect();
    // The page is cut out of the grey fill's clip region so the white page is not painted over;
    // the grey stops one pixel short of each edge, where dark lines top and left and light lines
    // bottom and right draw the border. The recording is replayed last, clipped to the page, with
    // its origin one pixel in from the page's corner.
    QRegion surround(client);
    if (m_doc.Prepared()) {
        p.fillRect(page, Qt::white);
        const bool focused = hasFocus();
        const int width = focused ? 4 : 1;
        QPen pen(focused ? QColor(0, 0, 128) : QColor(Qt::black));
        pen.setWidth(width);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The frame lies inside the page rectangle, as an inside-frame pen.
        const double half = width / 2.0;
        p.drawRect(QRectF(page).adjusted(half, half, -half, -half));
        surround -= QRegion(page);
    }
    p.setClipRegion(surround);
    p.fillRect(client.adjusted(1, 1, -1, -1), ColorToQColor(clGray));
    p.setPen(Qt::black);
    p.drawLine(client.topLeft(), client.topRight());
    p.drawLine(client.topLeft(), client.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(client.bottomLeft(), client.bottomRight());
    p.drawLine(client.topRight(), client.bottomRight());
    p.setClipping(false);
    if (m_doc.Prepared() && m_pageIndex >= 0) {
        p.setClipRect(page);
        const QTransform mapping =
            m_doc.PageMapping(WidgetDpiX(this), WidgetDpiY(this), page.left() + 1, page.top() + 1, m_zoom);
        m_doc.Page(m_pageIndex).Recording()->Replay(p, mapping);
        p.setClipping(false);
    }
}

// ---- printing ------------------------------------------------------------------------------

void TPrintPreview::Print(int Copies, int First, int Last)
{
    // No printer at all throws; an unprepared empty document, zero or fewer copies, or a range
    // empty after clamping prints nothing. With 5 pages, First -2 and Last 10 become 0 and 4.
    TPrinter& printer = PrintOn ? *PrintOn : ::Printer();
    if (printer.Printers().isEmpty())
        throw EPrintError(NoPrinterText());
    if (!Prepare())
        return;
    if (Copies <= 0)
        return;
    First = std::max(First, 0);
    Last = std::min(Last, PageCount() - 1);
    if (First > Last || Last < 0)
        return;
    printer.Title = DocumentTitle;
    // A printer that takes a copy count prints one job: a PDF printer gets count 1 and the pages
    // repeated Copies times, any other the count itself. Without copy support each copy is a job
    // of its own.
    if (printer.SupportsCopies()) {
        // Our PDF printer repeats the pages in its one file; a real one
        // makes the copies itself.
        printer.Copies = printer.IsPdfPrinter() ? 1 : Copies;
        PrintRun(printer, First, Last, printer.IsPdfPrinter() ? Copies : 1);
    } else {
        printer.Copies = 1;
        for (int copy = 0; copy < Copies; ++copy)
            PrintRun(printer, First, Last, 1);
    }
}

void TPrintPreview::PrintRun(TPrinter& Printer, int First, int Last, int Passes)
{
    PrintDocumentPages(m_doc, Printer, First, Last, Passes);
}

// BeginDoc opens the first page, so NewPage starts every later page, including the first of each
// further pass, each in its page's orientation. The mapping uses the printer's DPI at 100% zoom,
// shifted by its physical offsets. If BeginDoc fails nothing is printed; an exception aborts the
// job and goes on to the caller.
void PrintDocumentPages(const TPreviewDocument& Doc, TPrinter& Printer, int First, int Last, int Passes)
{
    // The pages are laid out on the document's paper, whatever the print
    // setup chose for the schema sheets.
    const QPageSize paper(QSizeF(Doc.PaperWidthCM() * 10, Doc.PaperHeightCM() * 10), QPageSize::Millimeter);
    if (!Printer.BeginDoc(Doc.Page(First).Orientation(), paper))
        return;
    try {
        for (int pass = 0; pass < Passes; ++pass)
            for (int i = First; i <= Last; ++i) {
                if (pass > 0 || i > First)
                    Printer.NewPage(Doc.Page(i).Orientation());
                QPainter& p = Printer.Canvas();
                const QTransform mapping =
                    Doc.PageMapping(Printer.DpiX(), Printer.DpiY(), 0, 0, 100, Printer.PhysicalOffsetX(),
                                    Printer.PhysicalOffsetY());
                Doc.Page(i).Recording()->Replay(p, mapping);
            }
        Printer.EndDoc();
    } catch (...) {
        Printer.Abort();
        throw;
    }
}
