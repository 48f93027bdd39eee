// Find and the blink of the found object, the entry points through which
// other windows show an object on the schema, and the draw-order commands,
// in the schema window of a real frame. The blink's ticks are called
// directly: no test waits on its timer.
#include "schema2d/commands/FindCommands.h"
#include "schema2d/commands/SchemaActions.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/schema2d/window/Schema2DFixture.h"

#include "app/dialogs/FindDialog.h"
#include "app/document/ChildGrids.h"
#include "app/document/ChildMessages.h"
#include "app/grids/GridDocument.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

// Each test opens the sample and then the schema window; F7() opens the window that Form()
// returns. The helpers look up objects and drive the blink by hand.
class FindCommands : public TSchema2DFixture {
protected:
    // The sample mine's chain runs 4000 pixels to the right at zoom 1:
    // wider than the box, so the schema scrolls.
    TChildForm* OpenShown(int workings = 40)
    {
        // Open builds the sample with the given number of workings: 40 makes a chain long enough
        // to scroll, while 8 in the draw-order test keeps the lists short.
        TChildForm* doc = Open(QStringLiteral("a.tnv"), workings);
        F7();
        // At 700 pixels the box is narrower than the chain, so the horizontal bar appears; the
        // centring cases assert bar.Visible.
        Form().resize(700, 500);
        QApplication::processEvents();
        return doc;
    }
    TMine& Mine() { return Form().ChildForm()->Mine(); }
    // Looks an object up by its number through IndexOfNumber, not by its place in the list.
    TUzel* Node(int number) { return Mine().Uzels()[Mine().Uzels().IndexOfNumber(number)]; }
    TBranch* Working(int number) { return Mine().Branches()[Mine().Branches().IndexOfNumber(number)]; }
    TSchemaBlink& Blink() { return SchemaBlink(Form()); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Blink().Tick();
    }
    // The screen point of a target, from the paint box's centre.
    QPointF FromCentre(double x2d, double y2d)
    {
        const TFloatPoint s = Form().View().ScreenPoint(x2d, y2d);
        // Subtracting half the box size makes 0 mean dead centre: in a 700-wide box a target at
        // screen x 350 gives 0.
        return {s.X - Form().ShemaBox()->width() / 2.0, s.Y - Form().ShemaBox()->height() / 2.0};
    }
    void Find(TMineObject* object)
    {
        // Stopping and resetting first makes every find start in the centring phase, rather than
        // carrying on the previous target's toggling or its already-centred state.
        StopBlinking(Form());
        Blink().Reset();
        FindOnSchema(Form(), object);
    }
    QStringList Infos() const
    {
        QStringList t;
        // Each recorded message must be an information box with this caption; only the texts are
        // returned, so a case compares one list.
        for (const TAskedMessage& m : messages.Asked) {
            EXPECT_EQ(m.Caption, QStringLiteral("Сообщение"));
            EXPECT_EQ(m.Icon, TMessageIcon::Information);
            t << m.Text;
        }
        return t;
    }
};

TEST_F(FindCommands, TenTicksCentreTheFoundNodeThenItBlinks)
{
    OpenShown();
    const struct {
        int Node;
        int Position; // -1 centred, else where the bar ends (0 first, 1 last)
    } cases[] = {{21, -1}, {1, 0}, {41, 1}};
    for (const auto& c : cases) {
        TUzel* node = Node(c.Node);
        Find(node);
        EXPECT_TRUE(Blink().Timer()->isActive());
        // During centring the timer fires every millisecond; it only slows to BlinkInterval once
        // toggling starts.
        EXPECT_EQ(Blink().Timer()->interval(), 1);
        Ticks(TSchemaBlink::CentringTicks);
        const TScrollBarState& bar = Form().View().HBar();
        ASSERT_TRUE(bar.Visible);
        if (c.Position < 0)
            EXPECT_LE(std::abs(FromCentre(node->GetX2D(), node->GetY2D()).x()), 5.0) << c.Node;
        else
            EXPECT_EQ(Form().View().ScrollX(), c.Position == 0 ? 0 : bar.Max - bar.Page + 1) << c.Node;
        // The scroll-bar widget must follow the view's own scroll value.
        EXPECT_EQ(Form().BScrollBar()->value(), Form().View().ScrollX());
        // Right after the centring ticks nothing is selected yet; selection starts on the next
        // tick.
        EXPECT_FALSE(Blink().Blinking);
        EXPECT_FALSE(node->Selected());
        // From now on every tick toggles it, 300 ms apart.
        for (bool selected : {true, false, true}) {
            Blink().Tick();
            EXPECT_EQ(node->Selected(), selected) << c.Node;
        }
        EXPECT_TRUE(Blink().Blinking);
        EXPECT_EQ(Blink().Timer()->interval(), TSchemaBlink::BlinkInterval);
    }
}

TEST_F(FindCommands, TheFindDialogsChoiceIsBlinked)
{
    OpenShown();
    OnModal<TGotoForm>([](TGotoForm& f) {
        // The kind must be set in the combo box and the lists refilled for that kind before a
        // working number can be typed; Return then confirms the dialog.
        f.KindBox()->setCurrentIndex(TGotoForm::gkBranch);
        f.FillLists(TGotoForm::gkBranch);
        QTest::keyClicks(f.NumBox()->Edit(), QStringLiteral("17"));
        QTest::keyClick(f.NumBox()->Edit(), Qt::Key_Return);
    });
    RunFindCommand(Form());
    EXPECT_EQ(Blink().Target(), Working(17));
    EXPECT_TRUE(Blink().Timer()->isActive());
    Ticks(TSchemaBlink::CentringTicks);
    // A working is centred by its midpoint, its point at 0.5 along its length.
    const TFloatPoint mid = Working(17)->Point2DAt(0.5);
    EXPECT_LE(std::abs(FromCentre(mid.X, mid.Y).x()), 5.0);
}

TEST_F(FindCommands, ALeftPressOrANewFindEndsTheBlink)
{
    OpenShown();
    TUzel* node = Node(21);
    // A press on the empty bottom of the box, and a find dialog cancelled.
    const std::function<void()> enders[] = {
        [&] { QTest::mouseClick(Form().ShemaBox(), Qt::LeftButton, {}, QPoint(20, 400)); },
        [&] {
            OnModal<TGotoForm>([](TGotoForm& f) { f.CancelButton()->click(); });
            RunFindCommand(Form());
        },
    };
    for (const auto& end : enders) {
        Find(node);
        // One tick past centring selects the node, so the check that ending clears the selection
        // means something.
        Ticks(TSchemaBlink::CentringTicks + 1);
        ASSERT_TRUE(node->Selected());
        end();
        EXPECT_FALSE(Blink().Timer()->isActive());
        EXPECT_EQ(Blink().Target(), nullptr);
        // Ending the blink also clears the selection and the current node, not only the timer.
        EXPECT_EQ(Mine().Selection().Count(), 0);
        EXPECT_EQ(Form().CurrentUzel(), nullptr);
    }
    // Without a blink a press leaves the selection to the mouse tools.
    Working(3)->SetSelected(true);
    // Shift-click on empty space, with no blink running, keeps working 3 selected.
    QTest::mouseClick(Form().ShemaBox(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 400));
    EXPECT_TRUE(Working(3)->Selected());
}

TEST_F(FindCommands, WhatCannotBeShownIsReported)
{
    TChildForm* doc = OpenShown();
    // Objects that belong to another mine are not in the document, so finding them reports "not
    // found" for their kind.
    TMine other;
    auto* foreignNode = new TUzel(&other, 5);
    new TUzel(&other, 6);
    auto* foreignWorking = new TBranch(&other, 5, 5, 6);
    auto* foreignDevice = new TGate(foreignWorking, foreignWorking->Pipes()[0]);
    // Working 900 ends at node 12345, which is not in the mine, so it has no point on the schema
    // and the topology message is expected.
    auto* unlinked = new TBranch(&doc->Mine(), 900, 1, 12345);
    // A position with no working reports the working as not found.
    auto* emptyPosition = new TPLFPosition(&doc->Mine());
    // A device or a position on that working has no point either.
    auto* unlinkedDevice = new TGate(unlinked, unlinked->Pipes()[0]);
    auto* unlinkedPosition = new TPLFPosition(&doc->Mine());
    unlinked->SetPLFIndex(1);
    const char* topology = "Вывод ветви №900 на графическую схему невозможен,\r\nт.к. для нее не определены "
                           "начальный или конечный узлы.\r\nПроверьте топологию";
    const struct {
        TMineObject* Object;
        const char* Message;
    } cases[] = {
        {foreignNode, "Узел не найден"},
        {foreignWorking, "Выработка не найдена"},
        {foreignDevice, "Устройство не найдено"},
        {emptyPosition, "Выработка не найдена"},
        {unlinked, topology},
        {unlinkedDevice, topology},
        {unlinkedPosition, topology},
    };
    for (const auto& c : cases) {
        // Cleared per case so that Infos sees only this find's message.
        messages.Asked.clear();
        Find(c.Object);
        EXPECT_EQ(Infos(), QStringList{QString::fromUtf8(c.Message)});
        EXPECT_FALSE(Blink().Timer()->isActive()) << c.Message;
    }
    messages.Asked.clear();
    // A null object is ignored without any message.
    Find(nullptr);
    EXPECT_TRUE(messages.Asked.isEmpty());
}

TEST_F(FindCommands, HiddenPositionsAndSeamsAreReportedAndStillBlink)
{
    OpenShown();
    auto* position = new TPLFPosition(&Mine());
    position->SetName(QStringLiteral("П-1"));
    position->SetVisible(false);
    const QString positionMessage = QStringLiteral("Объект невидим, т.к. отключена позиция ПЛА \"П-1\"");
    const QString seamMessage = QStringLiteral("Объект невидим, т.к. отключен пласт \"Пласт k5\"");
    TUzel* node = Node(21);
    // Node 21's two workings; FirstPLF and LastPLF place each one in a position, where -1 means
    // none and 0 means the position at index 0, which the cases expect to be the hidden П-1.
    TBranch* first = node->Branches()[0];
    TBranch* last = node->Branches()[1];
    const struct {
        const char* Name;
        TMineObject* Object;
        int FirstPLF, LastPLF;
        bool SeamHidden;
        QString Message;
    } cases[] = {
        {"node, last working hidden", node, -1, 0, false, positionMessage},
        {"node, only the first hidden", node, 0, -1, false, QString()},
        {"working in the hidden position", last, -1, 0, false, positionMessage},
        {"working on the hidden seam", first, -1, -1, true, seamMessage},
        {"position before seam", first, 0, -1, true, positionMessage},
        {"node, all shown", node, -1, -1, false, QString()},
        {"the position's working", position, 0, 0, false, positionMessage},
    };
    for (const auto& c : cases) {
        first->SetPLFIndex(c.FirstPLF);
        last->SetPLFIndex(c.LastPLF);
        Mine().Layers()[0]->SetVisible(!c.SeamHidden);
        messages.Asked.clear();
        Find(c.Object);
        // The node is reported only when its last working is hidden; with only the first one
        // hidden there is no message. A hidden position is reported before a hidden seam.
        EXPECT_EQ(Infos(), c.Message.isEmpty() ? QStringList() : QStringList{c.Message}) << c.Name;
        // Every case still blinks after its report.
        EXPECT_TRUE(Blink().Timer()->isActive()) << c.Name;
        // A position is blinked through its working, here the first.
        EXPECT_EQ(Blink().Target(), c.Object == position ? first : c.Object) << c.Name;
    }
}

TEST_F(FindCommands, AFoundDeviceShowsTheFirePipeWithItsDevices)
{
    OpenShown();
    TDevice* gate = Mine().DeviceLists(0)[2];
    // The test starts from water pipes, hidden devices and the Devices action unchecked, so that
    // finding a device must switch all three.
    Form().View().PipeKind = TSchemaPipe::Water;
    EditSettings([](TParams2D& p) { p.DevVisible = false; });
    QAction* devices = Form().Actions().Action(TSchemaAction::Devices);
    ASSERT_TRUE(devices);
    devices->setChecked(false);
    Find(gate);
    EXPECT_TRUE(devices->isChecked());
    // Finding a device switches the view to fire pipes and pipe index 0, and makes devices
    // visible.
    EXPECT_EQ(Form().View().PipeKind, TSchemaPipe::Fire);
    EXPECT_EQ(params.Params.PipeIndex, 0);
    EXPECT_TRUE(params.Params.DevVisible);
    EXPECT_EQ(Blink().Target(), gate);
    Ticks(TSchemaBlink::CentringTicks);
    // A device's point is on its working, at the device's Position along it.
    const TFloatPoint p = gate->Branch()->Point2DAt(gate->Position());
    EXPECT_LE(std::abs(FromCentre(p.X, p.Y).x()), 5.0);
}

TEST_F(FindCommands, EntryPointsCentreAtOnceAndBlinkByThePhase)
{
    OpenShown();
    TUzel* node = Node(21);
    // Before any find: centred at once, then ten ticks that do not move.
    ShowUzelOnShema(node);
    EXPECT_LE(std::abs(FromCentre(node->GetX2D(), node->GetY2D()).x()), 1.0);
    EXPECT_TRUE(Blink().Timer()->isActive());
    const int scrolled = Form().View().ScrollX();
    Ticks(TSchemaBlink::CentringTicks);
    EXPECT_EQ(Form().View().ScrollX(), scrolled);
    EXPECT_FALSE(node->Selected());
    // The eleventh tick is the first toggle.
    Blink().Tick();
    EXPECT_TRUE(node->Selected());

    // After a find has centred once, the next target blinks at once.
    TBranch* working = Working(7);
    // Once centred, the blink skips the centring phase, so one tick already selects the next
    // target.
    ShowBranchOnShema(working);
    const TFloatPoint mid = working->Point2DAt(0.5);
    EXPECT_LE(std::abs(FromCentre(mid.X, mid.Y).x()), 1.0);
    Blink().Tick();
    EXPECT_TRUE(working->Selected());

    // Shown while a find still centres: the view stays on the new target.
    Find(Node(5));
    Ticks(3);
    // Showing node 30 while node 5 is still centring: the remaining ticks must not pull the view
    // back to node 5.
    ShowUzelOnShema(Node(30));
    Ticks(TSchemaBlink::CentringTicks - 3);
    EXPECT_LE(std::abs(FromCentre(Node(30)->GetX2D(), Node(30)->GetY2D()).x()), 1.0);

    // A target deleted while it blinks is not touched again.
    TDevice* gate = Mine().DeviceLists(0)[1];
    ShowDeviceOnShema(gate);
    EXPECT_EQ(Blink().Target(), gate);
    Blink().Tick();
    ASSERT_TRUE(gate->Selected());
    // Deleting the target clears Target at once; the later ticks and the queued events must leave
    // the selection count unchanged.
    delete gate;
    EXPECT_EQ(Blink().Target(), nullptr);
    const int selected = Mine().Selection().Count();
    Ticks(3);
    QApplication::processEvents();
    EXPECT_EQ(Mine().Selection().Count(), selected);

    // Null targets are accepted. After the window closes, an entry point does nothing and does not
    // reopen it.
    ShowBranchOnShema(nullptr);
    ShowDeviceOnShema(nullptr);
    CloseForm();
    ShowUzelOnShema(node); // no window: nothing
    EXPECT_EQ(Shema2DForm, nullptr);
}

TEST_F(FindCommands, DrawOrderMovesFollowTheSchema)
{
    // Eight workings keep the order lists short.
    TChildForm* doc = OpenShown(8);
    auto order = [&] {
        QList<int> numbers;
        for (TMineObject* o : doc->State().SchemaBranches())
            numbers << o->Number();
        return numbers;
    };
    auto visible = [&] {
        QList<int> numbers;
        for (const TBranch* w : Form().View().VisibleBranches())
            numbers << w->Number();
        return numbers;
    };
    ASSERT_EQ(order(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    Mine().Selection().Clear();
    Working(3)->SetSelected(true);
    Working(6)->SetSelected(true);
    const bool modified = doc->Mine().Modified();
    // A chain on one line: 3 touches 2 and 4 at its ends, 6 touches 5 and 7.
    const struct {
        TZOrderCommand Command;
        QList<int> Order;
    } cases[] = {
        {zoToTop, {1, 2, 4, 5, 7, 8, 3, 6}},
        {zoToBottom, {3, 6, 1, 2, 4, 5, 7, 8}},
        {zoStepUp, {1, 2, 4, 3, 5, 7, 6, 8}},
        {zoStepDown, {1, 3, 2, 4, 6, 5, 7, 8}},
        {TZOrderCommand(-1), {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        TInfoBranchList& list = doc->State().SchemaBranches();
        // The list is rebuilt in 1..8 order before each case, because the previous case reordered
        // it.
        list.Clear();
        for (int n = 1; n <= 8; ++n)
            list.Add(Working(n));
        Form().BuildVisibleBranches();
        QApplication::processEvents();
        // The repaint count is taken after processEvents, so that only repaints caused by the
        // command are counted.
        const int repaints = Form().RepaintCount();
        RunZOrderCommand(Form(), c.Command);
        EXPECT_EQ(order(), c.Order) << c.Command;
        EXPECT_EQ(visible(), c.Order) << c.Command;
        QApplication::processEvents();
        if (c.Command != TZOrderCommand(-1)) {
            EXPECT_GT(Form().RepaintCount(), repaints) << c.Command;
        }
    }
    // Reordering the drawing does not mark the document as modified.
    EXPECT_EQ(doc->Mine().Modified(), modified);
}

TEST_F(FindCommands, GridRowOpensTheSchemaOnItsDocumentAndBlinks)
{
    TChildForm* doc = Open(QStringLiteral("a.tnv"));
    ASSERT_EQ(Shema2DForm, nullptr);
    doc->GotoUzel(doc->Mine().Uzels()[4]);
    // ShowGridMenu runs the popup modally, so a timer picks the show-on-schema entry and presses
    // Return from inside it.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->objectName() == QStringLiteral("actShowOnSchema"))
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    ChildGridDocument(*doc)->ShowGridMenu(TGridKind::Uzels, QPoint(10, 10));
    ASSERT_TRUE(Shema2DForm);
    EXPECT_EQ(Form().ChildForm(), doc);
    EXPECT_EQ(Blink().Target(), doc->Mine().Uzels()[4]);
    EXPECT_TRUE(Blink().Timer()->isActive());
    // Centred in the window just made, at the size it opened with.
    const TUzel* node = doc->Mine().Uzels()[4];
    // The node is centred in the newly opened window, at the size it opened with, without a
    // resize.
    EXPECT_LE(std::abs(FromCentre(node->GetX2D(), node->GetY2D()).x()), 1.0);

    // The library's entry for every other window, by kind.
    TDevice* gate = doc->Mine().DeviceLists(0)[2];
    const struct {
        TMineObject* Object;
        TSchemaObjectKind Kind;
    } cases[] = {{doc->Mine().Branches()[9], TSchemaObjectKind::Branch},
                 {gate, TSchemaObjectKind::Device},
                 {doc->Mine().Uzels()[2], TSchemaObjectKind::Uzel}};
    for (const auto& c : cases) {
        // Each kind goes through the library's ShowOnSchema entry and must become the blink
        // target.
        schema.ShowOnSchema(*doc, *c.Object, c.Kind);
        EXPECT_EQ(Blink().Target(), c.Object) << int(c.Kind);
    }
}

TEST_F(FindCommands, AMessageLineGoesToItsObjectOnTheSchema)
{
    TChildForm* doc = Open(QStringLiteral("a.tnv"));
    TMine& mine = doc->Mine();
    auto* panel = dynamic_cast<TChildMessagePanel*>(&doc->Checks());
    ASSERT_TRUE(panel);
    // The line finds its object again by number: the device needs its own.
    mine.DeviceLists(0)[1]->SetNumber(501);
    TMineObject* const objects[] = {mine.Uzels()[6], mine.Branches()[11], mine.DeviceLists(0)[1]};
    for (TMineObject* o : objects) {
        panel->Lines().AddError(QStringLiteral("Ошибка"), o);
        // Selects the line just added, the last one.
        panel->SelectMessageLine(panel->Lines().Count() - 1);
        // The goto actions are refreshed for the selected line before actGotoSchema is triggered.
        panel->UpdateGotoActions();
        panel->Action(QStringLiteral("actGotoSchema"))->trigger();
        ASSERT_TRUE(Shema2DForm);
        EXPECT_EQ(Form().ChildForm(), doc);
        EXPECT_EQ(Blink().Target(), o) << o->Number();
        EXPECT_TRUE(Blink().Timer()->isActive());
    }
}

} // namespace
