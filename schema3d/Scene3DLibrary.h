#pragma once
// The 3D windows as the shell reaches them: the frame's command, the
// settings dialog, the editors' repaints and the documents' closing.
#include "app/frame/Scene3DWindows.h"

class TScene3DLibrary : public IScene3DWindows {
public:
    ~TScene3DLibrary() override;

    // The document's window, or a new one; OpenGL errors go to the error box.
    void TopologySchema(TMainForm& frame, IFrameDocument& document) override;
    void SettingsApplied(TMainForm& frame) override;
    int WindowCount() const override;
    void CloseWindows() override;
    void DocumentClosing(TChildForm& document, bool last) override;
    // At program end, before the documents: the windows refer to them.
    void FreeWindows();
};
