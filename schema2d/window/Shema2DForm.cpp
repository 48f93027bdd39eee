/*
 * The schema window: a main window that builds its menus, tool bars, rulers, paint box, scroll
 * bars, status panels and info dock, then shows one document window's mine through m_view and
 * m_paint. Paint-box, scroll-bar, zoom-box and ruler events reach the form, which changes the view
 * and then queues paints through Repaint or RedrawAll; PaintBox fills each dirty rectangle from
 * the back buffer. The global Shema2DForm points at the one live window, and the free entry points
 * at the end go only through it. Bounds, zoom, scroll positions, editor mode and result bits
 * outlive each window in KeptShemaState and are restored by the next one. An application-wide
 * event filter sees wheel and key events before any control of the window does.
 */
#include "schema2d/window/Shema2DForm.h"

#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/common/ScreenFeedback.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/Editors.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Libraries.h"
#include "model/base/MessageService.h"
#include "model/base/Numbers.h"
#include "model/base/Progress.h"
#include "model/base/Utils.h"
#include "model/files/ModelFile.h"
#include "model/geometry/Utils2D.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/Hint.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaWindowTexts.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SchemaSettings.h"
#include "model/settings/SettingsStore.h"
#include "model/symbols/FireEnginePicture.h"
#include "schema2d/map/MapForm.h"
#include "schema2d/tools/SchemaCursors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>

#include <cmath>

// The live schema window, or null. The constructor sets it, and closeEvent and the destructor
// clear it. The free entry points test it before each call.
TShema2DForm* Shema2DForm = nullptr;

namespace {

// While a big mine is attached: the frame's bar steps with the view's
// passes over the mine and the hourglass is up. Nothing else is let
// through meanwhile: the lists are half built.
class TAttachFeedback {
public:
    // With no frame, or with fewer workings plus nodes than one ticker slice, m_progress stays
    // null, so the destructor does nothing and small mines attach without a bar.
    TAttachFeedback(TSchemaView& view, IFrameWindow* frame, const TMine& mine) : m_view(view)
    {
        const qint64 workings = mine.Branches().Count(), nodes = mine.Uzels().Count();
        if (!frame || workings + nodes < TSliceTicker::Every)
            return;
        m_progress = &frame->FrameProgress();
        // The visible list, its index (workings, nodes, cells), the extents
        // with their labels and the normalisation.
        const qint64 slices = (3 * workings + 5 * nodes) / TSliceTicker::Every + 1;
        // The total is clamped to 2^30 so the int handed to StartProgress cannot overflow on a
        // huge mine.
        m_progress->StartProgress(QString(), 0, 1, int(std::min<qint64>(slices, 1 << 30)));
        // The lambda captures the progress pointer by value, so it does not depend on where this
        // object lives while the view calls it.
        m_view.Slices.OnSlice = [progress = m_progress] { progress->StepProgress(1); };
    }
    ~TAttachFeedback()
    {
        if (!m_progress)
            return;
        // The callback is unhooked before EndProgress, so no slice reported later steps a bar that
        // has already ended.
        m_view.Slices.OnSlice = nullptr;
        m_progress->EndProgress();
    }
    TAttachFeedback(const TAttachFeedback&) = delete;
    TAttachFeedback& operator=(const TAttachFeedback&) = delete;

private:
    TSchemaView& m_view;
    IProgress* m_progress = nullptr;
};

} // namespace

// This state outlives each window. A new TShema2DForm restores bounds, zoom, editor mode and
// result bits from it, and SetChildForm keeps scroll positions in it between documents.
TKeptShemaState& KeptShemaState()
{
    static TKeptShemaState state;
    return state;
}

// Pixels per metre shared by the schema code. It starts at the default scale and is set again from
// the current scale at unit start and on every RefreshForDocument.
double& SchemaPixPerMetre()
{
    static double value = SchemaPixelsPerMetre(TSchemaScale{});
    return value;
}

namespace {

// Converts through the RGB form, so any TColor that ColorToRGB maps becomes a plain QColor,
// channel by channel.
QColor QtColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The mark of the largest symbol size in the zoom list.
QIcon MaxScaleMark()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(0, 0, 128));
    const QPoint tri[] = {{1, 1}, {10, 6}, {1, 10}};
    p.drawPolygon(tri, 3);
    return QIcon(pixmap);
}

// The swatch from x 3 to 15 of an item whose text starts at 17, with the
// check mark on it while the seam (position) is shown.
QIcon LayerSwatch(const TCustomLayer& layer)
{
    QPixmap swatch(17, 16);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    const QColor colour = QtColor(layer.Color());
    p.fillRect(QRect(3, 3, 12, 10), colour);
    if (layer.Visible()) {
        // Lightness below 128 counts as dark, and the tick is then white. This keeps the mark
        // readable on any layer colour.
        p.setPen(QPen(colour.lightness() < 128 ? Qt::white : Qt::black, 2));
        p.drawLine(6, 8, 8, 10);
        p.drawLine(8, 10, 12, 5);
    }
    return QIcon(swatch);
}

} // namespace

// ---- the paint box ---------------------------------------------------------------------------

class TShemaBox : public QWidget {
public:
    // The opaque flag tells Qt the form fills every pixel, so nothing is erased first. Mouse
    // tracking delivers moves without a held button, and strong focus lets the box take keys.
    explicit TShemaBox(TShema2DForm& form, QWidget* parent) : QWidget(parent), m_form(form)
    {
        setObjectName(QStringLiteral("ShemaBox"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(40, 40);
    }

protected:
    // Each event is forwarded to the form, which holds all the state. The box only supplies the
    // widget and its geometry.
    void paintEvent(QPaintEvent* e) override { m_form.PaintBox(e->rect()); }
    void resizeEvent(QResizeEvent*) override { m_form.BoxResized(); }
    void mouseMoveEvent(QMouseEvent* e) override { m_form.ShemaBoxMouseMove(e); }
    void mousePressEvent(QMouseEvent* e) override { m_form.ShemaBoxMouseDown(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { m_form.ShemaBoxMouseUp(e); }
    // The press before it already acted; a double click is not a third press.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        e->accept();
        m_form.ShemaBoxDoubleClick(e);
    }

private:
    TShema2DForm& m_form;
};

// The zoom box: opening its list shows the hint for Space in the status bar.
class TSchemaZoomBox : public QComboBox {
public:
    explicit TSchemaZoomBox(TShema2DForm& form, QWidget* parent) : QComboBox(parent), m_form(form)
    {
        setObjectName(QStringLiteral("ScaleComboBox"));
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        // "300" must stay 300%, not complete to the entry 3000%.
        setCompleter(nullptr);
        setMaxVisibleItems(19);
        setIconSize(QSize(12, 12));
        setMinimumContentsLength(6);
    }
    // Each notch steps to the next entry up or down from the zoom shown, as
    // a choice of the entry does.
    void wheelEvent(QWheelEvent* e) override
    {
        e->accept();
        // While the list is open, the wheel steps nothing here. The event is still accepted, so it
        // does not reach the parent.
        if (view()->isVisible())
            return;
        // Deltas accumulate, so touchpads' small deltas add up to whole notches. Example: deltas
        // of 60, 60 and 130 give 60, then 120, which is one step leaving 0, then 130, which is one
        // more step leaving 10.
        m_wheel += e->angleDelta().y();
        while (std::abs(m_wheel) >= QWheelEvent::DefaultDeltasPerStep) {
            const bool in = m_wheel > 0;
            m_wheel -= in ? QWheelEvent::DefaultDeltasPerStep : -QWheelEvent::DefaultDeltasPerStep;
            m_form.StepZoomEntry(in);
        }
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        // A part of a notch left from the last focus must not add to the next wheel turn.
        m_wheel = 0;
        QComboBox::focusOutEvent(e);
    }
    void showPopup() override
    {
        // Negative coordinates make HoverUpdate leave the coordinate panel alone, so only panel 0
        // shows the hint.
        m_form.HoverUpdate(
            -1, -1, QStringLiteral("Нажмите пробел для выбора максимального увеличения размеров объектов"),
            nullptr, nullptr, nullptr);
        QComboBox::showPopup();
    }

private:
    TShema2DForm& m_form;
    int m_wheel = 0; // a part of a notch (touchpads)
};

// ---- creation and destruction -------------------------------------------------------------------

TShema2DForm::TShema2DForm(TSchema2DServices services, bool attach)
    : QMainWindow(nullptr), m_services(services), m_frame(services.Frame)
{
    // GivenMessages returns a reference, so Messages is never null afterwards. ApplyZoomText
    // relies on this and dereferences it without a check.
    m_services.Messages = &GivenMessages(m_services.Messages, "Shema2DForm");
    m_paint.View = &m_view;
    // Registers this as the live window before anything else can look for one.
    Shema2DForm = this;
    setObjectName(QStringLiteral("Shema2DForm"));
    // Any close deletes the window, so the destructor's cleanup always follows a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Технологическая схема"));
    SetHelpContext(this, HelpContext);
    resize(900, 640);

    // The widgets come first because the lines below set m_infoPanel, m_labelCm and m_actEditor,
    // and read m_bBar and m_rBar, which these calls create.
    CreateFrames();
    CreatePaintArea();
    CreateStatusBar();
    CreateInfoPanel();

    // The view starts with a copy of the program's parameters and colours. SetSettings later
    // writes changes back to both.
    m_view.Settings = ProgramSettings();
    const TParams2D& params = Params();
    m_view.PipeKind = SchemaPipeOf(params.PipeIndex);
    m_infoPanel->setVisible(params.InfoPanelVisible);
    m_labelCm->setText(params.Units == 0 ? QStringLiteral("pix") : QStringLiteral("см"));

    // The view reports through these callbacks. They capture this, and m_view is a member, so it
    // never calls them after the form is gone.
    m_view.OnZoomShown = [this](double zoom) { ShowZoom(zoom); };
    m_view.OnZoomBoxMark = [this] { RestoreZoomText(); };
    m_view.OnMarginsChanged = [this] { UpdateOverviewMap(); };

    TKeptShemaState& kept = KeptShemaState();
    // The first window of a run starts at zoom 1 with editor mode off, no result bits and no
    // scroll. Later windows take what the previous one kept.
    if (kept.FirstCreation) {
        kept.FirstCreation = false;
        m_view.SetLastZoom(1);
        m_actEditor->setChecked(false);
        ResultBits = 0;
        kept.ScrollX = kept.ScrollY = 0;
    } else {
        // KeepState stores Right and Bottom as Left+Width and Top+Height, so subtracting gives
        // back the saved size.
        setGeometry(kept.Left, kept.Top, kept.Right - kept.Left, kept.Bottom - kept.Top);
        m_view.SetLastZoom(kept.Zoom);
        m_actEditor->setChecked(kept.Editor);
        ResultBits = kept.ResultBits;
        m_view.PartResultsShown = kept.PartResultsShown();
        m_view.UzelResultsShown = kept.UzelResultsShown();
    }
    // The max-scale mark is placed without settling the margins. The previous zoom is then made
    // equal to the restored one, so there is no step to go back to yet.
    RefreshZoomMarks(false);
    m_view.SetPrevZoom(m_view.LastZoom());
    // The bars are still hidden and unsized, so their thickness comes from the size hints.
    // UpdateScrollBars later lays them out with these values.
    m_view.HBarHeight = m_bBar->sizeHint().height();
    m_view.VBarWidth = m_rBar->sizeHint().width();
    // The commands need the menus and bars that CreateFrames built, so they are made only after
    // those exist.
    if (m_services.MakeCommands)
        m_actions = m_services.MakeCommands(*this);

    if (IFrameWindow* frame = Frame()) {
        setWindowIcon(frame->FrameWidget()->windowIcon());
        // The document is saved from here with the frame's own command.
        if (QAction* save = frame->FrameAction(TFrameAction::FileSave)) {
            QMenu* menu = MainMenu(TSchemaMenu::Schema);
            // On an empty menu or bar, value(0) is null, and Qt then appends. Either way Save ends
            // up first.
            menu->insertAction(menu->actions().value(0), save);
            QToolBar* bar = ToolBar(TSchemaToolBar::File);
            bar->insertAction(bar->actions().value(0), save);
        }
    }
    // A zero-interval single shot makes the many MineEdited calls of one event pass end in one
    // refresh, once control is back in the event loop.
    m_infoRefresh.setSingleShot(true);
    m_infoRefresh.setInterval(0);
    connect(&m_infoRefresh, &QTimer::timeout, this, [this] {
        // The object is shown again only when one was shown before. The mine summary is rebuilt in
        // either case.
        if (m_infoShowsObject)
            ShowObjectInfo(m_infoObject.Get());
        ShowMineSummary();
    });
    ShowObjectInfo(nullptr);
    // ShowShema2D passes false and attaches itself after the window is on screen. Other callers
    // may attach right here to the frame's active document.
    if (attach && Frame())
        SetChildForm(Frame()->ActiveDocument());
    // The window sees its keys before its controls do.
    qApp->installEventFilter(this);
}

TShema2DForm::~TShema2DForm()
{
    // Set first, so ApplyZoomText returns at once while the child widgets are being torn down.
    m_destroying = true;
    Q_EMIT Destroying();
    // The overview map is closed before the view loses its document, because the map reads the
    // view.
    CloseMapForm();
    // The properties windows show objects of this window's clicks.
    if (IEditors* editors = m_services.Libraries ? m_services.Libraries->Editors : nullptr) {
        editors->CloseBranchProps();
        editors->CloseUzelProps();
    }
    // The zoom box may still report its text while the children go.
    disconnect(m_zoomBox, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    // Bounds and state are saved while the view still has its document, because KeepState reads
    // the zoom and scroll positions from it.
    SaveBounds();
    KeepState();
    // The index holds raw workings: off it before their document may go.
    m_observation.Reset();
    m_view.SetDocument(nullptr);
    // The global is cleared only if it still points here. closeEvent may already have cleared it,
    // or another window may have taken it.
    if (Shema2DForm == this)
        Shema2DForm = nullptr;
}

void TShema2DForm::KeepState()
{
    TKeptShemaState& kept = KeptShemaState();
    kept.Left = m_bounds.Left;
    kept.Top = m_bounds.Top;
    kept.Right = m_bounds.Left + m_bounds.Width;
    kept.Bottom = m_bounds.Top + m_bounds.Height;
    // A zero or negative current zoom falls back to LastZoom, so the kept value is the last real
    // zoom.
    kept.Zoom = m_view.Zoom() > 0 ? m_view.Zoom() : m_view.LastZoom();
    kept.ScrollX = m_view.ScrollX();
    kept.ScrollY = m_view.ScrollY();
    kept.Editor = m_actEditor->isChecked();
    // ResultBits is narrowed to 16 bits for the kept state.
    kept.ResultBits = std::uint16_t(ResultBits);
}

void TShema2DForm::CreateFrames()
{
    // Menus: the schema commands fill them.
    const struct {
        TSchemaMenu id;
        const char* name;
        const char* caption;
    } menus[] = {
        {TSchemaMenu::Schema, "mnuSchema", "&Схема"}, {TSchemaMenu::Edit, "mnuEdit", "&Правка"},
        {TSchemaMenu::View, "mnuView", "&Вид"},       {TSchemaMenu::Mine, "mnuMine", "&Шахта"},
        {TSchemaMenu::Window, "mnuWindow", "&Окно"},  {TSchemaMenu::Help, "mnuHelp", "Сп&равка"},
    };
    // The enum value is the slot in m_menus, so each menu is found later by its TSchemaMenu id.
    for (const auto& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        m_menus[size_t(m.id)] = menu;
    }
    m_actEditor = new QAction(QStringLiteral("Режим редактора"), this);
    m_actEditor->setObjectName(QStringLiteral("ActEditor"));
    m_actEditor->setCheckable(true);
    MainMenu(TSchemaMenu::Edit)->addAction(m_actEditor);

    QMenu* view = MainMenu(TSchemaMenu::View);
    m_itemLayers = view->addMenu(QStringLiteral("Пласты"));
    m_itemLayers->setObjectName(QStringLiteral("ItemLayers"));
    m_itemPLF = view->addMenu(QStringLiteral("Позиции ПЛА"));
    m_itemPLF->setObjectName(QStringLiteral("ItemPLF"));
    QAction* exit = MainMenu(TSchemaMenu::Schema)->addAction(QStringLiteral("Выход"));
    // Exit closes the window. The delete-on-close flag then frees it.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    const struct {
        TSchemaToolBar id;
        const char* name;
        const char* caption;
    } bars[] = {
        {TSchemaToolBar::File, "ToolBarFile", "Схема"},
        {TSchemaToolBar::Edit, "ToolBarEdit", "Правка"},
        {TSchemaToolBar::View, "ToolBarView", "Вид"},
        {TSchemaToolBar::Scale, "ToolBarScale", "Масштабирование"},
        {TSchemaToolBar::Window, "ToolBarWindow", "Окно"},
        {TSchemaToolBar::Mine, "ToolBarMine", "Шахта"},
    };
    for (const auto& b : bars) {
        auto* bar = new QToolBar(QString::fromUtf8(b.caption), this);
        bar->setObjectName(QString::fromLatin1(b.name));
        bar->setIconSize(QSize(16, 16));
        addToolBar(Qt::TopToolBarArea, bar);
        m_toolBars[size_t(b.id)] = bar;
    }
    // The vertical tool bar of the mouse tools.
    auto* tools = new QToolBar(QStringLiteral("Инструменты"), this);
    tools->setObjectName(QStringLiteral("ToolBarTools"));
    tools->setOrientation(Qt::Vertical);
    addToolBar(Qt::LeftToolBarArea, tools);
    m_toolBars[size_t(TSchemaToolBar::Tools)] = tools;

    // The zoom box is parented to the form and placed in the Scale bar. Its entries come from
    // ZoomBoxEntries, in the same order as ZoomBoxSteps, which StepZoomEntry and
    // ChooseMaxSymbolScale rely on.
    m_zoomBox = new TSchemaZoomBox(*this, this);
    SetHelpContext(m_zoomBox, HelpContext);
    const QStringList entries = ZoomBoxEntries();
    for (const QString& e : entries)
        m_zoomBox->addItem(e);
    ToolBar(TSchemaToolBar::Scale)->addWidget(m_zoomBox);
    // activated fires only on a user's choice, not on setCurrentIndex. The form's own index
    // changes therefore do not apply a zoom again.
    connect(m_zoomBox, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { ApplyZoomText(m_zoomBox->itemText(index)); });
    // Three filters are installed: on the box and its line edit for Enter and Escape, on the list
    // for Space, and on the box for the wheel. eventFilter tells them apart by the watched object.
    m_zoomBox->installEventFilter(this);
    m_zoomBox->lineEdit()->installEventFilter(this);
    m_zoomBox->view()->installEventFilter(this);

    QToolBar* mine = ToolBar(TSchemaToolBar::Mine);
    // InstantPopup opens the menu on any click, since the button has no action of its own. The
    // menu is parented to the button, so it is freed with it.
    auto dropButton = [&](const char* name, const QString& text, QMenu*& menu, const char* menuName) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setToolTip(text);
        button->setPopupMode(QToolButton::InstantPopup);
        menu = new QMenu(button);
        menu->setObjectName(QString::fromLatin1(menuName));
        button->setMenu(menu);
        mine->addWidget(button);
        return button;
    };
    m_btnLayers = dropButton("BtnLayers", QStringLiteral("Пласты"), m_layersMenu, "LayersMenu");
    m_btnPLF = dropButton("BtnPLF", QStringLiteral("ПЛА"), m_plfMenu, "PlfMenu");

    const struct {
        TSchemaContextMenu id;
        const char* name;
    } contexts[] = {
        {TSchemaContextMenu::Branch, "ContextMenuBranch"}, {TSchemaContextMenu::Uzel, "ContextMenuUzel"},
        {TSchemaContextMenu::Number, "ContextMenuNumber"}, {TSchemaContextMenu::Device, "ContextMenuDevice"},
        {TSchemaContextMenu::TextBlock, "ContextMenuTB"},
    };
    // The enum value is the slot in m_contextMenus, so PopupContextMenu finds each menu by its
    // TSchemaContextMenu id.
    for (const auto& c : contexts) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(c.name));
        m_contextMenus[size_t(c.id)] = menu;
    }
    QAction* restore = ContextMenu(TSchemaContextMenu::Number)->addAction(QStringLiteral("&Восстановить"));
    restore->setObjectName(QStringLiteral("ItemUpdateNum"));
    // Restore acts on the objects that LabelTarget names when the number menu opens.
    connect(restore, &QAction::triggered, this, &TShema2DForm::ItemUpdateNumClick);
}

void TShema2DForm::CreatePaintArea()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("SchemaPanel"));
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_labelCm = new QLabel(central);
    m_labelCm->setObjectName(QStringLiteral("LabelCm"));
    m_labelCm->setAlignment(Qt::AlignCenter);
    // 30 by 20 matches the left ruler's width and the top ruler's height, so the corner label
    // lines up with both rulers.
    m_labelCm->setFixedSize(30, 20);
    m_topBox = new QWidget(central);
    m_topBox->setObjectName(QStringLiteral("TopBox"));
    m_topBox->setFixedHeight(20);
    m_leftBox = new QWidget(central);
    m_leftBox->setObjectName(QStringLiteral("LeftBox"));
    m_leftBox->setFixedWidth(30);
    // The rulers are plain widgets. The form paints them from its event filter and takes their
    // resizes there, so they need no subclass.
    for (QWidget* ruler : {m_topBox, m_leftBox}) {
        ruler->setAttribute(Qt::WA_OpaquePaintEvent);
        ruler->installEventFilter(this);
    }
    m_box = new TShemaBox(*this, central);
    // The bars lie over the paint box's right and bottom edges, as its
    // arithmetic counts them.
    m_bBar = new QScrollBar(Qt::Horizontal, m_box);
    m_bBar->setObjectName(QStringLiteral("BScrollBar"));
    m_rBar = new QScrollBar(Qt::Vertical, m_box);
    m_rBar->setObjectName(QStringLiteral("RScrollBar"));
    m_corner = new QWidget(m_box);
    m_corner->setObjectName(QStringLiteral("CornerPanel"));
    m_corner->setAutoFillBackground(true);
    // The bars are hidden until UpdateScrollBars shows them. The m_syncingBars flag keeps the
    // form's own setValue calls from scrolling the view a second time.
    for (QScrollBar* bar : {m_bBar, m_rBar}) {
        bar->hide();
        const bool horizontal = bar == m_bBar;
        connect(bar, &QScrollBar::valueChanged, this, [this, horizontal](int value) {
            if (!m_syncingBars)
                ScrollBarScroll(horizontal, value);
        });
    }
    m_corner->hide();
    grid->addWidget(m_labelCm, 0, 0);
    grid->addWidget(m_topBox, 0, 1);
    grid->addWidget(m_leftBox, 1, 0);
    grid->addWidget(m_box, 1, 1);
    setCentralWidget(central);
}

void TShema2DForm::CreateStatusBar()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(true);
    // A width of 0 leaves panel 0 unfixed, and with stretch 1 it takes the rest of the bar. Panels
    // 1 and 2 get at least 90 and 300 pixels, or the width of their widest sample text plus 8 when
    // that is larger.
    const int widths[] = {0, 90, 300};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_statusBar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The zoom panel holds "Масштаб 3000%" whole in the font at hand, the
        // coordinate panel both values of a large mine.
        const QString widest =
            i == 1 ? QStringLiteral("Масштаб 3000%")
                   : QStringLiteral(" X: -8888.88 см  (-88888 пикс)       Y: -8888.88 см  (-88888 пикс)");
        if (widths[i])
            m_panels[i]->setFixedWidth(
                std::max(widths[i], m_panels[i]->fontMetrics().horizontalAdvance(widest) + 8));
        m_statusBar->addPermanentWidget(m_panels[i], i == 0 ? 1 : 0);
    }
    // Panel 0 in blue, as the hover texts are shown.
    QFont f = m_panels[0]->font();
    f.setPointSize(8);
    m_panels[0]->setFont(f);
    // The smaller font keeps long hover texts within the stretching panel.
    m_panels[0]->setStyleSheet(QStringLiteral("color: #0000FF; padding-left: 2px;"));
    setStatusBar(m_statusBar);
}

void TShema2DForm::CreateInfoPanel()
{
    m_infoPanel = new QDockWidget(QStringLiteral("Информация"), this);
    m_infoPanel->setObjectName(QStringLiteral("InfoPanel"));
    m_infoPanel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_infoPanel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                             QDockWidget::DockWidgetClosable);
    auto* body = new QWidget(m_infoPanel);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    m_mineLabel = new QLabel(body);
    m_mineLabel->setObjectName(QStringLiteral("MineLabel"));
    layout->addWidget(m_mineLabel);
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("InfoScrollBox"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_infoLabel = new QLabel(scroll);
    m_infoLabel->setObjectName(QStringLiteral("InfoLabel"));
    m_infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The dot leaders are measured for the window's own small font.
    const QFont small(QStringLiteral("MS Sans Serif"), 8);
    m_mineLabel->setFont(small);
    m_infoLabel->setFont(small);
    scroll->setWidget(m_infoLabel);
    layout->addWidget(scroll, 1);
    m_infoPanel->setWidget(body);
    m_infoPanel->setMinimumWidth(170);
    addDockWidget(Qt::LeftDockWidgetArea, m_infoPanel);
    // The filter lets a floating panel that is released over this window dock to a side through
    // FormDockDrop.
    m_infoPanel->installEventFilter(this);
}

// ---- attachment -----------------------------------------------------------------------------------

IDocumentWindow* TShema2DForm::ChildForm() const
{
    return m_child;
}

void TShema2DForm::SetChildForm(IDocumentWindow* document)
{
    // A null document is ignored, and whatever is attached stays attached.
    if (!document)
        return;
    // Attaching the same document again skips the reset. It only measures the text blocks again,
    // recomputes the extents and redraws.
    const bool changed = document != m_child;
    if (changed) {
        // Text blocks are not model objects: the old document's must go.
        m_current.TextBlock = nullptr;
        m_observation.Reset();
        if (m_child) {
            // The outgoing document's scroll positions are kept, and they are then applied to the
            // document that attaches next.
            KeptShemaState().ScrollX = m_view.ScrollX();
            KeptShemaState().ScrollY = m_view.ScrollY();
            m_view.SetDocument(nullptr);
        }
        m_child = document;
        ClearHoverTexts();
        m_observation = TDocumentObservation(document->State(), *this);
        // The previous document's destroyed connection is dropped, so only the current document's
        // death can clear the view.
        disconnect(m_childGone);
        // A document freed without closing (the program's end): by then its
        // mine is gone, so only our references to it are dropped.
        m_childGone = connect(document->DialogParent(), &QObject::destroyed, this, [this] {
            m_observation.Reset();
            m_view.SetDocument(nullptr);
            m_child = nullptr;
            ClearHoverTexts();
            Repaint();
        });
    }
    // The feedback lives until the end of the call, so the bar covers the measuring, SetDocument,
    // the refresh and the redraw. For small mines it does nothing.
    const TAttachFeedback feedback(m_view, Frame(), document->Mine());
    // Measured again for the same document too: a file read into it since
    // brings blocks whose size the extents below need.
    document->Mine().TextBlocks().MeasureAll(m_paint.BackBuffer.Canvas());
    m_view.SetDocument(&document->State());
    RefreshForDocument();
    UpdateScrollBars();
    if (changed) {
        TBranch* last = nullptr;
        // The info panel shows the last working in the mine's selection, or nothing when no
        // working is selected.
        for (TMineObject* o : document->Mine().Selection())
            if (auto* w = dynamic_cast<TBranch*>(o))
                last = w;
        ShowObjectInfo(last);
        const TKeptShemaState& kept = KeptShemaState();
        // Example: a kept ScrollY of 500 with a visible bar of Max 400 gives 0, and with Max 800
        // it gives 500. A hidden bar always gives 0.
        const auto keep = [](const TScrollBarState& bar, int value) {
            // Beyond the content nothing is kept; within it the bar clamps.
            return bar.Visible && value <= bar.Max ? value : 0;
        };
        // m_scrollingTo is false here, so each call redraws. The RedrawAll at the end draws once
        // more, for the same document too.
        ScrollBarScroll(false, keep(m_view.VBar(), kept.ScrollY));
        ScrollBarScroll(true, keep(m_view.HBar(), kept.ScrollX));
        // This runs only for a new document. It reads m_child, which is already set.
        ApplyColorPaintOnAttach();
    }
    RedrawAll();
}

void TShema2DForm::DetachDocument()
{
    // Drops everything tied to the document in the same order as SetChildForm does for a change.
    // The window and its widgets stay.
    m_current.TextBlock = nullptr;
    disconnect(m_childGone);
    m_observation.Reset();
    m_view.SetDocument(nullptr);
    m_child = nullptr;
    ClearHoverTexts();
}

void TShema2DForm::ApplyColorPaintOnAttach()
{
    // The colouring commands come with the schema commands; the mode is
    // what they read.
    const bool seams = m_child->Mine().Layers().Count() > 0;
    // ColorPaintOnAttach picks the colouring mode from the current one and from whether the mine
    // has any seams.
    EditParams([seams](TParams2D& p) { p.ColorPaint = std::uint8_t(ColorPaintOnAttach(p.ColorPaint, seams)); });
}

void TShema2DForm::RefreshForDocument()
{
    // RefreshForDocument also runs on every activation. This lets the scale, grid steps, title,
    // summary and layer menus catch up with changes made while another window was active.
    if (!m_child)
        return;
    const double ppm = SchemaPixelsPerMetre(TSchemaScale::Current());
    // The shared value is set before the view and paint use it, so code reading SchemaPixPerMetre
    // sees the same scale.
    SchemaPixPerMetre() = ppm;
    m_view.RefreshScale(ppm);
    m_paint.UpdateGridSteps(ppm);
    setWindowTitle(QStringLiteral("Технологическая схема - ") + m_child->State().Title());
    ShowMineSummary();
    BuildLayerMenus();
    // AllShown records whether every seam and plan position is visible. BuildVisibleBranches keeps
    // it current after toggles.
    AllShown = AllLayersAndPositionsShown(m_child->Mine());
}

void TShema2DForm::ShowMineSummary()
{
    if (!m_child)
        return;
    // A 1x1 scratch image gives a canvas that carries the label's font, so MineSummaryText lays
    // out text with the label's metrics.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TImageCanvas canvas(scratch);
    AssignQFont(canvas.Font, m_mineLabel->font());
    m_mineLabel->setText(MineSummaryText(canvas, m_child->Mine()));
    // The panel may be narrower than a long mine name: the tip holds it all.
    m_mineLabel->setToolTip(m_mineLabel->text());
}

void TShema2DForm::BuildLayerMenus()
{
    FillLayerMenu(m_layersMenu, m_itemLayers, true);
    FillLayerMenu(m_plfMenu, m_itemPLF, false);
}

void TShema2DForm::FillLayerMenu(QMenu* toolbarMenu, QMenu* mainMenu, bool seams)
{
    // Both menus are rebuilt from scratch each time. With no document they stay empty, and the
    // code below is skipped.
    toolbarMenu->clear();
    mainMenu->clear();
    if (!m_child)
        return;
    TMine& mine = m_child->Mine();
    const int count = seams ? mine.Layers().Count() : mine.PLFPositions().Count();
    // Seams and plan positions share the TCustomLayer base, so one loop fills either list. Each
    // layer gets one item in each of the two menus.
    for (int i = 0; i < count; ++i) {
        TCustomLayer* layer = seams ? static_cast<TCustomLayer*>(mine.Layers()[i])
                                    : static_cast<TCustomLayer*>(mine.PLFPositions()[i]);
        for (QMenu* menu : {toolbarMenu, mainMenu}) {
            QAction* item = menu->addAction(LayerSwatch(*layer), layer->Name());
            item->setCheckable(true);
            item->setChecked(layer->Visible());
            item->setIconVisibleInMenu(true);
            // The layer index is captured in the item. The menus must be rebuilt whenever the
            // mine's layer list changes, or an item would toggle the wrong layer.
            connect(item, &QAction::triggered, this,
                    [this, seams, i, menu] { ToggleLayerItem(seams, i, menu); });
        }
    }
    QToolButton* button = seams ? m_btnLayers : m_btnPLF;
    // The tool bar button is disabled when there are no layers. The main submenu is disabled when
    // it has no items.
    button->setEnabled(count > 0);
    mainMenu->setEnabled(!mainMenu->isEmpty());
}

void TShema2DForm::ToggleLayerItem(bool seams, int index, QMenu* menu)
{
    if (!m_child)
        return;
    TMine& mine = m_child->Mine();
    TCustomLayer* layer = seams ? static_cast<TCustomLayer*>(mine.Layers()[index])
                                : static_cast<TCustomLayer*>(mine.PLFPositions()[index]);
    // Visibility is flipped on the layer itself. Both menus' items are then brought in line with
    // it.
    layer->SetVisible(!layer->Visible());
    // The check marks sit on the swatches of both menus.
    QMenu* const menus[] = {seams ? m_layersMenu : m_plfMenu, seams ? m_itemLayers : m_itemPLF};
    for (QMenu* m : menus)
        if (index < m->actions().size()) {
            QAction* item = m->actions().at(index);
            item->setChecked(layer->Visible());
            item->setIcon(LayerSwatch(*layer));
        }
    // Layer visibility decides which workings are drawn, so the visible list is rebuilt before the
    // repaint.
    BuildVisibleBranches();
    Repaint();
    QToolButton* button = seams ? m_btnLayers : m_btnPLF;
    if (menu == button->menu()) {
        // Several seams in a row: the list opens again under its button.
        QTimer::singleShot(0, button, [button] { button->showMenu(); });
    }
}

void TShema2DForm::BuildVisibleBranches()
{
    m_view.BuildVisibleBranches();
    // With no document, AllShown is true.
    AllShown = !m_child || AllLayersAndPositionsShown(m_child->Mine());
}

// ---- drawing ------------------------------------------------------------------------------------

void TShema2DForm::RedrawAll()
{
    // Rulers, box and overview map are refreshed together. Repaint alone refreshes only the paint
    // box.
    m_topBox->update();
    m_leftBox->update();
    Repaint();
    UpdateOverviewMap();
}

void TShema2DForm::UpdateOverviewMap()
{
    UpdateMapForm(MapValueOf(m_view));
}

void TShema2DForm::Repaint()
{
    // Requests of one event coalesce into the next paint of the box.
    m_paint.DirtyRect = FloatRect(0, 0, m_box->width(), m_box->height());
    m_box->update();
}

void TShema2DForm::UpdateSchema(bool keepExtents)
{
    // With keepExtents the call only redraws. Without it, extents, scroll bars and map are
    // recomputed first, and RedrawAll then updates the map again.
    if (!keepExtents) {
        m_view.RecalcExtents();
        UpdateScrollBars();
        UpdateOverviewMap();
    }
    RedrawAll();
}

void TShema2DForm::PaintBox(const QRect& rect)
{
    ++m_repaints;
    QPainter p(m_box);
    // With no document, no view document or no back buffer, only the background colour is filled.
    if (!m_child || !m_view.Document() || m_paint.BackBuffer.Empty()) {
        p.fillRect(rect, QtColor(m_paint.Colors().Background.Color));
        return;
    }
    // The back buffer is redrawn for the damaged rectangle first, and then that same rectangle is
    // copied to the screen.
    PaintBackBuffer(rect);
    p.drawImage(rect, m_paint.BackBuffer.Image(), rect);
}

void TShema2DForm::PaintBackBuffer(const QRect& rect)
{
    if (!m_child || !m_view.Document() || m_paint.BackBuffer.Empty())
        return;
    TSchemaDrawContext& ctx = m_paint.Context;
    // The context takes this form's marks, result fill, result bits and held key at every paint. A
    // change to ResultBits or m_heldKey therefore shows at the next paint.
    ctx.Marks = &m_marks;
    ctx.ResultFill = SchemaResultFill(m_paint.Colors());
    ctx.ResultBits = ResultBits;
    ctx.HeldKey = m_heldKey;
    // Only a paint that covers the whole box clears the stale flag that SettingsChanged sets. A
    // partial paint leaves it, so the next hit test measures again.
    if (rect.contains(m_box->rect()))
        m_paintStale = false;
    // QRect's right and bottom are inclusive, hence the +1 for the exclusive float rectangle.
    // Example: (0,0)-(99,49) becomes 0, 0, 100, 50.
    m_paint.RepaintRect(FloatRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1));
}

void TShema2DForm::PaintRuler(QWidget* box, bool horizontal)
{
    QPainter p(box);
    const TBitmap& buffer = horizontal ? m_paint.TopRulerBuffer : m_paint.LeftRulerBuffer;
    if (!m_child || !m_view.Document() || buffer.Empty()) {
        p.fillRect(box->rect(), box->palette().button());
        return;
    }
    // The mark follows the mouse: x for the top ruler, y for the left one. The buffer is redrawn
    // and then copied whole.
    const QPoint mouse = m_rulerMouse;
    if (horizontal)
        m_paint.PaintTopRuler(mouse.x());
    else
        m_paint.PaintLeftRuler(mouse.y());
    p.drawImage(0, 0, buffer.Image());
}

void TShema2DForm::BoxResized()
{
    // Sizes are floored at 1, so the view and buffers are never given a zero size while the layout
    // collapses.
    const int w = std::max(1, m_box->width()), h = std::max(1, m_box->height());
    m_view.ClientWidth = w;
    m_view.ClientHeight = h;
    UpdateScrollBars();
    m_paint.SetBufferSizes(w, h, std::max(1, m_topBox->width()), std::max(1, m_topBox->height()),
                           std::max(1, m_leftBox->width()), std::max(1, m_leftBox->height()));
    // The hint's area follows the new box size.
    m_paint.Hint().SetBounds(m_paint.HintBounds());
    UpdateOverviewMap();
    m_topBox->update();
    m_leftBox->update();
}

// ---- scrolling and zoom ---------------------------------------------------------------------------

void TShema2DForm::UpdateScrollBars()
{
    m_view.UpdateScrollBars();
    const TScrollBarState& h = m_view.HBar();
    const TScrollBarState& v = m_view.VBar();
    const int bw = m_view.VBarWidth, bh = m_view.HBarHeight;
    const int w = m_box->width(), ht = m_box->height();
    // The flag blocks the valueChanged handler, so applying the view's state does not scroll the
    // view back.
    m_syncingBars = true;
    const auto apply = [](QScrollBar* bar, const TScrollBarState& s) {
        bar->setVisible(s.Visible);
        if (!s.Visible)
            return;
        // A QScrollBar's maximum is the last starting position, Max - Page + 1. Example: Max 999
        // and Page 200 give a range of 0 to 800.
        bar->setRange(0, std::max(0, s.Max - s.Page + 1));
        bar->setPageStep(s.LargeChange);
        bar->setSingleStep(s.SmallChange);
        bar->setValue(s.Position);
    };
    apply(m_bBar, h);
    apply(m_rBar, v);
    m_syncingBars = false;
    // When both bars show, each stops short of the other and leaves the corner square. The corner
    // is shown when either bar is.
    m_bBar->setGeometry(0, ht - bh, w - (v.Visible ? bw : 0), bh);
    m_rBar->setGeometry(w - bw, 0, bw, ht - (h.Visible ? bh : 0));
    m_corner->setGeometry(w - bw, ht - bh, bw, bh);
    m_corner->setVisible(h.Visible || v.Visible);
}

void TShema2DForm::ScrollBarScroll(bool horizontal, int position)
{
    // The view may clamp the position. The bar is set back to the applied value under the flag, so
    // no second scroll follows.
    const int applied = m_view.ScrollBarScroll(horizontal, position);
    QScrollBar* bar = horizontal ? m_bBar : m_rBar;
    if (bar->value() != applied) {
        m_syncingBars = true;
        bar->setValue(applied);
        m_syncingBars = false;
    }
    // ScrollTo sets m_scrollingTo, so both axes move before a single redraw.
    if (!m_scrollingTo)
        RedrawAll();
}

void TShema2DForm::ScrollTo(int x, int y)
{
    m_scrollingTo = true;
    ScrollBarScroll(true, x);
    ScrollBarScroll(false, y);
    m_scrollingTo = false;
    RedrawAll();
}

void TShema2DForm::ShowZoom(double zoom)
{
    SetStatusText(1, ZoomPanelText(zoom));
    if (m_zoomBox && !m_view.Printing())
        m_zoomBox->setEditText(ZoomBoxText(zoom));
}

void TShema2DForm::RestoreZoomText()
{
    if (m_zoomBox && m_view.Zoom() > 0)
        m_zoomBox->setEditText(ZoomBoxText(m_view.Zoom()));
}

void TShema2DForm::StepZoomEntry(bool in)
{
    // The zoom is compared in whole percent, so float noise does not skip an entry.
    const int percent = int(std::nearbyint(m_view.Zoom() * 100));
    int index = -1;
    // The entries go from the largest zoom down.
    for (int i = 0; i < ZoomBoxStepCount; ++i) {
        const int entry = int(std::nearbyint(ZoomBoxSteps[i] * 100));
        if (in ? entry > percent : entry < percent) {
            index = i;
            if (!in)
                break;
        }
    }
    // At either end of the list the zoom does not change.
    if (index < 0)
        return;
    m_zoomBox->setCurrentIndex(index);
    ApplyZoomText(m_zoomBox->itemText(index));
}

bool TShema2DForm::ApplyZoomText(const QString& text)
{
    if (m_destroying)
        return false;
    // On invalid text, the message is shown, the current zoom's text is put back, and focus stays
    // in the box for another try.
    const TZoomTextCheck check = CheckZoomText(text);
    if (!check.Valid) {
        IMessageService& messages = *m_services.Messages;
        messages.Error(ProgramCaption(), check.Message);
        RestoreZoomText();
        m_zoomBox->setFocus();
        return false;
    }
    // The zoom is centred on the visible centre. Example: Percent 250 gives a factor of 2.5.
    m_view.ZoomAt(m_view.VisibleCentre(), check.Percent / 100.0);
    UpdateScrollBars();
    RedrawAll();
    return true;
}

void TShema2DForm::RefreshZoomMarks(bool iterate)
{
    // The typed text is saved and put back, because setCurrentIndex replaces it with the marked
    // entry's text.
    const QString text = m_zoomBox->currentText();
    const QIcon mark = MaxScaleMark();
    const int marked = ZoomIndexOf(Params().MaxLimScale);
    // Only the entry of MaxLimScale carries the mark. Every other entry's icon is cleared.
    for (int i = 0; i < m_zoomBox->count(); ++i)
        m_zoomBox->setItemIcon(i, i == marked ? mark : QIcon());
    m_zoomBox->setCurrentIndex(marked);
    m_zoomBox->setEditText(text);
    if (iterate) {
        // The margins follow the symbol scale, which follows the margins'
        // zoom: settle them.
        for (int i = 0; i < 20; ++i) {
            const double before = m_view.LeadMargin() + m_view.TrailMargin();
            m_view.UpdateViewScales();
            m_view.UpdateMargins();
            if (std::abs(m_view.LeadMargin() + m_view.TrailMargin() - before) < 0.01)
                break;
        }
    }
}

void TShema2DForm::ChooseMaxSymbolScale(int index)
{
    // Rows out of range are ignored, including -1 when the list has no current row.
    if (index < 0 || index >= ZoomBoxStepCount)
        return;
    const double before = Params().MaxLimScale;
    EditParams([index](TParams2D& p) { p.MaxLimScale = double(ZoomBoxSteps[index]); });
    RefreshZoomMarks(true);
    if (before != Params().MaxLimScale) {
        // Reopening an open list redraws its icons with the new mark.
        if (m_zoomBox->view()->isVisible()) {
            m_zoomBox->hidePopup();
            m_zoomBox->showPopup();
        }
        m_zoomBox->setCurrentIndex(index);
        Repaint();
    }
}

// ---- status and info -------------------------------------------------------------------------------

void TShema2DForm::SetStatusText(int panel, const QString& text)
{
    // Callers pass panel 0, 1 or 2. Only StatusText checks the range.
    m_statusText[panel] = text;
    m_panels[panel]->setText(text);
}

QString TShema2DForm::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_statusText[panel] : QString();
}

// What the mouse was over and where belong to the document shown.
void TShema2DForm::ClearHoverTexts()
{
    SetStatusText(0, {});
    SetStatusText(2, {});
}

void TShema2DForm::HoverUpdate(int screenX, int screenY, const QString& defaultText, const TDevice* device,
                               const TBranch* working, const TUzel* node)
{
    // The coordinate panel changes only with an on-screen point, a positive zoom and a document.
    // Otherwise it keeps its last text, while panel 0 updates every time.
    if (screenX >= 0 && screenY >= 0 && m_view.Zoom() > 0 && m_view.Document()) {
        const TDocumentState& doc = *m_view.Document();
        SetStatusText(2, CoordinateText(screenX, screenY, m_view.Zoom(), m_view.ScreenOffsetX(),
                                        m_view.ScreenOffsetY(), doc.SchemaOffsetX(), doc.SchemaOffsetY(),
                                        PixelsPerCmX, PixelsPerCmY));
    }
    SetStatusText(0, HoverText(defaultText, device, working, node));
    m_statusBar->update();
}

void TShema2DForm::ShowObjectInfo(TMineObject* object)
{
    // The reference and the flag let the deferred refresh show the same object again after edits
    // to the mine.
    m_infoObject = object ? object->WeakRef() : TMineObjectRef();
    m_infoShowsObject = object != nullptr;
    QImage scratch(1, 1, QImage::Format_RGB32);
    TImageCanvas canvas(scratch);
    AssignQFont(canvas.Font, m_infoLabel->font());
    m_infoLabel->setText(ObjectInfoText(canvas, object, true));
}

// ---- labels, keys, docking ---------------------------------------------------------------------------

void TShema2DForm::ItemUpdateNumClick()
{
    if (!m_child)
        return;
    // The label of the objects under the last context menu is reset. The extents are then
    // recomputed, because labels count in them.
    ResetOneLabel(LabelTarget.NumberUzel, LabelTarget.ResultUzel, LabelTarget.Device, LabelTarget.Working,
                  LabelTarget.Part, Params());
    m_view.RecalcExtents();
    RedrawAll();
}

void TShema2DForm::FormDockDrop(int x)
{
    // x is in window coordinates. InfoPanelDockSide picks a side from it and from the width, which
    // is 0 when there is no central widget.
    switch (InfoPanelDockSide(x, centralWidget() ? width() : 0)) {
    case TDockSide::Left:
        m_infoPanel->setFloating(false);
        addDockWidget(Qt::LeftDockWidgetArea, m_infoPanel);
        break;
    case TDockSide::Right:
        m_infoPanel->setFloating(false);
        addDockWidget(Qt::RightDockWidgetArea, m_infoPanel);
        break;
    case TDockSide::None:
        break;
    }
}

Qt::DockWidgetArea TShema2DForm::InfoPanelArea() const
{
    return dockWidgetArea(m_infoPanel);
}

// ---- bounds ---------------------------------------------------------------------------------------

namespace {

// With no bounds stored the window opens over the frame's work area, where
// it covers none of the frame's menus and toolbars, and within the screen.
void PlaceBelowFrameBars(QWidget& window, IFrameWindow* frameWindow)
{
    auto* frame = frameWindow ? qobject_cast<QMainWindow*>(frameWindow->FrameWidget()) : nullptr;
    QWidget* work = frame ? frame->centralWidget() : nullptr;
    // Nothing is placed without a visible frame main window that has a central widget.
    if (!work || !frame->isVisible())
        return;
    const QPoint corner = work->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(corner, window.size());
    // The title bar and borders come on top of the client area; before its
    // first showing the window knows none yet, the frame's are the same.
    QSize decoration = window.frameGeometry().size() - window.size();
    if (!window.isVisible())
        decoration = decoration.expandedTo(frame->frameGeometry().size() - frame->size());
    // The room runs from the work area's corner to the screen's bottom right, less the decoration.
    // Example: area right 1919, corner x 200 and decoration width 16 give 1920 - 200 - 16 = 1704.
    const QSize room(area.right() + 1 - corner.x() - decoration.width(),
                     area.bottom() + 1 - corner.y() - decoration.height());
    window.move(corner);
    // The window shrinks to fit the room, but never below its minimum size hint.
    window.resize(window.size().boundedTo(room).expandedTo(window.minimumSizeHint()));
}

} // namespace

void TShema2DForm::LoadBounds()
{
    TSettingsStore store;
    TSchemaBounds bounds;
    // A missing key places the window over the frame's work area, Centre centres it on the primary
    // screen, and Place uses the stored rectangle.
    switch (LoadSchemaBounds(store, bounds)) {
    case TBoundsLoad::NoKey:
        PlaceBelowFrameBars(*this, m_frame);
        break;
    case TBoundsLoad::Centre:
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
        break;
    case TBoundsLoad::Place:
        m_bounds = bounds;
        move(bounds.Left, bounds.Top);
        resize(bounds.Width, bounds.Height);
        break;
    }
    // In every case the bounds are read back from the window, so m_bounds holds what the window
    // actually got.
    m_bounds = {width(), height(), x(), y()};
}


void TShema2DForm::SaveBounds()
{
    TSettingsStore store;
    SaveSchemaBounds(store, m_bounds);
}

void TShema2DForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Only a move in the normal state and at the stored size counts. A move that comes with a
    // resize is recorded by resizeEvent, and maximised or minimised positions are not kept.
    if (windowState() == Qt::WindowNoState && width() == m_bounds.Width && height() == m_bounds.Height) {
        m_bounds.Left = x();
        m_bounds.Top = y();
    }
}

void TShema2DForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (windowState() == Qt::WindowNoState)
        m_bounds = {width(), height(), x(), y()};
    // The hint's area and the overview map follow here once they are built.
}

// ---- events -------------------------------------------------------------------------------------------

bool TShema2DForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Activation refreshes the scale, title, summary and layer menus from the document before
        // others are told.
        RefreshForDocument();
        Q_EMIT Activated();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool TShema2DForm::PreviewKey(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys for other top-level windows pass through untouched.
    if (!w || w->window() != this)
        return false;
    // The frame's lock comes first: a busy document takes no keys.
    if (IFrameWindow* frame = Frame(); frame && frame->AnyDocumentBusy())
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Of the releases, only Alt is handled: it clears the held key and repaints. Every other
    // release passes on.
    if (event->type() == QEvent::KeyRelease) {
        if (key != Qt::Key_Alt)
            return false;
        m_heldKey = 0;
        Repaint();
        return true;
    }
    // Alt presses are consumed. The repaint happens only when Alt first goes down, so auto-repeat
    // does not repaint.
    if (key == Qt::Key_Alt) {
        if (m_heldKey != HeldKeyAlt) {
            m_heldKey = HeldKeyAlt;
            Repaint();
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        // A drag ends visually.
        m_tools.Escape();
        Repaint();
    }
    // Any other key is recorded as held and still goes on to its target.
    m_heldKey = key;
    return false;
}

bool TShema2DForm::RouteWheel(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // A wheel over the zoom box itself or its children goes its own way.
    if (!w || w->window() != this || !m_zoomBox || w == m_zoomBox || m_zoomBox->isAncestorOf(w))
        return false;
    // The wheel over the window is the zoom box's: the first notch gives it
    // the keyboard, the next ones reach it wherever the mouse is.
    QWidget* focus = focusWidget();
    if (focus != m_zoomBox && !m_zoomBox->isAncestorOf(focus)) {
        m_zoomBox->setFocus(Qt::MouseFocusReason);
        return true;
    }
    // The event is forwarded to the box, whose wheelEvent steps the zoom entry.
    QApplication::sendEvent(m_zoomBox, event);
    return true;
}

bool TShema2DForm::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel and keys are handled first for every watched object, before the rulers, zoom box
    // and info panel are checked.
    if (event->type() == QEvent::Wheel && RouteWheel(watched, event))
        return true;
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        PreviewKey(watched, event))
        return true;
    if ((watched == m_topBox || watched == m_leftBox) && event->type() == QEvent::Paint) {
        PaintRuler(static_cast<QWidget*>(watched), watched == m_topBox);
        return true;
    }
    // The rulers may settle after the box: their bitmaps follow them.
    if ((watched == m_topBox || watched == m_leftBox) && event->type() == QEvent::Resize && m_box)
        BoxResized();
    if (m_zoomBox && (watched == m_zoomBox || watched == m_zoomBox->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter applies the typed text at once, and Escape puts back the current zoom's text. Both
        // are consumed.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ApplyZoomText(m_zoomBox->currentText());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            RestoreZoomText();
            return true;
        }
    }
    if (m_zoomBox && watched == m_zoomBox->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space in the open list marks that row as the largest symbol scale instead of choosing
        // it.
        if (key->key() == Qt::Key_Space) {
            ChooseMaxSymbolScale(m_zoomBox->view()->currentIndex().row());
            return true;
        }
    }
    if (watched == m_infoPanel && m_infoPanel->isFloating() &&
        (event->type() == QEvent::NonClientAreaMouseButtonRelease ||
         event->type() == QEvent::MouseButtonRelease)) {
        // A floating panel released over the window docks to the side picked by the cursor's x in
        // window coordinates.
        const QPoint at = mapFromGlobal(QCursor::pos());
        if (rect().contains(at))
            FormDockDrop(at.x());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TShema2DForm::closeEvent(QCloseEvent* event)
{
    // Closing always frees the window; from now on the entry points do
    // nothing, and no document is held meanwhile.
    event->accept();
    if (Shema2DForm == this) {
        // Clearing the global makes the entry points treat the window as gone from now on.
        KeepState();
        Shema2DForm = nullptr;
    }
    DetachDocument();
    QMainWindow::closeEvent(event);
}

// ---- document follower --------------------------------------------------------------------------------

void TShema2DForm::BranchOnSchemaChanged(bool add, TBranch* working, bool redraw)
{
    // One working is added to or removed from the view's visible set. A redraw then keeps the
    // extents.
    m_view.BranchVisibilityChanged(add, working);
    if (redraw)
        UpdateSchema(true);
}

void TShema2DForm::ViewsChanged(unsigned changes)
{
    // vcSchemaExtents asks for the extents to be recomputed, and vcSchema alone only redraws.
    // Other bits are ignored.
    if (changes & (vcSchema | vcSchemaExtents))
        UpdateSchema(!(changes & vcSchemaExtents));
}

void TShema2DForm::MineEdited()
{
    // The timer is started only when idle, so a burst of edits schedules a single refresh.
    if (!m_infoRefresh.isActive())
        m_infoRefresh.start();
}

void TShema2DForm::FileNameChanged(const QString& title)
{
    setWindowTitle(QStringLiteral("Технологическая схема - ") + title);
}

// ---- the parts --------------------------------------------------------------------------------------

QWidget* TShema2DForm::ShemaBox() const
{
    return m_box;
}

QComboBox* TShema2DForm::ScaleComboBox() const
{
    return m_zoomBox;
}

// ---- unit-level entry points ---------------------------------------------------------------------------

void ShowShema2D(IDocumentWindow* document, bool show, TSchema2DServices services)
{
    IFrameWindow* frame = document ? document->FrameWindow() : nullptr;
    // A frame given in services wins. Otherwise the document's own frame is used.
    if (!services.Frame)
        services.Frame = frame;
    if (Shema2DForm) {
        // An open window reattaches to the frame's active document, and falls back to the given
        // one.
        IDocumentWindow* active = frame ? frame->ActiveDocument() : nullptr;
        Shema2DForm->SetChildForm(active ? active : document);
    } else {
        // A big mine takes a while to attach: the window is on the screen
        // first, then the frame's bar shows the attachment.
        auto* form = new TShema2DForm(services, false);
        // Bounds are loaded before the first show, so the window appears where it belongs.
        form->LoadBounds();
        if (show) {
            form->show();
            ShowScreenNow();
        }
        // The global is checked again: if the window was closed while it was being shown, it no
        // longer matches and nothing is attached.
        if (form == Shema2DForm) {
            IDocumentWindow* active = form->Frame() ? form->Frame()->ActiveDocument() : nullptr;
            form->SetChildForm(active ? active : document);
        }
    }
    // Showing also raises and activates the window. Its activation runs RefreshForDocument.
    if (show && Shema2DForm) {
        Shema2DForm->show();
        Shema2DForm->raise();
        Shema2DForm->activateWindow();
    }
}

void AttachShema2D(IDocumentWindow* document)
{
    if (Shema2DForm)
        Shema2DForm->SetChildForm(document);
}

void CloseShema2DFor(IDocumentWindow* document)
{
    if (Shema2DForm && Shema2DForm->ChildForm() == document) {
        TShema2DForm* form = Shema2DForm;
        // Its workings leave the index now: the document frees them next.
        form->DetachDocument();
        // close clears the global and detaches. delete then runs the destructor at once, before
        // the document frees its workings.
        form->close();
        delete form;
    }
}

void UpdateShema2D(bool keepExtents)
{
    // With no window open, the call does nothing.
    if (Shema2DForm)
        Shema2DForm->UpdateSchema(keepExtents);
}

void StartShema2DUnit()
{
    // Cursors, the shared pixels per metre and the fire engine pictures are set up here.
    // EndShema2DUnit frees the pictures.
    LoadShemaCursors();
    SchemaPixPerMetre() = SchemaPixelsPerMetre(TSchemaScale::Current());
    LoadFireMachineMetafiles();
}

void EndShema2DUnit()
{
    FreeFireMachineMetafiles();
}
