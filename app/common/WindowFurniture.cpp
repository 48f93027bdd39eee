#include "app/common/WindowFurniture.h"

#include "app/common/ToolIcons.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWindow>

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
            if (auto* w = static_cast<QWidget*>(watched); w->isWindow())
                FitDialogFurniture(*w);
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
    if (wanted == window.windowFlags())
        return;
    // Made already, not yet mapped: the window's flags change in place, so
    // that the dialog is neither hidden nor made anew.
    window.overrideWindowFlags(wanted);
    if (QWindow* handle = window.windowHandle())
        handle->setFlags(wanted);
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
