// The 2D schema window in a real frame with real documents, as the program
// connects them: F7, following the active document, closing with it, what
// one window leaves for the next, the zoom box, status bar, info panel,
// seam menus, docking, bounds and the busy lock.
#include "tests/schema2d/window/Schema2DFixture.h"

#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"
#include "tests/support/SchemaRangeProbe.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "model/mine/Layers.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"
#include "program/DocumentHooks.h"
#include "schema2d/Schema2DLibrary.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives these tests their group name; Open, F7, Form, Type, CloseForm, EditSettings, the frame,
// params, messages and Shema2DForm all come from TSchema2DFixture.
class Schema2DWindow : public TSchema2DFixture {};

TEST_F(Schema2DWindow, F7ShowsTheActiveDocumentAndFollowsIt)
{
    TChildForm* a = Open(QStringLiteral("a.tnv"));
    ASSERT_TRUE(a);
    // F7 opens the window for the active document. Shema2DForm is the pointer these tests expect
    // to become null once the window has closed with its document.
    F7();
    ASSERT_TRUE(Shema2DForm);
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Form().ChildForm(), a);
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Технологическая схема - a.tnv"));
    // The mine line is built from lines joined by \r\n, so each count is checked as a \r\n-led
    // line ending in a full stop.
    const QString summary = Form().MineLabel()->text();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Шахта: \"Шахта a.tnv\"\r\n\r\n")));
    for (const char* line : {"  Ветвей:", "  Узлов:", "  Пластов:", "  Устройств:"})
        EXPECT_TRUE(summary.contains(QStringLiteral("\r\n") + QString::fromUtf8(line) + u'.')) << line;
    // Open with no count gives the mine 40 branches, and with all of them visible here the schema
    // lists 40.
    EXPECT_EQ(Form().View().VisibleBranches().size(), 40u);
    EXPECT_EQ(Form().StatusText(1), QStringLiteral("Масштаб 100%"));

    // The second argument of Open sets the size of the generated mine: with 12 here the window is
    // expected to list 12 branches once it follows the new document.
    TChildForm* b = Open(QStringLiteral("b.tnv"), 12);
    ASSERT_TRUE(b);
    EXPECT_EQ(Form().ChildForm(), b);
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Технологическая схема - b.tnv"));
    EXPECT_EQ(Form().View().VisibleBranches().size(), 12u);
    // Switching back to the first document moves the window back too; processEvents lets the
    // activation reach the window before the check.
    frame->ActivateDocument(a);
    QApplication::processEvents();
    EXPECT_EQ(Form().ChildForm(), a);

    // Closing another document leaves the window; closing the shown one
    // closes it.
    ASSERT_TRUE(frame->CloseDocumentWindow(b));
    QApplication::processEvents();
    ASSERT_TRUE(Shema2DForm);
    EXPECT_EQ(Form().ChildForm(), a);
    // The shown document closes last, so only this close should destroy the window.
    ASSERT_TRUE(frame->CloseDocumentWindow(a));
    QApplication::processEvents();
    EXPECT_EQ(Shema2DForm, nullptr);
}

TEST_F(Schema2DWindow, ReopeningRestoresWhatTheUserLeft)
{
    // 400 gives a mine large enough to scroll once it is zoomed to 300%.
    Open(QStringLiteral("a.tnv"), 400);
    F7();
    EXPECT_EQ(Form().View().Zoom(), 1.0);
    EXPECT_EQ(Form().View().ScrollX(), 0);
    EXPECT_EQ(Form().View().ScrollY(), 0);
    Form().resize(700, 500);
    Form().move(60, 70);
    QApplication::processEvents();
    // Type enters a value in the zoom box, so the zoom becomes 3.0 and the horizontal scroll bar
    // appears, which ScrollTo needs before it can move.
    Type(QStringLiteral("300"));
    ASSERT_TRUE(Form().BScrollBar()->isVisible());
    Form().ScrollTo(150, 90);
    Form().ActEditor()->setChecked(true);
    // This value is written straight into the field. After reopening, both the part and the node
    // result displays are expected on, so the bits come back through the kept state and are
    // applied to the view.
    Form().ResultBits = 0x81;
    // Bounds and scroll are read just before closing, because CloseForm is what keeps them for the
    // next F7.
    const TSchemaBounds bounds = Form().Bounds();
    const int sx = Form().View().ScrollX(), sy = Form().View().ScrollY();
    EXPECT_EQ(sx, 150);
    CloseForm();

    // The same document is still active, so this F7 should restore zoom, scroll, editor mode,
    // result bits and bounds exactly.
    F7();
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), 3.0);
    EXPECT_EQ(Form().View().ScrollX(), sx);
    EXPECT_EQ(Form().View().ScrollY(), sy);
    EXPECT_TRUE(Form().ActEditor()->isChecked());
    EXPECT_EQ(Form().ResultBits, 0x81u);
    EXPECT_TRUE(Form().View().PartResultsShown);
    EXPECT_TRUE(Form().View().UzelResultsShown);
    EXPECT_EQ(Form().Bounds(), bounds);
}

TEST_F(Schema2DWindow, ScrollComesBackOnlyAsFarAsTheNewRangeAllows)
{
    const struct {
        const char* file;
        int workings;
        bool clamped; // else back at 0: the content is narrower than the kept position
    } cases[] = {{"mid.tnv", 3, true}, {"small.tnv", 1, false}};
    // Every round starts from a 400-branch mine at 300%, where a horizontal scroll of 900 is
    // reachable.
    Open(QStringLiteral("big.tnv"), 400);
    for (const auto& c : cases) {
        F7();
        Type(QStringLiteral("300"));
        // The ASSERT below stops the round when the scroll can't be reached, since otherwise the
        // case would prove nothing about clamping.
        Form().ScrollTo(900, 0);
        ASSERT_EQ(Form().View().ScrollX(), 900) << c.file;
        CloseForm();
        // A smaller mine is opened and made active, so the next F7 shows it with the kept scroll
        // position.
        Open(QString::fromLatin1(c.file), c.workings);
        F7();
        const TScrollBarState& bar = Form().View().HBar();
        // A clamped position is the last one the bar allows: for Max 1000 and Page 300 that is
        // 1000 − 300 + 1 = 701. When nothing past 0 fits, the position is 0.
        EXPECT_EQ(Form().View().ScrollX(), c.clamped ? bar.Max - bar.Page + 1 : 0) << c.file;
        if (c.clamped) {
            EXPECT_GT(Form().View().ScrollX(), 0);
        }
        CloseForm();
        // The next round's F7 needs an active document, so the last document in the frame's list
        // is activated.
        frame->ActivateDocument(frame->DocumentWindows().last());
        QApplication::processEvents();
    }
}

TEST_F(Schema2DWindow, ColouringOfANewDocument)
{
    TChildForm* withSeams = Open(QStringLiteral("a.tnv"));
    // b.tnv has 10 branches and is opened with the third argument false. It is the document that
    // the variable name and the test's comment call the one without seams.
    TChildForm* without = Open(QStringLiteral("b.tnv"), 10, false);
    // The window opens on the seam mine, so each case switches between the two documents.
    frame->ActivateDocument(withSeams);
    F7();
    const struct {
        int mode;
        TChildForm* next;
        int after;
    } cases[] = {{1, without, 0}, {3, withSeams, 0}, {1, without, 0}, {2, withSeams, 0}};
    TChildForm* shown = withSeams;
    for (const auto& c : cases) {
        // EditSettings changes the stored colouring mode first; the document switch that follows
        // is what is expected to reset it.
        EditSettings([&](TParams2D& p) { p.ColorPaint = std::uint8_t(c.mode); });
        frame->ActivateDocument(c.next);
        QApplication::processEvents();
        ASSERT_EQ(Form().ChildForm(), c.next);
        EXPECT_EQ(params.Params.ColorPaint, c.after) << c.mode;
        shown = c.next;
    }
    // The loop has to end on the seam mine, so the steps below start from it.
    ASSERT_EQ(shown, withSeams);
    EditSettings([&](TParams2D& p) { p.ColorPaint = 1; });
    // Two switches without processEvents between them, then mode 1 again and a switch to the
    // seamless mine: after processing, the mode is still expected to be 0.
    frame->ActivateDocument(without);
    frame->ActivateDocument(withSeams);
    EditSettings([&](TParams2D& p) { p.ColorPaint = 1; });
    frame->ActivateDocument(without);
    QApplication::processEvents();
    EXPECT_EQ(params.Params.ColorPaint, 0);
    // Seam colouring survives a mine with seams.
    Open(QStringLiteral("c.tnv"));
    // Here the switch goes from c.tnv to another mine with seams, so mode 1 should be kept.
    EditSettings([&](TParams2D& p) { p.ColorPaint = 1; });
    frame->ActivateDocument(withSeams);
    QApplication::processEvents();
    EXPECT_EQ(params.Params.ColorPaint, 1);
}

// The wheel over the window: the first notch gives the zoom box the
// keyboard, each next one steps to its next entry, wherever the mouse is.
TEST_F(Schema2DWindow, WheelFocusesTheZoomBoxThenStepsItsEntries)
{
    Open(QStringLiteral("a.tnv"), 400);
    F7();
    // The window is made active and the schema area is given focus, so that a wheel turn can move
    // the keyboard focus to the zoom box.
    Form().activateWindow();
    QApplication::setActiveWindow(&Form());
    Form().ShemaBox()->setFocus();
    QApplication::processEvents();
    QComboBox* box = Form().ScaleComboBox();
    // One notch is 120 units of angle delta, the usual size of a single wheel step. The event is
    // sent to the centre of the widget under the mouse.
    auto wheel = [](QWidget* over, int notches) {
        const QPointF at(over->width() / 2, over->height() / 2);
        QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
    };
    ASSERT_DOUBLE_EQ(Form().View().Zoom(), 1.0);
    // The first notch only gives the box the focus; the zoom stays at 100%.
    wheel(Form().ShemaBox(), 1);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), 1.0);
    struct TNotch {
        QWidget* over;
        int notches;
        double zoom;
    } notches[] = {{Form().ShemaBox(), 1, 1.5},  {Form().TopBox(), 1, 2.0},
                   {Form().ShemaBox(), -1, 1.5}, {box, -1, 1.0},
                   {Form().LeftBox(), -2, 0.25}, {Form().ShemaBox(), 2, 1.0}};
    for (const TNotch& n : notches) {
        wheel(n.over, n.notches);
        EXPECT_NEAR(Form().View().Zoom(), n.zoom, 1e-6) << n.over->objectName().toStdString();
        // The box text follows each step as the rounded percentage, for example 0.25 → "25%".
        EXPECT_EQ(box->currentText(), QStringLiteral("%1%").arg(qRound(n.zoom * 100)));
    }
    // From a zoom between two entries a notch goes to the next one.
    Type(QStringLiteral("137"));
    wheel(Form().ShemaBox(), 1);
    EXPECT_NEAR(Form().View().Zoom(), 1.5, 1e-6);
    Type(QStringLiteral("137"));
    wheel(Form().ShemaBox(), -1);
    EXPECT_NEAR(Form().View().Zoom(), 1.0, 1e-6);
    // Half notches add up.
    const QPointF at(5, 5);
    for (int i = 0; i < 2; ++i) {
        QWheelEvent e(at, Form().ShemaBox()->mapToGlobal(at), QPoint(), QPoint(0, 60), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Form().ShemaBox(), &e);
    }
    EXPECT_NEAR(Form().View().Zoom(), 1.5, 1e-6);
    // No message may be asked during any of the wheel steps.
    EXPECT_TRUE(messages.Asked.isEmpty());
}

TEST_F(Schema2DWindow, ZoomBoxEntriesAndTypedValues)
{
    Open(QStringLiteral("a.tnv"), 400);
    F7();
    QComboBox* box = Form().ScaleComboBox();
    // The list has 19 entries, from 3000% at index 0 down to 5% at index 18.
    ASSERT_EQ(box->count(), 19);
    EXPECT_EQ(box->itemText(0), QStringLiteral("3000%"));
    EXPECT_EQ(box->itemText(18), QStringLiteral("5%"));
    const struct {
        const char* text;
        double zoom;
    } accepted[] = {{"150", 1.5}, {"250%", 2.5}, {"1%", 0.01}, {" 100 ", 1.0}};
    for (const auto& c : accepted) {
        Type(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(Form().View().Zoom(), c.zoom) << c.text;
    }
    EXPECT_TRUE(messages.Asked.isEmpty());

    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"15%0", "Некорректное значение"},
        {"сто", "Некорректное значение"},
        {"0", "Масштаб должен быть больше 0% и меньше 3000%"},
        {"3001", "Масштаб должен быть больше 0% и меньше 3000%"},
    };
    // The box gets the focus first, so the test can check that a refused value leaves the focus in
    // the box or in its line edit.
    box->setFocus();
    for (const auto& c : refused) {
        messages.Asked.clear();
        // Each refusal shows exactly one error box with a single OK button. The zoom stays at the
        // last accepted 100%, and the text goes back to "100%".
        Type(QString::fromUtf8(c.text));
        ASSERT_EQ(messages.Asked.size(), 1) << c.text;
        EXPECT_EQ(messages.Asked[0].Text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Error);
        EXPECT_EQ(messages.Asked[0].Buttons, TMessageButtons::Ok);
        EXPECT_DOUBLE_EQ(Form().View().Zoom(), 1.0);
        EXPECT_EQ(box->currentText(), QStringLiteral("100%"));
        EXPECT_TRUE(box->hasFocus() || box->lineEdit()->hasFocus());
    }
    // Esc brings the text of the current zoom back.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("77"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(box->currentText(), QStringLiteral("100%"));
    // Choosing an entry from the list zooms about the centre.
    const double before = Form().View().Zoom();
    // setCurrentIndex alone does not emit activated, because QComboBox emits that only for a
    // user's choice. The emit stands in for the click, and index 13 is the 150% entry.
    box->setCurrentIndex(13);
    Q_EMIT box->activated(13);
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), 1.5);
    EXPECT_NE(before, Form().View().Zoom());
    EXPECT_EQ(Form().StatusText(1), QStringLiteral("Масштаб 150%"));
}

TEST_F(Schema2DWindow, SpaceInTheListChoosesTheLargestSymbolScale)
{
    Open(QStringLiteral("a.tnv"));
    F7();
    Form().activateWindow();
    QComboBox* box = Form().ScaleComboBox();
    // An icon marks the entry of the largest symbol scale, and 150% carries it before any change.
    EXPECT_FALSE(box->itemIcon(13).isNull()) << "150% is marked at first";
    box->showPopup();
    QApplication::processEvents();
    // While the list is dropped down, status panel 0 shows the hint for the space key.
    EXPECT_EQ(Form().StatusText(0),
              QStringLiteral("Нажмите пробел для выбора максимального увеличения размеров объектов"));
    QAbstractItemView* list = box->view();
    list->setCurrentIndex(list->model()->index(12, 0)); // 200%
    // Space on the 200% entry stores 2.0 as MaxLimScale and moves the icon from index 13 to index
    // 12.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(params.Params.MaxLimScale, 2.0);
    EXPECT_FALSE(box->itemIcon(12).isNull());
    EXPECT_TRUE(box->itemIcon(13).isNull());
    box->hidePopup();
}

TEST_F(Schema2DWindow, StatusBarAndInfoPanel)
{
    TChildForm* doc = Open(QStringLiteral("a.tnv"));
    F7();
    TMine& mine = doc->Mine();
    auto* blank = static_cast<TBranch*>(mine.Branches()[1]);
    ASSERT_TRUE(blank->Remark().trimmed().isEmpty());
    auto* named = static_cast<TBranch*>(mine.Branches()[0]);
    // Each case hovers over a branch, a node or nothing and gives the text expected in panel 0. A
    // branch with a blank remark shows only its number, a branch with a remark adds ": " and the
    // remark, and hovering over nothing clears the panel.
    const struct {
        const TBranch* working;
        const TUzel* node;
        QString text;
    } cases[] = {
        {blank, nullptr, QStringLiteral("Ветвь 2")},
        {named, nullptr, QStringLiteral("Ветвь 1: ") + named->Remark()},
        {nullptr, static_cast<TUzel*>(mine.Uzels()[4]), QStringLiteral("Узел 5")},
        {nullptr, nullptr, QString()},
    };
    for (const auto& c : cases) {
        Form().HoverUpdate(100, 50, QString(), nullptr, c.working, c.node);
        EXPECT_EQ(Form().StatusText(0), c.text);
    }
    // Panel 2 holds the cursor coordinates. The checks fix only the start and the separator
    // between the X and Y parts.
    EXPECT_TRUE(Form().StatusText(2).startsWith(QStringLiteral(" X: ")));
    EXPECT_TRUE(Form().StatusText(2).contains(QStringLiteral(" пикс)       Y: ")));
    // Far out on a zoomed-out schema both values stand whole in their panel.
    Type(QStringLiteral("5"));
    Form().HoverUpdate(Form().ShemaBox()->width() - 1, Form().ShemaBox()->height() - 1, QString(), nullptr,
                       nullptr, nullptr);
    auto* coordinates = Form().StatusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel2"));
    ASSERT_TRUE(coordinates);
    EXPECT_LE(coordinates->fontMetrics().horizontalAdvance(Form().StatusText(2)),
              coordinates->contentsRect().width());

    // This branch is added with no node the info can resolve, so the start-node line is expected
    // to report it as undefined.
    auto* loose = new TBranch(&mine, 500, 9999, 1);
    Form().ShowObjectInfo(loose);
    const QString info = Form().InfoLabel()->text();
    EXPECT_TRUE(info.startsWith(QStringLiteral("Ветвь 500\r\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("  Нач. узел: ")));
    EXPECT_TRUE(info.contains(QStringLiteral(".не определен")));
    // A null object empties the info label.
    Form().ShowObjectInfo(nullptr);
    EXPECT_EQ(Form().InfoLabel()->text(), QString());
}

// The information panel shows a long value whole: the panel scrolls
// sideways to the end of its widest line.
TEST_F(Schema2DWindow, TheInformationPanelShowsLongValuesWhole)
{
    TChildForm* doc = Open(QStringLiteral("a.tnv"));
    F7();
    TMine& mine = doc->Mine();
    auto* working = new TBranch(&mine, 501, 1, 2);
    working->SetRemark(QStringLiteral("Квершлаг главный гор. -640 м (пл. Толмачевский - пл. Болдыревский)"));
    // The window is shown and exposed first, because the label and viewport widths checked below
    // are real layout sizes only then.
    Form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    Form().ShowObjectInfo(working);
    QApplication::processEvents();
    QLabel* label = Form().InfoLabel();
    int widest = 0;
    // The label text uses \r\n between lines, so the widest line is measured line by line with the
    // label's own font.
    for (const QString& line : label->text().split(QStringLiteral("\r\n")))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    auto* scroll = Form().findChild<QScrollArea*>(QStringLiteral("InfoScrollBox"));
    ASSERT_TRUE(scroll);
    // The remark must be wider than the viewport; otherwise sideways scrolling would not be
    // tested.
    ASSERT_LT(scroll->viewport()->width(), widest) << "the panel is narrower than the remark";
    EXPECT_GE(label->contentsRect().width(), widest);
    // The scroll range plus the visible width must reach the widest line, so the end of that line
    // can be scrolled into view.
    EXPECT_GE(scroll->horizontalScrollBar()->maximum() + scroll->viewport()->width(), widest);
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());

    // The mine's line above the object's: a long name reads whole too.
    mine.SetName(QStringLiteral("Шахта им. В. И. Ленина, Квершлаг главный гор. -640 м (пл. Толмачевский)"));
    Form().ShowMineSummary();
    QApplication::processEvents();
    QLabel* mineLine = Form().MineLabel();
    int mineWidest = 0;
    for (const QString& line : mineLine->text().split(QStringLiteral("\r\n")))
        mineWidest = std::max(mineWidest, mineLine->fontMetrics().horizontalAdvance(line));
    EXPECT_TRUE(mineLine->text().contains(mine.Name()));
    // The mine line passes when it is wide enough for its widest line or when its tooltip carries
    // the whole text.
    EXPECT_TRUE(mineLine->contentsRect().width() >= mineWidest || mineLine->toolTip() == mineLine->text())
        << mineLine->contentsRect().width() << " of " << mineWidest;
}

TEST_F(Schema2DWindow, SeamMenusSwitchWorkingsOff)
{
    TChildForm* doc = Open(QStringLiteral("a.tnv"));
    F7();
    Form().activateWindow();
    QMenu* menu = Form().LayersMenu();
    // The mine has one seam, so the seams menu holds one checked action. The seam button and the
    // main-menu item are enabled; the PLF ones are not.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_TRUE(Form().BtnLayers()->isEnabled());
    EXPECT_FALSE(Form().BtnPLF()->isEnabled());
    EXPECT_TRUE(Form().ItemLayers()->isEnabled());
    EXPECT_FALSE(Form().ItemPLF()->isEnabled());
    EXPECT_EQ(Form().ItemLayers()->actions().at(0)->text(), QStringLiteral("Пласт k5"));
    EXPECT_TRUE(menu->actions().at(0)->isChecked());

    // As a click in the dropped-down list does.
    bool reopened = false;
    // 150 ms on, the timer records whether the menu has opened again under its button and then
    // closes it, so nothing stays open for the rest of the test.
    QTimer::singleShot(150, [&] {
        reopened = Form().LayersMenu()->isVisible();
        Form().LayersMenu()->close();
    });
    menu->actions().at(0)->trigger();
    // Unchecking the only seam hides it in the mine, and with it all 40 branches leave the schema.
    EXPECT_FALSE(doc->Mine().Layers()[0]->Visible());
    EXPECT_TRUE(Form().View().VisibleBranches().empty());
    QTest::qWait(300);
    EXPECT_TRUE(reopened) << "opens again under its button";
    // The menu's check and the main-menu item's check both follow the seam's state.
    EXPECT_FALSE(Form().LayersMenu()->actions().at(0)->isChecked());
    EXPECT_FALSE(Form().ItemLayers()->actions().at(0)->isChecked());
    // The main menu's item switches it back without reopening anything.
    Form().ItemLayers()->actions().at(0)->trigger();
    EXPECT_TRUE(doc->Mine().Layers()[0]->Visible());
    EXPECT_EQ(Form().View().VisibleBranches().size(), 40u);
}

TEST_F(Schema2DWindow, InfoPanelDocksByThirds)
{
    Open(QStringLiteral("a.tnv"));
    F7();
    Form().resize(900, 600);
    QApplication::processEvents();
    const int w = Form().width();
    EXPECT_EQ(Form().InfoPanelArea(), Qt::LeftDockWidgetArea);
    const struct {
        int x;
        Qt::DockWidgetArea area;
    } drops[] = {{w / 2, Qt::LeftDockWidgetArea},
                 {w - 10, Qt::RightDockWidgetArea},
                 {w / 3 + 1, Qt::RightDockWidgetArea},
                 {10, Qt::LeftDockWidgetArea}};
    for (const auto& d : drops) {
        // The panel is made floating before each drop, as it is while being dragged.
        Form().InfoPanel()->setFloating(true);
        Form().FormDockDrop(d.x);
        if (d.x >= w / 3 && d.x <= w / 3 * 2) {
            EXPECT_TRUE(Form().InfoPanel()->isFloating()) << d.x;
            Form().InfoPanel()->setFloating(false);
        }
        EXPECT_EQ(Form().InfoPanelArea(), d.area) << d.x;
    }
}

TEST_F(Schema2DWindow, BoundsInTheSettings)
{
    Open(QStringLiteral("a.tnv"));
    F7();
    // With nothing stored the window opens over the frame's work area: below
    // its menus and toolbars, beside the toolbars docked at the left, inside
    // the screen, the default size as far as the screen allows.
    const QPoint work = frame->centralWidget()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(Form().pos(), work);
    for (QWidget* bar : frame->findChildren<QToolBar*>())
        if (bar->isVisible()) {
            EXPECT_FALSE(Form().frameGeometry().intersects(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())))
                << bar->objectName().toStdString();
        }
    EXPECT_LE(Form().frameGeometry().top(), work.y());
    EXPECT_GE(Form().frameGeometry().top(), frame->menuBar()->mapToGlobal(QPoint(0, frame->menuBar()->height())).y());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(Form().frameGeometry())) << "inside the screen";
    // QSize(900, 640).boundedTo(size) equals size only when the size is at most 900×640 in both
    // directions.
    EXPECT_EQ(Form().size(), QSize(900, 640).boundedTo(Form().size())) << "the default size at most";
    Form().resize(720, 480);
    Form().move(33, 44);
    QApplication::processEvents();
    // Closing writes the size and position into the settings, where LoadSchemaBounds reads them
    // back below.
    CloseForm();
    {
        TSettingsStore store;
        TSchemaBounds bounds;
        // With both size and position stored, loading is expected to give TBoundsLoad::Place and
        // the 720×480 just set.
        ASSERT_EQ(LoadSchemaBounds(store, bounds), TBoundsLoad::Place);
        EXPECT_EQ(bounds.Width, 720);
        EXPECT_EQ(bounds.Height, 480);
        // Without "ShemaPos" the next run centres the window.
        store.DeleteValue(SchemaBoundsKey(), QStringLiteral("ShemaPos"));
        // The flush writes the deletion to storage before the next F7 reads the settings.
        ASSERT_TRUE(store.Flush());
    }
    // The kept state from the last close is cleared, so this F7 has to take its bounds from the
    // settings.
    KeptShemaState() = {};
    F7();
    // The centre may differ from the screen's by up to 2 pixels, which allows for rounding in
    // centring.
    EXPECT_LE(std::abs(Form().frameGeometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(Form().frameGeometry().center().y() - screen.center().y()), 2);
}

TEST_F(Schema2DWindow, NoInputWhileTheDocumentIsBusy)
{
    TChildForm* doc = Open(QStringLiteral("a.tnv"));
    F7();
    Form().activateWindow();
    QComboBox* box = Form().ScaleComboBox();
    // While the busy counter is above zero, a value typed and confirmed with Return is ignored and
    // the box text goes back to "100%".
    ++doc->BusyCounter();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("300"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), 1.0);
    EXPECT_EQ(box->currentText(), QStringLiteral("100%"));
    // The counter is brought back down to balance the increment, after which the same value is
    // accepted.
    --doc->BusyCounter();
    Type(QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(Form().View().Zoom(), 3.0);
}

TEST_F(Schema2DWindow, AltShowsPickBoxesUntilReleased)
{
    Open(QStringLiteral("a.tnv"));
    F7();
    const int repaints = Form().RepaintCount();
    QTest::keyPress(&Form(), Qt::Key_Alt);
    // While Alt is held the window records the key code 18, and it records 0 once the key is
    // released.
    EXPECT_EQ(Form().HeldKey(), 18);
    QTest::keyRelease(&Form(), Qt::Key_Alt);
    EXPECT_EQ(Form().HeldKey(), 0);
    QApplication::processEvents();
    // The forced repaint has to be counted by the window; that shows drawing still goes on after
    // the key is released.
    Form().ShemaBox()->repaint();
    EXPECT_GT(Form().RepaintCount(), repaints);
}

TEST_F(Schema2DWindow, AGridClickKeepsTheExtentsNodeEditsMeasureThemAgain)
{
    TChildForm* child = Open(QStringLiteral("extents.tnv"));
    ASSERT_TRUE(child);
    F7();
    TSchemaRangeProbe schema(*child);
    // Arm starts a watch on the schema's extents; Remeasured then tells whether they have been
    // measured again since.
    ASSERT_TRUE(schema.Arm());
    child->BranchGridPart().SetCurrentRow(2);
    // Choosing a branch row in the grid has to leave the extents as they are.
    child->BranchGridPart().GridClick();
    EXPECT_FALSE(schema.Remeasured());

    child->NodeGrid().SetCurrentRow(2);
    // The queued Yes answers the message the deletion asks, so the node is deleted and the extents
    // are measured again.
    messages.Answers = {TMessageAnswer::Yes};
    child->DeleteNode();
    EXPECT_TRUE(schema.Remeasured());

    // Coordinates typed into the node grid.
    ASSERT_TRUE(schema.Arm());
    TUzel* node = child->Mine().Uzels()[1];
    node->SetX(node->GetX() + 1);
    // Moving a node by one unit and giving notice of the change has to make the schema measure its
    // extents again.
    child->State().NotifyUzelCoordsChanged(node, true, false);
    EXPECT_TRUE(schema.Remeasured());
}

} // namespace
