#pragma once
// The parts strip of the pipe editor: the working as a white track, the
// pipe as a bar in its colour with its parts' and its own dimension lines,
// the devices on it and the marker of the end that the mouse drags.
#include "model/base/Types.h"

#include <QWidget>

#include <functional>

class TCanvas;
class TDevice;
class TPipe;

struct TPipeStripScene {
    const TPipe* Pipe = nullptr;
    int Location = 0;
    // The end marker shows only while the editor is active.
    bool Active = false;
    const TDevice* Selected = nullptr;
};

// x of fraction P on a strip of the width: Round((width - 30) * P) + 15.
int PipeStripX(double P, int width);
// The end the marker stands at for the location (1 begin, 2 end), 0 none.
int PipeStripMarkerEnd(int Location);

void PaintPipeStrip(TCanvas& canvas, int width, int height, const TPipeStripScene& scene);

class TPipePartsBox : public QWidget {
    Q_OBJECT
public:
    explicit TPipePartsBox(QWidget* parent = nullptr);

    // Read at every paint and press.
    std::function<TPipeStripScene()> Scene;
    // A press on the marker starts a drag; every move sets the end to the
    // fraction under the mouse; the release ends it.
    std::function<void(int end, double position)> Dragged;
    std::function<void()> DragStarted;
    std::function<void()> DragEnded;
    bool Dragging() const { return m_dragEnd != 0; }
    // The marker's rectangle for the scene; empty without one.
    QRect MarkerRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_dragEnd = 0;
};
