#pragma once
// The libraries above the shell as the frame and the document windows reach
// them. program/ connects those that are built; a null one is not built yet,
// and what the shell would ask of it does not happen.
#include "app/ports/Editors.h"
#include "app/ports/Printing.h"
#include "app/ports/Scene3DWindows.h"
#include "app/ports/SchemaWindows.h"

#include <QList>

struct TLibraries {
    ISchemaWindows* Schema = nullptr;
    IScene3DWindows* Scene3D = nullptr;
    IEditors* Editors = nullptr;
    IPrinting* Printing = nullptr;

    // The connected libraries whose windows follow the documents.
    QList<IDocumentFollower*> Followers() const
    {
        QList<IDocumentFollower*> followers;
        for (IDocumentFollower* follower :
             {static_cast<IDocumentFollower*>(Schema), static_cast<IDocumentFollower*>(Scene3D),
              static_cast<IDocumentFollower*>(Editors)})
            if (follower)
                followers << follower;
        return followers;
    }
};
