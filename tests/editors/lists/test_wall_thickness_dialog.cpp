// "Диаметр труб и толщина стенок": the group table, its editor with the key
// filter and the commits, "&Установить" with its refusal, and the frame's
// command.
#include "editors/lists/AutoSetWallThickUnit.h"

#include "model/base/Utils.h"
#include "model/canvas/Canvas.h"
#include "model/mine/DiamColors.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/editors/lists/ListsFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class WallDialog : public ListsFixture {
protected:
    // The dialog reads the working groups from the document when built; it is shown and exposed
    // before tests type or click into the table.
    std::unique_ptr<TAutoSetWallThickForm> Form()
    {
        auto form = std::make_unique<TAutoSetWallThickForm>(*doc);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // Row 0 is the header row, so data rows start at 1; six columns are read.
    static QStringList Row(const TWallGroupTable* t, int row)
    {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << t->CellText(row, c);
        return cells;
    }
    // Types into the current cell of the table, which opens the editor.
    static void Type(TWallGroupTable* t, const QString& text)
    {
        // With an editor open, the keys go to it; otherwise they go to the table, whose first key
        // opens the editor.
        QTest::keyClicks(t->CellEditor() ? static_cast<QWidget*>(t->CellEditor()) : t, text);
    }
};

// The three workings with a laid fire pipe form two groups, 150/5 and 100/4. The unlaid 150/5 is
// not counted, so its group shows 2. The header row is 32 px tall and data rows 16 px, and only
// the new diameter and wall columns, 4 and 5, accept editing.
TEST_F(WallDialog, GroupsInOrderWithTheSixColumns)
{
    AddWorkings({{150, 5, true}, {100, 4, true}, {150, 5, false}, {150, 5, true}});
    auto form = Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Диаметр труб и толщина стенок"));
    TWallGroupTable* t = form->Table();
    ASSERT_EQ(t->RowCount(), 3);
    EXPECT_EQ(Row(t, 0), (QStringList{"", "Кол-во", "Диаметр,\r\nмм", "Толщина\r\nстенок труб,мм",
                                      "Новый\r\nдиаметр, мм", "Новая\r\nтолщина, мм"}));
    EXPECT_EQ(Row(t, 1), (QStringList{"", "2", "150", "5", "150", "5"}));
    EXPECT_EQ(Row(t, 2), (QStringList{"", "1", "100", "4", "100", "4"}));
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(t->columnWidth(c), TWallGroupTable::ColumnWidths[c]);
    EXPECT_EQ(t->rowHeight(0), 32);
    EXPECT_EQ(t->rowHeight(1), 16);
    // Only the new pair edits.
    for (int c = 1; c < 6; ++c) {
        t->FocusCell(1, c);
        EXPECT_EQ(t->EditingAllowed(), c >= 4) << c;
    }
}

// With no laid fire pipe the table keeps one blank data row under the header. Editing it is
// refused, and "&Установить" changes nothing, tells no view and reports no error.
TEST_F(WallDialog, NoLaidFirePipeShowsOneEmptyRowAndSetDoesNothing)
{
    AddWorkings({{150, 5, false}});
    auto form = Form();
    TWallGroupTable* t = form->Table();
    EXPECT_EQ(t->RowCount(), 2);
    EXPECT_EQ(Row(t, 1), QStringList(6, QString()));
    t->FocusCell(1, 4);
    EXPECT_FALSE(t->EditingAllowed());
    EXPECT_FALSE(t->StartEdit());
    ViewCalls();
    QTest::mouseClick(form->ApplyButton(), Qt::LeftButton);
    EXPECT_FALSE(Mine().Modified());
    EXPECT_TRUE(ViewCalls().empty());
    EXPECT_TRUE(errors.isEmpty());
}

// Each case edits row 2, the 100/4 group, then leaves the editor its own way. Enter and focus loss
// keep the cell, Down and Up move one row, and a click moves to the clicked cell. Every way closes
// the editor and commits the text to the table, yet working 2's pipe keeps diameter 100.
TEST_F(WallDialog, EditorCommitsOnEnterArrowsAnotherCellAndFocusLoss)
{
    AddWorkings({{150, 5, true}, {100, 4, true}, {80, 3, true}});
    const struct {
        const char* How;
        int Col;
        QString Typed;
        std::function<void(TAutoSetWallThickForm&)> Leave;
        int RowAfter, ColAfter;
    } cases[] = {
        {"Enter", 4, "160", [](auto& f) { QTest::keyClick(f.Table()->CellEditor(), Qt::Key_Return); }, 2, 4},
        {"Down", 5, "7", [](auto& f) { QTest::keyClick(f.Table()->CellEditor(), Qt::Key_Down); }, 3, 5},
        {"Up", 4, "90", [](auto& f) { QTest::keyClick(f.Table()->CellEditor(), Qt::Key_Up); }, 1, 4},
        {"click", 5, "6",
         [](auto& f) {
             const QRect r = f.Table()->visualRect(f.Table()->model()->index(3, 4));
             QTest::mouseClick(f.Table()->viewport(), Qt::LeftButton, {}, r.center());
         },
         3, 4},
        {"focus", 4, "125", [](auto& f) { f.CloseButton()->setFocus(); }, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.How);
        auto form = Form();
        TWallGroupTable* t = form->Table();
        t->setFocus();
        t->FocusCell(2, c.Col);
        Type(t, c.Typed);
        ASSERT_TRUE(t->CellEditor());
        EXPECT_EQ(t->CellEditor()->text(), c.Typed);
        c.Leave(*form);
        // Lets queued events, such as the focus change, reach the editor before the checks.
        QApplication::processEvents();
        EXPECT_FALSE(t->CellEditor());
        EXPECT_EQ(t->CellText(2, c.Col), c.Typed);
        EXPECT_EQ(t->Row(), c.RowAfter);
        EXPECT_EQ(t->Col(), c.ColAfter);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
        // Nothing reaches the mine before "&Установить".
        EXPECT_EQ(Mine().FindBranch(2)->Pipes().Water(pkFire)->Diameter(), 100);
    }
}

// The wall column drops letters, separators and minus, so "6a,.-7" keeps "67". The diameter column
// takes the separator and shows the typed point as a comma. A fraction is refused when the cell is
// left by key or by click, each time with one message, and the cell keeps its committed "150".
TEST_F(WallDialog, KeyFilterAndAFractionRefusedWhenTheCellIsLeft)
{
    AddWorkings({{150, 5, true}, {100, 4, true}});
    auto form = Form();
    TWallGroupTable* t = form->Table();
    t->setFocus();
    // The wall takes digits only; the diameter also the separator.
    t->FocusCell(1, 5);
    Type(t, "6a,.-7");
    EXPECT_EQ(t->CellEditor()->text(), "67");
    QTest::keyClick(t->CellEditor(), Qt::Key_Escape);
    t->FocusCell(1, 4);
    Type(t, "150.5");
    ASSERT_TRUE(t->CellEditor());
    EXPECT_EQ(t->CellEditor()->text(), "150,5");
    QTest::keyClick(t->CellEditor(), Qt::Key_Down);
    EXPECT_EQ(errors, QStringList{"Неверно указано число"});
    // The cell change is refused and the editor keeps the text and focus.
    EXPECT_EQ(t->Row(), 1);
    ASSERT_TRUE(t->CellEditor());
    EXPECT_EQ(t->CellEditor()->text(), "150,5");
    EXPECT_TRUE(t->CellEditor()->hasFocus());
    const QRect other = t->visualRect(t->model()->index(2, 5));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, other.center());
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(t->Row(), 1);
    EXPECT_EQ(t->Col(), 4);
    EXPECT_EQ(t->CellText(1, 4), "150");
}

// The edits turn 100/4 into 150/5 and 80/3 into 80/4. Apply gives working 2's pipe diameter 150,
// wall 5 and the colour already listed for 150, and drops 100 from the diameter colours. The views
// are told once, and the table regroups into three 150/5 and one 80/4.
TEST_F(WallDialog, SetAssignsWallsThenDiametersAndMergesGroups)
{
    AddWorkings({{150, 5, true}, {100, 4, true}, {150, 5, true}, {80, 3, true}});
    doc->ColorMode = TBranchColorMode::None;
    auto form = Form();
    TWallGroupTable* t = form->Table();
    t->setFocus();
    // 100/4 becomes 150/5 like the first group; 80/3 becomes 80/4.
    for (auto [row, col, text] : {std::tuple{2, 4, "150"}, {2, 5, "5"}, {3, 5, "4"}}) {
        t->FocusCell(row, col);
        Type(t, text);
        QTest::keyClick(t->CellEditor(), Qt::Key_Return);
    }
    // Read before Apply, from the entry that diameter 150 already has.
    const TColor colour150 = Mine().DiamColors().Item(Mine().DiamColors().IndexOfDiameter(150)).Color();
    ViewCalls();
    QTest::mouseClick(form->ApplyButton(), Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty());
    const TWaterPipe* moved = Mine().FindBranch(2)->Pipes().Water(pkFire);
    EXPECT_EQ(moved->Diameter(), 150);
    EXPECT_EQ(moved->Wall(), 5);
    EXPECT_EQ(moved->Color(), colour150);
    EXPECT_EQ(Mine().FindBranch(4)->Pipes().Water(pkFire)->Wall(), 4);
    EXPECT_EQ(Mine().DiamColors().IndexOfDiameter(100), -1);
    EXPECT_TRUE(doc->Modified());
    // The views once at the end.
    EXPECT_EQ(GridRepaintsTold(), 1);
    EXPECT_EQ(ViewCalls(), (THeard{vcGrids | vc3D | vcSchema}));
    ASSERT_EQ(t->RowCount(), 3);
    EXPECT_EQ(Row(t, 1), (QStringList{"", "3", "150", "5", "150", "5"}));
    EXPECT_EQ(Row(t, 2), (QStringList{"", "1", "80", "4", "80", "4"}));
}

// Rows 2 and 3 end with a wall of half the diameter, 60/30 and 80/40. Apply is refused with one
// message and the current row moves to 2, the first such group. Row 1's valid wall of 6 is not
// applied either: working 1 keeps wall 5, the mine stays unmodified and no view is told.
TEST_F(WallDialog, WallOfHalfTheDiameterIsRefusedOnItsGroup)
{
    AddWorkings({{150, 5, true}, {100, 4, true}, {80, 3, true}});
    auto form = Form();
    TWallGroupTable* t = form->Table();
    t->setFocus();
    for (auto [row, col, text] : {std::tuple{1, 5, "6"}, {2, 4, "60"}, {2, 5, "30"}, {3, 5, "40"}}) {
        t->FocusCell(row, col);
        Type(t, text);
        QTest::keyClick(t->CellEditor(), Qt::Key_Return);
    }
    t->FocusCell(1, 5);
    ViewCalls();
    EXPECT_FALSE(form->Apply());
    EXPECT_EQ(errors, QStringList{"Неверная величина диаметра или толщины стенки"});
    EXPECT_EQ(t->Row(), 2);
    EXPECT_FALSE(Mine().Modified());
    EXPECT_EQ(Mine().FindBranch(1)->Pipes().Water(pkFire)->Wall(), 5);
    EXPECT_TRUE(ViewCalls().empty());
}

// The current cell reads as highlighted text on the highlight in every
// column; the other cells keep the window text on their own ground.
TEST_F(WallDialog, CurrentCellTextStandsOutOnTheHighlight)
{
    // Read-only columns 1 to 3 are expected on clWindow darkened by 20, and the editable columns
    // on clWindow itself.
    AddWorkings({{150, 5, true}, {100, 4, true}});
    auto form = Form();
    TWallGroupTable* t = form->Table();
    const QColor highlight = ColorToQColor(clHighlight);
    const QColor highlightText = ColorToQColor(clHighlightText);
    const QColor window = ColorToQColor(clWindow);
    const QColor readOnly = ColorToQColor(ColorAdjust(clWindow, -20));
    const QColor windowText = ColorToQColor(clWindowText);
    // The pixel farthest from the ground: the full ink of the text.
    auto ink = [](const QImage& image, const QRect& r, const QColor& ground) {
        QColor best = ground;
        int far = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int d = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                              std::abs(c.blue() - ground.blue());
                if (d > far) {
                    far = d;
                    best = c;
                }
            }
        return best;
    };
    for (int current = 1; current <= 5; ++current) {
        t->FocusCell(1, current);
        t->viewport()->repaint();
        const QImage image = t->viewport()->grab().toImage();
        for (int row = 1; row <= 2; ++row)
            for (int col = 1; col <= 5; ++col) {
                SCOPED_TRACE(
                    QStringLiteral("current %1, cell %2:%3").arg(current).arg(row).arg(col).toStdString());
                const bool isCurrent = row == 1 && col == current;
                const QColor ground = isCurrent ? highlight : col >= 4 ? window : readOnly;
                const QColor text = isCurrent ? highlightText : windowText;
                // Inside the grid lines.
                const QRect r = t->visualRect(t->model()->index(row, col)).adjusted(1, 1, -2, -2);
                // The cell's right edge at mid-height must show the expected ground colour.
                EXPECT_EQ(image.pixelColor(r.right(), r.center().y()).name(), ground.name());
                EXPECT_EQ(ink(image, r, ground).name(), text.name());
            }
    }
}

// The frame's command on a real document window.
using WallCommand = ListsFrameFixture;

// The table should hold the header and the single 150/5 group, so rows is 2. The test is skipped
// when the frame keeps the command disabled.
TEST_F(WallCommand, FrameCommandOpensTheDialog)
{
    AddWorkings({{150, 5, true}});
    frame->UpdateActions();
    QAction* action = frame->Action(QStringLiteral("actAutoSetWallWidth"));
    ASSERT_TRUE(action);
    if (!action->isEnabled())
        GTEST_SKIP() << "the command waits for the topology and water pipes";
    int rows = 0;
    OnModal<TAutoSetWallThickForm>([&](TAutoSetWallThickForm& form) {
        rows = form.Table()->RowCount();
        form.CloseButton()->click();
    });
    action->trigger();
    EXPECT_EQ(rows, 2);
}

} // namespace

// Apply must tell grids, 3D and schema, yet leave the schema's extents unmeasured until
// vcSchemaExtents is sent.
TEST_F(WallDialog, ApplyRedrawsTheSchemaKeepingItsExtents)
{
    AddWorkings({{150, 5, true}, {100, 4, true}});
    TSchemaRangeProbe schema(*doc);
    auto form = Form();
    ASSERT_TRUE(schema.Arm());
    ViewCalls();
    QTest::mouseClick(form->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(ViewCalls(), (THeard{vcGrids | vc3D | vcSchema}));
    EXPECT_FALSE(schema.Remeasured());
    doc->State().NotifyViewsChanged(vcSchemaExtents);
    EXPECT_TRUE(schema.Remeasured());
}

namespace {

// The dialog opened by the frame's command over the shown frame, as a user
// meets it: Ctrl+A, a digit and Enter in a "Новая толщина" cell, then more
// keys and clicks. Every key reaches the dialog, and no filter of the frame
// runs inside itself meanwhile.
TEST_F(WallCommand, SelectAllDigitAndEnterInTheEditorKeepTheDialogWorking)
{
    // The frame is shown so that keys pass through its real event handling. A double-click opens
    // row 1's wall editor; Ctrl+A, 7 and Return replace and commit the text. `edited` is true only
    // if the editor closed. Down then opens row 2 for "6". The frame's reentry count must not
    // change, so its filter never ran inside itself.
    AddWorkings({{150, 5, true}, {100, 4, true}});
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->UpdateActions();
    QAction* action = frame->Action(QStringLiteral("actAutoSetWallWidth"));
    ASSERT_TRUE(action);
    if (!action->isEnabled())
        GTEST_SKIP() << "the command waits for the topology and water pipes";
    const int reentriesBefore = frame->EventFilterReentries();
    QStringList walls;
    bool edited = false;
    OnModal<TAutoSetWallThickForm>([&](TAutoSetWallThickForm& form) {
        TWallGroupTable* t = form.Table();
        auto centre = [t](int row) { return t->visualRect(t->model()->index(row, 5)).center(); };
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, centre(1));
        QLineEdit* editor = t->CellEditor();
        // If no editor opened, `edited` stays false and the test fails on it instead of using a
        // null pointer.
        if (editor) {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_7);
            QTest::keyClick(editor, Qt::Key_Return);
            edited = !t->CellEditor();
        }
        // The next key and click: the second row's wall, typed anew.
        QTest::keyClick(t, Qt::Key_Down);
        QTest::keyClicks(t, "6");
        if (t->CellEditor())
            QTest::keyClick(t->CellEditor(), Qt::Key_Return);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, centre(1));
        walls << t->CellText(1, 5) << t->CellText(2, 5);
        form.CloseButton()->click();
    });
    action->trigger();
    EXPECT_TRUE(edited);
    EXPECT_EQ(walls, (QStringList{"7", "6"}));
    EXPECT_EQ(frame->EventFilterReentries(), reentriesBefore);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

} // namespace
