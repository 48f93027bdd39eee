#include "schema2d/Schema2DLibrary.h"

#include "app/document/ChildUnit.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Uzel.h"
#include "schema2d/commands/FindCommands.h"
#include "schema2d/commands/ShemaActions.h"

#include <QApplication>

TSchema2DLibrary::TSchema2DLibrary(TShema2DServices services) : m_services(std::move(services))
{
    if (!m_services.MakeCommands)
        m_services.MakeCommands = [](TShema2DForm& form) { return new TShemaActions(form); };
}

void TSchema2DLibrary::TechnoSchema(TMainForm&, IFrameDocument& document)
{
    ShowShema2D(dynamic_cast<TChildForm*>(&document), true, m_services);
}

bool TSchema2DLibrary::SchemaWindowActive() const
{
    return Shema2DForm && QApplication::activeWindow() == Shema2DForm;
}

void TSchema2DLibrary::ShowOnSchema(TChildForm& document, TMineObject& object, int kind)
{
    ShowShema2D(&document, true, m_services);
    if (kind == 1)
        ShowUzelOnShema(dynamic_cast<TUzel*>(&object));
    else if (kind == 2)
        ShowBranchOnShema(dynamic_cast<TBranch*>(&object));
    else if (kind == 3)
        ShowDeviceOnShema(dynamic_cast<TDevice*>(&object));
}

void TSchema2DLibrary::DocumentActivated(TChildForm& document)
{
    AttachShema2D(&document);
}

void TSchema2DLibrary::DocumentClosing(TChildForm& document, bool)
{
    CloseShema2DFor(&document);
}
