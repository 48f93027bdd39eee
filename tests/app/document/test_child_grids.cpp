// The grids, their commands and the equipment panel in the real document
// window and frame.
#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"

#include "app/common/Application.h"
#include "app/document/ChildGrids.h"
#include "app/document/ChildUnit.h"
#include "app/frame/EquipmentPanel.h"
#include "app/frame/MainUnit.h"
#include "app/grids/GridDocument.h"
#include "app/grids/MineGrids.h"
#include "model/base/ByteStream.h"
#include "model/document/ColumnValues.h"
#include "model/files/Clipboard.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/settings/Config.h"
#include "program/DocumentHooks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Fixture giving each test a fresh main frame over a fake message service, its own config, and a
// temporary directory for any files the test writes.
class ChildGrids : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global Config is pointed at the fixture's config before the hooks are installed and
        // the frame is built, so nothing built below starts without it.
        Config = &config;
        TDocumentHookServices services;
        // Both the document services and the frame hooks share one fake message service, so the
        // Answers a test queues reach whichever side asks the question.
        services.Child.Messages = &messages;
        TFrameHooks hooks;
        hooks.Messages = &messages;
        // Every program lookup yields an empty string, whatever name is asked for.
        hooks.FindProgram = [](const QString&) { return QString(); };
        // Installing has to come before the next line, because the frame takes the hooks by move.
        InstallDocumentHooks(hooks, std::move(services));
        frame = std::make_unique<TMainForm>(std::move(hooks));
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the frame goes before Config is cleared.
        // The sort directions are reset because repeated sorts flip them (see the descending cases
        // below), so a later test starts from the default.
        frame.reset();
        Config = nullptr;
        ResetSortDirections();
    }
    // Returns null when the frame's new window is not a TChildForm; tests guard this with
    // ASSERT_TRUE.
    TChildForm* New() { return dynamic_cast<TChildForm*>(frame->NewDocumentWindow()); }
    void Run(const char* action)
    {
        // The actions are refreshed first, because Qt ignores trigger() on a disabled QAction and
        // the enabled state depends on the current document.
        frame->UpdateActions();
        frame->Action(QString::fromLatin1(action))->trigger();
    }
    // Null when the part's widget is not a TMineGrid.
    static TMineGrid* Grid(IChildGrid& part) { return qobject_cast<TMineGrid*>(part.Widget()); }

    QTemporaryDir dir;
    TConfig config{TConfigEnvironment{}};
    TFakeMessageService messages;
    // Held by pointer so TearDown can destroy the frame explicitly while config and messages are
    // still alive.
    std::unique_ptr<TMainForm> frame;
};

} // namespace

TEST_F(ChildGrids, WindowHostsTheGridsAndTheFrameCommandsReachThem)
{
    TChildForm* doc = New();
    ASSERT_TRUE(doc);
    TMineGrid* uzels = Grid(doc->NodeGrid());
    TMineGrid* branches = Grid(doc->BranchGridPart());
    ASSERT_TRUE(qobject_cast<TUzelGrid*>(uzels));
    ASSERT_TRUE(qobject_cast<TBranchGrid*>(branches));
    // Both ways of reaching the grid document must return the same object.
    EXPECT_EQ(doc->GridDocument(), ChildGridDocument(*doc));
    EXPECT_EQ(doc->NodeGridRow(), 0);

    Run("actAddUzel");
    Run("actAddUzel");
    Run("actAddBranch");
    TMine& mine = doc->Mine();
    EXPECT_EQ(mine.Uzels().Count(), 2);
    EXPECT_EQ(mine.Uzels().Last()->Number(), 2);
    EXPECT_EQ(mine.Branches().Count(), 1);
    // The node grid's current row follows the last added node: after two additions it is row 2.
    EXPECT_EQ(doc->NodeGridRow(), 2);
    EXPECT_TRUE(doc->State().SchemaBranches().Contains(mine.Branches().First()));

    // Entering 1 in column 2 and 2 in column 3 of the first working's row links it; the end node
    // is checked to be node 2.
    branches->ApplyEditText(1, 2, QStringLiteral("1"));
    branches->ApplyEditText(1, 3, QStringLiteral("2"));
    EXPECT_EQ(static_cast<TBranch*>(mine.Branches().First())->EndNode(), mine.FindUzel(2));

    // The window's sorts and the grids' add commands share the sort keys.
    doc->SortNodes(0);
    // A second sort on the same key reverses the order: with nodes 1 and 2, node 2 ends up first.
    doc->SortNodes(0);
    EXPECT_EQ(mine.Uzels().First()->Number(), 2);
    Run("actAddUzel");
    // Adding a node clears the shared node sort key to -1.
    EXPECT_EQ(doc->UzelSortKey(), -1);

    // Find, delete and the surface flag run the window's own commands.
    messages.Answers = {TMessageAnswer::Yes};
    // The delete asks a question, which the fake service answers with the queued Yes.
    Run("actDelBranch");
    EXPECT_EQ(mine.Branches().Count(), 0);
    // The current cell moves to the first node's row before the surface flag is toggled.
    uzels->MoveCurrent(1, 1);
    Run("actSurfacedUzel");
    EXPECT_TRUE(static_cast<TUzel*>(uzels->CurrentObject())->Surface());
}

TEST_F(ChildGrids, ReadFileFillsTheGridsAndThePanelFollows)
{
    TDocumentState sample;
    FillSampleMine(sample, 30);
    // Moving column 2 to position 1 before saving is what makes column 1 hold upX after reading
    // the file back, so column order goes through the file.
    sample.UzelCols.ColumnMoved(2, 1);
    const QString path = dir.filePath(QStringLiteral("sample.tnv"));
    ASSERT_TRUE(SaveToFile(sample, path, messages));

    TChildForm* doc = New();
    ASSERT_EQ(doc->OpenFile(path), TOpenResult::Read);
    TMineGrid* uzels = Grid(doc->NodeGrid());
    TMineGrid* branches = Grid(doc->BranchGridPart());
    EXPECT_EQ(uzels->RowCount(), 32);
    EXPECT_EQ(branches->RowCount(), 31);
    EXPECT_EQ(uzels->ColumnParam(1), upX);
    // The header text carries the unit on a second line after a CRLF break.
    EXPECT_EQ(uzels->HeaderText(1), QStringLiteral("Х\r\n[м]"));

    // The panel: the seam of the current working, its devices, and the seam
    // box assigns.
    branches->FocusCell(1, 1);
    // Focusing the first working selects seam 1 in the panel's box.
    EXPECT_EQ(frame->LayerBox()->currentIndex(), 1);
    EXPECT_EQ(frame->DevBox()->count(), 1);
    EXPECT_EQ(frame->EquipmentPanel()->DeviceAt(0)->GetKind(), dkGate);
    frame->LayerBox()->setCurrentIndex(0);
    // The signal is emitted by hand because setCurrentIndex alone does not emit
    // QComboBox::activated, which only fires on user choice; box index 0 assigns layer index -1.
    Q_EMIT frame->LayerBox()->activated(0);
    EXPECT_EQ(static_cast<TBranch*>(branches->CurrentObject())->LayerIndex(), -1);

    doc->ForceClose();
    QApplication::processEvents();
    // The checks follow two passes of the event loop, which the forced close needs before the
    // frame sees no documents.
    QApplication::processEvents();
    EXPECT_EQ(frame->DocumentCount(), 0);
    // With no document open, the panel's boxes are emptied and the seam box is disabled.
    EXPECT_FALSE(frame->LayerBox()->isEnabled());
    EXPECT_EQ(frame->LayerBox()->count(), 0);
    EXPECT_EQ(frame->DevBox()->count(), 0);
}

// The program's window enables the panel while its page has rows: workings
// on the topology page, results on the other.
TEST_F(ChildGrids, PanelFollowsTheRowsOfTheShownPage)
{
    TChildForm* doc = New();
    ASSERT_TRUE(doc);
    // One step of a cumulative script: the action, and whether the panel should then be enabled.
    struct TStep {
        const char* What;
        std::function<void()> Do;
        bool Enabled;
    };
    // Steps run in order and build on each other: the last one adds a node with no workings, so
    // filtering to its incident workings leaves the topology page without rows.
    const TStep steps[] = {
        {"new", [] {}, false},
        {"a working", [this] { Run("actAddBranch"); }, true},
        {"results page", [doc] { doc->TabSet()->setCurrentIndex(1); }, false},
        {"topology page", [doc] { doc->TabSet()->setCurrentIndex(0); }, true},
        {"incident workings of a lone node",
         [this, doc] {
             Run("actAddUzel");
             doc->SetBranchFilter(TBranchFilter::Incident);
         },
         false},
    };
    for (const TStep& step : steps) {
        step.Do();
        // Only direct children of the right panel are checked, and menus are left out.
        for (QWidget* w : frame->RightPanel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QMenu*>(w))
                EXPECT_EQ(w->isEnabled(), step.Enabled) << step.What << " " << w->objectName().toStdString();
    }
}

// The results page comes on screen when its tab is chosen, with the
// washer side as the frame's toggle left it before, and all its columns.
TEST_F(ChildGrids, ResultsPageKeepsTheWasherToggleMadeBeforeItShowed)
{
    // The frame is shown because isVisible() is false for every widget of a hidden window.
    frame->show();
    TChildForm* doc = New();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->WashersGridVisible());
    // The washer grid is hidden before the results page has ever been shown.
    doc->ToggleWashersGrid();
    EXPECT_FALSE(doc->WashersGridVisible());
    doc->TabSet()->setCurrentIndex(1);
    auto* hydro = doc->findChild<QTableView*>(QStringLiteral("HydroBranchGrid"));
    auto* washers = doc->findChild<QTableView*>(QStringLiteral("WashersGrid"));
    ASSERT_TRUE(hydro && washers);
    EXPECT_TRUE(hydro->isVisible());
    EXPECT_FALSE(washers->isVisible());
    // The results grid shows one model column for each column in the document state.
    EXPECT_EQ(hydro->model()->columnCount(), doc->State().HydroBranchCols.Count());
    doc->ToggleWashersGrid();
    EXPECT_TRUE(washers->isVisible());
    EXPECT_TRUE(doc->WashersGridVisible());
}

// Every sort of the frame runs the window's own command on its grids.
TEST_F(ChildGrids, FrameSortsReachTheWindowsGrids)
{
    TChildForm* doc = New();
    TMine& mine = doc->Mine();
    for (int i = 1; i <= 3; ++i) {
        auto* node = new TUzel(&mine, i);
        node->SetX(10 * (4 - i)); // 30, 20, 10
        node->SetY(10 * i);       // 10, 20, 30
    }
    // Working 1 runs from node 1 to node 2, working 2 from node 3 to node 1.
    new TBranch(&mine, 1, 1, 2);
    new TBranch(&mine, 2, 3, 1);
    // Objects created directly on the mine reach the grids only after this refresh.
    doc->RefreshAfterLoad();
    struct TCase {
        const char* Action;
        bool Nodes;
        int First;
    };
    // Traced: X is 30, 20, 10 for nodes 1 to 3, so ascending puts node 3 first and the repeat puts
    // node 1 first. Y ascending starts at node 1. By begin node, working 1 (begins at 1) leads,
    // then the repeat puts working 2 (begins at 3) first.
    const TCase cases[] = {
        {"actUzelsByX", true, 3},         {"actUzelsByX", true, 1}, // again: descending
        {"actUzelsByY", true, 1},         {"actUzelsByNums", true, 1},
        {"actBranchesBySUzels", false, 1}, {"actBranchesBySUzels", false, 2},
    };
    for (const TCase& c : cases) {
        Run(c.Action);
        const int first = c.Nodes ? mine.Uzels().First()->Number() : mine.Branches().First()->Number();
        EXPECT_EQ(first, c.First) << c.Action;
    }
}

// A click on a header runs the frame's sort action that carries the
// column's kind, for every kind of both grids; a header without one sorts
// nothing.
TEST_F(ChildGrids, EveryHeaderSortsByItsColumn)
{
    frame->show();
    TChildForm* doc = New();
    // The window is maximized so the header sections get a real layout to click on.
    doc->showMaximized();
    TMine& mine = doc->Mine();
    const double coords[][3] = {{30, 5, -2}, {10, 40, 7}, {20, 15, 1}, {-5, 25, 3}};
    for (int i = 0; i < 4; ++i) {
        // Nodes are numbered 4, 3, 2, 1 in creation order, so the list starts out of numeric
        // order.
        auto* node = new TUzel(&mine, 4 - i);
        node->SetX(coords[i][0]);
        node->SetY(coords[i][1]);
        node->SetZ(coords[i][2]);
    }
    struct TSpec {
        int number, begin, end;
        const char* remark;
        int diameter, wall;
        double koef;
    };
    // Working 7 has zero diameter, so it gets no fire pipe and exercises the missing-pipe
    // ordering.
    const TSpec specs[] = {{5, 2, 3, "b", 108, 5, 2.5}, {9, 4, 1, "c", 159, 4, 1.5}, {7, 3, 2, "a", 0, 0, 0},
                           {6, 1, 4, "d", 219, 6, 0.5}};
    for (const TSpec& s : specs) {
        auto* w = new TBranch(&mine, s.number, s.begin, s.end);
        w->SetRemark(QString::fromLatin1(s.remark));
        TWaterPipe* fire = w->Pipes().Water(pkFire);
        if (s.diameter) {
            fire->SetWall(s.wall);
            fire->SetDiameter(s.diameter);
            fire->SetKoefR(s.koef);
            fire->SetPresent(true);
        }
    }
    doc->RefreshAfterLoad();
    QApplication::processEvents();

    auto clickHeader = [](TMineGrid* grid, int kind) {
        // The kind's column is 1-based, so col - 1 is the model and header section; the section is
        // scrolled into view, then clicked 4 pixels inside its left edge at half the header
        // height.
        const int col = grid->ColumnOfParam(kind);
        grid->scrollTo(grid->model()->index(0, col - 1));
        QHeaderView* h = grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col - 1) + 4, h->height() / 2));
    };
    auto order = [](const TMineObjectList& list) {
        // Copies the pointer order so it can be compared after a click.
        std::vector<TMineObject*> out(list.begin(), list.end());
        return out;
    };

    TMineGrid* uzels = Grid(doc->NodeGrid());
    for (int k = 0; k < upCount; ++k) {
        SCOPED_TRACE(k);
        const TUzelColumn& c = UzelColumn(TUzelParam(k));
        // Every node column kind has a sort action in the frame.
        ASSERT_TRUE(frame->ColumnSortAction(TColumnGroup::Uzel, k));
        // From another column's order: ascending.
        Run(k == upX ? "actUzelsByY" : "actUzelsByX");
        clickHeader(uzels, k);
        // Ascending means each adjacent pair is non-decreasing in the column's value.
        for (int i = 1; i < mine.Uzels().Count(); ++i)
            EXPECT_LE(c.Value(*mine.Uzels()[i - 1]), c.Value(*mine.Uzels()[i])) << i;
    }

    TMineGrid* branches = Grid(doc->BranchGridPart());
    int sorts = 0;
    for (int k = 0; k < bpCount; ++k) {
        SCOPED_TRACE(k);
        const TBranchColumn& c = BranchColumn(TBranchParam(k));
        QAction* action = frame->ColumnSortAction(TColumnGroup::Branch, k);
        // A branch column has a frame action exactly when its SortKey is not negative.
        EXPECT_EQ(action != nullptr, c.SortKey >= 0);
        // The list is first sorted by a different key, length or, for the length column, angle, so
        // the click must produce a change.
        Run(k == bpL ? "actBranchesByAngle" : "actBranchesByLength");
        const auto before = order(mine.Branches());
        clickHeader(branches, k);
        if (!action) {
            // A column without an action leaves the workings in the order they had before.
            EXPECT_EQ(order(mine.Branches()), before);
            continue;
        }
        ++sorts;
        // The action's data carries the column kind it sorts by.
        EXPECT_EQ(action->data().toInt(), k);
        for (int i = 1; i < mine.Branches().Count(); ++i) {
            const TBranch& a = *mine.Branches()[i - 1];
            const TBranch& b = *mine.Branches()[i];
            if (c.Cell == TBranchCell::Text) {
                EXPECT_LE(QString::compare(c.Text(a), c.Text(b)), 0) << i;
                continue;
            }
            // Presence of the first pipe of each working decides the order on fire-pipe columns
            // before their values do.
            const bool la = PipeExists(a.Pipes()[0]), lb = PipeExists(b.Pipes()[0]);
            if (c.Cell == TBranchCell::FirePipe && la != lb)
                EXPECT_FALSE(la) << i; // the workings without the pipe first
            else
                EXPECT_LE(c.Value(a), c.Value(b)) << i;
        }
    }
    // Exactly nine branch column kinds are sortable.
    EXPECT_EQ(sorts, 9);
}

TEST_F(ChildGrids, CopyAndPasteBetweenDocuments)
{
    frame->show();
    const QString path = dir.filePath(QStringLiteral("a.tnv"));
    ASSERT_TRUE(WriteSampleMine(path, 10));
    frame->OpenFiles({path});
    auto* source = dynamic_cast<TChildForm*>(frame->GetActiveChild());
    ASSERT_TRUE(source);
    source->SetActiveGrid(TDocumentGrid::Branches);
    Grid(source->BranchGridPart())->FocusCell(3, 1); // selects working 3
    frame->UpdateActions();
    // The copy command's text counts the selected workings, here one.
    EXPECT_EQ(frame->Action("actCopyToClipboard")->text(), QStringLiteral("&Копировать ветви (1)"));
    frame->Action("actCopyToClipboard")->trigger();
    ASSERT_EQ(ClipboardPasteFormat(), TClipboardFormat::Branches);

    TChildForm* target = New();
    frame->UpdateActions();
    Run("actPasteFromClipboard");
    ASSERT_EQ(target->BranchCount(), 1);
    TBranch* pasted = target->Mine().Branches()[0];
    EXPECT_EQ(pasted->Number(), 3);
    EXPECT_EQ(pasted->LayerIndex(), -1); // the seam belonged to the source mine
    EXPECT_TRUE(pasted->Selected());
    EXPECT_EQ(target->State().SchemaBranches().Count(), 1);
    EXPECT_EQ(target->ShownBranchCount(), 1);
    // The pasted working becomes the current row of the branch grid.
    EXPECT_EQ(target->BranchGridRow(), 1);
    EXPECT_TRUE(target->Modified());

    // Two workings pasted again: both stay selected, the last is current.
    source->SetActiveGrid(TDocumentGrid::Branches);
    // Clearing the branch selection leaves only working 4 and working 6 to copy.
    source->Mine().Selection().RemoveClass<TBranch>();
    source->Mine().FindBranch(4)->SetSelected(true);
    source->Mine().FindBranch(6)->SetSelected(true);
    source->CopyToClipboard();
    frame->ActivateDocument(target);
    target->PasteFromClipboard();
    ASSERT_EQ(target->BranchCount(), 3);
    // A new paste deselects what the earlier paste had selected.
    EXPECT_FALSE(pasted->Selected());
    for (int i : {1, 2})
        EXPECT_TRUE(target->Mine().Branches()[i]->Selected()) << i;
    // Of the two pasted workings, the last, in row 3, becomes current.
    EXPECT_EQ(target->BranchGridRow(), 3);

    // Cut of the current working of a node's list of workings.
    source->Mine().Selection().RemoveClass<TBranch>();
    source->SetBranchFilter(TBranchFilter::Incident);
    ASSERT_EQ(source->ShownBranchCount(), 1); // node 1 has working 1
    frame->ActivateDocument(source);
    source->SetActiveGrid(TDocumentGrid::Branches);
    // The cut removes working 1 from the mine and from the schema branches, leaving 9, and the
    // incident list empties.
    source->CutToClipboard();
    EXPECT_EQ(source->BranchCount(), 9);
    EXPECT_EQ(source->ShownBranchCount(), 0);
    EXPECT_EQ(source->State().SchemaBranches().Count(), 9);

    // A block that announces more workings than it holds: the error box,
    // and the grid shows what the mine has.
    auto* mime = new QMimeData;
    TByteWriter block;
    // The block announces a million workings but carries no data for any of them.
    block.WriteI32(1000000);
    mime->setData(BranchesMimeType(), block.Data());
    QGuiApplication::clipboard()->setMimeData(mime);
    QStringList reported;
    // The reporter collects the error text, so the test can count one report without a dialog.
    SetExceptionReporter([&](const QString& text) { reported << text; });
    frame->ActivateDocument(target);
    target->PasteFromClipboard();
    // The reporter is cleared so later failures are not sent to a lambda whose captures have gone
    // out of scope.
    SetExceptionReporter({});
    EXPECT_EQ(reported.size(), 1);
    // The failed paste leaves the three existing workings in place and shown.
    EXPECT_EQ(target->BranchCount(), 3);
    EXPECT_EQ(target->ShownBranchCount(), 3);
}

TEST_F(ChildGrids, GridPopupOffersTheItemsOfItsGrid)
{
    TChildForm* doc = New();
    Run("actAddUzel");
    QStringList seen;
    auto grab = [&seen] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    seen << a->objectName();
            menu->close();
        }
    };
    // The grab is scheduled before the call so it can read and close the popup while ShowGridMenu
    // is still showing it.
    QTimer::singleShot(50, grab);
    ChildGridDocument(*doc)->ShowGridMenu(TGridKind::Uzels, QPoint(10, 10));
    // Separators are skipped, and item order matters in the comparison.
    EXPECT_EQ(seen, (QStringList{"actAddUzel", "actDelUzel", "actSurfacedUzel", "actTransform", "actShowOnSchema"}));
    seen.clear();
    QTimer::singleShot(50, grab);
    ChildGridDocument(*doc)->ShowGridMenu(TGridKind::Branches, QPoint(10, 10));
    EXPECT_EQ(seen, (QStringList{"actAddBranch", "actDelBranch", "actBranchGrid", "actEditPipe", "actEditLayers",
                                 "actShowOnSchema"}));
}
