// Starts the real program on an X display with a sample mine (or the model
// file given as the argument) and waits for its main window to be mapped,
// then closes it as a window manager does and waits for the process to end.
// Exit 77 (skipped) without a display. With TNV_SCREENSHOT_DIR set, the
// screen is saved there as program.png. How soon it ends is a figure of the
// program-end benchmark; here the bound only tells an end from a process
// that lingers after its last window.
#include "tests/support/SampleMine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

// Xlib last: its macros (None, Bool, ...) break the Qt headers after it.
#include "tests/support/XProgramWindow.h"

using namespace tnv_x;

namespace {

// Ten times the slowest end seen: a sanitized debug build under a load of
// 15 (2 s).
constexpr int EndBoundMs = 30000;

int Run(QProcess& process, const QStringList& arguments, int timeoutMs)
{
    process.start(QStringLiteral(TNV_EXECUTABLE), arguments);
    if (!process.waitForFinished(timeoutMs))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Display* display = OpenTestDisplay();
    if (!display)
        return 77;

    TProgramFolders folders;
    QTemporaryDir data;
    const QString mine = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()
                                  : data.filePath(QStringLiteral("demo.tnv"));
    if (argc <= 1 && !WriteSampleMine(mine, 60)) {
        std::fprintf(stderr, "cannot write the sample mine\n");
        return 1;
    }
    const QProcessEnvironment env = folders.Environment();

    // The defaults first, so that the start is not held by the message of
    // settings that cannot be read.
    QElapsedTimer phase;
    phase.start();
    QProcess install;
    install.setProcessEnvironment(env);
    if (Run(install, {QStringLiteral("-install")}, 60000) != 0) {
        std::fprintf(stderr, "the install run failed\n");
        return 1;
    }
    std::printf("install run %lld ms\n", static_cast<long long>(phase.restart()));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TNV_EXECUTABLE), {mine});
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    const QString title = QStringLiteral("Тарнувель");
    const Window shown = WaitForFrame(display, program, title, 60000);
    if (shown)
        std::printf("window shown %lld ms after the start\n", static_cast<long long>(phase.elapsed()));
    if (shown) {
        const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QThread::msleep(1500);
            GrabScreen(display).save(QDir(folder).filePath(QStringLiteral("program.png")));
        }
    } else {
        std::fprintf(stderr, "no viewable window titled %s\n", title.toUtf8().constData());
    }
    bool endedSoon = true;
    if (shown) {
        // Closed as a window manager closes it: the process must end, not
        // linger after its last window.
        const qint64 ms = CloseAndTimeEnd(display, shown, program, EndBoundMs);
        std::printf("ended %lld ms after the close\n", static_cast<long long>(ms));
        endedSoon = ms >= 0;
    }
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    XCloseDisplay(display);
    return shown && endedSoon ? 0 : 1;
}
