/*
 * Exercises the document's edit commands through the grid fixture: sorting by column, cut and
 * paste through the clipboard, adding and deleting nodes and workings, and going to an object
 * through the find dialog. Most tests build the fixture's sample mine with Sample() and run a
 * command on the document D through free functions such as SortUzels, CutSelection or DeleteUzel.
 * They then check the order of objects by number, grid row counts, the current object and the
 * texts the fake message box was asked. Answers for the box are queued in D->Box.Answers before
 * the command that asks, and the one-row surplus in RowCount reflects a row the grid keeps beyond
 * its objects.
 */
#include "tests/app/support/GridTestSupport.h"
#include "tests/app/support/ModalSupport.h"

#include "app/common/Application.h"
#include "app/dialogs/FindDialog.h"
#include "app/frame/MainUnit.h"
#include "model/base/ByteStream.h"
#include "model/files/Clipboard.h"
#include "model/mine/Device.h"
#include "tests/support/FakeMessageService.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Gives the objects' numbers in list order, so an order can be compared with a plain vector
// literal; an empty list gives an empty vector.
std::vector<int> Numbers(const TMineObjectList& list)
{
    std::vector<int> n;
    for (const TMineObject* o : list)
        n.push_back(o->Number());
    return n;
}

} // namespace

using EditCommands = GridFixture;

TEST_F(EditCommands, SortsToggleKeepTheCurrentObjectAndTheSelection)
{
    Sample();
    D->UGrid->MoveCurrent(2, 1);
    TMineObject* current = D->UGrid->CurrentObject();
    Mine().FindUzel(4)->SetSelected(true);
    // The first sort by a key is ascending; the second sort by the same key reverses it, and the
    // third goes back to ascending.
    SortUzels(*D, 1);
    EXPECT_EQ(Numbers(Mine().Uzels()), (std::vector<int>{1, 2, 3, 4}));
    SortUzels(*D, 1);
    EXPECT_EQ(Numbers(Mine().Uzels()), (std::vector<int>{4, 3, 2, 1}));
    // Re-ordering keeps the current object and the selection flag on the same objects, not on the
    // same rows.
    EXPECT_EQ(D->UGrid->CurrentObject(), current);
    EXPECT_TRUE(Mine().FindUzel(4)->Selected());
    SortUzels(*D, 1);
    EXPECT_EQ(Numbers(Mine().Uzels()), (std::vector<int>{1, 2, 3, 4}));
    // This fourth sort leaves key 1 descending, so the switch to key 2 shows that a new key starts
    // ascending rather than taking over the direction.
    SortUzels(*D, 1);
    SortUzels(*D, 2); // another key: ascending
    EXPECT_EQ(D->UzelSortKey(), 2);
    EXPECT_FALSE(Mine().Uzels().Desc());
    // A sort counts as a change to the document.
    EXPECT_TRUE(D->Doc.Modified());

    SortBranches(*D, 0);
    // Two sorts by key 0 leave the workings descending: 3, 2, 1.
    SortBranches(*D, 0);
    EXPECT_EQ(Numbers(Mine().Branches()), (std::vector<int>{3, 2, 1}));
}

TEST_F(EditCommands, CutCaptionsAndOneUpdateOfTheViews)
{
    // The frame gets its own fake box; FindProgram returning an empty string keeps it from finding
    // outside programs.
    TFakeMessageService frameBox;
    TFrameHooks hooks;
    hooks.Messages = &frameBox;
    hooks.FindProgram = [](const QString&) { return QString(); };
    TMainForm frame(hooks);
    auto* doc = new TGridTestDocument;
    frame.AddDocument(doc);
    TMine& mine = doc->Doc.Mine();
    // Five nodes at x = 10..50 joined in a chain by four workings i to i+1, all put on the schema
    // so the cut can be checked there too.
    for (int i = 1; i <= 5; ++i)
        GridNode(mine, i, 10.0 * i, 0);
    for (int i = 1; i <= 4; ++i) {
        auto* w = new TBranch(&mine, i, i, i + 1);
        doc->Doc.SetBranchOnSchema(true, w, false);
    }
    doc->Refill();
    for (int n : {1, 2, 4})
        mine.FindBranch(n)->SetSelected(true);
    // The focused grid decides which kind of object the clipboard captions name and count: three
    // selected workings give "(3)".
    doc->FocusedGrid = doc->BGrid;
    frame.UpdateActions();
    QAction* cut = frame.Action(QStringLiteral("actCutToClipboard"));
    QAction* copy = frame.Action(QStringLiteral("actCopyToClipboard"));
    EXPECT_EQ(copy->text(), QStringLiteral("&Копировать ветви (3)"));
    EXPECT_EQ(cut->text(), QStringLiteral("&Вырезать ветви (3)"));
    EXPECT_EQ(cut->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));

    int removals = 0;
    // Counting rowsRemoved shows that the three removed workings reach the grid as one removal,
    // not one per row.
    QObject::connect(doc->BGrid->model(), &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    doc->Redraws = 0;
    cut->trigger();
    EXPECT_EQ(Numbers(mine.Branches()), (std::vector<int>{3}));
    EXPECT_EQ(Numbers(doc->Doc.SchemaBranches()), (std::vector<int>{3}));
    // A cut does not redraw the document; it measures the schema again once and makes no plain
    // schema update.
    EXPECT_EQ(doc->Redraws, 0);
    // Objects went: the schema measures itself again.
    EXPECT_EQ(doc->SchemaRemeasures, 1);
    EXPECT_EQ(doc->SchemaUpdates, 0);
    EXPECT_EQ(removals, 1);
    // One working is left, and the grid shows one row more than its objects, hence 2.
    EXPECT_EQ(doc->BGrid->RowCount(), 2);
    EXPECT_EQ(ClipboardPasteFormat(), TClipboardFormat::Branches);

    // Pasted workings go on the schema without seam or plan position and
    // stay selected; the last becomes current.
    new TLayer(&mine);
    // Only working 3, which stays, gets a seam; the pasted ones must still arrive with none.
    mine.FindBranch(3)->SetLayerIndex(0);
    // Clearing the selection first shows that it is the paste that selects the pasted workings.
    mine.Selection().RemoveClass<TBranch>();
    doc->Redraws = 0;
    frame.UpdateActions();
    QAction* paste = frame.Action(QStringLiteral("actPasteFromClipboard"));
    EXPECT_EQ(paste->text(), QStringLiteral("В&ставить ветви"));
    paste->trigger();
    // Pasted workings go after those already there, in the order they were cut: 1, 2, 4.
    ASSERT_EQ(Numbers(mine.Branches()), (std::vector<int>{3, 1, 2, 4}));
    for (int i = 1; i < 4; ++i) {
        TBranch* w = mine.Branches()[i];
        EXPECT_EQ(w->LayerIndex(), -1);
        EXPECT_EQ(w->PLFIndex(), -1);
        EXPECT_TRUE(w->Selected());
        EXPECT_TRUE(doc->Doc.SchemaBranches().Contains(w));
    }
    EXPECT_EQ(doc->Redraws, 0);
    // Row 4 holds the last of the four workings, the last one pasted.
    EXPECT_EQ(doc->BGrid->Row(), 4);
    // Working 4 again ends at node 5, so pasted workings join the existing nodes.
    EXPECT_EQ(mine.FindBranch(4)->EndNode(), mine.FindUzel(5));
}

TEST_F(EditCommands, SortingKeepsATypedValueOnItsObject)
{
    Sample();
    Show();
    TMineGrid* u = D->UGrid;
    u->setFocus();
    u->MoveCurrent(2, 2);
    Type(QStringLiteral("500"));
    ASSERT_TRUE(u->Editing());
    // Sorting ends the open edit and commits the typed 500 to node 2 first, so node 2 sorts last
    // by key 1 and the current row follows it.
    SortUzels(*D, 1);
    EXPECT_FALSE(u->Editing());
    EXPECT_DOUBLE_EQ(Mine().FindUzel(2)->GetX(), 500);
    EXPECT_EQ(Numbers(Mine().Uzels()), (std::vector<int>{1, 3, 4, 2}));
    EXPECT_EQ(u->CurrentObject(), Mine().FindUzel(2));
}

TEST_F(EditCommands, CutAndPasteKeepTheShownWorkingsOnTheCurrentNode)
{
    Sample();
    D->UGrid->MoveCurrent(2, 1);
    // With the incident filter the workings grid shows only the workings of the current node, here
    // two for node 2.
    D->SetBranchFilter(TBranchFilter::Incident);
    ASSERT_EQ(D->Incident.Count(), 2);
    D->FocusedGrid = D->UGrid;
    D->Events.clear();
    CutSelection(*D);
    EXPECT_EQ(Numbers(Mine().Uzels()), (std::vector<int>{1, 3, 4}));
    // After the cut the current row lands on node 3, which took node 2's place, and the incident
    // list follows it.
    ASSERT_EQ(D->UGrid->CurrentObject(), Mine().FindUzel(3));
    EXPECT_EQ(Numbers(D->Incident), (std::vector<int>{2, 3}));
    EXPECT_EQ(D->BGrid->RowCount(), 3);
    EXPECT_TRUE(D->Events.contains("EquipmentPanel"));

    // A block announcing two nodes with one record: the one read stays, is
    // shown as the current row with its workings, and the error goes on.
    QByteArray block = QGuiApplication::clipboard()->mimeData()->data(UzelsMimeType());
    // The block's first four bytes hold the object count; writing 2 over them announces two nodes
    // while only one record follows.
    TByteWriter count;
    count.WriteI32(2);
    block.replace(0, 4, count.Data());
    auto* mime = new QMimeData;
    mime->setData(UzelsMimeType(), block);
    QGuiApplication::clipboard()->setMimeData(mime);
    D->Events.clear();
    // The error box tells it in the user's language.
    try {
        PasteObjects(*D);
        ADD_FAILURE() << "the damaged block was pasted whole";
    } catch (const EReadError&) {
        EXPECT_EQ(CurrentExceptionText(), QStringLiteral("Ошибка чтения потока"));
    }
    // The one node read is kept and added at the end before the read error escapes.
    EXPECT_EQ(Numbers(Mine().Uzels()), (std::vector<int>{1, 3, 4, 2}));
    // Four nodes plus the grid's extra row give 5.
    EXPECT_EQ(D->UGrid->RowCount(), 5);
    EXPECT_EQ(D->UGrid->CurrentObject(), Mine().Uzels().Last());
    // Node 2 is current again and its workings 1 and 2, left by the cut, are shown.
    EXPECT_EQ(Numbers(D->Incident), (std::vector<int>{1, 2}));
    EXPECT_TRUE(D->Events.contains("EquipmentPanel"));
    EXPECT_TRUE(D->Events.contains("Views3D"));
}

TEST_F(EditCommands, NewNodeTakesTheFirstNumberFreeAmongNodesAndDevices)
{
    Sample();
    Show();
    auto* w = Mine().FindBranch(2);
    // Number 5 is taken by a device, so with nodes 1 to 4 the new node gets 6.
    CreateDevice(w, w->Pipes().Water(pkFire), dkGate)->SetNumber(5);
    D->SetNodeFilter(TNodeFilter::Surface);
    D->BGrid->setFocus();
    ASSERT_EQ(D->FocusedGrid, D->BGrid);
    AddUzel(*D);
    EXPECT_EQ(Mine().Uzels().Last()->Number(), 6);
    // Adding a node shows all nodes again, moves focus to the node grid, puts the new node current
    // in row 5 and drops the sort key.
    EXPECT_EQ(D->NodeFilter(), TNodeFilter::All);
    EXPECT_EQ(D->UGrid->Row(), 5);
    EXPECT_EQ(D->FocusedGrid, D->UGrid);
    EXPECT_EQ(D->UzelSortKey(), -1);
}

TEST_F(EditCommands, DeletingANodeWithWorkings)
{
    const QString question = QStringLiteral(
        "Узел №2 имеет инцидентные выработки в количестве 2.\r\n"
        "Вы можете удалить только узел либо всю \"связку\" целиком\r\n\r\n"
        "Да\t- удалить только узел\r\nНет\t- удалить узел и связанные с ним выработки\r\n"
        "Отмена\t- закрытие окна без удаления");
    struct Case {
        TMessageAnswer answer;
        std::vector<int> nodes, workings;
    };
    // Cancel deletes nothing; Yes deletes only node 2; No also deletes its two incident workings 1
    // and 2.
    for (const Case& c : {Case{TMessageAnswer::Cancel, {1, 2, 3, 4}, {1, 2, 3}},
                          Case{TMessageAnswer::Yes, {1, 3, 4}, {1, 2, 3}},
                          Case{TMessageAnswer::No, {1, 3, 4}, {3}}}) {
        // Each case starts from a fresh document so the cases don't see each other's deletions.
        D = std::make_unique<TGridTestDocument>();
        Sample();
        for (TMineObject* w : Mine().Branches())
            D->Doc.SetBranchOnSchema(true, static_cast<TBranch*>(w), false);
        D->UGrid->MoveCurrent(2, 1);
        D->Box.Answers = {c.answer};
        DeleteUzel(*D);
        // Each delete asks exactly one question, with Yes, No and Cancel buttons.
        ASSERT_EQ(D->Box.Asked.size(), 1);
        EXPECT_EQ(D->Box.Asked[0].Text, question);
        EXPECT_EQ(D->Box.Asked[0].Caption, QStringLiteral("Подтверждение"));
        EXPECT_EQ(D->Box.Asked[0].Buttons, TMessageButtons::YesNoCancel);
        EXPECT_EQ(Numbers(Mine().Uzels()), c.nodes);
        EXPECT_EQ(Numbers(Mine().Branches()), c.workings);
        EXPECT_EQ(Numbers(D->Doc.SchemaBranches()), c.workings);
        EXPECT_EQ(D->UGrid->RowCount(), int(c.nodes.size()) + 1);
        EXPECT_EQ(D->BGrid->RowCount(), int(c.workings.size()) + 1);
    }
    // Yes kept the workings naming the number: now unlinked.
    // A node without workings asks Yes or No; a working from a node to
    // itself goes once.
    D = std::make_unique<TGridTestDocument>();
    GridNode(Mine(), 8, 0, 0);
    D->Refill();
    // Nothing is queued for the box here, and the node is still there afterwards.
    DeleteUzel(*D);
    EXPECT_EQ(D->Box.Texts(), QStringList{"Узел №8 не имеет инцидентных выработок.\r\nУдалить узел?"});
    EXPECT_EQ(Mine().Uzels().Count(), 1);
    new TBranch(&Mine(), 1, 8, 8);
    D->Refill();
    D->Box.Answers = {TMessageAnswer::No};
    DeleteUzel(*D);
    EXPECT_EQ(Mine().Uzels().Count(), 0);
    // The working from node 8 to itself is incident twice but deleted once, leaving no workings.
    EXPECT_EQ(Mine().Branches().Count(), 0);
}

TEST_F(EditCommands, AddingAndDeletingWorkings)
{
    Sample();
    // Lengths 100, 100, 104.4: descending by length puts working 2 last.
    SortBranches(*D, 3);
    SortBranches(*D, 3);
    EXPECT_EQ(Numbers(Mine().Branches()).front(), 3);
    new TLayer(&Mine());
    // New workings take seam 0 as their default and no plan position.
    D->DefaultLayer() = 0;
    D->DefaultPLF() = -1;
    AddBranch(*D);
    TBranch* added = static_cast<TBranch*>(Mine().Branches().Last());
    EXPECT_EQ(added->Number(), Numbers(Mine().Branches())[2] + 1);
    EXPECT_EQ(added->LayerIndex(), 0);
    EXPECT_EQ(added->BeginNumber(), 0);
    // Adding a working drops the sort key, redraws once, starts with begin number 0 and becomes
    // current in row 4.
    EXPECT_EQ(D->BranchSortKey(), -1);
    EXPECT_EQ(D->Redraws, 1);
    EXPECT_EQ(D->BGrid->Row(), 4);

    // No keeps the working; the question names its number.
    D->Box.Answers = {TMessageAnswer::No};
    DeleteBranch(*D);
    EXPECT_EQ(D->Box.Texts().last(), QStringLiteral("Удалить выработку №%1?").arg(added->Number()));
    EXPECT_EQ(Mine().Branches().Count(), 4);
    // Each Yes deletes the current working, until none are left.
    for (int left = 3; left >= 0; --left) {
        D->Box.Answers = {TMessageAnswer::Yes};
        DeleteBranch(*D);
        EXPECT_EQ(Mine().Branches().Count(), left);
    }
    // With no workings left the grid still has two rows.
    EXPECT_EQ(D->BGrid->RowCount(), 2);
    // Deleting the working the pipe editor was open on closes the editor.
    EXPECT_TRUE(D->Events.contains("ClosePipeEditor"));
    // Deleting from the incident list leaves nothing behind in it.
}

TEST_F(EditCommands, DeletedWorkingLeavesTheIncidentList)
{
    Sample();
    D->UGrid->MoveCurrent(2, 1);
    D->SetBranchFilter(TBranchFilter::Incident);
    ASSERT_EQ(D->BGrid->ObjectCount(), 2);
    // Row 1 of the incident list holds working 1, which gets deleted.
    D->BGrid->MoveCurrent(1, 1);
    D->Box.Answers = {TMessageAnswer::Yes};
    DeleteBranch(*D);
    EXPECT_EQ(D->Incident.Count(), 1);
    EXPECT_EQ(D->BGrid->RowCount(), 2);
    // Only working 2 is left in the incident list, and it is shown in row 1.
    EXPECT_EQ(D->BGrid->CellText(1, 1), QStringLiteral("2"));
}

TEST_F(EditCommands, FindGoesToTheObject)
{
    Sample();
    Show();
    Mine().FindBranch(3)->SetRemark(QStringLiteral("Конвейерный штрек"));
    D->UGrid->MoveCurrent(1, 1);
    D->SetBranchFilter(TBranchFilter::Incident);
    OnModal<TGotoForm>([](TGotoForm& f) {
        f.KindBox()->setCurrentIndex(TGotoForm::gkBranch);
        f.FillLists(TGotoForm::gkBranch);
        // Typing "Кон" character by character completes the name box to the remark and switches
        // the dialog to searching by name.
        for (const QChar c : QStringLiteral("Кон"))
            QTest::sendKeyEvent(QTest::Click, f.NameBox()->Edit(), Qt::Key_unknown, QString(c), {});
        EXPECT_TRUE(f.NameRadio()->isChecked());
        EXPECT_EQ(f.NameBox()->Text(), QStringLiteral("Конвейерный штрек"));
        f.OkButton()->click();
    });
    FindObject(*D);
    // Working 3 is not incident to node 1, so going to it shows all workings again.
    EXPECT_EQ(D->BranchFilter(), TBranchFilter::All);
    EXPECT_EQ(D->BGrid->CurrentObject(), Mine().FindBranch(3));
    EXPECT_TRUE(Mine().FindBranch(3)->Selected());

    OnModal<TGotoForm>([](TGotoForm& f) {
        // The dialog keeps its kind between runs; the last test step frees it.
        EXPECT_EQ(f.KindBox()->currentIndex(), TGotoForm::gkBranch);
        f.KindBox()->setCurrentIndex(TGotoForm::gkUzel);
        f.FillLists(TGotoForm::gkUzel);
        QTest::keyClicks(f.NumBox()->Edit(), QStringLiteral("4"));
        QTest::keyClick(f.NumBox()->Edit(), Qt::Key_Return);
    });
    FindObject(*D);
    EXPECT_EQ(D->UGrid->CurrentObject(), Mine().FindUzel(4));
    // Finding an object asks nothing.
    EXPECT_TRUE(D->Box.Asked.isEmpty());
    FreeGotoForm();
}
