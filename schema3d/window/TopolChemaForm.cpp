/*
 * Shows a mine's topology in 3D inside its own dialog-kind window: a tool bar of commands, an
 * OpenGL view with scroll bars for zoom, the two angles and Z0, and an information panel. The
 * commands come from one table of actions, and their enabled and checked states are recomputed
 * from a TTopologyCommandState snapshot. Until a document is set, the display state lives in
 * m_state. SetDocument copies it into a TScene3DRenderer, and from then on State() reaches the
 * renderer's copy. A pick in the view becomes a node or working selection, moves the matching grid
 * row under a syncing flag, fills the information panel and may move the rotation centre.
 * m_settingBars marks the form's own setValue calls on the bars, so that BarMoved and Z0Moved
 * ignore them and the view is not pushed back.
 */
#include "schema3d/window/TopolChemaForm.h"

#include "app/common/Help.h"
#include "app/common/ToolIcons.h"
#include "app/common/WindowFurniture.h"
#include "app/grids/MineGrids.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/FrameWindow.h"
#include "model/base/BusyHold.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/scene3d/TopologyRules.h"
#include "model/settings/Config.h"
#include "schema3d/OpenGLCtrl.h"
#include "schema3d/Scene3DRenderer.h"
#include "schema3d/window/Topology3DIcons.h"
#include "schema3d/window/TopologyWindows.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionMenuItem>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// How long the window system may take to show a new window before the
// scene is built anyway.
constexpr int kExposeWaitMs = 2000;

// Raised while the window moves a grid row, so that the grids keep the
// selection the pick made.
class TSchemaSyncingScope {
public:
    // Saves the global SchemaSyncing and raises it; the destructor puts back the saved value
    // rather than 0, so a nested scope leaves the outer one still raised.
    TSchemaSyncingScope() : m_saved(SchemaSyncing) { SchemaSyncing = 1; }
    ~TSchemaSyncingScope() { SchemaSyncing = m_saved; }

private:
    std::uint8_t m_saved;
};

// A seam's item carries its colour box, with the bird over it while the
// seam is shown, as its own picture: the toolkit's frame around the icon of
// a checked item (or a check mark beside it) is not drawn.
class TLayerMenuStyle : public QProxyStyle {
public:
    // Menu items are drawn from a copy that is not checkable, not checked and has State_On
    // cleared, so the base style paints only the icon and text; other elements, and options that
    // are not menu items, are passed through unchanged.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem plain(*item);
                plain.checkType = QStyleOptionMenuItem::NotCheckable;
                plain.checked = false;
                plain.state &= ~State_On;
                QProxyStyle::drawControl(element, &plain, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// A sunken panel with a white background and black text, at a fixed width, used for the angle and
// zoom readouts; autoFillBackground makes the palette's Window colour actually fill it.
QLabel* WhiteBox(QWidget* parent, int width)
{
    auto* box = new QLabel(parent);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(pal);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setFixedWidth(width);
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return box;
}

// Range and steps come from the spec; the value is not set here, so callers that need a starting
// position set it themselves, as the zoom bar does.
QScrollBar* Bar(Qt::Orientation orientation, const TScrollSpec3D& scroll, const QString& hint, QWidget* parent)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setRange(scroll.Min, scroll.Max);
    bar->setSingleStep(scroll.SmallStep);
    bar->setPageStep(scroll.LargeStep);
    bar->setToolTip(hint);
    return bar;
}

using A = TTopologyAction;
using C = TTopologyCommandState;

TActionState EnableCheck(bool enabled, bool checked)
{
    TActionState state;
    state.Enabled = enabled;
    state.Checked = checked;
    return state;
}

// The pipe choices by the pipe kind in Tag, -1 for none.
TActionState PipeChosen(const C& c, int kind)
{
    // Always enabled; checked when the scene's pipe kind equals the row's Tag, so with kind -1
    // only PipeNone is checked.
    return EnableCheck(true, c.Scene.PipeKind == kind);
}

TActionState PlaneShown(const C& c, int plane)
{
    // Checked when the plane derived from the view's current angles equals the row's Tag.
    return EnableCheck(true, c.Plane == TPlane3D(plane));
}

TActionState ColorModeChosen(const C& c, int mode)
{
    // Enabled as ColorModeEnabled3D decides from the scene and the counts of seams and plan
    // positions; checked when the scene's colour mode equals the Tag.
    return EnableCheck(ColorModeEnabled3D(mode, c.Scene, c.LayerCount, c.PLFCount),
                       c.Scene.ColorMode == mode);
}

// A window title shows "[*]" only doubled.
QString TitleText(const QString& caption)
{
    // Qt reads "[*]" in a window title as the place of the modified mark; doubling it shows a
    // literal "[*]". A mine named "A[*]" is passed as "A[*][*]" and displays as "A[*]".
    QString t = caption;
    t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return t;
}

} // namespace

// Over the frame as its own window, with the boxes of one: a dialog-kind
// window, since only those stay above the window that owns them.
TTopolChemaForm::TTopolChemaForm() : QWidget(ToolWindowOwner(), Qt::Dialog | Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("TopolChemaForm"));
    setWindowTitle(QStringLiteral("Топология шахты"));
    // A window of its own on the desktop: the program's icon, not the
    // window manager's.
    setWindowIcon(ProgramIcon());
    SetHelpContext(this, HelpContext);
    setMinimumSize(600, 340);
    // Both are held in members and called only through them, so every later read goes through the
    // member; the defaults read the live keyboard state and reopen a button's menu.
    ReadModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    DropDownAgain = [](QToolButton* button) {
        // Deferred to the next event-loop pass because the menu that just fired is still closing;
        // with the button as context, the call is dropped if the button is gone by then.
        QTimer::singleShot(0, button, [button] { button->showMenu(); });
    };
    // Every move and resize restarts this single-shot timer, so a drag ends in one RefreshView 150
    // ms after the last event rather than one per event.
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(150);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] { RefreshView(); });
    CreateControls();
}

TTopolChemaForm::~TTopolChemaForm()
{
    // Settings are kept first, while the bars and State() are still valid.
    KeepSettings();
    // The renderer's buffers and lists are freed before the context is destroyed, since GL objects
    // can only be deleted through their context.
    if (m_scene)
        m_scene->FreeLists();
    // The paint callbacks capture this form and its renderer; they are cleared before the context
    // goes, so a late paint does not reach them.
    m_glCtrl->OnGLPaint = nullptr;
    m_glCtrl->OnAfterPaint = nullptr;
    m_glCtrl->DestroyContext();
    TopologyWindows().removeAll(this);
    SetLastTopologyWindow(nullptr);
}

void TTopolChemaForm::InitView(bool doubleBuffer)
{
    m_glCtrl->InitGL(doubleBuffer);
}

TScene3DState& TTopolChemaForm::State()
{
    // Before a document is attached the form's own m_state is used; afterwards the renderer's copy
    // is, and m_state is no longer updated.
    return m_scene ? m_scene->State : m_state;
}

const TScene3DState& TTopolChemaForm::State() const
{
    return m_scene ? m_scene->State : m_state;
}

// ---- controls --------------------------------------------------------------------------

std::vector<TTopologyActionRow> TTopolChemaForm::ActionTable()
{
    // toggle builds, for each bool member pointer, a closure that flips that member; pipe, colour
    // and plane take an int, and each row's Tag holds the pipe kind, colour mode or plane that its
    // Rule compares against.
    auto toggle = [this](bool TScene3DState::*field) { return [this, field] { Toggle(field); }; };
    auto pipe = [this](int kind) { SetPipeKind(kind); };
    auto colour = [this](int mode) { SetColorMode(mode); };
    auto plane = [this](int plane) { SetPlane(plane); };
    return {
        {.Id = A::PlaneXY,
         .Name = "actPlaneXY",
         .Caption = "Плоскость XY",
         .Checkable = true,
         .Tag = int(TPlane3D::XY),
         .Icon = "xy",
         .Rule = PlaneShown,
         .Run = plane},
        {.Id = A::PlaneYZ,
         .Name = "actPlaneYZ",
         .Caption = "Плоскость YZ",
         .Checkable = true,
         .Tag = int(TPlane3D::YZ),
         .Icon = "yz",
         .Rule = PlaneShown,
         .Run = plane},
        {.Id = A::PlaneXZ,
         .Name = "actPlaneXZ",
         .Caption = "Плоскость XZ",
         .Checkable = true,
         .Tag = int(TPlane3D::XZ),
         .Icon = "xz",
         .Rule = PlaneShown,
         .Run = plane},
        {.Id = A::PipeNone,
         .Name = "actPipeNone",
         .Caption = "Не показывать",
         .Keys = "Ctrl+0",
         .Checkable = true,
         .Tag = -1,
         .Icon = "pipe-none",
         .Rule = PipeChosen,
         .Run = pipe},
        {.Id = A::PipeFire,
         .Name = "actPipeFire",
         .Caption = "Пожарно-оросительный трубопровод",
         .Keys = "Ctrl+1",
         .Checkable = true,
         .Tag = 0,
         .Icon = "pipe0",
         .Rule = PipeChosen,
         .Run = pipe},
        {.Id = A::PipeDrain,
         .Name = "actPipeDrain",
         .Caption = "Водоотлив",
         .Keys = "Ctrl+2",
         .Checkable = true,
         .Tag = 1,
         .Icon = "pipe1",
         .Rule = PipeChosen,
         .Run = pipe},
        {.Id = A::PipeAir,
         .Name = "actPipeAir",
         .Caption = "Воздухопровод",
         .Keys = "Ctrl+3",
         .Checkable = true,
         .Tag = 2,
         .Icon = "pipe2",
         .Rule = PipeChosen,
         .Run = pipe},
        {.Id = A::PipeGas,
         .Name = "actPipeGas",
         .Caption = "Дегазационный трубопровод",
         .Keys = "Ctrl+4",
         .Checkable = true,
         .Tag = 3,
         .Icon = "pipe3",
         .Rule = PipeChosen,
         .Run = pipe},
        {.Id = A::ShowDevices,
         .Name = "actShowDevices",
         .Caption = "Показывать оборудование",
         .Keys = "Ctrl+D",
         .Checkable = true,
         .Icon = "devices",
         .Rule = [](const C& c,
                    int) { return EnableCheck(PipeTogglesEnabled3D(c.Scene), c.Scene.ShowDevices); },
         .Run = toggle(&TScene3DState::ShowDevices)},
        {.Id = A::OnlyPipes,
         .Name = "actOnlyPipes",
         .Caption = "Только трубы",
         .Checkable = true,
         .Icon = "onlypipes",
         .Rule = [](const C& c,
                    int) { return EnableCheck(PipeTogglesEnabled3D(c.Scene), c.Scene.OnlyPipes); },
         .Run = toggle(&TScene3DState::OnlyPipes)},
        {.Id = A::Volumetric,
         .Name = "actVolumetric",
         .Caption = "Объемные элементы",
         .Keys = "Ctrl+W",
         .Checkable = true,
         .Icon = "volume",
         .Rule = [](const C& c, int) { return EnableCheck(true, c.Scene.Volumetric); },
         .Run = toggle(&TScene3DState::Volumetric)},
        {.Id = A::UzelNums,
         .Name = "actUzelNums",
         .Caption = "Номера узлов",
         .Checkable = true,
         .Icon = "uzelnums",
         .Rule = [](const C& c,
                    int) { return EnableCheck(NumberTogglesEnabled3D(c.Scene), c.Scene.ShowUzelNums); },
         .Run = toggle(&TScene3DState::ShowUzelNums)},
        {.Id = A::BranchNums,
         .Name = "actBranchNums",
         .Caption = "Номера выработок",
         .Checkable = true,
         .Icon = "branchnums",
         .Rule = [](const C& c,
                    int) { return EnableCheck(NumberTogglesEnabled3D(c.Scene), c.Scene.ShowBranchNums); },
         .Run = toggle(&TScene3DState::ShowBranchNums)},
        {.Id = A::ColorStandard,
         .Name = "actColorStandard",
         .Caption = "&Стандартная",
         .Keys = "Ctrl+Shift+S",
         .Checkable = true,
         .Tag = 0,
         .Rule = ColorModeChosen,
         .Run = colour},
        {.Id = A::ColorLayers,
         .Name = "actColorLayers",
         .Caption = "По &пластам",
         .Keys = "Ctrl+Shift+L",
         .Checkable = true,
         .Tag = 1,
         .Rule = ColorModeChosen,
         .Run = colour},
        {.Id = A::ColorPLF,
         .Name = "actColorPLF",
         .Caption = "По по&зициям ПЛА",
         .Checkable = true,
         .Tag = 2,
         .Rule = ColorModeChosen,
         .Run = colour},
        {.Id = A::ColorPressure,
         .Name = "actColorPressure",
         .Caption = "По &давлению",
         .Keys = "Ctrl+Shift+P",
         .Checkable = true,
         .Tag = 3,
         .Rule = ColorModeChosen,
         .Run = colour},
        {.Id = A::ShowGrid,
         .Name = "actShowGrid",
         .Caption = "Координатная сетка",
         .Keys = "Ctrl+G",
         .Checkable = true,
         .Icon = "grid",
         .Rule = [](const C& c, int) { return EnableCheck(true, c.Scene.ShowGrid); },
         .Run = toggle(&TScene3DState::ShowGrid)},
        {.Id = A::ShowUzels,
         .Name = "actShowUzels",
         .Caption = "Показывать узлы",
         .Keys = "Ctrl+U",
         .Checkable = true,
         .Icon = "uzels",
         .Rule = [](const C& c, int) { return EnableCheck(true, c.Scene.ShowUzels); },
         .Run = toggle(&TScene3DState::ShowUzels)},
        {.Id = A::Info,
         .Name = "actInfo",
         .Caption = "Информация",
         .Keys = "Ctrl+I",
         .Checkable = true,
         .Icon = "info",
         .Rule = [](const C& c, int) { return EnableCheck(true, c.InfoShown); },
         .Run = [this] { SetInfoShown(!InfoShown()); }},
    };
}

void TTopolChemaForm::CreateControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Commands; their checks follow the state, not the click.
    TActionLook look;
    look.Icon = Topology3DIcon;
    look.KeysInToolTip = true;
    // UpdateCommands is handed over with the table, so checks are recomputed from the state rather
    // than taken from the click.
    m_actions.Create(ActionTable(), *this, *this, look, [this] { UpdateCommands(); });

    // The tool bar.
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (A id : {A::PlaneXY, A::PlaneYZ, A::PlaneXZ})
        m_toolBar->addAction(Action(id));
    m_toolBar->addSeparator();

    // The pipe button gets no icon here; UpdateCommands sets it to the icon of the chosen pipe.
    m_pipeMenu = new QMenu(this);
    m_pipeMenu->setObjectName(QStringLiteral("PipeMenu"));
    // The degassing pipe keeps its key but has no item.
    for (A id : {A::PipeNone, A::PipeFire, A::PipeDrain, A::PipeAir})
        m_pipeMenu->addAction(Action(id));
    m_pipeButton = new QToolButton(m_toolBar);
    m_pipeButton->setObjectName(QStringLiteral("PipeButton"));
    m_pipeButton->setMenu(m_pipeMenu);
    // InstantPopup opens the menu on any click on the button; the button has no action of its own.
    m_pipeButton->setPopupMode(QToolButton::InstantPopup);
    m_pipeButton->setToolTip(QStringLiteral("Трубопровод"));
    m_toolBar->addWidget(m_pipeButton);
    for (A id : {A::OnlyPipes, A::ShowDevices, A::Volumetric, A::UzelNums, A::BranchNums})
        m_toolBar->addAction(Action(id));
    m_toolBar->addSeparator();

    m_colorMenu = new QMenu(this);
    m_colorMenu->setObjectName(QStringLiteral("ColorMenu"));
    for (A id : {A::ColorStandard, A::ColorLayers, A::ColorPLF, A::ColorPressure})
        m_colorMenu->addAction(Action(id));
    m_colorButton = new QToolButton(m_toolBar);
    m_colorButton->setObjectName(QStringLiteral("ColorButton"));
    m_colorButton->setMenu(m_colorMenu);
    m_colorButton->setPopupMode(QToolButton::InstantPopup);
    m_colorButton->setIcon(Topology3DIcon(QStringLiteral("colors")));
    m_colorButton->setToolTip(QStringLiteral("Раскраска"));
    m_toolBar->addWidget(m_colorButton);

    // Creates a seam or plan-position menu and its text button; the menu pointer is written
    // through the reference, so m_layersMenu and m_plfMenu are set before anything fills them.
    auto layerButton = [this](const QString& name, const QString& caption, QMenu*& menu, bool plf) {
        menu = new QMenu(this);
        menu->setObjectName(name + QStringLiteral("Menu"));
        // Owned by the menu; without a base it draws as the application does.
        auto* style = new TLayerMenuStyle;
        // The style is parented to the menu, so it is deleted with the menu.
        style->setParent(menu);
        menu->setStyle(style);
        auto* b = new QToolButton(m_toolBar);
        b->setObjectName(name + QStringLiteral("Button"));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
        // The menu is refilled each time it opens, so its items follow seams added, removed or
        // recoloured since the last time.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, plf] { FillLayerMenu(menu, plf); });
        m_toolBar->addWidget(b);
        return b;
    };
    m_layersButton = layerButton(QStringLiteral("Layers"), QStringLiteral("Пласты"), m_layersMenu, false);
    m_plfButton = layerButton(QStringLiteral("PLF"), QStringLiteral("Позиции ПЛА"), m_plfMenu, true);
    m_toolBar->addSeparator();
    for (A id : {A::ShowGrid, A::ShowUzels, A::Info})
        m_toolBar->addAction(Action(id));
    m_toolBar->addSeparator();

    m_centreButton = new QToolButton(m_toolBar);
    m_centreButton->setObjectName(QStringLiteral("CentreButton"));
    m_centreButton->setIcon(Topology3DIcon(QStringLiteral("centre")));
    m_centreButton->setToolTip(QStringLiteral("В центр (Ctrl+ сбос углов, Shift+ сброс масштаба)"));
    connect(m_centreButton, &QToolButton::clicked, this, [this] { Centre(); });
    m_toolBar->addWidget(m_centreButton);
    m_autoZoomButton = new QToolButton(m_toolBar);
    m_autoZoomButton->setObjectName(QStringLiteral("AutoZoomButton"));
    m_autoZoomButton->setIcon(Topology3DIcon(QStringLiteral("autozoom")));
    m_autoZoomButton->setToolTip(QStringLiteral("Автоматическое масштабирование"));
    m_autoZoomButton->setCheckable(true);
    connect(m_autoZoomButton, &QToolButton::toggled, this, [this](bool down) { SetAutoZoom(down); });
    m_toolBar->addWidget(m_autoZoomButton);

    // The angles at the right end.
    auto* spacer = new QWidget(m_toolBar);
    // An expanding spacer pushes the angle readouts to the right end of the tool bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    auto* angles = new QWidget(m_toolBar);
    auto* ag = new QGridLayout(angles);
    ag->setContentsMargins(2, 0, 4, 1);
    ag->setHorizontalSpacing(4);
    ag->setVerticalSpacing(0);
    // The spaces in the caption line up "X" and "Z" over the two boxes placed under it.
    auto* caption = new QLabel(QStringLiteral("Углы X                Z"), angles);
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    caption->setFont(small);
    ag->addWidget(caption, 0, 0, 1, 2);
    m_xAngleBox = WhiteBox(angles, 58);
    m_xAngleBox->setObjectName(QStringLiteral("XAngleBox"));
    m_zAngleBox = WhiteBox(angles, 58);
    m_zAngleBox->setObjectName(QStringLiteral("ZAngleBox"));
    ag->addWidget(m_xAngleBox, 1, 0);
    ag->addWidget(m_zAngleBox, 1, 1);
    m_toolBar->addWidget(angles);
    root->addWidget(m_toolBar);

    // The view, the angle and Z0 bars, the information.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    m_drawingPanel = new QWidget(this);
    m_drawingPanel->setObjectName(QStringLiteral("DrawingPanel"));
    SetHelpContext(m_drawingPanel, PanelHelpContext);
    auto* dl = new QVBoxLayout(m_drawingPanel);
    dl->setContentsMargins(0, 0, 0, 0);
    m_glCtrl = new TOpenGLCtrl(m_drawingPanel);
    m_glCtrl->setObjectName(QStringLiteral("GLCtrl"));
    dl->addWidget(m_glCtrl);
    middle->addWidget(m_drawingPanel, 1);

    m_rightPanel = new QWidget(this);
    m_rightPanel->setObjectName(QStringLiteral("RightPanel"));
    auto* rl = new QHBoxLayout(m_rightPanel);
    rl->setContentsMargins(1, 0, 1, 0);
    rl->setSpacing(1);
    m_xAngleBar = Bar(Qt::Vertical, kXAngleBar3D, QStringLiteral("Поворот вокруг оси X"), m_rightPanel);
    m_xAngleBar->setObjectName(QStringLiteral("XAngleBar"));
    // The Z0 bar's real range and position are set from the mine in SetDocument.
    m_z0Bar = Bar(Qt::Vertical, {0, 0, 1, 100}, QStringLiteral("Уровень Z0"), m_rightPanel);
    m_z0Bar->setObjectName(QStringLiteral("Z0Bar"));
    rl->addWidget(m_xAngleBar);
    rl->addWidget(m_z0Bar);
    middle->addWidget(m_rightPanel);

    m_infoPanel = new QWidget(this);
    m_infoPanel->setObjectName(QStringLiteral("InfoPanel"));
    // The same InfoPanelWidth is used by ApplyMaximumSize when it works out the window's maximum
    // size.
    m_infoPanel->setFixedWidth(InfoPanelWidth);
    auto* il = new QVBoxLayout(m_infoPanel);
    il->setContentsMargins(4, 4, 4, 4);
    m_infoLabel = new QLabel(m_infoPanel);
    m_infoLabel->setObjectName(QStringLiteral("InfoLabel"));
    m_infoLabel->setWordWrap(true);
    m_infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_infoLabel->setTextFormat(Qt::PlainText);
    il->addWidget(m_infoLabel, 1);
    middle->addWidget(m_infoPanel);
    root->addLayout(middle, 1);
    // With a 0 ms single-shot timer that MineEdited starts only when idle, many edits in one
    // event-loop pass lead to one RefreshInfo.
    m_infoRefresh.setSingleShot(true);
    m_infoRefresh.setInterval(0);
    connect(&m_infoRefresh, &QTimer::timeout, this, [this] { RefreshInfo(); });
    // Starts the panel with its header only.
    ShowInfo(nullptr);

    // Zoom and the Z angle below.
    m_bottomPanel = new QWidget(this);
    m_bottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto* bl = new QHBoxLayout(m_bottomPanel);
    bl->setContentsMargins(1, 1, 1, 1);
    bl->setSpacing(4);
    m_zoomBar = Bar(Qt::Horizontal, kZoomBar3D, QStringLiteral("Масштаб"), m_bottomPanel);
    m_zoomBar->setObjectName(QStringLiteral("ZoomBar"));
    m_zoomBar->setValue(kZoomBarStart3D);
    m_zoomBox = WhiteBox(m_bottomPanel, 70);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    m_zAngleBar = Bar(Qt::Horizontal, kZAngleBar3D, QStringLiteral("Поворот вокруг оси Z"), m_bottomPanel);
    m_zAngleBar->setObjectName(QStringLiteral("ZAngleBar"));
    bl->addWidget(m_zoomBar, 1);
    bl->addWidget(m_zoomBox);
    bl->addWidget(m_zAngleBar, 1);
    root->addWidget(m_bottomPanel);

    // The kind numbers given to SetViewValue: 0 zoom, 1 the X angle, 2 the Z angle.
    connect(m_zoomBar, &QScrollBar::valueChanged, this, [this](int v) { BarMoved(0, v); });
    connect(m_xAngleBar, &QScrollBar::valueChanged, this, [this](int v) { BarMoved(1, v); });
    connect(m_zAngleBar, &QScrollBar::valueChanged, this, [this](int v) { BarMoved(2, v); });
    connect(m_z0Bar, &QScrollBar::valueChanged, this, [this](int v) { Z0Moved(v); });
    // After a slider drag, focus goes back to the view, so key presses reach it again.
    for (QScrollBar* bar : {m_zoomBar, m_xAngleBar, m_zAngleBar, m_z0Bar})
        connect(bar, &QScrollBar::sliderReleased, this, [this] { m_glCtrl->setFocus(Qt::OtherFocusReason); });

    // The view reports zoom and rotation back, so the bars and boxes follow mouse and keyboard
    // changes made in the view itself.
    TGLViewState& view = m_glCtrl->View();
    view.OnZoom = [this] { ViewZoomed(); };
    view.OnRotate = [this] { ViewRotated(); };
    m_glCtrl->OnLeftClick = [this](int x, int y, Qt::KeyboardModifiers mods) {
        PickAt(Qt::LeftButton, mods, x, y);
    };
    // The maximum viewport is known only once the view reports positive values, so each swapped
    // frame retries until ApplyMaximumSize has succeeded once.
    connect(m_glCtrl, &QOpenGLWidget::frameSwapped, this, [this] {
        if (!m_maxSizeApplied)
            ApplyMaximumSize();
    });
    // Brings the bars, boxes and command checks in line with the view's initial state; the actions
    // already exist at this point.
    ViewZoomed();
    ViewRotated();
    UpdateCommands();
    RebuildLayerMenus();
}

bool TTopolChemaForm::InfoShown() const
{
    // isHidden reports the panel's own flag, so the answer holds even while the whole window is
    // hidden or not yet shown.
    return !m_infoPanel->isHidden();
}

void TTopolChemaForm::SetInfoShown(bool shown)
{
    m_infoPanel->setVisible(shown);
    // The panel's width enters the maximum window size, so showing or hiding it recomputes that
    // size.
    ApplyMaximumSize();
    UpdateCommands();
}

void TTopolChemaForm::ApplyMaximumSize()
{
    const int vw = m_glCtrl->MaxViewportWidth(), vh = m_glCtrl->MaxViewportHeight();
    // Returns without setting m_maxSizeApplied while the viewport limits are unknown, so the paint
    // and frameSwapped hooks keep retrying.
    if (vw <= 0 || vh <= 0)
        return;
    m_maxSizeApplied = true;
    // Qt limits the client area: the window manager adds its frame.
    TWindowFrame3D f;
    f.ToolBar = m_toolBar->sizeHint().height();
    f.BottomPanel = m_bottomPanel->sizeHint().height();
    f.RightPanel = m_rightPanel->sizeHint().width();
    f.InfoPanel = InfoPanelWidth;
    f.InfoShown = InfoShown();
    setMaximumSize(MaxWindowSize3D(f, vw, vh));
}

// ---- the document ------------------------------------------------------------------------

IDocumentWindow* TTopolChemaForm::ChildForm() const
{
    return m_child.data();
}

void TTopolChemaForm::SetDocument(IDocumentWindow* child)
{
    // Setting the same document again does nothing; a null document only clears m_child, and the
    // renderer already made is left as it is.
    if (child == m_child)
        return;
    m_child = child;
    if (!child)
        return;
    // The observation ties this form to the document's state, which then calls ViewsChanged and
    // the other notification methods here.
    m_observation = TDocumentObservation(child->State(), *this);
    TMine& mine = child->Mine();
    // The mine's bounds are recalculated before the renderer is made for it.
    mine.RecalcBounds();
    // The closures keep this guard rather than the raw pointer: once the document is gone the
    // change count reads 0 and BuildRun returns an empty run.
    TDocumentPointer guard(child);
    m_scene = std::make_unique<TScene3DRenderer>(
        *m_glCtrl, mine, [guard] { return guard ? guard->State().MineChangeCount() : 0; });
    // The renderer takes over the display state the form held until now.
    m_scene->State = m_state;
    if (Config) {
        m_scene->LineSmooth = Config->LineSmooth;
        m_scene->GridStep = Config->GridStep3D;
    }
    // A big mine's lists take long: the frame's progress, and the document
    // busy as during a check.
    m_scene->BuildRun = [guard] {
        TScene3DBuildRun run;
        if (!guard)
            return run;
        run.BusyCounter = &guard->BusyCounter();
        if (IFrameWindow* frame = guard->FrameWindow()) {
            run.Progress = &frame->FrameProgress();
            run.AnyBusy = [frame] { return frame->AnyDocumentBusy(); };
        }
        run.ProcessEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        return run;
    };
    m_scene->Attach();
    // The maximum size waits for the context's maximum viewport.
    const auto draw = m_glCtrl->OnGLPaint;
    m_glCtrl->OnGLPaint = [this, draw] {
        draw();
        if (!m_maxSizeApplied)
            QTimer::singleShot(0, this, [this] { ApplyMaximumSize(); });
    };

    // The bar's range and position are set under m_settingBars, so Z0Moved ignores them; when the
    // position was clamped, the mine's central Z is moved to the clamped position so the bar and
    // the mine agree.
    const TZ0Scale3D z0 = Z0Scale3D(mine);
    m_z0Ref = z0.Z0Ref;
    m_settingBars = true;
    m_z0Bar->setRange(0, z0.Max);
    m_z0Bar->setValue(z0.Position);
    m_settingBars = false;
    if (z0.Clamped)
        mine.SetCentralPoint(3, Z0CentralZ3D(m_z0Ref, z0.Position));
    // The title goes through TitleText, so "[*]" in a mine's name shows literally.
    setWindowTitle(TitleText(QStringLiteral("Топология шахты \"%1\"").arg(mine.Name())));
    UpdateCommands();
    RebuildLayerMenus();
}

void TTopolChemaForm::ViewsChanged(unsigned changes)
{
    // While SelectBranch moves a grid row, m_syncing is set and the notifications that move causes
    // are ignored here; only a change carrying vc3D invalidates the scene.
    if (!m_syncing)
        RefreshInfo();
    if ((changes & vc3D) && !m_syncing)
        RepaintView();
}

void TTopolChemaForm::BranchOnSchemaChanged(bool add, TBranch* working, bool)
{
    // A working leaves the schemas before it is deleted.
    if (!add && working && working == m_infoObject)
        ShowInfo(nullptr);
}

void TTopolChemaForm::CurrentBranchChanged(TBranch* working)
{
    // A grid row change centres the view on that working, except the change SelectBranch causes
    // itself, which moves the rotation centre on its own.
    if (working && !m_syncing)
        CentreOnBranch(*working);
}

void TTopolChemaForm::ShowThenBuild()
{
    if (!m_scene) {
        show();
        return;
    }
    // The run is taken before HoldBuild is raised, so the wait below uses the same busy counter
    // and event processing as the build.
    const TScene3DBuildRun run = m_scene->BuildRun ? m_scene->BuildRun() : TScene3DBuildRun();
    // With HoldBuild set, the frames that come while the window first appears draw nothing, and
    // the window shows before a long build starts.
    m_scene->HoldBuild = true;
    show();
    {
        // Events pass only while the document is busy, as during the build.
        const TBusyHold busy(run.BusyCounter);
        QElapsedTimer waited;
        waited.start();
        QPointer<TTopolChemaForm> self(this);
        // Events are processed for up to kExposeWaitMs, 5 ms apart, until the window is exposed;
        // with no ProcessEvents, as without a document, the loop does not run at all.
        while (self && windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs &&
               run.ProcessEvents) {
            run.ProcessEvents();
            QThread::msleep(5);
        }
        // Processing events can close and delete this window; the QPointer catches that, and the
        // busy hold is still released as the scope ends.
        if (!self)
            return;
    }
    // Paints synchronously while the build is still held, so the window's contents appear before
    // the build.
    repaint();
    m_scene->HoldBuild = false;
    // Without a context yet the first frame builds.
    if (m_scene->Build())
        m_glCtrl->update();
}

void TTopolChemaForm::RepaintView()
{
    if (!m_scene)
        return;
    // Line smoothing and the grid step are reread from the configuration on each full repaint.
    if (Config) {
        m_scene->LineSmooth = Config->LineSmooth;
        m_scene->GridStep = Config->GridStep3D;
    }
    // Invalidate makes the next frame rebuild the lists; RefreshView only asks for a frame and
    // leaves that decision to the renderer's own checks.
    m_scene->Invalidate();
    m_glCtrl->update();
}

void TTopolChemaForm::RefreshView()
{
    m_glCtrl->update();
}

void TTopolChemaForm::CentreOnBranch(TBranch& working)
{
    // A working that lacks either end node has no point to centre on and is skipped.
    if (!working.BeginNode() || !working.EndNode())
        return;
    const TVector3 p = ScenePoint(working.GetX(), working.GetY(), working.GetZ());
    m_glCtrl->View().SetRotationCentre(p.X, p.Y, p.Z, true);
    RefreshView();
}

// ---- picking ----------------------------------------------------------------------------

void TTopolChemaForm::PickAt(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)
{
    // Only a left click picks, and only when there is both a renderer and a document; Ctrl is
    // passed on as the ctrl flag.
    if (button != Qt::LeftButton || !m_scene || !m_child)
        return;
    PickName(m_scene->PickName(x, y), modifiers & Qt::ControlModifier);
}

void TTopolChemaForm::PickName(std::uint32_t name, bool ctrl)
{
    if (!m_child)
        return;
    TMine& mine = m_child->Mine();
    const TPickedObject3D hit = DecodePickName3D(mine, name);
    // An Index of 0 means nothing was hit, as when the renderer's PickName finds no object, and
    // then even the view is left as it is.
    if (hit.Index == 0)
        return;
    TPickOutcome3D out;
    // ApplyPick3D decides whether the selection changes and whether the other kind of object is
    // dropped; the drop runs first, through SelectX(0), before the hit kind is selected.
    if (ApplyPick3D(mine, State(), name, ctrl, out)) {
        if (hit.Node) {
            if (out.DropOther)
                SelectBranch(0);
            SelectNode(hit.Index);
        } else {
            if (out.DropOther)
                SelectNode(0);
            SelectBranch(hit.Index);
        }
        // The selection marks in the grids.
        m_child->State().NotifyViewsChanged(vcGrids);
    }
    // The view is redrawn after any hit, even when the selection stayed as it was.
    RefreshView();
}

void TTopolChemaForm::SelectNode(int index)
{
    TScene3DState& s = State();
    // Repeating the current index returns before the grid and the information panel are touched.
    if (index == s.PickedNode)
        return;
    // The index is stored even when it is not a valid position, such as 0 for a cleared selection;
    // only valid positions move the grid and fill the panel.
    s.PickedNode = index;
    if (!m_child || !ValidUzelPosition3D(m_child->Mine(), index))
        return;
    {
        TSchemaSyncingScope scope;
        m_child->SetNodeGridRow(index);
    }
    // Positions are 1-based, so the item list is read at index - 1.
    ShowInfo(m_child->Mine().Uzels().Items(index - 1));
    m_infoNode = true;
    m_infoIndex = index;
}

void TTopolChemaForm::SelectBranch(int index)
{
    TScene3DState& s = State();
    if (index == s.PickedBranch)
        return;
    s.PickedBranch = index;
    if (!m_child || !ValidBranchPosition3D(m_child->Mine(), index))
        return;
    // m_syncing covers the grid move, so the CurrentBranchChanged and ViewsChanged calls it
    // triggers do not centre or refresh a second time.
    m_syncing = true;
    {
        TSchemaSyncingScope scope;
        m_child->SetBranchGridRow(index);
    }
    auto* working = static_cast<TBranch*>(m_child->Mine().Branches().Items(index - 1));
    ShowInfo(working);
    m_infoNode = false;
    m_infoIndex = index;
    // The rotation centre moves to the working's point only when both end nodes exist, the same
    // rule CentreOnBranch keeps.
    if (working->BeginNode() && working->EndNode()) {
        const TVector3 p = ScenePoint(working->GetX(), working->GetY(), working->GetZ());
        m_glCtrl->View().SetRotationCentre(p.X, p.Y, p.Z, false);
    }
    m_syncing = false;
}

void TTopolChemaForm::RefreshInfo()
{
    // Runs only while the panel shows an object.
    if (!m_infoObject)
        return;
    const TMineObject* now = nullptr;
    if (m_child) {
        TMine& mine = m_child->Mine();
        // The object is looked up again by the kind and 1-based index stored at selection, and
        // kept only when it is the very object the weak reference holds; if index 5 now holds a
        // different object, the panel is cleared.
        if (m_infoNode && ValidUzelPosition3D(mine, m_infoIndex))
            now = mine.Uzels().Items(m_infoIndex - 1);
        else if (!m_infoNode && ValidBranchPosition3D(mine, m_infoIndex))
            now = mine.Branches().Items(m_infoIndex - 1);
    }
    // Only compared: a deleted object is never read.
    ShowInfo(now && now == m_infoRef.Get() ? now : nullptr);
}

void TTopolChemaForm::MineEdited()
{
    // Only deferred here: the refresh runs on the next event-loop pass, and edits made meanwhile
    // do not start it again.
    if (m_infoObject && !m_infoRefresh.isActive())
        m_infoRefresh.start();
}

void TTopolChemaForm::ShowInfo(const TMineObject* object)
{
    m_infoObject = object;
    // A weak reference is kept beside the raw pointer, so RefreshInfo can tell whether the object
    // still is what was shown.
    m_infoRef = object ? object->WeakRef() : TMineObjectRef();
    QString text = QStringLiteral("Информация: ");
    // The object's hint follows the header after a blank line; without an object only the header
    // shows.
    if (object)
        text += QStringLiteral("\n\n") + object->GetHint(true);
    m_infoLabel->setText(text);
}

QString TTopolChemaForm::InfoText() const
{
    return m_infoLabel->text();
}

// ---- commands ---------------------------------------------------------------------------

void TTopolChemaForm::SetPipeKind(int kind)
{
    // ChoosePipeKind3D returns whether the state changed, and only then is the scene rebuilt.
    if (ChoosePipeKind3D(State(), kind))
        RepaintView();
}

void TTopolChemaForm::SetColorMode(int mode)
{
    if (ChooseColorMode3D(State(), mode))
        RepaintView();
}

void TTopolChemaForm::Toggle(bool TScene3DState::*field)
{
    TScene3DState& s = State();
    // Flips the member through the pointer; every toggle invalidates the lists.
    s.*field = !(s.*field);
    RepaintView();
}

void TTopolChemaForm::SetPlane(int plane)
{
    double rx = 0, ry = 0;
    PlaneAngles3D(TPlane3D(plane), rx, ry);
    TGLViewState& v = m_glCtrl->View();
    // The angles come from the chosen plane and the current zoom is kept.
    v.SetView(0, 0, rx, ry, v.Zoom(), true);
}

void TTopolChemaForm::Centre()
{
    // Modifiers are read at the time of the click through the ReadModifiers hook, with none when
    // the hook is unset; Ctrl and Shift reach CentreView3D as two flags.
    const Qt::KeyboardModifiers mods = ReadModifiers ? ReadModifiers() : Qt::NoModifier;
    CentreView3D(m_glCtrl->View(), mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
}

void TTopolChemaForm::SetAutoZoom(bool down)
{
    TGLViewState& v = m_glCtrl->View();
    v.SetAutoZoom(down);
    // The zoom bar is disabled while auto zoom is on; when it goes off, the bar is set to the zoom
    // auto zoom left behind, under m_settingBars so that BarMoved does not set that zoom again.
    m_zoomBar->setEnabled(!down);
    if (!down) {
        m_settingBars = true;
        m_zoomBar->setValue(ScrollPosition3D(v.Zoom()));
        m_settingBars = false;
    }
}

TTopologyCommandState TTopolChemaForm::CommandState() const
{
    TTopologyCommandState c;
    c.Scene = State();
    const TGLViewState& v = m_glCtrl->View();
    c.Plane = PlaneOf3D(v.RotX(), v.RotY());
    c.InfoShown = InfoShown();
    // Without a document both counts are 0, and ColorModeChosen decides its enabling from those
    // counts.
    c.LayerCount = m_child ? m_child->Mine().Layers().Count() : 0;
    c.PLFCount = m_child ? m_child->Mine().PLFPositions().Count() : 0;
    return c;
}

void TTopolChemaForm::UpdateCommands()
{
    const TTopologyCommandState c = CommandState();
    m_actions.Update(c);
    // The pipe button shows the pipe chosen.
    if (c.Scene.PipeKind >= -1 && c.Scene.PipeKind <= 3)
        m_pipeButton->setIcon(Action(A(int(A::PipeNone) + c.Scene.PipeKind + 1))->icon());
}

// ---- scroll bars ------------------------------------------------------------------------

void TTopolChemaForm::ViewZoomed()
{
    const TGLViewState& v = m_glCtrl->View();
    // Under auto zoom the disabled bar is left alone; the box always shows the current zoom.
    if (!v.AutoZoom()) {
        m_settingBars = true;
        m_zoomBar->setValue(ScrollPosition3D(v.Zoom()));
        m_settingBars = false;
    }
    m_zoomBox->setText(ZoomText3D(v.Zoom()));
}

void TTopolChemaForm::ViewRotated()
{
    const TGLViewState& v = m_glCtrl->View();
    m_settingBars = true;
    // The view's RotY drives the Z bar and the Z box.
    m_xAngleBar->setValue(ScrollPosition3D(v.RotX()));
    m_zAngleBar->setValue(ScrollPosition3D(v.RotY()));
    m_settingBars = false;
    m_xAngleBox->setText(AngleText3D(v.RotX()));
    m_zAngleBox->setText(AngleText3D(v.RotY()));
    // The plane checks depend on the angles, so the commands are updated too, but only once the
    // actions have been created.
    if (m_actions.Created())
        UpdateCommands();
}

void TTopolChemaForm::BarMoved(int kind, int position)
{
    // Ignores the bar's own echo when the form set its value.
    if (m_settingBars)
        return;
    m_glCtrl->View().SetViewValue(kind, ScrollValue3D(position));
}

void TTopolChemaForm::Z0Moved(int position)
{
    if (m_settingBars || !m_child)
        return;
    // Moves the mine's central Z to the height that the reference and this position give, then
    // invalidates the scene.
    m_child->Mine().SetCentralPoint(3, Z0CentralZ3D(m_z0Ref, position));
    RepaintView();
}

// ---- seam and plan-position menus -----------------------------------------------------------

void TTopolChemaForm::RebuildLayerMenus()
{
    FillLayerMenu(m_layersMenu, false);
    FillLayerMenu(m_plfMenu, true);
}

void TTopolChemaForm::FillLayerMenu(QMenu* menu, bool plf)
{
    // Cleared and refilled on each call; the actions the menu made for itself go with the clear,
    // and so do their connections.
    menu->clear();
    QToolButton* button = plf ? m_plfButton : m_layersButton;
    if (!m_child) {
        button->setEnabled(false);
        return;
    }
    const std::vector<TLayerItem3D> items = LayerItems3D(m_child->Mine(), plf);
    button->setEnabled(!items.empty());
    // Item height is the font height plus 6 pixels but at least 18: a 15-pixel font gives 21, a
    // 10-pixel font gives 18.
    const int height = std::max(18, menu->fontMetrics().height() + 6);
    for (int i = 0; i < int(items.size()); ++i) {
        const TLayerItem3D& item = items[size_t(i)];
        QAction* a = menu->addAction(QIcon(LayerItemPixmap(item.Color, item.Visible, height)), item.Name);
        a->setObjectName(
            QStringLiteral("%1Item%2").arg(plf ? QStringLiteral("PLF") : QStringLiteral("Layer")).arg(i));
        a->setCheckable(true);
        a->setChecked(item.Visible);
        // After the toggle the items are read again, since the click can change them; the index is
        // checked against the new list before the action's check and icon are set.
        connect(a, &QAction::triggered, this, [this, plf, i, a, height] {
            LayerClicked(plf, i);
            if (!m_child)
                return;
            const std::vector<TLayerItem3D> now = LayerItems3D(m_child->Mine(), plf);
            if (i < int(now.size())) {
                a->setChecked(now[size_t(i)].Visible);
                a->setIcon(QIcon(LayerItemPixmap(now[size_t(i)].Color, now[size_t(i)].Visible, height)));
            }
        });
    }
}

void TTopolChemaForm::LayerClicked(bool plf, int index)
{
    // ToggleLayer3D returns false when nothing changed, and then neither a repaint nor a reopened
    // menu follows.
    if (!m_child || !ToggleLayer3D(m_child->Mine(), plf, index))
        return;
    RepaintView();
    // The menu is reopened after each click, so several seams can be toggled one after another.
    if (DropDownAgain)
        DropDownAgain(plf ? m_plfButton : m_layersButton);
}

// ---- window events ---------------------------------------------------------------------------

void TTopolChemaForm::Activated()
{
    // Marks this window as the last active topology window and brings the commands, view and menus
    // up to date.
    SetLastTopologyWindow(this);
    UpdateCommands();
    RefreshView();
    RebuildLayerMenus();
}

void TTopolChemaForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activated();
    // With Shift held, a change of this window's state (minimised, maximised) is applied to the
    // document's windows through SetWindowStateAll.
    if (event->type() == QEvent::WindowStateChange && m_child && ReadModifiers &&
        (ReadModifiers() & Qt::ShiftModifier))
        SetWindowStateAll(m_child, windowState());
}

void TTopolChemaForm::closeEvent(QCloseEvent* event)
{
    // CloseTopology can close this window again while the first close is still running; m_closing
    // accepts that second close at once.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // With Shift held, CloseTopology is also called for the document's topology.
    if (m_child && ReadModifiers && (ReadModifiers() & Qt::ShiftModifier))
        CloseTopology(m_child);
    event->accept();
    // Leaves the window list now, since deletion is deferred; the destructor's removeAll then
    // finds nothing.
    TopologyWindows().removeAll(this);
    deleteLater();
}

void TTopolChemaForm::hideEvent(QHideEvent* event)
{
    // No frame comes while hidden: a build's wait cursor goes now.
    if (m_scene)
        m_scene->EndFrameFeedback();
    QWidget::hideEvent(event);
}

void TTopolChemaForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Restarts the settle timer, so RefreshView runs once movement stops.
    m_settleTimer.start();
}

void TTopolChemaForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_settleTimer.start();
}

void TTopolChemaForm::KeepSettings()
{
    TTopologyKept& k = TopologyKept();
    // Stores the window bounds, panel visibility and display flags in the shared TopologyKept
    // record; the angles are kept as bar positions rather than as angles.
    k.Bounds = geometry();
    k.InfoShown = InfoShown();
    const TScene3DState& s = State();
    k.ShowGrid = s.ShowGrid;
    k.Volumetric = s.Volumetric;
    k.ShowDevices = s.ShowDevices;
    k.OnlyPipes = s.OnlyPipes;
    k.PipeKind = s.PipeKind;
    k.XAnglePosition = m_xAngleBar->value();
    k.ZAnglePosition = m_zAngleBar->value();
}
