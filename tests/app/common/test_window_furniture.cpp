// What the program's windows carry on their title bars, and where its modal
// dialogs stand.
#include "app/common/QtMessageService.h"
#include "app/common/ToolIcons.h"
#include "app/common/WindowFurniture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Icons are compared through the image each one renders at 32 pixels.
QImage Picture(const QIcon& icon)
{
    return icon.pixmap(32).toImage();
}

constexpr Qt::WindowFlags MinMax = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

// Whatever flags a dialog asks for, it ends up with a title and a close button only, and the
// platform window gets the same flags.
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
        // Each dialog has an owner window and is checked once shown, after the window system has
        // taken its flags.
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
    // After installing, the application icon and a new window's icon both render like the program
    // icon.
    EXPECT_EQ(Picture(QApplication::windowIcon()), Picture(ProgramIcon()));
    QWidget window;
    EXPECT_EQ(Picture(window.windowIcon()), Picture(ProgramIcon()));

    QImage boxIcon;
    Qt::WindowFlags boxFlags;
    // Reads the icon and flags of the box that Show opens, from inside its modal loop, then
    // accepts it so Show returns.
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

// A dialog the user may resize opens wide enough for its caption in a
// window manager's title bar; one of a fixed size is left as it is.
TEST(WindowFurniture, ResizableDialogsOpenWideEnoughForTheirCaptions)
{
    InstallWindowFurniture(*qApp);
    const QString caption = QStringLiteral("Диаметр труб и толщина стенок");
    QDialog resizable;
    resizable.setWindowTitle(caption);
    resizable.resize(120, 80);
    resizable.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&resizable));
    // The width may grow to the caption room, which is more than the caption's text alone; the
    // height stays as it was.
    EXPECT_GE(resizable.width(), CaptionRoomWidth(resizable));
    EXPECT_GT(CaptionRoomWidth(resizable), QFontMetrics(resizable.font()).horizontalAdvance(caption));
    EXPECT_EQ(resizable.height(), 80);

    QDialog fixed;
    fixed.setWindowTitle(caption);
    fixed.setFixedSize(120, 80);
    fixed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixed));
    EXPECT_EQ(fixed.size(), QSize(120, 80));
}

// The file dialog's size, type and date columns show their texts whole, for
// the files of a folder that load after it is shown and for those of the
// next folder.
TEST(WindowFurniture, FileDialogSizesTypesAndDatesReadWhole)
{
    InstallWindowFurniture(*qApp);
    QTemporaryDir first, second;
    // Four files of 15687 bytes each give the size column a text in every file row; the files of
    // the second folder are empty.
    for (const char* name : {"mine.tnv", "notes.txt", "report.odt", "sheet.pdf"}) {
        QFile file(first.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(15687, 'x'));
    }
    QDir(first.path()).mkdir(QStringLiteral("Шахты"));
    for (const char* name : {"a.tnv", "slides.odp", "drawing.svg"})
        QFile(second.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);

    QFileDialog dialog(nullptr, QStringLiteral("Открыть"), first.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(600, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The detail view and the model are found among the non-native dialog's children, and the test
    // stops if either is missing.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(view && model);
    // The room a column needs beyond its text: the focus frame's horizontal margin plus one, on
    // each side.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (const QTemporaryDir* folder : {&first, &second}) {
        SCOPED_TRACE(folder->path().toStdString());
        const int entries = int(QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
        dialog.setDirectory(folder->path());
        // Rows load in the background, so the wait ends once the view's root holds all entries, or
        // after 10 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == entries; }, 10000));
        // A further pause lets the dialog act on the loaded rows before the column widths are
        // read.
        QTest::qWait(200);
        // Checks that the view shows the folder just set and not the one before it.
        ASSERT_EQ(model->filePath(view->rootIndex()), folder->path());
        for (int column : {1, 2, 3}) {
            int shown = 0;
            for (int row = 0; row < entries; ++row) {
                const QString text = model->index(row, column, view->rootIndex()).data().toString();
                if (text.isEmpty())
                    continue; // a folder has no size
                SCOPED_TRACE(text.toStdString());
                ++shown;
                EXPECT_GE(view->columnWidth(column), view->fontMetrics().horizontalAdvance(text) + margin);
            }
            // At most one row per column may be empty; in the first folder, the subfolder has no
            // size.
            EXPECT_GE(shown, entries - 1) << "column " << column;
        }
        EXPECT_GE(view->columnWidth(0), 120) << "the names keep room";
    }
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
    // With the tool window active, a widget in the frame still gets the tool window as its parent.
    EXPECT_EQ(ModalParent(inner), &tool);

    QWidget* modalParent = nullptr;
    QDialog dialog(&tool);
    QTimer::singleShot(0, [&] {
        // Asked inside the dialog's modal loop, so the running modal dialog wins over the active
        // window.
        modalParent = ModalParent(inner);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(modalParent, &dialog);

    tool.hide();
    frame.hide();
    QApplication::setActiveWindow(nullptr);
    // With nothing shown or active, the parent falls back to the widget's own window, and no
    // widget gives no parent.
    EXPECT_EQ(ModalParent(inner), &frame);
    EXPECT_EQ(ModalParent(nullptr), nullptr);
}

} // namespace
