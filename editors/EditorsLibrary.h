#pragma once
// The editors library as the shell reaches it: each command of IEditors that
// is built here is overridden and handed to the editor that owns it.
#include "app/frame/Editors.h"

class TEditorsLibrary : public IEditors {
public:
    // One line per built entry, each defined beside its editor.
    void EditReducerDB(TMainForm& frame) override; // catalogues/ReducerLibrary.cpp
    void EditPumpDB(TMainForm& frame) override; // catalogues/PumpLibrary.cpp
    void BranchBreak(TMainForm& frame, IFrameDocument& document) override; // operations/BranchBreakUnit.cpp
    void MineIntegrate(TMainForm& frame) override; // operations/IntegrateUnit.cpp
    void RenumDevices(TMainForm& frame, IFrameDocument& document) override; // operations/RenumDevUnit.cpp
    void AddDevice(TMainForm& frame, IFrameDocument& document) override;
    void EditDevice(TMainForm& frame, IFrameDocument& document) override;
    void DeleteDevice(TMainForm& frame, IFrameDocument& document) override;
    void ShowDeviceEditor(TChildForm& document, TDevice& device) override;
    void Transform(TMainForm& frame, IFrameDocument& document) override; // operations/TransformUnit.cpp
    void EditLayers(TMainForm& frame, IFrameDocument& document) override; // lists/ListsLibrary.cpp
    void EditPLF(TMainForm& frame, IFrameDocument& document) override;
    void EditDiamColors(TMainForm& frame, IFrameDocument& document) override;
    void AutoSetWallWidth(TMainForm& frame, IFrameDocument& document) override;
    void AllDevices(TMainForm& frame, IFrameDocument& document) override; // equipment/EquipmentLibrary.cpp
    void AllDevicesFor(TChildForm& document, const std::vector<TDevice*>& devices) override; // the same
    void EditPipe(TMainForm& frame, IFrameDocument& document) override; // pipes/PipesLibrary.cpp
    bool PipeEditorExists() override;
    void BindPipeEditor(TChildForm& document, TBranch* working) override;
    void ClosePipeEditor() override;
    void ShowUzelProps(const TUzel* node) override; // properties/PropertiesLibrary.cpp
    void UpdateUzelProps(const TUzel* node) override;
    void CloseUzelProps() override;
    bool UzelPropsClosed() override;
    void ShowBranchProps(TChildForm& document, TBranch* working) override;
    void UpdateBranchProps(TChildForm& document, TBranch* working) override;
    void CloseBranchProps() override;
    bool BranchPropsClosed() override;
    void DocumentActivated(TChildForm& document) override;
    void DocumentClosing(TChildForm& document, bool last) override;
};
