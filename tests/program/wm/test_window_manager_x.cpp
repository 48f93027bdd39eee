// The whole program under a real window manager (openbox, started by
// under_openbox.sh on a display of its own): the keys a user presses reach
// the program through the X server and the manager, and the manager draws
// the title bars. Exit 77 (skipped) without a display.
#include "app/common/QtMessageService.h"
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

#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"
#include "tests/support/StoreDirs.h"
#include "tests/support/XDisplayMain.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <optional>

namespace {

// xdotool run to its end while the program goes on answering the X server
// and the manager (activating a window waits for the program's reply).
bool RunXdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    QDeadlineTimer bound(30000);
    // A modal dialog the keys open may see the tool end in its own loop.
    while (tool.state() != QProcess::NotRunning && !bound.hasExpired()) {
        tool.waitForFinished(20);
        QCoreApplication::processEvents();
    }
    return tool.state() == QProcess::NotRunning && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// Keys typed into the program's window as the user types them: the window
// activated through the manager, the keys sent through the X server.
bool TypeInto(QWidget& window, const QString& keys)
{
    return RunXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                       QString::number(window.window()->winId()), QStringLiteral("key"),
                       QStringLiteral("--clearmodifiers"), keys});
}

// The parts of the frame that openbox puts around a client window.
struct TManagerFrame {
    Window Frame = None;
    QRect Outer; // the whole frame on the screen
    QRect Title;
    QRect Label; // the room the caption is drawn in, in the title bar
};

struct TXChild {
    Window Id = None;
    QRect Rect;
};

QList<TXChild> Children(Display* display, Window window)
{
    QList<TXChild> list;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return list;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
            list.append({children[i], QRect(a.x, a.y, a.width, a.height)});
    }
    if (children)
        XFree(children);
    return list;
}

Window ParentOf(Display* display, Window window)
{
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return None;
    if (children)
        XFree(children);
    return parent == root ? None : parent;
}

// The frame of a managed window: its parent under the root; the title bar
// is the frame's widest short child at its top, the label the title's
// widest child.
TManagerFrame ReadManagerFrame(Display* display, Window client)
{
    TManagerFrame read;
    for (Window w = ParentOf(display, client); w != None; w = ParentOf(display, w))
        read.Frame = w;
    if (read.Frame == None)
        return read;
    if (XWindowAttributes a; XGetWindowAttributes(display, read.Frame, &a))
        read.Outer = QRect(a.x, a.y, a.width, a.height);
    for (const TXChild& c : Children(display, read.Frame))
        if (c.Id != client && c.Rect.top() <= 4 && c.Rect.height() >= 10 && c.Rect.height() <= 40 &&
            c.Rect.width() > read.Title.width())
            read.Title = c.Rect, read.Label = {};
    for (const TXChild& t : Children(display, read.Frame))
        if (t.Rect == read.Title)
            for (const TXChild& c : Children(display, t.Id))
                if (c.Rect.height() < read.Title.height() && c.Rect.width() > read.Label.width())
                    read.Label = c.Rect;
    return read;
}

// The names in a window's list of atoms (a property such as _NET_WM_STATE).
QStringList AtomNames(Display* display, Window window, const char* propertyName)
{
    const Atom property = XInternAtom(display, propertyName, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QStringList names;
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            if (char* name = XGetAtomName(display, atoms[i])) {
                names << QString::fromLatin1(name);
                XFree(name);
            }
        XFree(data);
    }
    return names;
}

// The actions the manager allows on a window.
QStringList AllowedActions(Display* display, Window window)
{
    return AtomNames(display, window, "_NET_WM_ALLOWED_ACTIONS");
}

// Where the pictures of this run go, for a person to look at.
QString PictureFolder()
{
    const QString folder = qEnvironmentVariable("TNV_WM_PICTURES");
    return folder.isEmpty() || !QDir().mkpath(folder) ? QString() : folder;
}

void SaveScreen(const QString& name)
{
    const QString folder = PictureFolder();
    if (folder.isEmpty())
        return;
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (shot.save(path))
        std::printf("%s\n", qPrintable(path));
}

// What xprop says of the window's requests and of the manager's answer,
// beside the picture, for a person to read.
void SaveXprop(Window window, const QString& name)
{
    const QString folder = PictureFolder();
    if (folder.isEmpty())
        return;
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                          QStringLiteral("_NET_WM_NAME"), QStringLiteral("_NET_WM_WINDOW_TYPE"),
                                          QStringLiteral("_MOTIF_WM_HINTS"), QStringLiteral("_NET_WM_STATE"),
                                          QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    if (!xprop.waitForFinished(10000))
        return;
    QFile file(QDir(folder).filePath(name + QStringLiteral(".xprop.txt")));
    if (file.open(QIODevice::WriteOnly))
        file.write(xprop.readAllStandardOutput());
}

// A modal dialog as the manager frames it, read while it is open.
struct TDialogRead {
    QString Title;
    Qt::WindowFlags Flags;
    QStringList Actions;
    TManagerFrame Frame;
};

// Runs `open` (a command that shows a modal dialog), reads the dialog once
// the manager has framed it, saves a picture of the screen and closes it.
std::optional<TDialogRead> ReadModalDialog(Display* display, const std::function<void()>& open,
                                           const QString& picture)
{
    std::optional<TDialogRead> read;
    QWidget* before = QApplication::activeModalWidget();
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == before || read)
            return;
        watch.stop();
        const auto client = Window(dialog->winId());
        QTest::qWaitFor([&] { return ReadManagerFrame(display, client).Label.width() > 0; }, 10000);
        QTest::qWait(300);
        read = TDialogRead{dialog->windowTitle(), dialog->windowHandle()->flags(), AllowedActions(display, client),
                           ReadManagerFrame(display, client)};
        SaveScreen(picture);
        SaveXprop(client, picture);
        dialog->close();
    });
    watch.start();
    open();
    QTest::qWaitFor([&] { return read && QApplication::activeModalWidget() == before; }, 10000);
    return read;
}

// The width openbox's shipped title font (bold sans of 8 points) gives a
// caption.
int OpenboxCaptionWidth(const QString& caption)
{
    QFont font(QStringLiteral("Sans"), 8);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption);
}

// The program run over the given mines; `steps` runs in the event loop
// with the frame shown, and the frame is closed after it.
class ProgramUnderManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env.DocumentsFolder = m_root.filePath(QStringLiteral("docs"));
        m_env.ProgramFolder = m_root.filePath(QStringLiteral("prog/bin"));
        TProgramRun({QStringLiteral("-install")}, m_messages, m_env).Run({});
    }

    QString Mine(const QString& name)
    {
        const QString file = m_root.filePath(name);
        EXPECT_TRUE(WriteSampleMine(file));
        return file;
    }

    int Run(const QStringList& files, const std::function<void(TMainForm&)>& steps)
    {
        // Nothing is saved should a step have changed a mine.
        m_messages.Answers = {TMessageAnswer::No, TMessageAnswer::No, TMessageAnswer::No, TMessageAnswer::No};
        TProgramRun run(files, m_messages, m_env);
        AddLibraryUnitSteps(run);
        return run.Run([&](TProgramRun& r) {
            auto windows = std::make_unique<TProgramWindows>(r, m_messages, m_root.path());
            TProgramWindows* pw = windows.get();
            QTimer::singleShot(0, &pw->Frame(), [&, pw] {
                TMainForm& f = pw->Frame();
                m_windows = pw;
                if (QTest::qWaitForWindowActive(&f, 20000))
                    steps(f);
                else
                    ADD_FAILURE() << "the frame was never active";
                f.close();
            });
            QTimer::singleShot(120000, qApp, [] { QCoreApplication::exit(3); });
            return windows;
        });
    }

    TStoreDirs m_dirs;
    QTemporaryDir m_root;
    TConfigEnvironment m_env;
    TFakeMessageService m_messages;
    TProgramWindows* m_windows = nullptr; // while Run runs
};

TEST_F(ProgramUnderManager, CtrlF4ClosesTheActiveDocumentOnly)
{
    const QStringList files{Mine(QStringLiteral("first.tnv")), Mine(QStringLiteral("second.tnv"))};
    QList<int> counts;
    const int code = Run(files, [&](TMainForm& f) {
        counts << f.DocumentCount();
        for (int i = 0; i < 2; ++i) {
            if (!TypeInto(f, QStringLiteral("ctrl+F4"))) {
                ADD_FAILURE() << "xdotool failed";
                return;
            }
            const int expected = counts.constLast() - 1;
            QTest::qWaitFor([&] { return f.DocumentCount() == expected; }, 10000);
            counts << f.DocumentCount();
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(counts, QList<int>({2, 1, 0}));
}

TEST_F(ProgramUnderManager, CtrlWInADocumentIsTheWallThicknessCommand)
{
    QString opened;
    int count = -1;
    const int code = Run({Mine(QStringLiteral("mine.tnv"))}, [&](TMainForm& f) {
        // The command's dialog is modal: it is read and closed while the key
        // is still being handled.
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && opened.isEmpty()) {
                opened = modal->windowTitle();
                count = f.DocumentCount();
                QTimer::singleShot(200, modal, [modal] { modal->close(); });
            }
        });
        watch.start();
        if (!TypeInto(f, QStringLiteral("ctrl+w")))
            ADD_FAILURE() << "xdotool failed";
        QTest::qWaitFor([&] { return !opened.isEmpty() && !QApplication::activeModalWidget(); }, 10000);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(opened, QStringLiteral("Диаметр труб и толщина стенок"));
    EXPECT_EQ(count, 1) << "the document stays open";
}

// The schema window's dialogs, the select-all popup among them: their
// captions read whole in the label openbox gives them.
TEST_F(ProgramUnderManager, SchemaDialogCaptionsReadWholeInTheTitleBar)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    const struct {
        const char* Command;
        const char* Title;
        const char* Picture;
    } cases[] = {
        {"ActSelectAll", "Выделить все...", "select_all_openbox"},
        {"ActRefresh", "Восстановление данных", "schema_restore_openbox"},
        {"ActLegend", "Условные обозначения", "schema_legend_openbox"},
        {"ActOptions", "Настройки", "schema_options_openbox"},
    };
    QMap<QString, TDialogRead> reads;
    const int code = Run({Mine(QStringLiteral("mine.tnv"))}, [&](TMainForm& f) {
        f.UpdateActions();
        f.Action(QStringLiteral("actTechnoChema"))->trigger();
        QWidget* schema = Shema2DForm;
        if (!schema || !QTest::qWaitForWindowExposed(schema)) {
            ADD_FAILURE() << "no schema window";
            return;
        }
        for (const auto& c : cases) {
            const QString name = QString::fromLatin1(c.Command);
            auto* command = schema->findChild<QAction*>(name);
            if (!command)
                continue;
            schema->activateWindow();
            if (auto read = ReadModalDialog(display, [command] { command->trigger(); },
                                            QString::fromLatin1(c.Picture)))
                reads[name] = *read;
        }
    });
    XCloseDisplay(display);
    EXPECT_EQ(code, 0);
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.Command);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(reads.contains(name)) << "no dialog";
        const TDialogRead& read = reads[name];
        EXPECT_EQ(read.Title, QString::fromUtf8(c.Title));
        ASSERT_GT(read.Frame.Label.width(), 0) << "no title bar found";
        EXPECT_GE(read.Frame.Label.width(), OpenboxCaptionWidth(read.Title) + 4)
            << "title bar " << read.Frame.Title.width() << " px";
    }
}

// The tool windows beside the documents: their captions read whole in the
// label openbox gives them, and their title bars are on the screen.
TEST_F(ProgramUnderManager, ToolWindowCaptionsReadWholeInTheTitleBar)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    struct TRead {
        QString Title;
        TManagerFrame Frame;
    };
    QMap<QString, TRead> reads;
    const int code = Run({Mine(QStringLiteral("mine.tnv"))}, [&](TMainForm& f) {
        auto read = [&](const char* name, QWidget* window) {
            if (!window || !QTest::qWaitForWindowExposed(window))
                return;
            const auto client = Window(window->winId());
            QTest::qWaitFor([&] { return ReadManagerFrame(display, client).Label.width() > 0; }, 10000);
            QTest::qWait(300);
            reads[QString::fromLatin1(name)] = {window->windowTitle(), ReadManagerFrame(display, client)};
            SaveScreen(QStringLiteral("window_%1_openbox").arg(QString::fromLatin1(name)));
        };
        IDocumentWindow* doc = f.ActiveDocument();
        TBranch* working = doc ? doc->Mine().FindBranch(1) : nullptr;
        if (!working)
            return;
        f.UpdateActions();
        f.Action(QStringLiteral("actTechnoChema"))->trigger();
        QWidget* schema = Shema2DForm;
        if (QAction* map = schema ? schema->findChild<QAction*>(QStringLiteral("ActMap")) : nullptr)
            map->trigger();
        read("map", MapForm);
        IEditors* editors = m_windows->Libraries().Editors;
        editors->ShowBranchProps(*doc, working);
        read("working", BranchPropForm());
        editors->ShowUzelProps(*doc, working->BeginNode());
        read("node", UzelPropForm());
        f.activateWindow();
        f.UpdateActions();
        f.Action(QStringLiteral("actEditPipe"))->trigger();
        read("pipe_editor", EditPipeForm());
    });
    XCloseDisplay(display);
    EXPECT_EQ(code, 0);
    for (const char* name : {"map", "working", "node", "pipe_editor"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(reads.contains(QString::fromLatin1(name))) << "not shown";
        const TRead& read = reads[QString::fromLatin1(name)];
        EXPECT_FALSE(read.Title.isEmpty());
        EXPECT_GE(read.Frame.Label.width(), OpenboxCaptionWidth(read.Title) + 4)
            << read.Title.toStdString() << ": title bar " << read.Frame.Title.width() << " px";
        // The title bar on the screen, where the user can take hold of it.
        EXPECT_GE(read.Frame.Outer.top(), 0) << read.Title.toStdString();
        EXPECT_GE(read.Frame.Outer.left(), 0) << read.Title.toStdString();
    }
}

// The frame's dialogs as the manager frames them: their captions read
// whole in the label the manager gives them, their flags ask for neither
// minimise nor maximise, and the manager allows neither (the actions it
// allows are what its buttons do).
TEST_F(ProgramUnderManager, DialogsOfTheFrameAsTheManagerFramesThem)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    struct TCase {
        const char* Command;
        const char* Title;
        bool Fixed;
    };
    const TCase cases[] = {
        {"actAddDevice", "Оборудование (** добавление)", true},
        {"actFilePrint", "Печать", true},
        {"actMineProperties", "Свойства шахты", false},
        {"actStatistica", "Информация о шахте", false},
        {"actGoto", "Найти", false},
        {"actBranchBreak", "Разбить ветвь", false},
        {"actRenumDevices", "Перенумеровать устройства", false},
        {"actTransform", "Трансформация", false},
        {"actEditLayers", "Пласты", false},
        {"actEditDiamColors", "Редактор цветов", false},
        {"actAutoSetWallWidth", "Диаметр труб и толщина стенок", false},
        {"actParams", "Настройка программы", false},
        {"actHelpAbout", "О программе ", false},
    };
    QMap<QString, TDialogRead> reads;
    const int code = Run({Mine(QStringLiteral("mine.tnv"))}, [&](TMainForm& f) {
        for (const TCase& c : cases) {
            const QString name = QString::fromLatin1(c.Command);
            f.activateWindow();
            f.UpdateActions();
            QAction* command = f.Action(name);
            if (!command || !command->isEnabled())
                continue;
            if (auto read = ReadModalDialog(display, [command] { command->trigger(); },
                                            QStringLiteral("dialog_%1_openbox").arg(name)))
                reads[name] = *read;
        }
    });
    XCloseDisplay(display);
    EXPECT_EQ(code, 0);
    for (const TCase& c : cases) {
        const QString name = QString::fromLatin1(c.Command);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(reads.contains(name)) << "no dialog";
        const TDialogRead& read = reads[name];
        EXPECT_EQ(read.Title, QString::fromUtf8(c.Title));
        EXPECT_FALSE(read.Flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        const QString actions = read.Actions.join(u' ');
        EXPECT_TRUE(read.Actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << actions.toStdString();
        for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                    "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(read.Actions.contains(QString::fromLatin1(refused))) << actions.toStdString();
        (void)c.Fixed;
        EXPECT_GE(read.Frame.Label.width(), OpenboxCaptionWidth(read.Title) + 4)
            << "title bar " << read.Frame.Title.width() << " px";
    }
}

// The states the manager gives a window (hidden, modal, ...).
QStringList ManagerState(Display* display, Window window)
{
    return AtomNames(display, window, "_NET_WM_STATE");
}

// The window the manager holds active.
Window ActiveWindow(Display* display)
{
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (count == 1)
            active = Window(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }
    return active;
}

// Ctrl+E typed into the frame as a user types it: the pipe editor comes up
// as the active window, with a close button and neither minimise nor
// maximise, and F1 then would be its own.
TEST_F(ProgramUnderManager, CtrlEMakesThePipeEditorTheActiveWindow)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    QStringList actions;
    bool managerActive = false, programActive = false, focusInside = false;
    const int code = Run({Mine(QStringLiteral("mine.tnv"))}, [&](TMainForm& f) {
        f.UpdateActions();
        if (!TypeInto(f, QStringLiteral("ctrl+e"))) {
            ADD_FAILURE() << "xdotool failed";
            return;
        }
        QTest::qWaitFor([] { return EditPipeForm() && EditPipeForm()->isVisible(); }, 10000);
        QWidget* form = EditPipeForm();
        if (!form)
            return;
        const auto client = Window(form->winId());
        QTest::qWaitFor([&] { return ActiveWindow(display) == client; }, 10000);
        QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }, 5000);
        QTest::qWait(300);
        managerActive = ActiveWindow(display) == client;
        programActive = QApplication::activeWindow() == form;
        focusInside = form->isAncestorOf(QApplication::focusWidget());
        actions = AllowedActions(display, client);
        SaveScreen(QStringLiteral("pipe_editor_ctrl_e_openbox"));
        SaveXprop(client, QStringLiteral("pipe_editor_ctrl_e_openbox"));
    });
    XCloseDisplay(display);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(managerActive);
    EXPECT_TRUE(programActive);
    EXPECT_TRUE(focusInside);
    const std::string all = actions.join(u' ').toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << all;
    for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(actions.contains(QString::fromLatin1(refused))) << all;
}

// A message box as the manager frames it: no minimise, no maximise.
TEST_F(ProgramUnderManager, MessageBoxesAllowNeitherMinimiseNorMaximise)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    std::optional<TDialogRead> read;
    const int code = Run({}, [&](TMainForm&) {
        read = ReadModalDialog(
            display,
            [] {
                TQtMessageService boxes;
                boxes.Show(QStringLiteral("Подтверждение"), QStringLiteral("Удалить насос?"),
                           TMessageIcon::Question, TMessageButtons::YesNo);
            },
            QStringLiteral("message_box_openbox"));
    });
    XCloseDisplay(display);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(read);
    const std::string all = read->Actions.join(u' ').toStdString();
    EXPECT_TRUE(read->Actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << all;
    for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(read->Actions.contains(QString::fromLatin1(refused))) << all;
}

// Asked to minimise a modal dialog all the same (openbox minimises the
// windows it stands over with it), the program brings the dialog and the
// frame back: the screen never stays empty.
TEST_F(ProgramUnderManager, AMinimisedModalDialogComesBackWithItsFrame)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    bool dialogShown = false, frameShown = false, dialogHidden = false;
    QString stateAfter;
    const int code = Run({Mine(QStringLiteral("mine.tnv"))}, [&](TMainForm& f) {
        QTimer watch;
        watch.setInterval(50);
        bool done = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || done)
                return;
            done = true;
            watch.stop();
            const auto client = Window(dialog->winId());
            QTest::qWait(500);
            // As xdotool windowminimize asks: WM_CHANGE_STATE to iconic.
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = client;
            e.xclient.message_type = XInternAtom(display, "WM_CHANGE_STATE", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 3; // IconicState
            XSendEvent(display, DefaultRootWindow(display), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XFlush(display);
            dialogHidden = QTest::qWaitFor(
                [&] { return ManagerState(display, client).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }, 3000);
            QTest::qWait(1500);
            dialogShown = !ManagerState(display, client).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")) &&
                          !(dialog->windowState() & Qt::WindowMinimized);
            frameShown = !ManagerState(display, Window(f.winId())).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")) &&
                         !(f.windowState() & Qt::WindowMinimized);
            stateAfter = ManagerState(display, Window(f.winId())).join(u' ');
            SaveScreen(QStringLiteral("dialog_minimised_openbox"));
            dialog->close();
        });
        watch.start();
        f.activateWindow();
        f.UpdateActions();
        f.Action(QStringLiteral("actMineProperties"))->trigger();
        QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, 10000);
    });
    XCloseDisplay(display);
    EXPECT_EQ(code, 0);
    (void)dialogHidden; // the manager may refuse the request outright
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(frameShown) << stateAfter.toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    return RunTestsOnTheXDisplay(argc, argv);
}
