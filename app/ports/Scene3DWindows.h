#pragma once
// What the shell expects of the 3D windows (schema3d/). Every call does
// nothing by default, so that the shell runs while the library is not built.
#include "app/ports/DocumentFollower.h"

class IFrameWindow;

// A document's 3D windows close with it (DocumentClosing).
class IScene3DWindows : public IDocumentFollower {
public:
    // A new 3D window on the document: its topological schema.
    virtual void TopologySchema(IFrameWindow& frame, IDocumentWindow& document) { }
    // After the settings dialog's OK: the open 3D windows repaint.
    virtual void SettingsApplied(IFrameWindow& frame) { }
    // For the settings dialog: how many 3D windows are open, and closing
    // them all (a change of double buffering takes a new context).
    virtual int WindowCount() const { return 0; }
    virtual void CloseWindows() { }
};
