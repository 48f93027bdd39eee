#pragma once
// What the shell expects of the editors (editors/): the pipe and device
// editors, the seam and plan-position lists, the catalogues and the
// operations on the whole mine. Every call does nothing by default, so that
// the shell runs while the library is not built.
#include "app/ports/DocumentFollower.h"

#include <vector>

class IFrameWindow;
class TBranch;
class TDevice;
class TUzel;

// The pipe editor follows the active document (DocumentActivated).
class IEditors : public IDocumentFollower {
public:
    // The frame's commands on the active document.
    virtual void EditPipe(IFrameWindow& frame, IDocumentWindow& document) { }
    virtual void AllDevices(IFrameWindow& frame, IDocumentWindow& document) { }
    // The equipment list for the given devices only (the schema's selection).
    virtual void AllDevicesFor(IDocumentWindow& document, const std::vector<TDevice*>& devices) { }
    virtual void AddDevice(IFrameWindow& frame, IDocumentWindow& document) { }
    // The device chosen in the equipment panel.
    virtual void EditDevice(IFrameWindow& frame, IDocumentWindow& document) { }
    virtual void DeleteDevice(IFrameWindow& frame, IDocumentWindow& document) { }
    virtual void EditLayers(IFrameWindow& frame, IDocumentWindow& document) { }
    virtual void EditPLF(IFrameWindow& frame, IDocumentWindow& document) { }
    virtual void Transform(IFrameWindow& frame, IDocumentWindow& document) { }
    virtual void BranchBreak(IFrameWindow& frame, IDocumentWindow& document) { }
    virtual void AutoSetWallWidth(IFrameWindow& frame, IDocumentWindow& document) { }
    virtual void EditDiamColors(IFrameWindow& frame, IDocumentWindow& document) { }
    virtual void RenumDevices(IFrameWindow& frame, IDocumentWindow& document) { }

    // The frame's commands that need no document.
    virtual void EditPumpDB(IFrameWindow& frame) { }
    virtual void EditReducerDB(IFrameWindow& frame) { }
    virtual void MineIntegrate(IFrameWindow& frame) { }

    // The device editor on a device of the document (from its grids and
    // messages).
    virtual void ShowDeviceEditor(IDocumentWindow& document, TDevice& device) { }

    // The pipe editor as the document's working grid and commands see it:
    // open, bound to a working of the document (null: none), closed.
    virtual bool PipeEditorExists() { return false; }
    virtual void BindPipeEditor(IDocumentWindow& document, TBranch* working) { }
    virtual void ClosePipeEditor() { }

    // The node and working properties windows the schema opens and keeps
    // in step with the object pointed at; the updates do nothing while the
    // window is closed.
    virtual void ShowUzelProps(IDocumentWindow& document, const TUzel* node) { }
    virtual void UpdateUzelProps(IDocumentWindow& document, const TUzel* node) { }
    virtual void CloseUzelProps() { }
    virtual bool UzelPropsClosed() { return true; }
    virtual void ShowBranchProps(IDocumentWindow& document, TBranch* working) { }
    virtual void UpdateBranchProps(IDocumentWindow& document, TBranch* working) { }
    virtual void CloseBranchProps() { }
    virtual bool BranchPropsClosed() { return true; }
};
