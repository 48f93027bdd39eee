/*
 * Tests drive the reducer dialog in its three modes, mostly against a temporary folder of .rdc
 * files, with fake message and input services that answer queued replies and record what they were
 * asked. Errors and beeps go into the fixture's lists, so tests can check what was told without
 * any real message box. Helpers build characteristics, read combo texts, sample the pixel colour
 * of a table cell and type into a cell editor. Each test builds its own fixture, so the Russian
 * locale is in force while a dialog runs, and the C locale is restored when the fixture goes.
 */
#include "editors/EditorsLibrary.h"
#include "editors/catalogues/EditReducerUnit.h"
#include "editors/catalogues/ReducerTable.h"

#include "app/frame/MainUnit.h"
#include "model/base/Utils.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeInputService.h"
#include "tests/support/FakeMessageService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a characteristic from SetDefaults and then sets its model. Later tests rely on its
// values, such as a second flow of 100 shown as "100,0" in cell (2,4), and a two-value outlet row
// when it is selected.
TReducerCharacter Defaults(const QString& model)
{
    TReducerCharacter c;
    c.SetDefaults();
    c.SetModel(model);
    return c;
}

// Builds a 3x3 characteristic with Pin 10,20,30, Plock 5,10,15 and Q 10,20,30. Pout(i,j) is
// 10(i+1)-j, so Pout(0,1)=9 and Pout(1,1)=19. Its table has 6x6 cells, because three header rows
// and three header columns come before the values.
TReducerCharacter Three(const QString& model)
{
    TReducerCharacter c(3, 3);
    for (int i = 0; i < 3; ++i) {
        c.SetPin(i, 10 * (i + 1));
        c.SetPlock(i, 5 * (i + 1));
        c.SetQ(i, 10 * (i + 1));
        for (int j = 0; j < 3; ++j)
            c.SetPout(i, j, 10 * (i + 1) - j);
    }
    c.SetModel(model);
    return c;
}

// Owns the temporary folder, so the folder and every file in it go away with the fixture.
struct TReducerFixture {
    QTemporaryDir dir;
    TFakeMessageService messages;
    TFakeInputService inputs;
    QStringList reported;
    int beeps = 0;

    // The Russian locale makes numbers show with a comma, as in "10,5", and the tests expect that
    // text.
    TReducerFixture() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    ~TReducerFixture() { QLocale::setDefault(QLocale::c()); }

    QString Path(const QString& name) const { return dir.path() + "/" + name; }

    // The services point at the fixture's own members and lambdas capture this, so a dialog must
    // be destroyed before its fixture. Declaring the dialog after the fixture keeps that order.
    TReducerDialogServices Services()
    {
        TReducerDialogServices s;
        s.Messages = &messages;
        s.Inputs = &inputs;
        s.Folder = dir.path();
        s.ReportError = [this](const QString& t) { reported << t; };
        s.Beep = [this] { ++beeps; };
        return s;
    }

    // A lock of -1 is the "no lock pressure" value that the tests also read back. The dialog is
    // shown so that visibility and grab() checks work on it.
    std::unique_ptr<TfrmEditReducer> Open(int mode, const TReducerCharacter& c = TReducerCharacter(), double lock = -1)
    {
        auto d = std::make_unique<TfrmEditReducer>(mode, c, lock, Services());
        d->show();
        return d;
    }
};

QStringList ComboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// grab() renders the whole table, and CellRect gives that cell's place in the image. A null offset
// samples the centre. Any other offset is taken from the top-left corner, which lets a test hit a
// border line. An offset of {0,0} also counts as null, so it samples the centre.
QColor Probe(TReducerTable* table, int row, int col, QPoint offset = {})
{
    const QImage image = table->grab().toImage();
    const QRect r = table->CellRect(row, col);
    return image.pixelColor(offset.isNull() ? r.center() : r.topLeft() + offset);
}

// ASSERT_TRUE returns only from this helper, so the caller goes on and later fails on a null
// editor. selectAll makes the typed text replace the old value instead of adding to it.
void TypeInCell(TReducerTable* table, int row, int col, const QString& text)
{
    table->setFocus();
    table->setCurrentIndex(table->CellIndex(row, col));
    ASSERT_TRUE(table->StartEdit());
    table->CellEditor()->selectAll();
    QTest::keyClicks(table->CellEditor(), text);
}

} // namespace

// Each mode is checked on a fresh fixture holding one file, so the combo always has an item at
// index 0.
TEST(ReducerDialog, CaptionsPanelsAndControlsByMode)
{
    struct Case {
        int mode;
        const char* caption;
        bool editor, selector, itemButtons, models, chooseOnly;
    };
    const Case cases[] = {
        {0, "Редактирование БД гидроредукторов", true, false, true, true, false},
        {1, "Установка гидроредуктора в сеть", false, true, false, true, true},
        {2, "Изменение характеристики установленного гидроредуктора", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        TReducerFixture f;
        Defaults("РД-1").SaveToFile(f.Path("a.rdc"));
        auto d = f.Open(c.mode, Defaults("РД-1"), 8);
        EXPECT_EQ(d->windowTitle(), c.caption);
        EXPECT_EQ(!d->EditorPanel()->isHidden(), c.editor) << c.mode;
        EXPECT_EQ(!d->SelectorPanel()->isHidden(), c.selector) << c.mode;
        for (QPushButton* b : {d->AddButton(), d->NameButton(), d->CopyButton(), d->DeleteButton()}) {
            EXPECT_EQ(!b->isHidden(), c.itemButtons) << c.mode;
            EXPECT_EQ(b->isEnabled(), c.itemButtons) << c.mode;
        }
        EXPECT_EQ(d->Models()->isEnabled(), c.models) << c.mode;
        EXPECT_EQ(d->Table()->ChooseOnly(), c.chooseOnly) << c.mode;
        EXPECT_EQ(d->OkButton()->text(), "&ОК");
        EXPECT_EQ(d->CancelButton()->text(), "Отмена");
        EXPECT_EQ(d->Models()->currentIndex(), 0);
        // PEdit is disabled only in mode 1, and PinEdit is disabled only in mode 0.
        EXPECT_EQ(d->PEdit()->isEnabled(), c.mode != 1);
        EXPECT_EQ(d->PinEdit()->isEnabled(), c.mode != 0);
    }
}

// Three good files are written in unsorted order. One file is plain garbage, and one has the
// signature but is cut short.
TEST(ReducerDialog, OpeningListsTheFolderSortedAndSkipsBadFiles)
{
    TReducerFixture f;
    Defaults("Юг").SaveToFile(f.Path("0.rdc"));
    Three("альфа").SaveToFile(f.Path("1.rdc"));
    Defaults("Бета").SaveToFile(f.Path("2.rdc"));
    QFile wrong(f.Path("3.rdc"));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    wrong.write(QByteArray(32, 'z'));
    wrong.close();
    QFile cut(f.Path("4.rdc"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Only this file, which starts with the signature, is expected to be reported. The file
    // without a signature is skipped silently.
    cut.write(ReducerFileSignature() + QByteArray(2, '\0'));
    cut.close();
    for (int mode : {0, 1}) {
        f.reported.clear();
        auto d = f.Open(mode);
        // Lower-case "альфа" comes before "Бета", which a plain code-point sort would not give,
        // because Cyrillic capitals have lower code points.
        EXPECT_EQ(ComboItems(d->Models()), (QStringList{"альфа", "Бета", "Юг"}));
        EXPECT_EQ(f.reported, QStringList{"Ошибка при чтении данных из файла " + f.Path("4.rdc")})
            << "only the damaged file is told, by its name";
        EXPECT_EQ(d->Models()->currentIndex(), 0);
        EXPECT_EQ(d->WorkCopy(), Three("альфа"));
        // 6 rows means the three values of Three plus the three header rows.
        EXPECT_EQ(d->Table()->RowCount(), 6);
        EXPECT_EQ(d->Table()->ColCount(), 6);
        EXPECT_EQ(d->Items()[0].FileName, f.Path("1.rdc"));
    }
}

TEST(ReducerDialog, EditingSwitchesTheButtonsAndEscapeRestores)
{
    TReducerFixture f;
    Three("A").SaveToFile(f.Path("a.rdc"));
    auto d = f.Open(0);
    TReducerTable* t = d->Table();
    // Cell (3,3) is the first value cell, Pout(0,0).
    TypeInCell(t, 3, 3, "12");
    EXPECT_TRUE(d->Editing());
    EXPECT_EQ(d->OkButton()->text(), "&Применить");
    EXPECT_EQ(d->CancelButton()->text(), "&Сброс");
    EXPECT_TRUE(d->OkButton()->font().bold());
    EXPECT_FALSE(d->Models()->isEnabled());
    EXPECT_FALSE(d->AddButton()->isEnabled());
    EXPECT_FALSE(d->DeleteButton()->isEnabled());
    EXPECT_EQ(t->CellEditor()->text(), "12");
    // Escape on the first edit restores the captions and the stored value of 10.
    QTest::keyClick(t->CellEditor(), Qt::Key_Escape);
    EXPECT_EQ(t->CellEditor(), nullptr);
    EXPECT_FALSE(d->Editing()) << "the state before the edit comes back";
    EXPECT_DOUBLE_EQ(d->WorkCopy().Pout(0, 0), 10);
    EXPECT_EQ(d->OkButton()->text(), "&Записать");
    EXPECT_FALSE(d->OkButton()->font().bold());

    // The letter is dropped and the typed '.' is shown as the locale separator ','.
    TypeInCell(t, 3, 3, "10.5x");
    EXPECT_EQ(t->CellEditor()->text(), "10,5") << "letters refused, '.' made the separator";
    QTest::keyClick(t->CellEditor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(d->WorkCopy().Pout(0, 0), 10.5);
    EXPECT_EQ(t->CellText(3, 3), "10,5");
    // After a committed edit, a second edit cancelled with Escape leaves the dialog in editing.
    TypeInCell(t, 4, 3, "21");
    QTest::keyClick(t->CellEditor(), Qt::Key_Escape);
    EXPECT_TRUE(d->Editing()) << "escape keeps the editing that was already on";
    // While editing, OK acts as Apply. The dialog stays open, Items takes the new value, and OK
    // goes back to "&Записать".
    d->OkButton()->click();
    EXPECT_TRUE(f.reported.isEmpty()) << f.reported.join("|").toStdString();
    EXPECT_FALSE(d->Editing());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->OkButton()->text(), "&Записать");
    EXPECT_EQ(d->CancelButton()->text(), "Отмена");
    EXPECT_FALSE(d->OkButton()->font().bold());
    EXPECT_DOUBLE_EQ(d->Items()[0].Character.Pout(0, 0), 10.5);
    EXPECT_TRUE(d->Models()->isEnabled());

    // Reset while editing reloads the item.
    TypeInCell(t, 3, 4, "5");
    QTest::keyClick(t->CellEditor(), Qt::Key_Return);
    d->CancelButton()->click();
    EXPECT_FALSE(d->Editing());
    EXPECT_TRUE(d->isVisible());
    EXPECT_DOUBLE_EQ(d->WorkCopy().Pout(0, 1), 9);
}

TEST(ReducerDialog, AFailedCommitKeepsTheEditorAndRefusesOtherCells)
{
    TReducerFixture f;
    Three("A").SaveToFile(f.Path("a.rdc"));
    auto d = f.Open(0);
    TReducerTable* t = d->Table();
    // ",," is not a number, so Return is refused and the editor stays open.
    TypeInCell(t, 3, 3, ",,");
    QTest::keyClick(t->CellEditor(), Qt::Key_Return);
    ASSERT_NE(t->CellEditor(), nullptr);
    EXPECT_EQ(f.reported, QStringList{"Неверно указано число"});
    // The click position is turned into viewport coordinates. While the editor holds bad text,
    // moving by mouse or key only beeps and the cursor stays at (3,3).
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->CellRect(5, 5).center() - t->viewport()->pos());
    EXPECT_EQ(f.beeps, 1);
    EXPECT_EQ(t->Row(), 3);
    EXPECT_EQ(t->Col(), 3);
    ASSERT_NE(t->CellEditor(), nullptr);
    QTest::keyClick(t->CellEditor(), Qt::Key_Down);
    EXPECT_EQ(f.beeps, 2);
    EXPECT_EQ(t->Row(), 3);
    // Once the text is valid, the same click commits 7 and moves to row 5.
    t->CellEditor()->setText("7");
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->CellRect(5, 5).center() - t->viewport()->pos());
    EXPECT_EQ(t->CellEditor(), nullptr);
    EXPECT_DOUBLE_EQ(d->WorkCopy().Pout(0, 0), 7);
    EXPECT_EQ(t->Row(), 5);
}

TEST(ReducerDialog, ChoosingOnlyLocksTheFlowRowAndTheCells)
{
    TReducerFixture f;
    Defaults("A").SaveToFile(f.Path("a.rdc"));
    auto d = f.Open(1);
    TReducerTable* t = d->Table();
    // Row 2 holds the flows, and in choose-only mode none of its cells can be selected.
    for (int col = 0; col < t->ColCount(); ++col)
        EXPECT_FALSE(t->Selectable(2, col)) << col;
    EXPECT_TRUE(t->Selectable(3, 1));
    t->setCurrentIndex(t->CellIndex(3, 3));
    EXPECT_FALSE(t->StartEdit());
    // Up from row 3 cannot land on row 2, so the cursor stays on row 3.
    QTest::keyClick(t, Qt::Key_Up);
    EXPECT_EQ(t->Row(), 3) << "the flow row is skipped";
    EXPECT_FALSE(d->Editing());
    EXPECT_EQ(t->CellText(2, 4), "100,0");
}

TEST(ReducerDialog, TheSelectorMarksTheRowOnTheTable)
{
    TReducerFixture f;
    Defaults("A").SaveToFile(f.Path("a.rdc"));
    auto d = f.Open(1);
    TReducerTable* t = d->Table();
    // Typing a lock pressure of 20 makes the dialog fill Pin, the outlet row and the custom grid.
    // The lock lies between the table's rows, so rows 3 and 4 are both tinted light.
    QTest::keyClicks(d->CustomPEdit(), "20");
    EXPECT_EQ(d->PinEdit()->text(), "38,0");
    ASSERT_EQ(d->Selection().OutletRow.size(), 2u);
    EXPECT_DOUBLE_EQ(d->Selection().OutletRow[0], 17.95);
    EXPECT_DOUBLE_EQ(d->Selection().OutletRow[1], 4);
    EXPECT_EQ(d->CustomChar()->columnCount(), 2);
    EXPECT_EQ(d->CustomChar()->item(0, 1)->text(), "4,0");
    const QColor light(0xFF, 0x80, 0x80), red(0xFF, 0, 0);
    t->clearFocus();
    for (int row : {3, 4})
        for (int col : {3, 4})
            EXPECT_EQ(Probe(t, row, col, {2, 2}), light) << row << "," << col;
    // Sampled at the top middle of (4,1), the red line lies on the border between rows 3 and 4.
    EXPECT_EQ(Probe(t, 4, 1, {t->CellRect(4, 1).width() / 2, 0}), red) << "line between the rows";

    d->PinEdit()->clear();
    // A Pin of 16 maps to a lock of 8 that matches a row exactly. That row turns red and row 4
    // loses its light tint.
    QTest::keyClicks(d->PinEdit(), "16");
    EXPECT_DOUBLE_EQ(d->LockPressure(), 8);
    EXPECT_TRUE(d->Selection().Exact);
    EXPECT_EQ(d->CustomPEdit()->text(), "8,0");
    for (int col : {3, 4}) {
        EXPECT_EQ(Probe(t, 3, col, {2, 2}), red) << col;
        EXPECT_NE(Probe(t, 4, col, {2, 2}), light) << col;
    }
    // Only the border of the pressure cell is red, which the left-edge sample and the centre
    // sample check together.
    EXPECT_EQ(Probe(t, 3, 1, {0, t->CellRect(3, 1).height() / 2}), red) << "the pressure cell framed";
    EXPECT_NE(Probe(t, 3, 1), red);

    // A letter is refused, so the Pin text stays "16".
    QTest::keyClicks(d->PinEdit(), "x");
    EXPECT_EQ(d->PinEdit()->text(), "16");
    d->PinEdit()->clear();
    // A Pin of 70 falls outside the table. The lock goes back to -1, the custom fields are emptied
    // and no row is marked.
    QTest::keyClicks(d->PinEdit(), "70");
    EXPECT_EQ(d->LockPressure(), -1);
    EXPECT_TRUE(d->CustomPEdit()->text().isEmpty());
    EXPECT_TRUE(d->CustomChar()->item(0, 0)->text().isEmpty());
    EXPECT_EQ(t->MarkedRow(), -1);
}

TEST(ReducerDialog, LockPressureOutsideTheTableIsRefused)
{
    TReducerFixture f;
    Defaults("A").SaveToFile(f.Path("a.rdc"));
    // An empty lock is refused just like values outside the table. Each time the dialog stays open
    // with result 0.
    for (const char* typed : {"", "40", "7"}) {
        f.reported.clear();
        auto d = f.Open(1);
        QTest::keyClicks(d->CustomPEdit(), typed);
        d->OkButton()->click();
        EXPECT_EQ(f.reported,
                  QStringList{"Указанное давление запирания выходит за границы, указанные в характеристике"})
            << typed;
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->result(), 0);
    }
}

// Three starts with three pressure and three flow ranges. Each case sets new counts and says which
// reduction must be asked about, with an empty text for no question.
TEST(ReducerDialog, FewerRangesAskFirst)
{
    struct Case {
        int p, q;
        QString asked; // empty: no question
    };
    const Case cases[] = {
        {2, 3, "давлению"},
        {3, 2, "расходу"},
        {2, 2, "расходу и давлению"},
        {4, 3, ""},
    };
    for (const Case& c : cases) {
        // No keeps the 3x3 table and leaves editing off. Yes, or a case with no question, resizes
        // and starts editing.
        for (TMessageAnswer answer : {TMessageAnswer::No, TMessageAnswer::Yes}) {
            TReducerFixture f;
            Three("A").SaveToFile(f.Path("a.rdc"));
            auto d = f.Open(0);
            // The reply is queued before the click that asks for it.
            f.messages.Answers = {answer};
            d->PEdit()->setValue(c.p);
            d->QEdit()->setValue(c.q);
            d->ApplyButton()->click();
            if (c.asked.isEmpty()) {
                EXPECT_TRUE(f.messages.Asked.isEmpty());
            } else {
                ASSERT_EQ(f.messages.Asked.size(), 1);
                EXPECT_EQ(f.messages.Asked[0].Caption, "Характеристики гидроредуктора");
                EXPECT_EQ(
                    f.messages.Asked[0].Text,
                    QString("Количество диапазонов по %1 будет уменьшено.\r\nПродолжить?").arg(c.asked));
            }
            const bool resized = c.asked.isEmpty() || answer == TMessageAnswer::Yes;
            EXPECT_EQ(d->Editing(), resized);
            EXPECT_EQ(d->WorkCopy().NP(), resized ? c.p : 3);
            EXPECT_EQ(d->WorkCopy().NQ(), resized ? c.q : 3);
            EXPECT_EQ(d->Table()->RowCount(), d->WorkCopy().NP() + 3);
            EXPECT_EQ(d->Table()->ColCount(), d->WorkCopy().NQ() + 3);
            // 19 is Pout(1,1) of Three, so the values at indices that remain survive the resize.
            EXPECT_DOUBLE_EQ(d->WorkCopy().Pout(1, 1), 19) << "values kept at remaining indices";
            EXPECT_DOUBLE_EQ(d->WorkCopy().Q(1), 20);
        }
    }
}

TEST(ReducerDialog, AnEqualSecondFlowIsRefusedOnItsCell)
{
    TReducerFixture f;
    Defaults("A").SaveToFile(f.Path("a.rdc"));
    auto d = f.Open(0);
    TReducerTable* t = d->Table();
    // Cell (2,4) is the second flow. It is set equal to the first, so the check on OK refuses it.
    TypeInCell(t, 2, 4, "10");
    QTest::keyClick(t->CellEditor(), Qt::Key_Return);
    d->OkButton()->click();
    EXPECT_EQ(f.reported, QStringList{"Неверно указана величина расхода"});
    // The cursor is moved back to the bad cell, and only the working copy holds 10 while the
    // stored item keeps 100.
    EXPECT_EQ(t->Row(), 2);
    EXPECT_EQ(t->Col(), 4);
    EXPECT_TRUE(d->Editing());
    EXPECT_TRUE(d->isVisible());
    EXPECT_DOUBLE_EQ(d->WorkCopy().Q(1), 10);
    EXPECT_DOUBLE_EQ(d->Items()[0].Character.Q(1), 100);
}

TEST(ReducerDialog, ItemsAreNamedCopiedRenamedAndDeleted)
{
    TReducerFixture f;
    Three("Б").SaveToFile(f.Path("b.rdc"));
    auto d = f.Open(0);
    // Replies are used in order: a padded name stored trimmed, an empty name, a cancel, a
    // case-only duplicate of "Б", and the copy's name.
    f.inputs.Answers = {QString("  КР-2/3 "), QString(), std::nullopt, QString("б"), QString("А-1")};
    d->AddButton()->click();
    EXPECT_EQ(ComboItems(d->Models()), (QStringList{"Б", "КР-2/3"}));
    EXPECT_EQ(d->Models()->currentIndex(), 1);
    EXPECT_EQ(d->WorkCopy(), Defaults("КР-2/3"));
    // The empty name and the cancel add nothing and report nothing. Only the duplicate is
    // reported.
    d->AddButton()->click(); // empty
    d->AddButton()->click(); // cancelled
    d->AddButton()->click(); // duplicate, other case
    EXPECT_EQ(f.reported, QStringList{"Гидроредуктор б в базе данных уже существует"});
    EXPECT_EQ(d->Models()->count(), 2);
    ASSERT_GE(f.inputs.Asked.size(), 1);
    EXPECT_EQ(f.inputs.Asked[0].Caption, "Гидроредуктор");
    EXPECT_EQ(f.inputs.Asked[0].Prompt, "Введите модель гидроредуктора");
    // Adding starts the prompt empty, while renaming starts with the current name, which is
    // checked below.
    EXPECT_EQ(f.inputs.Asked[0].Start, "");

    d->Models()->setCurrentIndex(0);
    Q_EMIT d->Models()->activated(0);
    // The copy keeps the values of Three from "Б" under the new name, and the combo stays sorted.
    d->CopyButton()->click();
    EXPECT_EQ(ComboItems(d->Models()), (QStringList{"А-1", "Б", "КР-2/3"}));
    TReducerCharacter copy = Three("А-1");
    EXPECT_EQ(d->WorkCopy(), copy);

    f.inputs.Answers = {QString("А-1"), QString("Я")};
    // Answering with the same name changes nothing, and the next rename moves "А-1" to "Я" and
    // selects it.
    d->NameButton()->click(); // unchanged
    EXPECT_EQ(f.inputs.Asked.back().Start, "А-1");
    d->NameButton()->click();
    EXPECT_EQ(ComboItems(d->Models()), (QStringList{"Б", "КР-2/3", "Я"}));
    EXPECT_EQ(d->Models()->currentIndex(), 2);

    d->Models()->setCurrentIndex(0);
    Q_EMIT d->Models()->activated(0);
    f.messages.Answers = {TMessageAnswer::No, TMessageAnswer::Yes};
    // The first confirmation answers No, so the item stays. The second answers Yes and removes it.
    d->DeleteButton()->click();
    EXPECT_EQ(d->Models()->count(), 3);
    d->DeleteButton()->click();
    ASSERT_EQ(f.messages.Asked.size(), 2);
    EXPECT_EQ(f.messages.Asked[1].Caption, "Гидроредуктор");
    EXPECT_EQ(f.messages.Asked[1].Text, "Удалить гидроредуктор Б из базы данных?");
    EXPECT_EQ(f.messages.Asked[1].Buttons, TMessageButtons::YesNo);
    EXPECT_EQ(ComboItems(d->Models()), (QStringList{"КР-2/3", "Я"}));
    // After the delete nothing is selected, so Delete and the table are disabled. The removed file
    // is only listed for deletion.
    EXPECT_EQ(d->Models()->currentIndex(), -1);
    EXPECT_FALSE(d->DeleteButton()->isEnabled());
    EXPECT_FALSE(d->Table()->isEnabled());
    EXPECT_EQ(d->DeletedFiles(), QStringList{f.Path("b.rdc")});
}

TEST(ReducerDialog, OkSavesTheDatabase)
{
    TReducerFixture f;
    Three("old").SaveToFile(f.Path("old.rdc"));
    Defaults("gone").SaveToFile(f.Path("gone.rdc"));
    Defaults("x").SaveToFile(f.Path("КР-23.rdc"));
    auto d = f.Open(0);
    ASSERT_EQ(ComboItems(d->Models()), (QStringList{"gone", "old", "x"}));
    f.messages.Answers = {TMessageAnswer::Yes};
    // "gone" sorts first and is selected, so this deletes it, and its file disappears once OK
    // saves.
    d->DeleteButton()->click();
    f.inputs.Answers = {QString("КР-2/3"), QString("КР-23")};
    d->AddButton()->click();
    d->AddButton()->click();
    // "КР-2/3" and "КР-23" both land in bracketed "КР-23[n].rdc" files, leaving the existing
    // "КР-23.rdc" of "x" untouched.
    d->OkButton()->click();
    EXPECT_TRUE(f.reported.isEmpty()) << f.reported.join("|").toStdString();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_FALSE(QFile::exists(f.Path("gone.rdc")));
    TReducerCharacter back;
    back.LoadFromFile(f.Path("КР-23[0].rdc"));
    EXPECT_EQ(back.Model(), "КР-2/3");
    back.LoadFromFile(f.Path("КР-23[1].rdc"));
    EXPECT_EQ(back.Model(), "КР-23");
    back.LoadFromFile(f.Path("КР-23.rdc"));
    EXPECT_EQ(back.Model(), "x");
    back.LoadFromFile(f.Path("old.rdc"));
    EXPECT_EQ(back, Three("old"));
}

TEST(ReducerDialog, AFailedSaveIsToldAndTheDialogStays)
{
    TReducerFixture f;
    auto s = f.Services();
    // The folder does not exist, so saving the new item fails. The error names its file and the
    // dialog stays open.
    s.Folder = f.Path("missing");
    TfrmEditReducer d(0, TReducerCharacter(), -1, s);
    d.show();
    f.inputs.Answers = {QString("A")};
    d.AddButton()->click();
    d.OkButton()->click();
    ASSERT_EQ(f.reported.size(), 1);
    EXPECT_TRUE(f.reported[0].contains("A.rdc")) << f.reported[0].toStdString();
    EXPECT_TRUE(d.isVisible());
}

TEST(ReducerDialog, ModesOneAndTwoHandBackTheChoice)
{
    TReducerFixture f;
    Defaults("A").SaveToFile(f.Path("a.rdc"));
    Three("B").SaveToFile(f.Path("b.rdc"));

    TReducerCharacter c;
    double lock = -1;
    // OnModal runs the callback on the dialog once it is shown modally. Here it picks "B", which
    // is index 1 after sorting, and types a lock of 7,5.
    OnModal<TfrmEditReducer>([](TfrmEditReducer& d) {
        d.Models()->setCurrentIndex(1);
        Q_EMIT d.Models()->activated(1);
        QTest::keyClicks(d.CustomPEdit(), "7,5");
        d.OkButton()->click();
    });
    EXPECT_TRUE(ShowReducerDialog(1, c, lock, f.Services()));
    EXPECT_EQ(c, Three("B"));
    EXPECT_DOUBLE_EQ(lock, 7.5);

    // Mode 2 opens with the returned characteristic and lock, so the marked row and Pin come from
    // 7.5.
    OnModal<TfrmEditReducer>([](TfrmEditReducer& d) {
        EXPECT_EQ(d.CustomPEdit()->text(), "7,5");
        EXPECT_EQ(d.PinEdit()->text(), "15,0");
        EXPECT_EQ(d.Table()->MarkedRow(), 1);
        d.CancelButton()->click();
    });
    TReducerCharacter kept = c;
    // Cancel returns false and leaves both the characteristic and the lock as they were.
    EXPECT_FALSE(ShowReducerDialog(2, c, lock, f.Services()));
    EXPECT_EQ(c, kept);
    EXPECT_DOUBLE_EQ(lock, 7.5);

    // Mode 2: the edited table goes back once applied.
    OnModal<TfrmEditReducer>([](TfrmEditReducer& d) {
        // Cell (5,3) is Pout(2,0). The first OK only applies the edit and re-enables PinEdit, and
        // the second OK accepts.
        TypeInCell(d.Table(), 5, 3, "31");
        QTest::keyClick(d.Table()->CellEditor(), Qt::Key_Return);
        EXPECT_FALSE(d.PinEdit()->isEnabled());
        d.OkButton()->click();
        EXPECT_TRUE(d.PinEdit()->isEnabled());
        d.OkButton()->click();
    });
    EXPECT_TRUE(ShowReducerDialog(2, c, lock, f.Services()));
    EXPECT_DOUBLE_EQ(c.Pout(2, 0), 31);
    EXPECT_DOUBLE_EQ(lock, 7.5);
}

TEST(ReducerDialog, AnEmptyTableOpensAndIsRefused)
{
    TReducerFixture f;
    TReducerCharacter empty;
    empty.SetModel("E");
    auto d = f.Open(2, empty, 5);
    // A characteristic with no ranges still opens, showing only its three header rows, and OK is
    // refused.
    EXPECT_EQ(d->Table()->RowCount(), 3);
    d->OkButton()->click();
    EXPECT_EQ(f.reported.size(), 1);
    // Resizing to 2x2 gives new values that still fail the flow check on OK.
    d->PEdit()->setValue(2);
    d->QEdit()->setValue(2);
    d->ApplyButton()->click();
    d->OkButton()->click();
    EXPECT_EQ(f.reported.last(), "Неверно указана величина расхода");
}

TEST(ReducerDialog, LaterOpeningsTakeTheLastBounds)
{
    TReducerFixture f;
    QRect kept;
    {
        auto d = f.Open(0);
        // The bounds set before reject are the ones the next dialog opens with.
        d->setGeometry(QRect(40, 50, 700, 520));
        kept = d->geometry();
        d->reject();
    }
    auto again = f.Open(0);
    EXPECT_EQ(again->geometry(), kept);
}

TEST(ReducerDialog, TheFrameOpensTheDatabase)
{
    TReducerFixture f;
    TMainForm frame;
    TEditorsLibrary library;
    QString caption;
    OnModal<TfrmEditReducer>([&](TfrmEditReducer& d) {
        caption = d.windowTitle();
        d.reject();
    });
    // Opening the database from the frame shows the dialog in its database-editing caption, and
    // the modal callback closes it.
    library.EditReducerDB(frame);
    EXPECT_EQ(caption, "Редактирование БД гидроредукторов");
}
