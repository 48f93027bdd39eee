// The schema window's commands on a sample mine in a real frame: the menus
// in order, the toggles and what they leave in the display settings, the
// zoom commands, pipe kind, results, drop-downs, select all, restore, text
// blocks, the export key and the print hand-off.
#include "tests/schema2d/window/Schema2DFixture.h"
#include "tests/support/HangBound.h"

#include "tests/app/support/ModalSupport.h"

#include "app/common/Help.h"
#include "app/ports/Libraries.h"
#include "model/base/Numbers.h"
#include "model/mine/Device.h"
#include "model/mine/MineLists.h"
#include "model/mine/TextBlock2D.h"
#include "model/settings/Config.h"
#include "schema2d/commands/SchemaPrinting.h"
#include "schema2d/commands/SchemaActions.h"
#include "schema2d/dialogs/SelectUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <map>
#include <set>
#include <type_traits>

namespace {

// Counts print and legend requests without printing anything, so tests can check what the window
// hands over. PrintSchema copies the print source into Source and keeps the owner widget pointer,
// so both can be read after the command returns.
struct TFakeSchemaPrinting : ISchemaPrinting {
    void PrintSchema(const TSchemaPrintSource& s, QWidget* owner) override
    {
        ++Prints;
        Source = s;
        Owner = owner;
    }
    // The legend call only counts; its source and owner are ignored.
    void ShowLegend(const TSchemaPrintSource&, QWidget*) override { ++Legends; }
    // Print and legend calls are counted separately, so a test can tell which of the two commands
    // reached the service.
    int Prints = 0;
    int Legends = 0;
    TSchemaPrintSource Source;
    QWidget* Owner = nullptr;
};

// What the schema asks of the editors.
struct TRecordingEditors : IEditors {
    // Each override appends one line naming the method and, where the call carries one, the
    // object's number. EditorsForTheCurrentObjects can then compare the whole order of editor
    // calls as a single list.
    void EditPipe(IFrameWindow&, IDocumentWindow&) override { Calls << QStringLiteral("EditPipe"); }
    // A missing working is written as number 0, so a bind without a current working still leaves a
    // line.
    void BindPipeEditor(IDocumentWindow&, TBranch* w) override
    {
        Calls << QStringLiteral("BindPipeEditor %1").arg(w ? w->Number() : 0);
    }
    void AllDevices(IFrameWindow&, IDocumentWindow&) override { Calls << QStringLiteral("AllDevices"); }
    // Only the device count is recorded. "AllDevicesFor 1" therefore means one device was passed,
    // whichever it was.
    void AllDevicesFor(IDocumentWindow&, const std::vector<TDevice*>& devices) override
    {
        Calls << QStringLiteral("AllDevicesFor %1").arg(devices.size());
    }
    void ShowDeviceEditor(IDocumentWindow&, TDevice& d) override
    {
        Calls << QStringLiteral("ShowDeviceEditor %1").arg(d.Number());
    }
    // Reads u->Number() without a null check, so every caller that reaches it must pass a node.
    void ShowUzelProps(IDocumentWindow&, const TUzel* u) override
    {
        Calls << QStringLiteral("ShowUzelProps %1").arg(u->Number());
    }
    void ShowBranchProps(IDocumentWindow&, TBranch* w) override
    {
        Calls << QStringLiteral("ShowBranchProps %1").arg(w->Number());
    }
    // One entry per editor call, in call order; it is never cleared inside a test, so each test
    // starts from an empty list.
    QStringList Calls;
};

using S = TSchemaAction;

// Wires the schema library to this fixture's printing, message and editor services before the base
// setup runs. It then opens the sample mine and gives the schema box a fixed size with a finished
// paint, so hit tests and drop-down positions have real geometry.
class SchemaActions : public TSchema2DFixture {
protected:
    void SetUp() override
    {
        // Editors lives inside libraries, and the services get the address of libraries. Setting
        // it here is what makes editor calls from the window land in the editors member.
        libraries.Editors = &editors;
        // Replaced before TSchema2DFixture::SetUp, so the setup of the base works with these
        // services and not with default ones.
        schema = TSchema2DLibrary(TSchema2DServices{&messages, &libraries, &printing});
        TSchema2DFixture::SetUp();
        // Later tests count 40 workings on this document (select all, restore), and doc is kept
        // for direct access to the mine and its state.
        doc = Open(QStringLiteral("Команды.tnv"), 40);
        F7();
        // A fixed 1000x700 size plus a processed event loop and a forced repaint lay out the box.
        // Where's pixel scan and FindObjectAt both rely on that layout being drawn.
        Form().resize(1000, 700);
        QApplication::processEvents();
        Form().ShemaBox()->repaint();
        QApplication::processEvents();
    }
    // Turns a menu into one string per entry: "-" for a separator, the object name when one is
    // set, otherwise the caption. Submenus without object names, such as the colour or panel
    // lists, therefore appear by their captions.
    static QStringList Items(const QMenu* menu)
    {
        QStringList items;
        for (const QAction* a : menu->actions())
            items << (a->isSeparator()            ? QStringLiteral("-")
                      : a->objectName().isEmpty() ? a->text()
                                                  : a->objectName());
        return items;
    }
    // Scans the schema box on a 3-pixel grid, row by row from the top with a 10-pixel margin, and
    // returns the first point whose hit satisfies wanted. On a 1000-pixel-wide box that is about
    // 327 probes per row. If nothing matches it records a failure and returns QPoint(0, 0).
    QPoint Where(const std::function<bool(const TSchemaHit&)>& wanted)
    {
        QWidget* box = Form().ShemaBox();
        for (int y = 10; y < box->height() - 10; y += 3)
            for (int x = 10; x < box->width() - 10; x += 3) {
                TSchemaHit h;
                // The false argument is passed as the fixture's hit tests use it; the result is
                // read only through h.
                Form().FindObjectAt(QPoint(x, y), false, h);
                if (wanted(h))
                    return QPoint(x, y);
            }
        ADD_FAILURE() << "nothing of the kind on the schema";
        return {};
    }
    // Picks the body of a working, not its number label, so the click makes the working current
    // instead of starting a label drag.
    void ClickWorking()
    {
        Click(Where([](const TSchemaHit& h) { return h.Branch && !h.BranchLabel; }));
    }
    // Excludes the node's number label and its result label, so only a click on the node itself is
    // made.
    void ClickNode()
    {
        Click(Where([](const TSchemaHit& h) { return h.Node && !h.NodeLabel && !h.ResultLabel; }));
    }
    // Gives the live parameters the actions write, so a test reads the settings right after a
    // command without asking the window.
    TParams2D& P() { return params.Params; }

    // Members, so their counters and recorded calls last across every command a test fires.
    TFakeSchemaPrinting printing;
    TRecordingEditors editors;
    TLibraries libraries;
    // Set in SetUp to the opened sample document.
    TChildForm* doc = nullptr;
};

TEST_F(SchemaActions, MenusAndContextMenusInOrder)
{
    using L = QStringList;
    // Main menus are compared entry by entry, separators included, so any reordering or lost
    // separator fails here.
    EXPECT_EQ(Items(Form().MainMenu(TSchemaMenu::Schema)),
              (L{"actFileSave", "ActSavePicture", "ActPrintShema", "-", "ActRefresh", "ActOptions", "ActFind",
                 "-", "Выход"}));
    EXPECT_EQ(Items(Form().MainMenu(TSchemaMenu::Edit)),
              (L{"ActEditor", "ActSelectAll", "-", "ActShowHideNumUz", "ActShowHideResUz", "ActShowHideNumBr",
                 "ActShowHideResBr", "-", "ActFront", "ActForward", "ActBackvard", "ActBack"}));
    // The View menu opens with three submenus. They have no object names, so Items lists them by
    // caption.
    QMenu* view = Form().MainMenu(TSchemaMenu::View);
    EXPECT_EQ(Items(view),
              (L{"&Цветовая подсветка", "Пласты", "Позиции ПЛА", "-", "ActBranchNapr", "ActThickBranch",
                 "ActGrid", "ActTextBlocksVisible", "-", "&Панели инструментов"}));
    // Submenus are found by object name under their parent menu.
    EXPECT_EQ(Items(view->findChild<QMenu*>("ItemColors")),
              (L{"ActStandartColors", "-", "ActLayerColors", "ActColorsPLF", "ActColorsFromP"}));
    // Kept in one list because the main-menu submenu and the popup from CreatePanelsMenu must
    // match entry for entry.
    const L panels = {"ActAllPanels",  "ActNoPanels",    "-",
                      "ActShemaPanel", "ActEditPanel",   "ActViewPanel",
                      "ActScalePanel", "ActWindowPanel", "ActMinePanel"};
    EXPECT_EQ(Items(view->findChild<QMenu*>("ItemPanels")), panels);
    QMenu* mine = Form().MainMenu(TSchemaMenu::Mine);
    EXPECT_EQ(Items(mine), (L{"Информация об участках шахты", "Результаты расчета", "-", "Трубопровод",
                              "ActDevices", "ActQArrow", "ActAirNapr"}));
    // Reused below for InfoMenu: the toolbar drop-down and the Mine menu's submenu hold the same
    // entries in the same order.
    const L info = {"ActUzelsNum", "-", "ActBrNum",   "ActLen",    "ActAngle",     "-",
                    "ActComment",  "-", "ActDevNums", "ActDevPPZ", "ActDevModels", "ActDevParams"};
    EXPECT_EQ(Items(mine->findChild<QMenu*>("ItemInfo")), info);
    // The main-menu results submenu starts with ActAll and has no ActZ. The toolbar drop-down
    // checked further down puts ActNo first and ends with ActZ.
    EXPECT_EQ(Items(Actions().ResultsSubmenu()),
              (L{"ActAll", "ActNo", "-", "ActQ", "ActV", "ActR", "Act100i", "ActDP", "ActDZ", "ActH", "-",
                 "ActH1H2", "ActManometer"}));
    EXPECT_EQ(Items(mine->findChild<QMenu*>("ItemPipe")),
              (L{"ActFirePipe", "ActWaterPipe", "ActAirPipe", "ActDegazPipe", "-", "ActNonePipe"}));
    EXPECT_EQ(Items(Form().MainMenu(TSchemaMenu::Window)),
              (L{"ActToMainWindow", "ActInfoWindow", "ActLegend", "ActMap", "-", "ActBranchUzProperties", "-",
                 "ActDevicesWindow", "ActEditPipe"}));
    EXPECT_EQ(Items(Form().MainMenu(TSchemaMenu::Help)), (L{"ActHelpTechno"}));

    EXPECT_EQ(Items(Form().ContextMenu(TSchemaContextMenu::Branch)),
              (L{"ActShowHideNumUz", "ActShowHideResUz", "ActShowHideNumBr", "ActShowHideResBr", "-",
                 "actBranchBreak", "ActEditPipe", "-", "ActBranchUzProperties"}));
    EXPECT_EQ(Items(Form().ContextMenu(TSchemaContextMenu::Uzel)),
              (L{"actSurfacedUzel", "-", "ActShowHideNumUz", "ActShowHideResUz", "ActUpdateUzel", "-",
                 "ItemUzelProperties"}));
    // The node context menu's last entry is found by object name above; here its caption is pinned
    // as well.
    EXPECT_EQ(Form().ContextMenu(TSchemaContextMenu::Uzel)->actions().last()->text(),
              QStringLiteral("Свойства узла..."));
    EXPECT_EQ(Items(Form().ContextMenu(TSchemaContextMenu::Number)), (L{"ItemUpdateNum"}));
    EXPECT_EQ(Items(Form().ContextMenu(TSchemaContextMenu::Device)), (L{"ActDevProp", "ActShowHideDevRes"}));
    EXPECT_EQ(Items(Form().ContextMenu(TSchemaContextMenu::TextBlock)),
              (L{"ActTBProp", "ActTBDelete", "ActTBReset"}));

    EXPECT_EQ(Items(Actions().ColoursMenu()),
              (L{"ActStandartColors", "-", "ActLayerColors", "ActColorsPLF", "ActColorsFromP"}));
    EXPECT_EQ(Items(Actions().InfoMenu()), info);
    // The drop-down differs from the submenu in two ways: ActNo comes before ActAll, and ActZ is
    // added at the end.
    EXPECT_EQ(Items(Actions().ResultsMenu()),
              (L{"ActNo", "ActAll", "-", "ActQ", "ActV", "ActR", "Act100i", "ActDP", "ActDZ", "ActH", "-",
                 "ActH1H2", "ActManometer", "ActZ"}));
    // In the drop-down, ActNonePipe comes first with no separator; in the Mine menu's pipe submenu
    // it is last, after a separator.
    EXPECT_EQ(Items(Actions().PipeMenu()),
              (L{"ActNonePipe", "ActFirePipe", "ActWaterPipe", "ActAirPipe", "ActDegazPipe"}));
    // The popup has no parent, so the caller owns it; unique_ptr deletes it when the test ends.
    std::unique_ptr<QMenu> popup(Actions().CreatePanelsMenu(nullptr));
    EXPECT_EQ(Items(popup.get()), panels);
    // The colouring and information buttons open their lists on a click.
    EXPECT_EQ(Actions().ColoursButton()->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(Actions().InfoButton()->popupMode(), QToolButton::InstantPopup);
}

// The window holds its menus and toolbars by enum; their object names stay
// for stored layouts and the tools that list the window's widgets.
TEST_F(SchemaActions, MenusAndToolBarsKeepTheirObjectNames)
{
    // One row per menu enum value, in menu-bar order, with the object name each menu must keep.
    const std::pair<TSchemaMenu, const char*> menus[] = {
        {TSchemaMenu::Schema, "mnuSchema"}, {TSchemaMenu::Edit, "mnuEdit"},
        {TSchemaMenu::View, "mnuView"},     {TSchemaMenu::Mine, "mnuMine"},
        {TSchemaMenu::Window, "mnuWindow"}, {TSchemaMenu::Help, "mnuHelp"},
    };
    // Compared against the enum's count before the loop, so adding a menu without extending this
    // table fails here and not as a missing comparison.
    ASSERT_EQ(std::size(menus), size_t(SchemaMenuCount));
    QStringList bar;
    // Every menu-bar action is expected to carry a menu; menu()->objectName() is read with no null
    // check.
    for (const QAction* a : Form().menuBar()->actions())
        bar << a->menu()->objectName();
    QStringList expected;
    for (auto [id, name] : menus) {
        EXPECT_EQ(Form().MainMenu(id)->objectName(), QString::fromLatin1(name));
        expected << QString::fromLatin1(name);
    }
    // The menu bar's order matches the enum's order, as the expected list is built from the table
    // in enum order.
    EXPECT_EQ(bar, expected);
    // The same check for toolbars, without the menu-bar order.
    const std::pair<TSchemaToolBar, const char*> bars[] = {
        {TSchemaToolBar::File, "ToolBarFile"},     {TSchemaToolBar::Edit, "ToolBarEdit"},
        {TSchemaToolBar::View, "ToolBarView"},     {TSchemaToolBar::Scale, "ToolBarScale"},
        {TSchemaToolBar::Window, "ToolBarWindow"}, {TSchemaToolBar::Mine, "ToolBarMine"},
        {TSchemaToolBar::Tools, "ToolBarTools"},
    };
    ASSERT_EQ(std::size(bars), size_t(SchemaToolBarCount));
    for (auto [id, name] : bars) {
        EXPECT_EQ(Form().ToolBar(id)->objectName(), QString::fromLatin1(name));
        // findChild by name must return the same toolbar the enum gives. This only holds while no
        // other child toolbar shares the name.
        EXPECT_EQ(Form().findChild<QToolBar*>(QString::fromLatin1(name)), Form().ToolBar(id)) << name;
    }
    // Context menus are not in the menu bar, so only their names are checked.
    const std::pair<TSchemaContextMenu, const char*> contexts[] = {
        {TSchemaContextMenu::Branch, "ContextMenuBranch"}, {TSchemaContextMenu::Uzel, "ContextMenuUzel"},
        {TSchemaContextMenu::Number, "ContextMenuNumber"}, {TSchemaContextMenu::Device, "ContextMenuDevice"},
        {TSchemaContextMenu::TextBlock, "ContextMenuTB"},
    };
    ASSERT_EQ(std::size(contexts), size_t(SchemaContextMenuCount));
    for (auto [id, name] : contexts)
        EXPECT_EQ(Form().ContextMenu(id)->objectName(), QString::fromLatin1(name));
}

// No followed by All shows every value the mine allows. Without computed results, only the two
// node values that need none end up checked.
TEST_F(SchemaActions, ResultValuesWithoutResults)
{
    Fire(S::No);
    Fire(S::All);
    QStringList checked;
    // Checked captions are gathered in action order, so the expected list also fixes the order.
    for (TSchemaAction n : {S::Q, S::V, S::R, S::Hydro100i, S::DP, S::DZ, S::H, S::H1H2, S::Manometer, S::Z})
        if (Act(n)->isChecked())
            checked << QString::fromUtf8(Act(n)->text().toUtf8());
    EXPECT_EQ(checked, (QStringList{"Манометр, м", "Высотная отметка, м"}));
    // Manometer is bit 8 and Z is bit 9, as the next test pins: 256 + 512 = 0x300.
    EXPECT_EQ(Form().ResultBits, 0x300u);
    // Part (working) results stay hidden while node results show, since both shown values belong
    // to nodes.
    EXPECT_FALSE(Form().View().PartResultsShown);
    EXPECT_TRUE(Form().View().UzelResultsShown);
    // Tags 30-37 stay disabled, and the results submenu with them.
    EXPECT_FALSE(Act(S::Q)->isEnabled());
    EXPECT_FALSE(Act(S::H1H2)->isEnabled());
    EXPECT_FALSE(Actions().ResultsSubmenu()->isEnabled());
    // No clears every bit, which also drops the check marks and the node-results flag.
    Fire(S::No);
    EXPECT_EQ(Form().ResultBits, 0u);
    EXPECT_FALSE(Act(S::Manometer)->isChecked());
    EXPECT_FALSE(Form().View().UzelResultsShown);
}

// Each value's action sets the bit of its value: the bit the drawing reads
// (the number less 30 that the values' commands were known by).
TEST_F(SchemaActions, EachResultValueSetsItsOwnBit)
{
    // Each value's bit is its index in this list, for example DZ at index 5 gives 1u << 5 = 32.
    const std::pair<TSchemaAction, int> values[] = {{S::Q, 0},  {S::V, 1},        {S::R, 2},         {S::Hydro100i, 3},
                                                    {S::DP, 4}, {S::DZ, 5},       {S::H, 6},         {S::H1H2, 7},
                                                    {S::Manometer, 8}, {S::Z, 9}};
    // No runs before each action, so exactly one bit is set when the check runs.
    for (auto [action, bit] : values) {
        Fire(S::No);
        // On this mine without results the value actions start disabled (as the previous test
        // shows), so each is enabled before its trigger.
        Act(action)->setEnabled(true);
        Act(action)->trigger();
        EXPECT_EQ(Form().ResultBits, 1u << bit) << Act(action)->objectName().toStdString();
        EXPECT_TRUE(Act(action)->isChecked());
    }
    Fire(S::No);
}

// Working information is one of several modes, chosen by BranchInfo (0 numbers, 1 lengths), under
// the single VisibleBranchInfo flag. Firing the mode already shown turns the flag off.
TEST_F(SchemaActions, WorkingAndDeviceInformation)
{
    // Starts from node numbers only, so the working-info flag is off and BrNum turns it on.
    EditSettings([](TParams2D& p) { p.VisibleObjects = TParams2D::VisibleUzelNumbers; });
    Fire(S::BrNum);
    EXPECT_TRUE(P().VisibleObjects & TParams2D::VisibleBranchInfo);
    EXPECT_EQ(P().BranchInfo, 0);
    EXPECT_TRUE(Act(S::BrNum)->isChecked());
    // Switching to lengths while numbers show keeps the flag, moves BranchInfo from 0 to 1, and
    // moves the check mark from BrNum to Len.
    Fire(S::Len);
    EXPECT_EQ(P().BranchInfo, 1);
    EXPECT_TRUE(Act(S::Len)->isChecked());
    EXPECT_FALSE(Act(S::BrNum)->isChecked());
    // Len again, while it is the shown mode, turns working info off.
    Fire(S::Len);
    EXPECT_FALSE(P().VisibleObjects & TParams2D::VisibleBranchInfo);
    EXPECT_FALSE(Act(S::Len)->isChecked());
    // On and then off again: two presses of the same mode leave the flag cleared.
    Fire(S::BrNum);
    Fire(S::BrNum);
    EXPECT_FALSE(P().VisibleObjects & TParams2D::VisibleBranchInfo);

    // Device information uses DevInfo the same way: 1 for numbers, back to 0 when fired again.
    Fire(S::DevNums);
    EXPECT_EQ(P().DevInfo, 1);
    EXPECT_TRUE(Act(S::DevNums)->isChecked());
    Fire(S::DevNums);
    EXPECT_EQ(P().DevInfo, 0);
    // Node numbers were set on at the start of the test, so this press turns them off.
    Fire(S::UzelsNum);
    EXPECT_FALSE(P().VisibleObjects & TParams2D::VisibleUzelNumbers);
    Fire(S::Comment);
    EXPECT_TRUE(P().VisibleObjects & TParams2D::VisibleComments);
}

// Checks each view toggle against the setting it writes, then checks that settings changed
// elsewhere reach the check marks once UpdateActions runs.
TEST_F(SchemaActions, ViewTogglesFollowTheSettings)
{
    // Checked exactly while workings are lines.
    EXPECT_TRUE(P().ThickBranch);
    // ThickBranch is checked while workings are drawn as lines, so the mark is the inverse of the
    // setting: true here gives unchecked.
    EXPECT_FALSE(Act(S::ThickBranch)->isChecked());
    Fire(S::ThickBranch);
    EXPECT_FALSE(P().ThickBranch);
    EXPECT_TRUE(Act(S::ThickBranch)->isChecked());
    // Pointers to bool members of TParams2D let one loop flip and check each setting.
    const std::pair<TSchemaAction, bool TParams2D::*> toggles[] = {
        {S::Grid, &TParams2D::GridVisible},
        {S::BranchNapr, &TParams2D::BranchArrowVisible},
        {S::TextBlocksVisible, &TParams2D::TextBlockVisible},
        {S::AirNapr, &TParams2D::QArrow},
        {S::OnlyDuct, &TParams2D::OnlyDuct},
    };
    for (auto [id, field] : toggles) {
        // Read through the member pointer before firing, so each toggle is checked against its own
        // starting value, whatever the sample holds.
        const bool before = P().*field;
        Fire(id);
        EXPECT_EQ(P().*field, !before) << Act(id)->objectName().toStdString();
        EXPECT_EQ(Act(id)->isChecked(), P().*field) << Act(id)->objectName().toStdString();
    }
    // Settings changed by another road into the window's (a profile, the
    // options dialog) show on the next update.
    EditSettings([](TParams2D& p) {
        p.GridVisible = !p.GridVisible;
        p.ThickBranch = !p.ThickBranch;
    });
    // Check marks are not refreshed when the settings are written directly; UpdateActions reads
    // them again.
    Actions().UpdateActions();
    EXPECT_EQ(Act(S::Grid)->isChecked(), P().GridVisible);
    EXPECT_EQ(Act(S::ThickBranch)->isChecked(), !P().ThickBranch);
    // Toolbars and the info panel.
    Fire(S::NoPanels);
    // Only File and Mine are sampled. isVisibleTo(&Form()) checks the toolbar's own shown state
    // relative to the form, not whether the form is on screen.
    for (TSchemaToolBar bar : {TSchemaToolBar::File, TSchemaToolBar::Mine})
        EXPECT_FALSE(Form().ToolBar(bar)->isVisibleTo(&Form())) << int(bar);
    EXPECT_FALSE(Act(S::ViewPanel)->isChecked());
    Fire(S::EditPanel);
    EXPECT_TRUE(Form().ToolBar(TSchemaToolBar::Edit)->isVisibleTo(&Form()));
    // AllPanels shows every toolbar but is itself left unchecked.
    Fire(S::AllPanels);
    EXPECT_TRUE(Act(S::MinePanel)->isChecked());
    EXPECT_FALSE(Act(S::AllPanels)->isChecked());
    // The info panel is read first so the test holds whether the sample opens with it shown or
    // hidden. One press flips the panel, the setting and the check mark together.
    const bool info = Form().InfoPanel()->isVisibleTo(&Form());
    Fire(S::InfoWindow);
    EXPECT_EQ(Form().InfoPanel()->isVisibleTo(&Form()), !info);
    EXPECT_EQ(P().InfoPanelVisible, !info);
    EXPECT_EQ(Act(S::InfoWindow)->isChecked(), !info);
}

// A window opened on any settings shows every toggle's first check mark as
// its rule says, and every toggle's rule says it, but for the few that show
// the window's own state (the editor, the water direction, the two node
// values that need no results).
TEST_F(SchemaActions, EveryFirstCheckMarkComesFromItsRule)
{
    // Actions whose rule gives no check mark, because the mark shows the window's own state and
    // not a setting.
    const std::set<TSchemaAction> ownState = {S::Editor, S::QArrow, S::Manometer, S::Z};
    // Runs twice: once on the stored settings, then with every bool setting inverted. This way
    // each rule's first check mark is seen both ways. On the second pass DevVisible is also
    // inverted, so the Devices mark is expected to follow it (checked on the first pass, unchecked
    // on the second).
    for (bool flipped : {false, true}) {
        // The form is closed before the settings change, so the check marks read below belong to a
        // window opened on the changed settings.
        CloseForm();
        if (flipped) {
            // Every switch of the settings the other way round.
#define TNV_FLIP_BOOL(Name, Type, ...)                                                                  \
    if constexpr (std::is_same_v<Type, bool>)                                                           \
        P().Name = !P().Name;
            // X-macro over the TNV_PARAMS2D_FIELDS list: if constexpr keeps the flip only for bool
            // fields, and fields of other types expand to an empty statement.
            TNV_PARAMS2D_FIELDS(TNV_FLIP_BOOL)
#undef TNV_FLIP_BOOL
        }
        F7();
        // One snapshot of the window's state feeds every rule, so all rules are judged against the
        // same moment.
        const TSchemaCommandState state = Actions().State();
        for (int i = 0; i < int(TSchemaAction::Count); ++i) {
            const TSchemaActionRow& row = Actions().Row(TSchemaAction(i));
            // Rows that can't be checked have no check mark to compare.
            if (!row.Checkable)
                continue;
            // Each rule gets its own row's Tag, the same call the window makes when it updates.
            const TActionState u = row.Rule(state, row.Tag);
            // A checkable row whose rule gives no check mark is allowed only if listed in
            // ownState.
            if (!u.Checked) {
                EXPECT_TRUE(ownState.count(TSchemaAction(i))) << row.Name << " has no check mark of its rule";
                continue;
            }
            // The window's first check mark must equal what the rule gives on the same state.
            EXPECT_EQ(Act(TSchemaAction(i))->isChecked(), *u.Checked) << row.Name << (flipped ? " flipped" : "");
        }
        // Devices off as stored, with a pipe shown.
        EXPECT_EQ(Act(S::Devices)->isChecked(), !flipped);
    }
}

// The pipe kind drives device display: with no pipe (PipeIndex -1) devices and device information
// are off and disabled. Any pipe kind turns devices back on and enabled.
TEST_F(SchemaActions, PipeKindAndDevices)
{
    Fire(S::NonePipe);
    EXPECT_EQ(Form().View().PipeKind, TSchemaPipe::None);
    EXPECT_EQ(P().PipeIndex, -1);
    EXPECT_FALSE(P().DevVisible);
    EXPECT_FALSE(Act(S::Devices)->isChecked());
    EXPECT_FALSE(Act(S::Devices)->isEnabled());
    // The pipe button's Image property follows the chosen kind. The numbers are pinned as the
    // window sets them.
    EXPECT_EQ(Act(S::Pipe)->property("Image").toInt(), 19);
    EXPECT_FALSE(Act(S::DevNums)->isEnabled());
    // Ends on FirePipe, so the test leaves the window on the fire pipe with devices shown.
    const std::pair<TSchemaAction, int> kinds[] = {
        {S::WaterPipe, 17}, {S::AirPipe, 18}, {S::DegazPipe, 50}, {S::FirePipe, 16}};
    for (auto [id, image] : kinds) {
        Fire(id);
        EXPECT_TRUE(Act(id)->isChecked()) << Act(id)->objectName().toStdString();
        EXPECT_TRUE(Act(S::Devices)->isChecked()) << Act(id)->objectName().toStdString();
        EXPECT_TRUE(Act(S::Devices)->isEnabled()) << Act(id)->objectName().toStdString();
        EXPECT_TRUE(P().DevVisible) << Act(id)->objectName().toStdString();
        // The view's pipe enum and PipeIndex agree for each kind. From the rule cases: fire 0,
        // drainage 1, air 2, degassing 3, none -1.
        EXPECT_EQ(int(Form().View().PipeKind), P().PipeIndex) << Act(id)->objectName().toStdString();
        EXPECT_EQ(Act(S::Pipe)->property("Image").toInt(), image) << Act(id)->objectName().toStdString();
    }
}

// Colouring is chosen by ColorPaint (0 standard, 1 seams, 2 pressures, 3 plan positions, per the
// rule cases). Each choice is enabled only when the mine has what it colours by.
TEST_F(SchemaActions, ColouringByWhatTheMineHas)
{
    Fire(S::LayerColors);
    EXPECT_EQ(P().ColorPaint, 1);
    EXPECT_TRUE(Act(S::LayerColors)->isChecked());
    EXPECT_FALSE(Act(S::StandartColors)->isChecked());
    // The sample mine has seams but no plan positions, and never results.
    EXPECT_TRUE(Act(S::LayerColors)->isEnabled());
    // The sample has no plan positions, and pressures need results, so those two stay disabled.
    EXPECT_FALSE(Act(S::ColorsPLF)->isEnabled());
    EXPECT_FALSE(Act(S::ColorsFromP)->isEnabled());
    // The colours button's Image property changes with the colouring. Both values are pinned as
    // set.
    EXPECT_EQ(Actions().ColoursButton()->property("Image").toInt(), 0);
    Fire(S::StandartColors);
    EXPECT_EQ(P().ColorPaint, 0);
    EXPECT_EQ(Actions().ColoursButton()->property("Image").toInt(), 45);
    // The menu item shows the export's key; only the export owns it.
    EXPECT_TRUE(Act(S::StandartColors)->text().endsWith(QStringLiteral("\tCtrl+Shift+S")));
    // The shortcut is left empty on purpose: two actions holding Ctrl+Shift+S in one window would
    // make Qt treat the key as ambiguous, and neither command would run.
    EXPECT_TRUE(Act(S::StandartColors)->shortcut().isEmpty());
}

// Checks that Ctrl+Shift+S runs the export, then which image kind each file extension chooses.
TEST_F(SchemaActions, CtrlShiftSRunsTheExport)
{
    QStringList asked;
    // Replaces the save dialog and records what it was asked, returning a PNG path. That PNG name
    // then leads to no export at all.
    Actions().SaveFileName = [&](QWidget*, const QString& title, const QString& filter, const QString& ext) {
        asked << title << filter << ext;
        return dir.filePath(QStringLiteral("схема.png"));
    };
    // ColorPaint is set to 1 first. If the key reached the standard colouring instead of the
    // export, ColorPaint would drop to 0 and the final check would fail.
    EditSettings([](TParams2D& p) { p.ColorPaint = 1; });
    // The form must be active with the event loop run, or the key event won't reach the window's
    // shortcuts.
    Form().activateWindow();
    QApplication::processEvents();
    QTest::keyClick(Form().ShemaBox(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    // The filter string holds pipe-separated pairs of description and pattern. The default
    // extension comes last.
    EXPECT_EQ(asked,
              (QStringList{"Экспорт технологической схемы в файл",
                           "Windows Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|Windows Metafile (*.emf)|*.emf",
                           "bmp"}));
    EXPECT_EQ(P().ColorPaint, 1);

    // Bitmaps, JPEG and metafiles go to the export dialog with both
    // rectangles; other names do nothing.
    struct TCase {
        // Matching ignores case, as "a.BMP" gives a bitmap. A kind of -1 marks a name for which
        // the export dialog must not be called.
        const char* file;
        int kind;
    } cases[] = {{"a.BMP", ikBitmap}, {"b.jpg", ikJpeg}, {"c.emf", ikMetafile}, {"d.png", -1}};
    for (const TCase& c : cases) {
        // Reset each round, so a case that must not reach the dialog keeps -1.
        int kind = -1;
        TRect whole{};
        // Both hooks capture c and the locals by reference. That holds only while Fire runs within
        // this iteration.
        Actions().SaveFileName = [&](QWidget*, const QString&, const QString&, const QString&) {
            return dir.filePath(QString::fromUtf8(c.file));
        };
        // Returns true to report a finished export; only the kind and the whole rectangle are
        // kept.
        Actions().ExportDialog = [&](const TSchemaPrintSource&, const QString&, const TRect&, const TRect& w,
                                     TImageKind k, IMessageService&, QWidget*) {
            kind = k;
            whole = w;
            return true;
        };
        Fire(S::SavePicture);
        EXPECT_EQ(kind, c.kind) << c.file;
        if (c.kind >= 0) {
            // The whole rectangle's right edge is the schema width plus the label overhang,
            // rounded: for example 812.4 + 7.3 gives 820.
            EXPECT_EQ(whole.Right, RoundInt(Form().View().ShemaWidth() + Form().View().LabelOverhangX()));
        }
    }
}

// The save dialog opens in the user's own picture folder (made then), not in
// the installation's, then where the last file went.
TEST_F(SchemaActions, ExportStartsInTheUsersImagesFolderThenInTheLastOnes)
{
    // Points the global Config at settings over a temporary documents folder, so the user's images
    // folder is made inside it. The global is put back once the real dialog has been seen.
    QTemporaryDir documents;
    TConfigEnvironment env;
    env.DocumentsFolder = documents.path();
    env.ProgramFolder = QCoreApplication::applicationDirPath();
    TConfig settings(env);
    TConfig* const saved = Config;
    Config = &settings;
    // Derived from the documents folder, and checked not to lie under the program's own root.
    const QString images = UserImagesFolder(documents.path());
    EXPECT_FALSE(images.startsWith(ProgramRoot()));
    // Nothing has been exported yet, so the export has no folder of its own and falls back to the
    // user's images folder.
    EXPECT_TRUE(Actions().ExportFolder.isEmpty()) << "none chosen yet";
    {
        // The program's own save dialog is given the folder, made for it.
        QString given;
        // Catches the program's real file dialog when it opens, records its folder and rejects it.
        // The rejection makes SaveFileName return an empty name.
        OnModal<QFileDialog>([&](QFileDialog& d) {
            given = d.directory().path();
            d.reject();
        });
        EXPECT_TRUE(Actions()
                        .SaveFileName(&Form(), QStringLiteral("x"), QStringLiteral("Рисунки (*.bmp)|*.bmp"),
                                      QStringLiteral("bmp"))
                        .isEmpty());
        // The images folder exists after the call: it is made when the dialog is given it.
        EXPECT_TRUE(QFileInfo(images).isDir());
        EXPECT_EQ(QDir(given), QDir(images));
    }
    // Restored before the hooks below, which no longer use the temporary documents folder.
    Config = saved;
    // The folder the save dialog is given when it opens.
    QStringList opened;
    QString next;
    // Records the export folder as it stands each time the dialog opens, then returns the name
    // chosen through choose.
    Actions().SaveFileName = [&](QWidget*, const QString&, const QString&, const QString&) {
        opened << QFileInfo(Actions().ExportFolder).canonicalFilePath();
        return next;
    };
    auto choose = [&](const QString& file) { next = file; };
    int exports = 0;
    // Returns false, which reports the export as not done. The folder is still remembered, as the
    // last checks show.
    Actions().ExportDialog = [&](const TSchemaPrintSource&, const QString&, const TRect&, const TRect&, TImageKind,
                                 IMessageService&, QWidget*) {
        ++exports;
        return false;
    };
    // The first file goes into a subfolder, so the second opening can show that the folder
    // followed the file.
    QDir(dir.path()).mkdir(QStringLiteral("pictures"));
    const QString first = dir.filePath(QStringLiteral("pictures/schema.bmp"));
    choose(first);
    Fire(S::SavePicture);
    choose(dir.filePath(QStringLiteral("again.bmp")));
    Fire(S::SavePicture);
    ASSERT_EQ(opened.size(), 2);
    // The first opening had no folder yet: the canonical path of an empty path is an empty string.
    EXPECT_EQ(opened[0], QString());
    // Canonical paths are compared so symbolic links in the temporary path don't cause false
    // mismatches.
    EXPECT_EQ(opened[1], QFileInfo(dir.filePath(QStringLiteral("pictures"))).canonicalFilePath());
    EXPECT_EQ(exports, 2);
    // After the second export the folder is the one of again.bmp, the temporary directory itself.
    EXPECT_EQ(QFileInfo(Actions().ExportFolder).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
}

TEST_F(SchemaActions, ZoomCommands)
{
    Type(QStringLiteral("300"));
    // Scrolls away from the origin so the fit and the restore below have a nonzero scroll position
    // to drop and bring back.
    Form().ScrollTo(200, 150);
    const double start = Form().View().Zoom();
    const TPoint scroll{Form().View().ScrollX(), Form().View().ScrollY()};
    ASSERT_GT(scroll.X, 0);
    // The fit-to-page zoom scrolls to 0,0, zooms out, and leaves at most one scrollbar showing.
    Fire(S::PageScale);
    EXPECT_EQ(Form().View().ScrollX(), 0);
    EXPECT_EQ(Form().View().ScrollY(), 0);
    EXPECT_LT(Form().View().Zoom(), start);
    EXPECT_FALSE(Form().BScrollBar()->isVisible() && Form().RScrollBar()->isVisible());
    // The previous-scale command brings back both the zoom and the scroll position from before the
    // fit.
    Fire(S::PreviousScale);
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), start);
    EXPECT_EQ(Form().View().ScrollX(), scroll.X);
    EXPECT_EQ(Form().View().ScrollY(), scroll.Y);
    // Two further presses end on the starting zoom again.
    Fire(S::PreviousScale);
    Fire(S::PreviousScale);
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), start);

    // Only workings selected: nothing happens.
    Form().ClearSelection(true, true);
    // Only a working is selected; the selection zoom needs selected nodes, so the zoom must not
    // change.
    doc->Mine().Branches()[2]->SetSelected(true);
    const double zoom = Form().View().Zoom();
    Fire(S::SelectionScale);
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), zoom);
    // With two nodes selected, the zoom changes and the old zoom is kept as PrevZoom for the
    // previous-scale command.
    doc->Mine().Uzels()[0]->SetSelected(true);
    doc->Mine().Uzels()[1]->SetSelected(true);
    Fire(S::SelectionScale);
    EXPECT_NE(Form().View().Zoom(), zoom);
    EXPECT_DOUBLE_EQ(Form().View().PrevZoom(), zoom);

    // The automatic zoom-in raises the zoom above the one it left.
    Fire(S::IncScaleAuto);
    EXPECT_GT(Form().View().Zoom(), Form().View().PrevZoom());
    // Each tool command sets the tool and the previous tool to the same kind. The previous tool is
    // what TextBlock returns to when unchecked.
    const std::pair<TSchemaAction, TSchemaToolKind> tools[] = {{S::Move, TSchemaToolKind::Pan},
                                                              {S::IncScale, TSchemaToolKind::ZoomIn},
                                                              {S::DecScale, TSchemaToolKind::ZoomOut},
                                                              {S::Arrow, TSchemaToolKind::Arrow}};
    for (auto [id, tool] : tools) {
        Fire(id);
        EXPECT_EQ(Form().ToolKind(), tool) << Act(id)->objectName().toStdString();
        EXPECT_EQ(Form().PreviousToolKind(), tool) << Act(id)->objectName().toStdString();
        EXPECT_TRUE(Act(id)->isChecked()) << Act(id)->objectName().toStdString();
    }
}

TEST_F(SchemaActions, CurrentObjectsSwitchCaptions)
{
    // With nothing current, the per-object commands are disabled.
    Form().ClearSelection(true, true);
    Actions().UpdateActions();
    EXPECT_FALSE(Act(S::ShowHideNumBr)->isEnabled());
    EXPECT_FALSE(Act(S::BranchUzProperties)->isEnabled());
    EXPECT_FALSE(Act(S::EditPipe)->isEnabled());
    // Working information must be on, or the number command stays disabled even with a working
    // current (see the rule cases).
    EditSettings([](TParams2D& p) { p.VisibleObjects |= TParams2D::VisibleBranchInfo; });
    ClickWorking();
    TBranch* w = Form().CurrentBranch();
    ASSERT_TRUE(w);
    // Actions are not refreshed by the click itself; UpdateActions reads the new current working.
    Actions().UpdateActions();
    EXPECT_TRUE(Act(S::ShowHideNumBr)->isEnabled());
    // The caption names the command that would run now: with the number shown, it offers to remove
    // it.
    EXPECT_EQ(Act(S::ShowHideNumBr)->text(), QStringLiteral("Убрать номер ветви"));
    EXPECT_EQ(Act(S::ShowHideNumBr)->toolTip(), QStringLiteral("Убрать номер ветви"));
    EXPECT_TRUE(Act(S::EditPipe)->isEnabled());
    // Hiding the label switches the caption to the show form and clears the check mark, which
    // follows the label's shown state.
    Fire(S::ShowHideNumBr);
    EXPECT_TRUE(w->LabelHidden());
    EXPECT_EQ(Act(S::ShowHideNumBr)->text(), QStringLiteral("Показать номер ветви"));
    EXPECT_FALSE(Act(S::ShowHideNumBr)->isChecked());
    // A working's result needs a value shown.
    EXPECT_FALSE(Act(S::ShowHideResBr)->isEnabled());
    // All turns on the node values even without results (see ResultValuesWithoutResults). That
    // sets the results-shown flag this command's rule needs.
    Fire(S::All);
    EXPECT_TRUE(Act(S::ShowHideResBr)->isEnabled());
    // Read first so the test holds whichever state the sample gives the working's result.
    const bool shown = w->ResultShown();
    Fire(S::ShowHideResBr);
    EXPECT_EQ(w->ResultShown(), !shown);
    EXPECT_EQ(Act(S::ShowHideResBr)->text(), shown ? QStringLiteral("Показать результат в ветви")
                                                   : QStringLiteral("Убрать результат в ветви"));

    // The current node takes over from the working for the node commands, with the same caption
    // flip.
    ClickNode();
    TUzel* u = Form().CurrentUzel();
    ASSERT_TRUE(u);
    Fire(S::ShowHideNumUz);
    EXPECT_TRUE(u->LabelHidden());
    EXPECT_EQ(Act(S::ShowHideNumUz)->text(), QStringLiteral("Показать номер узла"));
    // The caption expected after the toggle is the show form when the result was shown before.
    const bool nodeShown = u->ResultShown();
    Fire(S::ShowHideResUz);
    EXPECT_EQ(u->ResultShown(), !nodeShown);
    EXPECT_EQ(Act(S::ShowHideResUz)->text(), nodeShown ? QStringLiteral("Показать результат в узле")
                                                       : QStringLiteral("Убрать результат в узле"));

    // Z-order: a working selected and the editor mode on.
    EXPECT_FALSE(Act(S::Front)->isEnabled());
    // The z-order commands need a working in the selection and the editor mode on; the click gives
    // the first, the Editor command the second.
    ClickWorking();
    Fire(S::Editor);
    EXPECT_TRUE(Act(S::Front)->isEnabled());
    EXPECT_TRUE(Act(S::TextBlock)->isEnabled());
    // The text-block tool is enabled only in editor mode. Choosing it unchecks Arrow.
    Fire(S::TextBlock);
    EXPECT_EQ(Form().ToolKind(), TSchemaToolKind::TextBlock);
    EXPECT_TRUE(Act(S::TextBlock)->isChecked());
    EXPECT_FALSE(Act(S::Arrow)->isChecked());
    // Unchecked: the tool before it comes back, with the default cursor.
    Fire(S::Move);
    // Pan is chosen before the text-block tool, so unchecking the text block returns to Pan with
    // the default cursor.
    Fire(S::TextBlock);
    ASSERT_TRUE(Act(S::TextBlock)->isChecked());
    Fire(S::TextBlock);
    EXPECT_EQ(Form().ToolKind(), TSchemaToolKind::Pan);
    EXPECT_EQ(Form().PreviousToolKind(), TSchemaToolKind::Pan);
    EXPECT_EQ(Form().BoxCursor(), TSchemaCursor::Default);
}

// Moves a node off its plan position on the schema, then checks that UpdateUzel clears the moved
// flag and puts it back where the plan coordinates give.
TEST_F(SchemaActions, UpdateUzelPutsTheNodeBackOnItsPlanPoint)
{
    ClickNode();
    TUzel* u = Form().CurrentUzel();
    ASSERT_TRUE(u);
    // The node is marked as moved and shifted 300 pixels, so both the flag and the position have
    // something to undo.
    u->SetMovedOnSchema(true);
    u->SetX2D(u->GetX2D() + 300);
    Fire(S::UpdateUzel);
    EXPECT_FALSE(u->MovedOnSchema());
    // Where the plan coordinates put it, after the schema settled.
    const TMine& mine = doc->Mine();
    const TDocumentState& state = doc->State();
    // Position = pixels per metre × (plan X − mine centre X) + schema offset X. For example 0.5 ×
    // (1200 − 1000) + 40 = 140, with a 1-pixel tolerance for rounding.
    EXPECT_NEAR(u->GetX2D(), SchemaPixPerMetre() * (u->GetX() - mine.CentralX()) + state.SchemaOffsetX(), 1);
    EXPECT_NEAR(u->GetY2D(), SchemaPixPerMetre() * (u->GetY() - mine.CentralY()) + state.SchemaOffsetY(), 1);
}

TEST_F(SchemaActions, ResultsDropDownOpensAgainAfterAPick)
{
    // The results drop-down reopens after a value is picked in it, so several values can be chosen
    // in a row. The pipe list closes after one pick.
    QToolButton* button = Actions().ResultsButton();
    QMenu* menu = Actions().ResultsMenu();
    ASSERT_TRUE(button->isVisible());
    // Opens the menu where the button would drop it, then waits until it is on screen, so
    // actionGeometry gives real item rectangles.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect item = menu->actionGeometry(Act(S::Manometer));
    QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(Act(S::Manometer)->isChecked());
    // Waits up to the hang bound for the menu to show again after the click closed it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, HangBoundMs));
    menu->close();
    // The pipe list closes for good.
    QMenu* pipes = Actions().PipeMenu();
    // The point 20 pixels under the button's corner only has to put the list on screen.
    pipes->popup(Actions().PipeButton()->mapToGlobal(QPoint(0, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pipes));
    QTest::mouseClick(pipes, Qt::LeftButton, {}, pipes->actionGeometry(Act(S::AirPipe)).center());
    // A short wait lets the list close and the pick run before the checks.
    QTest::qWait(50);
    EXPECT_EQ(Form().View().PipeKind, TSchemaPipe::Air);
    EXPECT_FALSE(pipes->isVisible());
}

// The information list opens again only after a choice made in it, not
// after its commands ran by their keys or from the main menu.
TEST_F(SchemaActions, InfoDropDownOpensAgainOnlyAfterAChoiceInIt)
{
    // The information list reopens after a choice made in it. Commands run by their keys, from the
    // main menu's submenu, or after the list was closed without a choice, must leave it closed.
    QToolButton* button = Actions().InfoButton();
    QMenu* menu = Actions().InfoMenu();
    ASSERT_TRUE(button->isVisible());
    // A short wait plus processed events, so any reopening that was going to happen has happened
    // before the check.
    auto settle = [] {
        QTest::qWait(50);
        QApplication::processEvents();
    };
    // ASSERT_TRUE inside this lambda returns only from the lambda, not from the test.
    auto pick = [&](QMenu* list, TSchemaAction id) {
        list->popup(button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        QTest::mouseClick(list, Qt::LeftButton, {}, list->actionGeometry(Act(id)).center());
    };
    // A choice in the list itself: the list comes back.
    pick(menu, S::UzelsNum);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, HangBoundMs));
    menu->close();
    settle();

    // The form is activated and the box focused, so the Ctrl keys reach the window's shortcuts.
    Form().activateWindow();
    QApplication::setActiveWindow(&Form());
    Form().ShemaBox()->setFocus();
    // Ctrl+U, Ctrl+R and Ctrl+D are the keys of node numbers, working numbers and comments in the
    // action table.
    for (Qt::Key key : {Qt::Key_U, Qt::Key_R, Qt::Key_D}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        const unsigned before = P().VisibleObjects;
        QTest::keyClick(Form().ShemaBox(), key, Qt::ControlModifier);
        settle();
        // Each key changes the visible objects, so the command ran, and the list stays closed.
        EXPECT_NE(P().VisibleObjects, before);
        EXPECT_FALSE(menu->isVisible());
    }
    // The same commands from the main menu's submenu.
    for (TSchemaAction id : {S::UzelsNum, S::Comment}) {
        // The same commands picked in the main menu's submenu change the settings but don't open
        // the toolbar's list.
        const unsigned before = P().VisibleObjects;
        pick(Actions().InfoSubmenu(), id);
        settle();
        EXPECT_NE(P().VisibleObjects, before);
        EXPECT_FALSE(menu->isVisible());
    }
    // A list closed without a choice stays closed when a key follows.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    // Opened and closed without a choice, so the trigger that follows must not reopen it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->close();
    settle();
    Act(S::UzelsNum)->trigger();
    settle();
    EXPECT_FALSE(menu->isVisible());
}

// SelectAllChoice stands in for the choice window: 0 selects workings and nodes, 1 only workings,
// 2 only nodes, -1 nothing. The current working and node are set only when something of their kind
// was selected.
TEST_F(SchemaActions, SelectAllByChoice)
{
    TMine& mine = doc->Mine();
    struct TCase {
        int choice;
        int workings;
        int nodes;
    } cases[] = {{0, 40, mine.Uzels().Count()}, {1, 40, 0}, {2, 0, mine.Uzels().Count()}, {-1, 0, 0}};
    // The selection is cleared before each case, so each count comes from that case's choice
    // alone.
    for (const TCase& c : cases) {
        Form().ClearSelection(true, true);
        // Captures c by reference; the hook is only called within this iteration's Fire.
        Actions().SelectAllChoice = [&](const QPoint&) { return c.choice; };
        Fire(S::SelectAll);
        EXPECT_EQ(mine.Selection().CountClass<TBranch>(), c.workings) << c.choice;
        EXPECT_EQ(mine.Selection().UzelCount(), c.nodes) << c.choice;
        // A current working exists exactly when workings were selected, and the same holds for
        // nodes.
        EXPECT_EQ(Form().CurrentBranch() != nullptr, c.workings > 0) << c.choice;
        EXPECT_EQ(Form().CurrentUzel() != nullptr, c.nodes > 0) << c.choice;
    }
}

// A node is moved on the schema so each restore choice shows whether it touches node positions.
TEST_F(SchemaActions, RestoreDialogAndItsChoices)
{
    // The dialog itself: caption, group, choices, Cancel does nothing.
    TUzel* u = static_cast<TUzel*>(doc->Mine().Uzels()[3]);
    // Moved by 500 pixels and flagged, with the moved position kept for comparison.
    u->SetMovedOnSchema(true);
    u->SetX2D(u->GetX2D() + 500);
    const float moved = u->GetX2D();
    // Catches the real restore dialog, checks its captions, picks the first choice and then
    // cancels. Cancel must leave the moved node as it was.
    OnModal<TFormSelect>([](TFormSelect& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Восстановление данных"));
        EXPECT_EQ(d.RG()->title(), QStringLiteral("Восстановить..."));
        EXPECT_EQ(d.Item(0)->text(), QStringLiteral("Все данные"));
        EXPECT_EQ(d.Item(1)->text(), QStringLiteral("Порядок ветвей"));
        EXPECT_EQ(d.Item(2)->text(), QStringLiteral("Номера и результаты"));
        EXPECT_TRUE(d.BtnCancel()->isVisible());
        d.Item(0)->setChecked(true);
        d.BtnCancel()->click();
    });
    Fire(S::Refresh);
    EXPECT_TRUE(u->MovedOnSchema());
    EXPECT_EQ(u->GetX2D(), moved);

    // "Номера и результаты" resets the labels only.
    TBranch* w = static_cast<TBranch*>(doc->Mine().Branches()[1]);
    // A fixed label offset with automatic placement off, so a label reset shows as a changed
    // offset.
    w->SetNumberLabelOffset({40, 40});
    w->SetLabelAuto(false);
    // Choice 2 resets labels only: the offset changes while the node stays moved.
    Actions().RestoreChoice = [] { return 2; };
    Fire(S::Refresh);
    EXPECT_NE(w->NumberLabelOffset().X, 40);
    EXPECT_TRUE(u->MovedOnSchema());
    // "Порядок ветвей" keeps the node where it is.
    Actions().RestoreChoice = [] { return 1; };
    // Choice 1 restores the working order. Afterwards the document is no longer busy and all 40
    // workings are visible again.
    Fire(S::Refresh);
    EXPECT_TRUE(u->MovedOnSchema());
    EXPECT_EQ(doc->BusyCount(), 0);
    EXPECT_EQ(Form().View().VisibleBranches().size(), 40u);
    // "Все данные": back on the plan.
    Actions().RestoreChoice = [] { return 0; };
    // Choice 0 restores everything, which puts the node back on its plan position.
    Fire(S::Refresh);
    EXPECT_FALSE(u->MovedOnSchema());
}

TEST_F(SchemaActions, TextBlockCommands)
{
    // Adds a text block directly to the mine, measured with the back buffer's canvas, then redraws
    // so it can be hit.
    TTextBlock2DList& list = doc->Mine().TextBlocks();
    TCanvas& canvas = Form().Paint().BackBuffer.Canvas();
    // The block is created with its list as owner and then added; deleting it through the command
    // below removes it from that list.
    auto* block = new TTextBlock2D(&list, TPoint{300, 150}, QStringLiteral("Насосная"), &canvas);
    list.Add(block);
    block->Measure(canvas);
    // The schema is updated and repainted so the new block is drawn before the hit scan looks for
    // it.
    Form().UpdateSchema(false);
    Form().ShemaBox()->repaint();
    // With the editor on, a click on the block makes it current, which the text-block commands act
    // on.
    Fire(S::Editor);
    Click(Where([](const TSchemaHit& h) { return h.TextBlock != nullptr; }));
    ASSERT_EQ(Form().CurrentTextBlock(), block);

    // Reset takes the current style again.
    block->SetFrameColor(0x123456);
    // Reset applies the current style again, so the frame colour set just before is replaced.
    Fire(S::TBReset);
    EXPECT_NE(block->FrameColor(), TColor(0x123456));

    // The editor: OK measures and repaints.
    int edits = 0;
    // Replaces the block editor; returning true reports OK, after which the block is measured and
    // repainted.
    Actions().EditCurrentTextBlock = [&](const QPoint&) {
        ++edits;
        return true;
    };
    Fire(S::TBProp);
    EXPECT_EQ(edits, 1);

    // No keeps the block; Yes frees it and forgets it.
    messages.Answers = {TMessageAnswer::No};
    // The first answer is No: the question is asked once and the block stays first in its list.
    Fire(S::TBDelete);
    ASSERT_EQ(messages.Asked.size(), 1);
    // The question names the block by its text in quotes, with the program caption, a question
    // icon and Yes and No buttons.
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Удалить текстовый блок \"Насосная\"?"));
    EXPECT_EQ(messages.Asked[0].Caption, ProgramCaption());
    EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Question);
    EXPECT_EQ(messages.Asked[0].Buttons, TMessageButtons::YesNo);
    EXPECT_EQ(list.IndexOf(block), 0);
    // With Yes the block leaves the list and is no longer current.
    messages.Answers = {TMessageAnswer::Yes};
    Fire(S::TBDelete);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Form().CurrentTextBlock(), nullptr);
    // The next click on that spot reaches nothing freed.
    Click(QPoint(300, 150));
    // A click where the block was, followed by a repaint, must not reach the removed block.
    Form().ShemaBox()->repaint();
}

TEST_F(SchemaActions, PrintHandOffAndLegend)
{
    // The print command hands the service the whole schema and the visible part, with the form as
    // owner.
    Fire(S::PrintSchema);
    ASSERT_EQ(printing.Prints, 1);
    const TSchemaPrintSource& e = printing.Source;
    // The whole area's width plus its label overhang equals the view's, within floating-point
    // tolerance.
    EXPECT_NEAR(e.Whole.Width() + e.Whole.LabelOverhangX(),
                Form().View().ShemaWidth() + Form().View().LabelOverhangX(), 1e-6);
    EXPECT_GT(e.Whole.Width(), 0);
    EXPECT_DOUBLE_EQ(e.Whole.ExtMinX, Form().View().Extents().ExtMinX);
    // The visible area is the box's width minus the vertical scrollbar's width, when that bar
    // shows.
    EXPECT_EQ(e.Visible.Width(),
              Form().ShemaBox()->width() - (Form().RScrollBar()->isVisible() ? Form().View().VBarWidth : 0));
    EXPECT_EQ(printing.Owner, &Form());
    // The legend goes to the same service, counted on its own.
    Fire(S::Legend);
    EXPECT_EQ(printing.Legends, 1);
}

TEST_F(SchemaActions, EditorsForTheCurrentObjects)
{
    // With nothing current, the three editor commands call no editor at all.
    Form().ClearSelection(true, true);
    for (TSchemaAction id : {S::BranchUzProperties, S::EditPipe, S::DevProp})
        Act(id)->trigger();
    EXPECT_TRUE(editors.Calls.isEmpty());
    ClickNode();
    const int node = Form().CurrentUzel()->Number();
    // With a node current, the properties command opens the node's properties.
    Fire(S::BranchUzProperties);
    ClickWorking();
    const int working = Form().CurrentBranch()->Number();
    // After a working is clicked it is current, so the same command opens the working's
    // properties.
    Fire(S::BranchUzProperties);
    // The pipe editor is opened and then bound to the current working, which gives two recorded
    // calls.
    Fire(S::EditPipe);
    // With no device selected, the equipment command opens the list of all devices.
    Fire(S::DevicesWindow);
    // A selected device: its editor, and the equipment of the selection.
    Click(Where([](const TSchemaHit& h) { return h.Device && !h.Node; }));
    // Clicking a device outside a node makes it current and selected.
    TDevice* device = Form().CurrentDevice();
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->Selected());
    Fire(S::DevProp);
    // With a device selected, the equipment command gets only the selected devices: here one.
    Fire(S::DevicesWindow);
    // Expected order: node properties, working properties, pipe editor and its binding, all
    // devices, device editor, then the equipment of the selection.
    EXPECT_EQ(editors.Calls,
              (QStringList{QStringLiteral("ShowUzelProps %1").arg(node),
                           QStringLiteral("ShowBranchProps %1").arg(working), "EditPipe",
                           QStringLiteral("BindPipeEditor %1").arg(working), "AllDevices",
                           QStringLiteral("ShowDeviceEditor %1").arg(device->Number()), "AllDevicesFor 1"}));
}

TEST_F(SchemaActions, LongHintsInTheFirstPanel)
{
    // A status tip event sent to the form puts the long hint into the first status panel, while
    // the tooltip keeps the short caption.
    QStatusTipEvent tip(Act(S::SavePicture)->statusTip());
    QApplication::sendEvent(&Form(), &tip);
    EXPECT_EQ(Form().StatusText(0), QStringLiteral("Экспорт схемы в графический файл"));
    EXPECT_EQ(Act(S::SavePicture)->toolTip(), QStringLiteral("Экспорт"));
}

// With the menu bar focused the window's going sends it status tips: none
// may reach the window once its destructor started (the sanitizer build
// sees the members it would use gone).
TEST_F(SchemaActions, WindowDestroyedWithTheMenuBarFocused)
{
    // Focuses the menu bar with Alt, which makes the form send status tips, then deletes the
    // window. No tip may reach the window while its destructor runs.
    QMenuBar* bar = Form().menuBar();
    Form().activateWindow();
    bar->setFocus(Qt::ShortcutFocusReason);
    QTest::keyClick(bar, Qt::Key_Alt);
    QApplication::processEvents();
    // A tip first confirms that tips reach the first panel while the form is alive.
    QStatusTipEvent tip(Act(S::SavePicture)->statusTip());
    QApplication::sendEvent(&Form(), &tip);
    EXPECT_EQ(Form().StatusText(0), QStringLiteral("Экспорт схемы в графический файл"));
    // Deleting the form clears the global pointer, so later code sees no window.
    delete Shema2DForm;
    EXPECT_EQ(Shema2DForm, nullptr);
    // Events posted during destruction are handled here, after the window is gone.
    QApplication::processEvents();
}

TEST_F(SchemaActions, ActivationMakesTheLastSelectedWorkingCurrent)
{
    // When the window is activated, the last selected working becomes current; with none selected,
    // both the current working and the info label are cleared.
    Form().ClearSelection(true, true);
    TMine& mine = doc->Mine();
    // Two workings are selected; the one selected last, index 7, is expected to become current.
    mine.Branches()[4]->SetSelected(true);
    mine.Branches()[7]->SetSelected(true);
    Actions().FormActivate();
    EXPECT_EQ(Form().CurrentBranch(), mine.Branches()[7]);
    Form().ClearSelection(false, true);
    // The info label is filled first so the activation below shows that it is emptied.
    Form().ShowObjectInfo(mine.Branches()[3]);
    Actions().FormActivate();
    EXPECT_EQ(Form().CurrentBranch(), nullptr);
    EXPECT_TRUE(Form().InfoLabel()->text().isEmpty());
}

TEST_F(SchemaActions, EditedNodesAndWorkingsReachTheSchema)
{
    TUzel* u = static_cast<TUzel*>(doc->Mine().Uzels()[5]);
    const double width = Form().View().ShemaWidth();
    // Moves a node 5000 pixels right and reports it, so the schema's extents must grow to take it
    // in.
    u->SetX2D(u->GetX2D() + 5000);
    doc->State().NotifyUzelCoordsChanged(u, true, false);
    // The node now makes the right edge.
    EXPECT_GT(Form().View().ShemaWidth(), width);
    // The width now runs from the left extent to the node: width ≈ node X − ExtMinX.
    EXPECT_NEAR(Form().View().ShemaWidth(), u->GetX2D() - Form().View().Extents().ExtMinX, 1);
    // A working that lost an end stays off the schema's visible list.
    TBranch* w = static_cast<TBranch*>(doc->Mine().Branches()[0]);
    const size_t visible = Form().View().VisibleBranches().size();
    // A change notice for a working must not add it to the visible list again; the count stays as
    // it was.
    doc->State().NotifyBranchChanged(w);
    EXPECT_EQ(Form().View().VisibleBranches().size(), visible);
}

TEST_F(SchemaActions, TableCaptionsKeysAndCategories)
{
    struct TRow {
        const char* name;
        const char* caption;
        const char* key;
    } expected[] = {
        {"ActSavePicture", "Экспорт...", "Ctrl+Shift+S"},
        {"ActPrintShema", "Печать...", "Ctrl+P"},
        {"ActRefresh", "Восстановить...", "F5"},
        {"ActOptions", "Настройки...", "Ctrl+O"},
        {"ActFind", "Найти...", "Ctrl+F"},
        {"ActArrow", "Манипулирование", "F3"},
        {"ActMove", "Перенос", "F4"},
        {"ActIncScale", "Увеличить", ""},
        {"ActDecScale", "Уменьшить", ""},
        {"ActIncScaleAuto", "Увеличить", ""},
        {"ActDecScaleAuto", "Уменьшить", ""},
        {"ActPageScale", "Схема целиком", ""},
        {"ActPreviousScale", "Предыдущий", ""},
        {"ActSelectionScale", "По выделению", ""},
        {"ActTextBlock", "Текстовый блок", ""},
        {"ActUpdateUzel", "Восстановить", ""},
        {"ActEditor", "Редактор", "F2"},
        {"ActSelectAll", "Выделить все", ""},
        {"ActShowHideNumUz", "Показать/убрать номер узла", ""},
        {"ActShowHideResUz", "Показать/убрать результат в узле", ""},
        {"ActShowHideNumBr", "Показать/убрать номер ветви", ""},
        {"ActShowHideResBr", "Показать/убрать результат в ветви", ""},
        {"ActShowHideDevRes", "Показать/убрать результат в устройстве", ""},
        {"ActFront", "Перенести на передний план", "Ctrl+C"},
        {"ActBack", "Перенести на задний план", "Ctrl+B"},
        {"ActForward", "Перенести на позицию вперед", "Ctrl+Shift+C"},
        {"ActBackvard", "Перенести на позицию назад", "Ctrl+Shift+B"},
        {"ActStandartColors", "Стандартная", ""},
        {"ActLayerColors", "По пластам", "Ctrl+Shift+L"},
        {"ActColorsFromP", "По давлениям", "Ctrl+Shift+H"},
        {"ActColorsPLF", "По позициям ПЛА", "Ctrl+Shift+P"},
        {"ActBranchNapr", "Направление ветви", "Ctrl+N"},
        {"ActThickBranch", "Толстая ветвь", "F6"},
        {"ActGrid", "Cетка", "F8"},
        {"ActTextBlocksVisible", "Текстовые блоки", ""},
        {"ActShemaPanel", "Панель \"Схема\"", ""},
        {"ActEditPanel", "Панель \"Правка\"", ""},
        {"ActViewPanel", "Панель \"Вид\"", ""},
        {"ActScalePanel", "Панель \"Масштабирование\"", ""},
        {"ActWindowPanel", "Панель \"Окно\"", ""},
        {"ActMinePanel", "Панель \"Шахта\"", ""},
        {"ActNoPanels", "Убрать все панели", ""},
        {"ActAllPanels", "Показать все панели", ""},
        {"ActUzelsNum", "Номера узлов", "Ctrl+U"},
        {"ActBrNum", "Номера ветвей", "Ctrl+R"},
        {"ActLen", "Длины ветвей", ""},
        {"ActAngle", "Углы наклона ветвей", ""},
        {"ActComment", "Комментарии", "Ctrl+D"},
        {"ActDevNums", "Номера устройств", ""},
        {"ActDevModels", "Модели устройств", ""},
        {"ActDevParams", "Параметры устройств", ""},
        {"ActDevPPZ", "Номера ППЗ устройств", ""},
        {"ActResults", "Результаты расчета", ""},
        {"ActQ", "Расход, м3/ч", ""},
        {"ActV", "Скорость, м/с", ""},
        {"ActR", "Сопротивление, с2/м5", ""},
        {"Act100i", "Гидравлический уклон, м вод.ст", ""},
        {"ActDP", "Перепад давлений, м", ""},
        {"ActDZ", "Перепад высот, м", ""},
        {"ActH", "Потери напора, м", ""},
        {"ActH1H2", "Давление в узлах, м", ""},
        {"ActManometer", "Манометр, м", ""},
        {"ActZ", "Высотная отметка, м", ""},
        {"ActNo", "Скрыть все", ""},
        {"ActAll", "Показать все", ""},
        {"ActPipe", "Трубопровод", ""},
        {"ActFirePipe", "Пожаро-оросительный трубопровод", ""},
        {"ActWaterPipe", "Водоотливный трубопровод", ""},
        {"ActAirPipe", "Воздухопровод", ""},
        {"ActDegazPipe", "Дегазационный трубопровод", ""},
        {"ActNonePipe", "Не показывать", ""},
        {"ActDevices", "Устройства", "Ctrl+M"},
        {"ActOnlyDuct", "Только трубы", ""},
        {"ActQArrow", "Направление воды", "Ctrl+Q"},
        {"ActAirNapr", "Направление движения воздуха", ""},
        {"ActBranchUzProperties", "Свойства...", "Ctrl+J"},
        {"ActToMainWindow", "Главное окно", "F7"},
        {"ActInfoWindow", "Панель информации", "Ctrl+I"},
        {"ActLegend", "Легенда", ""},
        {"ActMap", "Карта", "Ctrl+K"},
        {"ActDevicesWindow", "Оборудование...", ""},
        {"ActEditPipe", "Трубопровод...", ""},
        {"ActDevProp", "Изменить...", ""},
        {"ActHelpTechno", "Справка по технологичсекой схеме", ""},
        {"ActTBProp", "Свойства...", ""},
        {"ActTBDelete", "Удалить", ""},
        {"ActTBReset", "Восстановить", ""},
    };
    // The table has exactly one row per enum value, checked in enum order.
    ASSERT_EQ(size_t(TSchemaAction::Count), std::size(expected));
    std::vector<const TSchemaActionRow*> table;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TSchemaActionRow& row = Actions().Row(TSchemaAction(i));
        table.push_back(&row);
        // Each row's name, caption and key text are compared against the expected row at the same
        // index.
        EXPECT_STREQ(row.Name, expected[i].name);
        EXPECT_EQ(QString::fromUtf8(row.Caption), QString::fromUtf8(expected[i].caption)) << row.Name;
        EXPECT_STREQ(row.Keys, expected[i].key) << row.Name;
        // What a row stands for is in its rule and its effect, not in a number.
        EXPECT_EQ(row.Tag, 0) << row.Name;
        // Every hint has its short and its long text.
        EXPECT_EQ(QString::fromUtf8(row.Hint).count(u'|'), 1) << row.Name;
    }
    // Only the export owns Ctrl+Shift+S; the standard colouring shows it.
    EXPECT_STREQ(Actions().Row(TSchemaAction::StandartColors).ShownKey, "Ctrl+Shift+S");

    // Each category with the names allowed in it. A row with no category is skipped; a row with a
    // category that isn't listed stops the test.
    const std::map<QString, std::set<QString>> categories = {
        {QStringLiteral("Работа со схемой"),
         {"ActArrow", "ActMove", "ActIncScale", "ActDecScale", "ActIncScaleAuto", "ActDecScaleAuto",
          "ActPageScale", "ActPreviousScale", "ActSelectionScale", "ActTextBlock", "ActUpdateUzel"}},
        {QStringLiteral("Правка"),
         {"ActEditor", "ActSelectAll", "ActShowHideNumUz", "ActShowHideResUz", "ActShowHideNumBr",
          "ActShowHideResBr", "ActShowHideDevRes", "ActFront", "ActBack", "ActForward", "ActBackvard"}},
        {QStringLiteral("Вид"), {"ActBranchNapr", "ActThickBranch", "ActGrid", "ActTextBlocksVisible"}},
        {QStringLiteral("Вид/Цветовая подсветка"),
         {"ActStandartColors", "ActLayerColors", "ActColorsFromP", "ActColorsPLF"}},
        {QStringLiteral("Вид/Панели инстр"),
         {"ActShemaPanel", "ActEditPanel", "ActViewPanel", "ActScalePanel", "ActWindowPanel", "ActMinePanel",
          "ActNoPanels", "ActAllPanels"}},
        {QStringLiteral("Шахта/Инфо о ветви"),
         {"ActUzelsNum", "ActBrNum", "ActLen", "ActAngle", "ActComment"}},
        {QStringLiteral("Шахта/Инфо об устройствах"),
         {"ActDevNums", "ActDevModels", "ActDevParams", "ActDevPPZ"}},
        {QStringLiteral("Шахта/Результаты"),
         {"ActResults", "ActQ", "ActV", "ActR", "Act100i", "ActDP", "ActDZ", "ActH", "ActH1H2",
          "ActManometer", "ActZ", "ActNo", "ActAll"}},
        {QStringLiteral("Шахта/Трубопровод"),
         {"ActPipe", "ActFirePipe", "ActWaterPipe", "ActAirPipe", "ActDegazPipe", "ActNonePipe"}},
        {QStringLiteral("Шахта"),
         {"ActDevices", "ActOnlyDuct", "ActQArrow", "ActAirNapr", "ActBranchUzProperties"}},
        {QStringLiteral("Схема"), {"ActSavePicture", "ActPrintShema", "ActRefresh", "ActOptions", "ActFind"}},
        {QStringLiteral("Окно"),
         {"ActToMainWindow", "ActInfoWindow", "ActLegend", "ActMap", "ActDevicesWindow", "ActEditPipe"}},
    };
    for (const TSchemaActionRow* r : table) {
        const TSchemaActionRow& row = *r;
        const QString category = QString::fromUtf8(row.Category);
        if (category.isEmpty())
            continue;
        ASSERT_TRUE(categories.count(category)) << row.Name;
        // The row's name must be in its own category's set, not only in some category.
        EXPECT_TRUE(categories.at(category).count(QString::fromLatin1(row.Name))) << row.Name;
    }

    // The checkable ones check themselves before their effect runs; a menu
    // shows their check mark.
    std::set<QString> self;
    // Collects the checkable rows. The exact set below fixes which commands carry a check mark in
    // menus.
    for (const TSchemaActionRow* row : table)
        if (row->Checkable)
            self.insert(QString::fromLatin1(row->Name));
    const std::set<QString> expectedSelf = {"ActArrow",
                                            "ActMove",
                                            "ActIncScale",
                                            "ActDecScale",
                                            "ActTextBlock",
                                            "ActEditor",
                                            "ActShowHideNumUz",
                                            "ActShowHideResUz",
                                            "ActShowHideNumBr",
                                            "ActShowHideResBr",
                                            "ActShowHideDevRes",
                                            "ActStandartColors",
                                            "ActLayerColors",
                                            "ActColorsFromP",
                                            "ActColorsPLF",
                                            "ActBranchNapr",
                                            "ActThickBranch",
                                            "ActGrid",
                                            "ActTextBlocksVisible",
                                            "ActShemaPanel",
                                            "ActEditPanel",
                                            "ActViewPanel",
                                            "ActScalePanel",
                                            "ActWindowPanel",
                                            "ActMinePanel",
                                            "ActUzelsNum",
                                            "ActBrNum",
                                            "ActLen",
                                            "ActAngle",
                                            "ActComment",
                                            "ActDevNums",
                                            "ActDevModels",
                                            "ActDevParams",
                                            "ActDevPPZ",
                                            "ActQ",
                                            "ActV",
                                            "ActR",
                                            "Act100i",
                                            "ActDP",
                                            "ActDZ",
                                            "ActH",
                                            "ActH1H2",
                                            "ActManometer",
                                            "ActZ",
                                            "ActFirePipe",
                                            "ActWaterPipe",
                                            "ActAirPipe",
                                            "ActDegazPipe",
                                            "ActNonePipe",
                                            "ActDevices",
                                            "ActOnlyDuct",
                                            "ActQArrow",
                                            "ActAirNapr",
                                            "ActInfoWindow",
                                            "ActMap"};
    EXPECT_EQ(self, expectedSelf);
}

// Calls each rule directly on a handmade state. checked -1 means the rule gives no check mark; an
// empty caption means it leaves the caption alone.
TEST_F(SchemaActions, RulesEnableCheckAndCaption)
{
    using S = TSchemaCommandState;
    using A = TSchemaAction;
    struct TCase {
        const char* what;
        TSchemaAction action;
        std::function<void(S&)> set;
        bool enabled;
        // -1 means Checked holds no value; 0 and 1 mean unchecked and checked.
        int checked; // -1: the rule leaves the check mark
        const char* caption; // "": the caption stays
    } cases[] = {
        {"no working", A::ShowHideResBr, [](S&) {}, false, 0, "Показать результат в ветви"},
        {"working, no values shown", A::ShowHideResBr, [](S& s) { s.HasWorking = true; }, false, 0,
         "Показать результат в ветви"},
        {"working with its result", A::ShowHideResBr,
         [](S& s) { s.HasWorking = s.UzelResultsShown = s.WorkingResultShown = true; }, true, 1,
         "Убрать результат в ветви"},
        {"working numbers off", A::ShowHideNumBr,
         [](S& s) {
             s.HasWorking = true;
             // Going by these cases, a VisibleObjects of 1 leaves the number command disabled
             // while 2 enables it, so the working-info flag is the one 2 carries.
             s.Params.VisibleObjects = 1;
         },
         false, 1, "Убрать номер ветви"},
        {"working number hidden", A::ShowHideNumBr,
         [](S& s) {
             s.HasWorking = s.WorkingLabelHidden = true;
             s.Params.VisibleObjects = 2;
         },
         true, 0, "Показать номер ветви"},
        {"node number shown", A::ShowHideNumUz, [](S& s) { s.HasNode = true; }, true, 1, "Убрать номер узла"},
        {"node numbers off", A::ShowHideNumUz,
         [](S& s) {
             s.HasNode = true;
             // With no visible objects, the node-number command is disabled even with a node
             // current, while the check mark still says the number is shown.
             s.Params.VisibleObjects = 0;
         },
         false, 1, "Убрать номер узла"},
        {"node without values", A::ShowHideResUz, [](S& s) { s.HasNode = true; }, false, 0,
         "Показать результат в узле"},
        {"node result shown", A::ShowHideResUz,
         [](S& s) { s.HasNode = s.UzelResultsShown = s.NodeResultShown = true; }, true, 1,
         "Убрать результат в узле"},
        {"device without results", A::ShowHideDevRes, [](S& s) { s.HasDevice = s.UzelResultsShown = true; },
         false, 1, "Убрать результат в устройстве"},
        {"device label hidden", A::ShowHideDevRes,
         [](S& s) { s.HasDevice = s.UzelResultsShown = s.HasResults = s.DeviceLabelHidden = true; }, true, 0,
         "Показать результат в устройстве"},
        {"lengths shown", A::Len,
         [](S& s) {
             // 3 carries both flags. BranchInfo 1 selects lengths, so Len is checked and BrNum is
             // not.
             s.Params.VisibleObjects = 3;
             s.Params.BranchInfo = 1;
         },
         true, 1, ""},
        {"numbers while lengths", A::BrNum,
         [](S& s) {
             s.Params.VisibleObjects = 3;
             s.Params.BranchInfo = 1;
         },
         true, 0, ""},
        {"lengths while info off", A::Len, [](S& s) { s.Params.BranchInfo = 1; }, true, 0, ""},
        {"properties, nothing current", A::BranchUzProperties, [](S&) {}, false, -1, ""},
        {"properties of a node", A::BranchUzProperties, [](S& s) { s.HasNode = true; }, true, -1, ""},
        {"pipe editor needs a working", A::EditPipe, [](S& s) { s.HasNode = true; }, false, -1, ""},
        {"fit ignores the working", A::PageScale, [](S&) {}, true, -1, ""},
        {"map open", A::Map, [](S& s) { s.MapShown = true; }, true, 1, ""},
        {"zoom tool", A::IncScale, [](S& s) { s.Tool = TSchemaToolKind::ZoomIn; }, true, 1, ""},
        {"arrow off while panning", A::Arrow, [](S& s) { s.Tool = TSchemaToolKind::Pan; }, true, 0, ""},
        {"pan tool", A::Move, [](S& s) { s.Tool = TSchemaToolKind::Pan; }, true, 1, ""},
        {"zoom-out tool", A::DecScale, [](S& s) { s.Tool = TSchemaToolKind::ZoomOut; }, true, 1, ""},
        {"text block without editor", A::TextBlock, [](S& s) { s.Tool = TSchemaToolKind::TextBlock; }, false, 1, ""},
        {"text block in editor", A::TextBlock, [](S& s) { s.Editor = true; }, true, 0, ""},
        {"info panel hidden", A::InfoWindow, [](S& s) { s.InfoPanelVisible = false; }, true, 0, ""},
        {"devices without pipe, kept as stored", A::Devices, [](S& s) { s.PipeKind = -1; }, false, 1, ""},
        {"devices off as stored", A::Devices, [](S& s) { s.Params.DevVisible = false; }, true, 0, ""},
        {"only pipes on degassing", A::OnlyDuct, [](S& s) { s.PipeKind = 3; }, true, 0, ""},
        {"only pipes as the settings have it", A::OnlyDuct, [](S& s) { s.Params.OnlyDuct = true; }, true, 1, ""},
        {"grid as the settings have it", A::Grid, [](S& s) { s.Params.GridVisible = true; }, true, 1, ""},
        {"thick workings unchecked", A::ThickBranch, [](S&) {}, true, 0, ""},
        {"node numbers as the settings have it", A::UzelsNum, 
         [](S& s) { s.Params.VisibleObjects = TParams2D::VisibleUzelNumbers; }, true, 1,
         ""},
        {"water direction without results", A::QArrow, [](S&) {}, false, -1, ""},
        {"device numbers", A::DevNums, [](S& s) { s.Params.DevInfo = 1; }, true, 1, ""},
        {"device numbers, devices off", A::DevNums,
         [](S& s) {
             // Device numbers need devices shown: with them off, the command is disabled and
             // unchecked even though DevInfo asks for numbers.
             s.Params.DevInfo = 1;
             s.Params.DevVisible = false;
         },
         false, 0, ""},
        {"flow without results", A::Q, [](S&) {}, false, 0, ""},
        {"node pressure without results", A::H1H2, [](S&) {}, false, 0, ""},
        {"flow with results", A::Q, [](S& s) { s.HasResults = true; }, true, -1, ""},
        {"flow on degassing", A::Q,
         [](S& s) {
             // Flow needs results and a pipe other than degassing (kind 3).
             s.HasResults = true;
             s.PipeKind = 3;
         },
         false, 0, ""},
        {"manometer always", A::Manometer, [](S&) {}, true, -1, ""},
        {"show all always", A::All, [](S&) {}, true, -1, ""},
        {"seam colouring without seams", A::LayerColors, [](S& s) { s.Params.ColorPaint = 1; }, false, 0, ""},
        {"seam colouring", A::LayerColors,
         [](S& s) {
             // Seam colouring is enabled and checked only when the mine has seams and ColorPaint
             // is 1.
             s.Params.ColorPaint = 1;
             s.MineHasSeams = true;
         },
         true, 1, ""},
        {"plan colouring without positions", A::ColorsPLF, [](S& s) { s.MineHasSeams = true; }, false, 0, ""},
        {"plan colouring", A::ColorsPLF,
         [](S& s) {
             // Plan colouring needs plan positions and is checked at ColorPaint 3.
             s.MineHasPLF = true;
             s.Params.ColorPaint = 3;
         },
         true, 1, ""},
        {"pressure colouring never", A::ColorsFromP, [](S& s) { s.Params.ColorPaint = 2; }, false, 0, ""},
        {"standard colouring", A::StandartColors, [](S&) {}, true, 1, ""},
        {"pipe kind drainage", A::WaterPipe, [](S& s) { s.PipeKind = 1; }, true, 1, ""},
        {"no pipe", A::NonePipe, [](S& s) { s.PipeKind = -1; }, true, 1, ""},
        {"fire pipe while none", A::FirePipe, [](S& s) { s.PipeKind = -1; }, true, 0, ""},
        {"toolbar hidden", A::ViewPanel, [](S& s) { s.ToolBarVisible[2] = false; }, true, 0, ""},
        {"toolbar shown", A::MinePanel, [](S&) {}, true, 1, ""},
        {"all panels never checked", A::AllPanels, [](S&) {}, true, 0, ""},
        {"z-order needs the editor", A::Front, [](S& s) { s.HasDocument = s.SelectionHasWorking = true; },
         false, -1, ""},
        {"z-order", A::Backvard, [](S& s) { s.HasDocument = s.SelectionHasWorking = s.Editor = true; }, true,
         -1, ""},
        {"z-order without a working", A::Back, [](S& s) { s.HasDocument = s.Editor = true; }, false, -1, ""},
        {"editor keeps its own check", A::Editor, [](S&) {}, true, -1, ""},
        {"export not captioned by Tag 15", A::SavePicture, [](S& s) { s.HasNode = true; }, true, -1, ""},
    };
    for (const TCase& c : cases) {
        // Each case starts from a default state and changes only what its set lambda names.
        S s;
        c.set(s);
        const TSchemaActionRow& row = Actions().Row(c.action);
        // Tag is passed as the window passes it; the table test requires it to be 0 in every row.
        const TActionState u = row.Rule(s, row.Tag);
        EXPECT_EQ(u.Enabled, c.enabled) << c.what;
        EXPECT_EQ(u.Checked.has_value(), c.checked >= 0) << c.what;
        // The value is compared only when the case expects one and the rule gave one. A missing
        // value already failed the check before.
        if (c.checked >= 0 && u.Checked) {
            EXPECT_EQ(*u.Checked, c.checked == 1) << c.what;
        }
        // An absent caption and an empty one compare alike here, so "" covers both.
        EXPECT_EQ(u.Text.value_or(QString()), QString::fromUtf8(c.caption)) << c.what;
    }
}

// Every row has a rule, and the rules give the states they always gave on
// five snapshots of the window: an empty one, one with nearly everything,
// one with nearly nothing, degassing with results, air with the zoom-out.
TEST_F(SchemaActions, EveryRowHasItsRuleAndTheStatesItGave)
{
    using St = TSchemaCommandState;
    // Five states, one per column of the expected strings below, in the order of the states array.
    St empty;
    empty.Params.VisibleObjects = 0;
    empty.Params.TextBlockVisible = false;
    St rich;
    rich.HasDocument = rich.HasResults = rich.MineHasSeams = rich.MineHasPLF = true;
    rich.SelectionHasWorking = rich.Editor = true;
    rich.Tool = TSchemaToolKind::TextBlock;
    rich.PipeKind = 1;
    rich.MapShown = true;
    rich.InfoPanelVisible = false;
    rich.PartResultsShown = rich.UzelResultsShown = true;
    rich.Params.VisibleObjects = 3;
    rich.Params.BranchInfo = 1;
    rich.Params.DevInfo = 3;
    rich.Params.ColorPaint = 3;
    rich.Params.VisibleObjects |= TParams2D::VisibleComments;
    rich.Params.BranchArrowVisible = rich.Params.GridVisible = rich.Params.QArrow = true;
    rich.Params.OnlyDuct = true;
    rich.HasWorking = rich.WorkingResultShown = true;
    rich.HasNode = rich.NodeLabelHidden = true;
    rich.HasDevice = true;
    // Two toolbars are hidden, so EditPanel and WindowPanel are unchecked in this snapshot:
    // "10011" has 0 in the second place.
    rich.ToolBarVisible[int(TSchemaToolBar::Edit)] = rich.ToolBarVisible[int(TSchemaToolBar::Window)] = false;
    St bare;
    bare.HasDocument = bare.MineHasSeams = true;
    bare.Tool = TSchemaToolKind::Pan;
    bare.PipeKind = -1;
    bare.Params.DevVisible = false;
    bare.Params.VisibleObjects = 0;
    bare.Params.BranchInfo = 2;
    bare.Params.DevInfo = 1;
    bare.Params.ColorPaint = 1;
    bare.Params.ThickBranch = false;
    bare.Params.TextBlockVisible = false;
    bare.HasWorking = bare.WorkingLabelHidden = true;
    bare.HasDevice = bare.DeviceLabelHidden = true;
    // Hides every toolbar from Edit up to the panel count, leaving File shown, so ShemaPanel stays
    // checked in all five snapshots.
    for (int i = int(TSchemaToolBar::Edit); i < SchemaPanelCount; ++i)
        bare.ToolBarVisible[i] = false;
    St degassing;
    degassing.HasDocument = degassing.HasResults = true;
    degassing.PipeKind = 3;
    degassing.Tool = TSchemaToolKind::ZoomIn;
    degassing.Params.VisibleObjects = 2;
    degassing.Params.TextBlockVisible = false;
    degassing.Params.BranchInfo = 2;
    degassing.Params.ColorPaint = 2;
    degassing.Params.DevInfo = 4;
    degassing.HasNode = degassing.NodeResultShown = degassing.UzelResultsShown = true;
    St air;
    air.HasDocument = air.HasResults = air.SelectionHasWorking = true;
    air.Tool = TSchemaToolKind::ZoomOut;
    air.PipeKind = 2;
    air.Params.DevInfo = 2;
    air.Params.VisibleObjects = TParams2D::VisibleBranchInfo;
    air.Params.TextBlockVisible = false;
    air.HasWorking = true;
    air.PartResultsShown = true;
    // Column k of each string refers to states[k]. ActQ "01001" means enabled only in rich and
    // air, the two with results and no degassing pipe.
    const St* states[] = {&empty, &rich, &bare, &degassing, &air};
    // Per row, for each snapshot: enabled ('1'), and checked ('1'), not
    // ('0') or left as it is ('-').
    const struct {
        const char* name;
        const char* enabled;
        const char* checked;
    } expected[] = {
        {"ActSavePicture", "11111", "-----"},
        {"ActPrintShema", "11111", "-----"},
        {"ActRefresh", "11111", "-----"},
        {"ActOptions", "11111", "-----"},
        {"ActFind", "11111", "-----"},
        {"ActArrow", "11111", "10000"},
        {"ActMove", "11111", "00100"},
        {"ActIncScale", "11111", "00010"},
        {"ActDecScale", "11111", "00001"},
        {"ActIncScaleAuto", "11111", "-----"},
        {"ActDecScaleAuto", "11111", "-----"},
        {"ActPageScale", "11111", "-----"},
        {"ActPreviousScale", "11111", "-----"},
        {"ActSelectionScale", "11111", "-----"},
        {"ActTextBlock", "01000", "01000"},
        {"ActUpdateUzel", "11111", "-----"},
        {"ActEditor", "11111", "-----"},
        {"ActSelectAll", "11111", "-----"},
        {"ActShowHideNumUz", "01000", "00010"},
        {"ActShowHideResUz", "01010", "00010"},
        {"ActShowHideNumBr", "01001", "01001"},
        {"ActShowHideResBr", "01001", "01000"},
        {"ActShowHideDevRes", "01000", "01000"},
        {"ActFront", "01000", "-----"},
        {"ActBack", "01000", "-----"},
        {"ActForward", "01000", "-----"},
        {"ActBackvard", "01000", "-----"},
        {"ActStandartColors", "11111", "10001"},
        {"ActLayerColors", "01100", "00100"},
        {"ActColorsFromP", "01011", "00010"},
        {"ActColorsPLF", "01000", "01000"},
        {"ActBranchNapr", "11111", "01000"},
        {"ActThickBranch", "11111", "00100"},
        {"ActGrid", "11111", "01000"},
        {"ActTextBlocksVisible", "11111", "01000"},
        {"ActShemaPanel", "11111", "11111"},
        {"ActEditPanel", "11111", "10011"},
        {"ActViewPanel", "11111", "11011"},
        {"ActScalePanel", "11111", "11011"},
        {"ActWindowPanel", "11111", "10011"},
        {"ActMinePanel", "11111", "11011"},
        {"ActNoPanels", "11111", "00000"},
        {"ActAllPanels", "11111", "00000"},
        {"ActUzelsNum", "11111", "01000"},
        {"ActBrNum", "11111", "00001"},
        {"ActLen", "11111", "01000"},
        {"ActAngle", "11111", "00010"},
        {"ActComment", "11111", "01000"},
        {"ActDevNums", "11011", "00000"},
        {"ActDevModels", "11011", "00001"},
        {"ActDevParams", "11011", "01000"},
        {"ActDevPPZ", "11011", "00010"},
        {"ActResults", "11111", "-----"},
        {"ActQ", "01001", "0-00-"},
        {"ActV", "01001", "0-00-"},
        {"ActR", "01001", "0-00-"},
        {"Act100i", "01001", "0-00-"},
        {"ActDP", "01001", "0-00-"},
        {"ActDZ", "01001", "0-00-"},
        {"ActH", "01001", "0-00-"},
        {"ActH1H2", "01001", "0-00-"},
        {"ActManometer", "11111", "-----"},
        {"ActZ", "11111", "-----"},
        {"ActNo", "11111", "-----"},
        {"ActAll", "11111", "-----"},
        {"ActPipe", "11111", "-----"},
        {"ActFirePipe", "11111", "10000"},
        {"ActWaterPipe", "11111", "01000"},
        {"ActAirPipe", "11111", "00001"},
        {"ActDegazPipe", "11111", "00010"},
        {"ActNonePipe", "11111", "00100"},
        {"ActDevices", "11011", "11011"},
        {"ActOnlyDuct", "11011", "01000"},
        {"ActQArrow", "01001", "-----"},
        {"ActAirNapr", "11111", "01000"},
        {"ActBranchUzProperties", "01111", "-----"},
        {"ActToMainWindow", "11111", "-----"},
        {"ActInfoWindow", "11111", "10111"},
        {"ActLegend", "11111", "-----"},
        {"ActMap", "11111", "01000"},
        {"ActDevicesWindow", "11111", "-----"},
        {"ActEditPipe", "01101", "-----"},
        {"ActDevProp", "11111", "-----"},
        {"ActHelpTechno", "11111", "-----"},
        {"ActTBProp", "11111", "-----"},
        {"ActTBDelete", "11111", "-----"},
        {"ActTBReset", "11111", "-----"},
    };
    ASSERT_EQ(std::size(expected), size_t(TSchemaAction::Count));
    // Rows are walked in enum order, and the name check stops the test at the first row out of
    // place.
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TSchemaActionRow& row = Actions().Row(TSchemaAction(i));
        ASSERT_STREQ(row.Name, expected[i].name);
        // A row without a rule stops the test, since calling an empty std::function would throw.
        ASSERT_TRUE(bool(row.Rule)) << row.Name;
        for (size_t k = 0; k < std::size(states); ++k) {
            const TActionState u = row.Rule(*states[k], row.Tag);
            EXPECT_EQ(u.Enabled, expected[i].enabled[k] == '1') << row.Name << " in snapshot " << k;
            // An absent check mark becomes '-'. For example ActQ in rich gives '-', so the window
            // keeps whatever mark it had.
            const char checked = !u.Checked ? '-' : *u.Checked ? '1' : '0';
            EXPECT_EQ(checked, expected[i].checked[k]) << row.Name << " in snapshot " << k;
        }
    }
}

} // namespace
