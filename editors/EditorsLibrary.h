/*
 * Declares the IEditors implementation the shell is given: every member is an override of that
 * interface, so callers reach each editor through IEditors alone. Most commands take the frame
 * window, the document window or both. A few also take the object to act on: a device, a working,
 * a node or a list of devices. The trailing comments name the source file where each group of
 * definitions lives.
 */
#pragma once
// The editors library as the shell reaches it: each command of IEditors that
// is built here is overridden and handed to the editor that owns it.
#include "app/ports/Editors.h"

// Declares no data members here, so whatever a command keeps between calls is held outside this
// class's own declaration.
class TEditorsLibrary : public IEditors {
public:
    // One line per built entry, each defined beside its editor.
    void EditReducerDB(IFrameWindow& frame) override; // catalogues/ReducerLibrary.cpp
    void EditPumpDB(IFrameWindow& frame) override; // catalogues/PumpLibrary.cpp
    void BranchBreak(IFrameWindow& frame,
                     IDocumentWindow& document) override; // operations/BranchBreakUnit.cpp
    void MineIntegrate(IFrameWindow& frame) override; // operations/IntegrateUnit.cpp
    void RenumDevices(IFrameWindow& frame, IDocumentWindow& document) override; // operations/RenumDevUnit.cpp
    void AddDevice(IFrameWindow& frame, IDocumentWindow& document) override;
    void EditDevice(IFrameWindow& frame, IDocumentWindow& document) override;
    void DeleteDevice(IFrameWindow& frame, IDocumentWindow& document) override;
    // Unlike its neighbours, this entry takes no frame, only the document window and the device by
    // reference.
    void ShowDeviceEditor(IDocumentWindow& document, TDevice& device) override;
    void Transform(IFrameWindow& frame, IDocumentWindow& document) override; // operations/TransformUnit.cpp
    void EditLayers(IFrameWindow& frame, IDocumentWindow& document) override; // lists/ListsLibrary.cpp
    void EditPLF(IFrameWindow& frame, IDocumentWindow& document) override;
    void EditDiamColors(IFrameWindow& frame, IDocumentWindow& document) override;
    void AutoSetWallWidth(IFrameWindow& frame, IDocumentWindow& document) override;
    void AllDevices(IFrameWindow& frame,
                    IDocumentWindow& document) override; // equipment/EquipmentLibrary.cpp
    void AllDevicesFor(IDocumentWindow& document, const std::vector<TDevice*>& devices) override; // the same
    void EditPipe(IFrameWindow& frame, IDocumentWindow& document) override; // pipes/PipesLibrary.cpp
    // The pipe editor's later entries take no frame: they query, rebind and close an editor, and
    // BindPipeEditor is handed the working as a pointer.
    bool PipeEditorExists() override;
    void BindPipeEditor(IDocumentWindow& document, TBranch* working) override;
    void ClosePipeEditor() override;
    void ShowUzelProps(IDocumentWindow& document,
                       const TUzel* node) override; // properties/PropertiesLibrary.cpp
    // Node and branch properties each have show, update, close and closed-query entries; the node
    // comes as a pointer to const, the working as a pointer to non-const.
    void UpdateUzelProps(IDocumentWindow& document, const TUzel* node) override;
    void CloseUzelProps() override;
    bool UzelPropsClosed() override;
    void ShowBranchProps(IDocumentWindow& document, TBranch* working) override;
    void UpdateBranchProps(IDocumentWindow& document, TBranch* working) override;
    void CloseBranchProps() override;
    bool BranchPropsClosed() override;
    // The two document hooks take only the document window, and DocumentClosing also gets a flag
    // named last.
    void DocumentActivated(IDocumentWindow& document) override;
    void DocumentClosing(IDocumentWindow& document, bool last) override;
};
