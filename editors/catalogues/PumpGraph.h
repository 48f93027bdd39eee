#pragma once
// The head-flow graph of the pump dialog: its geometry, the picture painted
// on any QPainter, and the paint box that shows it and hands its mouse on.
#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class QPainter;
class TPumpStore;

// Axis ranges mapped onto the paint box less a margin on each side.
struct TPumpGraphScale {
    static constexpr int Margin = 35;

    QRect Plot;
    double MinQ = 0;
    double MinH = 0;
    // Pixels per m3/h and per m; 0 while no pump is shown.
    double ScaleQ = 0;
    double ScaleH = 0;

    static TPumpGraphScale For(QSize size, double MinQ, double MaxQ, double MinH, double MaxH);
    bool IsSet() const { return ScaleQ != 0 && ScaleH != 0; }
    // Three pixels in data units (0 without scales).
    double TolQ() const;
    double TolH() const;
    QPoint ToPixel(double Q, double H) const;
    // x is Q, y is H.
    QPointF ToData(QPoint pixel) const;
};

struct TPumpOperatingPoints {
    double Q1 = 0, H1 = 0, Q2 = 0, H2 = 0, A = 0, B = 0;
};

// What the picture shows.
struct TPumpGraphView {
    const TPumpStore* Pump = nullptr; // the pump shown, if any
    bool HasPumps = false;
    double MinQ = 0, MaxQ = 500, MinH = 0, MaxH = 1000; // as the range edits show them
    bool SelectMode = false;
    int CurrentPoint = -1; // the grid's row, filled yellow
    bool HasOperating = false; // both operating points could be read
    TPumpOperatingPoints Operating;
    int Dragged = -1; // operating point 0 or 1 being dragged
    QColor Panel = QColor(0xF0, 0xF0, 0xF0);
};

// Colours as the program's 0x00BBGGRR values would name them.
inline QColor PumpCurveColor()
{
    return QColor(0xFF, 0, 0);
} // 0x0000FF
inline QColor PumpCurrentColor()
{
    return QColor(0xFF, 0xFF, 0);
} // 0x00FFFF
inline QColor PumpGridColor()
{
    return QColor(0x80, 0x80, 0x80);
} // 0x808080

void PaintPumpGraph(QPainter& painter, QSize size, const TPumpGraphView& view);

class TPumpGraphBox : public QWidget {
    Q_OBJECT
public:
    explicit TPumpGraphBox(QWidget* parent = nullptr);

    std::function<TPumpGraphView()> View;
    std::function<void(QMouseEvent*)> Pressed, Moved, Released;
    std::function<void(QContextMenuEvent*)> MenuAsked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
