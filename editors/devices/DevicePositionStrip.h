#pragma once
// The drawn strip of the device dialog: the working with the chosen pipe,
// the pipe's other devices and the marker of the edited position, which the
// mouse drags.
#include "model/base/Types.h"

#include <QWidget>

#include <functional>

class TBranch;
class TCanvas;
class TDevice;
class TPipe;

// What the strip shows.
struct TDeviceStripScene {
    const TBranch* Branch = nullptr;
    const TPipe* Pipe = nullptr;
    // The device being edited; null while adding.
    const TDevice* Edited = nullptr;
    double Position = 0;
};

// x of fraction P on a strip of the width: 10 + Round(W * P).
int StripX(double P, int w);

// The whole picture on a strip of Width x Height in the background colour.
void PaintDeviceStrip(TCanvas& canvas, int width, int height, TColor background,
                      const TDeviceStripScene& scene);

class TDevicePosBox : public QWidget {
    Q_OBJECT
public:
    explicit TDevicePosBox(QWidget* parent = nullptr);

    // Read at every paint.
    std::function<TDeviceStripScene()> Scene;
    // A press inside the inner area, and every move while it lasts, with the
    // fraction under the mouse (not clamped).
    std::function<void(double position)> Dragged;
    bool Dragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool InsideInner(const QPoint& p) const;
    void Drag(const QPoint& p);

    bool m_dragging = false;
};
