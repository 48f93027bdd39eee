#include "printing/PrintTablesForm.h"

#include "app/common/Help.h"

#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/printing/TablesReport.h"
#include "printing/NewPrinters.h"
#include "printing/PrevForm.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintPreview.h"
#include "printing/PrintingLibrary.h"
#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/ResultFixture.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

class TCountingDialogs : public IPrintDialogs {
public:
    bool ExecutePrint(TPrinter&, int pageCount, TPrintRequest& request) override
    {
        Pages = pageCount;
        Copies = request.Copies;
        return false;
    }
    bool ExecuteSetup(TPrinter&) override
    {
        ++Setups;
        return false;
    }
    int Pages = -1, Copies = 0, Setups = 0;
};

class PrintTablesFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TPrintTablesForm::ForgetChoices();
        FillSampleMine(Doc.State(), 6);
        Doc.State().SetFileName(QStringLiteral("/data/north.tnv"));
    }
    void TearDown() override { TPrintTablesForm::ForgetChoices(); }

    TPrintTablesServices Services(TPrinter& printer)
    {
        return {&Messages, &Dialogs, &printer, [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); }};
    }

    // Result rows on the document, as a calculation would leave them.
    void AddResults()
    {
        Fix = std::make_unique<TResultFixture>(&Doc.State().Mine());
        auto washers = std::make_unique<TInfoDeviceList>(&Doc.State().Mine());
        washers->Add(Fix->crane);
        Doc.ResultLists.SetHydroBranches(std::move(Fix->rows));
        Doc.ResultLists.SetWashers(std::move(washers));
    }

    TFakeDocumentWindow Doc;
    std::unique_ptr<TResultFixture> Fix;
    TFakeMessageService Messages;
    TCountingDialogs Dialogs;
};

} // namespace

TEST_F(PrintTablesFormTest, DefaultsThenTheFirstOpeningsChoices)
{
    {
        TPrintTablesForm form(Doc, Services(Printer()));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Печать"));
        EXPECT_EQ(form.UzelsRG()->checkedId(), rrSelected);
        EXPECT_EQ(form.BranchesRG()->checkedId(), rrSelected);
        EXPECT_EQ(form.RGResults()->checkedId(), rrResultsAll);
        EXPECT_EQ(form.Copies()->value(), 1);
        EXPECT_EQ(form.Copies()->minimum(), 1);
        EXPECT_TRUE(form.PageNumbers()->isChecked());
        EXPECT_FALSE(form.TitlePage()->isChecked());
        EXPECT_EQ(form.PrintButton()->text(), QStringLiteral("&Печать..."));
        EXPECT_TRUE(form.PrintButton()->isDefault());
        // No results: the whole group is off.
        EXPECT_FALSE(form.ResultsGroup()->isEnabled());
        form.UzelsRG()->button(rrNone)->setChecked(true);
        form.BranchesRG()->button(rrAll)->setChecked(true);
        form.RGResults()->button(rrResultsWithFlow)->setChecked(true);
        form.BoxCranes()->setChecked(true);
        form.BoxMessages()->setChecked(true);
        form.TitlePage()->setChecked(true);
        form.PageNumbers()->setChecked(false);
        form.Copies()->setValue(4);
    }
    TPrintTablesForm form(Doc, Services(Printer()));
    EXPECT_EQ(form.UzelsRG()->checkedId(), rrNone);
    EXPECT_EQ(form.BranchesRG()->checkedId(), rrAll);
    EXPECT_EQ(form.RGResults()->checkedId(), rrResultsWithFlow);
    EXPECT_TRUE(form.BoxCranes()->isChecked());
    EXPECT_FALSE(form.BoxNedostDepr()->isChecked());
    EXPECT_TRUE(form.BoxMessages()->isChecked());
    EXPECT_TRUE(form.TitlePage()->isChecked());
    // Not remembered.
    EXPECT_TRUE(form.PageNumbers()->isChecked());
    EXPECT_EQ(form.Copies()->value(), 1);
}

TEST_F(PrintTablesFormTest, CollectsTheChosenRows)
{
    Doc.State().Mine().Uzels().Items(2)->SetSelected(true);
    TPrintTablesForm form(Doc, Services(Printer()));
    TTablesReport r = form.CollectRows();
    EXPECT_EQ(Doc.ReadColumnWidthsCalls, 1);
    EXPECT_EQ(r.Uzels.size(), 1u);
    EXPECT_TRUE(r.Branches.empty());
    EXPECT_TRUE(r.Results.empty());
    EXPECT_EQ(r.FileName, QStringLiteral("/data/north.tnv"));
    EXPECT_EQ(r.Now.time(), QTime(9, 5, 7));
    form.BranchesRG()->button(rrAll)->setChecked(true);
    EXPECT_EQ(int(form.CollectRows().Branches.size()), Doc.State().Mine().Branches().Count());
}

TEST_F(PrintTablesFormTest, ResultsEnableTheirGroup)
{
    AddResults();
    TPrintTablesForm form(Doc, Services(Printer()));
    EXPECT_TRUE(form.ResultsGroup()->isEnabled());
    TTablesReport r = form.CollectRows();
    EXPECT_EQ(r.Results.size(), 4u);
    EXPECT_EQ(r.ResultsCaption, QStringLiteral("Полностью"));
    EXPECT_TRUE(r.Washers.empty());
    form.BoxCranes()->setChecked(true);
    form.RGResults()->button(rrResultsNone)->setChecked(true);
    r = form.CollectRows();
    EXPECT_TRUE(r.Results.empty());
    ASSERT_EQ(r.Washers.size(), 1u);
    EXPECT_EQ(r.Washers[0], Fix->crane);
}

TEST_F(PrintTablesFormTest, PrintHandsPagesAndCopiesToThePrintDialog)
{
    TPrintTablesForm form(Doc, Services(Printer()));
    form.TitlePage()->setChecked(true);
    form.UzelsRG()->button(rrAll)->setChecked(true);
    form.BranchesRG()->button(rrAll)->setChecked(true);
    form.Copies()->setValue(3);
    EXPECT_TRUE(form.Run(false));
    EXPECT_EQ(Dialogs.Pages, 3);
    EXPECT_EQ(Dialogs.Copies, 3);
    form.ChoosePrinter();
    EXPECT_EQ(Dialogs.Setups, 1);
    EXPECT_TRUE(Messages.Asked.isEmpty());
}

TEST_F(PrintTablesFormTest, PreviewShowsTheReportWindow)
{
    TPrintTablesForm form(Doc, Services(Printer()));
    form.TitlePage()->setChecked(true);
    int pages = -1;
    QString label;
    OnModal<TPrevForm>([&](TPrevForm& prev) {
        pages = prev.PrintPreview()->PageCount();
        label = prev.PageLabel()->text();
        prev.reject();
    });
    EXPECT_TRUE(form.Run(true));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(label, QStringLiteral("1/1"));
}

TEST_F(PrintTablesFormTest, NoPrinterRefusesPrintAndPrinter)
{
    TPrinter printer;
    printer.SystemPrinters = [] { return QStringList(); };
    printer.HidePdfPrinter = true;
    TPrintTablesForm form(Doc, Services(printer));
    EXPECT_FALSE(form.Run(false));
    form.ChoosePrinter();
    ASSERT_EQ(Messages.Asked.size(), 2);
    for (const TAskedMessage& m : Messages.Asked)
        EXPECT_EQ(m.Text, QStringLiteral("В системе не установлены принтеры"));
    EXPECT_EQ(Dialogs.Pages, -1);
    EXPECT_EQ(Dialogs.Setups, 0);
}

namespace {

class TPrintableDocument : public TFakeFrameDocument, public TFakeDocumentWindow {
public:
    TPrintableDocument() { TFakeFrameDocument::Window = this; }
};

class FramePrintTest : public FrameFixture { };

} // namespace

TEST_F(FramePrintTest, CtrlPOpensTheDocumentsPrintDialog)
{
    TPrintTablesForm::ForgetChoices();
    TFakeMessageService messages;
    TCountingDialogs dialogs;
    TPrintingLibrary library(Printer(), messages);
    library.Dialogs = &dialogs;
    TFrameHooks hooks = BaseHooks();
    hooks.Libraries.Printing = &library;
    Make(std::move(hooks));
    auto* doc = new TPrintableDocument;
    FillSampleMine(doc->State(), 3);
    Frame->AddDocument(doc);
    Frame->UpdateActions();
    ShowActive();
    bool shown = false;
    OnModal<TPrintTablesForm>([&](TPrintTablesForm& form) {
        shown = true;
        form.reject();
    });
    QAction* print = A("actFilePrint");
    ASSERT_TRUE(print->isEnabled());
    EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    print->trigger();
    EXPECT_TRUE(shown);
    TPrintTablesForm::ForgetChoices();
}

TEST_F(PrintTablesFormTest, F1AsksForItsHelpContext)
{
    TPrintTablesForm form(Doc, Services(Printer()));
    EXPECT_EQ(OwnHelpContext(&form), 177);
    EXPECT_EQ(HelpContextOf(form.PrintButton()), 177);
}
