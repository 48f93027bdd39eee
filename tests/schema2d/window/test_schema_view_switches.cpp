// The schema window's five view switches on the sample mine, on every road
// the picture takes: the screen, an exported bitmap and a printed sheet; and
// what the devices switch does to picking.
#include "tests/schema2d/window/Schema2DFixture.h"

#include "model/base/Utils.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/canvas/PainterCanvas.h"
#include "model/printing/Pasport.h"
#include "model/printing/SchemaPrintJob.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/schema/SchemaPrintSource.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaImageExport.h"
#include "model/schema/SchemaPaint.h"
#include "model/settings/Colors2D.h"
#include "schema2d/commands/SchemaActions.h"
#include "schema2d/commands/SchemaPrinting.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <functional>

namespace {

using S = TSchemaAction;

// One picture of a road: its pixels and where a 2D point lands on it.
struct TShot {
    QImage Image;
    TSchemaViewport Port;
};

struct TDiff {
    int Differ = 0;
    // Differing pixels that pass the road's own test.
    int Where = 0;
};

class SchemaViewSwitches : public TSchema2DFixture {
protected:
    void SetUp() override
    {
        TSchema2DFixture::SetUp();
        const QString path = dir.filePath(QStringLiteral("demo.tnv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv"), path));
        frame->OpenFiles({path});
        QApplication::processEvents();
        F7();
        Form().resize(1100, 800);
        QApplication::processEvents();
        // The middle of the mine at 40 %: many workings, details still shown.
        Type(QStringLiteral("40"));
        const TSchemaView& v = Form().View();
        Form().ScrollTo((v.HBar().Max - v.HBar().Page) / 2, (v.VBar().Max - v.VBar().Page) / 2);
        QApplication::processEvents();
        Form().ShemaBox()->repaint();
        QApplication::processEvents();
    }
    // Fired where the user finds it enabled.
    void Toggle(S id)
    {
        Actions().UpdateActions();
        ASSERT_TRUE(Act(id)->isEnabled());
        Fire(id);
        QApplication::processEvents();
    }
    TMine& Mine() { return Form().View().Document()->Mine(); }

    TShot Screen()
    {
        Form().ShemaBox()->repaint();
        return {Form().Paint().BackBuffer.Image().copy(), Form().View().Viewport()};
    }
    TRect Visible() const { return VisibleArea(); }
    // The visible area at 100 % written as a 24-bit bitmap and read back;
    // through the window's paint, or a paint of the export's own from Source.
    TShot Exported(const TSchemaPrintSource* Source = nullptr)
    {
        TImageExportChoice choice;
        choice.Kind = ikBitmap;
        choice.Whole = false;
        choice.BitsPerPixel = 24;
        const TSchemaView& v = Form().View();
        const TRect visible = Visible();
        const TSize size = ExportImageSize(visible, visible, choice, v.LeadMargin(), v.TrailMargin());
        const QString file = dir.filePath(QStringLiteral("switch.bmp"));
        if (Source)
            ExportSchemaImage(*Source, choice, size, file);
        else
            ExportSchemaImage(Form().Paint(), choice, size, file);
        return {QImage(file).convertToFormat(QImage::Format_RGB32), v.Viewport()};
    }
    // The visible area printed at 100 dpi on the default sheet; the first
    // sheet with the schema on it. Through the window's paint, or through a
    // paint the job builds from Source.
    std::vector<TShot> Printed(const TSchemaPrintSource* Source = nullptr)
    {
        const TSchemaPrintLayout layout = VisiblePartLayout(passport);
        TImageSheetPrinter printer(layout.Printer.PhysicalWidth, layout.Printer.PhysicalHeight);
        std::vector<TSchemaViewport> ports;
        TSchemaPrintHooks hooks;
        hooks.SheetViewport = [&](const TSchemaViewport& port) { ports.push_back(port); };
        if (Source)
            PrintSchema(printer, *Source, layout, LegendInputFor(Mine(), layout), hooks);
        else
            PrintSchema(printer, PrintSourceOf(Form().Paint(), {}), layout, LegendInputFor(Mine(), layout), hooks);
        std::vector<TShot> shots;
        auto page = printer.Pages.begin();
        for (size_t i = 0; i < ports.size() && page != printer.Pages.end(); ++i, ++page)
            shots.push_back({*page, ports[i]});
        return shots;
    }

    // Each road's picture with the switch on and off; Where tests a pixel
    // that differs, with the switch's "on" picture and the road's mapping.
    using TWhere = std::function<bool(const TShot& On, int X, int Y)>;
    struct TRoads {
        TDiff Screen, Export, Print;
    };
    TRoads Compare(S id, bool startsOn, const TWhere& where)
    {
        const auto shots = [this] {
            std::vector<TShot> all{Screen(), Exported()};
            for (TShot& s : Printed())
                all.push_back(std::move(s));
            return all;
        };
        std::vector<TShot> first = shots();
        Toggle(id);
        std::vector<TShot> second = shots();
        Toggle(id);
        const std::vector<TShot>& on = startsOn ? first : second;
        const std::vector<TShot>& off = startsOn ? second : first;
        EXPECT_EQ(on.size(), off.size());
        EXPECT_GE(on.size(), 3u);
        TRoads roads;
        for (size_t i = 0; i < std::min(on.size(), off.size()); ++i) {
            TDiff& d = i == 0 ? roads.Screen : i == 1 ? roads.Export : roads.Print;
            const QImage& a = on[i].Image;
            const QImage& b = off[i].Image;
            EXPECT_EQ(a.size(), b.size());
            for (int y = 0; y < std::min(a.height(), b.height()); ++y)
                for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y)) {
                        ++d.Differ;
                        d.Where += where(on[i], x, y);
                    }
        }
        return roads;
    }
    static bool Coloured(const TShot& On, int X, int Y, TColor Colour)
    {
        const QRgb p = On.Image.pixel(X, Y);
        return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16)) == ColorToRGB(Colour);
    }
    // Every differing pixel passes the test, on each road.
    static void ExpectAll(const TRoads& r, const char* what)
    {
        for (const auto& [name, d] : {std::pair{"screen", r.Screen}, {"export", r.Export}, {"print", r.Print}}) {
            EXPECT_GT(d.Differ, 20) << what << " on the " << name;
            EXPECT_EQ(d.Where, d.Differ) << what << " on the " << name;
            std::printf("%s, %s: %d pixels differ\n", what, name, d.Differ);
        }
    }
    // The screen points of the devices the schema draws.
    std::vector<TDevice*> DrawnDevices()
    {
        std::vector<TDevice*> out;
        for (int i = 0; i < Mine().Branches().Count(); ++i) {
            auto* w = static_cast<TBranch*>(Mine().Branches()[i]);
            auto* fire = static_cast<TWaterPipe*>(w->Pipes()[0]);
            if (fire && fire->Present())
                for (TMineObject* o : fire->Devices())
                    out.push_back(static_cast<TDevice*>(o));
        }
        return out;
    }
    static TFloatPoint PointOn(const TSchemaViewport& Port, const TDevice* d)
    {
        const TBranch* w = d->Branch();
        const TUzel* b = w->BeginNode();
        const TUzel* e = w->EndNode();
        const double x = b->GetX2D() + (e->GetX2D() - b->GetX2D()) * d->Position();
        const double y = b->GetY2D() + (e->GetY2D() - b->GetY2D()) * d->Position();
        return {x * Port.Zoom + Port.ScreenOffsetX, y * Port.Zoom + Port.ScreenOffsetY};
    }
    TColors2D Colours() { return Form().Paint().Colors(); }
    TParams2D& P() { return params.Params; }
    TPasport passport;
};

TEST_F(SchemaViewSwitches, GridLinesOnEveryRoad)
{
    ASSERT_FALSE(Act(S::Grid)->isChecked());
    const TColor grid = Colours().Grid.Color;
    const TRoads r =
        Compare(S::Grid, false, [grid](const TShot& On, int X, int Y) { return Coloured(On, X, Y, grid); });
    ExpectAll(r, "Cетка");
    EXPECT_FALSE(P().GridVisible);
}

TEST_F(SchemaViewSwitches, RemarksOnEveryRoad)
{
    Toggle(S::Comment);
    ASSERT_TRUE(Act(S::Comment)->isChecked());
    const TColor font = Colours().Comment.Font.Color;
    const TRoads r =
        Compare(S::Comment, true, [font](const TShot& On, int X, int Y) { return Coloured(On, X, Y, font); });
    ExpectAll(r, "Комментарии");
}

TEST_F(SchemaViewSwitches, WorkingDirectionArrowsOnEveryRoad)
{
    ASSERT_FALSE(Act(S::BranchNapr)->isChecked());
    const TRoads r =
        Compare(S::BranchNapr, false, [](const TShot& On, int X, int Y) { return Coloured(On, X, Y, 0x808080); });
    ExpectAll(r, "Направление ветви");
}

TEST_F(SchemaViewSwitches, AirArrowsOnEveryRoad)
{
    ASSERT_FALSE(Act(S::AirNapr)->isChecked());
    const TRoads r =
        Compare(S::AirNapr, false, [](const TShot& On, int X, int Y) { return Coloured(On, X, Y, 0xFF0000); });
    ExpectAll(r, "Направление движения воздуха");
}

TEST_F(SchemaViewSwitches, DeviceSymbolsOnEveryRoad)
{
    ASSERT_TRUE(Act(S::Devices)->isChecked());
    const std::vector<TDevice*> devices = DrawnDevices();
    ASSERT_FALSE(devices.empty());
    // Within the largest symbol (the fire engine's 17 units) of a device.
    const TRoads r = Compare(S::Devices, true, [&](const TShot& On, int X, int Y) {
        const double reach = 20 * On.Port.ObjScale + 2;
        for (const TDevice* d : devices) {
            const TFloatPoint c = PointOn(On.Port, d);
            if (std::fabs(X - c.X) <= reach && std::fabs(Y - c.Y) <= reach)
                return true;
        }
        return false;
    });
    ExpectAll(r, "Устройства");
}

TEST_F(SchemaViewSwitches, WithoutDevicesAClickOnOnePicksItsWorking)
{
    const TSchemaViewport port = Form().View().Viewport();
    const QRect box(20, 20, Visible().Right - 40, Visible().Bottom - 40);
    TDevice* device = nullptr;
    QPoint at;
    for (TDevice* d : DrawnDevices()) {
        const TFloatPoint c = PointOn(port, d);
        const QPoint p(int(c.X), int(c.Y));
        TSchemaHit hit;
        if (d->Position() > 0 && d->Position() < 1 && box.contains(p) && Form().FindObjectAt(p, false, hit) &&
            hit.Device == d) {
            device = d;
            at = p;
            break;
        }
    }
    ASSERT_TRUE(device) << "no device of the sample lies in the window";
    Click(at);
    QApplication::processEvents();
    EXPECT_EQ(Form().CurrentDevice(), device);

    Toggle(S::Devices);
    ASSERT_FALSE(Act(S::Devices)->isChecked());
    EXPECT_FALSE(P().DevVisible);
    Form().ClearSelection(true, true);
    Click(at);
    QApplication::processEvents();
    EXPECT_TRUE(device->Branch()->Selected());
    EXPECT_FALSE(device->Selected());
    TSchemaHit hit;
    ASSERT_TRUE(Form().FindObjectAt(at, false, hit));
    EXPECT_EQ(hit.Device, nullptr);
    EXPECT_EQ(hit.Branch, device->Branch());
}

// Grid and both arrows on, remarks off: the window as the user sees it,
// written as a picture when TNV_SWITCHES_PNG names a file.
TEST_F(SchemaViewSwitches, GridAndArrowsWithoutRemarks)
{
    Toggle(S::Grid);
    Toggle(S::BranchNapr);
    Toggle(S::AirNapr);
    ASSERT_FALSE(Act(S::Comment)->isChecked());
    const TShot shot = Screen();
    const TColor grid = Colours().Grid.Color;
    int gridPixels = 0, blue = 0;
    for (int y = 0; y < shot.Image.height(); ++y)
        for (int x = 0; x < shot.Image.width(); ++x) {
            gridPixels += Coloured(shot, x, y, grid);
            blue += Coloured(shot, x, y, 0xFF0000);
        }
    EXPECT_GT(gridPixels, 500);
    EXPECT_GT(blue, 20);
    const QByteArray file = qgetenv("TNV_SWITCHES_PNG");
    if (!file.isEmpty()) {
        EXPECT_TRUE(Form().grab().save(QString::fromLocal8Bit(file)));
    }
}

// With no pipe shown the switch keeps what the settings hold, unreachable.
TEST_F(SchemaViewSwitches, NoPipeShownKeepsTheDevicesSwitchAsStored)
{
    for (bool stored : {true, false}) {
        CloseForm();
        P().PipeIndex = -1;
        P().DevVisible = stored;
        F7();
        Actions().UpdateActions();
        EXPECT_EQ(Act(S::Devices)->isChecked(), stored);
        EXPECT_FALSE(Act(S::Devices)->isEnabled());
        EXPECT_EQ(P().DevVisible, stored);
        // Nothing of a device is drawn or picked meanwhile.
        Form().ShemaBox()->repaint();
        EXPECT_FALSE(Form().Paint().Context.ActDevices);
    }
    // A pipe shown again shows its devices.
    Toggle(S::FirePipe);
    EXPECT_TRUE(Act(S::Devices)->isChecked());
    EXPECT_TRUE(Act(S::Devices)->isEnabled());
}

// Counts the paints a widget gets.
struct TPaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest)
            ++Paints;
        return false;
    }
};

// A print from the window's source draws the same sheets as through the
// window's paint and as from the same source put together by hand, and
// leaves the window's paint, view and box as they were; an export too.
TEST_F(SchemaViewSwitches, PrintAndExportFromASourceLeaveTheWindowAlone)
{
    TSchemaPaint& paint = Form().Paint();
    // Marks no print would set.
    paint.ThinPen = 7;
    paint.MediumPen = 8;
    paint.GridPen = 9;
    paint.DrawAll = true;
    const TSchemaViewport port = Form().View().Viewport();
    const TSchemaPrintSource fromWindow = SchemaPrintSource(Form());

    TSchemaPrintSource byHand;
    byHand.Scene = &Form().View();
    byHand.Value = Form().View().Value();
    byHand.Context = paint.Context;
    byHand.GridStepX = paint.GridStepX;
    byHand.GridStepY = paint.GridStepY;
    byHand.Visible = TSchemaExtents::Sized(Visible().Right, Visible().Bottom);

    TPaintCounter counter;
    Form().ShemaBox()->installEventFilter(&counter);
    const std::vector<TShot> sourced = Printed(&fromWindow);
    QApplication::processEvents();
    Form().ShemaBox()->removeEventFilter(&counter);
    EXPECT_EQ(counter.Paints, 0);
    EXPECT_EQ(paint.ThinPen, 7);
    EXPECT_EQ(paint.MediumPen, 8);
    EXPECT_EQ(paint.GridPen, 9);
    EXPECT_TRUE(paint.DrawAll);
    EXPECT_EQ(Form().View().Viewport(), port);

    // The export the same: the window's marks stay, the picture is the same.
    Form().ShemaBox()->installEventFilter(&counter);
    const TShot exported = Exported(&fromWindow);
    QApplication::processEvents();
    Form().ShemaBox()->removeEventFilter(&counter);
    EXPECT_EQ(counter.Paints, 0);
    EXPECT_EQ(paint.ThinPen, 7);
    EXPECT_TRUE(paint.DrawAll);
    EXPECT_EQ(Form().View().Viewport(), port);
    paint.DrawAll = false;
    EXPECT_TRUE(exported.Image == Exported().Image);

    const std::vector<TShot> handMade = Printed(&byHand);
    const std::vector<TShot> windows = Printed();
    ASSERT_FALSE(sourced.empty());
    ASSERT_EQ(sourced.size(), windows.size());
    ASSERT_EQ(handMade.size(), windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_TRUE(sourced[i].Image == windows[i].Image) << "sheet " << i;
        EXPECT_TRUE(handMade[i].Image == windows[i].Image) << "sheet " << i;
        EXPECT_EQ(sourced[i].Port, windows[i].Port);
    }
}

} // namespace

namespace {

// A print and an export drawn with a value other than the screen's: they
// show what the window would show with that value, differ from the
// screen's own prints where the value differs, and leave the window as it
// was (no paint, the same value).
class SchemaOwnValues : public SchemaViewSwitches {
protected:
    struct TPictures {
        QImage Export;
        QImage Print;
    };
    TPictures Pictures(const TSchemaPrintSource& Source)
    {
        TPictures p;
        p.Export = Exported(&Source).Image;
        const std::vector<TShot> sheets = Printed(&Source);
        if (!sheets.empty())
            p.Print = sheets.front().Image;
        return p;
    }
    static int Differ(const QImage& A, const QImage& B, const std::function<bool(int, int)>& Where, int& Inside)
    {
        int n = 0;
        Inside = 0;
        if (A.size() != B.size())
            return -1;
        for (int y = 0; y < A.height(); ++y)
            for (int x = 0; x < A.width(); ++x)
                if (A.pixel(x, y) != B.pixel(x, y)) {
                    ++n;
                    Inside += Where(x, y);
                }
        return n;
    }
};

TEST_F(SchemaOwnValues, GridOffAndAnotherPipeOnlyInTheirOwnPictures)
{
    Toggle(S::Grid);
    ASSERT_TRUE(Form().Params().GridVisible);
    const TSchemaPrintSource screen = SchemaPrintSource(Form());
    const TPictures asShown = Pictures(screen);
    const TColor grid = Colours().Grid.Color;

    struct TCase {
        const char* What;
        std::function<void(TSchemaViewValue&)> Change;
        S Command;
    } cases[] = {
        {"grid off", [](TSchemaViewValue& v) { v.Settings.Params.GridVisible = false; }, S::Grid},
        {"drainage pipe",
         [](TSchemaViewValue& v) {
             v.PipeKind = TSchemaPipe::Water;
             v.Settings.Params.PipeIndex = int(TSchemaPipe::Water);
         },
         S::WaterPipe},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TSchemaPrintSource own = screen;
        c.Change(own.Value);
        const TSchemaViewValue before = Form().View().Value();
        TPaintCounter counter;
        Form().ShemaBox()->installEventFilter(&counter);
        const TPictures mine = Pictures(own);
        QApplication::processEvents();
        Form().ShemaBox()->removeEventFilter(&counter);
        EXPECT_EQ(counter.Paints, 0);
        EXPECT_EQ(Form().View().Viewport(), before.Port);
        EXPECT_EQ(Form().View().Settings, before.Settings);
        EXPECT_EQ(Form().View().PipeKind, before.PipeKind);

        // Where the value differs, and only there: the grid's lines.
        for (const auto& [road, a, b] : {std::tuple{"export", asShown.Export, mine.Export},
                                         std::tuple{"print", asShown.Print, mine.Print}}) {
            int gridPixels = 0;
            const int n = Differ(a, b, [&](int x, int y) { return Coloured({a, {}}, x, y, grid); }, gridPixels);
            EXPECT_GT(n, 20) << road;
            if (c.Command == S::Grid)
                EXPECT_EQ(gridPixels, n) << road;
        }
        // And as the window shows it once switched so.
        Toggle(c.Command);
        const TPictures switched = Pictures(SchemaPrintSource(Form()));
        EXPECT_TRUE(switched.Export == mine.Export);
        EXPECT_TRUE(switched.Print == mine.Print);
        Toggle(c.Command == S::Grid ? S::Grid : S::FirePipe);
        ASSERT_TRUE(Form().Params().GridVisible);
    }
}

} // namespace
