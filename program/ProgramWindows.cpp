#include "program/ProgramWindows.h"

#include "app/common/Help.h"
#include "app/common/SelectColorUnit.h"
#include "app/dde/DdeServer.h"
#include "app/dialogs/AnalizeUnit.h"
#include "app/dialogs/ImpExpResults.h"
#include "app/frame/MainUnit.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "printing/NewPrinters.h"
#include "printing/PrintingLibrary.h"
#include "program/DocumentHooks.h"
#include "program/ProgramRun.h"
#include "schema2d/Schema2DLibrary.h"
#include "schema3d/OpenGLCtrl.h"

#include <QApplication>

void AddLibraryUnitSteps(TProgramRun& run)
{
    run.AddUnitSteps(TProgramRun::TUnit::Schema3D, [] { LoadScene3DCursors(); });
    run.AddUnitSteps(TProgramRun::TUnit::PrintDefaults, [] {
        InitLegendSymbols();
        InitPasport();
    });
    run.AddUnitSteps(
        TProgramRun::TUnit::Schema2D, [] { TSchema2DLibrary::StartUnit(); },
        [] { TSchema2DLibrary::EndUnit(); });
}

TProgramWindows::TProgramWindows(TProgramRun& run, IMessageService& messages, const QString& startFolder)
{
    // The libraries above the shell connect here as they are built;
    // until then the frame's and the documents' calls on them do nothing.
    TLibraries& libraries = m_libraries;
    libraries.Editors = &m_editors;
    libraries.Scene3D = &m_scene3d;
    m_printing = std::make_unique<TPrintingLibrary>(Printer(), messages);
    libraries.Printing = m_printing.get();
    m_schema =
        std::make_unique<TSchema2DLibrary>(TSchema2DServices{&messages, &m_libraries, m_printing.get()});
    libraries.Schema = m_schema.get();
    TFrameHooks hooks;
    hooks.Messages = &messages;
    hooks.LayoutStore = [] { return SettingsLayoutStore(); };
    hooks.Libraries = libraries;
    TDocumentHookServices documents;
    documents.Child.Messages = &messages;
    documents.Child.Libraries = libraries;
    InstallDocumentHooks(hooks, std::move(documents));
    const QStringList files = run.CommandLine().FilesFrom(startFolder);
    const bool dde = run.CommandLine().Dde;
    hooks.FirstShown = [files, dde](TMainForm& frame) { frame.OpenAtStartup(files, dde); };
    // The frame's end is the program's: the message loop ends, whatever
    // other window of the program is still open; those go with the run.
    hooks.Closed = [](TMainForm&) { QCoreApplication::exit(0); };
    m_frame = std::make_unique<TMainForm>(std::move(hooks));
    SelectColorDialog();
    TAnalizeServices analysis;
    analysis.Messages = &messages;
    analysis.SaveFileName = ChooseSaveFileName;
    analysis.ShowHelp = [](int context) { ShowHelp(context); };
    analysis.ShowSchema = [this](IDocumentWindow& document) { m_schema->ShowSchema(document); };
    analysis.ShowDeviceOnSchema = [this](TDevice* device) { m_schema->ShowDeviceOnSchema(device); };
    m_analysis = std::make_unique<TAnalizeForm>(std::move(analysis), m_frame.get());
    AnalizeForm = m_analysis.get();

    auto* server = new TDdeServer(m_frame.get());
    m_frame->AttachDdeServer(server);
    server->start();

    m_frame->show();
}

TProgramWindows::~TProgramWindows()
{
    // Those that refer to the documents go before them.
    m_scene3d.FreeWindows();
    m_editors.CloseUzelProps();
    m_editors.CloseBranchProps();
    m_editors.ClosePipeEditor();
    // The frame's own tool window, not to be deleted with it twice.
    AnalizeForm = nullptr;
    m_analysis.reset();
    // The frame writes its toolbar layout; its documents free their mines.
    m_frame.reset();
    // After the frame, writing its bounds; the overview map goes with it.
    m_schema->CloseSchemaWindow();
    FreeSelectColorDialog();
    CloseRemainingWindows();
}

void CloseRemainingWindows()
{
    // No window of the run outlives it: one that closes itself into a
    // deferred delete is deleted now, as no loop will run again.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
