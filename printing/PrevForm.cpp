/*
 * Builds and runs the report preview window: a toolbar of page and zoom controls above a
 * TPrintPreview whose callbacks are wired to the form. PrepareReport makes the preview draw every
 * page through Builder, with DrawFooter adding footers, then fills the page box and applies 100%
 * zoom. PageChanged and UpdateActions keep the label and buttons in step with the shown page.
 * ZoomChosen, ZoomIn and ZoomOut all end by applying the zoom box's content to the preview.
 * RunReportForm ties it together: build under the busy counter, then show the window or print.
 */
#include "printing/PrevForm.h"

#include "app/common/Help.h"
#include "app/common/ToolIcons.h"
#include "model/base/BusyHold.h"
#include "model/base/MessageService.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/printing/ReportText.h"
#include "printing/NewPrinters.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintPreview.h"
#include "printing/ProgressForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// These must match the first seven ZoomItems in order, since a zoom box index below PresetCount is
// used as an index into this array.
const int Presets[] = {10, 25, 50, 75, 100, 150, 200};
constexpr int PresetCount = 7;

} // namespace

const QStringList& TPrevForm::ZoomItems()
{
    // Indices 0 to 6 are the presets, 7 is page width and 8 is whole page; ZoomChosen and
    // UpdateActions test these indices directly.
    static const QStringList items = {"10%",
                                      "25%",
                                      "50%",
                                      "75%",
                                      "100%",
                                      "150%",
                                      "200%",
                                      QStringLiteral("По ширине страницы"),
                                      QStringLiteral("Страница целиком")};
    return items;
}

TPrevForm::TPrevForm(IMessageService& messages, IPrintDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("PrevForm"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SetHelpContext(this, HelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    m_preview = new TPrintPreview(this);
    m_preview->setObjectName(QStringLiteral("PrintPreview"));
    layout->addWidget(m_preview, 1);
    // A4 paper and a 40% manual zoom until PrepareReport sets 100%.
    m_preview->SetPaperWidthCM(21);
    m_preview->SetPaperHeightCM(29.7);
    m_preview->Margins().SetLeft(2.5);
    m_preview->Margins().SetTop(1.5);
    m_preview->Margins().SetRight(1.5);
    m_preview->Margins().SetBottom(0.7);
    m_preview->SetPixelsPerInch(96);
    m_preview->SetPixelsPerCM(38);
    m_preview->SetZoomPercent(40);
    m_preview->SetZoomMode(zmManual);

    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each action carries its tag as data so Action(tag) can find it. Tag 10 uses the program's
    // print icon; the rest take a standard style icon from the map below.
    const auto add = [&](int tag, const QString& text, auto slot) {
        static const QMap<int, QStyle::StandardPixmap> icons = {
            {2, QStyle::SP_MediaSkipBackward}, {3, QStyle::SP_MediaSeekBackward},
            {4, QStyle::SP_MediaSeekForward},  {5, QStyle::SP_MediaSkipForward},
            {0, QStyle::SP_ArrowUp},           {1, QStyle::SP_ArrowDown}};
        const QIcon icon =
            tag == 10 ? ToolIcon(QStringLiteral("print")) : style()->standardIcon(icons.value(tag));
        auto* a = new QAction(icon, text, this);
        a->setData(tag);
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, slot);
        bar->addAction(a);
        m_actions << a;
        return a;
    };
    // The order of the add calls is the toolbar's order.
    add(2, QStringLiteral("Первая страница"), [this] { m_preview->FirstPage(); });
    add(3, QStringLiteral("Предыдущая страница"), [this] { m_preview->PriorPage(); });
    add(4, QStringLiteral("Следующая страница"), [this] { m_preview->NextPage(); });
    add(5, QStringLiteral("Последняя страница"), [this] { m_preview->LastPage(); });
    m_pages = new QComboBox(bar);
    m_pages->setObjectName(QStringLiteral("cbPages"));
    m_pages->setMaxVisibleItems(15);
    m_pages->setMinimumContentsLength(4);
    bar->addWidget(m_pages);
    connect(m_pages, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { m_preview->SetPageIndex(i); });
    m_pageLabel = new QLabel(QStringLiteral("0/0"), bar);
    m_pageLabel->setObjectName(QStringLiteral("lbPageNumber"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    // The label is wide enough for "99999/99999", so the toolbar does not shift as page numbers
    // grow.
    m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral("99999/99999")));
    bar->addWidget(m_pageLabel);
    add(0, QStringLiteral("Увеличить"), [this] { ZoomIn(); });
    add(1, QStringLiteral("Уменьшить"), [this] { ZoomOut(); });
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    m_zoom->setEditable(true);
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    m_zoom->addItems(ZoomItems());
    m_zoom->setMinimumContentsLength(6);
    // No item is current, so the typed 40% matches the preview's starting zoom and counts as a
    // custom value.
    m_zoom->setCurrentIndex(-1);
    m_zoom->setEditText(QStringLiteral("40%"));
    bar->addWidget(m_zoom);
    connect(m_zoom, qOverload<int>(&QComboBox::activated), this, [this] { ZoomChosen(); });
    connect(m_zoom->lineEdit(), &QLineEdit::returnPressed, this, [this] { ZoomChosen(); });
    add(10, QStringLiteral("Печать"), [this] { ActPrintExecute(); });
    // The style's help picture is a red cross at toolbar size.
    auto* help = new QAction(ToolIcon(QStringLiteral("help")), QStringLiteral("Справка"), this);
    help->setObjectName(QStringLiteral("BtnHelp"));
    connect(help, &QAction::triggered, this, [] { ShowHelp(HelpContext); });
    bar->addAction(help);

    // Progress appears for each page drawn; PrepareReport hides it once all pages are ready.
    m_preview->OnBeforeDrawPage = [](TPrintPreview&, TPreviewCanvas&, int index) {
        ShowProgress(QStringLiteral("Подготавливается страница %1").arg(index + 1));
    };
    m_preview->OnAfterDrawPage = [this](TPrintPreview&, TPreviewCanvas& canvas, int index) {
        DrawFooter(canvas, index);
    };
    m_preview->OnPageChange = [this](TPrintPreview&, int index) { PageChanged(index); };
    // In a fit mode the computed percent changes with the widget's size, so the box text is
    // refreshed.
    m_preview->OnResize = [this](TPrintPreview& preview) {
        if (preview.ZoomMode() != zmManual)
            ShowFitZoom();
    };
    m_preview->OnDrawDocument = [this](TPrintPreview& preview) {
        if (Builder)
            Builder(preview.Document());
    };
    // Starts with "0/0" and with every page, zoom and print action disabled.
    PageChanged(-1);
    setWindowState(Qt::WindowMaximized);
}

TPrevForm::~TPrevForm()
{
    // Hides any progress still shown if the form is destroyed while pages are being prepared.
    HideProgress();
}

QAction* TPrevForm::Action(int tag) const
{
    for (QAction* a : m_actions)
        if (a->data().toInt() == tag)
            return a;
    return nullptr;
}

void TPrevForm::DrawFooter(TPreviewCanvas& canvas, int index)
{
    // The footer may change the canvas font; restoring it keeps the builder's later drawing
    // unaffected.
    const TFont font = canvas.Font();
    if (ReportPageHasFooter(PageNumbers, TitlePage, index))
        DrawReportFooter(m_preview->Document(), canvas, index, FileName);
    canvas.SetFont(font);
}

bool TPrevForm::PrepareReport()
{
    try {
        // Drops any earlier preparation. A false Prepare is turned into an exception so both kinds
        // of failure go through the one catch.
        m_preview->Unprepare();
        if (!m_preview->Prepare())
            throw EPrintError(QStringLiteral("Отчет не подготовлен"));
        HideProgress();
        int widest = 0;
        for (const QString& item : ZoomItems())
            widest = std::max(widest, m_zoom->fontMetrics().horizontalAdvance(item));
        // The popup list is made as wide as the widest item plus 15 pixels, so the long fit-mode
        // names are not cut off.
        m_zoom->view()->setMinimumWidth(widest + 15);
        m_pages->clear();
        // In one go: a long report has thousands of pages.
        QStringList numbers;
        numbers.reserve(m_preview->PageCount());
        for (int i = 1; i <= m_preview->PageCount(); ++i)
            numbers << QString::number(i);
        m_pages->addItems(numbers);
        // Index 4 is "100%".
        m_zoom->setCurrentIndex(4);
        ZoomChosen();
        // With no pages, -1 shows "0/0".
        PageChanged(m_preview->PageCount() ? 0 : -1);
        if (m_pages->count())
            m_pages->setCurrentIndex(0);
        return true;
    } catch (const std::exception& e) {
        HideProgress();
        m_preview->Unprepare();
        // An EPrintError carries its own text; other exceptions show what() in the local 8-bit
        // encoding. The form is then closed and false answered.
        const auto* pe = dynamic_cast<const EPrintError*>(&e);
        m_messages.Error(ProgramCaption(), pe ? pe->Text() : QString::fromLocal8Bit(e.what()));
        close();
        return false;
    }
}

void TPrevForm::PageChanged(int index)
{
    const int count = m_preview->PageCount();
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
    // For example, index 2 of 12 pages shows "3/12".
    if (count > 0 && index >= 0)
        m_pageLabel->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
    else
        m_pageLabel->setText(QStringLiteral("0/0"));
    UpdateActions();
}

void TPrevForm::UpdateActions()
{
    const int count = m_preview->PageCount();
    const int index = m_preview->PageIndex();
    const int zoom = m_zoom->currentIndex();
    const bool pages = count > 0;
    // Box index 6 (200%) is the highest preset and 0 (10%) the lowest; a typed value has index -1
    // and leaves both actions enabled.
    Action(0)->setEnabled(pages && zoom != 6);
    Action(1)->setEnabled(pages && zoom != 0);
    Action(2)->setEnabled(index > 0);
    Action(3)->setEnabled(index > 0);
    Action(4)->setEnabled(index < count - 1);
    Action(5)->setEnabled(index < count - 1);
    Action(10)->setEnabled(pages);
}

void TPrevForm::ZoomChosen()
{
    const int index = m_zoom->currentIndex();
    const QString text = m_zoom->currentText();
    // The box is editable, so its index alone does not prove the choice; the text must still equal
    // that item.
    if (index == 8 && text == ZoomItems()[8]) {
        m_preview->SetZoomMode(zmWholePage);
    } else if (index == 7 && text == ZoomItems()[7]) {
        m_preview->SetZoomMode(zmPageWidth);
    } else {
        QString t = text.trimmed();
        if (t.endsWith(QLatin1Char('%')))
            t.chop(1);
        int value = 0;
        try {
            // Accepts 1 to 5000 after an optional trailing %, so "150%" gives 150. Out-of-range or
            // non-numeric text throws EConvertError.
            value = ReadWholeNumber(t, 1, 5000);
        } catch (const EConvertError&) {
            m_messages.Error(ProgramCaption(), QStringLiteral("Неверно указан масштаб"));
            // On bad input the box text returns to the zoom still in force.
            ShowFitZoom();
            return;
        }
        m_preview->SetZoomMode(zmManual);
        m_preview->SetZoomPercent(value);
        // A value equal to a preset selects it, as 150 selects index 5. Any other value, such as
        // 120, leaves no item current with the text "120%".
        const int preset = ZoomItems().indexOf(QStringLiteral("%1%").arg(value));
        if (preset >= 0 && preset < PresetCount)
            m_zoom->setCurrentIndex(preset);
        else
            m_zoom->setCurrentIndex(-1);
        m_zoom->setEditText(QStringLiteral("%1%").arg(value));
    }
    // Focus moves only when the form is shown, since ZoomChosen also runs from PrepareReport.
    if (isVisible())
        m_preview->setFocus();
    ShowFitZoom();
    UpdateActions();
}

void TPrevForm::ShowFitZoom()
{
    // In a fit mode the box shows the zoom the mode computed.
    m_zoom->setEditText(QStringLiteral("%1%").arg(m_preview->ZoomPercent()));
}

void TPrevForm::ZoomIn()
{
    const int zoom = m_preview->ZoomPercent();
    int choice = m_zoom->currentIndex();
    // Outside a manual preset choice, the next preset above the current zoom is taken. At 63% in a
    // fit mode that is 75%, index 3; with none above, the last preset is used.
    if (m_preview->ZoomMode() != zmManual || choice < 0 || choice >= PresetCount) {
        choice = PresetCount - 1;
        for (int i = 0; i < PresetCount; ++i)
            if (Presets[i] > zoom) {
                choice = i;
                break;
            }
    } else if (choice == PresetCount - 1) {
        // Already at 200%, the highest preset.
        return;
    } else {
        ++choice;
    }
    m_zoom->setCurrentIndex(choice);
    ZoomChosen();
}

void TPrevForm::ZoomOut()
{
    const int zoom = m_preview->ZoomPercent();
    int choice = m_zoom->currentIndex();
    // Mirrors ZoomIn: at 63% the last preset below is 50%, index 2; with none below, the first
    // preset is used.
    if (m_preview->ZoomMode() != zmManual || choice < 0 || choice >= PresetCount) {
        choice = 0;
        for (int i = PresetCount - 1; i >= 0; --i)
            if (Presets[i] < zoom) {
                choice = i;
                break;
            }
    } else if (choice == 0) {
        return;
    } else {
        --choice;
    }
    m_zoom->setCurrentIndex(choice);
    ZoomChosen();
}

void TPrevForm::ActPrintExecute()
{
    const int count = m_preview->PageCount();
    if (count == 0)
        return;
    // The default request is every page with the form's copies; the dialog may change it.
    TPrintRequest request;
    request.First = 0;
    request.Last = count - 1;
    request.Copies = Copies;
    if (!m_dialogs.ExecutePrint(Printer(), count, request))
        return;
    m_preview->DocumentTitle = ProgramCaption();
    if (request.CurrentPage) {
        // Clamped so that a page index of -1 still prints page 0.
        const int shown = std::clamp(m_preview->PageIndex(), 0, count - 1);
        m_preview->Print(request.Copies, shown, shown);
        return;
    }
    // The chosen range is cut to the document's pages.
    m_preview->Print(request.Copies, std::max(0, request.First), std::min(count - 1, request.Last));
}

std::function<void()> ReportEvents(int sliceMs)
{
    // The clock is shared, so every copy of the returned function uses one clock. With sliceMs 25,
    // calls within 25 ms of the last pass return at once; the first later call processes events
    // and restarts the clock.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // A pass of the event loop costs far more than a row: rows go in slices.
    return [clock, sliceMs] {
        if (clock->elapsed() < sliceMs)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clock->start();
    };
}

void RunReportForm(const TReportRun& run, bool preview, IMessageService& messages, IPrintDialogs& dialogs,
                   QWidget* parent)
{
    TPrevForm form(messages, dialogs, parent);
    form.FileName = run.FileName;
    form.PageNumbers = run.PageNumbers;
    form.TitlePage = run.TitlePage;
    form.Copies = run.Copies;
    form.Builder = run.Builder;
    bool prepared = false;
    {
        // The busy counter is raised only while the report is built and is released before the
        // window is shown or printed.
        const TBusyHold busy(run.BusyCounter);
        prepared = form.PrepareReport();
    }
    if (!prepared)
        return;
    // Without preview, the print dialog still comes from ActPrintExecute; the form is destroyed on
    // return.
    if (preview)
        form.exec();
    else
        form.ActPrintExecute();
}
