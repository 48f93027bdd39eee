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

void ShowPlacedPropWindow(QWidget& window)
{
    // A kept place is given before the window is mapped: a window manager
    // then puts its frame, title bar and all, there (moved while it is being
    // framed, its title bar could end up above the screen). The first window
    // is centred once shown, when its frame is known.
    if (FirstShow || window.isVisible()) {
        window.show();
        PlacePropWindow(window);
        return;
    }
    PlacePropWindow(window);
    window.show();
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
