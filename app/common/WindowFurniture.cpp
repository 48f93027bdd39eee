#include "app/common/WindowFurniture.h"

#include "app/common/ToolIcons.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QPointer>
#include <QStyle>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

#ifdef TNV_HAVE_X11
#include <QGuiApplication>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

bool StandsForDialogs(const QWidget* w)
{
    if (!w)
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// Shown dialogs get their title bar fitted before the window is mapped; a
// modal dialog and the windows under it are never left minimised.
class TFurnitureFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && w->isWindow()) {
            FitDialogFurniture(*w);
            AskManagerForNoMinimise(*w);
            if (auto* files = qobject_cast<QFileDialog*>(w))
                FitFileDialogColumns(*files);
        } else if (event->type() == QEvent::WindowStateChange && w->isWindow() &&
                   (w->windowState() & Qt::WindowMinimized)) {
            // A manager that minimises a dialog takes its owners with it; with
            // the dialog modal nothing would be left to bring them back.
            QMetaObject::invokeMethod(this, &RestoreUnderModal, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

const char* const SystemMenuOnlyProperty = "SystemMenuOnly";

// A modal dialog (its minimise would take its owners along), or a window
// that says it has only a system menu.
bool AsksForNoMinimise(const QWidget& window)
{
    const Qt::WindowFlags flags = window.windowFlags();
    const Qt::WindowType type = window.windowType();
    const bool asked = window.isModal() || window.property(SystemMenuOnlyProperty).toBool();
    return asked && (type == Qt::Dialog || type == Qt::Tool) && (flags & Qt::CustomizeWindowHint) &&
           (flags & Qt::WindowTitleHint) && !(flags & Qt::FramelessWindowHint) &&
           !(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

#ifdef TNV_HAVE_X11
Display* X11Display()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

QString ReadUtf8Property(Display* display, Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 256, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 8)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
    }
    return text;
}

Window ReadWindowProperty(Display* display, Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32 && count == 1)
            found = Window(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return found;
}
#endif

} // namespace

void MarkSystemMenuOnly(QWidget& window)
{
    window.setProperty(SystemMenuOnlyProperty, true);
}

QString WindowManagerName()
{
#ifdef TNV_HAVE_X11
    Display* display = X11Display();
    if (!display)
        return {};
    const Window check = ReadWindowProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    return check == None ? QString() : ReadUtf8Property(display, check, "_NET_WM_NAME");
#else
    return {};
#endif
}

void AskManagerForNoMinimise(QWidget& window)
{
    if (!window.isWindow() || !AsksForNoMinimise(window))
        return;
#ifdef TNV_HAVE_X11
    // Openbox draws its minimise and maximise buttons on every window but a
    // toolbar or a menu, whatever the window's Motif hints ask: the window
    // type is the one request it reads. Made, not yet mapped, the window
    // tells it so (Qt set the dialog or utility type when it was made).
    Display* display = X11Display();
    if (!display || WindowManagerName() != QLatin1String("Openbox"))
        return;
    const auto id = Window(window.winId());
    Atom toolbar = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLBAR", False);
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&toolbar), 1);
    XFlush(display);
#endif
}

void RestoreUnderModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    // The dialog and every window it stands over, from the bottom up.
    QList<QWidget*> chain;
    for (QWidget* w = modal; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        chain.prepend(w);
    bool restored = false;
    for (QWidget* w : chain)
        if (w->windowState() & Qt::WindowMinimized) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
            restored = true;
        }
    if (restored) {
        modal->raise();
        modal->activateWindow();
    }
}

QWidget* ModalParent(QWidget* from)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); StandsForDialogs(active))
        return active;
    return from ? from->window() : nullptr;
}

namespace {
QPointer<QWidget>& Owner()
{
    static QPointer<QWidget> owner;
    return owner;
}
} // namespace

QWidget* ToolWindowOwner()
{
    return Owner().data();
}

void SetToolWindowOwner(QWidget* frame)
{
    Owner() = frame;
}

void FitDialogFurniture(QWidget& window)
{
    if (!qobject_cast<QDialog*>(&window) || window.windowType() != Qt::Dialog)
        return;
    const Qt::WindowFlags buttons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    const Qt::WindowFlags wanted = (window.windowFlags() & ~buttons) | Qt::CustomizeWindowHint |
                                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const bool fixedWidth = window.minimumWidth() == window.maximumWidth();
    if (const int room = CaptionRoomWidth(window); !fixedWidth && window.width() < room)
        window.resize(std::min(room, window.maximumWidth()), window.height());
    if (wanted == window.windowFlags())
        return;
    // Made already, not yet mapped: the window's flags change in place, so
    // that the dialog is neither hidden nor made anew.
    window.overrideWindowFlags(wanted);
    if (QWindow* handle = window.windowHandle())
        handle->setFlags(wanted);
}

int CaptionRoomWidth(const QWidget& window)
{
    const QString caption = window.windowTitle();
    QFont ours = window.font();
    ours.setBold(true);
    QFont desktop(QStringLiteral("Sans"), std::max(ours.pointSize(), 9));
    desktop.setBold(true);
    const int text =
        std::max(QFontMetrics(ours).horizontalAdvance(caption), QFontMetrics(desktop).horizontalAdvance(caption));
    const int button =
        std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight), QFontMetrics(ours).height() + 6);
    return text + 2 * 3 * button + 16;
}

void FitFileDialogColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    const char* const fitted = "ColumnsFitted";
    if (!view || !model || dialog.property(fitted).toBool())
        return;
    dialog.setProperty(fitted, true);
    // The size, type and date columns of the details view, never narrower
    // than their texts (the files of a folder arrive after the dialog is
    // shown); the name column gives up what they take, down to a floor.
    auto fit = [view] {
        const int columns = view->model() ? view->model()->columnCount(view->rootIndex()) : 0;
        int others = 0;
        for (int column = 1; column < columns; ++column) {
            if (view->isColumnHidden(column))
                continue;
            const int before = view->columnWidth(column);
            view->resizeColumnToContents(column);
            if (view->columnWidth(column) < before)
                view->setColumnWidth(column, before);
            others += view->columnWidth(column);
        }
        const int room = view->viewport()->width() - others;
        if (columns > 0 && view->columnWidth(0) > room)
            view->setColumnWidth(0, std::max(room, 120));
    };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, fit, Qt::QueuedConnection);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, fit, Qt::QueuedConnection);
    fit();
}

void InstallWindowFurniture(QApplication& app)
{
    app.setWindowIcon(ProgramIcon());
    const QString name = QStringLiteral("WindowFurniture");
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new TFurnitureFilter(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}
