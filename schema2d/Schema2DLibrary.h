#pragma once
// The 2D schema library as the shell reaches it: the frame's schema command,
// the documents' activation, closing and changes go to the one schema window.
#include "app/frame/SchemaWindows.h"
#include "schema2d/window/Shema2DForm.h"

class TSchema2DLibrary : public ISchemaWindows {
public:
    // Without a commands maker the window gets the schema's own commands.
    explicit TSchema2DLibrary(TShema2DServices services = {});

    // What the schema window is made with.
    const TShema2DServices& Services() const { return m_services; }

    void TechnoSchema(TMainForm& frame, IFrameDocument& document) override;
    bool SchemaWindowActive() const override;
    void ShowOnSchema(TChildForm& document, TMineObject& object, int kind) override;
    void DocumentActivated(TChildForm& document) override;
    void DocumentClosing(TChildForm& document, bool last) override;

private:
    TShema2DServices m_services;
};
