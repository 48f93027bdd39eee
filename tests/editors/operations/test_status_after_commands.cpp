// The frame's status panels after each command a user gives on a mine: the
// mine's name, both grid positions, the modified flag and the selection's
// length always read what the documents hold now, whatever the command
// before wrote or a long step's progress left.
#include "editors/operations/BranchBreakUnit.h"
#include "editors/operations/IntegrateUnit.h"
#include "editors/operations/RenumDevUnit.h"
#include "editors/operations/TransformUnit.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/editors/support/EditorsFrame.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"

#include "app/dialogs/PropertyUnit.h"
#include "app/document/ChildUnit.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainUnit.h"
#include "app/grids/MineGrids.h"
#include "editors/EditorsLibrary.h"
#include "model/mine/MineLists.h"
#include "model/settings/Config.h"
#include "program/DocumentHooks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds the length panel's text as the frame should show it: one decimal with a comma. For
// example, 140 gives "Суммарная длина = 140,0 м".
QString LengthText(double metres)
{
    return QStringLiteral("Суммарная длина = %1 м").arg(QString::number(metres, 'f', 1).replace(u'.', u','));
}

// Fixture: two sample mines are written into a temporary folder, and a shown main frame is built.
// The frame's open and save-as file dialogs are replaced by hooks that answer from toOpen and
// saveAs, so each command sets those before it is triggered.
class StatusAfterCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Russian locale makes numbers show with a comma, as LengthText expects. TearDown
        // restores the C locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Config = &config;
        config.Files.clear();
        north = dir.filePath(QStringLiteral("north.tnv"));
        south = dir.filePath(QStringLiteral("south.tnv"));
        ASSERT_TRUE(WriteSampleMine(north, 30, 17, QStringLiteral("Северная")));
        ASSERT_TRUE(WriteSampleMine(south, 12, 17, QStringLiteral("Южная")));
        frame = MakeEditorsFrame(messages, editors, {}, [this](TFrameHooks& hooks, TDocumentHookServices& services) {
            // The save dialog hook chooses filter index 1 and returns whatever path saveAs holds
            // at that moment.
            services.Child.ChooseSaveFile = [this](QWidget*, const QString&, const QString&, int& index) {
                index = 1;
                return saveAs;
            };
            hooks.ChooseOpenFiles = [this](QWidget*, const QString&) { return QStringList{toOpen}; };
        });
        // Shown and exposed so that row rectangles are real and mouse clicks land on them.
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        // The frame goes first, while Config still points at a live config.
        frame.reset();
        Config = nullptr;
        QLocale::setDefault(QLocale::c());
    }

    // Null when there is no active child or it is not a TChildForm, which ExpectPanels takes as
    // "no document".
    TChildForm* Doc() const { return dynamic_cast<TChildForm*>(frame->GetActiveChild()); }
    TMineGrid* Grid(bool nodes) const
    {
        TChildForm* doc = Doc();
        // Node grid or branch grid of the active document; null when none is open.
        return doc ? qobject_cast<TMineGrid*>((nodes ? doc->NodeGrid() : doc->BranchGridPart()).Widget())
                   : nullptr;
    }
    void Trigger(const char* name)
    {
        // Refreshes the enabled states against the current document first, so a stale state cannot
        // pass or block the action. A missing or disabled action is a fatal failure naming it.
        frame->UpdateActions();
        QAction* action = frame->Action(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    // A click on a data row of a grid, as the mouse gives it.
    void ClickRow(bool nodes, int row, Qt::KeyboardModifiers keys = {})
    {
        TMineGrid* grid = Grid(nodes);
        ASSERT_TRUE(grid);
        // Rows here count from 1, and model rows from 0. Scrolling first keeps visualRect on
        // screen, so the click hits the row even low in a long grid.
        grid->scrollTo(grid->model()->index(row - 1, 0));
        const QRect r = grid->visualRect(grid->model()->index(row - 1, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, r.center());
    }

    // Every panel against the active document as it is now.
    void ExpectPanels()
    {
        const TFrameStatusBar* bar = frame->StatusPanels();
        TChildForm* doc = Doc();
        // With no document, every panel must be empty.
        if (!doc) {
            for (int i = 0; i < TFrameStatusBar::PanelCount; ++i)
                EXPECT_EQ(bar->PanelText(i), QString()) << "panel " << i;
            return;
        }
        const TMine& mine = doc->Mine();
        // Gives "row/count", with the row forced to 0 when the grid is empty. Row 5 of 30 gives
        // "5/30"; an empty grid gives "0/0" whatever the current row says.
        const auto position = [](int row, int count) {
            return QStringLiteral("%1/%2").arg(count > 0 ? row : 0).arg(count);
        };
        // Only branches in the selection add length; selected nodes add nothing.
        double sum = 0;
        for (const TMineObject* o : mine.Selection())
            if (const auto* b = dynamic_cast<const TBranch*>(o))
                sum += b->Length();
        EXPECT_EQ(bar->PanelText(0), mine.Name());
        EXPECT_EQ(bar->PanelText(1), position(doc->NodeGrid().CurrentRow(), mine.Uzels().Count()));
        EXPECT_EQ(bar->PanelText(2), position(doc->BranchGridPart().CurrentRow(), mine.Branches().Count()));
        EXPECT_EQ(bar->PanelText(3), doc->Modified() ? QStringLiteral("Изменен") : QString());
        EXPECT_EQ(bar->PanelText(5), LengthText(sum));
        // No command may leave the progress indicator running.
        EXPECT_FALSE(bar->ProgressRunning());
    }

    QTemporaryDir dir;
    QString north, south, toOpen, saveAs;
    TConfig config{TConfigEnvironment{}};
    TFakeMessageService messages;
    TEditorsLibrary editors;
    std::unique_ptr<TMainForm> frame;
};

// A named step for SCOPED_TRACE, the action, and optional extra checks run after the common panel
// checks.
struct TCommand {
    const char* Name;
    std::function<void()> Run;
    // What else the command must have left, when there is more to say.
    std::function<void()> Expect = {};
};

} // namespace

// Lets gtest print QString values as UTF-8 text in failure messages instead of raw bytes.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

// Each command runs on the state the previous ones left: open documents, selection, current rows
// and queued answers carry over. Reordering or removing steps changes what later checks see.
TEST_F(StatusAfterCommands, EveryPanelShowsTheStateAfterEveryCommand)
{
    // The selection-length panel, read through its named index; ExpectPanels reads the same panel
    // as index 5.
    const auto panel5 = [this] { return frame->StatusPanels()->PanelText(TFrameStatusBar::StatusPanel); };
    const auto working = [this](int number) { return Doc()->Mine().FindBranch(number); };
    // Holds working 9's length before the split, so the kept piece can be checked to have half of
    // it.
    double split = 0;
    const std::vector<TCommand> commands = {
        {"open", [&] { toOpen = north; Trigger("actFileOpen"); }},
        {"click a working", [&] { ClickRow(false, 5); },
         [&] { EXPECT_EQ(panel5(), LengthText(working(5)->Length())); }},
        {"ctrl-click another", [&] { ClickRow(false, 7, Qt::ControlModifier); },
         [&] { EXPECT_EQ(panel5(), LengthText(working(5)->Length() + working(7)->Length())); }},
        {"click a node", [&] { ClickRow(true, 3); }},
        {"lengthen the selected working", [&] {
             // Working 5 is reselected before node 6 is moved, so the length panel must follow the
             // new length, which is over 140.
             ClickRow(false, 5);
             Doc()->Mine().FindUzel(6)->SetX(550);
         },
         [&] { EXPECT_GT(working(5)->Length(), 140); }},
        {"save (Ctrl+S)", [&] { Trigger("actFileSave"); },
         [&] { EXPECT_EQ(panel5(), LengthText(working(5)->Length())); }},
        {"save as", [&] {
             saveAs = dir.filePath(QStringLiteral("copy.tnv"));
             Trigger("actFileSaveAs");
         },
         [&] { EXPECT_EQ(panel5(), LengthText(working(5)->Length())); }},
        {"split", [&] {
             ClickRow(false, 9);
             // With one inserted node the working is cut in two equal halves, hence split / 2
             // below.
             split = working(9)->Length();
             OnModal<TBranchBreakForm>([](TBranchBreakForm& f) {
                 f.UzelCountEdit()->setValue(1);
                 QTest::mouseClick(f.OkButton(), Qt::LeftButton);
             });
             Trigger("actBranchBreak");
         },
         // The piece that keeps the number is current and selected.
         [&] {
             EXPECT_EQ(Doc()->GetCurrentBranch(), working(9));
             EXPECT_TRUE(working(9)->Selected());
             EXPECT_EQ(panel5(), LengthText(split / 2));
         }},
        {"delete a working", [&] {
             ClickRow(false, 3);
             // One Yes queued for the confirmation the deletion asks.
             messages.Answers = {TMessageAnswer::Yes};
             Trigger("actDelBranch");
         }},
        {"delete a node", [&] {
             ClickRow(true, 20);
             messages.Answers = {TMessageAnswer::Yes};
             Trigger("actDelUzel");
         }},
        {"add a node", [&] { Trigger("actAddUzel"); }},
        {"add a working", [&] { Trigger("actAddBranch"); }},
        {"copy", [&] {
             ClickRow(false, 4);
             Trigger("actCopyToClipboard");
         }},
        {"paste", [&] { Trigger("actPasteFromClipboard"); }},
        {"cut", [&] {
             ClickRow(false, 6);
             Trigger("actCutToClipboard");
         }},
        {"sort by length", [&] { Trigger("actBranchesByLength"); }},
        {"topology check", [&] { Trigger("actCheckTopology"); }},
        {"pipeline check", [&] { Trigger("actCheckWaterPipes"); }},
        {"free numbers", [&] { Trigger("actFreeNumbers"); }},
        {"renumber the equipment", [&] {
             // Picks numbering after the node numbers and confirms with a real mouse click on OK.
             OnModal<TfrmRenumDev>([](TfrmRenumDev& f) {
                 f.AfterUzelsButton()->click();
                 QTest::mouseClick(f.OkButton(), Qt::LeftButton);
             });
             Trigger("actRenumDevices");
         }},
        {"transform", [&] {
             ClickRow(false, 2);
             OnModal<TTransForm>([](TTransForm& f) {
                 f.WholeMineButton()->click();
                 f.ShiftBox()->setChecked(true);
                 f.ShiftEdit(0)->setText(QStringLiteral("10"));
                 QTest::mouseClick(f.OkButton(), Qt::LeftButton);
                 // If OK left the dialog open, it is rejected so the modal loop cannot hang the
                 // run.
                 if (f.isVisible())
                     f.reject();
             });
             Trigger("actTransform");
         }},
        {"rename the mine", [&] {
             OnModal<TPropertyForm>([](TPropertyForm& f) {
                 f.NameEdit()->setText(QStringLiteral("Северная-2"));
                 QTest::mouseClick(f.OkButton(), Qt::LeftButton);
                 if (f.isVisible())
                     f.reject();
             });
             Trigger("actMineProperties");
         },
         [&] { EXPECT_EQ(frame->StatusPanels()->PanelText(0), QStringLiteral("Северная-2")); }},
        {"open a second mine", [&] { toOpen = south; Trigger("actFileOpen"); }},
        {"select in the second", [&] { ClickRow(false, 2); },
         [&] { EXPECT_EQ(panel5(), LengthText(working(2)->Length())); }},
        {"merge", [&] {
             OnModal<TIntegrateForm>([](TIntegrateForm& f) {
                 f.ShiftXEdit()->setText(QStringLiteral("10000"));
                 QTest::mouseClick(f.OkButton(), Qt::LeftButton);
                 if (f.isVisible())
                     f.reject();
             });
             // Two Yes answers queued for the merge's questions.
             messages.Answers = {TMessageAnswer::Yes, TMessageAnswer::Yes};
             Trigger("actMineIntegrate");
         }},
        {"close the merged mine", [&] {
             // One No queued for the question asked on close.
             messages.Answers = {TMessageAnswer::No};
             Trigger("actFileClose");
         }},
        {"back to the first", [&] {
             // Finds the window by the mine's new name and makes it active, so the panels must
             // switch back to it.
             for (IFrameDocument* d : frame->DocumentWindows())
                 if (dynamic_cast<TChildForm*>(d)->Mine().Name() == QStringLiteral("Северная-2"))
                     frame->ActivateDocument(d);
         }},
        {"close all", [&] {
             // One No for each of the three documents that may ask on close.
             messages.Answers = {TMessageAnswer::No, TMessageAnswer::No, TMessageAnswer::No};
             Trigger("actFileCloseAll");
         }},
    };
    for (const TCommand& c : commands) {
        SCOPED_TRACE(c.Name);
        c.Run();
        // As the event loop runs on after the command.
        QApplication::processEvents();
        ExpectPanels();
        if (c.Expect)
            c.Expect();
        // Later steps depend on earlier ones, so the run stops at the first fatal failure instead
        // of cascading errors.
        if (HasFatalFailure())
            return;
    }
    // After close all no window remains, and ExpectPanels has already required every panel to be
    // empty.
    EXPECT_EQ(frame->DocumentCount(), 0);
}
