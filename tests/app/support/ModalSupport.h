#pragma once
// Runs a step on a modal dialog or popup of class T as soon as it shows.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template <class T>
void OnModal(std::function<void(T&)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<T*>(w)) {
            timer->stop();
            timer->deleteLater();
            step(*d);
        }
    });
    timer->start();
}
