// The program started on a settings file it cannot have written: one key
// 16,000 levels deep. It says so with its defaults box, runs its frame on
// the defaults and, at its end, writes back only its own keys.
#include "app/frame/MainUnit.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"
#include "program/ProgramRun.h"
#include "program/ProgramWindows.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/HangBound.h"
#include "tests/support/StoreDirs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QByteArray DeepKeySettings(int depth)
{
    QByteArray text = "Tarnuvelle settings 1\n[Software";
    text.reserve(text.size() + 2 * depth + 32);
    for (int i = 1; i < depth; ++i)
        text += "\\a";
    return text + "]\n\"v\"=dword:00000001\n";
}

TEST(ProgramOnDamagedSettings, ShowsTheDefaultsBoxRunsAndEndsWithASmallerFile)
{
    TStoreDirs dirs;
    QTemporaryDir root;
    TConfigEnvironment env;
    env.DocumentsFolder = root.filePath("docs");
    env.ProgramFolder = root.filePath("prog/bin");
    const QByteArray hostile = DeepKeySettings(16000);
    ASSERT_GE(hostile.size(), 32000);
    TStoreDirs::WriteText(dirs.UserFile(), hostile);

    TFakeMessageService messages;
    bool frameShown = false;
    int code = -1;
    QElapsedTimer clock;
    clock.start();
    {
        TProgramRun run({}, messages, env);
        AddLibraryUnitSteps(run);
        code = run.Run([&](TProgramRun& r) {
            auto windows = std::make_unique<TProgramWindows>(r, messages, root.path());
            TMainForm* frame = &windows->Frame();
            QTimer::singleShot(0, frame, [&frameShown, frame] {
                frameShown = frame->isVisible();
                frame->close();
            });
            QTimer::singleShot(HangBoundMs, qApp, [] { QCoreApplication::exit(3); });
            return windows;
        });
    }
    EXPECT_LT(clock.elapsed(), HangBoundMs);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(frameShown);
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Caption, QStringLiteral("Тарнувель"));
    EXPECT_EQ(messages.Asked[0].Text, TConfig::ReadFailureText());

    const QByteArray after = TStoreDirs::ReadText(dirs.UserFile());
    EXPECT_LE(after.size(), hostile.size());
    EXPECT_FALSE(after.contains("\\a\\a")) << "nothing of the deep key is written back";
    EXPECT_EQ(TStoreDirs::ReadText(dirs.UserFile() + ".bad"), hostile);

    // The next start reads what this one wrote, silently: the settings, the
    // 2D display settings and the frame's toolbar layout.
    TSettingsStore store;
    EXPECT_FALSE(store.IsDamaged());
    EXPECT_FALSE(store.ValueNames(TConfig::RegistryKey() + "\\Interface").isEmpty());
    EXPECT_FALSE(store.ValueNames(TConfig::RegistryKey() + "\\2D\\Scale").isEmpty());
    TConfig next(env);
    TFakeMessageService quiet;
    EXPECT_TRUE(next.Load(store, quiet));
    EXPECT_TRUE(quiet.Asked.isEmpty());
}

} // namespace
