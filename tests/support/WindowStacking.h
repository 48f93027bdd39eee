#pragma once
// Whether a modal dialog stands in front of the window it was opened from,
// by the rules every window manager stacks by: a window stands above the
// window it is transient for, and one that asks to stay above all others
// stands above every window that does not. So the dialog is in front when it
// is the modal window, transient for the caller's window, and no other shown
// window of the program outside its line of parents asks to stay on top.
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

inline ::testing::AssertionResult StandsInFrontOf(QWidget* dialog, QWidget* caller)
{
    if (!dialog || !caller)
        return ::testing::AssertionFailure() << "no dialog or no caller";
    if (QApplication::activeModalWidget() != dialog || !dialog->isVisible())
        return ::testing::AssertionFailure() << "the dialog is not the shown modal window";
    QWindow* own = dialog->windowHandle();
    if (!own || own->transientParent() != caller->window()->windowHandle())
        return ::testing::AssertionFailure()
               << "transient for " << (own && own->transientParent() ? qPrintable(own->transientParent()->title())
                                                                     : "nothing")
               << ", not for " << qPrintable(caller->window()->windowTitle());
    QList<QWindow*> line;
    for (QWindow* w = own; w; w = w->transientParent())
        line << w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != dialog && (w->windowFlags() & Qt::WindowStaysOnTopHint) &&
            !line.contains(w->windowHandle()))
            return ::testing::AssertionFailure() << qPrintable(w->windowTitle()) << " stays above the dialog";
    if (!caller->window()->isVisible())
        return ::testing::AssertionFailure() << "the caller is not shown under the dialog";
    return ::testing::AssertionSuccess();
}
