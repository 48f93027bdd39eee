#pragma once
// The view of the 3D control without any GL: scene box, orthographic volume,
// centre, pan, zoom, rotation and the right-button drags. The control only
// loads ViewMatrix() and forwards its mouse and key events.
#include "model/base/Utils.h"

#include <array>
#include <functional>

// Column-major, as glLoadMatrixd takes it.
using TMatrix4 = std::array<double, 16>;

TMatrix4 IdentityMatrix4();
TMatrix4 MultiplyMatrix4(const TMatrix4& A, const TMatrix4& B);
// Point through the matrix, homogeneous divide included.
TVector3 TransformPoint(const TMatrix4& M, const TVector3& P);

class TGLViewState {
public:
    enum TDragMode : unsigned char { dmNone = 0, dmPan = 1, dmRotate = 2, dmZoom = 3 };

    TGLViewState();

    // A box flat in an axis gets 0.01 of thickness there; a box that is
    // empty or not finite (a mine without nodes) becomes a small one at 0.
    void SetBox(const TBox3& Box);
    void SetBoxCoords(double MinX, double MinY, double MinZ, double MaxX, double MaxY, double MaxZ);
    const TBox3& Box() const { return m_box; }
    const TBox3& ViewBox() const { return m_viewBox; }
    const TBox3& OrthoBox() const { return m_orthoBox; }
    const TVector3& Centre() const { return m_centre; }

    void SetClientSize(int Width, int Height);
    int ClientWidth() const { return m_width; }
    int ClientHeight() const { return m_height; }

    void SetView(int PanX, int PanY, double RotX, double RotY, double Zoom, bool Repaint);
    void SetPan(int X, int Y, bool Repaint);
    void PanBy(int DX, int DY, bool Repaint);
    void SetZoom(double Zoom, bool Repaint);
    void SetRotation(double RotX, double RotY, bool Repaint);
    // Kind 0 zoom, 1 RotX, 2 RotY; always repaints.
    void SetViewValue(int Kind, double Value);
    // The zoom at which the box, turned as the view is, fits the client.
    double FitZoom() const;
    void SetAutoZoom(bool Value);
    bool AutoZoom() const { return m_autoZoom; }
    void SetRotationCentre(double X, double Y, double Z, bool Apply);
    bool PendingCentreSet() const { return m_pendingCentreSet; }

    int PanX() const { return m_panX; }
    int PanY() const { return m_panY; }
    double Zoom() const { return m_zoom; }
    double RotX() const { return m_rotX; }
    double RotY() const { return m_rotY; }
    TDragMode DragMode() const { return m_dragMode; }

    // Right button held: Ctrl rotates, else Shift zooms, else pans.
    void MouseDown(bool RightHeld, bool Ctrl, bool Shift, int X, int Y);
    void MouseMove(int X, int Y);
    void MouseUp(bool RightHeld, bool Ctrl, bool Shift);
    // Back to the view of the drag's start; false when no drag was under way.
    bool Escape();
    void Resize(int Width, int Height);

    // Projection of the scene: ortho volume, then the view transform. The
    // depth range lies around the centre and holds the box after any turn.
    TMatrix4 ViewMatrix() const;
    // Scene point to window pixels, y downwards.
    TVector3 Project(const TVector3& P) const;

    std::function<void()> OnZoom;
    std::function<void()> OnRotate;
    std::function<void()> OnRepaint;
    // The drag mode changed: the control sets its cursor and mouse capture.
    std::function<void(TDragMode)> OnDragMode;

private:
    void UpdateOrtho();
    void UpdateDepth();
    // Corner Index of the box: bit 0 max X, bit 1 max Y, bit 2 max Z.
    TVector3 Corner(int Index) const;
    // How far the farthest corner of the box lies from the centre.
    double Reach() const;
    void ApplyPendingCentre();
    void SetDragMode(TDragMode Mode);
    void SaveView();

    TBox3 m_box;
    TBox3 m_viewBox;
    TBox3 m_orthoBox;
    TVector3 m_centre;
    TVector3 m_pendingCentre;
    bool m_pendingCentreSet = false;
    int m_width = 1;
    int m_height = 1;
    int m_panX = 0;
    int m_panY = 0;
    double m_zoom = 1;
    double m_rotX = 0;
    double m_rotY = 0;
    bool m_autoZoom = false;
    TDragMode m_dragMode = dmNone;
    int m_downX = 0;
    int m_downY = 0;
    int m_savedPanX = 0;
    int m_savedPanY = 0;
    double m_savedRotX = 0;
    double m_savedRotY = 0;
    double m_savedZoom = 1;
};
