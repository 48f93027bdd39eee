#pragma once
// The windows of one run and the libraries they are wired to: what main()
// makes once the settings are loaded, and what tools that drive the whole
// program make in its place.
#include "app/ports/Libraries.h"
#include "editors/EditorsLibrary.h"
#include "schema3d/Scene3DLibrary.h"

#include <QObject>
#include <QString>

#include <memory>

class IMessageService;
class TAnalizeForm;
class TMainForm;
class TPrintingLibrary;
class TProgramRun;
class TSchema2DLibrary;

// The start-up and shutdown steps of the libraries above the shell (3D
// cursors, print defaults, the schema unit), in their units of the run.
void AddLibraryUnitSteps(TProgramRun& run);

// After the run's own windows: every top-level window still shown is
// closed, and those that delete themselves on close are gone on return.
void CloseRemainingWindows();

// Destroyed after the settings are written: the frame then writes its
// toolbar layout.
class TProgramWindows : public QObject {
public:
    TProgramWindows(TProgramRun& run, IMessageService& messages, const QString& startFolder);
    ~TProgramWindows() override;

    TMainForm& Frame() const { return *m_frame; }
    const TLibraries& Libraries() const { return m_libraries; }

private:
    // Before the frame, so that it outlives every window that calls it.
    // Declared first: the schema window's services point at it.
    TLibraries m_libraries;
    TEditorsLibrary m_editors;
    TScene3DLibrary m_scene3d;
    std::unique_ptr<TSchema2DLibrary> m_schema;
    std::unique_ptr<TPrintingLibrary> m_printing;
    std::unique_ptr<TMainForm> m_frame;
    std::unique_ptr<TAnalizeForm> m_analysis;
};
