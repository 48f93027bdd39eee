/*
 * Tests the mine properties dialog TPropertyForm against a fake document window and a fake message
 * service. Each test builds a TPropertyFixture, whose Services() connects the dialog's callbacks
 * to plain counters and lists. The test then constructs the dialog on the fixture's document,
 * reads or edits fields through the dialog's accessors, and clicks OK or Cancel. The checks look
 * at what reached the document, its column arrays and the fakes. The last test opens the dialog
 * modally through ShowMinePropertiesDialog and closes it from a zero-delay timer.
 */
#include "app/common/IntSpinEdit.h"
#include "app/dialogs/PropertyUnit.h"
#include "model/mine/Mine.h"

#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FakeMessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One fixture per dialog: the fake document the form reads and writes, the message fake that
// records error boxes, and the two call logs filled by the service lambdas.
struct TPropertyFixture {
    TFakeDocumentWindow doc;
    TFakeMessageService messages;
    // Counts RedrawSchema calls. Accepting a changed central point must bring it to exactly one.
    int redraws = 0;
    // Receives every help context the dialog asks for, in call order.
    QList<int> help;

    // The returned lambdas capture this, so the fixture must outlive any form built with these
    // services.
    TPropertyFormServices Services()
    {
        TPropertyFormServices s;
        s.Messages = &messages;
        // A fixed scale lets the tests predict offset shifts. A centre move of 100 m shifts the
        // schema by 100 * 1.9 = 190 pixels.
        s.PixelsPerMetre = [] { return 1.9; };
        s.RedrawSchema = [this] { ++redraws; };
        s.ShowHelp = [this](int c) { help << c; };
        return s;
    }
};

} // namespace

// A new, unsaved document and a saved one fill the fields differently. The format version is shown
// as "1.<version>", and the Results page selects combo index 1.
TEST(PropertyForm, ShowsTheDocumentAndANewOneUnsaved)
{
    TPropertyFixture f;
    f.doc.Mine().SetName(QStringLiteral("Южная"));
    // The description is stored with CRLF breaks. The editor shows plain LF, so the dialog
    // converts line ends on the way in.
    f.doc.Mine().SetDescription(QStringLiteral("строка 1\r\nстрока 2"));
    f.doc.Mine().SetCentralPoint(1, 500);
    f.doc.Mine().SetCentralPoint(3, -150);
    f.doc.State().SetDummyZ(250);
    f.doc.Page = TDocumentPage::Results;
    TPropertyForm form(f.doc, f.Services());
    EXPECT_EQ(form.windowTitle(), "Свойства шахты");
    EXPECT_EQ(form.NameEdit()->text(), "Южная");
    EXPECT_EQ(form.RemarkEdit()->toPlainText(), "строка 1\nстрока 2");
    // Without a file the field shows a placeholder and stays read-only either way.
    EXPECT_EQ(form.FileEdit()->text(), "<не сохранен>");
    EXPECT_TRUE(form.FileEdit()->isReadOnly());
    EXPECT_EQ(form.FormatEdit()->text(), "1.17");
    EXPECT_EQ(form.CentralEdit(1)->text(), "500");
    EXPECT_EQ(form.CentralEdit(3)->text(), "-150");
    EXPECT_EQ(form.DummyZEdit()->text(), "250");
    EXPECT_EQ(form.ViewPageBox()->currentIndex(), 1);
    // The central-point spin boxes step by 50 per arrow press.
    EXPECT_EQ(form.CentralEdit(1)->Increment(), 50);
    form.HelpButton()->click();
    // Help reports context 38 through the ShowHelp service, not through any help system of its
    // own.
    EXPECT_EQ(f.help, QList<int>{38});

    // A second fixture, so the first document's state cannot leak into the saved-file case.
    TPropertyFixture g;
    g.doc.State().SetFileName(QStringLiteral("/data/mine.tnv"));
    g.doc.State().SetHasFile(true);
    g.doc.State().SetFormatVersion(16);
    TPropertyForm saved(g.doc, g.Services());
    EXPECT_EQ(saved.FileEdit()->text(), "/data/mine.tnv");
    EXPECT_EQ(saved.FormatEdit()->text(), "1.16");
    // The saved document keeps the default Topology page, which shows as index 0.
    EXPECT_EQ(saved.ViewPageBox()->currentIndex(), 0);
}

// Changing the centre must leave every object at the same screen position, so the offset moves by
// the centre change times the scale. For X: the offset goes from 40 to 40 + 100 * 1.9 = 230, and
// the point x = 1234 stays at (1234 - 1000) * 1.9 + 40 = 484.6 = (1234 - 1100) * 1.9 + 230. For Y:
// the offset goes from -10 to -105, and the point stays at -485.
TEST(PropertyForm, MovingTheCentralPointKeepsTheSchemaInPlace)
{
    TPropertyFixture f;
    f.doc.Mine().SetCentralPoint(1, 1000);
    f.doc.Mine().SetCentralPoint(2, 2000);
    f.doc.State().SetSchemaOffset(TSchemaAxis::X, 40);
    f.doc.State().SetSchemaOffset(TSchemaAxis::Y, -10);
    const double x = 1234, y = 1750, ppm = 1.9;
    // The lambdas read the document each time they run, so calling them after OK uses the new
    // centre and offset.
    auto screenX = [&] { return (x - f.doc.Mine().CentralX()) * ppm + f.doc.SchemaOffset(TSchemaAxis::X); };
    auto screenY = [&] { return (y - f.doc.Mine().CentralY()) * ppm + f.doc.SchemaOffset(TSchemaAxis::Y); };
    const double x0 = screenX(), y0 = screenY();

    TPropertyForm form(f.doc, f.Services());
    form.CentralEdit(1)->SetValue(1100);
    form.CentralEdit(2)->SetValue(1950);
    // Z has no schema offset, so only its stored value is checked.
    form.CentralEdit(3)->SetValue(-300);
    form.OkButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(f.doc.Mine().CentralX(), 1100);
    EXPECT_EQ(f.doc.Mine().CentralY(), 1950);
    EXPECT_EQ(f.doc.Mine().CentralZ(), -300);
    EXPECT_FLOAT_EQ(f.doc.SchemaOffset(TSchemaAxis::X), 40 + 100 * 1.9);
    EXPECT_FLOAT_EQ(f.doc.SchemaOffset(TSchemaAxis::Y), -10 - 50 * 1.9);
    EXPECT_NEAR(screenX(), x0, 1e-4);
    EXPECT_NEAR(screenY(), y0, 1e-4);
    EXPECT_EQ(f.redraws, 1);
}

// Each column list is filled in parameter-kind order, not in the array's screen order, so a list
// row index equals the parameter value. The number column appears as a disabled item and comes
// back visible even if it was hidden. After OK only the Visible flags change in the arrays; their
// order stays as it was.
TEST(PropertyForm, ColumnListsFollowTheKindsAndNumberColumnsStay)
{
    TPropertyFixture f;
    TColumnArray& branches = f.doc.Columns(TColumnGroup::Branch);
    // Moving the remark column to screen position 0 makes array order and list order differ.
    branches.MoveRecord(branches.IndexOfParam(bpRemark), 0); // screen order differs from kinds
    branches[branches.IndexOfParam(bpAirQ)].Visible = 0;
    // Index 0 here is the node number column, as the check on upNum after OK requires.
    f.doc.Columns(TColumnGroup::Uzel)[0].Visible = 0; // a number column hidden somehow

    TPropertyForm form(f.doc, f.Services());
    QListWidget* list = form.ColumnList(TColumnGroup::Branch);
    ASSERT_EQ(list->count(), 14);
    EXPECT_EQ(list->item(0)->text(), "Номер выработки");
    // Row 5 is the remark kind, even though the remark column is first on screen.
    EXPECT_EQ(list->item(5)->text(), "Комментарий");
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsEnabled);
    // Hidden columns arrive unchecked; row bpAirQ is that parameter's row.
    EXPECT_EQ(list->item(bpAirQ)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.ColumnList(TColumnGroup::Uzel)->count(), 4);
    EXPECT_EQ(form.ColumnList(TColumnGroup::HydroBranch)->count(), 17);
    EXPECT_EQ(form.ColumnList(TColumnGroup::HydroBranch)->item(16)->text(), "Потери напора");

    // Clicking the disabled number item changes nothing.
    QListWidget* uzels = form.ColumnList(TColumnGroup::Uzel);
    // The node list is on page 1 of the tab widget. It is made current and the form shown so the
    // click lands on a visible viewport.
    form.Pages()->setCurrentIndex(1);
    form.show();
    QTest::mouseClick(uzels->viewport(), Qt::LeftButton, {},
                      uzels->visualItemRect(uzels->item(0)).center());
    list->item(bpRemark)->setCheckState(Qt::Unchecked);
    list->item(bpAirQ)->setCheckState(Qt::Checked);
    uzels->item(upY)->setCheckState(Qt::Unchecked);
    form.OkButton()->click();

    // OK keeps the remark column at screen position 0 and only clears its Visible flag.
    EXPECT_EQ(branches[0].Param, bpRemark);
    EXPECT_EQ(branches[0].Visible, 0);
    EXPECT_EQ(branches[branches.IndexOfParam(bpAirQ)].Visible, 1);
    EXPECT_EQ(branches[branches.IndexOfParam(bpNum)].Visible, 1);
    const TColumnArray& nodes = f.doc.Columns(TColumnGroup::Uzel);
    // The node number column was hidden before the dialog opened and is written back visible.
    EXPECT_EQ(nodes[nodes.IndexOfParam(upNum)].Visible, 1);
    EXPECT_EQ(nodes[nodes.IndexOfParam(upY)].Visible, 0);
    // OK hands the column arrays to the document exactly once.
    EXPECT_EQ(f.doc.ApplyColumnsCalls, 1);
}

// Typed and pasted apostrophes and semicolons are both filtered out. A Return in the editor is
// stored back in the description as CRLF.
TEST(PropertyForm, RemarkRefusesApostropheAndSemicolon)
{
    TPropertyFixture f;
    TPropertyForm form(f.doc, f.Services());
    form.show();
    form.RemarkEdit()->setFocus();
    QTest::keyClicks(form.RemarkEdit(), QStringLiteral("a'b;c"));
    EXPECT_EQ(form.RemarkEdit()->toPlainText(), "abc");
    QApplication::clipboard()->setText(QStringLiteral("x;y'z"));
    form.RemarkEdit()->paste();
    EXPECT_EQ(form.RemarkEdit()->toPlainText(), "abcxyz");

    // The cursor is at the end after the paste, so Return and "d" form a second line.
    QTest::keyClick(form.RemarkEdit(), Qt::Key_Return);
    QTest::keyClicks(form.RemarkEdit(), QStringLiteral("d"));
    form.OkButton()->click();
    EXPECT_EQ(f.doc.Mine().Description(), "abcxyz\r\nd");
}

// Cancel leaves the document untouched and never applies the columns. OK marks the document
// modified even with nothing edited, while the mine's own Modified flag stays false.
TEST(PropertyForm, OkAlwaysMarksModifiedAndCancelChangesNothing)
{
    TPropertyFixture f;
    {
        TPropertyForm form(f.doc, f.Services());
        form.NameEdit()->setText(QStringLiteral("другое"));
        form.CancelButton()->click();
    }
    EXPECT_FALSE(f.doc.Modified());
    EXPECT_EQ(f.doc.Mine().Name(), "(без названия)");
    EXPECT_EQ(f.doc.ApplyColumnsCalls, 0);

    TPropertyForm form(f.doc, f.Services());
    form.OkButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(f.doc.Modified());
    EXPECT_FALSE(f.doc.Mine().Modified()); // nothing of the mine changed
    EXPECT_EQ(f.doc.ApplyColumnsCalls, 1);
    // 100 is the dummy Z of a fresh document, which OK writes back unchanged.
    EXPECT_EQ(f.doc.DummyZ(), 100);
}

// Each bad text in dummy Z (empty, a lone minus, a minus inside, a value past int range) stops OK.
// Exactly one error box appears, the name typed before OK is not stored, the document stays
// unmodified and the first page is current.
TEST(PropertyForm, NotANumberKeepsTheDialogOpenAndWritesNothing)
{
    for (const QString& bad : {QStringLiteral(""), QStringLiteral("-"), QStringLiteral("1-2"),
                               QStringLiteral("99999999999")}) {
        TPropertyFixture f;
        TPropertyForm form(f.doc, f.Services());
        form.show();
        form.NameEdit()->setText(QStringLiteral("новое"));
        // Edit() is the inner line edit. Setting its text directly bypasses the typing filter
        // tested below.
        form.DummyZEdit()->Edit()->setText(bad);
        form.OkButton()->click();
        EXPECT_NE(form.result(), QDialog::Accepted) << bad.toStdString();
        ASSERT_EQ(f.messages.Asked.size(), 1);
        EXPECT_EQ(f.messages.Asked[0].Text, "Неверно указано число");
        EXPECT_EQ(f.messages.Asked[0].Caption, "Тарнувель");
        EXPECT_EQ(f.messages.Asked[0].Icon, TMessageIcon::Error);
        // Validation runs before anything is written, so the new name never reaches the mine.
        EXPECT_EQ(f.doc.Mine().Name(), "(без названия)");
        EXPECT_FALSE(f.doc.Modified());
        EXPECT_EQ(form.Pages()->currentIndex(), 0);
    }
    // Typing takes only digits and the minus sign; the arrows step by 50.
    TPropertyFixture f;
    TPropertyForm form(f.doc, f.Services());
    form.show();
    // Typing filter and stepping. "-1a2.5" loses the letter and the dot and becomes -125; one step
    // up gives -125 + 50 = -75. 2147483600 + 2 * 50 would pass the int maximum, so the value
    // clamps at 2147483647.
    TIntSpinEdit* x = form.CentralEdit(1);
    x->Edit()->clear();
    x->setFocus();
    QTest::keyClicks(x, QStringLiteral("-1a2.5"));
    EXPECT_EQ(x->text(), "-125");
    x->stepBy(1);
    EXPECT_EQ(x->text(), "-75");
    x->SetValue(2147483600);
    x->stepBy(2);
    EXPECT_EQ(x->text(), "2147483647");
}

// The dialog must read the column widths back from the document before it shows. The timer
// callback records the read count while the modal dialog is open, then accepts it.
TEST(PropertyForm, EntryReadsTheWidthsBackFirst)
{
    TPropertyFixture f;
    int widthsSeenAtShow = -1;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TPropertyForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        widthsSeenAtShow = f.doc.ReadColumnWidthsCalls;
        form->OkButton()->click();
    });
    // The function returns true because the dialog was accepted with OK.
    EXPECT_TRUE(ShowMinePropertiesDialog(f.doc, nullptr, f.Services()));
    EXPECT_EQ(widthsSeenAtShow, 1);
}
