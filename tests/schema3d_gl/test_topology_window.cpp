// The 3D schema window on a real display: opening, its commands, scroll
// bars, seam menus, picking into the grids, several documents and the
// entry points.
#include "tests/schema3d_gl/TopologyFixture.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/support/ShortcutProbe.h"
#include "tests/support/WindowStacking.h"
#include "tests/support/HangBound.h"

#include "app/common/ToolIcons.h"
#include "app/dde/DdeServer.h"
#include "app/dialogs/ConfigForm.h"
#include "app/frame/FrameStatusBar.h"

#include "model/base/Numbers.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Uzel.h"
#include "model/scene3d/TopologyRules.h"
#include "schema3d/Scene3DRenderer.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocalSocket>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QUuid>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>

namespace {

using T = TTopologyAction;

// Four nodes, three workings apart from each other, one seam.
void SmallMine(TDocumentState& doc)
{
    // The nodes, workings and seam are made on the document's own mine, so a window opened on this
    // document draws and picks exactly these objects.
    TMine& mine = doc.Mine();
    mine.SetName(QStringLiteral("Малая"));
    const double xyz[4][3] = {{0, 0, 0}, {200, 0, -20}, {200, 150, -20}, {0, 150, -60}};
    // Node numbers run 1 to 4 in the table's row order. The highest of these four elevations is 0,
    // and OpeningClampsACentralZOutsideTheElevations relies on that maximum.
    for (int i = 0; i < 4; ++i) {
        auto* u = new TUzel(&mine, i + 1);
        u->SetX(xyz[i][0]);
        u->SetY(xyz[i][1]);
        u->SetZ(xyz[i][2]);
    }
    // Workings 11, 12 and 13 join node i+1 to node i+2, that is 1–2, 2–3 and 3–4. Node 1 to node 4
    // is left open, so the middle of the outline holds no working.
    for (int i = 0; i < 3; ++i)
        new TBranch(&mine, 11 + i, i + 1, i + 2);
    // Node 5 lies on no working, which is why the real-click test picks it as N(4): a hit there
    // can only be the node, never a working.
    auto* lone = new TUzel(&mine, 5); // on no working
    lone->SetX(100);
    lone->SetY(300);
    // SmallMine's only seam. ColourModesNeedSeamsOrPositions clears the layers again afterwards to
    // see the seam controls disabled.
    auto* seam = new TLayer(&mine);
    seam->SetName(QStringLiteral("Пласт k5"));
}

void NoNodes(TDocumentState& doc)
{
    // Only the name is set, so the mine has no nodes and no workings; its bounds therefore come
    // from nothing, which AMineWithoutNodesOpensWithAFiniteView exercises.
    doc.Mine().SetName(QStringLiteral("Пустая"));
}

// Each test here uses TopologyFixture's frame, its `errors` list and its message recorder; several
// tests end by requiring `errors` to be empty.
class TopologyWindow : public TopologyFixture { };

TEST_F(TopologyWindow, OpensZoomedToFitAndASecondCallBringsTheSameWindowBack)
{
    // NewDocument without a filler gives the default document; ChecksAndEnablingFollowTheState
    // shows that this mine has seams and plan positions.
    TChildForm* d = NewDocument();
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Топология шахты \"%1\"").arg(d->Mine().Name()));
    // Over the frame only, a window of its own with the boxes of one.
    EXPECT_TRUE(StaysOverItsOwner(w, frame.get()));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->windowIcon().pixmap(32).toImage(), ProgramIcon().pixmap(32).toImage());
    const TGLViewState& v = w->GLCtrl().View();
    // The opening zoom is the fitted zoom clamped to 0.01..20; a fit of 25, for example, would
    // open at 20.
    EXPECT_DOUBLE_EQ(v.Zoom(), std::clamp(v.FitZoom(), 0.01, 20.0));
    // The zoom bar holds the zoom in its own units. ScrollBarsDriveTheViewAndFollowIt shows
    // position 2500 giving zoom 2.5.
    EXPECT_EQ(w->ZoomBar()->value(), ScrollPosition3D(v.Zoom()));
    EXPECT_EQ(TopologyWindows(), QList<TTopolChemaForm*>{w});
    // The window's width limit has to sit above the largest viewport the GL control supports while
    // still being a real, finite bound.
    EXPECT_GT(w->maximumWidth(), w->GLCtrl().MaxViewportWidth());
    EXPECT_LT(w->maximumWidth(), QWIDGETSIZE_MAX);

    // A minimized window is used to check that ShowTopology restores the existing window and
    // returns it, and does not create a second one.
    w->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(ShowTopology(d), w);
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(TopologyWindows().size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Where the picture is drawn: the bounds of the pixels that are not black.
struct TLitPixels {
    // This counts the pixels that have any red, green or blue; alpha is ignored.
    int Count = 0;
    // Bounds are inclusive and stay a null QRect when no pixel is lit.
    QRect Bounds;
};

TLitPixels LitPixels(const QImage& image)
{
    TLitPixels lit;
    // The minimums start at the image size and the maximums at -1, so the first lit pixel sets all
    // four of them.
    int minX = image.width(), maxX = -1, minY = image.height(), maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) {
                ++lit.Count;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (lit.Count)
        lit.Bounds = QRect(QPoint(minX, minY), QPoint(maxX, maxY));
    return lit;
}

// The mine's box, projected, inside the depth range and, with Client, the client.
void ExpectBoxInView(const TGLViewState& v, bool client, const char* what)
{
    const TBox3& b = v.Box();
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks X, bit 1 picks Y and bit 2 picks Z from Corner2, otherwise from
        // Corner1. For example, i = 5 (binary 101) gives Corner2.X, Corner1.Y, Corner2.Z, and the
        // eight values of i cover every corner.
        const TVector3 c{i & 1 ? b.Corner2.X : b.Corner1.X, i & 2 ? b.Corner2.Y : b.Corner1.Y,
                         i & 4 ? b.Corner2.Z : b.Corner1.Z};
        // The view matrix maps the corner into normalised coordinates, where -1..1 on each axis is
        // the visible volume.
        const TVector3 n = TransformPoint(v.ViewMatrix(), c);
        // Depth is always checked, because a turn must never clip the mine front or back. X and Y
        // are checked only when the view is expected to be fitted to the client.
        EXPECT_TRUE((!client || (n.X > -1 && n.X < 1 && n.Y > -1 && n.Y < 1)) && n.Z > -1 && n.Z < 1)
            << what << ": corner " << i << " at " << n.X << ", " << n.Y << ", " << n.Z;
    }
}

TEST_F(TopologyWindow, TheFirstViewShowsTheWholeMineAndATurnKeepsIt)
{
    TChildForm* d = NewDocument();
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    TOpenGLCtrl& c = w->GLCtrl();
    // The client rectangle in the control's own coordinates, against which the lit bounds are
    // compared.
    const QRect client(QPoint(0, 0), c.size());
    ExpectBoxInView(c.View(), true, "first view");
    const TLitPixels first = LitPixels(c.grabFramebuffer());
    ASSERT_GT(first.Count, 1000);
    // Nothing cut at any edge, and fitted: the mine spans most of the width.
    EXPECT_TRUE(client.adjusted(3, 3, -3, -3).contains(first.Bounds))
        << first.Bounds.left() << ".." << first.Bounds.right();
    // For a 500-pixel client, the lit bounds must be wider than 400 pixels.
    EXPECT_GT(first.Bounds.width(), client.width() * 8 / 10);

    // A Ctrl+right-drag of 80 pixels turns the mine by 80 degrees about the vertical.
    QTest::mousePress(&c, Qt::RightButton, Qt::ControlModifier, QPoint(200, 200));
    // Eight moves, at x = 210 through 280, are sent with the right button held and Ctrl down, as
    // the events a real drag produces.
    for (int x = 210; x <= 280; x += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 200), c.mapToGlobal(QPointF(x, 200)), Qt::NoButton,
                         Qt::RightButton, Qt::ControlModifier);
        QApplication::sendEvent(&c, &move);
    }
    QTest::mouseRelease(&c, Qt::RightButton, Qt::ControlModifier, QPoint(280, 200));
    // One degree per pixel: a drag from x 200 to 280 gives a rotation of 80 about the vertical.
    EXPECT_DOUBLE_EQ(c.View().RotY(), 80);
    // After the turn the zoom is not refitted, so only the depth range is required to hold.
    ExpectBoxInView(c.View(), false, "turned by 80 degrees");
    const TLitPixels turned = LitPixels(c.grabFramebuffer());
    // Seen edge-on after the turn, the mine keeps at least a third of the lit pixels it had at
    // first.
    EXPECT_GT(turned.Count, first.Count / 3);

    // The automatic zoom fits the mine as it is turned now.
    c.View().SetZoom(8, true);
    w->AutoZoomButton()->click();
    ExpectBoxInView(c.View(), true, "turned and fitted");
    const TLitPixels fitted = LitPixels(c.grabFramebuffer());
    EXPECT_TRUE(client.adjusted(3, 3, -3, -3).contains(fitted.Bounds));
    EXPECT_GT(fitted.Count, first.Count / 3);
    // A second click switches auto zoom off again, as CentreButtonAndAutoZoom shows with the zoom
    // bar re-enabled.
    w->AutoZoomButton()->click();
}

// A big mine's window: drawn, its view still empty, before the build
// starts; the hourglass from the command until the first frame of the mine,
// the frame's progress running through that frame; nothing left up when the
// window hides before its frame comes.
TEST_F(TopologyWindow, ABigMinesWindowShowsBeforeItsBuildAndWaitsForItsFirstFrame)
{
    // A generated document large enough that its scene build is long.
    TChildForm* d = NewDocument([](TDocumentState& doc) { GenerateLargeDocument(doc, 4000, 7); });
    ASSERT_TRUE(d);
    // One record per swapped frame: the scene's build count (-1 when the window or its scene is
    // not there yet), whether the frame's progress bar runs, and whether the hourglass is up.
    struct TFrame {
        int Builds;
        bool Progress;
        bool Wait;
    };
    QList<TFrame> frames;
    // This application-wide filter hooks each GL view at its first Paint event, so the swap
    // connection exists before that view's first frame is swapped. It returns false, so painting
    // carries on as normal.
    struct TViewWatch : QObject {
        std::function<void(TOpenGLCtrl*)> Seen;
        QList<QObject*> Views;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* view = qobject_cast<TOpenGLCtrl*>(watched);
            if (view && event->type() == QEvent::Paint && !Views.contains(view)) {
                Views << view;
                Seen(view);
            }
            return false;
        }
    } watch;
    // Counts only a wait cursor on top of the override stack; any other override shape is not the
    // hourglass.
    auto waitShown = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::WaitCursor;
    };
    watch.Seen = [&](TOpenGLCtrl* view) {
        QObject::connect(view, &QOpenGLWidget::frameSwapped, &watch, [&, view] {
            auto* w = qobject_cast<TTopolChemaForm*>(view->window());
            // The view's top-level window is the topology form. Its scene may not exist yet at the
            // earliest frames.
            frames << TFrame{w && w->Scene() ? w->Scene()->BuildCount() : -1,
                             frame->StatusPanels()->ProgressRunning(), waitShown()};
        });
    };
    // The filter is installed before ShowTopology, because the window's first paint happens inside
    // that call.
    qApp->installEventFilter(&watch);
    TTopolChemaForm* w = ShowTopology(d);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Scene());
    ASSERT_FALSE(frames.isEmpty());
    // The first frame comes before any build: the view is still empty, the hourglass is already
    // up, and the progress has not started.
    EXPECT_EQ(frames.front().Builds, 0);
    EXPECT_FALSE(frames.front().Progress);
    EXPECT_TRUE(frames.front().Wait);
    // By the time ShowTopology returns, the build has run once, but the frame that shows it is
    // still to come. So the wait and the progress stay up at this point.
    EXPECT_EQ(w->Scene()->BuildCount(), 1);
    // Built; the mine's first frame has yet to come.
    EXPECT_TRUE(waitShown());
    EXPECT_TRUE(frame->StatusPanels()->ProgressRunning());
    // Waits, up to the hang bound, for the feedback to end and for a frame of build 1 to be
    // swapped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->Scene()->FrameFeedbackPending(); }, HangBoundMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frames.isEmpty() && frames.back().Builds == 1; }, HangBoundMs));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(frame->StatusPanels()->ProgressRunning());
    // Nothing may leave the document marked busy once the first frame is drawn.
    EXPECT_EQ(d->BusyCount(), 0);
    // The filter goes away here, before `watch` is destroyed at the end of the test.
    qApp->removeEventFilter(&watch);

    // A build done outside a frame leaves the feedback pending. Hiding the window before any frame
    // is drawn must still take down the cursor and the progress.
    w->Scene()->Invalidate();
    ASSERT_TRUE(w->Scene()->Build());
    EXPECT_TRUE(w->Scene()->FrameFeedbackPending());
    w->hide();
    EXPECT_FALSE(w->Scene()->FrameFeedbackPending());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(frame->StatusPanels()->ProgressRunning());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// F8 on a mine whose build lets events through: the hourglass is up at
// every frame of the view until the mine's first frame is drawn, and once it
// is down nothing is drawn again: the refreshes that follow (the window's
// activation among them) keep the picture instead of drawing it once more
// without the hourglass.
TEST_F(TopologyWindow, F8KeepsTheHourglassToTheFirstFrameAndDrawsNothingAfterIt)
{
    TChildForm* d = NewDocument([](TDocumentState& doc) { GenerateLargeDocument(doc, 4000, 3); });
    ASSERT_TRUE(d);
    auto waitShown = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::WaitCursor;
    };
    // One record per paint event of a GL view: the build count at that moment and whether the
    // hourglass shows.
    struct TPaint {
        int Builds;
        bool Wait;
    };
    QList<TPaint> paints;
    int drawnAtFirst = -1;
    // Unlike the previous test, this filter reports every Paint event, not only the first one per
    // view.
    struct TViewWatch : QObject {
        std::function<void(TOpenGLCtrl*)> Paint;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (auto* view = qobject_cast<TOpenGLCtrl*>(watched); view && event->type() == QEvent::Paint)
                Paint(view);
            return false;
        }
    } watch;
    QList<TOpenGLCtrl*> connected;
    // Every paint is recorded, but frameSwapped is connected only once per view; the `connected`
    // list guards against repeats.
    watch.Paint = [&](TOpenGLCtrl* view) {
        auto* w = qobject_cast<TTopolChemaForm*>(view->window());
        paints << TPaint{w && w->Scene() ? w->Scene()->BuildCount() : -1, waitShown()};
        if (connected.contains(view))
            return;
        connected << view;
        QObject::connect(view, &QOpenGLWidget::frameSwapped, &watch, [&, view, w] {
            // drawnAtFirst holds the view's frame count at the first swap of build 1 whose
            // feedback is over. Any later frame would raise FramesDrawn above it.
            if (drawnAtFirst < 0 && w && w->Scene() && w->Scene()->BuildCount() == 1 &&
                !w->Scene()->FrameFeedbackPending())
                drawnAtFirst = view->FramesDrawn();
        });
    };
    qApp->installEventFilter(&watch);
    // The document is activated and the actions updated so that the F8 command is enabled for this
    // document before it is triggered.
    frame->ActivateDocument(d);
    frame->UpdateActions();
    frame->Action(TFrameAction::TopologyChema)->trigger();
    ASSERT_EQ(TopologyWindowsOf(d).size(), 1);
    TTopolChemaForm* w = TopologyWindowsOf(d).front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnAtFirst >= 0; }, HangBoundMs));
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    // Whatever else comes now: the activation, the window system's moves.
    QTest::qWait(300);
    w->RefreshView();
    QTest::qWait(50);
    qApp->removeEventFilter(&watch);

    ASSERT_FALSE(paints.isEmpty());
    bool mineDrawn = false;
    // The check runs before mineDrawn is updated, so the first paint of build 1 also needs the
    // hourglass. With paints of builds 0, 0, 1, 1, the first three are checked and the fourth is
    // not.
    for (const TPaint& p : paints) {
        if (!mineDrawn)
            EXPECT_TRUE(p.Wait) << "a frame of build " << p.Builds << " without the hourglass";
        mineDrawn = mineDrawn || p.Builds == 1;
    }
    EXPECT_TRUE(mineDrawn);
    EXPECT_GT(paints.size(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(frame->StatusPanels()->ProgressRunning());
    // No frame was drawn after the first one of the mine; every later refresh was served from the
    // kept buffer, as FramesKept shows.
    EXPECT_EQ(w->GLCtrl().FramesDrawn(), drawnAtFirst);
    EXPECT_GT(w->GLCtrl().FramesKept(), 0);
    EXPECT_EQ(w->Scene()->BuildCount(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A refresh that would draw the same picture keeps the buffer's, pixel for
// pixel; anything the picture shows that changes draws it anew.
TEST_F(TopologyWindow, ARefreshKeepsThePictureAndEveryChangeDrawsItAgain)
{
    TChildForm* d = NewDocument();
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    TOpenGLCtrl& c = w->GLCtrl();
    // grabFramebuffer paints the frame first, so this both draws the picture and captures it.
    const QImage drawn = c.grabFramebuffer();
    ASSERT_GT(LitPixels(drawn).Count, 1000);
    const int before = c.FramesDrawn();
    w->RefreshView();
    const QImage kept = c.grabFramebuffer();
    // A refresh that would draw the same picture must not add to FramesDrawn, and the kept buffer
    // must match the drawn picture pixel for pixel.
    EXPECT_EQ(c.FramesDrawn(), before);
    EXPECT_EQ(kept, drawn);
    // And the screen, composed from the kept buffer, shows the mine.
    w->raise();
    QTest::qWait(100);
    // The control's offset inside its window, so the screen grab covers only the control.
    const QPoint at = c.mapTo(w, QPoint(0, 0));
    const QImage screen = w->screen()->grabWindow(w->winId(), at.x(), at.y(), c.width(), c.height()).toImage();
    EXPECT_EQ(c.FramesDrawn(), before);
    // The screen may differ slightly from the buffer. The allowance is 2%: for 20,000 lit pixels,
    // up to 400.
    EXPECT_NEAR(LitPixels(screen).Count, LitPixels(drawn).Count, LitPixels(drawn).Count / 50);

    TMine& mine = d->Mine();
    // Each entry pairs a label for the failure message with a change that alters what the picture
    // shows.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a turn", [&] { c.View().SetRotation(c.View().RotX() + 5, c.View().RotY(), true); }},
        {"the zoom", [&] { c.View().SetZoom(c.View().Zoom() * 1.5, true); }},
        {"the grid", [&] { w->Action(T::ShowGrid)->trigger(); }},
        {"the Z0 level", [&] { w->Z0Bar()->setValue(w->Z0Bar()->value() == 0 ? 1 : 0); }},
        {"a pick", [&] { w->PickName(2, false); }},
        {"the selection",
         [&] {
             mine.Selection().Clear();
             mine.Selection().Add(mine.Branches().Items(0));
             w->RefreshView();
         }},
        {"the background", [&] { c.BackColor = 0x00402010; c.update(); }},
        {"a rebuild", [&] { w->RepaintView(); }},
        {"the window's size", [&] { w->resize(w->width() + 40, w->height() + 30); }},
    };
    // Each change must draw at least one new frame, and a refresh straight after it must draw
    // none. This proves the kept picture is dropped on change and kept again afterwards.
    for (const auto& [what, change] : changes) {
        const int frames = c.FramesDrawn();
        change();
        // grabFramebuffer paints as a frame of the screen does.
        QTest::qWait(20);
        c.grabFramebuffer();
        EXPECT_GT(c.FramesDrawn(), frames) << what;
        const int after = c.FramesDrawn();
        w->RefreshView();
        c.grabFramebuffer();
        EXPECT_EQ(c.FramesDrawn(), after) << what << ", then a refresh";
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(TopologyWindow, TheFramesCommandOpensTheActiveDocumentsWindow)
{
    TChildForm* d = NewDocument();
    frame->ActivateDocument(d);
    frame->UpdateActions();
    QAction* f8 = frame->Action(TFrameAction::TopologyChema);
    ASSERT_TRUE(f8);
    // The main frame's command for this window carries F8.
    EXPECT_EQ(f8->shortcut(), QKeySequence(QStringLiteral("F8")));
    f8->trigger();
    ASSERT_EQ(TopologyWindowsOf(d).size(), 1);
    EXPECT_TRUE(TopologyWindowsOf(d)[0]->isVisible());
}

TEST_F(TopologyWindow, CommandsHaveTheirKeys)
{
    TTopolChemaForm* w = Open(NewDocument());
    ASSERT_TRUE(w);
    // An empty key string gives an empty QKeySequence, so those commands must have no shortcut at
    // all.
    const std::pair<TTopologyAction, const char*> keys[] = {{T::PipeNone, "Ctrl+0"},
                                                            {T::PipeFire, "Ctrl+1"},
                                                            {T::PipeDrain, "Ctrl+2"},
                                                            {T::PipeAir, "Ctrl+3"},
                                                            {T::PipeGas, "Ctrl+4"},
                                                            {T::ShowDevices, "Ctrl+D"},
                                                            {T::Volumetric, "Ctrl+W"},
                                                            {T::ColorStandard, "Ctrl+Shift+S"},
                                                            {T::ColorLayers, "Ctrl+Shift+L"},
                                                            {T::ColorPressure, "Ctrl+Shift+P"},
                                                            {T::ShowGrid, "Ctrl+G"},
                                                            {T::ShowUzels, "Ctrl+U"},
                                                            {T::Info, "Ctrl+I"},
                                                            {T::OnlyPipes, ""},
                                                            {T::ColorPLF, ""},
                                                            {T::UzelNums, ""},
                                                            {T::BranchNums, ""},
                                                            {T::PlaneXY, ""}};
    for (auto [id, key] : keys) {
        QAction* a = w->Action(id);
        ASSERT_TRUE(a) << int(id);
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(key))) << a->objectName().toStdString();
    }
    // The degassing pipe has no item, but its key works.
    EXPECT_FALSE(w->PipeButton()->menu()->actions().contains(w->Action(T::PipeGas)));
    // The window must be active for the key click below to reach its shortcuts.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_4, Qt::ControlModifier);
    // Ctrl+4 picks pipe kind 3, the degassing pipe, even though it has no menu item; Ctrl+0
    // returns to -1, no pipe.
    EXPECT_EQ(w->State().PipeKind, 3);
    QTest::keyClick(w, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w->State().PipeKind, -1);
}

// The window's own keys are its own, the frame's (Ctrl+W, Ctrl+0 to Ctrl+3,
// Ctrl+Shift+S and L) stay the frame's in a document, and no key reaches
// two commands of one window.
TEST_F(TopologyWindow, KeysReachTheActiveWindowsCommands)
{
    TChildForm* d = NewDocument();
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    TShortcutProbe probe;
    // These keys belong to this window's own commands even where the main frame uses the same
    // keys.
    const std::pair<TTopologyAction, const char*> own[] = {
        {T::Volumetric, "Ctrl+W"},       {T::PipeNone, "Ctrl+0"}, {T::PipeFire, "Ctrl+1"},
        {T::ShowUzels, "Ctrl+U"},        {T::ShowGrid, "Ctrl+G"}, {T::ColorStandard, "Ctrl+Shift+S"},
        {T::ColorLayers, "Ctrl+Shift+L"}};
    for (auto [id, key] : own) {
        SCOPED_TRACE(key);
        const QList<TShortcutProbe::TDelivery> reached =
            probe.Press(w, QKeySequence(QString::fromLatin1(key)));
        // Exactly one receiver and no ambiguity: the window's action, not the frame's.
        ASSERT_EQ(reached.size(), 1);
        EXPECT_EQ(reached[0].Receiver, w->Action(id));
        EXPECT_FALSE(reached[0].Ambiguous);
    }
    frame->UpdateActions();
    for (const char* key : {"Ctrl+W", "Ctrl+0", "Ctrl+Shift+S"}) {
        SCOPED_TRACE(key);
        frame->activateWindow();
        // setActiveWindow makes the frame active at once, whereas activateWindow only asks the
        // window system, so the probe below runs with the frame in charge.
        QApplication::setActiveWindow(frame.get());
        // With focus in the branch grid, the document's context is the one the keys arrive in.
        d->BranchGridPart().Widget()->setFocus();
        QApplication::processEvents();
        frame->UpdateActions();
        const QString name = probe.Reached(frame.get(), QKeySequence(QString::fromLatin1(key)));
        // The frame's actions are recognised by object names that start with "act".
        EXPECT_TRUE(name.startsWith(QStringLiteral("act"))) << name.toStdString();
    }
    // Every shortcut the program defines, pressed in this window, must resolve without ambiguity.
    for (const QKeySequence& key : ProgramShortcutKeys()) {
        SCOPED_TRACE(key.toString().toStdString());
        for (const TShortcutProbe::TDelivery& r : probe.Press(w, key))
            EXPECT_FALSE(r.Ambiguous) << r.Name.toStdString();
    }
}

TEST_F(TopologyWindow, ChecksAndEnablingFollowTheState)
{
    TTopolChemaForm* w = Open(NewDocument());
    ASSERT_TRUE(w);
    auto a = [w](TTopologyAction id) { return w->Action(id); };
    // New window: no pipe, volumetric.
    EXPECT_TRUE(a(T::PipeNone)->isChecked());
    EXPECT_FALSE(a(T::ShowDevices)->isEnabled());
    EXPECT_FALSE(a(T::OnlyPipes)->isEnabled());
    EXPECT_FALSE(a(T::UzelNums)->isEnabled());
    EXPECT_TRUE(a(T::Volumetric)->isChecked());
    a(T::PipeDrain)->trigger();
    EXPECT_TRUE(a(T::PipeDrain)->isChecked());
    EXPECT_FALSE(a(T::PipeNone)->isChecked());
    EXPECT_TRUE(a(T::ShowDevices)->isEnabled());
    EXPECT_TRUE(a(T::UzelNums)->isEnabled());
    // The pipe button takes the chosen action's icon; the two are compared through cache keys.
    EXPECT_EQ(w->PipeButton()->icon().cacheKey(), a(T::PipeDrain)->icon().cacheKey());

    // The same choice again changes nothing and builds nothing.
    w->GLCtrl().grabFramebuffer();
    const int builds = w->Scene()->BuildCount();
    a(T::PipeDrain)->trigger();
    a(T::ColorStandard)->trigger();
    w->GLCtrl().grabFramebuffer();
    EXPECT_EQ(w->Scene()->BuildCount(), builds);
    EXPECT_TRUE(a(T::PipeDrain)->isChecked());

    // The pressure colours switch to colour mode 3 and bring in the fire pipe, kind 0, checking
    // its action.
    a(T::ColorPressure)->trigger();
    EXPECT_EQ(w->State().ColorMode, 3);
    EXPECT_EQ(w->State().PipeKind, 0);
    EXPECT_TRUE(a(T::PipeFire)->isChecked());
    EXPECT_TRUE(a(T::ColorPressure)->isChecked());

    // The demo mine has seams and plan positions.
    EXPECT_TRUE(a(T::ColorLayers)->isEnabled());
    EXPECT_TRUE(a(T::ColorPLF)->isEnabled());

    // Each of these toggles must flip its own checked state.
    for (TTopologyAction id : {T::ShowGrid, T::ShowUzels, T::Volumetric, T::OnlyPipes, T::ShowDevices}) {
        const bool before = a(id)->isChecked();
        a(id)->trigger();
        EXPECT_NE(a(id)->isChecked(), before) << a(id)->objectName().toStdString();
    }
    // The info panel starts shown, so one trigger hides it and unchecks the action.
    a(T::Info)->trigger();
    EXPECT_FALSE(w->InfoPanel()->isVisible());
    EXPECT_FALSE(a(T::Info)->isChecked());

    // The YZ plane sets the vertical rotation to 90 and the XY plane sets the tilt to 90; the two
    // plane actions are exclusive.
    a(T::PlaneYZ)->trigger();
    EXPECT_EQ(w->GLCtrl().View().RotY(), 90);
    EXPECT_TRUE(a(T::PlaneYZ)->isChecked());
    EXPECT_FALSE(a(T::PlaneXY)->isChecked());
    a(T::PlaneXY)->trigger();
    EXPECT_EQ(w->GLCtrl().View().RotX(), 90);
    EXPECT_TRUE(a(T::PlaneXY)->isChecked());
}

TEST_F(TopologyWindow, ColourModesNeedSeamsOrPositions)
{
    TTopolChemaForm* w = Open(NewDocument([](TDocumentState& d) {
        SmallMine(d);
        // SmallMine adds no plan positions, and clearing its one seam leaves nothing for either
        // colour mode or either menu button.
        d.Mine().Layers().Clear();
    }));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Action(T::ColorLayers)->isEnabled());
    EXPECT_FALSE(w->Action(T::ColorPLF)->isEnabled());
    EXPECT_FALSE(w->LayersButton()->isEnabled());
    EXPECT_FALSE(w->PLFButton()->isEnabled());
}

TEST_F(TopologyWindow, CentreButtonAndAutoZoom)
{
    TTopolChemaForm* w = Open(NewDocument());
    ASSERT_TRUE(w);
    TGLViewState& v = w->GLCtrl().View();
    struct Case {
        Qt::KeyboardModifiers mods;
        double rotX, zoom;
    };
    for (const Case& c :
         {Case{Qt::NoModifier, 30, 2}, Case{Qt::ControlModifier, 0, 2}, Case{Qt::ShiftModifier, 30, 1}}) {
        v.SetView(20, 10, 30, 40, 2, true);
        // The click reads its modifiers through this hook, so each case runs without a real
        // keyboard.
        w->ReadModifiers = [c] { return c.mods; };
        w->CentreButton()->click();
        EXPECT_EQ(v.PanX(), 0);
        EXPECT_EQ(v.PanY(), 0);
        // With no modifier only the pan is reset. Ctrl also sets the tilt to 0, and Shift also
        // sets the zoom to 1 while keeping the tilt of 30.
        EXPECT_EQ(v.RotX(), c.rotX);
        EXPECT_EQ(v.Zoom(), c.zoom);
    }

    w->AutoZoomButton()->click();
    EXPECT_TRUE(v.AutoZoom());
    // While auto zoom is on, the zoom bar is disabled; the second click turns it back on, with the
    // bar following the zoom.
    EXPECT_FALSE(w->ZoomBar()->isEnabled());
    EXPECT_DOUBLE_EQ(v.Zoom(), std::clamp(v.FitZoom(), 0.01, 20.0));
    w->AutoZoomButton()->click();
    EXPECT_TRUE(w->ZoomBar()->isEnabled());
    EXPECT_EQ(w->ZoomBar()->value(), ScrollPosition3D(v.Zoom()));
}

TEST_F(TopologyWindow, ScrollBarsDriveTheViewAndFollowIt)
{
    TChildForm* d = NewDocument();
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    struct Bar {
        QScrollBar* bar;
        int min, max, small, large;
    };
    // The zoom bar counts thousandths, so 1..20000 is zoom 0.001..20. The angle bars count
    // thousandths of a degree: ±90 for the tilt and ±180 for the turn.
    for (const Bar& b : {Bar{w->ZoomBar(), 1, 20000, 10, 2000}, Bar{w->XAngleBar(), -90000, 90000, 500, 5000},
                         Bar{w->ZAngleBar(), -180000, 180000, 1000, 10000}}) {
        EXPECT_EQ(b.bar->minimum(), b.min) << b.bar->objectName().toStdString();
        EXPECT_EQ(b.bar->maximum(), b.max);
        EXPECT_EQ(b.bar->singleStep(), b.small);
        EXPECT_EQ(b.bar->pageStep(), b.large);
    }
    EXPECT_EQ(w->Z0Bar()->singleStep(), 1);
    EXPECT_EQ(w->Z0Bar()->pageStep(), 100);
    TMine& mine = d->Mine();
    // The Z0 bar's range is the mine's height, rounded. Its reference is the top elevation,
    // rounded.
    EXPECT_EQ(w->Z0Bar()->maximum(), RoundInt(mine.MaxZ() - mine.MinZ()));
    EXPECT_EQ(w->Z0Ref(), RoundInt(mine.MaxZ()));

    TGLViewState& v = w->GLCtrl().View();
    w->ZoomBar()->setValue(2500);
    EXPECT_DOUBLE_EQ(v.Zoom(), 2.5);
    w->XAngleBar()->setValue(30000);
    EXPECT_DOUBLE_EQ(v.RotX(), 30);
    w->ZAngleBar()->setValue(-45500);
    EXPECT_DOUBLE_EQ(v.RotY(), -45.5);
    // The view drives the bars back: 12.34 degrees gives 12340 and 100.06 gives 100060.
    v.SetRotation(12.34, 100.06, true);
    EXPECT_EQ(w->XAngleBar()->value(), 12340);
    EXPECT_EQ(w->ZAngleBar()->value(), 100060);
    // The boxes show one decimal with a comma and a leading space: 12.34 is shown as " 12,3" and
    // 100.06 as " 100,1". Zoom has two decimals, so 1.256 reads " x 1,26".
    EXPECT_EQ(w->XAngleBox()->text(), QStringLiteral(" 12,3"));
    EXPECT_EQ(w->ZAngleBox()->text(), QStringLiteral(" 100,1"));
    v.SetZoom(1.256, true);
    EXPECT_EQ(w->ZoomBar()->value(), 1256);
    EXPECT_EQ(w->ZoomBox()->text(), QStringLiteral(" x 1,26"));

    // Ending a drag gives the view the focus.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->ZoomBar()->setFocus();
    // The signal is emitted directly, as the end of a drag would emit it.
    Q_EMIT w->ZoomBar()->sliderReleased();
    EXPECT_TRUE(w->GLCtrl().hasFocus());

    // The Z0 bar at its top: the grid at the highest elevation.
    w->Z0Bar()->setValue(std::max(1, w->Z0Bar()->maximum() / 2));
    // Both flags are cleared so the test sees exactly what the Z0 change sets.
    d->SetModified(false);
    d->SetResultsOutdated(false);
    w->Z0Bar()->setValue(0);
    // Position 0 is the top of the bar, and it puts the grid plane at the highest elevation.
    EXPECT_EQ(mine.CentralZ(), RoundInt(mine.MaxZ()));
    EXPECT_TRUE(d->Modified());
    EXPECT_FALSE(d->ResultsOutdated()) << "a change of kind 0";
}

TEST_F(TopologyWindow, OpeningClampsACentralZOutsideTheElevations)
{
    TChildForm* d = NewDocument(SmallMine);
    // The third coordinate is the central Z, as CentralZ shows. 500 lies above SmallMine's top of
    // 0.
    d->Mine().SetCentralPoint(3, 500);
    d->SetModified(false);
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    // On opening, the central Z is clamped to the elevation range, and the document is marked
    // modified because of it.
    EXPECT_EQ(w->Z0Bar()->value(), 0);
    EXPECT_EQ(d->Mine().CentralZ(), 0);
    EXPECT_TRUE(d->Modified());
}

TEST_F(TopologyWindow, AMineWithoutNodesOpensWithAFiniteView)
{
    TChildForm* d = NewDocument(NoNodes);
    d->Mine().SetCentralPoint(3, -7);
    d->SetModified(false);
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    EXPECT_TRUE(errors.isEmpty());
    // With no nodes, the Z0 reference is the central Z itself and the bar has no range; nothing is
    // clamped, so the document stays unmodified.
    EXPECT_EQ(w->Z0Ref(), -7);
    EXPECT_EQ(w->Z0Bar()->maximum(), 0);
    EXPECT_EQ(d->Mine().CentralZ(), -7);
    EXPECT_FALSE(d->Modified());
    const TGLViewState& v = w->GLCtrl().View();
    EXPECT_TRUE(std::isfinite(v.Zoom()));
    for (double c : {v.OrthoBox().Corner1.X, v.OrthoBox().Corner2.Z, v.Centre().Y})
        EXPECT_TRUE(std::isfinite(c));
    // A click on an empty mine must pick nothing and leave the picked working at -1.
    w->PickAt(Qt::LeftButton, Qt::NoModifier, 10, 10);
    EXPECT_EQ(w->State().PickedBranch, -1);
}

TEST_F(TopologyWindow, SeamMenusToggleThroughTheModelAndDropDownAgain)
{
    TChildForm* d = NewDocument();
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    QList<QToolButton*> dropped;
    // The hook records which button would drop its menu down again instead of opening the menu
    // during the test.
    w->DropDownAgain = [&](QToolButton* b) { dropped << b; };
    TMine& mine = d->Mine();
    for (bool plf : {false, true}) {
        QMenu* menu = plf ? w->PLFMenu() : w->LayersMenu();
        QToolButton* button = plf ? w->PLFButton() : w->LayersButton();
        // Both lists are read through the common base, so one loop checks seams and plan positions
        // alike.
        const TMineObjectList& list = plf ? static_cast<const TMineObjectList&>(mine.PLFPositions())
                                          : static_cast<const TMineObjectList&>(mine.Layers());
        ASSERT_GT(list.Count(), 0);
        EXPECT_TRUE(button->isEnabled());
        const QList<QAction*> items = menu->actions();
        // One checked item with an icon for each seam or position, in list order, named as the
        // layer is.
        ASSERT_EQ(items.size(), list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(items[i]->text(), static_cast<TCustomLayer*>(list.Items(i))->Name());
            EXPECT_TRUE(items[i]->isChecked());
            EXPECT_FALSE(items[i]->icon().isNull());
        }
        dropped.clear();
        const int builds = w->Scene()->BuildCount();
        // The item hides the layer in the model and drops its menu down again. The next frame
        // rebuilds exactly once.
        items[0]->trigger();
        EXPECT_FALSE(static_cast<TCustomLayer*>(list.Items(0))->Visible());
        EXPECT_FALSE(items[0]->isChecked());
        EXPECT_EQ(dropped, QList<QToolButton*>{button});
        w->GLCtrl().grabFramebuffer();
        EXPECT_EQ(w->Scene()->BuildCount(), builds + 1);
        // A second trigger makes the layer visible again, so the next loop pass and later tests
        // see the mine whole.
        items[0]->trigger();
        EXPECT_TRUE(static_cast<TCustomLayer*>(list.Items(0))->Visible());
    }
}

// A seam's item is drawn as its own picture (the colour box, with the bird
// while shown): being checked adds no frame or mark of the toolkit's.
TEST_F(TopologyWindow, SeamItemsDrawTheirColourBoxWithoutACheckFrame)
{
    TChildForm* d = NewDocument();
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    for (bool plf : {false, true}) {
        SCOPED_TRACE(plf ? "plan positions" : "seams");
        QMenu* menu = plf ? w->PLFMenu() : w->LayersMenu();
        // Emitting aboutToShow lets the menu fill or refresh its items as it does before a real
        // drop-down.
        Q_EMIT menu->aboutToShow();
        const QList<QAction*> items = menu->actions();
        ASSERT_FALSE(items.isEmpty());
        QAction* item = items[0];
        ASSERT_TRUE(item->isChecked());
        // With no active item, no highlight can differ between the two grabs.
        menu->setActiveAction(nullptr);
        const QImage checked = menu->grab().toImage();
        // The same picture unchecked: nothing of the check is the toolkit's.
        item->setChecked(false);
        const QImage unchecked = menu->grab().toImage();
        item->setChecked(true);
        ASSERT_EQ(checked.size(), unchecked.size());
        EXPECT_TRUE(checked == unchecked) << "the checked item is drawn with more than its icon";
        EXPECT_FALSE(item->icon().isNull());
    }
}

class TopologyPicking : public TopologyFixture {
protected:
    void SetUp() override
    {
        TopologyFixture::SetUp();
        // When the base set-up skipped the test (no OpenGL), nothing is opened.
        if (IsSkipped())
            return;
        d = NewDocument(SmallMine);
        w = Open(d);
        ASSERT_TRUE(w);
        // The fixture looks at the mine from above, so Screen maps plan positions onto the window.
        w->GLCtrl().View().SetRotation(90, 0, true);
    }
    // W and N take zero-based list indices; the picked numbers and grid rows checked below are one
    // more, as W(1) gives 2.
    TBranch* W(int i) const { return static_cast<TBranch*>(d->Mine().Branches().Items(i)); }
    TUzel* N(int i) const { return static_cast<TUzel*>(d->Mine().Uzels().Items(i)); }
    QPoint Screen(const TMineObject& o) const
    {
        // ScenePoint turns model coordinates into the view's scene axes; the projected point is
        // floored to a whole pixel.
        const TVector3 p = w->GLCtrl().View().Project(ScenePoint(o.GetX(), o.GetY(), o.GetZ()));
        return QPoint(int(std::floor(p.X)), int(std::floor(p.Y)));
    }
    TChildForm* d = nullptr;
    TTopolChemaForm* w = nullptr;
};

TEST_F(TopologyPicking, AClickOnAWorkingMovesTheWorkingGridAndShowsItsHint)
{
    QTest::mouseClick(&w->GLCtrl(), Qt::LeftButton, Qt::NoModifier, Screen(*W(1)));
    EXPECT_EQ(w->State().PickedBranch, 2);
    EXPECT_EQ(d->BranchGridPart().CurrentRow(), 2);
    EXPECT_EQ(w->InfoText(), QStringLiteral("Информация: \n\n") + W(1)->GetHint(true));
    // Centring on the picked working waits for the next zoom, as
    // AGridClickCentresTheViewAtTheNextZoom shows.
    EXPECT_TRUE(w->GLCtrl().View().PendingCentreSet());
    EXPECT_FALSE(w->Syncing());
}

TEST_F(TopologyPicking, EmptySpaceChangesNothingAndDoesNotRepaint)
{
    // Working 2 is picked first, so there is a state for the empty click to leave untouched.
    w->PickName(2, false);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->GLCtrl().setFocus();
    int frames = 0;
    QObject::connect(&w->GLCtrl(), &QOpenGLWidget::frameSwapped, [&] { ++frames; });
    // Let the frames asked for before the click come through first; on a loaded
    // machine they can arrive well after a short wait.
    const auto settle = [&] {
        // Waits in steps of 200 ms until the frame count stays the same over three checks in a
        // row, giving up after about 5 seconds.
        QElapsedTimer waited;
        waited.start();
        for (int seen = -1, quiet = 0; quiet < 3 && waited.elapsed() < 5000;) {
            quiet = seen == frames ? quiet + 1 : 0;
            seen = frames;
            QTest::qWait(200);
        }
    };
    settle(); // the pick's and the activation's, which may move the view
    // The pointer is over the spot before the click, so that what its arrival
    // asks for is not counted against the click.
    const TVector3 far = w->GLCtrl().View().Project(ScenePoint(100, 75, -20));
    QTest::mouseMove(&w->GLCtrl(), QPoint(int(far.X), int(far.Y)));
    // A frame of the machine's own (an expose, a late one) can still come in;
    // one the click asked for would come with every click.
    for (int click = 0; click < 3; ++click) {
        settle();
        frames = 0;
        QTest::mouseClick(&w->GLCtrl(), Qt::LeftButton, Qt::NoModifier, QPoint(int(far.X), int(far.Y)));
        QTest::qWait(80);
        if (frames == 0)
            break;
    }
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(w->State().PickedBranch, 2);
    EXPECT_EQ(d->BranchGridPart().CurrentRow(), 2);
}

TEST_F(TopologyPicking, ANodeAfterAWorkingClearsTheSelectionAndDropsTheWorking)
{
    // Working 1 is picked first, and working 3 is then selected, so the node pick afterwards has
    // both a picked working and a selection to clear.
    w->PickName(1, false); // working 1
    W(2)->SetSelected(true);
    // The pick name of the node at index 2, which is node 3.
    const std::uint32_t node3 = UzelName3D(d->Mine(), 2);
    w->PickName(node3, false);
    // Picking the node drops the working (0) and clears the selection; the node grid moves to node
    // 3 and the panel shows that node's hint.
    EXPECT_EQ(w->State().PickedBranch, 0);
    EXPECT_EQ(w->State().PickedNode, 3);
    EXPECT_EQ(d->Mine().Selection().Count(), 0);
    EXPECT_EQ(d->NodeGrid().CurrentRow(), 3);
    EXPECT_EQ(w->InfoText(), QStringLiteral("Информация: \n\n") + N(2)->GetHint(true));
}

TEST_F(TopologyPicking, CtrlOnASecondNodeSelectsTheFirst)
{
    // A plain pick of node 1, then node 4 with Ctrl, selects node 1 and makes node 4 the picked
    // node.
    w->PickName(UzelName3D(d->Mine(), 0), false);
    w->PickName(UzelName3D(d->Mine(), 3), true);
    EXPECT_TRUE(N(0)->Selected());
    EXPECT_EQ(w->State().PickedNode, 4);
    EXPECT_EQ(d->NodeGrid().CurrentRow(), 4);
}

TEST_F(TopologyPicking, ARealClickOnANodeShownPicksIt)
{
    w->Action(T::ShowUzels)->trigger();
    w->Action(T::Volumetric)->trigger();
    // The grab draws the frame with nodes shown before the real click is made.
    w->GLCtrl().grabFramebuffer();
    QTest::mouseClick(&w->GLCtrl(), Qt::LeftButton, Qt::NoModifier, Screen(*N(4)));
    EXPECT_EQ(w->State().PickedNode, 5);
}

TEST_F(TopologyPicking, AGridClickCentresTheViewAtTheNextZoom)
{
    TGLViewState& v = w->GLCtrl().View();
    v.SetPan(30, 20, true);
    // The notification arrives the way a grid's current row reports it. The centre waits and the
    // pan of 30 stays.
    d->State().NotifyCurrentBranchChanged(W(0));
    EXPECT_TRUE(v.PendingCentreSet());
    EXPECT_EQ(v.PanX(), 30);
    // The next zoom applies the pending centre: the pan goes to 0 and the centre becomes the
    // working's point.
    v.SetZoom(v.Zoom() * 1.5, true);
    EXPECT_EQ(v.PanX(), 0);
    const TVector3 mid = ScenePoint(W(0)->GetX(), W(0)->GetY(), W(0)->GetZ());
    EXPECT_DOUBLE_EQ(v.Centre().X, mid.X);
    EXPECT_DOUBLE_EQ(v.Centre().Y, mid.Y);
    EXPECT_DOUBLE_EQ(v.Centre().Z, mid.Z);
}

TEST_F(TopologyWindow, ASecondDocumentsWindowFollowsTheLastActivated)
{
    TTopolChemaForm* first = Open(NewDocument());
    ASSERT_TRUE(first);
    first->Action(T::PipeAir)->trigger();
    first->Action(T::ShowGrid)->trigger();
    first->Action(T::ShowUzels)->trigger();
    first->Action(T::UzelNums)->trigger();
    first->GLCtrl().View().SetView(5, 6, 20, 30, 1.7, true);
    // The last window is the one a new window copies its settings and position from.
    SetLastTopologyWindow(first);
    TTopolChemaForm* second = Open(NewDocument(SmallMine));
    ASSERT_TRUE(second);
    // The copy opens offset by 20 pixels down and right, with the air pipe (kind 2), the grid and
    // the nodes; node numbers always start off.
    EXPECT_EQ(second->geometry().topLeft(), first->geometry().topLeft() + QPoint(20, 20));
    EXPECT_EQ(second->State().PipeKind, 2);
    EXPECT_TRUE(second->State().ShowGrid);
    EXPECT_TRUE(second->State().ShowUzels);
    EXPECT_FALSE(second->State().ShowUzelNums) << "numbers start off";
    const TGLViewState& v = second->GLCtrl().View();
    EXPECT_EQ(v.RotX(), 20);
    EXPECT_EQ(v.RotY(), 30);
    EXPECT_EQ(second->XAngleBar()->value(), 20000);
    EXPECT_EQ(TopologyWindows().size(), 2);
}

TEST_F(TopologyWindow, ADestroyedWindowLeavesItsSettingsForTheNext)
{
    TChildForm* d = NewDocument();
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    w->Action(T::PipeFire)->trigger();
    w->Action(T::OnlyPipes)->trigger();
    w->Action(T::ShowUzels)->trigger();
    w->Action(T::Info)->trigger();
    w->GLCtrl().View().SetRotation(-30, 45, true);
    const QRect bounds = w->geometry();
    CloseTopology(d);
    // Deferred deletes are delivered so that the window is really destroyed and its settings kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(TopologyWindows().isEmpty());
    EXPECT_EQ(LastTopologyWindow(), nullptr);
    const TTopologyKept& k = TopologyKept();
    // The fire pipe is kind 0. The angles are kept as bar positions, so -30 degrees is -30000.
    EXPECT_EQ(k.PipeKind, 0);
    EXPECT_TRUE(k.OnlyPipes);
    EXPECT_FALSE(k.InfoShown);
    EXPECT_EQ(k.XAnglePosition, -30000);
    EXPECT_EQ(k.ZAnglePosition, 45000);
    EXPECT_EQ(k.Bounds, bounds);

    // Reopening takes the kept settings, except for nodes, which start off.
    TTopolChemaForm* again = Open(d);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->State().PipeKind, 0);
    EXPECT_TRUE(again->State().OnlyPipes);
    EXPECT_FALSE(again->State().ShowUzels) << "nodes start off";
    EXPECT_FALSE(again->InfoShown());
    EXPECT_EQ(again->GLCtrl().View().RotX(), -30);
    EXPECT_EQ(again->GLCtrl().View().RotY(), 45);
}

TEST_F(TopologyWindow, EntryPointsReachTheDocumentsWindowsOrAll)
{
    TChildForm* a = NewDocument();
    TChildForm* b = NewDocument(SmallMine);
    TTopolChemaForm* wa = Open(a);
    TTopolChemaForm* wb = Open(b);
    ASSERT_TRUE(wa && wb);
    // The grab runs any pending build before the count is read.
    auto builds = [](TTopolChemaForm* w) {
        w->GLCtrl().grabFramebuffer();
        return w->Scene()->BuildCount();
    };
    const int ba = builds(wa), bb = builds(wb);
    // A burst of edits rebuilds once.
    for (int i = 0; i < 5; ++i)
        a->State().NotifyViewsChanged(vc3D);
    EXPECT_EQ(builds(wa), ba + 1);
    EXPECT_EQ(builds(wb), bb);
    // The global repaint rebuilds every window once. Applying settings rebuilds again.
    RepaintAllTopology();
    EXPECT_EQ(builds(wa), ba + 2);
    EXPECT_EQ(builds(wb), bb + 1);
    library.SettingsApplied(*frame);
    EXPECT_EQ(builds(wb), bb + 2);
    // The settings' repaint and this change both fall before the next grab and are served by a
    // single build.
    a->State().NotifyViewsChanged(vc3D);
    EXPECT_EQ(builds(wa), ba + 3) << "the settings' repaint and the change's: one build";

    EXPECT_EQ(library.WindowCount(), 2);
    CloseTopology(a);
    EXPECT_EQ(TopologyWindows(), QList<TTopolChemaForm*>{wb});
    // A null document closes every topology window.
    CloseTopology(nullptr);
    EXPECT_TRUE(TopologyWindows().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TopologyWindow, ClosingADocumentClosesItsWindow)
{
    TChildForm* a = NewDocument();
    TChildForm* b = NewDocument(SmallMine);
    ASSERT_TRUE(Open(a) && Open(b));
    // Clearing the modified flag lets the close go ahead without a save question.
    a->SetModified(false);
    ASSERT_TRUE(frame->CloseDocumentWindow(a));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(TopologyWindows().size(), 1);
    EXPECT_EQ(TopologyWindows()[0]->ChildForm(), b);
}

TEST_F(TopologyWindow, ShiftWithTheWindowCommandsActsOnAllWindowsOfTheDocument)
{
    TChildForm* a = NewDocument();
    TChildForm* b = NewDocument(SmallMine);
    TTopolChemaForm* w1 = Open(a);
    ASSERT_TRUE(w1);
    // A second window on the same document, as a copy of the first.
    TTopolChemaForm* w2 = CreateTopologyWindow();
    w2->SetDocument(a);
    w2->show();
    TTopolChemaForm* other = Open(b);
    ASSERT_TRUE(other);
    auto shift = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    for (TTopolChemaForm* w : {w1, w2, other})
        w->ReadModifiers = shift;

    // Only document a's windows are maximized; the other document's window is left alone.
    SetWindowStateAll(a, Qt::WindowMaximized);
    EXPECT_TRUE(w1->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(w2->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(other->windowState() & Qt::WindowMaximized);

    // Without Shift only the one window.
    w1->ReadModifiers = [] { return Qt::KeyboardModifiers(); };
    w1->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(w2->windowState() & Qt::WindowMaximized);
    // The state change arrives at one window with Shift held.
    w1->ReadModifiers = shift;
    // The event passes the old state, Maximized, to w1, which is now in its normal state. With
    // Shift held, the document's other window follows into the normal state.
    QWindowStateChangeEvent change(Qt::WindowMaximized);
    QApplication::sendEvent(w1, &change);
    EXPECT_EQ(w2->windowState(), Qt::WindowNoState);
    EXPECT_EQ(other->windowState(), Qt::WindowNoState);

    // A close with Shift closes them all.
    w2->close();
    EXPECT_EQ(TopologyWindows(), QList<TTopolChemaForm*>{other});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TopologyWindow, ChangingDoubleBufferingWarnsAndClosesTheWindowsOnOk)
{
    ASSERT_TRUE(Open(NewDocument()));
    frame->activateWindow();
    // The handler runs when the settings dialog opens modally: it flips double buffering and
    // confirms with OK.
    OnModal<TConfigForm>([](TConfigForm& form) {
        auto* box = form.findChild<QCheckBox*>(QStringLiteral("DoubleBuffer"));
        ASSERT_TRUE(box);
        box->setChecked(!box->isChecked());
        form.findChild<QAbstractButton*>(QStringLiteral("OkButton"))->click();
    });
    frame->Action(TFrameAction::Params)->trigger();
    // Exactly one question is asked, and after it the topology windows are closed.
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_TRUE(messages.Asked[0].Text.startsWith(QStringLiteral("При изменении этого параметра")));
    EXPECT_TRUE(TopologyWindows().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(TopologyPicking, DeletingTheWorkingShownEmptiesTheInformationPanel)
{
    // The panel shows its heading, a blank line and the working's hint; after the deletion only
    // the heading is left.
    w->PickName(2, false); // working 2, the grid's current row
    ASSERT_EQ(w->InfoText(), QStringLiteral("Информация: \n\n") + W(1)->GetHint(true));
    // A change of the working shown is shown anew.
    W(1)->SetRemark(QStringLiteral("после ремонта"));
    d->State().NotifyViewsChanged(vc3D);
    EXPECT_EQ(w->InfoText(), QStringLiteral("Информация: \n\n") + W(1)->GetHint(true));
    // The queued Yes answers the deletion's confirmation.
    messages.Answers.push_back(TMessageAnswer::Yes);
    d->DeleteBranch();
    // Lets the deferred panel update run after the deletion.
    QApplication::processEvents();
    EXPECT_EQ(w->InfoText(), QStringLiteral("Информация: "));
}

TEST_F(TopologyPicking, AnEditThatTellsNoViewIsShownOnceItIsOver)
{
    w->PickName(2, false); // working 2
    ASSERT_EQ(w->InfoText(), QStringLiteral("Информация: \n\n") + W(1)->GetHint(true));
    // As a grid edit of the remark: the model changes, no view is told.
    W(1)->SetRemark(QStringLiteral("после ремонта"));
    // No view is told of this change, yet once the events are handled the panel shows the new
    // remark.
    QApplication::processEvents();
    EXPECT_EQ(w->InfoText(), QStringLiteral("Информация: \n\n") + W(1)->GetHint(true));
    EXPECT_TRUE(w->InfoText().contains(QStringLiteral("после ремонта")));
}

// Building a big mine's scene: the frame's progress and the wait cursor, the
// document busy, and a request of another program sent meanwhile answered at
// once and opened only after the build.
TEST_F(TopologyWindow, ABigMinesBuildShowsProgressAndDefersRequests)
{
    TDdeServer server;
    // A fresh service name for each run keeps concurrent test runs off each other's socket.
    server.setServiceName(QStringLiteral("tnvtest-") + QUuid::createUuid().toString(QUuid::Id128).left(12));
    server.setBusyPollInterval(20);
    // The spy is made before start so the finished signal cannot be missed.
    QSignalSpy started(&server, &TDdeServer::startFinished);
    server.start();
    ASSERT_TRUE(started.wait(3000));
    ASSERT_EQ(started.takeFirst().at(0).value<TDdeServer::TStartResult>(), TDdeServer::TStartResult::Listening)
        << qPrintable(server.errorString());
    frame->AttachDdeServer(&server);
    QList<bool> busyAtDelivery;
    // A direct connection records whether any document was busy at the moment the open request is
    // delivered.
    QObject::connect(&server, &TDdeServer::openListRequested, frame.get(),
                     [&] { busyAtDelivery << frame->AnyDocumentBusy(); }, Qt::DirectConnection);

    TChildForm* d = NewDocument([](TDocumentState& doc) { GenerateLargeDocument(doc, 4000, 7); });
    ASSERT_TRUE(d);
    TTopolChemaForm* w = Open(d);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Scene());
    // The first frame built with everything back afterwards.
    const int builds = w->Scene()->BuildCount();
    EXPECT_GT(builds, 0);
    EXPECT_EQ(d->BusyCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(frame->StatusPanels()->ProgressRunning());

    // Watched from the events the next build lets through.
    struct TSample {
        int Busy;
        bool Wait;
        bool Progress;
    };
    QList<TSample> samples;
    std::unique_ptr<QLocalSocket> client;
    QByteArray answer;
    bool answeredWhileBusy = false;
    // A path that does not exist: the request needs only an answer and a deferred open, not a
    // mine.
    const QString missing = QDir::temp().filePath(QStringLiteral("нет-такой-шахты.tnv"));
    // Small slices stand for a far larger mine: events come often enough
    // for the request to be answered inside the build.
    w->Scene()->SliceObjects = 100;
    // The window's own BuildRun is kept and wrapped, so the build still does its usual work.
    const auto run = w->Scene()->BuildRun;
    w->Scene()->BuildRun = [&, run] {
        TScene3DBuildRun r = run();
        // The client connects and writes its request at the first round only. The original
        // ProcessEvents then runs at every round, which lets the server read the request and
        // answer it.
        r.ProcessEvents = [&, events = r.ProcessEvents] {
            const QCursor* c = QGuiApplication::overrideCursor();
            samples << TSample{d->BusyCount(), c && c->shape() == Qt::WaitCursor,
                               frame->StatusPanels()->ProgressRunning()};
            if (!client) {
                client = std::make_unique<QLocalSocket>();
                QObject::connect(client.get(), &QLocalSocket::readyRead, [&] {
                    answer += client->readAll();
                    // Set on each read, so it reflects whether the document was busy when the
                    // answer came.
                    answeredWhileBusy = d->BusyCount() > 0;
                });
                client->connectToServer(server.socketPath());
                client->write("System\t[open(" + missing.toUtf8() + ")]\n");
                client->flush();
            }
            events();
        };
        return r;
    };
    const bool volumetric = w->State().Volumetric;
    // Turning volumetric needs a new build, which the grab then runs.
    w->Action(T::Volumetric)->trigger();
    EXPECT_NE(w->State().Volumetric, volumetric);
    w->GLCtrl().grabFramebuffer();
    EXPECT_EQ(w->Scene()->BuildCount(), builds + 1);

    ASSERT_FALSE(samples.isEmpty());
    // Every round of the build sees the document busy once, the hourglass up and the progress
    // running.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(),
                            [](const TSample& s) { return s.Busy == 1 && s.Wait && s.Progress; }));
    EXPECT_TRUE(answeredWhileBusy);
    // The request is answered at once, while the build runs, even though its file is missing.
    EXPECT_EQ(answer, "ok\n");

    // Afterwards: nothing busy, the cursor and the bar back, the request served.
    EXPECT_EQ(d->BusyCount(), 0);
    EXPECT_FALSE(frame->AnyDocumentBusy());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(frame->StatusPanels()->ProgressRunning());
    // The open is delivered only after the build, once no document is busy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !busyAtDelivery.isEmpty(); }, HangBoundMs));
    EXPECT_EQ(busyAtDelivery, QList<bool>{false});
    // Clears whatever the deferred open of the missing file may have recorded in the message and
    // error logs.
    messages.Asked.clear();
    errors.clear();
}
