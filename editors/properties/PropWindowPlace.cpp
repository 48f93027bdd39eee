#include "editors/properties/PropWindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
bool FirstShow = true;
QPoint Position;
} // namespace

void PlacePropWindow(QWidget& window)
{
    if (FirstShow) {
        FirstShow = false;
        QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = window.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window.move(frame.topLeft());
        }
        return;
    }
    window.move(Position);
}

void KeepPropWindowPosition(const QWidget& window)
{
    Position = window.pos();
}

void ResetPropWindowPlace()
{
    FirstShow = true;
    Position = QPoint();
}

bool PropWindowFirstShow()
{
    return FirstShow;
}
QPoint PropWindowPosition()
{
    return Position;
}
