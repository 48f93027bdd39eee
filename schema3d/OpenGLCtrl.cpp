/*
 * Qt OpenGL widget for the 3D scene. It asks for a compatibility 2.1 context with a 24-bit depth
 * buffer and passes mouse and Escape input to m_view. The view calls back to request a repaint or
 * change the drag cursor and mouse grab. Render clears, sets the projection from the view's matrix
 * and calls OnGLPaint; paintGL, RenderFrame and Pick all draw through it, Pick in select mode
 * around one point. paintGL skips drawing when the view and scene are unchanged, relying on the
 * partial-update buffer to keep the last picture.
 */
#include "schema3d/OpenGLCtrl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Cursors stay default until LoadScene3DCursors fills them.
std::array<QCursor, 3>& Cursors()
{
    static std::array<QCursor, 3> cursors;
    return cursors;
}

// Each shape is drawn twice, thick white then thin black over it, so it shows on light and dark
// backgrounds.
QPixmap CursorPicture(int kind)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4));
    for (int pass = 0; pass < 2; ++pass) {
        if (kind == 0) { // a turning arrow
            p.drawArc(6, 6, 20, 20, 30 * 16, 300 * 16);
            p.drawLine(24, 6, 26, 12);
            p.drawLine(26, 12, 20, 13);
        } else if (kind == 1) { // four arrows
            p.drawLine(16, 3, 16, 29);
            p.drawLine(3, 16, 29, 16);
            for (auto [x, y, dx, dy] :
                 {std::array{16, 3, 1, 1}, {16, 29, 1, -1}, {3, 16, 1, 1}, {29, 16, -1, 1}}) {
                // The vertical arrow ends take their heads from dy, the horizontal ones from dx.
                if (x == 16) {
                    p.drawLine(x, y, x - 4, y + 4 * dy);
                    p.drawLine(x, y, x + 4, y + 4 * dy);
                } else {
                    p.drawLine(x, y, x + 4 * dx, y - 4);
                    p.drawLine(x, y, x + 4 * dx, y + 4);
                }
            }
        } else { // a magnifier with a plus
            p.drawEllipse(4, 4, 16, 16);
            p.drawLine(18, 18, 28, 28);
            p.drawLine(8, 12, 16, 12);
            p.drawLine(12, 8, 12, 16);
        }
        p.setPen(QPen(Qt::black, 2));
    }
    return pm;
}

} // namespace

EOpenGLError::EOpenGLError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

EOpenGLInitError::EOpenGLInitError(int code, const QString& reason)
    : EOpenGLError(
          QStringLiteral("Ошибка инициализации OpenGL.\r\nКод %1.\r\nСообщение: %2").arg(code).arg(reason))
{
}

void LoadScene3DCursors()
{
    for (int i = 0; i < 3; ++i)
        Cursors()[i] = QCursor(CursorPicture(i), 16, 16);
}

// Numbers 101 to 103 give the turning, four-arrow and magnifier cursors. Any other number is
// clamped: 100 gives the first, 200 the last.
const QCursor& Scene3DCursor(int number)
{
    return Cursors()[std::clamp(number - 101, 0, 2)];
}

TOpenGLCtrl::TOpenGLCtrl(QWidget* parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    setFormat(format);
    // The buffer keeps its picture between frames: a frame that would draw
    // the same picture again is left out.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setFocusPolicy(Qt::StrongFocus);
    // With tracking off Qt sends moves only while a button is held, so the view sees only drags.
    setMouseTracking(false);
    m_view.OnRepaint = [this] { update(); };
    m_view.OnDragMode = [this](TGLViewState::TDragMode mode) { ApplyDragMode(mode); };
}

TOpenGLCtrl::~TOpenGLCtrl()
{
    DestroyContext();
}

// Throws unless the platform is xcb or wayland and a probe 2.1 context can be made current on an
// offscreen surface.
void TOpenGLCtrl::CheckPlatform()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland"))
        throw EOpenGLInitError(0, QStringLiteral("OpenGL недоступен на платформе «%1»").arg(platform));
    QOpenGLContext probe;
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    probe.setFormat(format);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    if (!probe.create() || !probe.makeCurrent(&surface))
        throw EOpenGLInitError(
            0, QStringLiteral("не удалось создать контекст OpenGL на платформе «%1»").arg(platform));
    probe.doneCurrent();
}

void TOpenGLCtrl::InitGL(bool doubleBuffer)
{
    CheckPlatform();
    m_doubleBuffer = doubleBuffer;
}

void TOpenGLCtrl::DestroyContext()
{
    m_contextValid = false;
}

// The widget is capped at the largest viewport the driver reports. The held frame is dropped so
// the first paint draws.
void TOpenGLCtrl::initializeGL()
{
    m_frameHeld = false;
    m_contextValid = context() != nullptr;
    GLint vp[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, vp);
    m_maxViewport[0] = vp[0];
    m_maxViewport[1] = vp[1];
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    m_glVersion = version ? QString::fromLatin1(version) : QString();
    glGetIntegerv(GL_DEPTH_BITS, &m_depthBits);
    if (m_maxViewport[0] > 0)
        setMaximumSize(m_maxViewport[0], m_maxViewport[1]);
}

void TOpenGLCtrl::resizeGL(int w, int h)
{
    m_frameHeld = false;
    m_view.Resize(w, h);
}

// The viewport is set first because the pick matrix reads it back. The pick matrix must come
// before the view matrix to narrow drawing to a 3 by 3 pixel square.
void TOpenGLCtrl::SetupView()
{
    glViewport(0, 0, m_view.ClientWidth(), m_view.ClientHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (m_picking) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluPickMatrix(m_pickX, m_pickY, 3, 3, viewport);
    }
    const TMatrix4 m = m_view.ViewMatrix();
    glMultMatrixd(m.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Depth testing is turned off again on every exit, a rethrown exception included.
void TOpenGLCtrl::Render()
{
    double r, g, b;
    ColorToGL(BackColor, r, g, b);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearColor(float(r), float(g), float(b), 1);
    glClearDepth(1);
    SetupView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    try {
        if (OnGLPaint)
            OnGLPaint();
    } catch (...) {
        glDisable(GL_DEPTH_TEST);
        throw;
    }
    glDisable(GL_DEPTH_TEST);
}

void TOpenGLCtrl::paintGL()
{
    const THeldView view = CurrentHeldView();
    // The held view compares matrix, size, background and pixel ratio; OnSceneUnchanged must also
    // agree.
    if (m_frameHeld && view == m_heldView && OnSceneUnchanged && OnSceneUnchanged()) {
        ++m_framesKept;
        return;
    }
    m_frameHeld = false;
    // Exceptions must not leave a paint event.
    bool drawn = false;
    try {
        Render();
        drawn = true;
    } catch (...) {
    }
    ++m_framesDrawn;
    // Fill, stipple and blend state are reset before QPainter draws the overlay.
    if (OnAfterPaint && !m_picking) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_LINE_STIPPLE);
        glDisable(GL_BLEND);
        QPainter painter(this);
        try {
            OnAfterPaint(painter);
        } catch (...) {
            drawn = false;
        }
    }
    // A failed render or overlay leaves no held frame, so the next paint draws again.
    m_frameHeld = drawn;
    m_heldView = view;
}

TOpenGLCtrl::THeldView TOpenGLCtrl::CurrentHeldView() const
{
    return {m_view.ViewMatrix(), m_view.ClientWidth(), m_view.ClientHeight(), BackColor, devicePixelRatioF()};
}

// Returns the number of hit records written to the buffer, or zero without a context or capacity.
int TOpenGLCtrl::Pick(std::uint32_t* buffer, int capacity, int x, int y)
{
    if (!m_contextValid || capacity <= 0)
        return 0;
    m_frameHeld = false;
    makeCurrent();
    m_pickX = x;
    // GL's window origin is at the bottom: at height 600, y 100 becomes 500.
    m_pickY = m_view.ClientHeight() - y;
    std::memset(buffer, 0, sizeof(std::uint32_t) * size_t(capacity));
    glSelectBuffer(capacity, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    m_picking = true;
    try {
        Render();
    } catch (...) {
        m_picking = false;
        glRenderMode(GL_RENDER);
        doneCurrent();
        throw;
    }
    m_picking = false;
    const GLint hits = glRenderMode(GL_RENDER);
    doneCurrent();
    // An overflowing buffer reports -1: no hit.
    return std::max(hits, 0);
}

// Draws outside a paint event into the widget's context. The overlay goes through a paint device
// sized in device pixels, and glFinish waits for the drawing before the context is released.
void TOpenGLCtrl::RenderFrame(bool Overlay)
{
    if (!m_contextValid)
        return;
    m_frameHeld = false;
    makeCurrent();
    Render();
    if (Overlay && OnAfterPaint) {
        QOpenGLPaintDevice device(size() * devicePixelRatio());
        device.setDevicePixelRatio(devicePixelRatio());
        QPainter painter(&device);
        OnAfterPaint(painter);
    }
    glFinish();
    doneCurrent();
}

void TOpenGLCtrl::ApplyDragMode(TGLViewState::TDragMode mode)
{
    switch (mode) {
    case TGLViewState::dmNone:
        unsetCursor();
        break;
    case TGLViewState::dmPan:
        setCursor(Scene3DCursor(102));
        break;
    case TGLViewState::dmRotate:
        setCursor(Scene3DCursor(101));
        break;
    case TGLViewState::dmZoom:
        setCursor(Scene3DCursor(103));
        break;
    }
    // Any active drag grabs the mouse so moves outside the widget keep coming. The grab is
    // released only if this widget holds it.
    if (mode != TGLViewState::dmNone)
        grabMouse();
    else if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void TOpenGLCtrl::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken so Escape reaches keyPressEvent. The view is told whether the right button is
    // among those held.
    setFocus(Qt::MouseFocusReason);
    const auto mods = event->modifiers();
    const QPoint p = event->position().toPoint();
    m_view.MouseDown(event->buttons() & Qt::RightButton, mods & Qt::ControlModifier, mods & Qt::ShiftModifier,
                     p.x(), p.y());
    if (event->button() == Qt::LeftButton && OnLeftClick)
        OnLeftClick(p.x(), p.y(), mods);
}

void TOpenGLCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_view.MouseMove(p.x(), p.y());
}

void TOpenGLCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const auto mods = event->modifiers();
    // After a release Qt no longer lists the released button, so the right flag is false when the
    // right button went up.
    m_view.MouseUp(event->buttons() & Qt::RightButton, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
}

void TOpenGLCtrl::keyPressEvent(QKeyEvent* event)
{
    // Escape is eaten only when the view used it.
    if (event->key() == Qt::Key_Escape && m_view.Escape())
        return;
    QOpenGLWidget::keyPressEvent(event);
}

void TOpenGLCtrl::focusInEvent(QFocusEvent* event)
{
    update();
    QOpenGLWidget::focusInEvent(event);
}
