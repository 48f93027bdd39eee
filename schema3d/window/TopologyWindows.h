#pragma once
// The 3D windows of the run and the five entry points through which the
// other windows reach them. A null document means every document.
#include <QList>
#include <QRect>

class IDocumentWindow;
class TTopolChemaForm;

// The open 3D windows, in the order they were made. A window joins once its
// rendering context exists and leaves when it closes.
QList<TTopolChemaForm*>& TopologyWindows();
// The window activated last; null once it is destroyed.
TTopolChemaForm* LastTopologyWindow();
void SetLastTopologyWindow(TTopolChemaForm* window);

// What a destroyed window leaves for the next one made without a last
// window, with the values of the program's start.
struct TTopologyKept {
    // Empty: the designed size, centred on the screen.
    QRect Bounds;
    int PipeKind = -1;
    bool OnlyPipes = false;
    bool ShowDevices = true;
    bool Volumetric = true;
    bool ShowGrid = false;
    bool InfoShown = true;
    int XAnglePosition = 0;
    int ZAnglePosition = 0;
};
TTopologyKept& TopologyKept();
// Back to the start's values (a new run, a test).
void ResetTopologyKept();

// A new window from the last activated one or the kept settings, its
// context set up with the hourglass cursor, joined to TopologyWindows.
// EOpenGLInitError when OpenGL cannot be set up: no window then.
TTopolChemaForm* CreateTopologyWindow();

// The document's window in the normal state and shown; else a new one bound
// to it, zoomed to fit, shown before its scene is built (null should it be
// closed meanwhile), the hourglass up until the scene's first frame. Throws
// as CreateTopologyWindow.
TTopolChemaForm* ShowTopology(IDocumentWindow* child);
// Repaints every 3D window whose Syncing is off.
void RepaintAllTopology();
// Closes the windows of the document.
void CloseTopology(IDocumentWindow* child);
void SetWindowStateAll(IDocumentWindow* child, Qt::WindowStates state);
// The document's windows.
QList<TTopolChemaForm*> TopologyWindowsOf(IDocumentWindow* child);
