// "Объединить шахты..." with real document windows: the refusals, the
// dialog's lists and checks under scripted boxes, and the new document.
#include "editors/operations/IntegrateUnit.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/editors/support/EditorsFrame.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/TypedNumbers.h"

#include "app/document/ChildUnit.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainUnit.h"
#include "app/grids/MineGrids.h"
#include "editors/EditorsLibrary.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/settings/Config.h"
#include "program/DocumentHooks.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Every message box the integrate operation shows is expected to carry this caption; the refusal,
// checks-of-OK and zero-shift tests compare it on each recorded message.
const QString Caption = QStringLiteral("Тарнувель");
// The refusal shown both with no document open and with only one, so the first test expects it
// twice.
const QString TooFew = QStringLiteral("Для объединения шахт необходимо открыть не менее двух файлов");
// One shared text for every unreadable or out-of-range number, whether it is in a shift edit or a
// numbering start edit.
const QString Invalid = QStringLiteral("Неверно указано число");

// Nodes First..Last at X = 10 n, Y = -n, workings between neighbours, the
// given surface nodes and fire-pipe devices on the first working.
void Fill(TMine& mine, int first, int last, const std::vector<int>& surface, const std::vector<int>& devices)
{
    // Node n sits at (10 n, -n), so node 1 is at (10, -1) and node 3 at (30, -3); the reference
    // edits and the merged coordinates are checked against these values.
    for (int n = first; n <= last; ++n) {
        auto* u = new TUzel(&mine, n);
        u->SetX(n * 10);
        u->SetY(-n);
    }
    for (int n = first; n < last; ++n)
        new TBranch(&mine, n, n, n + 1);
    for (int n : surface)
        mine.FindUzel(n)->SetSurface(true);
    // Devices always go on the first working in the mine's list. The cast is made even when no
    // devices are given.
    auto* w = static_cast<TBranch*>(mine.Branches().First());
    for (int n : devices)
        (new TGate(w, w->Pipes()[pkFire]))->SetNumber(n);
}

// Each test gets a shown main frame and a fresh fake message service that records every box and
// supplies scripted answers.
class Integrate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Russian locale makes the comma the decimal separator, which every expected string
        // such as "10,0" or "-250,5" relies on.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The global Config points at this fixture's config for the whole test. TearDown clears it
        // only after the frame is gone.
        Config = &config;
        frame = MakeEditorsFrame(messages, editors);
        frame->resize(1100, 760);
        frame->show();
        // An ASSERT in SetUp stops the test when the frame never becomes exposed, so no test runs
        // against a hidden window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        frame.reset();
        Config = nullptr;
        QLocale::setDefault(QLocale::c());
    }
    TChildForm* NewDoc(const QString& name)
    {
        // The frame hands back an interface pointer; the tests need the child form's own members,
        // such as Mine and FrameState.
        auto* doc = dynamic_cast<TChildForm*>(frame->NewDocumentWindow());
        doc->Mine().SetName(name);
        return doc;
    }
    // Base "Северная" with nodes 1..100, surface nodes 3 and 1, devices up
    // to 120; joined "Южная" with nodes 1..50, surface node 2, devices 51..60.
    void TwoMines(bool joinedSurface = true)
    {
        // The joined document is created first and the base second, but the base is still
        // activated explicitly at the end.
        joined = NewDoc(QStringLiteral("Южная"));
        Fill(joined->Mine(), 1, 50, joinedSurface ? std::vector<int>{2} : std::vector<int>{},
             {51, 52, 53, 54, 55, 56, 57, 58, 59, 60});
        joined->Mine().SetDescription(QStringLiteral("вторая"));
        base = NewDoc(QStringLiteral("Северная"));
        // Surface nodes are given as {3, 1} to show that the dialog lists them in ascending order.
        // The devices go up to 120, above the highest node number of 100.
        Fill(base->Mine(), 1, 100, {3, 1}, {101, 120, 110});
        // Both documents are refreshed as after a load and marked unmodified, so the merge test
        // can prove the sources were left untouched.
        for (TChildForm* doc : {base, joined}) {
            doc->RefreshAfterLoad();
            doc->Mine().SetModified(false, 0);
            doc->SetModified(false);
        }
        // MineIntegrate and the action treat the active document as the base.
        frame->ActivateDocument(base);
    }
    std::unique_ptr<TIntegrateForm> Form()
    {
        // The joined document is the only candidate offered to the dialog. The base is passed
        // separately, together with the fake message service.
        QList<IDocumentWindow*> others{joined};
        auto form = std::make_unique<TIntegrateForm>(*base, others, messages);
        form->show();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static QStringList Items(const QComboBox* box)
    {
        QStringList t;
        for (int i = 0; i < box->count(); ++i)
            t << box->itemText(i);
        return t;
    }
    static QStringList Reference(const TIntegrateForm& form)
    {
        QStringList t;
        // These are the dialog's six read-only reference edits, read in index order.
        for (int i = 0; i < 6; ++i)
            t << form.ReferenceEdit(i)->text();
        return t;
    }
    // Selecting all, then Backspace and real key clicks, pass each character through the edit's
    // input filtering. The other tests use setText to place raw text that typing might not allow.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // The config is built with a default environment and lives as long as the fixture.
    TConfig config{TConfigEnvironment{}};
    TFakeMessageService messages;
    TEditorsLibrary editors;
    std::unique_ptr<TMainForm> frame;
    TChildForm* base = nullptr;
    TChildForm* joined = nullptr;
};

} // namespace

TEST_F(Integrate, RefusedWithoutASecondDocumentOrSurfaceNodes)
{
    // The action must exist; the refusals themselves are triggered through the library call on the
    // frame.
    QAction* action = frame->Action(QStringLiteral("actMineIntegrate"));
    ASSERT_TRUE(action);
    // No document at all, then one.
    editors.MineIntegrate(*frame);
    base = NewDoc(QStringLiteral("Одна"));
    Fill(base->Mine(), 1, 3, {1}, {});
    // One document is still too few, so the same refusal appears a second time.
    editors.MineIntegrate(*frame);
    // A second one, but the base mine has no surface nodes.
    joined = NewDoc(QStringLiteral("Другая"));
    // The new empty document becomes the base, and it has no surface nodes, so the third refusal
    // concerns surface nodes and not the document count.
    frame->ActivateDocument(joined);
    editors.MineIntegrate(*frame);
    ASSERT_EQ(messages.Asked.size(), 3);
    EXPECT_EQ(messages.Texts(),
              (QStringList{TooFew, TooFew,
                           QStringLiteral("Для объединения этой шахты с другой необъходимо сначала указать "
                                          "поверхностные узлы")}));
    for (const TAskedMessage& m : messages.Asked) {
        EXPECT_EQ(m.Caption, Caption);
        EXPECT_EQ(m.Icon, TMessageIcon::Error);
    }
    // Two documents remain, so none of the three refusals created a merged document.
    EXPECT_EQ(frame->DocumentCount(), 2);
}

TEST_F(Integrate, DialogListsTheMinesAndReferenceNodes)
{
    TwoMines();
    auto form = Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Объединение шахт"));
    EXPECT_EQ(form->BaseNameLabel()->text(), QStringLiteral("Северная"));
    // An unsaved base shows a placeholder where its file name would be.
    EXPECT_EQ(form->BaseFileLabel()->text(), QStringLiteral("<не сохранен>"));
    EXPECT_EQ(Items(form->JoinedBox()), QStringList{QStringLiteral("Южная")});
    EXPECT_EQ(form->Joined(), joined);
    // Surface nodes given as {3, 1} appear sorted ascending, and node 1 is selected first.
    EXPECT_EQ(Items(form->BaseUzelBox()), (QStringList{"1", "3"}));
    EXPECT_EQ(Items(form->JoinedUzelBox()), QStringList{"2"});
    // Node 1 of the base is at (10, -1) and node 2 of the joined mine at (20, -2), both from Fill,
    // shown with one decimal and a comma.
    EXPECT_EQ(Reference(*form), (QStringList{"10,0", "-1,0", "20,0", "-2,0", "10,0", "1,0"}));
    form->BaseUzelBox()->setCurrentIndex(1);
    // Selecting base node 3 changes only the first pair to (30, -3); the other four edits stay as
    // they were.
    EXPECT_EQ(Reference(*form), (QStringList{"30,0", "-3,0", "20,0", "-2,0", "10,0", "1,0"}));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(form->ReferenceEdit(i)->isReadOnly());

    // The numbering: defaults shown, edits only for a typed start.
    EXPECT_EQ(form->UzelStartEdit()->text(), QStringLiteral("121"));
    // One above the base's last working, 99.
    EXPECT_EQ(form->BranchStartEdit()->text(), QStringLiteral("100"));
    EXPECT_FALSE(form->UzelStartEdit()->isEnabled());
    // Index 1 of the mode box is the typed start; index 0 is the default.
    form->UzelModeBox()->setCurrentIndex(1);
    ASSERT_TRUE(form->UzelStartEdit()->isEnabled());
    Type(form->UzelStartEdit(), QStringLiteral("4x-5,"));
    // Only the digits of "4x-5," survive typing: the letter, the minus sign and the comma are
    // dropped.
    EXPECT_EQ(form->UzelStartEdit()->text(), QStringLiteral("45"));
    form->UzelModeBox()->setCurrentIndex(0);
    // Going back to the default mode discards the typed 45 and shows 121 again.
    EXPECT_EQ(form->UzelStartEdit()->text(), QStringLiteral("121"));
    EXPECT_FALSE(form->UzelStartEdit()->isEnabled());
    // The shift takes a sign and the decimal separator.
    EXPECT_EQ(form->ShiftXEdit()->text(), QStringLiteral("0"));
    Type(form->ShiftXEdit(), QStringLiteral("-12,5x"));
    // The minus sign and the comma are kept while the trailing letter is dropped.
    EXPECT_EQ(form->ShiftXEdit()->text(), QStringLiteral("-12,5"));
}

TEST_F(Integrate, JoinedMineWithoutSurfaceNodes)
{
    TwoMines(false);
    auto form = Form();
    // With no surface nodes in the joined mine, its list holds a single placeholder, and the last
    // four reference edits stay empty.
    EXPECT_EQ(Items(form->JoinedUzelBox()), QStringList{QStringLiteral("Отсутствуют")});
    EXPECT_EQ(Reference(*form), (QStringList{"10,0", "-1,0", "", "", "", ""}));
    // Shifts of 1 keep both values nonzero, so the zero-shift question is not asked and Asked
    // stays empty.
    form->ShiftXEdit()->setText(QStringLiteral("1"));
    form->ShiftYEdit()->setText(QStringLiteral("1"));
    EXPECT_TRUE(form->Apply());
    EXPECT_TRUE(messages.Asked.isEmpty());
}

TEST_F(Integrate, ChecksOfOk)
{
    TwoMines();
    const QString below =
        QStringLiteral("Номера %1 присоединяемой шахты должны начинаться с %2 или более.\r\n"
                       "Это необходимо для предотвращения пересечения номеров элементов "
                       "объединяемых шахт");
    using Edit = QLineEdit* (TIntegrateForm::*)() const;
    struct Case {
        const char* name;
        QString dx, dy, uzelStart, branchStart; // empty start: the default
        QString error; // empty: accepted
        Edit focus;
        QString left; // the focused edit's text afterwards
        // An accepted offset is the start minus one: a typed 500 gives 499, and the default 121
        // gives 120.
        long long uzelOffset, branchOffset;
    };
    // The limit is held as long long so that max - 50 and similar sums neither overflow nor lose
    // width when compared with the offsets.
    const long long max = std::numeric_limits<int>::max();
    // A start of max - 50 gives offset max - 51, so the joined mine's highest number, device 60,
    // would reach max + 9 and is refused. A start of max - 59 gives offset max - 60, which puts 60
    // exactly at max. A working start of max - 48 does the same for the last working, 49.
    const Case cases[] = {
        {"node start below", "5", "5", "50", "", below.arg(QStringLiteral("узлов")).arg(121),
         &TIntegrateForm::UzelStartEdit, "121", 0, 0},
        {"working start below", "5", "5", "", "99", below.arg(QStringLiteral("ветвей")).arg(100),
         &TIntegrateForm::BranchStartEdit, "100", 0, 0},
        {"unreadable dX", "-", "5", "", "", Invalid, &TIntegrateForm::ShiftXEdit, "-", 0, 0},
        {"unreadable dY", "5", "", "", "", Invalid, &TIntegrateForm::ShiftYEdit, "", 0, 0},
        {"start past the integers", "5", "5", "99999999999", "", Invalid, &TIntegrateForm::UzelStartEdit,
         "99999999999", 0, 0},
        {"numbers carried past the largest", "5", "5", QString::number(max - 50), "", Invalid,
         &TIntegrateForm::UzelStartEdit, QString::number(max - 50), 0, 0},
        {"largest fits", "5", "5", QString::number(max - 59), QString::number(max - 48), "", nullptr, "",
         max - 60, max - 49},
        {"typed starts", "1,5", "-2", "500", "700", "", nullptr, "", 499, 699},
        {"defaults", "5", "5", "", "", "", nullptr, "", 120, 99},
    };
    // A new form is built for each case, so no case inherits text or focus from the previous one.
    for (const Case& c : cases) {
        messages.Asked.clear();
        auto form = Form();
        form->ShiftXEdit()->setText(c.dx);
        form->ShiftYEdit()->setText(c.dy);
        // Only a non-empty start switches its mode box to typed entry; an empty one leaves the
        // default.
        for (auto [mode, edit, text] :
             {std::tuple{form->UzelModeBox(), form->UzelStartEdit(), c.uzelStart},
              std::tuple{form->BranchModeBox(), form->BranchStartEdit(), c.branchStart}})
            if (!text.isEmpty()) {
                mode->setCurrentIndex(1);
                edit->setText(text);
            }
        const bool ok = form->Apply();
        EXPECT_EQ(ok, c.error.isEmpty()) << c.name;
        if (!c.error.isEmpty()) {
            ASSERT_EQ(messages.Asked.size(), 1) << c.name;
            EXPECT_EQ(messages.Asked[0].Text, c.error) << c.name;
            EXPECT_EQ(messages.Asked[0].Caption, Caption) << c.name;
            // Calls the case's accessor on the form to fetch the edit that should now hold the
            // focus.
            QLineEdit* edit = ((*form).*c.focus)();
            EXPECT_TRUE(edit->hasFocus()) << c.name;
            EXPECT_EQ(edit->text(), c.left) << c.name;
            // After a refusal the whole text of the focused edit is selected, ready to be retyped.
            EXPECT_EQ(edit->selectedText(), edit->text()) << c.name;
        } else {
            EXPECT_TRUE(messages.Asked.isEmpty()) << c.name;
            EXPECT_EQ(form->Shift().UzelOffset, c.uzelOffset) << c.name;
            EXPECT_EQ(form->Shift().BranchOffset, c.branchOffset) << c.name;
        }
    }
}

TEST_F(Integrate, ZeroShiftIsQuestioned)
{
    TwoMines();
    struct Case {
        QString dx, dy;
        TMessageAnswer answer;
        bool accepted;
    };
    // A zero in either component triggers the question. No refuses the dialog's OK, and Yes
    // accepts it, even when both shifts are zero.
    const Case cases[] = {{"0", "100", TMessageAnswer::No, false},
                          {"100", "0", TMessageAnswer::Yes, true},
                          {"0", "0", TMessageAnswer::Yes, true}};
    for (const Case& c : cases) {
        messages.Asked.clear();
        // Exactly one scripted answer is given, for the single question each case expects.
        messages.Answers = {c.answer};
        auto form = Form();
        form->ShiftXEdit()->setText(c.dx);
        form->ShiftYEdit()->setText(c.dy);
        EXPECT_EQ(form->Apply(), c.accepted) << c.dx.toStdString() << " " << c.dy.toStdString();
        ASSERT_EQ(messages.Asked.size(), 1);
        EXPECT_EQ(messages.Asked[0].Caption, Caption);
        EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Question);
        EXPECT_EQ(messages.Asked[0].Buttons, TMessageButtons::YesNo);
        EXPECT_EQ(messages.Asked[0].Text,
                  QStringLiteral("Одно или оба значения смещения по координатам XY имеют величину 0.\r\n"
                                 "Возможно, это ошибка. Вы желаете продолжить?"));
    }
}

TEST_F(Integrate, OkMakesTheNewDocument)
{
    TwoMines();
    // No on the zero question keeps the dialog open; then a shift and OK.
    messages.Answers = {TMessageAnswer::No};
    int questions = 0;
    // OnModal runs the lambda once the dialog opens modally from the trigger below.
    OnModal<TIntegrateForm>([&](TIntegrateForm& form) {
        // This first OK goes with the default shifts of zero, so the question is asked, answered
        // No, and the dialog stays open.
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        questions = int(messages.Asked.size());
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(frame->DocumentCount(), 2);
        form.ShiftXEdit()->setText(QStringLiteral("1000"));
        form.ShiftYEdit()->setText(QStringLiteral("-250,5"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
    });
    frame->Action(QStringLiteral("actMineIntegrate"))->trigger();
    // Only the first OK was questioned; the second had nonzero shifts.
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(frame->DocumentCount(), 3);
    auto* merged = dynamic_cast<TChildForm*>(frame->GetActiveChild());
    ASSERT_TRUE(merged && merged != base && merged != joined);
    const TMine& mine = merged->Mine();
    EXPECT_EQ(mine.Name(), QStringLiteral("Северная + Южная"));
    EXPECT_TRUE(mine.Description().startsWith(
        QStringLiteral("Эта шахта была получена в результате объединения шахт \"Северная\" и \"Южная\". "
                       "Сдвиг XY-координат для второй шахты составил 1000,0 м и -250,5 м соответственно.")));
    EXPECT_TRUE(mine.Description().endsWith(
        QStringLiteral("Заметки основной шахты (Северная).\r\nотсутствуют"
                       "\r\n\r\nЗаметки присоединенной шахты (Южная).\r\nвторая")));
    // The merged mine holds the base's 100 nodes plus the joined mine's 50.
    ASSERT_EQ(mine.Uzels().Count(), 150);
    const TUzel* first = mine.FindUzel(121);
    ASSERT_TRUE(first);
    // Joined node 1 is renumbered 121 with offset 120 and moved from (10, -1) by (1000, -250.5) to
    // (1010, -251.5).
    EXPECT_DOUBLE_EQ(first->GetX(), 1010);
    EXPECT_DOUBLE_EQ(first->GetY(), -251.5);
    // Index 99 is the hundredth working. The base supplies 99 workings, so this is the joined
    // mine's first working, renumbered 1 + 99 = 100.
    const auto* w = static_cast<TBranch*>(mine.Branches().Items(99));
    EXPECT_EQ(w->Number(), 100);
    // The joined device 51 gets the node offset: 51 + 120 = 171.
    EXPECT_EQ(w->Pipes()[pkFire]->Devices().Items(0)->Number(), 171);

    // The document as after a file read, with no file yet.
    const TFrameDocumentState state = merged->FrameState();
    EXPECT_FALSE(state.HasFile);
    EXPECT_TRUE(state.Modified);
    EXPECT_EQ(state.NodeCount, 150);
    EXPECT_EQ(state.ShownNodeCount, 150);
    EXPECT_EQ(state.ShownBranchCount, 99 + 49);
    EXPECT_EQ(merged->State().SchemaBranches().Count(), 99 + 49);
    EXPECT_EQ(frame->StatusPanels()->PanelText(0), QStringLiteral("Северная + Южная"));

    // The sources as they were.
    for (TChildForm* doc : {base, joined}) {
        EXPECT_FALSE(doc->FrameState().Modified);
        EXPECT_FALSE(doc->Mine().Modified());
        EXPECT_EQ(doc->Mine().Uzels().Items(0)->Number(), 1);
    }
    EXPECT_EQ(base->Mine().Name(), QStringLiteral("Северная"));
    EXPECT_EQ(joined->Mine().Description(), QStringLiteral("вторая"));
    EXPECT_DOUBLE_EQ(static_cast<TUzel*>(joined->Mine().Uzels().First())->GetX(), 10);
}

// The joined mine moved to negative five-digit coordinates: the merged
// document's node grid writes every X in full, as after a transform.
TEST_F(Integrate, FarCoordinatesShowInFullInTheMergedNodeGrid)
{
    TwoMines();
    OnModal<TIntegrateForm>([&](TIntegrateForm& form) {
        // The joined X values 10..500 move to -54311.5..-53821.5, so each of the joined mine's 50
        // rows starts with "-5". The base's X values stay positive.
        form.ShiftXEdit()->setText(QStringLiteral("-54321,5"));
        form.ShiftYEdit()->setText(QStringLiteral("10"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
    });
    frame->Action(QStringLiteral("actMineIntegrate"))->trigger();
    auto* merged = dynamic_cast<TChildForm*>(frame->GetActiveChild());
    ASSERT_TRUE(merged && merged != base && merged != joined);
    auto* grid = qobject_cast<TMineGrid*>(merged->NodeGrid().Widget());
    ASSERT_NE(grid, nullptr);
    // Pending events are processed so the grid is filled and sized before any cell is measured.
    QCoreApplication::processEvents();
    const int x = grid->ColumnOfParam(upX);
    const TTextWidthFunc width = GridTextWidth();
    int far = 0;
    // Rows are read from 1 onward, skipping row 0.
    for (int r = 1; r < grid->RowCount(); ++r) {
        const QString text = grid->CellText(r, x);
        far += text.startsWith(QStringLiteral("-5"));
        // The cell less its grid line and the text's 2 pixels on either side.
        EXPECT_LE(width(text), grid->ColumnWidth(x) - 5) << text.toStdString();
    }
    // The count of 50 matches the joined mine's nodes exactly.
    EXPECT_EQ(far, 50);
}

TEST_F(Integrate, CancelMakesNothing)
{
    TwoMines();
    OnModal<TIntegrateForm>(
        [](TIntegrateForm& form) { QTest::mouseClick(form.CancelButton(), Qt::LeftButton); });
    frame->Action(QStringLiteral("actMineIntegrate"))->trigger();
    EXPECT_EQ(frame->DocumentCount(), 2);
    // The base stays active because no merged document was created.
    EXPECT_EQ(frame->GetActiveChild(), base);
    EXPECT_TRUE(messages.Asked.isEmpty());
}

TEST_F(Integrate, ShiftsAndReferenceCoordinatesFollowTheNumberRule)
{
    TwoMines();
    // An X of 12500 shows whether a group separator is inserted; the expected text has none.
    base->Mine().FindUzel(1)->SetX(12500);
    for (const QLocale& locale : TypedNumberLocales()) {
        // The scope object sets the loop's locale as the default for this iteration only.
        TDefaultLocale scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        const QString sign = NumberDecimalSign();
        auto form = Form();
        // "%.1f", no group separator.
        EXPECT_EQ(form->ReferenceEdit(0)->text(), QStringLiteral("12500") + sign + QStringLiteral("0"));
        // Edit 4 shows 12480, which is the base node's 12500 less the joined node 2's X of 20.
        EXPECT_EQ(form->ReferenceEdit(4)->text(), QStringLiteral("12480") + sign + QStringLiteral("0"));
        std::vector<TTypedNumber> cases = TypedNumbers();
        // These texts are added as cases the dialog must refuse.
        cases.push_back({QStringLiteral("1e200"), std::nullopt});
        cases.push_back({QStringLiteral("-1E308"), std::nullopt});
        for (const TTypedNumber& c : cases) {
            messages.Asked.clear();
            // One form is reused across the cases; each refusal must put the focus back on the X
            // shift edit.
            form->ShiftXEdit()->setText(c.Text);
            // Y is fixed at 5, so only the X text decides each case.
            form->ShiftYEdit()->setText(QStringLiteral("5"));
            const bool ok = form->Apply();
            EXPECT_EQ(ok, c.Value.has_value()) << c.Text.toStdString();
            if (c.Value) {
                EXPECT_DOUBLE_EQ(form->Shift().DX, *c.Value) << c.Text.toStdString();
            } else {
                ASSERT_EQ(messages.Texts(), QStringList{Invalid}) << c.Text.toStdString();
                EXPECT_TRUE(form->ShiftXEdit()->hasFocus());
            }
        }
        // Typed: either mark gives the locale's sign.
        Type(form->ShiftXEdit(), QStringLiteral("-2.5"));
        EXPECT_EQ(form->ShiftXEdit()->text(), QStringLiteral("-2") + sign + QStringLiteral("5"));
        Type(form->ShiftXEdit(), QStringLiteral("-2,5"));
        EXPECT_EQ(form->ShiftXEdit()->text(), QStringLiteral("-2") + sign + QStringLiteral("5"));
    }
}
