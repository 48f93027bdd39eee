/*
 * Shows a tool window owned by the host that paints a scaled map of the schema and scrolls the
 * schema when its viewport frame is clicked or dragged. At most one instance lives in the global
 * MapForm; the window deletes itself on close, and Leave clears the global and keeps its geometry
 * in KeptMapState for the next instance. Host changes arrive through Follow, which recomputes the
 * map extent and viewport from the view and repaints the off-screen picture that paintEvent
 * copies. The first map ever created is placed in the owner window's bottom-right corner, inside
 * the screen's work area.
 */
#include "schema2d/map/MapForm.h"

#include "app/common/Help.h"
#include "model/schema/SchemaView.h"
#include "schema2d/map/SchemaMapHost.h"
#include "schema2d/tools/SchemaCursors.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

// The live map, null when none; ShowMapForm sets it and Leave clears it.
TMapForm* MapForm = nullptr;

TKeptMapState& KeptMapState()
{
    // Function-local static: one per program, and it outlives each deleted map window.
    static TKeptMapState kept;
    return kept;
}

TMapForm::TMapForm(ISchemaMapHost& host)
    : QWidget(&host.MapOwner(), Qt::Tool), m_host(host)
{
    setObjectName(QStringLiteral("MapForm"));
    setWindowTitle(QStringLiteral("Карта"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(100, 100);
    SetHelpContext(this, HelpContext);
    TKeptMapState& kept = KeptMapState();
    // The first creation, or saved bounds that are not valid, gets the designed size and the
    // corner; otherwise the last geometry is restored.
    if (kept.FirstCreation || !kept.Bounds.isValid()) {
        resize(DesignedWidth, DesignedHeight);
        m_placeInCorner = true;
        PlaceInOwnersCorner();
    } else {
        setGeometry(kept.Bounds);
    }
    // Cleared here, so ShowMapForm has to read FirstCreation before it constructs.
    kept.FirstCreation = false;
    m_picture.SetSize(width(), height());
    ShowCursor(TSchemaCursor::Default);
    m_value = host.MapValue();
}

TMapForm::~TMapForm()
{
    Leave();
}

void TMapForm::Leave()
{
    // Leave runs from both closeEvent and the destructor; once MapForm is null, the second call
    // does nothing and does not overwrite the saved bounds.
    if (MapForm != this)
        return;
    KeptMapState().Bounds = geometry();
    MapForm = nullptr;
}

void TMapForm::Follow(const TMapValue& value)
{
    m_value = value;
    UpdateMap();
}

void TMapForm::UpdateMap()
{
    ++m_updates;
    // The extent comes from the view and window size first; the viewport frame is then fitted
    // inside it.
    m_geometry.ComputeMapExtent(m_value.View, width(), height());
    m_geometry.ComputeMapViewport(m_value.View);
    Repaint();
}

void TMapForm::Repaint()
{
    // The picture is resized only when the window size has changed.
    if (m_picture.Width() != width() || m_picture.Height() != height())
        m_picture.SetSize(width(), height());
    m_picture.PaintMap(m_host.View().Document(), m_geometry, m_value.View, int(m_value.PipeKind),
                       m_value.Settings);
    update();
}

void TMapForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The image covers the whole widget, which is why WA_OpaquePaintEvent lets Qt skip erasing the
    // background.
    p.drawImage(0, 0, m_picture.Image());
}

void TMapForm::resizeEvent(QResizeEvent*)
{
    m_picture.SetSize(width(), height());
    UpdateMap();
}

void TMapForm::PlaceInOwnersCorner()
{
    QWidget& owner = m_host.MapOwner();
    const QRect schema = owner.frameGeometry();
    // The map's own borders are known once it is shown; until then the
    // owner's stand for them.
    QSize decoration = frameGeometry().size() - size();
    // Before it is shown, the frame equals the client area, so the decoration is empty and the
    // owner's frame-minus-client is borrowed.
    if (decoration.isEmpty() && !isVisible())
        decoration = schema.size() - owner.size();
    QRect frame(QPoint(0, 0), size() + decoration);
    // Example: owner frame bottom-right at (1919, 1039) with a 260 by 220 frame gives a top-left
    // of (1660, 820).
    frame.moveBottomRight(schema.bottomRight());
    const QScreen* screen = QGuiApplication::screenAt(schema.bottomRight());
    if (!screen)
        screen = owner.screen() ? owner.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Right and bottom are clamped first, then left and top, so the top-left stays on screen
        // when the map is larger than the area.
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveBottom(std::min(frame.bottom(), area.bottom()));
        frame.moveLeft(std::max(frame.left(), area.left()));
        frame.moveTop(std::max(frame.top(), area.top()));
    }
    move(frame.topLeft());
}

void TMapForm::showEvent(QShowEvent*)
{
    if (m_placeInCorner) {
        m_placeInCorner = false;
        // Placed again with its real borders once the window manager drew them.
        QTimer::singleShot(0, this, [this] { PlaceInOwnersCorner(); });
    }
    UpdateMap();
}

void TMapForm::closeEvent(QCloseEvent* event)
{
    Leave();
    event->accept();
}

void TMapForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMapForm::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Passes whether the left button was pressed; the schema is scrolled only when an origin comes
    // back.
    const auto origin = m_geometry.MouseDown(p.x(), p.y(), event->button() == Qt::LeftButton, m_value.View.Zoom);
    if (origin)
        ScrollSchema(*origin);
}

void TMapForm::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    ShowCursor(m_geometry.InViewport(p.x(), p.y()) ? TSchemaCursor::MoveMap : TSchemaCursor::Default);
    // The cursor shows the move shape only over the viewport frame; a drag returns a new origin to
    // scroll to.
    if (const auto origin = m_geometry.MouseMove(p.x(), p.y(), m_value.View.Zoom))
        ScrollSchema(*origin);
}

void TMapForm::mouseReleaseEvent(QMouseEvent*)
{
    m_geometry.MouseUp();
}

void TMapForm::ScrollSchema(const TPoint& origin)
{
    // The frame where the pointer put it, then the schema follows with one
    // redraw, which brings the map to the scroll the bars took.
    Repaint();
    // The view's scroll is set before the host scrolls, so the host's redraw uses the new origin.
    TSchemaView& view = m_host.View();
    view.SetScrollX(origin.X);
    view.SetScrollY(origin.Y);
    m_host.ScrollTo(origin.X, origin.Y);
}

void TMapForm::ShowCursor(TSchemaCursor cursor)
{
    // Skips redundant cursor changes; Default clears the widget's own cursor so the inherited one
    // shows.
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    if (cursor == TSchemaCursor::Default)
        unsetCursor();
    else
        setCursor(SchemaCursor(cursor));
}

// ---- the entry points -------------------------------------------------------------------------

void ShowMapForm(ISchemaMapHost& host)
{
    // Read before construction, because the constructor clears FirstCreation.
    const bool first = !MapForm && KeptMapState().FirstCreation;
    if (!MapForm)
        MapForm = new TMapForm(host);
    MapForm->show();
    MapForm->raise();
    if (first) {
        // The frame is known once shown: its corner, not the client's, on
        // the schema window's.
        const QRect schema = host.MapOwner().frameGeometry(), map = MapForm->frameGeometry();
        // QRect's right() is left + width - 1, so the +1 lines up the frames' outer edges;
        // example: schema right 1919 and map width 260 give x 1660.
        MapForm->move(schema.right() + 1 - map.width(), schema.bottom() + 1 - map.height());
    }
    // An existing map is also brought up to date with the host's current view.
    MapForm->Follow(host.MapValue());
}

void CloseMapForm()
{
    // The destructor calls Leave, which nulls MapForm; deleting when there is no map does nothing.
    delete MapForm;
}

bool MapFormShown()
{
    return MapForm != nullptr;
}

void UpdateMapForm(const TMapValue& value)
{
    // Ignored while no map is open.
    if (MapForm)
        MapForm->Follow(value);
}
