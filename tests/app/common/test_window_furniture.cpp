// What the program's windows carry on their title bars, and where its modal
// dialogs stand.
#include "app/common/QtMessageService.h"
#include "app/common/ToolIcons.h"
#include "app/common/WindowFurniture.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QImage Picture(const QIcon& icon)
{
    return icon.pixmap(32).toImage();
}

constexpr Qt::WindowFlags MinMax = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

TEST(WindowFurniture, DialogsShowTitleAndCloseButtonOnly)
{
    InstallWindowFurniture(*qApp);
    QWidget owner;
    owner.show();
    const struct {
        const char* Name;
        Qt::WindowFlags Flags;
    } cases[] = {
        {"plain", {}},
        {"asking for both", Qt::Dialog | Qt::WindowMinMaxButtonsHint},
        {"asking for minimise", Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDialog dialog(&owner, c.Flags);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const Qt::WindowFlags flags = dialog.windowFlags();
        EXPECT_FALSE(flags & MinMax);
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_EQ(dialog.windowHandle()->flags(), flags) << "the shown window has them too";
        EXPECT_TRUE(dialog.isVisible());
    }
    // Main windows keep their buttons.
    QWidget window(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint);
    window.show();
    EXPECT_EQ(window.windowFlags() & MinMax, MinMax);
}

TEST(WindowFurniture, MessageBoxesAndOtherWindowsShowTheProgramsIcon)
{
    InstallWindowFurniture(*qApp);
    EXPECT_EQ(Picture(QApplication::windowIcon()), Picture(ProgramIcon()));
    QWidget window;
    EXPECT_EQ(Picture(window.windowIcon()), Picture(ProgramIcon()));

    QImage boxIcon;
    Qt::WindowFlags boxFlags;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxIcon = Picture(box->windowIcon());
            boxFlags = box->windowFlags();
            box->accept();
        }
    });
    TQtMessageService().Show("Тарнувель", "Текст", TMessageIcon::Information, TMessageButtons::Ok);
    EXPECT_EQ(boxIcon, Picture(ProgramIcon()));
    EXPECT_FALSE(boxFlags & MinMax);
}

// A dialog stands on the modal dialog it was opened from, else on the
// active window, else on the window of the widget it comes from.
TEST(WindowFurniture, ModalParentIsTheWindowInFront)
{
    QWidget frame;
    QWidget* inner = new QWidget(&frame);
    frame.show();
    QWidget tool(&frame, Qt::Tool);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    QApplication::setActiveWindow(&tool);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    EXPECT_EQ(ModalParent(inner), &tool);

    QWidget* modalParent = nullptr;
    QDialog dialog(&tool);
    QTimer::singleShot(0, [&] {
        modalParent = ModalParent(inner);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(modalParent, &dialog);

    tool.hide();
    frame.hide();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(ModalParent(inner), &frame);
    EXPECT_EQ(ModalParent(nullptr), nullptr);
}

} // namespace
