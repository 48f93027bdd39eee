// "Разбить ветвь": the grids, the strip under the mouse, and OK, Cancel and
// the refusals on a fake document window; the frame's action in a real one.
#include "editors/operations/BranchBreakUnit.h"
#include "editors/operations/RenumDevUnit.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/editors/support/EditorsFrame.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"
#include "tests/support/SchemaRangeProbe.h"
#include "tests/support/TypedNumbers.h"

#include "app/document/ChildMessages.h"
#include "app/document/ChildUnit.h"
#include "app/frame/EquipmentPanel.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainUnit.h"
#include "app/grids/MineGrids.h"
#include "editors/EditorsLibrary.h"
#include "model/settings/Config.h"
#include "program/DocumentHooks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the schema list calls of a document and the views' changes.
struct SchemaCalls : IDocumentObserver {
    QStringList Calls;
    unsigned Views = 0;
    void ViewsChanged(unsigned changes) override { Views |= changes; }
    void BranchOnSchemaChanged(bool add, TBranch* working, bool redraw) override
    {
        Calls << QStringLiteral("%1%2%3")
                     .arg(add ? "+" : "-")
                     .arg(working->Number())
                     .arg(redraw ? " redraw" : "");
    }
};

class BranchBreakBase : public ::testing::Test {
protected:
    explicit BranchBreakBase(TFakeMessageService& boxes) : messages(boxes) { }
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Config = &config;
        Open();
        if (HasFatalFailure())
            return;
        IDocumentWindow* doc = &Doc();
        // Nodes 1 and 2 a straight 100 m apart, working 7 between them with
        // a laid fire pipe and a gate; working 3 before it in the list.
        TMine& mine = doc->Mine();
        auto* a = new TUzel(&mine, 1);
        a->SetX2D(0);
        auto* b = new TUzel(&mine, 2);
        b->SetX(100);
        b->SetX2D(200);
        new TUzel(&mine, 3);
        for (TBranch* w : {new TBranch(&mine, 3, 3, 1), new TBranch(&mine, 7, 1, 2)})
            doc->State().SetBranchOnSchema(true, w, false);
        working = mine.FindBranch(7);
        TWaterPipe* fire = working->Pipes().Water(pkFire);
        fire->SetPresent(true);
        fire->SetExtent(1, 0.1);
        fire->SetExtent(2, 0.9);
        (new TGate(working, fire))->SetPosition(0.75);
        Listed();
        ASSERT_TRUE(doc->GotoBranch(working, true));
        doc->State().AddObserver(&schema);
        observed = true;
    }
    void TearDown() override
    {
        if (observed)
            Doc().State().RemoveObserver(&schema);
        Close();
        Config = nullptr;
        QLocale::setDefault(QLocale::c());
    }
    // The window the dialog works on, made before the mine is filled in.
    virtual IDocumentWindow& Doc() = 0;
    virtual void Open() { }
    virtual void Listed() { }
    virtual void Close() { }
    std::unique_ptr<TBranchBreakForm> Form()
    {
        auto form = std::make_unique<TBranchBreakForm>(Doc(), *working);
        form->resize(700, 560);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // The grid's open editor (a closed one lingers until it is deleted).
    static QLineEdit* Editor(QTableWidget* grid)
    {
        for (QLineEdit* e : grid->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    static QStringList Column(QTableWidget* grid, int column)
    {
        QStringList t;
        for (int r = 0; r < grid->rowCount(); ++r)
            t << grid->item(r, column)->text();
        return t;
    }
    std::vector<int> BranchNumbers()
    {
        std::vector<int> n;
        for (const TMineObject* o : Doc().Mine().Branches())
            n.push_back(o->Number());
        return n;
    }
    void Drag(TBreakStrip* strip, int fromX, int toX)
    {
        const int y = strip->height() / 2;
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(fromX, y));
        QTest::mouseMove(strip, QPoint(toX, y));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(toX, y));
    }

    TConfig config{TConfigEnvironment{}};
    TFakeMessageService& messages;
    TBranch* working = nullptr;
    SchemaCalls schema;
    bool observed = false;
};

using BranchBreak = TOnFakeDocument<BranchBreakBase>;
// The frame's action on a real document window.
using BranchBreakCommand = TInEditorsFrame<BranchBreakBase>;

} // namespace

TEST_F(BranchBreak, CountPlansTheGridsAndOk)
{
    auto form = Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Разбить ветвь"));
    EXPECT_EQ(form->UzNumBox()->currentText(), QStringLiteral("свободные"));
    EXPECT_EQ(form->BrNumBox()->currentText(), QStringLiteral("свободные"));
    QTableWidget* uzels = form->UzelGrid();
    QTableWidget* pieces = form->BranchGrid();
    // Data rows below the header row: N + 2 nodes and N + 1 pieces.
    struct Case {
        int typed, n;
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{15, 10}, Case{10, 10}, Case{1, 1}}) {
        form->UzelCountEdit()->setValue(c.typed);
        EXPECT_EQ(form->UzelCountEdit()->value(), c.n);
        EXPECT_EQ(uzels->rowCount() + 1, c.n + 3);
        EXPECT_EQ(pieces->rowCount() + 1, c.n + 2);
        EXPECT_EQ(form->OkButton()->isEnabled(), c.n > 0) << c.typed;
    }
    // Typed into the edit, a larger count becomes ten.
    form->UzelCountEdit()->selectAll();
    QTest::keyClicks(form->UzelCountEdit(), QStringLiteral("25"));
    EXPECT_EQ(form->UzelCountEdit()->value(), 10);

    form->UzelCountEdit()->setValue(3);
    EXPECT_EQ(Column(uzels, 0), (QStringList{"1", "4", "5", "6", "2"}));
    EXPECT_EQ(Column(uzels, 1), (QStringList{"0,0", "25,0", "50,0", "75,0", "100,0"}));
    EXPECT_EQ(Column(pieces, 0), (QStringList{"7", "1", "2", "4"}));
    EXPECT_EQ(Column(pieces, 1), (QStringList{"1", "4", "5", "6"}));
    EXPECT_EQ(Column(pieces, 2), (QStringList{"4", "5", "6", "2"}));
    EXPECT_EQ(Column(pieces, 3), (QStringList(4, QStringLiteral("25,0 м"))));
    EXPECT_EQ(Column(pieces, 4), (QStringList(4, QStringLiteral("0,0"))));
    form->BrNumBox()->setCurrentIndex(0);
    EXPECT_EQ(Column(pieces, 0), (QStringList{"7", "8", "9", "10"}));

    // Only the numbers of the planned rows can be selected or edited; the
    // end rows and the kept piece are grey.
    for (QTableWidget* grid : {uzels, pieces}) {
        const int last = grid->rowCount() - 1;
        for (int r = 0; r <= last; ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                const bool planned = r > 0 && (grid == pieces || r < last);
                const Qt::ItemFlags f = grid->item(r, c)->flags();
                EXPECT_EQ(bool(f & Qt::ItemIsEditable), planned && c == 0) << r << "," << c;
                EXPECT_EQ(bool(f & Qt::ItemIsSelectable), planned && c == 0) << r << "," << c;
                EXPECT_EQ(grid->item(r, c)->background().style() != Qt::NoBrush, !planned) << r << "," << c;
            }
    }
}

TEST_F(BranchBreak, NumbersAreTypedEscapedAndRefused)
{
    auto form = Form();
    form->UzelCountEdit()->setValue(2);
    QTableWidget* uzels = form->UzelGrid();
    uzels->setFocus();
    uzels->setCurrentCell(1, 0);
    // The first key opens the editor over the number.
    QTest::keyClick(uzels, Qt::Key_4);
    QLineEdit* editor = Editor(uzels);
    ASSERT_TRUE(editor);
    // Letters are not taken.
    QTest::keyClicks(editor, QStringLiteral("2x"));
    EXPECT_EQ(editor->text(), QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(form->Plan().Uzels()[0].Number, 42);
    EXPECT_EQ(form->BranchGrid()->item(0, 2)->text(), QStringLiteral("42"));
    EXPECT_EQ(form->BranchGrid()->item(1, 1)->text(), QStringLiteral("42"));

    // Escape brings the number back.
    uzels->setCurrentCell(2, 0);
    QTest::keyClick(uzels, Qt::Key_7);
    ASSERT_TRUE(Editor(uzels));
    QTest::keyClick(Editor(uzels), Qt::Key_Escape);
    EXPECT_EQ(uzels->item(2, 0)->text(), QString::number(form->Plan().Uzels()[1].Number));
    EXPECT_NE(form->Plan().Uzels()[1].Number, 77);

    // An empty or too large number is refused and the editor stays.
    for (const QString& typed : {QString(), QStringLiteral("99999999999")}) {
        messages.Asked.clear();
        uzels->setCurrentCell(2, 0);
        uzels->editItem(uzels->item(2, 0));
        QLineEdit* e = Editor(uzels);
        ASSERT_TRUE(e);
        e->setText(typed);
        QTest::keyClick(e, Qt::Key_Return);
        ASSERT_EQ(messages.Texts(), QStringList{QStringLiteral("Неверно указано число")})
            << typed.toStdString();
        EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Error);
        ASSERT_EQ(Editor(uzels), e);
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_FALSE(Editor(uzels));
    }
    // The working grid numbers its planned pieces the same way.
    EXPECT_TRUE(form->SetNumberText(form->BranchGrid(), 2, QStringLiteral("31")));
    EXPECT_EQ(form->Plan().Branches()[2].Number, 31);
    EXPECT_TRUE(form->SetNumberText(form->BranchGrid(), 0, QStringLiteral("31")));
    EXPECT_EQ(form->Plan().Branches()[0].Number, 7);
}

TEST_F(BranchBreak, StripDragsHoversAndZooms)
{
    auto form = Form();
    form->UzelCountEdit()->setValue(3);
    TBreakStrip* strip = form->Strip();
    const int w = strip->width() - 20;
    EXPECT_EQ(strip->XOf(0.25), qRound(w * 0.25) + 10);

    // Within 5 px of a line picks it, and only inside the strip's band.
    EXPECT_EQ(strip->NodeAt(QPoint(strip->XOf(0.25) + 5, 60)), 0);
    EXPECT_EQ(strip->NodeAt(QPoint(strip->XOf(0.25) - 5, 60)), 0);
    EXPECT_EQ(strip->NodeAt(QPoint(strip->XOf(0.25) + 7, 60)), -1);
    EXPECT_EQ(strip->NodeAt(QPoint(strip->XOf(0.5), 10)), -1);
    EXPECT_EQ(strip->NodeAt(QPoint(strip->XOf(0.5), strip->height() - 10)), -1);

    // A drag is held between the neighbours and repaints both grids.
    Drag(strip, strip->XOf(0.5) + 3, strip->XOf(0.9));
    EXPECT_DOUBLE_EQ(form->Plan().Uzels()[1].Position, 0.75);
    EXPECT_EQ(form->UzelGrid()->item(2, 1)->text(), QStringLiteral("75,0"));
    EXPECT_EQ(form->BranchGrid()->item(1, 3)->text(), QStringLiteral("50,0 м"));
    EXPECT_EQ(form->BranchGrid()->item(2, 3)->text(), QStringLiteral("0,0 м"));
    Drag(strip, strip->XOf(0.25), 0);
    EXPECT_DOUBLE_EQ(form->Plan().Uzels()[0].Position, 0);
    Drag(strip, strip->XOf(0) + 1, strip->XOf(0.1));
    EXPECT_NEAR(form->Plan().Uzels()[0].Position, 0.1, 0.5 / w);
    EXPECT_EQ(strip->DragIndex(), -1);

    // Hover highlights with the sizing cursor.
    QTest::mouseMove(strip, QPoint(strip->XOf(0.75), 60));
    EXPECT_EQ(strip->HoverIndex(), 1);
    EXPECT_EQ(strip->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(strip, QPoint(strip->XOf(0.4), 60));
    EXPECT_EQ(strip->HoverIndex(), -1);
    EXPECT_NE(strip->cursor().shape(), Qt::SizeHorCursor);

    // The size bar widens the strip up to five times; the offset bar only
    // then scrolls it.
    const int panel = form->StripPanel()->width();
    EXPECT_EQ(strip->width(), panel);
    EXPECT_FALSE(form->DeltaBar()->isEnabled());
    EXPECT_FALSE(form->DeltaLabel()->isEnabled());
    form->SizeBar()->setValue(form->SizeBar()->maximum());
    EXPECT_EQ(strip->width(), 5 * panel);
    EXPECT_TRUE(form->DeltaBar()->isEnabled());
    form->DeltaBar()->setValue(form->DeltaBar()->maximum());
    EXPECT_EQ(strip->x(), panel - strip->width());
    form->SizeBar()->setValue(0);
    EXPECT_EQ(strip->width(), panel);
    EXPECT_EQ(strip->x(), 0);
    EXPECT_FALSE(form->DeltaBar()->isEnabled());
}

TEST_F(BranchBreak, StripLooksByPixels)
{
    auto form = Form();
    form->UzelCountEdit()->setValue(1);
    TBreakStrip* strip = form->Strip();
    QTest::mouseMove(strip, QPoint(strip->XOf(0.5), 60));
    const QImage img = strip->grab().toImage();
    const int bottom = strip->height() - 21; // last row inside the frame
    auto rgb = [&img](int x, int y) { return img.pixelColor(x, y).rgb() & 0xFFFFFF; };
    // Frame and background.
    EXPECT_EQ(rgb(strip->XOf(0.3), 20), 0x000000u);
    EXPECT_EQ(rgb(strip->XOf(0.3), 40), 0xFFFFFFu);
    // The fire pipe from 0.1 to 0.9 in red, with the gate's square.
    EXPECT_EQ(rgb(strip->XOf(0.3), bottom - 9), 0xFF0000u);
    EXPECT_EQ(rgb(strip->XOf(0.05), bottom - 9), 0xFFFFFFu);
    EXPECT_EQ(rgb(strip->XOf(0.95), bottom - 9), 0xFFFFFFu);
    EXPECT_EQ(rgb(strip->XOf(0.75) + 2, bottom - 9 + 2), 0x00FFFFu);
    // The hovered split node in blue, the end node in grey.
    EXPECT_EQ(rgb(strip->XOf(0.5), 30), 0x0000FFu);
    EXPECT_EQ(rgb(strip->XOf(1), 30), 0x808080u);
}

TEST_F(BranchBreak, TextsOfCloseNodesStandApart)
{
    auto form = Form();
    form->UzelCountEdit()->setValue(2);
    TBreakStrip* strip = form->Strip();
    // The second split node dragged up to the first.
    Drag(strip, strip->XOf(2.0 / 3), strip->XOf(1.0 / 3) + 4);
    QTest::mouseMove(strip, QPoint(strip->XOf(0.9), strip->height() / 2));
    const QImage img = strip->grab().toImage();
    const QColor ground = strip->palette().color(QPalette::Window);
    // Runs of inked columns in a band, told apart by at least 3 clear ones.
    auto runs = [&](int top, int bottom) {
        int count = 0, clear = 3;
        for (int x = 0; x < img.width(); ++x) {
            bool ink = false;
            for (int y = top; y <= bottom && !ink; ++y)
                ink = img.pixelColor(x, y) != ground;
            if (ink && clear >= 3)
                ++count;
            clear = ink ? 0 : clear + 1;
        }
        return count;
    };
    const int frameTop = TBreakStrip::EdgeMargin, frameBottom = strip->height() - TBreakStrip::EdgeMargin;
    // The numbers of the two ends and the two split nodes above the strip,
    // the split positions below it.
    EXPECT_EQ(runs(0, frameTop - 2), 4);
    EXPECT_EQ(runs(frameBottom + 1, strip->height() - 1), 2);
}

TEST_F(BranchBreak, OkSplitsAndCancelChangesNothing)
{
    {
        auto form = Form();
        form->UzelCountEdit()->setValue(1);
        form->reject();
    }
    EXPECT_EQ(BranchNumbers(), (std::vector<int>{3, 7}));
    EXPECT_TRUE(schema.Calls.isEmpty());
    EXPECT_EQ(schema.Views, 0u);

    auto form = Form();
    form->UzNumBox()->setCurrentIndex(0);
    form->UzelCountEdit()->setValue(1);
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(BranchNumbers(), (std::vector<int>{3, 7, 1}));
    EXPECT_EQ(schema.Calls, (QStringList{"+7", "+1", "-7 redraw"}));
    // New nodes and workings: the grids' rows and the schema's extents again.
    EXPECT_EQ(schema.Views, unsigned(vcGridRows | vcSchemaExtents));
    EXPECT_EQ(doc->State().SchemaBranches().Count(), 3);
    // The grids take their rows from the mine.
    EXPECT_EQ(doc->Mine().Branches().Count(), 3);
    EXPECT_EQ(doc->Mine().Uzels().Count(), 4);
    // The gate at 0.75 sits at 0.5 of the second piece.
    const TBranch* second = doc->Mine().FindBranch(1);
    ASSERT_EQ(second->Pipes().Water(pkFire)->Devices().Count(), 1);
    EXPECT_EQ(static_cast<const TDevice*>(second->Pipes().Water(pkFire)->Devices().First())->Position(), 0.5);
    EXPECT_EQ(second->BeginNode()->Number(), 4);
    EXPECT_EQ(second->BeginNode()->GetX2D(), 100.0f);
}

TEST_F(BranchBreak, PositionsAtTheEndsOrCoincidingAreRefused)
{
    auto form = Form();
    form->UzelCountEdit()->setValue(2);
    TBreakStrip* strip = form->Strip();
    const QString text =
        QStringLiteral("Совпадают положения двух или более узлов разрыва.\r\nНеобходимо разнести эти узлы");
    // The first node dragged onto the second: an error.
    Drag(strip, strip->XOf(1.0 / 3), strip->XOf(0.9));
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Text, text);
    EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Error);
    // Planned anew, the last one dragged onto the end: an exclamation box.
    form->UzelCountEdit()->setValue(1);
    form->UzelCountEdit()->setValue(2);
    Drag(strip, strip->XOf(2.0 / 3), strip->width());
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    ASSERT_EQ(messages.Asked.size(), 2);
    EXPECT_EQ(messages.Asked[1].Caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(messages.Asked[1].Text, text);
    EXPECT_EQ(messages.Asked[1].Icon, TMessageIcon::Warning);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(BranchNumbers(), (std::vector<int>{3, 7}));
    EXPECT_EQ(doc->Mine().Uzels().Count(), 3);
}

TEST_F(BranchBreak, GasPipesAskFirst)
{
    new TGasPipe(working);
    auto form = Form();
    form->UzelCountEdit()->setValue(1);
    messages.Answers = {TMessageAnswer::No};
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Caption, QStringLiteral("Подтверждение"));
    EXPECT_EQ(messages.Asked[0].Text,
              QStringLiteral("При разбиении ветви №7 ее дегазационные трубы будут удалены.\r\nПродолжить?"));
    EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Question);
    EXPECT_EQ(messages.Asked[0].Buttons, TMessageButtons::YesNo);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(BranchNumbers(), (std::vector<int>{3, 7}));
    messages.Answers = {TMessageAnswer::Yes};
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(doc->Mine().Branches().Count(), 3);
}

TEST_F(BranchBreakCommand, FrameActionOpensTheDialogOnTheCurrentWorking)
{
    QAction* action = frame->Action(QStringLiteral("actBranchBreak"));
    ASSERT_TRUE(action);
    frame->UpdateActions();
    ASSERT_TRUE(action->isEnabled());
    bool shown = false;
    OnModal<TBranchBreakForm>([&](TBranchBreakForm& f) {
        shown = true;
        EXPECT_EQ(f.Plan().Branch(), working);
        f.UzelCountEdit()->setValue(2);
        QTest::mouseClick(f.OkButton(), Qt::LeftButton);
    });
    action->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(doc->Mine().Branches().Count(), 4);

    // A working without its end node is refused before any dialog.
    ASSERT_TRUE(doc->GotoBranch(doc->Mine().FindBranch(3), true));
    doc->Mine().FindBranch(3)->SetBeginNumber(50);
    messages.Asked.clear();
    frame->UpdateActions();
    action->trigger();
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral(
                                    "Для разбиения ветви необходимо указать ее начальный и конечный узлы")});
    EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Error);
    EXPECT_EQ(doc->Mine().Branches().Count(), 4);
}

TEST_F(BranchBreak, TheSplitMeasuresTheSchemaAgain)
{
    TSchemaRangeProbe probe(*doc);
    ASSERT_TRUE(probe.Arm());
    auto form = Form();
    form->UzNumBox()->setCurrentIndex(0);
    form->UzelCountEdit()->setValue(1);
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    EXPECT_EQ(BranchNumbers(), (std::vector<int>{3, 7, 1}));
    EXPECT_TRUE(probe.Remeasured());
}

TEST_F(BranchBreak, NumbersInUseRepeatedOrZeroAreRefusedAtOk)
{
    // Free numbering plans nodes 4, 5 and pieces 1, 2; each case changes
    // some of them and names the first number that may not be given.
    struct Case {
        std::vector<std::pair<int, int>> nodes, pieces; // (row, number)
        const char* message;
        bool nodeGrid;
        int row;
    };
    const Case cases[] = {
        {{{1, 1}}, {}, "Узел №1 уже существует", true, 1},
        {{{2, 3}}, {}, "Узел №3 уже существует", true, 2},
        {{{1, 40}, {2, 40}}, {}, "Узел №40 уже существует", true, 2},
        {{{1, 0}}, {}, "Номер узла не может быть равен 0", true, 1},
        {{}, {{1, 3}}, "Ветвь №3 уже существует", false, 1},
        {{}, {{2, 7}}, "Ветвь №7 уже существует", false, 2},
        {{}, {{1, 20}, {2, 20}}, "Ветвь №20 уже существует", false, 2},
        {{}, {{2, 0}}, "Номер ветви не может быть равен 0", false, 2},
        // Nodes are checked before pieces.
        {{{2, 2}}, {{1, 3}}, "Узел №2 уже существует", true, 2},
    };
    for (const Case& c : cases) {
        messages.Asked.clear();
        auto form = Form();
        form->UzelCountEdit()->setValue(2);
        for (auto [row, number] : c.nodes)
            ASSERT_TRUE(form->SetNumberText(form->UzelGrid(), row, QString::number(number)));
        for (auto [row, number] : c.pieces)
            ASSERT_TRUE(form->SetNumberText(form->BranchGrid(), row, QString::number(number)));
        form->BranchGrid()->setCurrentCell(0, 0);
        form->UzelGrid()->setCurrentCell(0, 0);
        form->OkButton()->setFocus();
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        ASSERT_EQ(messages.Texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Error);
        QTableWidget* grid = c.nodeGrid ? form->UzelGrid() : form->BranchGrid();
        EXPECT_EQ(grid->currentRow(), c.row) << c.message;
        EXPECT_EQ(grid->currentColumn(), 0);
        EXPECT_TRUE(grid->hasFocus()) << c.message;
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(BranchNumbers(), (std::vector<int>{3, 7}));
        EXPECT_EQ(Doc().Mine().Uzels().Count(), 3);
        form->reject();
    }
    EXPECT_TRUE(schema.Calls.isEmpty());
    // A device's number does not stand in the way of a new node, typed or
    // planned from the largest node number; the numbering check reports it.
    (new TGate(working, working->Pipes().Water(pkFire)))->SetNumber(60);
    (new TGate(working, working->Pipes().Water(pkAir)))->SetNumber(4);
    for (const bool typed : {true, false}) {
        messages.Asked.clear();
        auto form = Form();
        form->UzNumBox()->setCurrentIndex(typed ? 1 : 0);
        form->UzelCountEdit()->setValue(1);
        if (typed) {
            ASSERT_TRUE(form->SetNumberText(form->UzelGrid(), 1, QStringLiteral("60")));
        }
        EXPECT_FALSE(form->Plan().CheckNumbers());
        EXPECT_EQ(form->Plan().Uzels()[0].Number, typed ? 60 : 4);
        form->reject();
    }
    EXPECT_EQ(Doc().Mine().Uzels().Count(), 3);
}

TEST_F(BranchBreak, TypedNumbersReadAsEverywhereUnderBothLocales)
{
    struct {
        const char* text;
        int number; // 0: refused
    } cases[] = {{" 42 ", 42}, {"1 500", 1500}, {"1\u00A0500", 1500}, {"12,5", 0}, {"12.5", 0}, {"abc", 0}, {"", 0}};
    for (const QLocale& locale : TypedNumberLocales()) {
        TDefaultLocale scope(locale);
        auto form = Form();
        form->UzelCountEdit()->setValue(1);
        for (const auto& c : cases) {
            messages.Asked.clear();
            const bool taken = form->SetNumberText(form->UzelGrid(), 1, QString::fromUtf8(c.text));
            EXPECT_EQ(taken, c.number != 0) << c.text;
            if (c.number)
                EXPECT_EQ(form->Plan().Uzels()[0].Number, c.number);
            else
                EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Неверно указано число")}) << c.text;
        }
        // Lengths and coordinates are shown with the locale's sign, no groups.
        working->EndNode()->SetX(1500);
        form->UzelCountEdit()->setValue(2);
        const QString sign = NumberDecimalSign();
        EXPECT_EQ(form->UzelGrid()->item(3, 1)->text(), QStringLiteral("1500") + sign + QStringLiteral("0"));
        EXPECT_EQ(form->BranchGrid()->item(0, 3)->text(), QStringLiteral("500") + sign + QStringLiteral("0 м"));
        working->EndNode()->SetX(100);
    }
}

// After "Перенумеровать оборудование..." from the largest node number the
// split plans the number the first device took: it is given, and the
// pipeline check names the pair; a node's number stays refused.
TEST_F(BranchBreakCommand, ANewNodeMayTakeTheNumberOfARenumberedDevice)
{
    TDevice* gate = working->Pipes().Water(pkFire)->Devices()[0];
    OnModal<TfrmRenumDev>([](TfrmRenumDev& f) {
        f.AfterUzelsButton()->click();
        QTest::mouseClick(f.OkButton(), Qt::LeftButton);
    });
    frame->UpdateActions();
    frame->Action(QStringLiteral("actRenumDevices"))->trigger();
    ASSERT_EQ(gate->Number(), 4);

    QStringList refused;
    OnModal<TBranchBreakForm>([&](TBranchBreakForm& f) {
        f.UzNumBox()->setCurrentIndex(0); // "с максимального"
        f.UzelCountEdit()->setValue(1);
        EXPECT_EQ(f.UzelGrid()->item(1, 0)->text(), QStringLiteral("4"));
        f.SetNumberText(f.UzelGrid(), 1, QStringLiteral("3"));
        QTest::mouseClick(f.OkButton(), Qt::LeftButton);
        refused = messages.Texts();
        EXPECT_TRUE(f.isVisible());
        f.SetNumberText(f.UzelGrid(), 1, QStringLiteral("4"));
        QTest::mouseClick(f.OkButton(), Qt::LeftButton);
        if (f.isVisible())
            f.reject();
    });
    frame->UpdateActions();
    frame->Action(QStringLiteral("actBranchBreak"))->trigger();
    EXPECT_EQ(refused, QStringList{QStringLiteral("Узел №3 уже существует")});
    EXPECT_EQ(messages.Texts(), refused);
    ASSERT_TRUE(doc->Mine().FindUzel(4));
    EXPECT_EQ(doc->Mine().Uzels().Count(), 4);
    EXPECT_EQ(gate->Number(), 4);

    frame->UpdateActions();
    frame->Action(QStringLiteral("actCheckWaterPipes"))->trigger();
    auto* panel = dynamic_cast<TChildMessagePanel*>(&doc->Checks());
    ASSERT_TRUE(panel);
    const QString reported = QStringLiteral("Номер устройства (4) в выработке %1 дублирует номер узла")
                                 .arg(gate->Branch()->Number());
    EXPECT_TRUE(panel->Lines().Lines().join(u'\n').contains(reported))
        << panel->Lines().Lines().join(u'\n').toStdString();
}

TEST_F(BranchBreakCommand, TheFrameCountsFollowAtOnce)
{
    TFrameStatusBar* bar = frame->StatusPanels();
    auto counts = [bar] { return bar->PanelText(1) + u' ' + bar->PanelText(2); };
    ASSERT_EQ(doc->Mine().Uzels().Count(), 3);
    // The split: two nodes and two workings more.
    OnModal<TBranchBreakForm>([&](TBranchBreakForm& f) {
        f.UzelCountEdit()->setValue(2);
        QTest::mouseClick(f.OkButton(), Qt::LeftButton);
    });
    frame->UpdateActions();
    frame->Action(QStringLiteral("actBranchBreak"))->trigger();
    ASSERT_EQ(doc->Mine().Branches().Count(), 4);
    EXPECT_TRUE(bar->PanelText(1).endsWith(QStringLiteral("/5"))) << counts().toStdString();
    EXPECT_TRUE(bar->PanelText(2).endsWith(QStringLiteral("/4"))) << counts().toStdString();
    // A pick on the 3D view moves the rows while the grids do not echo it.
    {
        const std::uint8_t saved = SchemaSyncing;
        SchemaSyncing = 1;
        doc->SetNodeGridRow(4);
        doc->SetBranchGridRow(3);
        SchemaSyncing = saved;
    }
    EXPECT_EQ(counts(), QStringLiteral("4/5 3/4"));
    // Deleting the current node (only the node).
    messages.Answers = {TMessageAnswer::Yes};
    frame->UpdateActions();
    frame->Action(QStringLiteral("actDelUzel"))->trigger();
    ASSERT_EQ(doc->Mine().Uzels().Count(), 4);
    EXPECT_TRUE(bar->PanelText(1).endsWith(QStringLiteral("/4"))) << counts().toStdString();
}

TEST_F(BranchBreakCommand, TheSelectionLengthFollowsTheSplit)
{
    TFrameStatusBar* bar = frame->StatusPanels();
    const auto sum = [bar] { return bar->PanelText(TFrameStatusBar::StatusPanel); };
    doc->ShowBranchInGrid(working);
    ASSERT_TRUE(working->Selected());
    EXPECT_EQ(sum(), QStringLiteral("Суммарная длина = 100,0 м"));
    // Lengthened by a grid edit of its end node.
    doc->Mine().FindUzel(2)->SetX(150);
    EXPECT_EQ(sum(), QStringLiteral("Суммарная длина = 100,0 м"));
    QApplication::processEvents();
    EXPECT_EQ(sum(), QStringLiteral("Суммарная длина = 150,0 м"));

    OnModal<TBranchBreakForm>([&](TBranchBreakForm& f) {
        f.UzelCountEdit()->setValue(1);
        QTest::mouseClick(f.OkButton(), Qt::LeftButton);
    });
    frame->UpdateActions();
    frame->Action(QStringLiteral("actBranchBreak"))->trigger();
    ASSERT_EQ(doc->Mine().Branches().Count(), 3);
    QApplication::processEvents();
    // The piece that keeps the number stands in the old row, taken as a
    // click takes it: the sum is its half of the old working.
    TBranch* kept = doc->Mine().FindBranch(7);
    ASSERT_TRUE(kept);
    EXPECT_EQ(doc->GetCurrentBranch(), kept);
    EXPECT_TRUE(kept->Selected());
    EXPECT_EQ(sum(), QStringLiteral("Суммарная длина = 75,0 м"));

    // A status text of a running operation is not overwritten, and the sum
    // comes back when the operation ends.
    frame->StartProgress(QStringLiteral("Проверка"), 0, 1, 10);
    doc->Mine().FindUzel(1)->SetX(-5);
    QApplication::processEvents();
    EXPECT_EQ(sum(), QStringLiteral("Проверка"));
    frame->EndProgress();
    EXPECT_EQ(sum(), QStringLiteral("Суммарная длина = 80,0 м"));
}

TEST_F(BranchBreakCommand, TheEquipmentPanelShowsTheDevicesAsTheyAreNow)
{
    QListWidget* list = frame->EquipmentPanel()->DevBox();
    ASSERT_EQ(doc->GetCurrentBranch(), working);
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    TDevice* gate = working->Pipes().Water(pkFire)->Devices()[0];
    gate->SetModel(QStringLiteral("ЗКС-150"));
    QApplication::processEvents();
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Задвижка \"ЗКС-150\""));
    EXPECT_EQ(list->currentRow(), 0);
    delete gate;
    QApplication::processEvents();
    EXPECT_EQ(list->count(), 0);
}
