/*
 * Tests the find dialog: the lambda passed to OnModal drives the form that the next ShowFindDialog
 * call opens, and the call returns the object picked or null. The fixture builds a small mine:
 * three uzels, two branches (one with a remark and a crane carrying a PPZ number), and a PLF
 * position. Messages passed to the exception reporter are collected in Errors. The kind and the
 * typed number outlive one dialog within a test; TearDown frees the form and clears the reporter.
 */
#include "app/dialogs/FindDialog.h"

#include "tests/app/support/ModalSupport.h"

#include "app/common/Application.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void Choose(TGotoForm& f, int kind)
{
    f.KindBox()->setCurrentIndex(kind);
    f.FillLists(kind);
}

class FindDialog : public ::testing::Test {
protected:
    TMine Mine;
    QStringList Errors;
    void SetUp() override
    {
        SetExceptionReporter([this](const QString& t) { Errors << t; });
        for (int n : {1, 2, 10})
            new TUzel(&Mine, n);
        auto* w = new TBranch(&Mine, 5, 1, 2);
        w->SetRemark(QStringLiteral("Уклон"));
        new TBranch(&Mine, 12, 2, 10);
        CreateDevice(w, w->Pipes().Water(pkFire), dkCrane)->SetPPZNumber(QStringLiteral("П7"));
        auto* p = new TPLFPosition(&Mine);
        p->SetName(QStringLiteral("Позиция 3"));
    }
    void TearDown() override
    {
        // Freeing the form drops the remembered kind and text, so the next test starts fresh.
        FreeGotoForm();
        SetExceptionReporter({});
    }
};

} // namespace

TEST_F(FindDialog, ListsByKindSortedAsText)
{
    OnModal<TGotoForm>([](TGotoForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Найти"));
        EXPECT_EQ(f.KindBox()->count(), 5);
        EXPECT_EQ(f.KindBox()->itemText(3), QStringLiteral("устройство на пожарно-оросительном трубопроводе"));
        // Numbers sort as text, so 10 comes before 2.
        EXPECT_EQ(f.NumBox()->Texts(), (QStringList{"1", "10", "2"}));
        // Only branches have names here, so the name box is off for uzels.
        EXPECT_FALSE(f.NameBox()->isEnabled());
        EXPECT_TRUE(f.NumberRadio()->isChecked());
        Choose(f, TGotoForm::gkBranch);
        EXPECT_EQ(f.NumBox()->Texts(), (QStringList{"12", "5"}));
        EXPECT_EQ(f.NameBox()->Texts(), QStringList{"Уклон"});
        EXPECT_TRUE(f.NameBox()->isEnabled());
        EXPECT_TRUE(f.NameRadio()->isEnabled());
        Choose(f, TGotoForm::gkPLF);
        EXPECT_EQ(f.NumBox()->Texts(), QStringList{"Позиция 3"});
        EXPECT_FALSE(f.NameBox()->isEnabled());
        Choose(f, TGotoForm::gkPPZ);
        EXPECT_EQ(f.NumBox()->Texts(), QStringList{"П7"});
        Choose(f, TGotoForm::gkFireDevice);
        EXPECT_EQ(f.NumBox()->Texts(), QStringList{"0"});
        f.reject();
    });
    EXPECT_EQ(ShowFindDialog(Mine), nullptr);
}

TEST_F(FindDialog, TypingCompletesAndOkPicks)
{
    OnModal<TGotoForm>([](TGotoForm& f) {
        QLineEdit* edit = f.NumBox()->Edit();
        // Letters are refused, and OK stays disabled while the box is empty.
        QTest::keyClicks(edit, "x");
        EXPECT_EQ(f.NumBox()->Text(), QString()); // digits only
        EXPECT_FALSE(f.OkButton()->isEnabled());
        QTest::keyClicks(edit, "1");
        EXPECT_EQ(f.NumBox()->Text(), QStringLiteral("1"));
        QTest::keyClicks(edit, "0");
        EXPECT_EQ(f.NumBox()->Text(), QStringLiteral("10"));
        EXPECT_TRUE(f.OkButton()->isEnabled());
        // Return accepts the typed 10, which finds uzel 10.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(ShowFindDialog(Mine), Mine.FindUzel(10));

    // The last kind of a successful OK comes back; a placeholder finds nothing.
    OnModal<TGotoForm>([this](TGotoForm& f) {
        EXPECT_EQ(f.KindBox()->currentIndex(), TGotoForm::gkUzel);
        Choose(f, TGotoForm::gkBranch);
        QTest::keyClicks(f.NumBox()->Edit(), "5");
        f.OkButton()->click();
        EXPECT_TRUE(Errors.isEmpty());
    });
    EXPECT_EQ(ShowFindDialog(Mine), Mine.FindBranch(5));
    OnModal<TGotoForm>([this](TGotoForm& f) {
        EXPECT_EQ(f.KindBox()->currentIndex(), TGotoForm::gkBranch);
        EXPECT_EQ(f.NumBox()->Text(), QStringLiteral("5")); // kept for the run
        // The index is 1 because 5 sorts after 12 as text.
        EXPECT_EQ(f.NumBox()->ItemIndex(), 1);
        f.reject();
    });
    EXPECT_EQ(ShowFindDialog(Mine), nullptr);

    TMine empty;
    OnModal<TGotoForm>([this](TGotoForm& f) {
        // With nothing to list, each box shows a placeholder, which is selected. OK on it reports
        // that the object was not found and keeps the dialog open.
        EXPECT_EQ(f.NumBox()->Texts(), QStringList{"<номеров нет>"});
        EXPECT_EQ(f.NameBox()->Texts(), QStringList{"<названий нет>"});
        EXPECT_EQ(f.NumBox()->ItemIndex(), 0);
        f.OkButton()->click();
        EXPECT_EQ(Errors, QStringList{"Объект не найден"});
        EXPECT_TRUE(f.isVisible());
        f.reject();
    });
    EXPECT_EQ(ShowFindDialog(empty), nullptr);
    // The reject leaves the last kind from the earlier successful OK.
    EXPECT_EQ(GotoForm().LastKind(), TGotoForm::gkBranch);
}
