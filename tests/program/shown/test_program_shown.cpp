// Starts the real program on an X display with a sample mine (or the model
// file given as the argument) and waits for its main window to be mapped.
// Exit 77 (skipped) without a display. With TNV_SCREENSHOT_DIR set, the
// screen is saved there as program.png.
#include "tests/support/SampleMine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <functional>

namespace {

QString WindowName(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
    }
    return name;
}

// The process that made the window, 0 when it does not say.
qint64 WindowPid(Display* display, Window window)
{
    const Atom netPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(display, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32 && count == 1)
            pid = qint64(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// The first viewable window anywhere under `window` of the process, with the title and
// at least the frame's first size (a message box of the program has the same title).
// Other tests may show windows of the same title on this display at the same time.
Window FindViewable(Display* display, Window window, const QString& title, qint64 pid, int depth = 0)
{
    if (depth > 8)
        return 0;
    XWindowAttributes attributes;
    if (WindowName(display, window) == title && WindowPid(display, window) == pid &&
        XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
        attributes.width >= 640 && attributes.height >= 480)
        return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = FindViewable(display, children[i], title, pid, depth + 1);
    if (children)
        XFree(children);
    return found;
}

QImage GrabScreen(Display* display)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage shot(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            shot.setPixel(x, y, uint(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    return shot;
}

// How soon the process must end after its window is closed. Under the
// sanitizers the end itself (every destructor of a debug build, the heap's
// own checks) takes 0.7 s on an idle machine and twice that under load, so
// the bound that tells a prompt end from a lingering one is wider there.
#if defined(__SANITIZE_ADDRESS__)
#define TNV_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TNV_SANITIZED_BUILD 1
#endif
#endif
#ifdef TNV_SANITIZED_BUILD
constexpr qint64 EndBoundMs = 5000;
#else
constexpr qint64 EndBoundMs = 1000;
#endif

int Run(QProcess& process, const QStringList& arguments, int timeoutMs)
{
    process.start(QStringLiteral(TNV_EXECUTABLE), arguments);
    if (!process.waitForFinished(timeoutMs))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Other tests share the display: a window listed a moment ago may be gone
// when its properties are read. Xlib's own handler would end this process
// and leave the program it started running.
int IgnoreVanishedWindows(Display*, XErrorEvent* error)
{
    if (error->error_code != BadWindow)
        std::fprintf(stderr, "X error %d (request %d)\n", int(error->error_code), int(error->request_code));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return 77;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 77;
    XSetErrorHandler(IgnoreVanishedWindows);

    QTemporaryDir config, runtime, home, data;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString mine = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()
                                  : data.filePath(QStringLiteral("demo.tnv"));
    if (argc <= 1 && !WriteSampleMine(mine, 60)) {
        std::fprintf(stderr, "cannot write the sample mine\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    // The defaults first, so that the start is not held by the message of
    // settings that cannot be read.
    QElapsedTimer phase;
    phase.start();
    QProcess install;
    install.setProcessEnvironment(env);
    if (Run(install, {QStringLiteral("-install")}, 30000) != 0) {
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
    Window shown = 0;
    QDeadlineTimer deadline(30000);
    while (!shown && !deadline.hasExpired() && program.state() == QProcess::Running) {
        shown = FindViewable(display, DefaultRootWindow(display), title, program.processId());
        if (!shown)
            QThread::msleep(100);
    }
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
        // Closed as a window manager closes it: the process must end at once,
        // not linger after its last window.
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = shown;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, shown, False, NoEventMask, &close);
        XFlush(display);
        QElapsedTimer ending;
        ending.start();
        program.waitForFinished(10000);
        const qint64 ms = ending.elapsed();
        std::printf("ended %lld ms after the close\n", static_cast<long long>(ms));
        endedSoon = program.state() == QProcess::NotRunning && ms < EndBoundMs;
    }
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    XCloseDisplay(display);
    return shown && endedSoon ? 0 : 1;
}
