#include "schema2d/Schema2DLibrary.h"

#include "app/document/ChildUnit.h"

#include <QApplication>

void TSchema2DLibrary::TechnoSchema(TMainForm&, IFrameDocument& document)
{
    ShowShema2D(dynamic_cast<TChildForm*>(&document), true, m_services);
}

bool TSchema2DLibrary::SchemaWindowActive() const
{
    return Shema2DForm && QApplication::activeWindow() == Shema2DForm;
}

void TSchema2DLibrary::SchemaChanged(TChildForm&)
{
    UpdateShema2D(false);
}

void TSchema2DLibrary::DocumentActivated(TChildForm& document)
{
    AttachShema2D(&document);
}

void TSchema2DLibrary::DocumentClosing(TChildForm& document, bool)
{
    CloseShema2DFor(&document);
}
