/*
 * Adapts ISchemaWindows to the schema window's free functions and the global Shema2DForm, keeping
 * only the services the window is made with. Each call that shows the schema passes those services
 * to ShowShema2D.
 */
#include "schema2d/Schema2DLibrary.h"

#include "app/ports/DocumentWindow.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Uzel.h"
#include "schema2d/commands/FindCommands.h"
#include "schema2d/commands/SchemaActions.h"

#include <QApplication>

TSchema2DLibrary::TSchema2DLibrary(TSchema2DServices services) : m_services(std::move(services))
{
    // Filled once here, so each window made through this library has a commands maker.
    if (!m_services.MakeCommands)
        m_services.MakeCommands = [](TShema2DForm& form) { return new TSchemaActions(form); };
}

void TSchema2DLibrary::TechnoSchema(IFrameWindow&, IDocumentWindow& document)
{
    ShowShema2D(&document, true, m_services);
}

bool TSchema2DLibrary::SchemaWindowActive() const
{
    return Shema2DForm && QApplication::activeWindow() == Shema2DForm;
}

void TSchema2DLibrary::ShowOnSchema(IDocumentWindow& document, TMineObject& object, TSchemaObjectKind kind)
{
    ShowShema2D(&document, true, m_services);
    // The object is cast to the type its kind names; on a mismatch the entry point gets null and
    // does nothing.
    switch (kind) {
    case TSchemaObjectKind::Uzel:
        ShowUzelOnShema(dynamic_cast<TUzel*>(&object));
        break;
    case TSchemaObjectKind::Branch:
        ShowBranchOnShema(dynamic_cast<TBranch*>(&object));
        break;
    case TSchemaObjectKind::Device:
        ShowDeviceOnShema(dynamic_cast<TDevice*>(&object));
        break;
    }
}

void TSchema2DLibrary::DocumentActivated(IDocumentWindow& document)
{
    AttachShema2D(&document);
}

void TSchema2DLibrary::DocumentClosing(IDocumentWindow& document, bool)
{
    CloseShema2DFor(&document);
}

void TSchema2DLibrary::ShowSchema(IDocumentWindow& document)
{
    ShowShema2D(&document, true, m_services);
}

void TSchema2DLibrary::ShowDeviceOnSchema(TDevice* device)
{
    ShowDeviceOnShema(device);
}

void TSchema2DLibrary::CloseSchemaWindow()
{
    // Deleting a null Shema2DForm does nothing, so this may run when no schema window was ever
    // opened.
    delete Shema2DForm;
}

void TSchema2DLibrary::StartUnit()
{
    StartShema2DUnit();
}

void TSchema2DLibrary::EndUnit()
{
    EndShema2DUnit();
}
