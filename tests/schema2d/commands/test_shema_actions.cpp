// The schema window's commands on a sample mine in a real frame: the menus
// in order, the toggles and what they leave in the display settings, the
// zoom commands, pipe kind, results, drop-downs, select all, restore, text
// blocks, the export key and the print hand-off.
#include "tests/schema2d/window/Shema2DFixture.h"

#include "tests/app/support/ModalSupport.h"

#include "app/frame/Libraries.h"
#include "model/base/Numbers.h"
#include "model/mine/Device.h"
#include "model/mine/MineLists.h"
#include "model/mine/TextBlock2D.h"
#include "schema2d/commands/SchemaPrinting.h"
#include "schema2d/commands/ShemaActions.h"
#include "schema2d/dialogs/SelectUnit.h"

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
#include <QToolButton>

namespace {

// Printing double: each call only counts the hand-off, and PrintSchema keeps the last extents it
// received so PrintHandOffAndLegend can compare them with the view's own measurements.
struct TFakeSchemaPrinting : ISchemaPrinting {
    void PrintSchema(TShema2DForm&, const TSchemaPrintExtents& e) override
    {
        ++Prints;
        Extents = e;
    }
    void ShowLegend(TShema2DForm&) override { ++Legends; }
    // Counters start at zero for every test, because gtest builds a fresh fixture, and with it a
    // fresh double, for each TEST_F.
    int Prints = 0;
    int Legends = 0;
    TSchemaPrintExtents Extents;
};

// What the schema asks of the editors.
struct TRecordingEditors : IEditors {
    // Each override appends one line naming the call and, where there is one, the object's number.
    // A single QStringList comparison in EditorsForTheCurrentObjects then checks both the order of
    // calls and their targets.
    void EditPipe(TMainForm&, IFrameDocument&) override { Calls << QStringLiteral("EditPipe"); }
    void BindPipeEditor(TChildForm&, TBranch* w) override
    {
        // A null working is recorded as number 0, so a pipe editor bound without a current working
        // still leaves a readable entry.
        Calls << QStringLiteral("BindPipeEditor %1").arg(w ? w->Number() : 0);
    }
    void AllDevices(TMainForm&, IFrameDocument&) override { Calls << QStringLiteral("AllDevices"); }
    void AllDevicesFor(TChildForm&, const std::vector<TDevice*>& devices) override
    {
        Calls << QStringLiteral("AllDevicesFor %1").arg(devices.size());
    }
    void ShowDeviceEditor(TChildForm&, TDevice& d) override
    {
        Calls << QStringLiteral("ShowDeviceEditor %1").arg(d.Number());
    }
    // Unlike BindPipeEditor, this and ShowBranchProps dereference the pointer, so they assume the
    // schema passes a real object.
    void ShowUzelProps(const TUzel* u) override
    {
        Calls << QStringLiteral("ShowUzelProps %1").arg(u->Number());
    }
    void ShowBranchProps(TChildForm&, TBranch* w) override
    {
        Calls << QStringLiteral("ShowBranchProps %1").arg(w->Number());
    }
    QStringList Calls;
};

// The fixture opens the sample mine with 40 workings, a count that SelectAllByChoice and
// RestoreDialogAndItsChoices compare against. It gives the window a fixed size and paints it once,
// so hit tests run on a laid-out schema.
class ShemaActions : public TShema2DFixture {
protected:
    void SetUp() override
    {
        // The recording doubles are wired into the schema library before the base SetUp runs.
        // Anything that setup builds from schema therefore already reaches the fakes.
        libraries.Editors = &editors;
        schema = TSchema2DLibrary(TShema2DServices{&messages, &libraries, &printing});
        TShema2DFixture::SetUp();
        doc = Open(QStringLiteral("Команды.tnv"), 40);
        F7();
        // The fixed size bounds the area that Where scans. processEvents lets the resize land
        // before the forced repaint, and the second call flushes whatever the paint posted.
        Form().resize(1000, 700);
        QApplication::processEvents();
        Form().ShemaBox()->repaint();
        QApplication::processEvents();
    }
    TShemaActions& Actions() { return Form().Actions(); }
    // Looks an action up by object name. A missing name records a non-fatal failure that carries
    // the name, and the result is still returned to the caller.
    QAction* Act(const char* name)
    {
        QAction* a = Actions().Action(QString::fromLatin1(name));
        EXPECT_TRUE(a) << name;
        return a;
    }
    // Triggered after the rules ran, as the user finds the action.
    void Fire(const char* name)
    {
        // The enable and check rules run before the trigger, so the command sees the same state
        // the user would. They run again afterwards, so the checks that follow read states that
        // already reflect the command.
        Actions().UpdateActions();
        Act(name)->trigger();
        Actions().UpdateActions();
    }
    // Renders a menu as a list that can be compared: "-" for a separator, the object name when one
    // is set, and otherwise the visible text, as for submenus and the plain exit item.
    static QStringList Items(const QMenu* menu)
    {
        QStringList items;
        for (const QAction* a : menu->actions())
            items << (a->isSeparator()            ? QStringLiteral("-")
                      : a->objectName().isEmpty() ? a->text()
                                                  : a->objectName());
        return items;
    }
    // Scans the schema widget row by row on a 3-pixel grid, keeping 10 pixels from each edge, and
    // returns the first point whose hit test satisfies wanted. On a 1000-pixel-wide box, x runs
    // 10, 13, … up to 988. With no match it records a failure and returns a null QPoint.
    QPoint Where(const std::function<bool(const TSchemaHit&)>& wanted)
    {
        QWidget* box = Form().ShemaBox();
        for (int y = 10; y < box->height() - 10; y += 3)
            for (int x = 10; x < box->width() - 10; x += 3) {
                TSchemaHit h;
                Form().FindObjectAt(QPoint(x, y), false, h);
                if (wanted(h))
                    return QPoint(x, y);
            }
        ADD_FAILURE() << "nothing of the kind on the schema";
        return {};
    }
    void Click(const QPoint& p)
    {
        QWidget* box = Form().ShemaBox();
        // Sends a press and then a release straight to the widget. The press carries LeftButton in
        // its buttons and the release carries none, as in a real click. sendEvent is synchronous,
        // so the click's effects are visible on return.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, box->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(box, &e);
        }
    }
    void ClickWorking()
    {
        // Aims at a working's line rather than its label. ClickNode likewise avoids number and
        // result labels, so the click makes the node itself current.
        Click(Where([](const TSchemaHit& h) { return h.Branch && !h.BranchLabel; }));
    }
    void ClickNode()
    {
        Click(Where([](const TSchemaHit& h) { return h.Node && !h.NodeLabel && !h.ResultLabel; }));
    }
    TParams2D& P() { return params.Params; }

    TFakeSchemaPrinting printing;
    TRecordingEditors editors;
    TLibraries libraries;
    TChildForm* doc = nullptr;
};

// Every main menu, submenu, context menu and drop-down is compared item for item, separators
// included, so any reordering or missing entry fails.
TEST_F(ShemaActions, MenusAndContextMenusInOrder)
{
    using L = QStringList;
    EXPECT_EQ(Items(Form().MainMenu("mnuShema")), (L{"actFileSave", "ActSavePicture", "ActPrintShema", "-",
                                                     "ActRefresh", "ActOptions", "ActFind", "-", "Выход"}));
    EXPECT_EQ(Items(Form().MainMenu("mnuEdit")),
              (L{"ActEditor", "ActSelectAll", "-", "ActShowHideNumUz", "ActShowHideResUz", "ActShowHideNumBr",
                 "ActShowHideResBr", "-", "ActFront", "ActForward", "ActBackvard", "ActBack"}));
    QMenu* view = Form().MainMenu("mnuView");
    EXPECT_EQ(Items(view),
              (L{"&Цветовая подсветка", "Пласты", "Позиции ПЛА", "-", "ActBranchNapr", "ActThickBranch",
                 "ActGrid", "ActTextBlocksVisible", "-", "&Панели инструментов"}));
    EXPECT_EQ(Items(view->findChild<QMenu*>("ItemColors")),
              (L{"ActStandartColors", "-", "ActLayerColors", "ActColorsPLF", "ActColorsFromP"}));
    const L panels = {"ActAllPanels",  "ActNoPanels",    "-",
                      "ActShemaPanel", "ActEditPanel",   "ActViewPanel",
                      "ActScalePanel", "ActWindowPanel", "ActMinePanel"};
    EXPECT_EQ(Items(view->findChild<QMenu*>("ItemPanels")), panels);
    QMenu* mine = Form().MainMenu("mnuMine");
    EXPECT_EQ(Items(mine), (L{"Информация об участках шахты", "Результаты расчета", "-", "Трубопровод",
                              "ActDevices", "ActQArrow", "ActAirNapr"}));
    const L info = {"ActUzelsNum", "-", "ActBrNum",   "ActLen",    "ActAngle",     "-",
                    "ActComment",  "-", "ActDevNums", "ActDevPPZ", "ActDevModels", "ActDevParams"};
    EXPECT_EQ(Items(mine->findChild<QMenu*>("ItemInfo")), info);
    EXPECT_EQ(Items(Actions().ResultsSubmenu()),
              (L{"ActAll", "ActNo", "-", "ActQ", "ActV", "ActR", "Act100i", "ActDP", "ActDZ", "ActH", "-",
                 "ActH1H2", "ActManometer"}));
    EXPECT_EQ(Items(mine->findChild<QMenu*>("ItemPipe")),
              (L{"ActFirePipe", "ActWaterPipe", "ActAirPipe", "ActDegazPipe", "-", "ActNonePipe"}));
    EXPECT_EQ(Items(Form().MainMenu("mnuWindow")),
              (L{"ActToMainWindow", "ActInfoWindow", "ActLegend", "ActMap", "-", "ActBranchUzProperties", "-",
                 "ActDevicesWindow", "ActEditPipe"}));
    EXPECT_EQ(Items(Form().MainMenu("mnuHelp")), (L{"ActHelpTechno"}));

    EXPECT_EQ(Items(Form().ContextMenu("ContextMenuBranch")),
              (L{"ActShowHideNumUz", "ActShowHideResUz", "ActShowHideNumBr", "ActShowHideResBr", "-",
                 "actBranchBreak", "ActEditPipe", "-", "ActBranchUzProperties"}));
    EXPECT_EQ(Items(Form().ContextMenu("ContextMenuUzel")),
              (L{"actSurfacedUzel", "-", "ActShowHideNumUz", "ActShowHideResUz", "ActUpdateUzel", "-",
                 "ItemUzelProperties"}));
    // This item is also checked by caption, because Items shows only its object name.
    EXPECT_EQ(Form().ContextMenu("ContextMenuUzel")->actions().last()->text(),
              QStringLiteral("Свойства узла..."));
    EXPECT_EQ(Items(Form().ContextMenu("ContextMenuNumber")), (L{"ItemUpdateNum"}));
    EXPECT_EQ(Items(Form().ContextMenu("ContextMenuDevice")), (L{"ActDevProp", "ActShowHideDevRes"}));
    EXPECT_EQ(Items(Form().ContextMenu("ContextMenuTB")), (L{"ActTBProp", "ActTBDelete", "ActTBReset"}));

    // The toolbar drop-downs differ from the main-menu copies. The results list starts with ActNo
    // and ends with ActZ, and the pipe list puts ActNonePipe first with no separator.
    EXPECT_EQ(Items(Actions().ColoursMenu()),
              (L{"ActStandartColors", "-", "ActLayerColors", "ActColorsPLF", "ActColorsFromP"}));
    EXPECT_EQ(Items(Actions().InfoMenu()), info);
    EXPECT_EQ(Items(Actions().ResultsMenu()),
              (L{"ActNo", "ActAll", "-", "ActQ", "ActV", "ActR", "Act100i", "ActDP", "ActDZ", "ActH", "-",
                 "ActH1H2", "ActManometer", "ActZ"}));
    EXPECT_EQ(Items(Actions().PipeMenu()),
              (L{"ActNonePipe", "ActFirePipe", "ActWaterPipe", "ActAirPipe", "ActDegazPipe"}));
    // CreatePanelsMenu is given no parent, so the test owns the returned menu and unique_ptr
    // deletes it.
    std::unique_ptr<QMenu> popup(Actions().CreatePanelsMenu(nullptr));
    EXPECT_EQ(Items(popup.get()), panels);
    // The colouring and information buttons open their lists on a click.
    EXPECT_EQ(Actions().ColoursButton()->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(Actions().InfoButton()->popupMode(), QToolButton::InstantPopup);
}

TEST_F(ShemaActions, ResultValuesWithoutResults)
{
    // ActNo runs first so ActAll starts from an empty set. With no computed results only the two
    // values below end up checked, and ResultBits must match exactly that outcome.
    Fire("ActNo");
    Fire("ActAll");
    QStringList checked;
    for (const char* n :
         {"ActQ", "ActV", "ActR", "Act100i", "ActDP", "ActDZ", "ActH", "ActH1H2", "ActManometer", "ActZ"})
        if (Act(n)->isChecked())
            checked << QString::fromUtf8(Act(n)->text().toUtf8());
    EXPECT_EQ(checked, (QStringList{"Манометр, м", "Высотная отметка, м"}));
    EXPECT_EQ(Form().ResultBits, 0x300u);
    EXPECT_FALSE(Form().View().PartResultsShown);
    EXPECT_TRUE(Form().View().UzelResultsShown);
    // Tags 30-37 stay disabled, and the results submenu with them.
    EXPECT_FALSE(Act("ActQ")->isEnabled());
    EXPECT_FALSE(Act("ActH1H2")->isEnabled());
    EXPECT_FALSE(Actions().ResultsSubmenu()->isEnabled());
    // ActNo clears every bit, including those ActAll could set without results, and node results
    // disappear with them.
    Fire("ActNo");
    EXPECT_EQ(Form().ResultBits, 0u);
    EXPECT_FALSE(Act("ActManometer")->isChecked());
    EXPECT_FALSE(Form().View().UzelResultsShown);
}

// The working-information items behave like radio buttons inside a toggle. Picking another item
// only switches BranchInfo (0 for numbers, 1 for length) and keeps the flag on. Picking the
// current item again turns the flag off. So BrNum sets on/0, Len sets 1, Len again turns it off,
// and BrNum twice ends off.
TEST_F(ShemaActions, WorkingAndDeviceInformation)
{
    // Only node numbers are visible at the start, so every flag checked below begins in a known
    // state.
    P().VisibleObjects = TParams2D::VisibleUzelNumbers;
    Fire("ActBrNum");
    EXPECT_TRUE(P().VisibleObjects & TParams2D::VisibleBranchInfo);
    EXPECT_EQ(P().BranchInfo, 0);
    EXPECT_TRUE(Act("ActBrNum")->isChecked());
    Fire("ActLen");
    EXPECT_EQ(P().BranchInfo, 1);
    EXPECT_TRUE(Act("ActLen")->isChecked());
    EXPECT_FALSE(Act("ActBrNum")->isChecked());
    Fire("ActLen");
    EXPECT_FALSE(P().VisibleObjects & TParams2D::VisibleBranchInfo);
    EXPECT_FALSE(Act("ActLen")->isChecked());
    Fire("ActBrNum");
    Fire("ActBrNum");
    EXPECT_FALSE(P().VisibleObjects & TParams2D::VisibleBranchInfo);

    // Device numbers follow the same rule: the first trigger sets DevInfo to 1, and the second
    // returns it to 0.
    Fire("ActDevNums");
    EXPECT_EQ(P().DevInfo, 1);
    EXPECT_TRUE(Act("ActDevNums")->isChecked());
    Fire("ActDevNums");
    EXPECT_EQ(P().DevInfo, 0);
    // ActUzelsNum toggles the node-number flag that was set at the start, so here it turns off.
    Fire("ActUzelsNum");
    EXPECT_FALSE(P().VisibleObjects & TParams2D::VisibleUzelNumbers);
    Fire("ActComment");
    EXPECT_TRUE(P().VisibleObjects & TParams2D::VisibleComments);
}

TEST_F(ShemaActions, ViewTogglesFollowTheSettings)
{
    // Checked exactly while workings are lines.
    EXPECT_TRUE(P().ThickBranch);
    // This toggle is inverted: it is checked while ThickBranch is false, that is, while workings
    // are drawn as lines.
    EXPECT_FALSE(Act("ActThickBranch")->isChecked());
    Fire("ActThickBranch");
    EXPECT_FALSE(P().ThickBranch);
    EXPECT_TRUE(Act("ActThickBranch")->isChecked());
    // Member pointers pair each action with the bool it flips, so one loop checks both the flip
    // and that the check mark mirrors the new value.
    const std::pair<const char*, bool TParams2D::*> toggles[] = {
        {"ActGrid", &TParams2D::GridVisible},
        {"ActBranchNapr", &TParams2D::BranchArrowVisible},
        {"ActTextBlocksVisible", &TParams2D::TextBlockVisible},
        {"ActAirNapr", &TParams2D::QArrow},
        {"ActOnlyDuct", &TParams2D::OnlyDuct},
    };
    for (auto [name, field] : toggles) {
        const bool before = P().*field;
        Fire(name);
        EXPECT_EQ(P().*field, !before) << name;
        EXPECT_EQ(Act(name)->isChecked(), P().*field) << name;
    }
    // Settings changed elsewhere show on the next update.
    P().GridVisible = !P().GridVisible;
    P().ThickBranch = !P().ThickBranch;
    Actions().UpdateActions();
    EXPECT_EQ(Act("ActGrid")->isChecked(), P().GridVisible);
    EXPECT_EQ(Act("ActThickBranch")->isChecked(), !P().ThickBranch);
    // Toolbars and the info panel.
    Fire("ActNoPanels");
    for (const char* bar : {"ToolBarFile", "ToolBarMine"})
        EXPECT_FALSE(Form().ToolBar(bar)->isVisibleTo(&Form())) << bar;
    EXPECT_FALSE(Act("ActViewPanel")->isChecked());
    Fire("ActEditPanel");
    EXPECT_TRUE(Form().ToolBar("ToolBarEdit")->isVisibleTo(&Form()));
    // ActAllPanels is a command, not a state: afterwards every panel action is checked, but
    // ActAllPanels itself stays unchecked.
    Fire("ActAllPanels");
    EXPECT_TRUE(Act("ActMinePanel")->isChecked());
    EXPECT_FALSE(Act("ActAllPanels")->isChecked());
    // The info-panel toggle is checked against its starting state. The panel, the saved setting
    // and the check mark must all agree after one trigger.
    const bool info = Form().InfoPanel()->isVisibleTo(&Form());
    Fire("ActInfoWindow");
    EXPECT_EQ(Form().InfoPanel()->isVisibleTo(&Form()), !info);
    EXPECT_EQ(P().InfoPanelVisible, !info);
    EXPECT_EQ(Act("ActInfoWindow")->isChecked(), !info);
}

TEST_F(ShemaActions, PipeKindAndDevices)
{
    // With no pipe, PipeKind is -1 in both the form and the settings. Devices are hidden, their
    // toggle is unchecked and disabled, and device-number information is disabled.
    Fire("ActNonePipe");
    EXPECT_EQ(Form().PipeKind, -1);
    EXPECT_EQ(P().PipeIndex, -1);
    EXPECT_FALSE(P().DevVisible);
    EXPECT_FALSE(Act("ActDevices")->isChecked());
    EXPECT_FALSE(Act("ActDevices")->isEnabled());
    // The pipe toolbar action carries the chosen kind's icon in its "Image" property, and each
    // kind below expects its own value.
    EXPECT_EQ(Act("ActPipe")->property("Image").toInt(), 19);
    EXPECT_FALSE(Act("ActDevNums")->isEnabled());
    const std::pair<const char*, int> kinds[] = {
        {"ActWaterPipe", 17}, {"ActAirPipe", 18}, {"ActDegazPipe", 50}, {"ActFirePipe", 16}};
    // Any real pipe kind turns devices on and enables their toggle, and the view's PipeKind
    // follows the settings' PipeIndex.
    for (auto [name, image] : kinds) {
        Fire(name);
        EXPECT_TRUE(Act(name)->isChecked()) << name;
        EXPECT_TRUE(Act("ActDevices")->isChecked()) << name;
        EXPECT_TRUE(Act("ActDevices")->isEnabled()) << name;
        EXPECT_TRUE(P().DevVisible) << name;
        EXPECT_EQ(Form().View().PipeKind, P().PipeIndex) << name;
        EXPECT_EQ(Act("ActPipe")->property("Image").toInt(), image) << name;
    }
}

TEST_F(ShemaActions, ColouringByWhatTheMineHas)
{
    Fire("ActLayerColors");
    EXPECT_EQ(P().ColorPaint, 1);
    EXPECT_TRUE(Act("ActLayerColors")->isChecked());
    EXPECT_FALSE(Act("ActStandartColors")->isChecked());
    // The sample mine has seams but no plan positions, and never results.
    EXPECT_TRUE(Act("ActLayerColors")->isEnabled());
    EXPECT_FALSE(Act("ActColorsPLF")->isEnabled());
    EXPECT_FALSE(Act("ActColorsFromP")->isEnabled());
    // The colour button's Image property changes with the colouring chosen: one value while layer
    // colours are on, another after standard colours.
    EXPECT_EQ(Actions().ColoursButton()->property("Image").toInt(), 0);
    Fire("ActStandartColors");
    EXPECT_EQ(P().ColorPaint, 0);
    EXPECT_EQ(Actions().ColoursButton()->property("Image").toInt(), 45);
    // The menu item shows the export's key; only the export owns it.
    EXPECT_TRUE(Act("ActStandartColors")->text().endsWith(QStringLiteral("\tCtrl+Shift+S")));
    EXPECT_TRUE(Act("ActStandartColors")->shortcut().isEmpty());
}

TEST_F(ShemaActions, CtrlShiftSRunsTheExport)
{
    QStringList asked;
    // SaveFileName replaces the file dialog. The hook records the title, filter and default
    // extension it is asked with, and returns a path in the test directory.
    Actions().SaveFileName = [&](QWidget*, const QString& title, const QString& filter, const QString& ext) {
        asked << title << filter << ext;
        return dir.filePath(QStringLiteral("схема.png"));
    };
    // ColorPaint is set to 1 beforehand. The check afterwards then shows that the key ran the
    // export and not the standard-colours item that displays it.
    P().ColorPaint = 1;
    // The window is activated and events are flushed before the key is sent, so the shortcut is
    // dispatched within an active window.
    Form().activateWindow();
    QApplication::processEvents();
    QTest::keyClick(Form().ShemaBox(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(asked,
              (QStringList{"Экспорт технологической схемы в файл",
                           "Windows Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|Windows Metafile (*.emf)|*.emf",
                           "bmp"}));
    EXPECT_EQ(P().ColorPaint, 1);

    // Bitmaps, JPEG and metafiles go to the export dialog with both
    // rectangles; other names do nothing.
    struct TCase {
        const char* file;
        int kind;
    } cases[] = {{"a.BMP", ikBitmap}, {"b.jpg", ikJpeg}, {"c.emf", ikMetafile}, {"d.png", -1}};
    for (const TCase& c : cases) {
        int kind = -1;
        TRect whole{};
        // Both hooks are replaced for each case and capture the loop's c and locals by reference,
        // so each trigger reports into that case's variables.
        Actions().SaveFileName = [&](QWidget*, const QString&, const QString&, const QString&) {
            return dir.filePath(QString::fromUtf8(c.file));
        };
        Actions().ExportDialog = [&](TSchemaPaint&, const QString&, const TRect&, const TRect& w,
                                     TImageKind k, IMessageService&, QWidget*) {
            kind = k;
            whole = w;
            return true;
        };
        Fire("ActSavePicture");
        EXPECT_EQ(kind, c.kind) << c.file;
        if (c.kind >= 0) {
            // The whole-schema rectangle handed to the export ends at the schema width plus the
            // label overhang, rounded with RoundInt.
            EXPECT_EQ(whole.Right, RoundInt(Form().View().ShemaWidth() + Form().View().LabelOverhangX()));
        }
    }
}

TEST_F(ShemaActions, ZoomCommands)
{
    Type(QStringLiteral("300"));
    // Scrolling first makes the reset to the origin observable, and the ASSERT stops the test if
    // the scroll did not take.
    Form().ScrollTo(200, 150);
    const double start = Form().View().Zoom();
    const TPoint scroll{Form().View().ScrollX(), Form().View().ScrollY()};
    ASSERT_GT(scroll.X, 0);
    // The page scale fits the schema: scroll returns to 0,0, the zoom shrinks, and the two scroll
    // bars are not both shown.
    Fire("ActPageScale");
    EXPECT_EQ(Form().View().ScrollX(), 0);
    EXPECT_EQ(Form().View().ScrollY(), 0);
    EXPECT_LT(Form().View().Zoom(), start);
    EXPECT_FALSE(Form().BScrollBar()->isVisible() && Form().RScrollBar()->isVisible());
    // PreviousScale restores both the zoom and the scroll position saved before the page scale.
    // Two further presses end at the starting zoom again.
    Fire("ActPreviousScale");
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), start);
    EXPECT_EQ(Form().View().ScrollX(), scroll.X);
    EXPECT_EQ(Form().View().ScrollY(), scroll.Y);
    Fire("ActPreviousScale");
    Fire("ActPreviousScale");
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), start);

    // Only workings selected: nothing happens.
    Form().ClearSelection(true, true);
    doc->Mine().Branches()[2]->SetSelected(true);
    const double zoom = Form().View().Zoom();
    Fire("ActSelectionScale");
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), zoom);
    doc->Mine().Uzels()[0]->SetSelected(true);
    doc->Mine().Uzels()[1]->SetSelected(true);
    Fire("ActSelectionScale");
    EXPECT_NE(Form().View().Zoom(), zoom);
    EXPECT_DOUBLE_EQ(Form().View().PrevZoom(), zoom);

    // The automatic increase zooms in from the selection scale just set, so the new zoom exceeds
    // PrevZoom.
    Fire("ActIncScaleAuto");
    EXPECT_GT(Form().View().Zoom(), Form().View().PrevZoom());
    // Tool numbers as the form stores them: arrow 0, move 1, zoom in 2, zoom out 3. Each command
    // sets both Tool and PrevTool and checks its own action. The text-block tool below is 4.
    const std::pair<const char*, int> tools[] = {
        {"ActMove", 1}, {"ActIncScale", 2}, {"ActDecScale", 3}, {"ActArrow", 0}};
    for (auto [name, tool] : tools) {
        Fire(name);
        EXPECT_EQ(Form().Tool, tool) << name;
        EXPECT_EQ(Form().PrevTool, tool) << name;
        EXPECT_TRUE(Act(name)->isChecked()) << name;
    }
}

TEST_F(ShemaActions, CurrentObjectsSwitchCaptions)
{
    // With nothing current, the per-object commands are disabled.
    Form().ClearSelection(true, true);
    Actions().UpdateActions();
    EXPECT_FALSE(Act("ActShowHideNumBr")->isEnabled());
    EXPECT_FALSE(Act("ActBranchUzProperties")->isEnabled());
    EXPECT_FALSE(Act("ActEditPipe")->isEnabled());
    // Working information is switched on first, so the clicked working has a number label to hide.
    // The caption and tooltip both offer to remove it.
    P().VisibleObjects |= TParams2D::VisibleBranchInfo;
    ClickWorking();
    TBranch* w = Form().CurrentBranch();
    ASSERT_TRUE(w);
    Actions().UpdateActions();
    EXPECT_TRUE(Act("ActShowHideNumBr")->isEnabled());
    EXPECT_EQ(Act("ActShowHideNumBr")->text(), QStringLiteral("Убрать номер ветви"));
    EXPECT_EQ(Act("ActShowHideNumBr")->toolTip(), QStringLiteral("Убрать номер ветви"));
    EXPECT_TRUE(Act("ActEditPipe")->isEnabled());
    // After hiding, the caption flips to offer showing and the action stays unchecked: the state
    // is reported by the caption, not by a check mark.
    Fire("ActShowHideNumBr");
    EXPECT_TRUE(w->LabelHidden());
    EXPECT_EQ(Act("ActShowHideNumBr")->text(), QStringLiteral("Показать номер ветви"));
    EXPECT_FALSE(Act("ActShowHideNumBr")->isChecked());
    // A working's result needs a value shown.
    EXPECT_FALSE(Act("ActShowHideResBr")->isEnabled());
    Fire("ActAll");
    EXPECT_TRUE(Act("ActShowHideResBr")->isEnabled());
    // The expected caption is derived from the working's starting state, so the check holds
    // whichever way the sample opens.
    const bool shown = w->ResultShown();
    Fire("ActShowHideResBr");
    EXPECT_EQ(w->ResultShown(), !shown);
    EXPECT_EQ(Act("ActShowHideResBr")->text(), shown ? QStringLiteral("Показать результат в ветви")
                                                     : QStringLiteral("Убрать результат в ветви"));

    // Nodes follow the same pattern as workings, with their own captions.
    ClickNode();
    TUzel* u = Form().CurrentUzel();
    ASSERT_TRUE(u);
    Fire("ActShowHideNumUz");
    EXPECT_TRUE(u->LabelHidden());
    EXPECT_EQ(Act("ActShowHideNumUz")->text(), QStringLiteral("Показать номер узла"));
    const bool nodeShown = u->ResultShown();
    Fire("ActShowHideResUz");
    EXPECT_EQ(u->ResultShown(), !nodeShown);
    EXPECT_EQ(Act("ActShowHideResUz")->text(), nodeShown ? QStringLiteral("Показать результат в узле")
                                                         : QStringLiteral("Убрать результат в узле"));

    // Z-order: a working selected and the editor mode on.
    EXPECT_FALSE(Act("ActFront")->isEnabled());
    ClickWorking();
    Fire("ActEditor");
    EXPECT_TRUE(Act("ActFront")->isEnabled());
    EXPECT_TRUE(Act("ActTextBlock")->isEnabled());
    Fire("ActTextBlock");
    EXPECT_EQ(Form().Tool, 4);
    EXPECT_TRUE(Act("ActTextBlock")->isChecked());
    EXPECT_FALSE(Act("ActArrow")->isChecked());
}

TEST_F(ShemaActions, UpdateUzelPutsTheNodeBackOnItsPlanPoint)
{
    ClickNode();
    TUzel* u = Form().CurrentUzel();
    ASSERT_TRUE(u);
    u->SetMovedOnSchema(true);
    u->SetX2D(u->GetX2D() + 300);
    // ActUpdateUzel clears the moved flag and recomputes the position from plan coordinates as
    // pixels per metre × (plan X − mine central X) + schema offset. For example, 2 × (110 − 100) +
    // 50 = 70, with 1 pixel of tolerance.
    Fire("ActUpdateUzel");
    EXPECT_FALSE(u->MovedOnSchema());
    // Where the plan coordinates put it, after the schema settled.
    const TMine& mine = doc->Mine();
    const TDocumentState& state = doc->State();
    EXPECT_NEAR(u->GetX2D(), ShemaPixPerMetre() * (u->GetX() - mine.CentralX()) + state.SchemaOffsetX(), 1);
    EXPECT_NEAR(u->GetY2D(), ShemaPixPerMetre() * (u->GetY() - mine.CentralY()) + state.SchemaOffsetY(), 1);
}

TEST_F(ShemaActions, ResultsDropDownOpensAgainAfterAPick)
{
    QToolButton* button = Actions().ResultsButton();
    QMenu* menu = Actions().ResultsMenu();
    ASSERT_TRUE(button->isVisible());
    // The menu is popped up by hand under the button and waited on until exposed, so
    // actionGeometry and the click land on the drawn item.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect item = menu->actionGeometry(Act("ActManometer"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(Act("ActManometer")->isChecked());
    // After the pick closes the results menu, qWaitFor polls for up to 2000 ms until it is visible
    // again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    menu->close();
    // The pipe list closes for good.
    QMenu* pipes = Actions().PipeMenu();
    pipes->popup(Actions().PipeButton()->mapToGlobal(QPoint(0, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pipes));
    // qWait gives the pipe menu time to close. The air item sets PipeKind to 2, and the list stays
    // closed.
    QTest::mouseClick(pipes, Qt::LeftButton, {}, pipes->actionGeometry(Act("ActAirPipe")).center());
    QTest::qWait(50);
    EXPECT_EQ(Form().PipeKind, 2);
    EXPECT_FALSE(pipes->isVisible());
}

TEST_F(ShemaActions, SelectAllByChoice)
{
    TMine& mine = doc->Mine();
    struct TCase {
        int choice;
        int workings;
        int nodes;
    } cases[] = {{0, 40, mine.Uzels().Count()}, {1, 40, 0}, {2, 0, mine.Uzels().Count()}, {-1, 0, 0}};
    for (const TCase& c : cases) {
        Form().ClearSelection(true, true);
        // SelectAllChoice replaces the prompt and ignores the point it would open at.
        Actions().SelectAllChoice = [&](const QPoint&) { return c.choice; };
        Fire("ActSelectAll");
        EXPECT_EQ(mine.Selection().CountClass<TBranch>(), c.workings) << c.choice;
        EXPECT_EQ(mine.Selection().UzelCount(), c.nodes) << c.choice;
        EXPECT_EQ(Form().CurrentBranch() != nullptr, c.workings > 0) << c.choice;
        EXPECT_EQ(Form().CurrentUzel() != nullptr, c.nodes > 0) << c.choice;
    }
}

TEST_F(ShemaActions, RestoreDialogAndItsChoices)
{
    // The dialog itself: caption, group, choices, Cancel does nothing.
    TUzel* u = static_cast<TUzel*>(doc->Mine().Uzels()[3]);
    u->SetMovedOnSchema(true);
    u->SetX2D(u->GetX2D() + 500);
    const float moved = u->GetX2D();
    // OnModal runs the handler when TFormSelect opens. The handler checks the captions, ticks "Все
    // данные" and presses Cancel, so the node must keep its moved flag and position.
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
    Fire("ActRefresh");
    EXPECT_TRUE(u->MovedOnSchema());
    EXPECT_EQ(u->GetX2D(), moved);

    // "Номера и результаты" resets the labels only.
    TBranch* w = static_cast<TBranch*>(doc->Mine().Branches()[1]);
    w->SetNumberLabelOffset({40, 40});
    w->SetLabelAuto(false);
    // RestoreChoice bypasses the dialog. Choice 2 must move a label set by hand at 40,40 with auto
    // placement off, while the moved node stays moved.
    Actions().RestoreChoice = [] { return 2; };
    Fire("ActRefresh");
    EXPECT_NE(w->NumberLabelOffset().X, 40);
    EXPECT_TRUE(u->MovedOnSchema());
    // "Порядок ветвей" keeps the node where it is.
    Actions().RestoreChoice = [] { return 1; };
    // Choice 1 leaves the node moved, leaves the document not busy, and keeps all 40 workings
    // visible.
    Fire("ActRefresh");
    EXPECT_TRUE(u->MovedOnSchema());
    EXPECT_EQ(doc->BusyCount(), 0);
    EXPECT_EQ(Form().View().VisibleBranches().size(), 40u);
    // "Все данные": back on the plan.
    Actions().RestoreChoice = [] { return 0; };
    // Choice 0 puts the node back on its plan point and clears the moved flag.
    Fire("ActRefresh");
    EXPECT_FALSE(u->MovedOnSchema());
}

TEST_F(ShemaActions, TextBlockCommands)
{
    TTextBlock2DList& list = doc->Mine().TextBlocks();
    // The block is created with the list as its parent and then added. Measure runs before the
    // schema update so the block has a size when Where looks for it.
    auto* block = new TTextBlock2D(&list, TPoint{300, 150}, QStringLiteral("Насосная"));
    list.Add(block);
    block->Measure();
    Form().UpdateSchema(false);
    Form().ShemaBox()->repaint();
    // Editor mode is on before the click, which makes the block current.
    Fire("ActEditor");
    Click(Where([](const TSchemaHit& h) { return h.TextBlock != nullptr; }));
    ASSERT_EQ(Form().CurrentTextBlock(), block);

    // Reset takes the current style again.
    block->SetFrameColor(0x123456);
    Fire("ActTBReset");
    EXPECT_NE(block->FrameColor(), TColor(0x123456));

    // The editor: OK measures and repaints.
    int edits = 0;
    // The hook stands in for the editor dialog and answers true, as if OK were pressed. It must
    // run exactly once.
    Actions().EditCurrentTextBlock = [&](const QPoint&) {
        ++edits;
        return true;
    };
    Fire("ActTBProp");
    EXPECT_EQ(edits, 1);

    // No keeps the block; Yes frees it and forgets it.
    messages.Answers = {TMessageAnswer::No};
    Fire("ActTBDelete");
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Удалить текстовый блок \"Насосная\"?"));
    EXPECT_EQ(messages.Asked[0].Caption, ProgramCaption());
    EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Question);
    EXPECT_EQ(messages.Asked[0].Buttons, TMessageButtons::YesNo);
    EXPECT_EQ(list.IndexOf(block), 0);
    messages.Answers = {TMessageAnswer::Yes};
    Fire("ActTBDelete");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Form().CurrentTextBlock(), nullptr);
    // The next click on that spot reaches nothing freed.
    Click(QPoint(300, 150));
    Form().ShemaBox()->repaint();
}

TEST_F(ShemaActions, PrintHandOffAndLegend)
{
    // PrintSchema receives the extents. The whole width plus overhang must equal the view's, and
    // the origin must sit at ExtMinX.
    Fire("ActPrintShema");
    ASSERT_EQ(printing.Prints, 1);
    const TSchemaPrintExtents& e = printing.Extents;
    EXPECT_NEAR(e.Whole.Width + e.Whole.LabelOverhangX,
                Form().View().ShemaWidth() + Form().View().LabelOverhangX(), 1e-6);
    EXPECT_GT(e.Whole.Width, 0);
    EXPECT_DOUBLE_EQ(e.Whole.Origin.X, Form().View().Extents().ExtMinX);
    // The visible width is the box width less the vertical bar's width, counted only when that bar
    // is shown.
    EXPECT_EQ(e.VisibleWidth,
              Form().ShemaBox()->width() - (Form().RScrollBar()->isVisible() ? Form().View().VBarWidth : 0));
    Fire("ActLegend");
    EXPECT_EQ(printing.Legends, 1);
}

TEST_F(ShemaActions, EditorsForTheCurrentObjects)
{
    Form().ClearSelection(true, true);
    // Triggered directly, without the rules that would disable them, these commands still call no
    // editor while nothing is current.
    for (const char* name : {"ActBranchUzProperties", "ActEditPipe", "ActDevProp"})
        Act(name)->trigger();
    EXPECT_TRUE(editors.Calls.isEmpty());
    ClickNode();
    const int node = Form().CurrentUzel()->Number();
    Fire("ActBranchUzProperties");
    ClickWorking();
    const int working = Form().CurrentBranch()->Number();
    Fire("ActBranchUzProperties");
    Fire("ActEditPipe");
    // With no device selected, the devices window asks for all devices. With one selected device
    // it asks for the selection's devices, so the log shows "AllDevicesFor 1".
    Fire("ActDevicesWindow");
    // A selected device: its editor, and the equipment of the selection.
    Click(Where([](const TSchemaHit& h) { return h.Device && !h.Node; }));
    TDevice* device = Form().CurrentDevice();
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->Selected());
    Fire("ActDevProp");
    Fire("ActDevicesWindow");
    // The full log in order: node properties, working properties, the pipe editor and its binding
    // to the current working, all devices, the device editor, and the selection's devices.
    EXPECT_EQ(editors.Calls,
              (QStringList{QStringLiteral("ShowUzelProps %1").arg(node),
                           QStringLiteral("ShowBranchProps %1").arg(working), "EditPipe",
                           QStringLiteral("BindPipeEditor %1").arg(working), "AllDevices",
                           QStringLiteral("ShowDeviceEditor %1").arg(device->Number()), "AllDevicesFor 1"}));
}

TEST_F(ShemaActions, LongHintsInTheFirstPanel)
{
    // A status-tip event sent to the form writes the long hint into status panel 0, while the
    // tooltip keeps the short caption.
    QStatusTipEvent tip(Act("ActSavePicture")->statusTip());
    QApplication::sendEvent(&Form(), &tip);
    EXPECT_EQ(Form().StatusText(0), QStringLiteral("Экспорт схемы в графический файл"));
    EXPECT_EQ(Act("ActSavePicture")->toolTip(), QStringLiteral("Экспорт"));
}

TEST_F(ShemaActions, ActivationMakesTheLastSelectedWorkingCurrent)
{
    Form().ClearSelection(true, true);
    TMine& mine = doc->Mine();
    mine.Branches()[4]->SetSelected(true);
    mine.Branches()[7]->SetSelected(true);
    // Of the two selected workings, the one selected last becomes current on activation.
    Actions().FormActivate();
    EXPECT_EQ(Form().CurrentBranch(), mine.Branches()[7]);
    Form().ClearSelection(false, true);
    Form().ShowObjectInfo(mine.Branches()[3]);
    // With no working selected, activation clears the current working and empties the info label
    // that ShowObjectInfo had just filled.
    Actions().FormActivate();
    EXPECT_EQ(Form().CurrentBranch(), nullptr);
    EXPECT_TRUE(Form().InfoLabel()->text().isEmpty());
}

TEST_F(ShemaActions, EditedNodesAndWorkingsReachTheSchema)
{
    TUzel* u = static_cast<TUzel*>(doc->Mine().Uzels()[5]);
    const double width = Form().View().ShemaWidth();
    // Moving the node 5000 pixels right and notifying the document must widen the schema, so its
    // width becomes the node's X minus ExtMinX, within 1.
    u->SetX2D(u->GetX2D() + 5000);
    doc->State().NotifyUzelCoordsChanged(u, true, false);
    // The node now makes the right edge.
    EXPECT_GT(Form().View().ShemaWidth(), width);
    EXPECT_NEAR(Form().View().ShemaWidth(), u->GetX2D() - Form().View().Extents().ExtMinX, 1);
    // A working that lost an end stays off the schema's visible list.
    TBranch* w = static_cast<TBranch*>(doc->Mine().Branches()[0]);
    // The count is taken before the notification, and notifying about the working must leave it
    // unchanged.
    const size_t visible = Form().View().VisibleBranches().size();
    doc->State().NotifyBranchChanged(w);
    EXPECT_EQ(Form().View().VisibleBranches().size(), visible);
}

} // namespace
