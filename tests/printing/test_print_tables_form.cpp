/*
 * Tests the table-printing dialog: its defaults and the choices it carries into the next opening,
 * the report rows it collects from the document, how `Run` passes pages and copies to the print
 * dialog or opens the preview, its refusal when no printer exists, and the frame's Ctrl+P path. A
 * second fixture builds a whole frame with the printing library, so a large mine's preview can be
 * checked for progress, busy state and queued DDE requests while it is built in slices. Both
 * fixtures call `ForgetChoices` in `SetUp` and `TearDown`, so remembered choices, held by the
 * class rather than a form, never leak between tests.
 */
#include "printing/PrintTablesForm.h"

#include "app/common/Help.h"
#include "app/dde/DdeServer.h"

#include "model/canvas/RecordingCanvas.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/printing/TablesReport.h"
#include "printing/NewPrinters.h"
#include "printing/PrevForm.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintPreview.h"
#include "printing/PrintingLibrary.h"
#include "printing/ProgressForm.h"
#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/ResultFixture.h"
#include "tests/support/SampleMine.h"
#include "tests/support/HangBound.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QUuid>

namespace {

// Records what the print dialog was given and counts setup and printer-choice calls. Every method
// returns false, so nothing is ever sent to a printer.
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
    bool ExecutePrinterChoice(TPrinter&) override
    {
        ++PrinterChoices;
        return false;
    }
    // Pages starts at -1 so a test can tell "print dialog never reached" apart from any real page
    // count.
    int Pages = -1, Copies = 0, Setups = 0, PrinterChoices = 0;
};

class PrintTablesFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TPrintTablesForm::ForgetChoices();
        // A sample mine with 6 workings; the page count of 3 in the print test depends on this
        // size.
        FillSampleMine(Doc.State(), 6);
        Doc.State().SetFileName(QStringLiteral("/data/north.tnv"));
    }
    void TearDown() override { TPrintTablesForm::ForgetChoices(); }

    TPrintTablesServices Services(TPrinter& printer)
    {
        // A fixed clock makes the report's `Now` predictable; `CollectsTheChosenRows` checks its
        // time of 9:05:07.
        return {&Messages, &Dialogs, &printer, [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); }};
    }

    // Result rows on the document, as a calculation would leave them.
    void AddResults()
    {
        // Fix is kept as a member because its crane is compared after the rows are moved into the
        // document's result lists.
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

// The first form lives in an inner scope, so it is destroyed before the second is built from the
// same document.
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
    // BoxNedostDepr was never touched, so it keeps its default of unchecked.
    EXPECT_FALSE(form.BoxNedostDepr()->isChecked());
    EXPECT_TRUE(form.BoxMessages()->isChecked());
    EXPECT_TRUE(form.TitlePage()->isChecked());
    // Not remembered.
    EXPECT_TRUE(form.PageNumbers()->isChecked());
    EXPECT_EQ(form.Copies()->value(), 1);
}

TEST_F(PrintTablesFormTest, CollectsTheChosenRows)
{
    // Only node 2 is selected, so the default `rrSelected` yields one node and, with no branch
    // selected, no branches.
    Doc.State().Mine().Uzels().Items(2)->SetSelected(true);
    TPrintTablesForm form(Doc, Services(Printer()));
    TTablesReport r = form.CollectRows();
    // One `CollectRows` call reads the column widths exactly once.
    EXPECT_EQ(Doc.ReadColumnWidthsCalls, 1);
    EXPECT_EQ(r.Uzels.size(), 1u);
    EXPECT_TRUE(r.Branches.empty());
    EXPECT_TRUE(r.Results.empty());
    EXPECT_EQ(r.FileName, QStringLiteral("/data/north.tnv"));
    EXPECT_EQ(r.Now.time(), QTime(9, 5, 7));
    form.BranchesRG()->button(rrAll)->setChecked(true);
    // Switching branches to `rrAll` takes every branch of the mine, whatever is selected.
    EXPECT_EQ(int(form.CollectRows().Branches.size()), Doc.State().Mine().Branches().Count());
}

TEST_F(PrintTablesFormTest, ResultsEnableTheirGroup)
{
    // Without results the group is disabled, as the first test shows; adding them is what enables
    // it.
    AddResults();
    TPrintTablesForm form(Doc, Services(Printer()));
    EXPECT_TRUE(form.ResultsGroup()->isEnabled());
    TTablesReport r = form.CollectRows();
    EXPECT_EQ(r.Results.size(), 4u);
    EXPECT_EQ(r.ResultsCaption, QStringLiteral("Полностью"));
    EXPECT_TRUE(r.Washers.empty());
    // Cranes are added only when their box is checked, and `rrResultsNone` empties the results
    // while leaving the washers list intact.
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
    // The title page plus all nodes and branches of the 6-working mine come to 3 pages, and the
    // copies reach the dialog through the request.
    form.TitlePage()->setChecked(true);
    form.UzelsRG()->button(rrAll)->setChecked(true);
    form.BranchesRG()->button(rrAll)->setChecked(true);
    form.Copies()->setValue(3);
    // `Run` reports true here even though the counting dialog declines to print.
    EXPECT_TRUE(form.Run(false));
    EXPECT_EQ(Dialogs.Pages, 3);
    EXPECT_EQ(Dialogs.Copies, 3);
    // The report's paper is its own: only the printer is asked for.
    form.ChoosePrinter();
    EXPECT_EQ(Dialogs.PrinterChoices, 1);
    EXPECT_EQ(Dialogs.Setups, 0);
    EXPECT_TRUE(Messages.Asked.isEmpty());
}

TEST_F(PrintTablesFormTest, PreviewShowsTheReportWindow)
{
    TPrintTablesForm form(Doc, Services(Printer()));
    form.TitlePage()->setChecked(true);
    int pages = -1;
    QString label;
    // OnModal handles the next modal form of this type; rejecting it lets `Run` return.
    OnModal<TPrevForm>([&](TPrevForm& prev) {
        pages = prev.PrintPreview()->PageCount();
        label = prev.PageLabel()->text();
        prev.reject();
    });
    EXPECT_TRUE(form.Run(true));
    // A title page alone gives one page, labelled "1/1".
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(label, QStringLiteral("1/1"));
}

TEST_F(PrintTablesFormTest, NoPrinterRefusesPrintAndPrinter)
{
    // No system printers and a hidden PDF printer leave nothing to print to.
    TPrinter printer;
    printer.SystemPrinters = [] { return QStringList(); };
    printer.HidePdfPrinter = true;
    TPrintTablesForm form(Doc, Services(printer));
    EXPECT_FALSE(form.Run(false));
    form.ChoosePrinter();
    // `Run` and `ChoosePrinter` each show the same message once, and neither reaches the dialogs.
    ASSERT_EQ(Messages.Asked.size(), 2);
    for (const TAskedMessage& m : Messages.Asked)
        EXPECT_EQ(m.Text, QStringLiteral("В системе не установлены принтеры"));
    EXPECT_EQ(Dialogs.Pages, -1);
    EXPECT_EQ(Dialogs.Setups, 0);
    EXPECT_EQ(Dialogs.PrinterChoices, 0);
}

namespace {

// A document that is both the frame's document and its window; the constructor points the frame
// side's Window at itself.
class TPrintableDocument : public TFakeFrameDocument, public TFakeDocumentWindow {
public:
    TPrintableDocument() { TFakeFrameDocument::Window = this; }
    // One counter, as a real document has.
    int BusyCount() const override { return TFakeDocumentWindow::Busy; }
};

// Every page's drawing calls, for comparing two builds.
QList<QStringList> Drawing(const TPreviewDocument& doc)
{
    QList<QStringList> pages;
    for (int i = 0; i < doc.PageCount(); ++i) {
        TRecordingCanvas r;
        // Each page's recording is replayed into a fresh recording canvas and turned into strings,
        // so two builds can be compared by plain equality.
        doc.Page(i).Recording()->Replay(r);
        QStringList calls;
        for (const TRecordedCall& c : r.Calls())
            calls << c.ToString();
        pages << calls;
    }
    return pages;
}

// The frame with the printing library and a document of a sample mine.
class FramePrintTest : public FrameFixture {
protected:
    void SetUp() override { TPrintTablesForm::ForgetChoices(); }
    void TearDown() override { TPrintTablesForm::ForgetChoices(); }

    TPrintableDocument* MakeWithDocument(int workings)
    {
        // The counting dialogs and the library are wired into the hooks before `Make`, so the
        // frame is built with them.
        library.Dialogs = &dialogs;
        TFrameHooks hooks = BaseHooks();
        hooks.Libraries.Printing = &library;
        Make(std::move(hooks));
        // The document is only created and filled here; callers hand it to the frame with
        // `AddDocument`.
        auto* doc = new TPrintableDocument;
        FillSampleMine(doc->State(), workings);
        return doc;
    }

    TFakeMessageService messages;
    TCountingDialogs dialogs;
    // Members are constructed in declaration order, so messages and dialogs already exist when the
    // library is built from them.
    TPrintingLibrary library{Printer(), messages};
};

} // namespace

TEST_F(FramePrintTest, CtrlPOpensTheDocumentsPrintDialog)
{
    TPrintableDocument* doc = MakeWithDocument(3);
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
}

TEST_F(FramePrintTest, ABigMinesPreviewShowsProgressAndLetsEventsThrough)
{
    TPrintableDocument* doc = MakeWithDocument(5000);
    TDdeServer server;
    // A random suffix keeps the service name unique, so parallel runs cannot share a socket.
    server.setServiceName(QStringLiteral("tnvreport-") + QUuid::createUuid().toString(QUuid::Id128).left(12));
    server.setBusyPollInterval(20);
    Frame->AttachDdeServer(&server);
    QSignalSpy started(&server, &TDdeServer::startFinished);
    server.start();
    // The server must have finished starting before the client connects during the build.
    ASSERT_TRUE(started.wait(3000));
    doc->State().SetFileName(QStringLiteral("/data/big.tnv"));
    Frame->AddDocument(doc);
    Frame->UpdateActions();
    ShowActive();

    // Looked at whenever the build lets events through.
    struct TSeen {
        int Ticks = 0;
        // Busy and WaitCursor start true and are ANDed, so a single tick without them fails;
        // Opened and Pending start false and are ORed, so one sighting is enough.
        bool Busy = true, WaitCursor = true, Opened = false, Pending = false;
        QSet<QString> Progress;
    } seen;
    QLocalSocket client;
    QTimer watch;
    watch.setInterval(1);
    // The 1 ms timer fires only when the build lets events through, and it does nothing until the
    // progress form exists.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const TProgressForm* progress = ProgressForm();
        if (!progress)
            return;
        // Only the first tick connects and sends the open request, so it arrives while the build
        // is running.
        if (seen.Ticks++ == 0) {
            client.connectToServer(server.socketPath());
            client.write("System\t[open(\"/tmp/other.tnv\")]\n");
            client.flush();
        }
        seen.Progress.insert(progress->MessageLabel()->text());
        seen.Busy = seen.Busy && doc->BusyCounter() > 0;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen.WaitCursor = seen.WaitCursor && cursor && cursor->shape() == Qt::WaitCursor;
        seen.Opened = seen.Opened || !Created.isEmpty();
        // A count of 1 means the request is queued rather than carried out.
        seen.Pending = seen.Pending || server.pendingCount() == 1;
    });

    QList<QStringList> sliced, straight;
    bool afterwardsIdle = false;
    OnModal<TPrintTablesForm>([&](TPrintTablesForm& form) {
        form.UzelsRG()->button(rrAll)->setChecked(true);
        form.BranchesRG()->button(rrAll)->setChecked(true);
        OnModal<TPrevForm>([&](TPrevForm& prev) {
            sliced = Drawing(prev.PrintPreview()->Document());
            // Checked inside the preview, after the build, that the progress form, the override
            // cursor and the busy count are all gone.
            afterwardsIdle = !ProgressForm() && !QGuiApplication::overrideCursor() && doc->BusyCounter() == 0;
            prev.reject();
        });
        watch.start();
        form.PreviewButton()->click();
        watch.stop();
        // The same rows built in one go, without events between them.
        TTablesReport report = form.CollectRows();
        TPrevForm prev(messages, dialogs);
        prev.FileName = report.FileName;
        prev.Builder = [&](TPreviewDocument& d) { DrawTablesDocument(d, report); };
        // `PrepareReport` builds the whole report in one go, which gives the reference drawing.
        ASSERT_TRUE(prev.PrepareReport());
        straight = Drawing(prev.PrintPreview()->Document());
        form.reject();
    });
    A("actFilePrint")->trigger();

    EXPECT_GT(sliced.size(), 50);
    // Equal drawings across more than 50 pages show that slicing does not change the output.
    EXPECT_TRUE(sliced == straight);
    EXPECT_TRUE(afterwardsIdle);
    EXPECT_GT(seen.Ticks, 1);
    EXPECT_TRUE(seen.Busy);
    EXPECT_TRUE(seen.WaitCursor);
    EXPECT_GT(seen.Progress.size(), 1);
    for (const QString& text : seen.Progress)
        EXPECT_TRUE(text.startsWith(QStringLiteral("Подготавливается страница "))) << text.toStdString();
    // The other program's request waited for the build and came after it.
    EXPECT_TRUE(seen.Pending);
    EXPECT_FALSE(seen.Opened);
    // After the build, the queued request must create exactly one document within the hang bound,
    // and that document must receive the open call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Created.size() == 1; }, HangBoundMs));
    ASSERT_TRUE(Created.value(0));
    EXPECT_EQ(Created[0]->Calls, QStringList{"OpenFile /tmp/other.tnv"});
    EXPECT_TRUE(messages.Asked.isEmpty());
}

TEST_F(PrintTablesFormTest, F1AsksForItsHelpContext)
{
    TPrintTablesForm form(Doc, Services(Printer()));
    // F1 help uses context 177 for both the form and its print button.
    EXPECT_EQ(OwnHelpContext(&form), 177);
    EXPECT_EQ(HelpContextOf(form.PrintButton()), 177);
}
