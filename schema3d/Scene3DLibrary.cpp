/*
 * Forwards the shell's 3D-window calls to the topology window functions. The command shows the
 * document's window through GuardedCall, applied settings repaint every topology window, and
 * closing goes to CloseTopology: CloseWindows passes no document, DocumentClosing passes the one
 * that closes.
 */
#include "schema3d/Scene3DLibrary.h"

#include "app/common/Application.h"
#include "app/ports/DocumentWindow.h"
#include "schema3d/window/TopolChemaForm.h"
#include "schema3d/window/TopologyWindows.h"

TScene3DLibrary::~TScene3DLibrary()
{
    FreeWindows();
}

// Deletes each topology window directly, without a close request.
void TScene3DLibrary::FreeWindows()
{
    // Each leaves the list as it goes.
    const QList<TTopolChemaForm*> windows = TopologyWindows();
    // The loop runs over a copy taken before it starts, so the deletions that shrink the live list
    // do not disturb it.
    for (TTopolChemaForm* w : windows)
        delete w;
}

void TScene3DLibrary::TopologySchema(IFrameWindow&, IDocumentWindow& document)
{
    // The lambda reports success as a non-null window from ShowTopology.
    GuardedCall([&document] { return ShowTopology(&document) != nullptr; });
}

void TScene3DLibrary::SettingsApplied(IFrameWindow&)
{
    RepaintAllTopology();
}

int TScene3DLibrary::WindowCount() const
{
    return int(TopologyWindows().size());
}

void TScene3DLibrary::CloseWindows()
{
    CloseTopology(nullptr);
}

void TScene3DLibrary::DocumentClosing(IDocumentWindow& document, bool)
{
    CloseTopology(&document);
}
