#pragma once
// The frame window's hooks that make, import into and export real document
// windows.
#include "app/document/ChildUnit.h"

#include <functional>

class IFrameDocument;
class TMainForm;
struct TFrameHooks;

struct TDocumentHookServices {
    TChildServices Child;
    // The export dialog: the chosen path, empty when cancelled.
    std::function<QString(QWidget* parent)> ChooseExportFile;
};

// New documents are TChildForm windows with these services; "Импорт..."
// reads a Kromvital file into a new one, "Экпорт..." writes the active one;
// the mine properties and statistics dialogs open on the active one.
void InstallDocumentHooks(TFrameHooks& hooks, TDocumentHookServices services);

// A new document window of the frame with the file read into it. The
// import's errors propagate to the caller (the application's error box);
// the new window is gone then.
TChildForm* ImportIntoNewDocument(TMainForm& frame, const QString& path);
