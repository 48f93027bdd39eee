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

namespace {

bool StandsForDialogs(const QWidget* w)
{
    if (!w)
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// Shown dialogs get their title bar fitted before the window is mapped.
class TFurnitureFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            if (auto* w = static_cast<QWidget*>(watched); w->isWindow()) {
                FitDialogFurniture(*w);
                if (auto* files = qobject_cast<QFileDialog*>(w))
                    FitFileDialogColumns(*files);
            }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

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
