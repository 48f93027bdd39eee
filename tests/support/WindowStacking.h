#pragma once
// Whether a modal dialog stands in front of the window it was opened from,
// by the rules every window manager stacks by: a window stands above the
// window it is transient for, and one that asks to stay above all others
// stands above every window that does not. So the dialog is in front when it
// is the modal window, transient for the caller's window, and no shown window
// of the program asks to stay on top: the program's tool windows stand over
// their owners only (StaysOverItsOwner).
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
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return ::testing::AssertionFailure() << qPrintable(w->windowTitle()) << " stays above every window";
    if (!caller->window()->isVisible())
        return ::testing::AssertionFailure() << "the caller is not shown under the dialog";
    return ::testing::AssertionSuccess();
}

// Whether a shown tool window stays over its owner and nothing else: no
// stay-on-top hint (that would put it over other programs' windows too),
// owned by and transient for the owner's window, and of a kind that window
// managers keep above the window it is transient for (a tool or dialog
// window; a plain window is not told to the window manager as transient).
inline ::testing::AssertionResult StaysOverItsOwner(QWidget* window, QWidget* owner)
{
    if (!window || !owner)
        return ::testing::AssertionFailure() << "no window or no owner";
    if (window->windowFlags() & Qt::WindowStaysOnTopHint)
        return ::testing::AssertionFailure() << "stays over every program's windows";
    if (window->windowType() != Qt::Tool && window->windowType() != Qt::Dialog)
        return ::testing::AssertionFailure() << "neither a tool nor a dialog window";
    if (window->parentWidget() != owner->window())
        return ::testing::AssertionFailure() << "not owned by " << qPrintable(owner->window()->objectName());
    if (!window->windowHandle() || window->windowHandle()->transientParent() != owner->window()->windowHandle())
        return ::testing::AssertionFailure() << "not transient for " << qPrintable(owner->window()->objectName());
    return ::testing::AssertionSuccess();
}
