/*
 * Keeps the 3D view's state: the mine's box, the rotation centre, the client size, and the pan,
 * rotation and zoom. From these it builds an orthographic view matrix using column-major 4×4
 * matrices. SetBox and SetClientSize rebuild the ortho box through UpdateOrtho and UpdateDepth,
 * while a new rotation centre stays pending until the next zoom or rotation applies it. A mouse
 * drag saves the view on press and then sets it from the saved values plus the distance from the
 * press point; Escape returns to the saved view.
 */
#include "model/scene3d/GLViewState.h"

#include <algorithm>
#include <cmath>

namespace {

// The depth range reaches this many times as far from the centre as the
// box's farthest corner, plus a margin: what is drawn beyond the box (well
// lines 50 m up, reservoirs, the grid, which runs a step past the mine) stays
// inside, and the depth buffer still tells apart things 0.1 m from each other.
constexpr double kDepthReachFactor = 2;
constexpr double kDepthMargin = 100;
// The share of the client the turned box fills at the fitting zoom.
constexpr double kFitShare = 0.9;

TMatrix4 Translation(double X, double Y, double Z)
{
    TMatrix4 M = IdentityMatrix4();
    // Column-major: the translation sits in the fourth column, in elements 12 to 14.
    M[12] = X;
    M[13] = Y;
    M[14] = Z;
    return M;
}

TMatrix4 Rotation(double Degrees, int Axis)
{
    const double a = Degrees * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    TMatrix4 M = IdentityMatrix4();
    // Axis 0 turns about X; any other value turns about Y.
    if (Axis == 0) {
        M[5] = c;
        M[6] = s;
        M[9] = -s;
        M[10] = c;
    } else {
        M[0] = c;
        M[2] = -s;
        M[8] = s;
        M[10] = c;
    }
    return M;
}

TMatrix4 Ortho(double L, double R, double B, double T, double N, double F)
{
    TMatrix4 M{};
    M[0] = 2 / (R - L);
    M[5] = 2 / (T - B);
    M[10] = -2 / (F - N);
    M[12] = -(R + L) / (R - L);
    M[13] = -(T + B) / (T - B);
    M[14] = -(F + N) / (F - N);
    M[15] = 1;
    return M;
}

double Finite(double Value, double Fallback)
{
    return std::isfinite(Value) ? Value : Fallback;
}

} // namespace

TMatrix4 IdentityMatrix4()
{
    TMatrix4 M{};
    M[0] = M[5] = M[10] = M[15] = 1;
    return M;
}

TMatrix4 MultiplyMatrix4(const TMatrix4& A, const TMatrix4& B)
{
    TMatrix4 R{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += A[k * 4 + r] * B[c * 4 + k];
            R[c * 4 + r] = s;
        }
    return R;
}

TVector3 TransformPoint(const TMatrix4& M, const TVector3& P)
{
    const double x = M[0] * P.X + M[4] * P.Y + M[8] * P.Z + M[12];
    const double y = M[1] * P.X + M[5] * P.Y + M[9] * P.Z + M[13];
    const double z = M[2] * P.X + M[6] * P.Y + M[10] * P.Z + M[14];
    const double w = M[3] * P.X + M[7] * P.Y + M[11] * P.Z + M[15];
    return {x / w, y / w, z / w};
}

TGLViewState::TGLViewState()
{
    // An empty box, which SetBox widens to a 0.01 cube around the origin.
    SetBox(Box3(0, 0, 0, 0, 0, 0));
}

void TGLViewState::SetBox(const TBox3& Box)
{
    m_box = Box;
    double* lo[3] = {&m_box.Corner1.X, &m_box.Corner1.Y, &m_box.Corner1.Z};
    double* hi[3] = {&m_box.Corner2.X, &m_box.Corner2.Y, &m_box.Corner2.Z};
    for (int i = 0; i < 3; ++i) {
        // Bounds of a mine without nodes (min above max) or with NaN
        // coordinates: an axis at 0, so that nothing handed on is infinite.
        if (!std::isfinite(*lo[i]) || !std::isfinite(*hi[i]) || *lo[i] > *hi[i])
            *lo[i] = *hi[i] = 0;
        // A flat axis gets a size of 0.01: Z 0..0, for example, becomes -0.005..0.005.
        if (*lo[i] == *hi[i]) {
            *lo[i] -= 0.005;
            *hi[i] += 0.005;
        }
    }
    m_centre = Box3Center(m_box);
    UpdateOrtho();
}

void TGLViewState::SetBoxCoords(double MinX, double MinY, double MinZ, double MaxX, double MaxY, double MaxZ)
{
    SetBox(Box3(MinX, MinY, MinZ, MaxX, MaxY, MaxZ));
}

void TGLViewState::SetClientSize(int Width, int Height)
{
    m_width = std::max(Width, 1);
    m_height = std::max(Height, 1);
    UpdateOrtho();
}

void TGLViewState::UpdateOrtho()
{
    m_viewBox = m_box;
    // In X and Y the view box takes the client's size around the box, so at zoom 1 one unit is one
    // pixel. A box spanning X 0..300 in a client 500 wide grows 100 on each side, to -100..400.
    Box3Inflate(m_viewBox, (m_width - Box3SizeX(m_box)) / 2, (m_height - Box3SizeY(m_box)) / 2, 0);
    m_orthoBox = m_viewBox;
    const TVector3 bc = Box3Center(m_box);
    // Shifted by the distance from the box's centre to the rotation centre, so a centre set
    // earlier keeps its place when the client is resized.
    Box3Offset(m_orthoBox, m_centre.X - bc.X, m_centre.Y - bc.Y, 0);
    UpdateDepth();
}

TVector3 TGLViewState::Corner(int Index) const
{
    // Bits 0, 1 and 2 of Index pick Corner2 for X, Y and Z: index 5 takes X and Z from Corner2 and
    // Y from Corner1.
    return {Index & 1 ? m_box.Corner2.X : m_box.Corner1.X, Index & 2 ? m_box.Corner2.Y : m_box.Corner1.Y,
            Index & 4 ? m_box.Corner2.Z : m_box.Corner1.Z};
}

double TGLViewState::Reach() const
{
    double r2 = 0;
    for (int i = 0; i < 8; ++i) {
        const TVector3 c = Corner(i);
        const double dx = c.X - m_centre.X, dy = c.Y - m_centre.Y, dz = c.Z - m_centre.Z;
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    return std::sqrt(r2);
}

// Turning and zooming about the centre keep every corner within its reach
// of it: a depth range around the centre that holds the reach holds the box
// after any turn.
void TGLViewState::UpdateDepth()
{
    // A reach of 50 gives a Z range of the centre ±200.
    const double reach = Reach() * kDepthReachFactor + kDepthMargin;
    m_orthoBox.Corner1.Z = m_centre.Z - reach;
    m_orthoBox.Corner2.Z = m_centre.Z + reach;
}

void TGLViewState::SetView(int PanX, int PanY, double RotX, double RotY, double Zoom, bool Repaint)
{
    const double oldZoom = m_zoom;
    const bool rotationChanged = RotX != m_rotX || RotY != m_rotY;
    const bool panChanged = PanX != m_panX || PanY != m_panY;
    // A call with unchanged values fires no callback and no repaint.
    if (!rotationChanged && !panChanged && Zoom == oldZoom)
        return;
    // Non-finite values fall back to 0 or 1 before being clamped to these ranges.
    m_rotX = std::clamp(Finite(RotX, 0), -90.0, 90.0);
    m_rotY = std::clamp(Finite(RotY, 0), -180.0, 180.0);
    m_zoom = std::clamp(Finite(Zoom, 1), 0.01, 20.0);
    m_panX = PanX;
    m_panY = PanY;
    // OnZoom and OnRotate compare the requested values, before clamping, with the old ones.
    if (Zoom != oldZoom && OnZoom)
        OnZoom();
    if (rotationChanged && OnRotate)
        OnRotate();
    if (Repaint && OnRepaint)
        OnRepaint();
}

void TGLViewState::SetPan(int X, int Y, bool Repaint)
{
    SetView(X, Y, m_rotX, m_rotY, m_zoom, Repaint);
}

void TGLViewState::PanBy(int DX, int DY, bool Repaint)
{
    // Screen y grows downward while view Y grows upward, so a downward drag lowers the pan.
    SetPan(m_savedPanX + DX, m_savedPanY - DY, Repaint);
}

void TGLViewState::SetZoom(double Zoom, bool Repaint)
{
    // Any pending centre is applied first, which also zeroes the pan.
    ApplyPendingCentre();
    SetView(m_panX, m_panY, m_rotX, m_rotY, Zoom, Repaint);
}

void TGLViewState::SetRotation(double RotX, double RotY, bool Repaint)
{
    ApplyPendingCentre();
    SetView(m_panX, m_panY, RotX, RotY, m_zoom, Repaint);
}

void TGLViewState::SetViewValue(int Kind, double Value)
{
    switch (Kind) {
    case 0:
        SetZoom(Value, true);
        break;
    case 1:
        SetRotation(Value, m_rotY, true);
        break;
    case 2:
        SetRotation(m_rotX, Value, true);
        break;
    default:
        break;
    }
}

// The box turned as the view is, around the centre, fills the client but a
// margin in its tighter direction.
double TGLViewState::FitZoom() const
{
    const TMatrix4 turn = MultiplyMatrix4(Rotation(m_rotX, 0), Rotation(m_rotY, 1));
    double halfX = 0, halfY = 0;
    for (int i = 0; i < 8; ++i) {
        const TVector3 c = Corner(i);
        const TVector3 t = TransformPoint(turn, {c.X - m_centre.X, c.Y - m_centre.Y, c.Z - m_centre.Z});
        halfX = std::max(halfX, std::fabs(t.X));
        halfY = std::max(halfY, std::fabs(t.Y));
    }
    // A client of 800×600 with turned half-extents of 200 and 100 gives 0.9 × min(2, 3) = 1.8. A
    // zero or infinite result falls back to 1.
    const double z = kFitShare * std::min(m_width / (2 * halfX), m_height / (2 * halfY));
    return z == 0 || !std::isfinite(z) ? 1 : z;
}

void TGLViewState::SetAutoZoom(bool Value)
{
    if (Value == m_autoZoom)
        return;
    m_autoZoom = Value;
    // Turning auto zoom off keeps the current zoom.
    if (Value)
        SetZoom(FitZoom(), true);
}

void TGLViewState::SetRotationCentre(double X, double Y, double Z, bool Apply)
{
    if (Apply)
        ApplyPendingCentre();
    // A non-finite coordinate keeps the current centre's value. With Apply set, any centre still
    // pending is applied before the new one is stored.
    m_pendingCentre = {Finite(X, m_centre.X), Finite(Y, m_centre.Y), Finite(Z, m_centre.Z)};
    m_pendingCentreSet = true;
}

void TGLViewState::ApplyPendingCentre()
{
    if (m_pendingCentreSet) {
        // The ortho box follows the centre in X and Y, the pan is dropped, and the depth range is
        // recentred.
        Box3Offset(m_orthoBox, m_pendingCentre.X - m_centre.X, m_pendingCentre.Y - m_centre.Y, 0);
        m_centre = m_pendingCentre;
        m_panX = m_panY = 0;
        UpdateDepth();
    }
    m_pendingCentreSet = false;
}

void TGLViewState::SetDragMode(TDragMode Mode)
{
    // Zoom drags are refused while the zoom fits itself.
    if (Mode == dmZoom && m_autoZoom)
        Mode = dmNone;
    if (Mode == m_dragMode)
        return;
    m_dragMode = Mode;
    if (OnDragMode)
        OnDragMode(Mode);
}

void TGLViewState::SaveView()
{
    m_savedPanX = m_panX;
    m_savedPanY = m_panY;
    m_savedRotX = m_rotX;
    m_savedRotY = m_rotY;
    m_savedZoom = m_zoom;
}

void TGLViewState::MouseDown(bool RightHeld, bool Ctrl, bool Shift, int X, int Y)
{
    // Only a right-button drag does anything: Ctrl rotates and takes precedence over Shift, Shift
    // zooms, and neither pans.
    SetDragMode(!RightHeld ? dmNone : Ctrl ? dmRotate : Shift ? dmZoom : dmPan);
    SaveView();
    m_downX = X;
    m_downY = Y;
}

void TGLViewState::MouseMove(int X, int Y)
{
    // The offsets from the press point are applied to the view saved at press, so successive moves
    // do not add up.
    const int dx = X - m_downX;
    const int dy = Y - m_downY;
    switch (m_dragMode) {
    case dmPan:
        PanBy(dx, dy, true);
        break;
    case dmRotate:
        // One pixel is one degree: vertical movement turns about X and horizontal movement about
        // Y.
        SetRotation(m_savedRotX + dy, m_savedRotY + dx, true);
        break;
    case dmZoom:
        // Dragging 50 pixels up adds 0.5 to the zoom.
        SetZoom(m_savedZoom - dy / 100.0, true);
        break;
    default:
        break;
    }
}

void TGLViewState::MouseUp(bool RightHeld, bool Ctrl, bool Shift)
{
    // On every release the mode is rechecked from the buttons still held and the view is saved, so
    // a drag that goes on starts from the current view.
    SetDragMode(!RightHeld ? dmNone : Ctrl ? dmRotate : Shift ? dmZoom : dmPan);
    SaveView();
}

bool TGLViewState::Escape()
{
    if (m_dragMode == dmNone)
        return false;
    SetView(m_savedPanX, m_savedPanY, m_savedRotX, m_savedRotY, m_savedZoom, true);
    m_dragMode = dmNone;
    if (OnDragMode)
        OnDragMode(dmNone);
    return true;
}

void TGLViewState::Resize(int Width, int Height)
{
    SetClientSize(Width, Height);
    // Auto zoom refits to the new size without a repaint.
    if (m_autoZoom)
        SetZoom(FitZoom(), false);
}

TMatrix4 TGLViewState::ViewMatrix() const
{
    const TBox3& o = m_orthoBox;
    // The scene reaches the eye moved by the centre and scaled about it: so
    // is its depth range, near and far being distances along -z.
    const double nearZ = -(m_centre.Z + (o.Corner2.Z - m_centre.Z) * m_zoom);
    const double farZ = -(m_centre.Z + (o.Corner1.Z - m_centre.Z) * m_zoom);
    TMatrix4 m = Ortho(o.Corner1.X, o.Corner2.X, o.Corner1.Y, o.Corner2.Y, nearZ, farZ);
    // Applied to a point right to left: it is moved so the centre is the origin, scaled by the
    // zoom, turned about Y and then X, panned, moved back and projected.
    m = MultiplyMatrix4(m, Translation(m_centre.X, m_centre.Y, m_centre.Z));
    m = MultiplyMatrix4(m, Translation(m_panX, m_panY, 0));
    m = MultiplyMatrix4(m, Rotation(m_rotX, 0));
    m = MultiplyMatrix4(m, Rotation(m_rotY, 1));
    TMatrix4 s = IdentityMatrix4();
    s[0] = s[5] = s[10] = m_zoom;
    m = MultiplyMatrix4(m, s);
    return MultiplyMatrix4(m, Translation(-m_centre.X, -m_centre.Y, -m_centre.Z));
}

TVector3 TGLViewState::Project(const TVector3& P) const
{
    const TVector3 n = TransformPoint(ViewMatrix(), P);
    // Maps -1..1 to pixels with y flipped to grow downward, and depth to 0..1.
    return {(n.X + 1) / 2 * m_width, m_height - (n.Y + 1) / 2 * m_height, (n.Z + 1) / 2};
}
