#pragma once
// The 3D windows as the shell reaches them: the frame's command, the
// settings dialog, the editors' repaints and the documents' closing.
#include "app/ports/Scene3DWindows.h"

class TScene3DLibrary : public IScene3DWindows {
public:
    ~TScene3DLibrary() override;

    // The document's window, or a new one; OpenGL errors go to the error box.
    void TopologySchema(IFrameWindow& frame, IDocumentWindow& document) override;
    void SettingsApplied(IFrameWindow& frame) override;
    int WindowCount() const override;
    void CloseWindows() override;
    void DocumentClosing(IDocumentWindow& document, bool last) override;
    // At program end, before the documents: the windows refer to them.
    void FreeWindows();
};
