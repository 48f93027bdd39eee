// A small mine drawn into the control and seen from above: pixels, names,
// and how often the lists are built.
#include "tests/schema3d_gl/GLTestSupport.h"

#include "model/base/Progress.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "schema3d/Scene3DRenderer.h"
#include "tools/minegen/GeneratedMines.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct TRenderFixture : ::testing::Test {
    TDocumentState doc;
    TMine& mine = doc.Mine();
    TGLHost host;
    std::unique_ptr<TScene3DRenderer> scene;
    TUzel* nodes[6] = {};
    TBranch* w[5] = {};
    TLayer* seam = nullptr;

    // A renderer of 5,000 workings built in slices of 500, its mine in `large`.
    std::unique_ptr<TScene3DRenderer> LargeRenderer(TDocumentState& large)
    {
        GenerateLargeMine(large.Mine(), 5000, 3);
        large.Mine().RecalcBounds();
        auto s = std::make_unique<TScene3DRenderer>(*host.ctrl, large.Mine(),
                                                    [&large] { return large.MineChangeCount(); });
        s->Attach();
        s->SliceObjects = 500;
        return s;
    }

    void SetUp() override
    {
        const double xyz[6][3] = {{0, 0, 0},     {200, 0, 0},   {200, 0, -200},
                                  {300, 0, 173}, {200, 200, 0}, {0, 200, 0}};
        for (int i = 0; i < 6; ++i) {
            nodes[i] = new TUzel(&mine, i + 1);
            nodes[i]->SetX(xyz[i][0]);
            nodes[i]->SetY(xyz[i][1]);
            nodes[i]->SetZ(xyz[i][2]);
        }
        const int ends[5][2] = {{1, 2}, {2, 3}, {2, 4}, {2, 5}, {5, 6}};
        for (int i = 0; i < 5; ++i)
            w[i] = new TBranch(&mine, 11 + i, ends[i][0], ends[i][1]);
        seam = new TLayer(&mine);
        seam->SetColor(0x0000FF);
        w[0]->SetLayerIndex(0);
        w[3]->SetLayerIndex(5);
        for (int i : {0, 1, 3})
            w[i]->Pipes().Water(pkFire)->SetPresent(true);
        mine.RecalcBounds();
        if (!host.Open(500, 400))
            GTEST_SKIP() << "no OpenGL on this display";
        scene =
            std::make_unique<TScene3DRenderer>(*host.ctrl, mine, [this] { return doc.MineChangeCount(); });
        scene->Attach();
        host.ctrl->View().SetRotation(90, 0, false); // from above
    }
    // Window pixel of a model point.
    QPoint At(double x, double y, double z) const
    {
        const TVector3 p = host.ctrl->View().Project({x, z, y});
        return QPoint(int(std::floor(p.X)), int(std::floor(p.Y)));
    }
    bool ColourAt(const QImage& img, QPoint p, QRgb c) { return HasColourNear(img, p.x(), p.y(), c); }
};

const QRgb kGrey9 = qRgb(230, 230, 230), kRed = qRgb(255, 0, 0), kWhite = qRgb(255, 255, 255);
const QRgb kNode = qRgb(204, 204, 255), kBlack = qRgb(0, 0, 0), kYellow = qRgb(255, 255, 0);

TEST_F(TRenderFixture, WorkingsAndNodesAtTheirPixelsInTheirColours)
{
    QImage img = host.Grab();
    EXPECT_TRUE(ColourAt(img, At(100, 200, 0), kGrey9)); // w5
    EXPECT_TRUE(ColourAt(img, At(100, 0, 0), kGrey9)); // w1
    EXPECT_TRUE(ColourAt(img, At(0, 200, 0) + QPoint(0, 2), kNode));
    EXPECT_TRUE(ColourAt(img, At(100, 100, 0), kBlack));
    scene->State.ColorMode = 1;
    host.ctrl->update();
    img = host.Grab();
    EXPECT_TRUE(ColourAt(img, At(100, 0, 0), kRed)); // on the seam
    EXPECT_TRUE(ColourAt(img, At(200, 100, 0), kWhite)); // seam 5 is not in the list
    // The selection shows at the next frame without a rebuild.
    const int builds = scene->BuildCount();
    w[4]->SetSelected(true);
    img = host.Grab();
    EXPECT_TRUE(ColourAt(img, At(100, 200, 0), kYellow));
    EXPECT_EQ(scene->BuildCount(), builds);
}

TEST_F(TRenderFixture, HiddenSeamTakesTheWorkingButLeavesItsNodes)
{
    scene->State.PipeKind = 0;
    seam->SetVisible(false);
    const QImage img = host.Grab();
    EXPECT_TRUE(ColourAt(img, At(100, 0, 0), kBlack));
    EXPECT_TRUE(ColourAt(img, At(0, 0, 0) + QPoint(-2, 0), kNode));
}

TEST_F(TRenderFixture, PickNamesWorkingsThenNodes)
{
    host.Grab();
    struct {
        QPoint at;
        std::uint32_t name;
    } cases[] = {
        {At(100, 200, 0), 5}, // working 5
        {At(100, 0, 0), 1}, // working 1
        {At(100, 100, 0), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scene->PickName(c.at.x(), c.at.y()), c.name) << c.at.x() << "," << c.at.y();
}

// The pick draws only what lies near the click; over a grid of points, in
// each mode, it names what a pick drawing everything names.
TEST_F(TRenderFixture, CulledPickAgreesWithTheFullPick)
{
    auto* gate = new TGate(w[1], w[1]->Pipes().Water(pkFire));
    gate->SetPosition(0.5);
    new TJetBreakTank(w[0], w[0]->Pipes().Water(pkFire));
    struct {
        bool volumetric;
        int pipeKind;
        double zoom;
    } modes[] = {{false, -1, 1}, {true, -1, 1}, {false, 0, 1.5}, {true, 0, 2}};
    for (const auto& mode : modes) {
        scene->State.Volumetric = mode.volumetric;
        scene->State.PipeKind = mode.pipeKind;
        scene->State.ShowDevices = true;
        host.ctrl->View().SetZoom(mode.zoom, false);
        host.Grab();
        int hits = 0;
        for (int y = 0; y < 400; y += 5)
            for (int x = 0; x < 500; x += 10) {
                scene->PickCulling = false;
                const std::uint32_t full = scene->PickName(x, y);
                scene->PickCulling = true;
                ASSERT_EQ(scene->PickName(x, y), full) << x << "," << y << " volumetric " << mode.volumetric;
                hits += full != 0;
            }
        EXPECT_GT(hits, 20) << "volumetric " << mode.volumetric;
    }
}

// The buffers against the whole geometry drawn vertex by vertex at every
// frame, in each mode: the same picture to the pixel, also where a mode's
// objects fill more than one buffer and several slices.
TEST_F(TRenderFixture, BuffersDrawTheSamePictureAsTheGeometry)
{
    TDocumentState large;
    GenerateLargeMine(large.Mine(), 6000, 5);
    large.Mine().RecalcBounds();
    for (int i = 0; i < large.Mine().Branches().Count(); i += 97)
        large.Mine().Branches()[i]->SetSelected(true);
    for (int i = 0; i < large.Mine().Branches().Count(); i += 211)
        if (TBranch* b = large.Mine().Branches()[i]; ShownPipe3D(*b, pkFire))
            new TJetBreakTank(b, b->Pipes().Water(pkFire));
    TScene3DRenderer s(*host.ctrl, large.Mine(), [&] { return large.MineChangeCount(); });
    s.Attach();
    s.SliceObjects = 700;
    struct TMode {
        bool Volumetric;
        int PipeKind, ColorMode;
        bool OnlyPipes;
        double Zoom;
    };
    const TMode modes[] = {{false, -1, 0, false, 1}, {true, -1, 0, false, 1},  {true, -1, 1, false, 3},
                           {true, 0, 0, false, 2},   {false, 0, 0, true, 1.2}, {false, 3, 0, false, 1},
                           {false, -1, 2, false, 1}};
    for (const TMode& m : modes) {
        SCOPED_TRACE(testing::Message() << "volumetric " << m.Volumetric << ", pipe " << m.PipeKind
                                        << ", colours " << m.ColorMode << ", zoom " << m.Zoom);
        s.State = {};
        s.State.Volumetric = m.Volumetric;
        s.State.PipeKind = m.PipeKind;
        s.State.ColorMode = m.ColorMode;
        s.State.OnlyPipes = m.OnlyPipes;
        s.State.PickedNode = 5;
        host.ctrl->View().SetRotation(35, 25, false);
        host.ctrl->View().SetZoom(m.Zoom, false);
        s.Buffers = true;
        const QImage buffers = host.Grab();
        s.Buffers = false;
        const QImage geometry = host.Grab();
        int drawn = 0, differing = 0;
        for (int y = 0; y < geometry.height(); ++y)
            for (int x = 0; x < geometry.width(); ++x) {
                drawn += geometry.pixel(x, y) != kBlack;
                differing += buffers.pixel(x, y) != geometry.pixel(x, y);
            }
        EXPECT_GT(drawn, 2000);
        EXPECT_EQ(differing, 0);
    }
    s.FreeLists();
    scene->Attach();
}

// A large mine's build lets events through after each slice of workings
// and of nodes, not once per list; what it draws is what a silent build draws.
TEST_F(TRenderFixture, ABuildLetsEventsThroughSliceBySlice)
{
    TDocumentState large;
    const auto renderer = LargeRenderer(large);
    TScene3DRenderer& s = *renderer;
    s.State.Volumetric = true;
    const QImage silent = host.Grab();
    int events = 0;
    s.BuildRun = [&] {
        TScene3DBuildRun r;
        r.ProcessEvents = [&] {
            ++events;
            host.ctrl->update();
            QCoreApplication::processEvents();
        };
        return r;
    };
    s.Invalidate();
    const QImage sliced = host.Grab();
    EXPECT_GE(events, 5000 / 500 + large.Mine().Uzels().Count() / 500);
    EXPECT_EQ(s.BuildCount(), 2);
    EXPECT_EQ(sliced, silent);
    s.FreeLists();
    scene->Attach();
}

// What a build and its first frame tell the progress, with the cursor shown then.
class TRecordingProgress : public IProgress {
public:
    struct TCall {
        char Kind; // s start, p position, e end
        int Position;
        bool Wait;
    };
    std::vector<TCall> Calls;
    int Max = 0, Position = 0;
    bool Running = false;
    static bool WaitShown()
    {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::WaitCursor;
    }
    void StartProgress(const QString&, int Min, int, int Max) override
    {
        this->Max = Max;
        Position = Min;
        Running = true;
        Calls.push_back({'s', Position, WaitShown()});
    }
    void SetStatusText(const QString&) override { }
    void SetProgress(int Pos) override
    {
        Position = Pos;
        Calls.push_back({'p', Position, WaitShown()});
    }
    void StepProgress(int Delta) override { SetProgress(Position + Delta); }
    void EndProgress() override
    {
        Running = false;
        Calls.push_back({'e', Position, WaitShown()});
    }
};

// The first frame of a big mine's scene takes as long as its build: the
// hourglass and the progress stay up and move until that frame is drawn,
// also when the build ran outside a frame.
TEST_F(TRenderFixture, TheFirstFrameOfANewSceneCarriesTheWaitAndTheProgressOn)
{
    TDocumentState large;
    const auto renderer = LargeRenderer(large);
    TScene3DRenderer& s = *renderer;
    // A small mine's frame is quick: every batch moves the bar here.
    s.FrameFinishMs = 0;
    s.State.Volumetric = true;
    host.ctrl->View().SetZoom(host.ctrl->View().FitZoom(), false);
    TRecordingProgress progress;
    s.BuildRun = [&] {
        TScene3DBuildRun r;
        r.Progress = &progress;
        return r;
    };
    for (bool outsideAFrame : {false, true}) {
        SCOPED_TRACE(outsideAFrame ? "built outside a frame" : "built in a frame");
        progress.Calls.clear();
        s.Invalidate();
        if (outsideAFrame) {
            ASSERT_TRUE(s.Build());
            // Built, not yet drawn.
            EXPECT_TRUE(s.FrameFeedbackPending());
            EXPECT_TRUE(progress.Running);
            EXPECT_TRUE(TRecordingProgress::WaitShown());
        }
        const QImage frame = host.Grab();
        EXPECT_FALSE(s.FrameFeedbackPending());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        ASSERT_GE(progress.Calls.size(), 3u);
        EXPECT_EQ(progress.Calls.front().Kind, 's');
        EXPECT_EQ(progress.Calls.back().Kind, 'e');
        EXPECT_EQ(progress.Calls.back().Position, progress.Max);
        int drawing = 0;
        for (std::size_t i = 0; i < progress.Calls.size(); ++i) {
            const TRecordingProgress::TCall& c = progress.Calls[i];
            EXPECT_TRUE(c.Wait) << "call " << i;
            if (i > 0)
                EXPECT_GE(c.Position, progress.Calls[i - 1].Position) << "call " << i;
            // The second half of the bar is the first frame's.
            drawing += c.Kind == 'p' && c.Position > progress.Max / 2;
        }
        EXPECT_GE(drawing, 3);
        // The frame is the scene's.
        int lit = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                lit += frame.pixel(x, y) != kBlack;
        EXPECT_GT(lit, 1000);
    }
    // Frames of a scene already built leave the progress alone.
    progress.Calls.clear();
    host.Grab();
    EXPECT_TRUE(progress.Calls.empty());
    s.FreeLists();
    scene->Attach();
}

// A frame as long as the one before it took long (a million workings on a
// software renderer) carries the hourglass and moves the progress through
// its batches, ending both with the frame; a document's long step keeps
// its bar. A quick frame leaves both alone.
TEST_F(TRenderFixture, AFrameAfterALongOneCarriesTheWaitAndTheProgress)
{
    TDocumentState large;
    const auto renderer = LargeRenderer(large);
    TScene3DRenderer& s = *renderer;
    s.FrameFinishMs = 0;
    s.State.Volumetric = true;
    TRecordingProgress progress;
    bool busy = false;
    s.BuildRun = [&] {
        TScene3DBuildRun r;
        r.Progress = &progress;
        r.AnyBusy = [&] { return busy; };
        return r;
    };
    const QImage first = host.Grab();
    double rotY = 0;
    auto turned = [&] {
        progress.Calls.clear();
        rotY += 10;
        host.ctrl->View().SetRotation(20, rotY, false);
        return host.Grab();
    };
    // The default: these frames are quick.
    turned();
    EXPECT_TRUE(progress.Calls.empty());

    s.LongFrameMs = 0;
    turned(); // measured once more
    const QImage frame = turned();
    ASSERT_GE(progress.Calls.size(), 3u);
    EXPECT_EQ(progress.Calls.front().Kind, 's');
    EXPECT_EQ(progress.Calls.back().Kind, 'e');
    EXPECT_EQ(progress.Calls.back().Position, progress.Max);
    int moves = 0;
    for (std::size_t i = 0; i < progress.Calls.size(); ++i) {
        EXPECT_TRUE(progress.Calls[i].Wait) << "call " << i;
        moves += progress.Calls[i].Kind == 'p';
    }
    EXPECT_GE(moves, 3);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(progress.Running);
    EXPECT_NE(frame, first);
    EXPECT_EQ(s.BuildCount(), 1);

    // A document's long step keeps its bar.
    busy = true;
    turned();
    EXPECT_TRUE(progress.Calls.empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    s.FreeLists();
    scene->Attach();
}

TEST_F(TRenderFixture, CranesAndGatesShowByZoom)
{
    auto* crane = new TCrane(w[4], w[4]->Pipes()[0]);
    crane->SetPosition(0.25);
    w[4]->Pipes().Water(pkFire)->SetPresent(true);
    w[4]->Pipes().Water(pkFire)->SetColor(0x000080);
    scene->State.PipeKind = 0;
    scene->State.OnlyPipes = true;
    const TVector3 m = crane->GetPoint();
    struct {
        double zoom;
        bool volumetric, shown;
    } cases[] = {{1.0, false, false}, {1.2, false, true}, {1.2, true, false}, {1.5, true, true}};
    for (const auto& c : cases) {
        scene->State.Volumetric = c.volumetric;
        host.ctrl->View().SetZoom(c.zoom, false);
        const QImage img = host.Grab();
        EXPECT_EQ(ColourAt(img, At(m.X, m.Y, m.Z) + QPoint(0, 2), kWhite), c.shown)
            << c.zoom << " " << c.volumetric;
    }
}

TEST_F(TRenderFixture, BuildsOnlyForDisplayStateOrModelChanges)
{
    host.Grab();
    ASSERT_EQ(scene->BuildCount(), 1);
    TGLViewState& view = host.ctrl->View();
    view.MouseDown(true, true, false, 10, 10);
    for (int i = 0; i < 50; ++i) {
        view.MouseMove(10 + i, 10 + i / 2);
        host.ctrl->repaint();
    }
    view.MouseUp(false, false, false);
    for (int i = 0; i < 10; ++i) {
        view.SetZoom(1 + i * 0.1, true);
        host.ctrl->repaint();
    }
    scene->State.PickedBranch = 2;
    host.Grab();
    EXPECT_EQ(scene->BuildCount(), 1);
    nodes[0]->SetX(10);
    host.Grab();
    host.Grab();
    EXPECT_EQ(scene->BuildCount(), 2);
    scene->State.Volumetric = true;
    host.Grab();
    EXPECT_EQ(scene->BuildCount(), 3);
}

TEST_F(TRenderFixture, GridOfStepZeroIsTwoHundredMetres)
{
    mine.SetCentralPoint(1, 50);
    mine.SetCentralPoint(2, 50);
    scene->GridStep = 0;
    scene->State.ShowGrid = true;
    scene->State.ShowUzels = false;
    const QImage img = host.Grab();
    // Lines at 50 + 200 k under the blended plane; none at 150.
    auto greenest = [&](QPoint p) {
        int g = 0;
        for (int dx = -2; dx <= 2; ++dx)
            g = std::max(g, qGreen(img.pixel(p + QPoint(dx, 0))));
        return g;
    };
    EXPECT_GT(greenest(At(250, 120, 0)), greenest(At(150, 120, 0)));
}

TEST_F(TRenderFixture, NumbersSitAtTheirProjectedPoints)
{
    scene->State.ShowUzelNums = true;
    scene->State.ShowUzels = false;
    QImage img = host.Grab();
    // The label's top-left corner is the node's pixel: text lies right and below.
    auto inked = [&](QPoint p) {
        for (int dy = 1; dy < 12; ++dy)
            for (int dx = 1; dx < 10; ++dx)
                if (img.valid(p.x() + dx, p.y() + dy)) {
                    const QRgb c = img.pixel(p.x() + dx, p.y() + dy);
                    if (qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240)
                        return true;
                }
        return false;
    };
    EXPECT_TRUE(inked(At(0, 200, 0)));
    scene->State.Volumetric = true;
    img = host.Grab();
    EXPECT_FALSE(inked(At(0, 200, 0)));
}

// The numbers drawn from masks against the raster engine drawing each text:
// the overlay and the frame under it are the same to the pixel.
TEST_F(TRenderFixture, NumbersFromMasksMatchTheTextsDrawnOneByOne)
{
    TDocumentState large;
    GenerateLargeMine(large.Mine(), 3000, 11);
    large.Mine().RecalcBounds();
    for (int i = 0; i < large.Mine().Branches().Count(); i += 7)
        large.Mine().Branches()[i]->SetSelected(true);
    for (int i = 0; i < large.Mine().Uzels().Count(); i += 5)
        large.Mine().Uzels()[i]->SetSelected(true);
    w[1]->SetSelected(true);
    nodes[4]->SetSelected(true);
    struct TCase {
        bool Large;
        double Zoom;
    };
    for (const TCase c : {TCase{false, 1.0}, {false, 1.6}, {true, 1.0}, {true, 3.0}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.Large ? "generated mine" : "fixture mine") << ", zoom " << c.Zoom);
        TScene3DRenderer other(*host.ctrl, large.Mine(), [&] { return large.MineChangeCount(); });
        TScene3DRenderer& s = c.Large ? other : *scene;
        s.Attach();
        s.State.ShowUzelNums = s.State.ShowBranchNums = true;
        s.State.PickedBranch = 3;
        host.ctrl->View().SetRotation(30, 20, false);
        host.ctrl->View().SetZoom(c.Zoom, true);
        QImage frames[2], overlays[2];
        for (int fast = 0; fast < 2; ++fast) {
            s.FastLabels = fast;
            frames[fast] = host.Grab();
            overlays[fast] = s.LabelImage();
            EXPECT_EQ(s.LabelsFromMasks(), fast == 1);
        }
        int white = 0, yellow = 0;
        for (int y = 0; y < overlays[0].height(); ++y)
            for (int x = 0; x < overlays[0].width(); ++x) {
                white += overlays[0].pixel(x, y) == 0xFFFFFFFF;
                yellow += overlays[0].pixel(x, y) == 0xFFFFFF00;
            }
        EXPECT_GT(white, 20);
        EXPECT_GT(yellow, 5);
        EXPECT_EQ(overlays[1], overlays[0]);
        EXPECT_EQ(frames[1], frames[0]);
        if (c.Large)
            other.FreeLists();
        scene->Attach();
    }
}

// Real survey coordinates put a mine tens of kilometres from the origin: it
// draws and picks as the same mine moved to the origin, solid boxes hiding
// what lies behind them, nodes and crossings in front where they are.
TEST_F(TRenderFixture, AMineFarFromTheOriginDrawsAsTheSameMineNearIt)
{
    struct TCopy {
        TDocumentState Doc;
        std::unique_ptr<TScene3DRenderer> Scene;
    };
    auto make = [this](double shift) {
        auto c = std::make_unique<TCopy>();
        TMine& m = c->Doc.Mine();
        // Two crossing workings, one a metre above the other, and a shaft.
        const double xyz[6][3] = {{0, 10, -10}, {30, 10, -10}, {15, 0, -9},
                                  {15, 20, -9}, {22, 14, -10}, {22, 14, 12}};
        for (int i = 0; i < 6; ++i) {
            auto* u = new TUzel(&m, i + 1);
            u->SetX(xyz[i][0] + shift);
            u->SetY(xyz[i][1] + shift);
            u->SetZ(xyz[i][2]);
        }
        for (int i = 0; i < 3; ++i)
            new TBranch(&m, 11 + i, 2 * i + 1, 2 * i + 2);
        m.RecalcBounds();
        c->Scene = std::make_unique<TScene3DRenderer>(*host.ctrl, m, [] { return 0ull; });
        c->Scene->State.Volumetric = true;
        c->Scene->State.ShowUzels = true;
        return c;
    };
    const auto nearOrigin = make(0), far = make(60000);
    for (const auto& turn : {std::pair{30.0, 35.0}, {-20.0, 80.0}, {60.0, -150.0}}) {
        QImage pictures[2];
        std::uint32_t names[2][40] = {};
        for (int k = 0; k < 2; ++k) {
            TScene3DRenderer& s = *(k == 0 ? nearOrigin : far)->Scene;
            s.Attach();
            host.ctrl->View().SetView(0, 0, turn.first, turn.second, 1, false);
            host.ctrl->View().SetZoom(host.ctrl->View().FitZoom(), false);
            pictures[k] = host.Grab();
            for (int i = 0; i < 40; ++i)
                names[k][i] = s.PickName(50 + (i % 8) * 50, 80 + (i / 8) * 60);
            s.FreeLists();
        }
        int drawn = 0, differing = 0;
        for (int y = 0; y < pictures[0].height(); ++y)
            for (int x = 0; x < pictures[0].width(); ++x) {
                const QRgb a = pictures[0].pixel(x, y), b = pictures[1].pixel(x, y);
                drawn += a != kBlack;
                differing += std::abs(qRed(a) - qRed(b)) > 16 || std::abs(qGreen(a) - qGreen(b)) > 16 ||
                             std::abs(qBlue(a) - qBlue(b)) > 16;
            }
        EXPECT_GT(drawn, 5000) << turn.first << "," << turn.second;
        // Float positions round a little differently far out: shades, and an
        // outline seen edge-on beside its face.
        EXPECT_LT(differing, drawn / 20) << turn.first << "," << turn.second;
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(names[1][i], names[0][i]) << i << " at " << turn.first << "," << turn.second;
    }
    scene->Attach();
}

TEST_F(TRenderFixture, BrokenMinesPaintAndPick)
{
    new TBranch(&mine, 99, 1, 77); // no end node
    nodes[2]->SetX(std::nan(""));
    mine.RecalcBounds();
    scene->UpdateBox();
    scene->State.Volumetric = true;
    host.Grab();
    EXPECT_GE(host.ctrl->View().Zoom(), 0.01);
    EXPECT_NO_THROW(scene->PickName(10, 10));
    TDocumentState empty;
    TScene3DRenderer none(*host.ctrl, empty.Mine(), [] { return 0ull; });
    none.Attach();
    host.Grab();
    EXPECT_EQ(none.PickName(250, 200), 0u);
}

} // namespace
