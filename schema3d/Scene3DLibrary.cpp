#include "schema3d/Scene3DLibrary.h"

#include "app/common/Application.h"
#include "app/document/ChildUnit.h"
#include "schema3d/window/TopolChemaForm.h"
#include "schema3d/window/TopologyWindows.h"

TScene3DLibrary::~TScene3DLibrary()
{
    FreeWindows();
}

void TScene3DLibrary::FreeWindows()
{
    // Each leaves the list as it goes.
    const QList<TTopolChemaForm*> windows = TopologyWindows();
    for (TTopolChemaForm* w : windows)
        delete w;
}

void TScene3DLibrary::TopologySchema(TMainForm&, IFrameDocument& document)
{
    auto* child = dynamic_cast<TChildForm*>(&document);
    if (!child)
        return;
    GuardedCall([child] { return ShowTopology(child) != nullptr; });
}

void TScene3DLibrary::SettingsApplied(TMainForm&)
{
    RepaintTopology(nullptr);
}

int TScene3DLibrary::WindowCount() const
{
    return int(TopologyWindows().size());
}

void TScene3DLibrary::CloseWindows()
{
    CloseTopology(nullptr);
}

void TScene3DLibrary::DocumentClosing(TChildForm& document, bool)
{
    CloseTopology(&document);
}
