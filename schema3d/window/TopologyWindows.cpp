/*
 * Keeps the run's 3D topology windows: a static list of the open ones, a QPointer to the last
 * activated one, and a TTopologyKept record of settings. CreateTopologyWindow seeds a new window's
 * scene state from the last window, or from the record when there is none. It then sets up the
 * view under a wait cursor and appends the window to the list. ShowTopology brings back a
 * document's existing window, or creates one, fits its zoom to the laid-out panel and shows it
 * before the scene is built. The other functions filter the list by document to repaint, close or
 * share a window state.
 */
#include "schema3d/window/TopologyWindows.h"

#include "app/common/WaitCursor.h"
#include "app/ports/DocumentWindow.h"
#include "model/scene3d/TopologyRules.h"
#include "model/settings/Config.h"
#include "schema3d/OpenGLCtrl.h"
#include "schema3d/window/TopolChemaForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>

namespace {

// A QPointer clears itself when its window is destroyed, so LastTopologyWindow returns null then
// rather than a dangling pointer.
QPointer<TTopolChemaForm>& Last()
{
    static QPointer<TTopolChemaForm> last;
    return last;
}

// Returns 800 by 560, cut down to the primary screen's available area and centred on it. With no
// screen it assumes 1280 by 1024 at the origin. Example: an area of 1920 by 1040 at (0, 0) has its
// centre at (959, 519), so the window lands at (559, 239).
QRect DesignedBounds()
{
    QSize size(800, 560);
    QRect screen(0, 0, 1280, 1024);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->availableGeometry();
    // boundedTo takes the smaller of each dimension, so a screen narrower than 800 gives a window
    // as wide as the screen.
    size = size.boundedTo(screen.size());
    return QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

} // namespace

QList<TTopolChemaForm*>& TopologyWindows()
{
    static QList<TTopolChemaForm*> windows;
    return windows;
}

TTopolChemaForm* LastTopologyWindow()
{
    return Last().data();
}

void SetLastTopologyWindow(TTopolChemaForm* window)
{
    Last() = window;
}

// A function-local static that starts with the struct's defaults. ResetTopologyKept overwrites it
// with a freshly constructed record.
TTopologyKept& TopologyKept()
{
    static TTopologyKept kept;
    return kept;
}

void ResetTopologyKept()
{
    TopologyKept() = TTopologyKept();
}

TTopolChemaForm* CreateTopologyWindow()
{
    auto* w = new TTopolChemaForm;
    TTopolChemaForm* last = LastTopologyWindow();
    // s refers to the new window's own state, so the assignments below change the window directly.
    TScene3DState& s = w->State();
    if (last) {
        const TScene3DState& l = last->State();
        w->setGeometry(NextWindowBounds3D(last->geometry()));
        s.PipeKind = l.PipeKind;
        s.ShowDevices = l.ShowDevices;
        s.Volumetric = l.Volumetric;
        s.ShowGrid = l.ShowGrid;
        s.ShowUzels = l.ShowUzels;
        w->SetInfoShown(last->InfoShown());
        // The picked branch and node start at 0 on this path and at -1 on the other.
        s.PickedBranch = s.PickedNode = 0;
    } else {
        const TTopologyKept& k = TopologyKept();
        // An empty kept rectangle, which is the default, gives the designed bounds centred on the
        // screen.
        w->setGeometry(k.Bounds.isEmpty() ? DesignedBounds() : k.Bounds);
        s.PipeKind = k.PipeKind;
        s.OnlyPipes = k.OnlyPipes;
        s.ShowDevices = k.ShowDevices;
        s.Volumetric = k.Volumetric;
        s.ShowGrid = k.ShowGrid;
        // On this path ShowUzels always starts off, whatever the last session had.
        s.ShowUzels = false;
        w->SetInfoShown(k.InfoShown);
        s.PickedBranch = s.PickedNode = -1;
    }
    // The node and branch number labels start off on both paths.
    s.ShowUzelNums = s.ShowBranchNums = false;
    // If InitView throws, the half-made window is deleted and the exception goes on to the caller.
    // The window therefore never joins TopologyWindows.
    try {
        TWaitCursor wait;
        // Without a Config the view is double-buffered.
        w->InitView(Config ? Config->DoubleBuffer : true);
    } catch (...) {
        delete w;
        throw;
    }
    TopologyWindows().append(w);
    // The angle bars drive the view.
    w->XAngleBar()->setValue(TopologyKept().XAnglePosition);
    w->ZAngleBar()->setValue(TopologyKept().ZAnglePosition);
    if (last) {
        const TGLViewState& from = last->GLCtrl().View();
        // With a last window, the new view copies its pan, rotation and zoom.
        w->GLCtrl().View().SetView(from.PanX(), from.PanY(), from.RotX(), from.RotY(), from.Zoom(), false);
    }
    w->UpdateCommands();
    return w;
}

// A null child matches every window. The result is a separate list, so a loop over it is not
// disturbed when TopologyWindows changes during the loop.
QList<TTopolChemaForm*> TopologyWindowsOf(IDocumentWindow* child)
{
    QList<TTopolChemaForm*> found;
    for (TTopolChemaForm* w : TopologyWindows())
        if (!child || w->ChildForm() == child)
            found << w;
    return found;
}

TTopolChemaForm* ShowTopology(IDocumentWindow* child)
{
    // A null document gives null and creates no window.
    if (!child)
        return nullptr;
    // The loop returns at its first match. That window is taken out of minimised, maximised or
    // full-screen state, then shown, raised and activated.
    for (TTopolChemaForm* w : TopologyWindowsOf(child)) {
        w->setWindowState(w->windowState() &
                          ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        w->show();
        w->raise();
        w->activateWindow();
        return w;
    }
    // The hourglass from the command on; the scene's build keeps it up
    // until its first frame is drawn.
    const TWaitCursor wait;
    // Held in a QPointer so that, if the window is destroyed during ShowThenBuild, the check below
    // sees null.
    QPointer<TTopolChemaForm> w = CreateTopologyWindow();
    w->SetDocument(child);
    // Laid out first: the view fills its panel, whose size gives the zoom
    // that fits (the view's own size follows only once shown).
    w->ensurePolished();
    // Activating the layout gives the drawing panel its size before the window is shown. FitZoom
    // needs that size, so SetClientSize must come before it.
    if (QLayout* l = w->layout())
        l->activate();
    TOpenGLCtrl& ctrl = w->GLCtrl();
    const QSize fitted = w->DrawingPanel()->size();
    ctrl.View().SetClientSize(fitted.width(), fitted.height());
    ctrl.View().SetViewValue(0, ctrl.View().FitZoom());
    w->ShowThenBuild();
    if (!w)
        return nullptr;
    // Shown, the size is the window system's.
    if (ctrl.size() != fitted) {
        ctrl.View().SetClientSize(ctrl.width(), ctrl.height());
        ctrl.View().SetViewValue(0, ctrl.View().FitZoom());
    }
    w->activateWindow();
    return w;
}

void RepaintAllTopology()
{
    for (TTopolChemaForm* w : TopologyWindows())
        if (!w->Syncing())
            w->RepaintView();
}

void CloseTopology(IDocumentWindow* child)
{
    for (TTopolChemaForm* w : TopologyWindowsOf(child))
        w->close();
}

// The static busy flag makes any call that arrives while the loop runs return at once. Only
// windows not already in the requested state are changed. A null child means every window.
void SetWindowStateAll(IDocumentWindow* child, Qt::WindowStates state)
{
    // A window changed here tells again: once is enough.
    static bool busy = false;
    if (busy)
        return;
    busy = true;
    for (TTopolChemaForm* w : TopologyWindowsOf(child))
        if (w->windowState() != state)
            w->setWindowState(state);
    busy = false;
}
