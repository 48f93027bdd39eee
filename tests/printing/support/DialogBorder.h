#pragma once
// What a dialog border means to the user: the dialog keeps the size its
// contents give it, so no window manager offers to resize or maximise it.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

inline void ExpectDialogBorder(QWidget& dialog)
{
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QSize shown = dialog.size();
    dialog.resize(shown + QSize(200, 150));
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), shown);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    dialog.hide();
}
