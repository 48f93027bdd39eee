/*
 * Checks the frame's status bar on a window of fixed size: where its panels lie, and how the
 * progress bar shows over panel four. It also covers how an operation's text stands in for the
 * last panel's own text, how often the progress bar repaints, and how starting progress treats a
 * busy document. Progress is driven through the frame's StartProgress, StepProgress, SetProgress
 * and EndProgress, and the results are read back from the bar the frame returns from
 * StatusPanels().
 */
#include "tests/support/FrameFixture.h"
#include "tests/support/HangBound.h"

#include "app/frame/FrameStatusBar.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QStatusTipEvent>

namespace {

class FrameStatus : public FrameFixture {
protected:
    // The frame gets a fixed 900 by 600 size and is waited on until exposed before the bar is
    // fetched, so every panel rectangle checked below is measured on a laid-out window of known
    // width.
    void SetUp() override
    {
        Make();
        Frame->resize(900, 600);
        Frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
        Bar = Frame->StatusPanels();
    }
    // Set in SetUp from the frame's StatusPanels() and used by every test in this fixture.
    TFrameStatusBar* Bar = nullptr;
};

TEST_F(FrameStatus, SixPanelsAndTheBarOverPanelFour)
{
    // Each left edge is the previous left plus the previous width: 0+180=180, 180+80=260,
    // 260+80=340, 340+55=395, 395+100=495; the last panel has no fixed width, so it is checked
    // separately below.
    const int lefts[] = {0, 180, 260, 340, 395, 495};
    const int widths[] = {180, 80, 80, 55, 100};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Bar->PanelRect(i).left(), lefts[i]) << i;
        EXPECT_EQ(Bar->PanelRect(i).width(), widths[i]) << i;
    }
    // The last panel reaches to the right edge.
    EXPECT_EQ(Bar->PanelRect(5).left(), 495);
    EXPECT_EQ(Bar->PanelRect(5).right(), Bar->width() - 1);
    EXPECT_EQ(Bar->PanelAlignment(0), Qt::AlignLeft);
    EXPECT_EQ(Bar->PanelAlignment(2), Qt::AlignHCenter);
    EXPECT_EQ(Bar->PanelAlignment(5), Qt::AlignLeft);
    // The progress bar sits inside panel four with a margin: its left 399 is the panel's 395 plus
    // 4, and its width 94 is the panel's 100 less 6; it starts 4 pixels down and is 6 pixels
    // shorter than the bar.
    EXPECT_EQ(Bar->ProgressBar()->geometry(), QRect(399, 4, 94, Bar->height() - 6));
    EXPECT_TRUE(Bar->ProgressBar()->isHidden());
}

TEST_F(FrameStatus, ProgressShowsAndHidesTheBar)
{
    // As the checks below read them, the arguments are the status text, the start position 10, the
    // step 2 and the upper end 20.
    Frame->StartProgress(QStringLiteral("Проверка топологии"), 10, 2, 20);
    TProgressBar* bar = Bar->ProgressBar();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->Position(), 10);
    EXPECT_EQ(Bar->ProgressStep(), 2);
    EXPECT_EQ(Bar->PanelText(5), QStringLiteral("Проверка топологии"));
    // Asserted first so the shape check on the next line never dereferences a null cursor.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Steps forward by 3 from position 10 to give 13.
    Frame->StepProgress(3);
    EXPECT_EQ(bar->Position(), 13);
    // 50 lies past the upper end 20.
    Frame->SetProgress(50);
    EXPECT_EQ(bar->Position(), 20); // kept inside the range
    Frame->SetStatusText(QStringLiteral("узел 7"));
    EXPECT_EQ(Bar->PanelText(5), QStringLiteral("узел 7"));
    // Ending hides the bar, clears the operation's text from panel five and pops the wait cursor
    // that StartProgress set.
    Frame->EndProgress();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(Bar->PanelText(5), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // While a hint fills the bar the progress bar stays hidden.
    QStatusTipEvent tip(QStringLiteral("Открытие существующего файла"));
    // A non-empty status tip puts the bar into simple mode, with the hint shown over all panels.
    QCoreApplication::sendEvent(Frame.get(), &tip);
    EXPECT_TRUE(Bar->SimplePanel());
    EXPECT_EQ(Bar->SimpleText(), QStringLiteral("Открытие существующего файла"));
    // Progress started while the hint is up leaves the progress bar hidden.
    Frame->StartProgress(QString(), 0, 1, 10);
    EXPECT_TRUE(bar->isHidden());
    Frame->EndProgress();
    // An empty status tip leaves simple mode again.
    QStatusTipEvent none{QString()};
    QCoreApplication::sendEvent(Frame.get(), &none);
    EXPECT_FALSE(Bar->SimplePanel());
}

// An operation's status text stands over the last panel's own text (the
// selection's length) only while the operation runs.
TEST_F(FrameStatus, TheLastPanelShowsItsOwnTextAgainWhenTheOperationEnds)
{
    const QString sum = QStringLiteral("Суммарная длина = 12,5 м");
    // Sets the last panel's own text before the operation starts, so the test can see what
    // survives it.
    Bar->SetPanelText(TFrameStatusBar::StatusPanel, sum);
    Frame->StartProgress(QStringLiteral("Сохранение"), 0, 1, 10);
    EXPECT_EQ(Bar->PanelText(5), QStringLiteral("Сохранение"));
    // What the document says meanwhile is kept for the end.
    Bar->SetPanelText(TFrameStatusBar::StatusPanel, QStringLiteral("Суммарная длина = 0,0 м"));
    Frame->SetStatusText(QStringLiteral("узел 7"));
    EXPECT_EQ(Bar->PanelText(5), QStringLiteral("узел 7"));
    Frame->EndProgress();
    EXPECT_EQ(Bar->PanelText(5), QStringLiteral("Суммарная длина = 0,0 м"));
    Frame->EndProgress(); // a second end changes nothing
    EXPECT_EQ(Bar->PanelText(5), QStringLiteral("Суммарная длина = 0,0 м"));
}

TEST_F(FrameStatus, BarRepaintsOnEachShownPercentButNotOnEveryStep)
{
    TProgressBar* bar = Bar->ProgressBar();
    // The shown percentage changes 100 times over 100000 steps, so the bar must repaint at least
    // 100 times. Beyond those, it may repaint at most once per ProgressRepaintMs of elapsed time,
    // plus one.
    Frame->StartProgress(QString(), 0, 1, 100000);
    const int before = bar->PaintCount();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 100000; ++i)
        Frame->StepProgress(1);
    const qint64 ms = clock.elapsed();
    const int paints = bar->PaintCount() - before;
    Frame->EndProgress();
    EXPECT_GE(paints, 100);
    EXPECT_LE(paints, 100 + ms / TFrameStatusBar::ProgressRepaintMs + 1);

    // A short range repaints at every step: each one moves the percentage.
    Frame->StartProgress(QString(), 0, 1, 3);
    const int start = bar->PaintCount();
    for (int i = 0; i < 3; ++i)
        Frame->StepProgress(1);
    // With a range of 3, each step moves the percentage by a third, so three steps give exactly
    // three repaints.
    EXPECT_EQ(bar->PaintCount() - start, 3);
    Frame->StepProgress(1); // already at the end: nothing moves
    EXPECT_EQ(bar->PaintCount() - start, 3);
    Frame->EndProgress();
}

TEST_F(FrameStatus, StartingProgressLocksTheCommandsOfABusyDocument)
{
    TFakeFrameDocument* doc = AddDoc();
    // Busy is set before StartProgress, so the start sees a busy document.
    doc->Busy = 1;
    Frame->StartProgress(QString(), 0, 1, 10);
    EXPECT_FALSE(A("actFileNew")->isEnabled());
    doc->Busy = 0;
    Frame->EndProgress();
    // Re-enabling is waited for, up to HangBoundMs, rather than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return A("actFileNew")->isEnabled(); }, HangBoundMs));
}

} // namespace

// The counts of a large mine ("46320/100000") and the state word fit their
// panels whole in the panels' font.
TEST_F(FrameStatus, LargeCountsFitTheirPanels)
{
    const QFontMetrics fm(Bar->font());
    const struct {
        int Panel;
        const char* Text;
    } cases[] = {{1, "46320/100000"}, {2, "100001/100000"}, {3, "Изменен"}};
    for (const auto& k : cases)
        EXPECT_LE(fm.horizontalAdvance(QString::fromUtf8(k.Text)), Bar->PanelRect(k.Panel).width() - 4)
            << k.Text;
}
