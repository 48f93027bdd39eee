#pragma once
// One OpenGL context showing a scene in orthographic projection, turned,
// zoomed and panned with the right mouse button, picked through GL
// selection mode. It knows nothing of mines: the owner gives the box and
// draws in the callbacks.
#include "model/scene3d/GLViewState.h"

#include <QOpenGLWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class QPainter;

class EOpenGLError : public std::runtime_error {
public:
    explicit EOpenGLError(const QString& message);
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

class EOpenGLInitError : public EOpenGLError {
public:
    EOpenGLInitError(int code, const QString& reason);
};

// The rotate (101), pan (102) and zoom (103) cursors, drawn at start-up.
void LoadScene3DCursors();
const QCursor& Scene3DCursor(int number);

class TOpenGLCtrl : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TOpenGLCtrl(QWidget* parent = nullptr);
    ~TOpenGLCtrl() override;

    // Only on xcb or wayland, and when a probe context can be made; else
    // EOpenGLInitError. The widget always composites, so DoubleBuffer is
    // kept without effect.
    static void CheckPlatform();
    void InitGL(bool doubleBuffer);
    bool ContextValid() const { return m_contextValid; }
    bool DoubleBuffer() const { return m_doubleBuffer; }
    void DestroyContext();

    TGLViewState& View() { return m_view; }
    const TGLViewState& View() const { return m_view; }
    void SetBox(const TBox3& box) { m_view.SetBox(box); }

    std::uint32_t BackColor = 0;
    // Scene in GL, then overlay text on a painter over the image.
    std::function<void()> OnGLPaint;
    std::function<void(QPainter&)> OnAfterPaint;
    // Asked before a frame: whether the scene would draw again what it drew
    // into the last frame. With the view unchanged too, the buffer keeps
    // that picture and nothing is drawn: a refresh of a million workings
    // costs seconds on a software renderer.
    std::function<bool()> OnSceneUnchanged;
    // Frames drawn by paints, and those whose picture was kept.
    int FramesDrawn() const { return m_framesDrawn; }
    int FramesKept() const { return m_framesKept; }
    // The next paint draws, whatever it would show.
    void DropHeldFrame() { m_frameHeld = false; }
    // A left click: the owner picks.
    std::function<void(int x, int y, Qt::KeyboardModifiers)> OnLeftClick;

    bool Picking() const { return m_picking; }
    // The pick point of the running pick, in GL window coordinates (y up).
    double PickX() const { return m_pickX; }
    double PickY() const { return m_pickY; }
    // Renders once in selection mode around the client point; the hit
    // count, 0 when none (also when GL reports an overflow).
    int Pick(std::uint32_t* buffer, int capacity, int x, int y);
    // The viewport, the projection with the pick matrix while picking, the
    // model-view matrix left to the owner as identity.
    void SetupView();
    // One frame into the widget's buffer now, finished (for measuring); with
    // Overlay, the after-paint texts too, through the GL paint engine as in
    // a paint.
    void RenderFrame(bool Overlay = false);
    int MaxViewportWidth() const { return m_maxViewport[0]; }
    int MaxViewportHeight() const { return m_maxViewport[1]; }
    // GL version and depth bits obtained.
    QString GLVersion() const { return m_glVersion; }
    int DepthBits() const { return m_depthBits; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void Render();
    void ApplyDragMode(TGLViewState::TDragMode mode);
    // What the view puts into a frame besides the scene.
    struct THeldView {
        TMatrix4 Matrix{};
        int Width = 0, Height = 0;
        std::uint32_t Back = 0;
        qreal Ratio = 1;
        bool operator==(const THeldView&) const = default;
    };
    THeldView CurrentHeldView() const;

    TGLViewState m_view;
    bool m_contextValid = false;
    bool m_doubleBuffer = true;
    bool m_picking = false;
    double m_pickX = 0, m_pickY = 0;
    int m_maxViewport[2] = {0, 0};
    QString m_glVersion;
    int m_depthBits = 0;
    bool m_frameHeld = false;
    THeldView m_heldView;
    int m_framesDrawn = 0;
    int m_framesKept = 0;
};
