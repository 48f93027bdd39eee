#include "app/common/Application.h"
#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/common/Translations.h"
#include "model/base/HeapPrefault.h"
#include "model/base/MessageService.h"
#include "model/base/VectorState.h"
#include "model/canvas/FontSubstitutes.h"
#include "program/ProgramRun.h"
#include "program/ProgramWindows.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

int main(int argc, char** argv)
{
    // For the whole process and every document it opens: glibc's mmap and
    // trim thresholds stay fixed from here on, so that reading a model finds
    // its heap steps where it made them. Every block under 32 MiB, the
    // program's and Qt's alike, comes from the heap, and up to 64 MiB freed
    // at its top stays with the process after a document closes. The heap
    // steps of a read need glibc; elsewhere this does nothing.
    SetProgramAllocatorPolicy();
    const std::function<void()> restoreEnvironment = UseRussianLocale();
    TApplication app(argc, argv);
    restoreEnvironment();
    ClearUpperVectorState();
    // Before any window measures a text.
    InstallFontSubstitutes();
    InstallRussianQtTranslations(app);
    app.installEventFilter(new THelpKeyFilter(&app));
    TQtMessageService messages;
    SetExceptionReporter([&messages](const QString& text) { messages.Error(ProgramCaption(), text); });
    ReportMissingHelpTo(&messages);
    // Files named on the command line are relative to where the program was
    // started, not to the data folder that the settings enter.
    const QString startFolder = QDir::currentPath();
    TProgramRun run(QCoreApplication::arguments().mid(1), messages);
    AddLibraryUnitSteps(run);
    const int code = run.Run([&messages, &startFolder](TProgramRun& r) {
        return std::make_unique<TProgramWindows>(r, messages, startFolder);
    });
    ReportMissingHelpTo(nullptr);
    SetExceptionReporter({});
    return code;
}
