// The real program on an X display, started on a settings file holding one
// key 16,000 levels deep: its defaults box appears, is closed as a window
// manager closes it, the frame follows and is closed the same way, and the
// process ends with the settings file no larger than before and readable.
// Prints how soon the box came and how soon the program ended. Arguments,
// when given, are a command the program is started under (for example
// "/usr/bin/time -v"). Exit 77 (skipped) without a display.
#include "model/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

// Xlib last: its macros (None, Bool, ...) break the Qt headers after it.
#include "tests/support/XProgramWindow.h"

using namespace tnv_x;

namespace {

// Hang bounds, ten times the slowest figure seen.
constexpr int BoxBoundMs = 30000;
constexpr int EndBoundMs = 30000;

QByteArray DeepKeySettings(int depth)
{
    QByteArray text = "Tarnuvelle settings 1\n[Software";
    for (int i = 1; i < depth; ++i)
        text += "\\a";
    return text + "]\n\"v\"=dword:00000001\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Display* display = OpenTestDisplay();
    if (!display)
        return 77;

    TProgramFolders folders;
    const QString settings = folders.Config.filePath(QStringLiteral("Brundlex/HKEY_CURRENT_USER.tnvreg"));
    QDir().mkpath(QFileInfo(settings).path());
    const QByteArray hostile = DeepKeySettings(16000);
    {
        QFile f(settings);
        if (!f.open(QIODevice::WriteOnly) || f.write(hostile) != hostile.size()) {
            std::fprintf(stderr, "cannot write the settings file\n");
            return 1;
        }
    }
    std::printf("settings file %lld bytes, one key 16000 levels deep\n",
                static_cast<long long>(hostile.size()));

    QStringList command;
    for (int i = 1; i < argc; ++i)
        command << QString::fromLocal8Bit(argv[i]);
    command << QStringLiteral(TNV_EXECUTABLE);

    QProcess program;
    program.setProcessEnvironment(folders.Environment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(command.takeFirst(), command);
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    const QString title = QStringLiteral("Тарнувель");
    bool ok = true;
    const Window box = WaitForFrame(display, program, title, BoxBoundMs, 1, 0, true, 20);
    if (box) {
        std::printf("defaults box shown %lld ms after the start\n", static_cast<long long>(clock.elapsed()));
        SendClose(display, box);
    } else {
        std::fprintf(stderr, "no box titled %s\n", title.toUtf8().constData());
        ok = false;
    }
    const Window frame = box ? WaitForFrame(display, program, title, BoxBoundMs, 640, 0, true, 20) : 0;
    if (frame) {
        std::printf("frame shown %lld ms after the start\n", static_cast<long long>(clock.elapsed()));
        const qint64 ms = CloseAndTimeEnd(display, frame, program, EndBoundMs);
        std::printf("ended %lld ms after the frame's close\n", static_cast<long long>(ms));
        ok = ok && ms >= 0 && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    } else {
        std::fprintf(stderr, "no frame after the box\n");
        ok = false;
    }
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    XCloseDisplay(display);

    const qint64 after = QFileInfo(settings).size();
    std::printf("settings file %lld bytes after the run\n", static_cast<long long>(after));
    if (after > hostile.size()) {
        std::fprintf(stderr, "the settings file grew\n");
        ok = false;
    }
    TSettingsStore written(settings, true);
    if (written.IsDamaged() || !written.KeyExists(QStringLiteral("\\Software\\Brundlex\\Tarnuvelle\\1.0"))) {
        std::fprintf(stderr, "the settings written at the end do not read back\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
