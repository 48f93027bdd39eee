#pragma once
// The real program's windows on an X display: found by their title and
// process, grabbed, and closed as a window manager closes them. Shared by
// the tests and benchmarks that start the program.
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace tnv_x {


inline QString WindowName(Display* display, Window window)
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
inline qint64 WindowPid(Display* display, Window window)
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

// The parent of a process, 0 when it cannot be read.
inline qint64 ParentPid(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // pid (name) state ppid ...: the name may hold spaces, the last ')' ends it.
    const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 1 ? rest[1].toLongLong() : 0;
}

// The first viewable window anywhere under `window` of the process (or, with
// `orChild`, of a child of it: the program under a wrapper), with the title
// and at least the given size (by default the frame's first size: a message
// box of the program has the same title). Other tests may show windows of the
// same title on this display at the same time.
inline Window FindViewable(Display* display, Window window, const QString& title, qint64 pid, int minWidth = 640,
                           int minHeight = 480, bool orChild = false, int depth = 0)
{
    if (depth > 8)
        return 0;
    XWindowAttributes attributes;
    if (WindowName(display, window) == title && XGetWindowAttributes(display, window, &attributes) &&
        attributes.map_state == IsViewable && attributes.width >= minWidth && attributes.height >= minHeight) {
        const qint64 owner = WindowPid(display, window);
        if (owner == pid || (orChild && owner && ParentPid(owner) == pid))
            return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = FindViewable(display, children[i], title, pid, minWidth, minHeight, orChild, depth + 1);
    if (children)
        XFree(children);
    return found;
}

inline QImage GrabScreen(Display* display)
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

// Other tests share the display: a window listed a moment ago may be gone
// when its properties are read. Xlib's own handler would end this process
// and leave the program it started running.
inline int IgnoreVanishedWindows(Display*, XErrorEvent* error)
{
    if (error->error_code != BadWindow)
        std::fprintf(stderr, "X error %d (request %d)\n", int(error->error_code), int(error->request_code));
    return 0;
}

// The program's frame of `process` (or, with the sizes and `orChild`, another
// window of it as FindViewable takes them), waited for up to `ms`; 0 when
// none appeared while the process ran.
inline Window WaitForFrame(Display* display, const QProcess& process, const QString& title, int ms,
                           int minWidth = 640, int minHeight = 480, bool orChild = false, int pollMs = 100)
{
    Window shown = 0;
    QDeadlineTimer deadline(ms);
    while (!shown && !deadline.hasExpired() && process.state() == QProcess::Running) {
        shown = FindViewable(display, DefaultRootWindow(display), title, process.processId(), minWidth, minHeight,
                             orChild);
        if (!shown)
            QThread::msleep(pollMs);
    }
    return shown;
}

// Sends the window manager's close to `window`.
inline void SendClose(Display* display, Window window)
{
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
}

// Sends the window manager's close to `window` and waits up to `ms` for the
// process to end: the milliseconds it took, -1 when it still runs.
inline qint64 CloseAndTimeEnd(Display* display, Window window, QProcess& process, int ms)
{
    SendClose(display, window);
    QElapsedTimer ending;
    ending.start();
    process.waitForFinished(ms);
    const qint64 took = ending.elapsed();
    return process.state() == QProcess::NotRunning ? took : -1;
}

// The display the test runs on, errors of vanished windows ignored; null
// without one (the caller skips).
inline Display* OpenTestDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display)
        XSetErrorHandler(IgnoreVanishedWindows);
    return display;
}

// Fresh settings, runtime and home folders for the program under test, on
// the X display.
struct TProgramFolders {
    QTemporaryDir Config, Runtime, Home;

    TProgramFolders()
    {
        QFile::setPermissions(Runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
        env.insert(QStringLiteral("HOME"), Home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }
};

} // namespace tnv_x
