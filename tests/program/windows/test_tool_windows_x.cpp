// The whole program on an X display: the tool windows tell the window
// manager that they stand over their owner (transient for it) and never ask
// to stay above every program's windows, also after the frame was raised
// and activated again. Xvfb runs no window manager, so the stacking itself is
// not there to be seen; what is read is what a window manager stacks by.
// Exit 77 (skipped) without a display.
#include "app/common/Application.h"
#include "app/frame/MainUnit.h"
#include "app/ports/Libraries.h"
#include "editors/pipes/EditPipeUnit.h"
#include "editors/properties/BranchPropForm.h"
#include "editors/properties/UzelPropForm.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "program/ProgramRun.h"
#include "program/ProgramWindows.h"
#include "schema2d/map/MapForm.h"
#include "schema2d/window/Shema2DForm.h"
#include "schema3d/window/TopolChemaForm.h"
#include "schema3d/window/TopologyWindows.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"
#include "tests/support/StoreDirs.h"
#include "tests/support/XDisplayMain.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// What the X server holds of a window for the window manager.
struct TXWindowHints {
    Window TransientFor = None;
    bool StaysAbove = false;
};

TXWindowHints ReadHints(Display* display, Window window)
{
    TXWindowHints hints;
    XGetTransientForHint(display, window, &hints.TransientFor);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    const Atom staysOnTop = XInternAtom(display, "_NET_WM_STATE_STAYS_ON_TOP", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            hints.StaysAbove = hints.StaysAbove || atoms[i] == above || atoms[i] == staysOnTop;
        XFree(data);
    }
    return hints;
}

TEST(ToolWindowsOnX, StandOverTheirOwnersOnly)
{
    TStoreDirs dirs;
    QTemporaryDir root;
    TConfigEnvironment env;
    env.DocumentsFolder = root.filePath("docs");
    env.ProgramFolder = root.filePath("prog/bin");
    const QString file = root.filePath("mine.tnv");
    ASSERT_TRUE(WriteSampleMine(file));
    TFakeMessageService messages;
    TProgramRun({QStringLiteral("-install")}, messages, env).Run({});
    // Should opening the windows have marked the mine modified, nothing is
    // saved.
    messages.Answers = {TMessageAnswer::No};
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);

    // Each tool window with the window it stands over, read twice: as
    // opened, and after the frame was raised and activated.
    struct TRead {
        QString Name;
        Window Own = None, Owner = None;
        TXWindowHints Opened, AfterFrame;
    };
    QList<TRead> reads;
    QStringList missing;
    int code = -1;
    {
        TProgramRun run({file}, messages, env);
        AddLibraryUnitSteps(run);
        code = run.Run([&](TProgramRun& r) {
            auto windows = std::make_unique<TProgramWindows>(r, messages, root.path());
            TProgramWindows* pw = windows.get();
            QTimer::singleShot(0, &pw->Frame(), [&, pw] {
                TMainForm& f = pw->Frame();
                auto read = [&](const char* name, QWidget* window, QWidget* owner) {
                    if (!window || !owner || !QTest::qWaitForWindowExposed(window)) {
                        missing << QString::fromLatin1(name);
                        return;
                    }
                    const auto own = Window(window->winId());
                    reads.append({QString::fromLatin1(name), own, Window(owner->winId()), ReadHints(display, own), {}});
                };
                IDocumentWindow* doc = f.ActiveDocument();
                TBranch* working = doc ? doc->Mine().FindBranch(1) : nullptr;
                if (!working) {
                    missing << QStringLiteral("the sample mine");
                    f.close();
                    return;
                }
                f.UpdateActions();
                f.Action(QStringLiteral("actTechnoChema"))->trigger();
                QWidget* schema = Shema2DForm;
                if (QAction* map = schema ? schema->findChild<QAction*>(QStringLiteral("ActMap")) : nullptr)
                    map->trigger();
                read("map", MapForm, schema);
                IEditors* editors = pw->Libraries().Editors;
                editors->ShowBranchProps(*doc, working);
                read("working window", BranchPropForm(), &f);
                editors->ShowUzelProps(*doc, working->BeginNode());
                read("node window", UzelPropForm(), &f);
                f.activateWindow();
                f.UpdateActions();
                f.Action(QStringLiteral("actEditPipe"))->trigger();
                read("pipe editor", EditPipeForm(), &f);
                f.Action(QStringLiteral("actTopologyChema"))->trigger();
                read("3D window", TopologyWindows().isEmpty() ? nullptr : TopologyWindows().constFirst(), &f);
                f.raise();
                f.activateWindow();
                QTest::qWait(100);
                for (TRead& each : reads)
                    each.AfterFrame = ReadHints(display, each.Own);
                f.close();
            });
            QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(3); });
            return windows;
        });
    }
    XCloseDisplay(display);

    EXPECT_EQ(code, 0) << "the frame's close ends the program";
    EXPECT_TRUE(missing.isEmpty()) << "not shown: " << missing.join(", ").toStdString();
    for (const TRead& read : reads) {
        SCOPED_TRACE(read.Name.toStdString());
        EXPECT_EQ(read.Opened.TransientFor, read.Owner);
        EXPECT_FALSE(read.Opened.StaysAbove);
        EXPECT_EQ(read.AfterFrame.TransientFor, read.Owner);
        EXPECT_FALSE(read.AfterFrame.StaysAbove);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunTestsOnTheXDisplay(argc, argv);
}
