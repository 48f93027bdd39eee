/*
 * Tests ChooseFreeNumber, which either returns a free number at once or shows a popup of free
 * numbers and ranges for the user to pick from. A result of -1 means nothing was chosen.
 */
#include "app/dialogs/FreeNumUnit.h"

#include "tests/app/support/ModalSupport.h"

#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList Texts(const std::vector<TFreeNumEntry>& entries)
{
    QStringList t;
    for (const TFreeNumEntry& e : entries)
        t << e.Text();
    return t;
}

} // namespace

TEST(FreeNumbers, AutoPickTakesTheFirstFree)
{
    TMine mine;
    new TUzel(&mine, 4);
    new TUzel(&mine, 2);
    auto* w = new TBranch(&mine, 9, 4, 2);
    TDevice* onFire = CreateDevice(w, w->Pipes().Water(pkFire), dkGate);
    onFire->SetNumber(6);
    TDevice* onAir = CreateDevice(w, w->Pipes().Water(pkAir), dkGate);
    onAir->SetNumber(11);
    auto* gas = new TGasPipe(w);
    TDevice* onGas = CreateDevice(w, gas, dkSlit);
    onGas->SetNumber(30);

    // Kind 0 yields -1. For uzels and devices the taken numbers are 2, 4, 6, 11 and 30, so 1 is
    // free. For branches, 9 plus the extra 1 to 8 leaves no gap: with the fifth argument false the
    // answer is -1, and with true it is the next number, 10.
    EXPECT_EQ(ChooseFreeNumber({}, mine, 0, true, true), -1);
    EXPECT_EQ(ChooseFreeNumber({}, mine, nkUzelsAndDevices, true, true), 1);
    EXPECT_EQ(ChooseFreeNumber({}, mine, nkBranches, true, false, {1, 2, 3, 4, 5, 6, 7, 8}), -1);
    EXPECT_EQ(ChooseFreeNumber({}, mine, nkBranches, true, true, {1, 2, 3, 4, 5, 6, 7, 8}), 10);
}

TEST(FreeNumbers, PopupPicksCancelsAndStaysOnScreen)
{
    TMine mine;
    for (int n : {1, 2, 5, 10})
        new TUzel(&mine, n);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    // Enter on the second entry.
    QStringList shown;
    QRect placed;
    OnModal<TFreeNumForm>([&](TFreeNumForm& f) {
        shown = Texts(f.Entries());
        placed = f.frameGeometry();
        EXPECT_EQ(f.SelectedIndex(), 0);
        QTest::keyClick(f.FreeNumBox(), Qt::Key_Down);
        QTest::keyClick(f.FreeNumBox(), Qt::Key_Return);
    });
    // Uzels 1, 2, 5 and 10 leave 3, 4, the range 6 to 9, and everything from 11. Down then Return
    // picks the second entry, 4.
    EXPECT_EQ(ChooseFreeNumber(screen.bottomRight(), mine, nkUzels, false, true), 4);
    EXPECT_EQ(shown, (QStringList{"3", "4", "6 - 9", "11 и далее ..."}));
    // The popup is asked for at the screen's bottom-right corner, so its frame must have been
    // moved back onto the screen.
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    // No busy cursor is left after the popup closes.
    EXPECT_FALSE(QApplication::overrideCursor());

    // A double click on a range takes its first number; Escape and the
    // cancel button choose nothing.
    OnModal<TFreeNumForm>([](TFreeNumForm& f) {
        // Entry 2 is the range 6 to 9.
        const QRect r = f.FreeNumBox()->visualRect(f.FreeNumBox()->model()->index(2, 0));
        QTest::mouseClick(f.FreeNumBox()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f.FreeNumBox()->viewport(), Qt::LeftButton, {}, r.center());
    });
    EXPECT_EQ(ChooseFreeNumber({10, 10}, mine, nkUzels, false, true), 6);
    OnModal<TFreeNumForm>([](TFreeNumForm& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_EQ(ChooseFreeNumber({10, 10}, mine, nkUzels, false, true), -1);
    OnModal<TFreeNumForm>([](TFreeNumForm& f) {
        EXPECT_EQ(f.InsertButton()->text(), QStringLiteral("&Вставить"));
        f.CancelButton()->click();
    });
    EXPECT_EQ(ChooseFreeNumber({10, 10}, mine, nkUzels, false, true), -1);
    OnModal<TFreeNumForm>([](TFreeNumForm& f) { f.InsertButton()->click(); });
    // Insert with the first entry selected takes 3.
    EXPECT_EQ(ChooseFreeNumber({10, 10}, mine, nkUzels, false, true), 3);
}
