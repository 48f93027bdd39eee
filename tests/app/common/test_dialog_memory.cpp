#include "app/common/DialogMemory.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A dialog with a natural size of its own, unlike a bare QDialog.
struct TSampleDialog : QDialog {
    TSampleDialog()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Свойства шахты, длинная строка для ширины")));
    }
};

TEST(DialogMemory, PageIsTheLastOneHeldToThePagesThereAre)
{
    EXPECT_EQ(TDialogMemory().Page(3), 0) << "never closed: the first page";
    struct TCase {
        int Kept, Count, Expected;
    };
    const TCase cases[] = {{0, 3, 0}, {2, 3, 2}, {5, 3, 2}, {-1, 3, 0},
                           {1, 2, 1}, {4, 2, 1}, {2, 1, 0}, {2, 0, 0}};
    for (const TCase& c : cases) {
        TDialogMemory memory;
        QDialog closed;
        memory.Keep(&closed, c.Kept);
        EXPECT_EQ(memory.Page(c.Count), c.Expected) << "kept " << c.Kept << " of " << c.Count;
    }
}

TEST(DialogMemory, FirstOpeningTakesTheNaturalSizeCentredOnThePrimaryScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    TDialogMemory memory;
    EXPECT_FALSE(memory.Bounds().isValid());
    TSampleDialog dialog;
    dialog.setGeometry(5, 7, 20, 20);
    memory.RestoreBounds(&dialog);
    EXPECT_EQ(dialog.size(), dialog.sizeHint());
    EXPECT_EQ(dialog.frameGeometry().center(), screen->availableGeometry().center());
}

// Kept bounds come back to the letter: a dialog left partly or wholly off
// every screen is not pulled back.
TEST(DialogMemory, KeptBoundsComeBackAsTheyWere)
{
    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
    const QRect cases[] = {
        {40, 30, 500, 400}, // on the screen, not the natural size
        {screens.right() - 100, screens.bottom() - 50, 300, 200}, // partly off
        {-2000, -1500, 320, 240}, // above and left of every screen
        {screens.right() + 500, screens.top(), 320, 240}, // right of every screen
    };
    for (const QRect& bounds : cases) {
        TDialogMemory memory;
        {
            QDialog closing;
            closing.setGeometry(bounds);
            memory.Keep(&closing, 0);
        }
        EXPECT_EQ(memory.Bounds(), bounds);
        QDialog opening;
        memory.RestoreBounds(&opening);
        EXPECT_EQ(opening.geometry(), bounds);
    }
}

} // namespace
