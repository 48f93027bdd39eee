// The whole program on an X display (the 3D window needs GL): closing the
// frame with the schema, the overview map, the pipe editor and a 3D window
// open asks the documents' questions and then ends the program with every
// window of it, the settings written once. Exit 77 (skipped) without a
// display.
#include "app/common/Application.h"
#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "editors/pipes/EditPipeUnit.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"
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
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QList<QWidget*> VisibleTopLevels()
{
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ProgramShutdown, ClosingTheFrameEndsTheProgramWithEveryWindow)
{
    TStoreDirs dirs;
    QTemporaryDir root;
    TConfigEnvironment env;
    env.DocumentsFolder = root.filePath("docs");
    env.ProgramFolder = root.filePath("prog/bin");
    const QString first = root.filePath("first.tnv"), second = root.filePath("second.tnv");
    ASSERT_TRUE(WriteSampleMine(first));
    ASSERT_TRUE(WriteSampleMine(second, 12));
    const QByteArray firstBefore = FileBytes(first), secondBefore = FileBytes(second);
    // The second start has stored settings: no first-start message.
    TFakeMessageService messages;
    TProgramRun({QStringLiteral("-install")}, messages, env).Run({});

    QStringList writes;
    TSettingsStore::SetWriteObserver([&](const QString& path, const QString& name) { writes << path + "|" + name; });
    // The document opened last is the active one and asks first: "Нет"
    // leaves its file as it was, "Да" saves the other.
    messages.Answers = {TMessageAnswer::No, TMessageAnswer::Yes};

    QPointer<QWidget> frame, schema, map, pipeEditor, topology;
    QStringList asked;
    bool scripted = false;
    int code = -1;
    {
        TProgramRun run({first, second}, messages, env);
        AddLibraryUnitSteps(run);
        code = run.Run([&](TProgramRun& r) {
            auto windows = std::make_unique<TProgramWindows>(r, messages, root.path());
            TMainForm& f = windows->Frame();
            frame = &f;
            QTimer::singleShot(0, &f, [&, fp = &f] {
                TMainForm& f = *fp;
                ASSERT_EQ(f.DocumentCount(), 2);
                for (IFrameDocument* doc : f.DocumentWindows()) {
                    auto* child = dynamic_cast<TChildForm*>(doc);
                    child->Mine().SetName(QStringLiteral("Изменённая"));
                    child->State().SetModified(true);
                }
                f.UpdateActions();
                f.Action(QStringLiteral("actTechnoChema"))->trigger();
                schema = Shema2DForm;
                ASSERT_TRUE(schema);
                QAction* mapAction = schema->findChild<QAction*>(QStringLiteral("ActMap"));
                ASSERT_TRUE(mapAction);
                mapAction->trigger();
                map = MapForm;
                f.activateWindow();
                f.UpdateActions();
                f.Action(QStringLiteral("actEditPipe"))->trigger();
                pipeEditor = EditPipeForm();
                f.Action(QStringLiteral("actTopologyChema"))->trigger();
                if (!TopologyWindows().isEmpty())
                    topology = TopologyWindows().constFirst();
                scripted = schema && map && pipeEditor && topology;
                writes.clear();
                f.close();
            });
            // Should the close not end the loop, the test ends it.
            QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(3); });
            return windows;
        });
    }
    TSettingsStore::SetWriteObserver({});
    asked = messages.Texts();

    ASSERT_TRUE(scripted) << "the schema, the map, the pipe editor and a 3D window were open";
    EXPECT_EQ(code, 0) << "the close of the frame ends the message loop";
    EXPECT_EQ(asked.size(), 2) << asked.join('|').toStdString();
    for (const QString& text : asked)
        EXPECT_TRUE(text.startsWith(QStringLiteral("Сохранить изменения в файле"))) << text.toStdString();
    EXPECT_EQ(FileBytes(second), secondBefore) << "\"Нет\" writes nothing";
    EXPECT_NE(FileBytes(first), firstBefore) << "\"Да\" saves";

    EXPECT_FALSE(frame);
    EXPECT_FALSE(schema);
    EXPECT_FALSE(map);
    EXPECT_FALSE(pipeEditor);
    EXPECT_FALSE(topology);
    EXPECT_TRUE(TopologyWindows().isEmpty());
    EXPECT_TRUE(VisibleTopLevels().isEmpty());

    // Each value once: the 2D settings, the program's, then the layouts.
    const QString key = TConfig::RegistryKey().mid(1);
    EXPECT_EQ(writes.filter(key + "|RememberLastFile").size(), 1) << writes.join(' ').toStdString();
    EXPECT_EQ(writes.filter("\\Interface|ShemaPos").size(), 1);
    EXPECT_EQ(writes.filter("\\2D\\Scale|").size() > 0, true);
    const int program = int(writes.indexOf(key + "|RememberLastFile"));
    const int bounds = int(writes.indexOf(QRegularExpression(".*\\\\Interface\\|ShemaPos")));
    EXPECT_LT(program, bounds);
}

} // namespace

int main(int argc, char** argv)
{
    return RunTestsOnTheXDisplay(argc, argv);
}
