#pragma once
// The overview map "Карта": a small tool window over the schema window that
// shows the whole schema of the active document in miniature with its
// visible part framed in red. Dragging the frame, or clicking beside it,
// scrolls the schema window. At most one exists; it is reached through the
// four entry points below.
#include "model/schema/MapGeometry.h"
#include "model/schema/MapPaint.h"
#include "schema2d/tools/SchemaCursors.h"

#include <QRect>
#include <QWidget>

#include <optional>

class ISchemaMapHost;

class TMapForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int HelpContext = 91;
    // Client size at the first creation of a run.
    static constexpr int DesignedWidth = 240;
    static constexpr int DesignedHeight = 180;

    explicit TMapForm(ISchemaMapHost& host);
    ~TMapForm() override;

    // Extent, viewport and picture anew from the value given last.
    void UpdateMap();
    // A copy of the schema window's value, shown at once.
    void Follow(const TMapValue& value);
    const TMapValue& Value() const { return m_value; }
    const TMapGeometry& Geometry() const { return m_geometry; }
    const TMapPicture& Picture() const { return m_picture; }
    // How often UpdateMap ran.
    int UpdateCount() const { return m_updates; }
    // The schema cursor number shown; 0 the default cursor.
    TSchemaCursor ShownCursor() const { return m_cursor.value_or(TSchemaCursor::Default); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Leave();
    // Right and bottom edges on the schema window's, inside the screen.
    void PlaceInOwnersCorner();
    void Repaint();
    void ScrollSchema(const TPoint& origin);
    void ShowCursor(TSchemaCursor cursor);

    ISchemaMapHost& m_host;
    TMapGeometry m_geometry;
    TMapPicture m_picture;
    TMapValue m_value;
    int m_updates = 0;
    std::optional<TSchemaCursor> m_cursor; // none before the first
    bool m_placeInCorner = false;
};

// What the map keeps between its windows of one run.
struct TKeptMapState {
    bool FirstCreation = true;
    QRect Bounds;
};
TKeptMapState& KeptMapState();

// The one map window, or null.
extern TMapForm* MapForm;
// Creates the map when there is none and shows it with the host's value.
void ShowMapForm(ISchemaMapHost& host);
void CloseMapForm();
bool MapFormShown();
// The map follows the schema window's value; nothing while there is no map.
void UpdateMapForm(const TMapValue& value);
