#pragma once
// Runs a step on a modal dialog or popup of class T as soon as it shows and
// the platform has activated it.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

// The platform's activation of a new window is a queued event. A step that
// closes the dialog before it is delivered lets it land on the closed
// dialog, which then takes the active window with it when it is freed: the
// program is left with no active window and no focus widget. A user never
// gets there (no click reaches a window before its showing is delivered),
// so the step waits for that delivery.
template <class T>
void OnModal(std::function<void(T&)> step)
{
    // Owned by the application: a step's timer whose deferred deletion no
    // later event loop runs is still freed at the end.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        auto* d = qobject_cast<T*>(w);
        if (!d || !d->windowHandle() || QGuiApplication::focusWindow() != d->windowHandle())
            return;
        timer->stop();
        timer->deleteLater();
        step(*d);
    });
    timer->start();
}
