#pragma once
// The 2D schema library as the shell reaches it: the frame's schema command,
// the documents' activation, closing and changes go to the one schema window.
#include "app/ports/SchemaWindows.h"
#include "schema2d/window/Shema2DForm.h"

class TSchema2DLibrary : public ISchemaWindows {
public:
    // Without a commands maker the window gets the schema's own commands.
    explicit TSchema2DLibrary(TSchema2DServices services = {});

    // What the schema window is made with.
    const TSchema2DServices& Services() const { return m_services; }

    void TechnoSchema(IFrameWindow& frame, IDocumentWindow& document) override;
    bool SchemaWindowActive() const override;
    void ShowOnSchema(IDocumentWindow& document, TMineObject& object, TSchemaObjectKind kind) override;
    void DocumentActivated(IDocumentWindow& document) override;
    void DocumentClosing(IDocumentWindow& document, bool last) override;
    void ShowSchema(IDocumentWindow& document) override;
    void ShowDeviceOnSchema(TDevice* device) override;
    void CloseSchemaWindow() override;
    // The unit's start-up step (cursors, pixels per metre, the fire-engine
    // pictures) and its end.
    static void StartUnit();
    static void EndUnit();

private:
    TSchema2DServices m_services;
};
