/*
 * Checks the progress window that ShowProgress and HideProgress drive, reached through
 * ProgressForm(). It is a frameless, non-modal tool window over the owner given to
 * SetToolWindowOwner, sized around its label. When the text changes, the same window stays and is
 * recentred on the screen's work area. One wait cursor is held from the first report until
 * HideProgress, after which ProgressForm() is null again.
 */
#include "app/common/WindowFurniture.h"
#include "printing/ProgressForm.h"
#include "tests/support/WindowStacking.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

class ProgressFormTest : public ::testing::Test {
protected:
    // Hides after every test so that a window or wait cursor left by a failed test cannot reach
    // the next one; CursorAndLifetime relies on starting with neither.
    void TearDown() override { HideProgress(); }
};

} // namespace

TEST_F(ProgressFormTest, LabelAndWindowSize)
{
    QWidget frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // The owner is set only around this ShowProgress call and cleared right after, since frame
    // lives on this test's stack.
    SetToolWindowOwner(&frame);
    ShowProgress(QStringLiteral("Подготавливается страница 1"));
    SetToolWindowOwner(nullptr);
    TProgressForm* form = ProgressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    const QLabel* label = form->MessageLabel();
    EXPECT_EQ(label->text(), QStringLiteral("Подготавливается страница 1"));
    EXPECT_EQ(label->pos(), QPoint(18, 24));
    // The label sits 18 px from the left and 24 px from the top, and the window adds the same on
    // the far sides: a 200 x 16 label gives a 236 x 64 window.
    EXPECT_EQ(form->size(), label->size() + QSize(36, 48));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    // Masking the type bits checks that the type is exactly Tool, whose bits include those of
    // Window and Dialog.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    // Over the program's active window, not over every program's windows.
    EXPECT_TRUE(StaysOverItsOwner(form, &frame));
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ProgressFormTest, LongerTextWidensAndStaysCentred)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ShowProgress(QStringLiteral("Подготавливается страница 1"));
    TProgressForm* form = ProgressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->WorkArea(), area);
    const int narrow = form->width();
    ShowProgress(QStringLiteral("Подготавливается страница 1234 очень длинного отчёта"));
    // The same window, still shown, with the new text.
    EXPECT_EQ(ProgressForm(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->MessageLabel()->text(),
              QStringLiteral("Подготавливается страница 1234 очень длинного отчёта"));
    EXPECT_GT(form->width(), narrow);
    EXPECT_EQ(form->size(), form->MessageLabel()->size() + QSize(36, 48));
    const QRect g = form->geometry();
    // Integer centring within the area: with left 0, width 1920 and a 500 px window, x = (0 + 0 +
    // 1920 - 500) / 2 = 710.
    EXPECT_EQ(g.x(), (area.left() + area.left() + area.width() - g.width()) / 2);
    EXPECT_EQ(g.y(), (area.top() + area.top() + area.height() - g.height()) / 2);
}

TEST_F(ProgressFormTest, CursorAndLifetime)
{
    // Nothing to hide: nothing happens.
    HideProgress();
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    ShowProgress(QStringLiteral("Подготавливается страница 1"));
    // A second report while the window is shown must not push a second cursor, or the single pop
    // in HideProgress would leave a wait cursor behind.
    ShowProgress(QStringLiteral("Подготавливается страница 2"));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    HideProgress();
    EXPECT_EQ(ProgressForm(), nullptr);
    // One push, one pop: the normal arrow again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Someone else's override stays; the next report makes a new window.
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    ShowProgress(QStringLiteral("Подготавливается страница 1"));
    EXPECT_NE(ProgressForm(), nullptr);
    HideProgress();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
