/*
 * Tests two selection dialogs: TFormSelect, a three-choice radio group with OK and an optional
 * Cancel, and TSelectAllForm, a title-bar-only tool window of three radio buttons. Forms built
 * directly are checked for texts, layout and OK enabling. Modal runs go through ExecuteSelectForm
 * and ExecuteSelectAllForm; before each call, OnModal is given the clicks or keys to perform on
 * the dialog while it is shown. The tests then read the returned result and the out value.
 */
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/SelectAllUnit.h"
#include "schema2d/dialogs/SelectUnit.h"
#include "tests/app/support/ModalSupport.h"

#include "app/common/Help.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Group has a leading and a trailing space, and the check on the group box title expects them kept
// as given.
const QString Caption = QStringLiteral("Восстановить...");
const QString Group = QStringLiteral(" Восстановить ");
const QString T0 = QStringLiteral("Подписи узлов");
const QString T1 = QStringLiteral("Подписи ветвей");
const QString T2 = QStringLiteral("Все подписи");

} // namespace

TEST(FormSelect, TakesItsTextsAndPlacesTheButtons)
{
    // Each layout check runs twice: with Cancel shown, OK and Cancel share one row with OK on the
    // left; without it, OK alone is centred.
    for (const bool showCancel : {true, false}) {
        TFormSelect form;
        form.Setup(Caption, Group, showCancel, T0, T1, T2);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.windowTitle(), Caption);
        EXPECT_EQ(form.RG()->title(), Group);
        const QString texts[3] = {T0, T1, T2};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(form.Item(i)->text(), texts[i]);
        EXPECT_EQ(form.BtnOK()->text(), QStringLiteral("&ОК"));
        EXPECT_EQ(form.BtnCancel()->text(), QStringLiteral("О&тмена"));
        EXPECT_TRUE(form.BtnOK()->isDefault());
        EXPECT_EQ(form.BtnCancel()->isVisible(), showCancel);
        EXPECT_EQ(HelpContextOf(form.BtnOK()), 98);
        const QRect ok = form.BtnOK()->geometry();
        EXPECT_TRUE(form.rect().contains(ok)) << showCancel;
        if (!showCancel) {
            // Centring uses integer division, so a 300-pixel form and a 75-pixel button give a
            // left edge of 112.
            EXPECT_EQ(ok.left(), (form.width() - ok.width()) / 2);
        } else {
            const QRect cancel = form.BtnCancel()->geometry();
            EXPECT_TRUE(form.rect().contains(cancel));
            EXPECT_LT(ok.right(), cancel.left());
            EXPECT_EQ(ok.top(), cancel.top());
        }
        EXPECT_GT(ok.top(), form.RG()->geometry().bottom());
        // The frame's centre may be up to 2 pixels (Manhattan distance) from the screen's centre,
        // which allows for rounding when the dialog is centred.
        EXPECT_LE((form.frameGeometry().center() - form.screen()->geometry().center()).manhattanLength(), 2);
    }
}

TEST(FormSelect, OkEnabledOnlyWhileAChoiceIsMarked)
{
    TFormSelect form;
    form.Setup(Caption, Group, true, T0, T1, T2);
    form.show();
    // A freshly set up form has nothing marked (index -1), so OK starts disabled.
    EXPECT_EQ(form.ItemIndex(), -1);
    EXPECT_FALSE(form.BtnOK()->isEnabled());
    QTest::mouseClick(form.Item(2), Qt::LeftButton);
    EXPECT_EQ(form.ItemIndex(), 2);
    EXPECT_TRUE(form.BtnOK()->isEnabled());
    // Clearing the mark from code, not only by mouse, must disable OK again.
    form.SetItemIndex(-1);
    EXPECT_FALSE(form.BtnOK()->isEnabled());
    // The dialog is reused by its callers: a new setup starts unmarked.
    form.SetItemIndex(1);
    form.Setup(Caption, Group, true, T0, T1, T2);
    EXPECT_EQ(form.ItemIndex(), -1);
    EXPECT_FALSE(form.BtnOK()->isEnabled());
}

TEST(FormSelect, ModalRunsGiveResultAndIndex)
{
    // Each case gives the radio button to mark (-1 for none), how the run ends, and the expected
    // result and index.
    enum Ending { ClickOk, ClickCancel, CloseBox, Escape };
    const struct {
        int mark;
        Ending how;
        int result;
        int index;
    } cases[] = {
        {1, ClickOk, mrOk, 1},        {0, ClickOk, mrOk, 0},      {2, ClickCancel, mrCancel, 2},
        {-1, CloseBox, mrCancel, -1}, {2, CloseBox, mrCancel, 2}, {-1, Escape, mrCancel, -1},
        {-1, ClickOk, mrCancel, -1}, // a disabled OK does nothing; Esc ends the run
    };
    // Index is preset to 77, which no case expects, so every row also proves the form's index is
    // written back even on mrCancel; mark 2 with the close box still gives 2.
    for (const auto& c : cases) {
        OnModal<TFormSelect>([c](TFormSelect& f) {
            if (c.mark >= 0)
                QTest::mouseClick(f.Item(c.mark), Qt::LeftButton);
            switch (c.how) {
            case ClickOk:
                QTest::mouseClick(f.BtnOK(), Qt::LeftButton);
                // When nothing is marked the OK click does nothing, so Escape ends the run instead
                // of leaving it hanging; this is how the last case yields mrCancel and -1.
                if (f.isVisible())
                    QTest::keyClick(&f, Qt::Key_Escape);
                break;
            case ClickCancel:
                QTest::mouseClick(f.BtnCancel(), Qt::LeftButton);
                break;
            case CloseBox:
                f.close();
                break;
            case Escape:
                QTest::keyClick(&f, Qt::Key_Escape);
                break;
            }
        });
        int index = 77;
        const int result = ExecuteSelectForm(index, Caption, Group, true, T0, T1, T2);
        EXPECT_EQ(result, c.result) << c.mark << " " << c.how;
        EXPECT_EQ(index, c.index) << c.mark << " " << c.how;
    }
}

TEST(SelectAllForm, ChoicesTopToBottomWithTheirTags)
{
    TSelectAllForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Выделить все..."));
    // A tool window must have a close button but no minimize or maximize hints, and no push
    // buttons: a choice is made by clicking a radio button.
    EXPECT_EQ(form.windowType(), Qt::Tool);
    // A tool window's title bar: caption and close button.
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.findChildren<QPushButton*>().isEmpty());
    // Wide enough for its caption in a bold title font between three
    // title-bar buttons on either side (the title bars of a window manager
    // are tested under openbox).
    QFont title = form.font();
    title.setBold(true);
    // Lower bound on width: the caption in bold plus six title-bar-height squares, three on each
    // side of it.
    EXPECT_GE(form.width(), QFontMetrics(title).horizontalAdvance(form.windowTitle()) +
                                6 * form.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const struct {
        QRadioButton* button;
        const char* text;
        int tag;
    } order[] = {
        {form.RGBranchesUzels(), "Ветви и узлы", 0},
        {form.RBBranches(), "Ветви", 1},
        {form.RGUzels(), "Узлы", 2},
    };
    // lastTop holds the previous button's bottom edge, so each button must start below the one
    // before it, in the order of the table.
    int lastTop = -1;
    for (const auto& o : order) {
        EXPECT_EQ(o.button->text(), QString::fromUtf8(o.text));
        // The tag is the value handed back as the choice: 0, 1, 2 from top to bottom.
        EXPECT_EQ(TSelectAllForm::Tag(o.button), o.tag);
        EXPECT_FALSE(o.button->isChecked());
        EXPECT_GT(o.button->y(), lastTop);
        lastTop = o.button->geometry().bottom();
        // Each button must be at least as wide as its size hint, so its text is not clipped.
        EXPECT_GE(o.button->width(), o.button->sizeHint().width()) << o.text;
    }
}

TEST(SelectAllForm, FirstClickEndsTheRunEscapeCancels)
{
    // The run must place the frame's top-left exactly at this point.
    const QPoint at(137, 211);
    const struct {
        int clicked; // -1: Escape
        int result;
        int choice;
    } cases[] = {{0, mrOk, 0}, {1, mrOk, 1}, {2, mrOk, 2}, {-1, mrCancel, 55}};
    for (const auto& c : cases) {
        QPoint topLeft;
        bool closedByClick = false;
        OnModal<TSelectAllForm>([&](TSelectAllForm& f) {
            topLeft = f.frameGeometry().topLeft();
            QRadioButton* buttons[3] = {f.RGBranchesUzels(), f.RBBranches(), f.RGUzels()};
            if (c.clicked < 0) {
                QTest::keyClick(&f, Qt::Key_Escape);
                return;
            }
            QTest::mouseClick(buttons[c.clicked], Qt::LeftButton);
            // Records whether the click alone hid the form; Escape afterwards only keeps the run
            // from hanging, and the final check fails if it was needed.
            closedByClick = !f.isVisible();
            if (f.isVisible())
                QTest::keyClick(&f, Qt::Key_Escape);
        });
        int choice = 55;
        EXPECT_EQ(ExecuteSelectAllForm(choice, at), c.result) << c.clicked;
        EXPECT_EQ(choice, c.choice) << c.clicked;
        EXPECT_EQ(topLeft, at);
        EXPECT_EQ(closedByClick, c.clicked >= 0);
    }
}
