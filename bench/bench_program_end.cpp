// How soon the program ends after its last window is closed, as a user sees
// it: the real program started on a sample mine on the X display, its frame
// closed as a window manager closes it, the time to the process's end; beside
// a bare Qt window closed the same way in the same run. Needs a display
// (skipped, exit 77, without one).
//   bench_program_end [ROUNDS]
#include "tests/support/SampleMine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Xlib last: its macros (None, Bool, ...) break the Qt headers after it.
#include "tests/support/XProgramWindow.h"

using namespace tnv_x;

namespace {

// Milliseconds from the close to the end of one fresh process; -1 on a fault.
double OneEnd(Display* display, const QString& program, const QStringList& arguments,
              const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return -1;
    const Window shown = WaitForFrame(display, process, QStringLiteral("Тарнувель"), 60000);
    double ms = -1;
    if (shown) {
        // Let the start settle, as a user would look before closing.
        QThread::msleep(300);
        ms = double(CloseAndTimeEnd(display, shown, process, 60000));
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Display* display = OpenTestDisplay();
    if (!display)
        return 77;
    int rounds = qEnvironmentVariableIsSet("TNV_BENCH_TINY") ? 1 : 7;
    if (argc > 1 && std::atoi(argv[1]) > 0)
        rounds = std::atoi(argv[1]);

    TProgramFolders folders;
    QTemporaryDir data;
    const QString mine = data.filePath(QStringLiteral("demo.tnv"));
    if (!WriteSampleMine(mine, 60))
        return 1;
    const QProcessEnvironment env = folders.Environment();
    QProcess install;
    install.setProcessEnvironment(env);
    install.start(QStringLiteral(TNV_EXECUTABLE), {QStringLiteral("-install")});
    if (!install.waitForFinished(60000) || install.exitCode() != 0)
        return 1;

    std::vector<double> program, plain;
    for (int i = 0; i < rounds; ++i) {
        const double a = OneEnd(display, QStringLiteral(TNV_EXECUTABLE), {mine}, env);
        const double b = OneEnd(display, QStringLiteral(TNV_PLAIN_WINDOW), {}, env);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "round %d: a process did not show its window or did not end\n", i + 1);
            return 1;
        }
        program.push_back(a);
        plain.push_back(b);
        std::printf("round %d: program %.0f ms, plain window %.0f ms\n", i + 1, a, b);
    }
    const double p = Median(program), q = Median(plain);
    std::printf("end after the last window, median of %d: program %.0f ms, plain Qt window %.0f ms, ratio %.2f\n",
                rounds, p, q, q > 0 ? p / q : 0.0);
    XCloseDisplay(display);
    return 0;
}
