// The overview map beside a real schema window: opening and closing, where
// it stands, following the schema, dragging and clicking to scroll, the
// cursor, and closing with the schema window.
#include "tests/schema2d/window/Schema2DFixture.h"
#include "tests/support/WindowStacking.h"

#include "app/common/Help.h"
#include "model/mine/Layers.h"
#include "model/schema/MapPaint.h"
#include "schema2d/commands/SchemaActions.h"
#include "schema2d/map/MapForm.h"
#include "schema2d/tools/SchemaCursors.h"

#include <QAction>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace {

class MapWindow : public TSchema2DFixture {
protected:
    void SetUp() override
    {
        TSchema2DFixture::SetUp();
        // Clearing the kept state makes each test's first map a fresh placement beside the schema
        // window, not the geometry an earlier test left behind.
        KeptMapState() = {};
    }
    // The schema window on a sample mine, zoomed so that it scrolls, and the map.
    TMapForm& Show(int workings = 200, const QString& zoom = QStringLiteral("200"))
    {
        // The sample mine is opened and F7 makes the schema window, which is sized to 900 by 640
        // before any zoom is typed; an empty zoom skips the typing, so the schema keeps the zoom
        // it opened with.
        Open(QStringLiteral("Карта.tnv"), workings);
        F7();
        Form().resize(900, 640);
        QApplication::processEvents();
        if (!zoom.isEmpty())
            Type(zoom);
        ShowMapForm(Form().MapHost());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(MapForm));
        QApplication::processEvents();
        return *MapForm;
    }
    // A move without a button, straight to the map.
    static void Hover(QWidget& widget, const QPoint& pos)
    {
        // The event is sent straight to the map with no button pressed or held, so the map sees a
        // plain hover and picks its cursor for that point.
        QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&widget, &move);
    }
    // Both coordinates are floored, not truncated, so a map point (12.7, 8.2) lands on pixel (12,
    // 8) and -0.5 on -1.
    static QPoint Pixel(double X, double Y) { return QPoint(int(std::floor(X)), int(std::floor(Y))); }
    // The scroll origins that put the frame's corner at (Left, Top).
    TPoint Origins(const TMapGeometry& g, double Left, double Top)
    {
        // The frame corner's distance from the field corner, in map units, is divided by the map
        // scale and multiplied by the zoom, then rounded: at zoom 4 and MapScale 0.5, a corner 15
        // units right of the field gives 15 / 0.5 * 4 = 120.
        const double z = Form().View().Zoom(), s = g.MapScale;
        return {int(std::nearbyint((Left - g.MapExtent.Left) / s * z)),
                int(std::nearbyint((Top - g.MapExtent.Top) / s * z))};
    }
};

TEST_F(MapWindow, OpensAsAToolWindowAndClosesWithEscape)
{
    TMapForm& map = Show();
    EXPECT_TRUE(MapFormShown());
    EXPECT_EQ(map.windowTitle(), QStringLiteral("Карта"));
    // The schema window's tool window, over that window only.
    EXPECT_TRUE(StaysOverItsOwner(&map, &Form()));
    // Besides the title and tool-window stacking, the map keeps a 100 by 100 minimum size and help
    // context 91.
    EXPECT_EQ(map.minimumSize(), QSize(100, 100));
    EXPECT_EQ(HelpContextOf(&map), 91);
    // Shown again: the same window.
    ShowMapForm(Form().MapHost());
    EXPECT_EQ(MapForm, &map);

    QTest::keyClick(&map, Qt::Key_Escape);
    EXPECT_FALSE(MapFormShown());
    // Escape hides the map at once, but the window is deleted later, so MapFormShown turns false
    // first and MapForm becomes null only after deferred deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MapForm, nullptr);

    ShowMapForm(Form().MapHost());
    EXPECT_TRUE(MapFormShown());
    CloseMapForm();
    EXPECT_FALSE(MapFormShown());
    // A second close, and an update with no map open, are called only to show that they return
    // quietly.
    CloseMapForm();
    UpdateMapForm(MapValueOf(Form().View()));
}

TEST_F(MapWindow, TheMapCommandOpensChecksAndClosesIt)
{
    Open(QStringLiteral("Карта.tnv"), 20);
    F7();
    QAction* map = Form().Actions().Action(TSchemaAction::Map);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    map->trigger();
    EXPECT_TRUE(MapFormShown());
    // The action's checked state follows the map only when the rules run, so UpdateActions is
    // called after each trigger.
    Form().Actions().UpdateActions();
    EXPECT_TRUE(map->isChecked());
    map->trigger();
    EXPECT_FALSE(MapFormShown());
    Form().Actions().UpdateActions();
    EXPECT_FALSE(map->isChecked());
}

TEST_F(MapWindow, FirstStandsInTheSchemaCornerThenWhereItWasLeft)
{
    Show();
    // The schema window on the screen: the map's corner is its corner.
    CloseMapForm();
    // The first show and close stored a position, so the kept state is cleared again to make the
    // next show a first placement.
    KeptMapState() = {};
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The schema window is set inside the available area with a margin, so the map's corner can
    // match the schema's without the screen clipping it.
    Form().setGeometry(area.left() + 10, area.top() + 10, area.width() - 60, area.height() - 80);
    QApplication::processEvents();
    ShowMapForm(Form().MapHost());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MapForm));
    // The short wait gives the window system time to place the new frame before frame geometries
    // are compared.
    QTest::qWait(20);
    QApplication::processEvents();
    TMapForm& map = *MapForm;
    const QRect schema = Form().frameGeometry(), first = map.frameGeometry();
    EXPECT_EQ(first.right(), schema.right());
    EXPECT_EQ(first.bottom(), schema.bottom());
    EXPECT_EQ(map.size(), QSize(TMapForm::DesignedWidth, TMapForm::DesignedHeight));

    // Moved and resized by the user, the map is closed and shown again; it must come back with
    // exactly that geometry.
    map.setGeometry(40, 50, 320, 210);
    QApplication::processEvents();
    const QRect left = map.geometry();
    CloseMapForm();
    ShowMapForm(Form().MapHost());
    ASSERT_TRUE(MapForm);
    EXPECT_EQ(MapForm->geometry(), left);
}

// A schema window reaching beyond the screen: the map stays on it, as near
// the schema's corner as the screen allows.
TEST_F(MapWindow, FirstStaysInsideTheScreen)
{
    Open(QStringLiteral("Карта.tnv"), 40);
    F7();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Form().resize(900, 640);
    // The move puts the schema's bottom-right beyond the screen, which the next assert confirms,
    // so the map cannot stand at the schema's own corner.
    Form().move(area.right() - 300, area.bottom() - 200);
    QApplication::processEvents();
    ASSERT_GT(Form().frameGeometry().right(), area.right());
    ShowMapForm(Form().MapHost());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MapForm));
    QTest::qWait(20);
    QApplication::processEvents();
    const QRect map = MapForm->frameGeometry();
    EXPECT_EQ(map.right(), area.right());
    EXPECT_EQ(map.bottom(), area.bottom());
    EXPECT_TRUE(area.contains(map));
    CloseMapForm();

    // Placed anew in a run: the left and top edges are kept on the screen too.
    KeptMapState() = {};
    // Here the schema's right edge lies about 100 pixels inside the screen's left edge and its
    // bottom about 40 below the top, so a map ending at that corner would start beyond the screen.
    Form().move(area.left() - 800, area.top() - 600);
    QApplication::processEvents();
    ShowMapForm(Form().MapHost());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MapForm));
    QTest::qWait(20);
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(MapForm->frameGeometry()));
}

TEST_F(MapWindow, FollowsTheSchemaAndFitsAWholeSchema)
{
    TMapForm& map = Show(200, QString());
    // At the fitted zoom nothing scrolls: the frame is the whole field.
    Type(QStringLiteral("5"));
    EXPECT_EQ(map.Geometry().MapViewport, map.Geometry().MapExtent);

    Type(QStringLiteral("400"));
    const TFloatRect zoomed = map.Geometry().MapViewport;
    // At zoom 400 the frame is narrower than the field, so the schema can scroll.
    EXPECT_LT(zoomed.Right - zoomed.Left, map.Geometry().MapExtent.Right - map.Geometry().MapExtent.Left);
    const int updates = map.UpdateCount();
    // One scroll of the schema gives exactly one map update.
    Form().ScrollTo(600, 300);
    EXPECT_EQ(map.UpdateCount(), updates + 1);
    const TMapGeometry& g = map.Geometry();
    // At zoom 400 a scroll of 600 pixels is 600 / 4 = 150 schema units, which the map shows as 150
    // * MapScale from the field's left edge.
    EXPECT_NEAR(g.MapViewport.Left, g.MapExtent.Left + 600 * g.MapScale / 4, 1e-9);
    EXPECT_NEAR(g.MapViewport.Top, g.MapExtent.Top + 300 * g.MapScale / 4, 1e-9);

    // The map's picture follows the widget's new size.
    map.resize(300, 260);
    QApplication::processEvents();
    EXPECT_EQ(map.Picture().Image().size(), QSize(300, 260));
}

TEST_F(MapWindow, DraggingTheFrameScrollsTheSchemaWithOneRedraw)
{
    TMapForm& map = Show();
    // Scrolled to the origin, the frame sits at the field's corner, so a point 2 pixels inside it
    // is a point on the frame.
    Form().ScrollTo(0, 0);
    const TFloatRect v = map.Geometry().MapViewport;
    const QPoint grab = Pixel(v.Left + 2, v.Top + 2);
    Hover(map, grab);
    // The cursor is checked both as the map's own value and as the pixmap actually shown.
    EXPECT_EQ(map.ShownCursor(), TSchemaCursor::MoveMap);
    EXPECT_EQ(map.cursor().pixmap().toImage(), SchemaCursor(TSchemaCursor::MoveMap).pixmap().toImage());
    QTest::mousePress(&map, Qt::LeftButton, {}, grab);
    // Updates are counted after the press, so only the move's redraw counts.
    const int updates = map.UpdateCount();
    QTest::mouseMove(&map, grab + QPoint(15, 3));
    EXPECT_EQ(map.UpdateCount(), updates + 1);
    const TPoint expected = Origins(map.Geometry(), v.Left + 15, v.Top + 3);
    // Both origins must be positive, so the drag really scrolled the schema.
    EXPECT_GT(expected.X, 0);
    EXPECT_GT(expected.Y, 0);
    EXPECT_EQ(Form().View().ScrollX(), expected.X);
    EXPECT_EQ(Form().View().ScrollY(), expected.Y);
    QTest::mouseRelease(&map, Qt::LeftButton, {}, grab + QPoint(15, 3));

    // Outside the frame the cursor is the default one.
    Hover(map, QPoint(1, 1));
    EXPECT_EQ(map.ShownCursor(), TSchemaCursor::Default);
}

TEST_F(MapWindow, FrameDraggedBeyondTheFieldStopsAtItsEdge)
{
    TMapForm& map = Show();
    const TFloatRect v = map.Geometry().MapViewport;
    const QPoint grab = Pixel(v.Left + 1, v.Top + 1);
    QTest::mousePress(&map, Qt::LeftButton, {}, grab);
    // The move goes 200 pixels past the map's right edge, far beyond the field.
    QTest::mouseMove(&map, QPoint(map.width() + 200, grab.y()));
    const TScrollBarState& bar = Form().View().HBar();
    // The map's rounding may leave the last pixel of the range.
    EXPECT_NEAR(Form().View().ScrollX(), bar.Max - bar.Page + 1, 2);
    EXPECT_NEAR(map.Geometry().MapViewport.Right, map.Geometry().MapExtent.Right, 1);
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(map.width() - 1, grab.y()));
}

TEST_F(MapWindow, ClickOnTheFieldCornerScrollsToTheOrigin)
{
    TMapForm& map = Show();
    Form().ScrollTo(900, 500);
    const TFloatRect e = map.Geometry().MapExtent;
    // The frame must start more than 3 pixels right of the field, so the click has somewhere to
    // move it.
    ASSERT_GT(map.Geometry().MapViewport.Left, e.Left + 3);
    // Half a pixel in from the field's corner, floored, is the corner pixel itself.
    QTest::mouseClick(&map, Qt::LeftButton, {}, Pixel(e.Left + 0.5, e.Top + 0.5));
    EXPECT_EQ(Form().View().ScrollX(), 0);
    EXPECT_EQ(Form().View().ScrollY(), 0);
    EXPECT_NEAR(map.Geometry().MapViewport.Left, e.Left, 1e-9);
    EXPECT_NEAR(map.Geometry().MapViewport.Top, e.Top, 1e-9);
    // With the frame now at the field's corner, the pixel 3 below that corner lies on the frame's
    // left edge, drawn in red.
    EXPECT_EQ(QColorToColor(map.Picture().Image().pixelColor(int(e.Left), int(e.Top) + 3)), clRed);
}

TEST_F(MapWindow, HidingASeamGreysItsWorkings)
{
    TMapForm& map = Show(40, QString());
    const TBranch* w = Form().ChildForm()->Mine().Branches()[0];
    // The transform maps schema coordinates to map pixels as Origin + coordinate * Scale on each
    // axis.
    const TMapTransform t = MapTransform(map.Geometry(), MapViewInput(Form().View()));
    const auto colour = [&] {
        // The sampled point is the midpoint between the working's begin and end nodes, rounded to
        // the nearest pixel.
        const double x = t.OriginX + (w->BeginNode()->GetX2D() + w->EndNode()->GetX2D()) / 2 * t.Scale;
        const double y = t.OriginY + (w->BeginNode()->GetY2D() + w->EndNode()->GetY2D()) / 2 * t.Scale;
        return QColorToColor(
            map.Picture().Image().pixelColor(int(std::nearbyint(x)), int(std::nearbyint(y))));
    };
    EXPECT_EQ(colour(), clBlack);
    // With the first layer hidden, RedrawAll carries the change to the map, where the same pixel
    // turns silver.
    Form().ChildForm()->Mine().Layers()[0]->SetVisible(false);
    Form().RedrawAll();
    EXPECT_EQ(colour(), clSilver);
}

// The map draws with a copy of the window's value: a changed switch of the
// settings, and the pipe shown, reach it with the change, before any event.
TEST_F(MapWindow, APaintEqualsTheWindowsStateAtOnceAfterASettingsChange)
{
    TMapForm& map = Show(40, QString());
    // A fresh picture the map's size is painted from the window's own document, geometry, view
    // input, pipe kind and settings, so equal images mean the map drew the window's current state.
    const auto windowsPicture = [&] {
        TMapPicture picture;
        picture.SetSize(map.Picture().Width(), map.Picture().Height());
        const TSchemaView& view = Form().View();
        picture.PaintMap(view.Document(), map.Geometry(), MapViewInput(view), int(view.PipeKind), view.Settings);
        // The image is copied so that it outlives the local picture.
        return picture.Image().copy();
    };
    const QImage before = map.Picture().Image().copy();
    EXPECT_EQ(before, windowsPicture());
    TParams2D params = Form().View().Settings.Params;
    // The switch is flipped, so the settings change whichever value they held.
    params.OnlyDuct = !params.OnlyDuct;
    Form().SetParams(params);
    // No events are processed between the setter and these checks, so the map must have taken the
    // new value within the call.
    EXPECT_TRUE(map.Value().Settings == Form().View().Settings);
    EXPECT_EQ(map.Picture().Image(), windowsPicture());

    params.OnlyDuct = true;
    Form().SetParams(params);
    Form().Actions().SetPipeKind(TSchemaPipe::Water);
    EXPECT_EQ(map.Value().PipeKind, TSchemaPipe::Water);
    EXPECT_TRUE(map.Value().Settings == Form().View().Settings);
    const QImage other = map.Picture().Image().copy();
    EXPECT_EQ(other, windowsPicture());
    // Only pipes of another kind than the fire-fighting one: every working grey.
    EXPECT_NE(other, before);
}

TEST_F(MapWindow, FollowsTheActiveDocument)
{
    // The small mine is opened first; Show then opens the 300-working one, which becomes the
    // active document.
    TChildForm* small = Open(QStringLiteral("Малая.tnv"), 12);
    TMapForm& map = Show(300, QString());
    const double scale = map.Geometry().MapScale;
    const int builds = map.Picture().LayerBuilds();
    // Activating the small mine switches the schema's document; the map must then change its scale
    // and build its layers again.
    frame->ActivateDocument(small);
    QApplication::processEvents();
    ASSERT_EQ(Form().ChildForm(), small);
    EXPECT_NE(map.Geometry().MapScale, scale);
    EXPECT_GT(map.Picture().LayerBuilds(), builds);
}

TEST_F(MapWindow, ClosesWithTheSchemaWindow)
{
    Show();
    // CloseForm itself asserts that the schema window is deleted; the map must be gone with it.
    CloseForm();
    EXPECT_FALSE(MapFormShown());
}

} // namespace
