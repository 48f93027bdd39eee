#pragma once
// What the shell expects of the 2D schema windows (schema2d/). Every call
// does nothing by default, so that the shell runs while the library is not
// built.
#include "app/ports/DocumentFollower.h"
#include "app/ports/DocumentWindow.h"

class IFrameWindow;
class TDevice;
class TMineObject;

// The schema window shows one document at a time and follows the active one.
class ISchemaWindows : public IDocumentFollower {
public:
    // The technological schema of the document.
    virtual void TechnoSchema(IFrameWindow& frame, IDocumentWindow& document) { }
    // Whether the schema window exists and is the active window (the pipe
    // editor then runs off the topology page too).
    virtual bool SchemaWindowActive() const { return false; }
    // The schema shown for the document, the object centred and blinking.
    virtual void ShowOnSchema(IDocumentWindow& document, TMineObject& object, TSchemaObjectKind kind) { }
    // The schema shown for the document (the analysis window's command).
    virtual void ShowSchema(IDocumentWindow& document) { }
    // The device centred on the schema shown now, if there is one.
    virtual void ShowDeviceOnSchema(TDevice* device) { }
    // The schema window goes (the program's end).
    virtual void CloseSchemaWindow() { }
};
