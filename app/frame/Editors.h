#pragma once
// What the shell expects of the editors (editors/): the pipe and device
// editors, the seam and plan-position lists, the catalogues and the
// operations on the whole mine. Every call does nothing by default, so that
// the shell runs while the library is not built.
#include "app/frame/DocumentFollower.h"

#include <vector>

class IFrameDocument;
class TBranch;
class TDevice;
class TMainForm;
class TUzel;

// The pipe editor follows the active document (DocumentActivated).
class IEditors : public IDocumentFollower {
public:
    // The frame's commands on the active document.
    virtual void EditPipe(TMainForm& frame, IFrameDocument& document) { }
    virtual void AllDevices(TMainForm& frame, IFrameDocument& document) { }
    // The equipment list for the given devices only (the schema's selection).
    virtual void AllDevicesFor(TChildForm& document, const std::vector<TDevice*>& devices) { }
    virtual void AddDevice(TMainForm& frame, IFrameDocument& document) { }
    // The device chosen in the equipment panel.
    virtual void EditDevice(TMainForm& frame, IFrameDocument& document) { }
    virtual void DeleteDevice(TMainForm& frame, IFrameDocument& document) { }
    virtual void EditLayers(TMainForm& frame, IFrameDocument& document) { }
    virtual void EditPLF(TMainForm& frame, IFrameDocument& document) { }
    virtual void Transform(TMainForm& frame, IFrameDocument& document) { }
    virtual void BranchBreak(TMainForm& frame, IFrameDocument& document) { }
    virtual void AutoSetWallWidth(TMainForm& frame, IFrameDocument& document) { }
    virtual void EditDiamColors(TMainForm& frame, IFrameDocument& document) { }
    virtual void RenumDevices(TMainForm& frame, IFrameDocument& document) { }

    // The frame's commands that need no document.
    virtual void EditPumpDB(TMainForm& frame) { }
    virtual void EditReducerDB(TMainForm& frame) { }
    virtual void MineIntegrate(TMainForm& frame) { }

    // The device editor on a device of the document (from its grids and
    // messages).
    virtual void ShowDeviceEditor(TChildForm& document, TDevice& device) { }

    // The pipe editor as the document's working grid and commands see it:
    // open, bound to a working of the document (null: none), closed.
    virtual bool PipeEditorExists() { return false; }
    virtual void BindPipeEditor(TChildForm& document, TBranch* working) { }
    virtual void ClosePipeEditor() { }

    // The node and working properties windows the schema opens and keeps
    // in step with the object pointed at; the updates do nothing while the
    // window is closed.
    virtual void ShowUzelProps(const TUzel* node) { }
    virtual void UpdateUzelProps(const TUzel* node) { }
    virtual void CloseUzelProps() { }
    virtual bool UzelPropsClosed() { return true; }
    virtual void ShowBranchProps(TChildForm& document, TBranch* working) { }
    virtual void UpdateBranchProps(TChildForm& document, TBranch* working) { }
    virtual void CloseBranchProps() { }
    virtual bool BranchPropsClosed() { return true; }
};
