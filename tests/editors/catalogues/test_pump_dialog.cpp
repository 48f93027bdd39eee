/*
 * Tests the pump dialog TEditPumpForm in both its modes: editing the pump database, and choosing a
 * pump and its two operating points. TPumpFixture gives each test a temporary folder set as the
 * global settings' DBPath, restores the previous Config when it ends, and routes message boxes,
 * input prompts and error reports into fakes whose answers the test queues beforehand. Pumps are
 * written to files before the dialog opens, and the tests check enabling, parsing, rounding,
 * naming rules, file effects, graph mouse handling and rendered pixels. ShowPumpDialog and the
 * frame are driven through OnModal, which acts once the modal dialog is active.
 */
#include "editors/EditorsLibrary.h"
#include "editors/catalogues/PumpGraph.h"
#include "editors/catalogues/PumpUnit.h"

#include "app/common/Help.h"
#include "app/frame/MainUnit.h"
#include "model/base/Cp1251.h"
#include "model/base/MessageService.h"
#include "model/catalogues/PumpList.h"
#include "model/settings/Config.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeInputService.h"
#include "tests/support/FakeMessageService.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using TPoints = std::vector<TBasePoint>;

// H falls as Q rises, so a fit through two points on this curve has B > 0, which Insert needs (see
// 812 for a rising curve).
const TPoints kFalling = {{10, 80}, {100, 70}, {200, 50}};

// A database folder of its own as the settings' DBPath, scripted boxes and
// the errors the box would show.
struct TPumpFixture {
    QTemporaryDir dir;
    // The previous global Config is kept and restored in the destructor. This runs before the
    // member config is destroyed, so Config never points at a dead object.
    TConfig* saved = Config;
    TConfig config{TConfigEnvironment{}};
    TFakeMessageService messages;
    TFakeInputService inputs;
    QStringList reported;

    TPumpFixture()
    {
        QLocale::setDefault(QLocale::c());
        // The folder path ends in '/', so File builds "<folder>/<name>.pmp".
        config.DBPath.Value = Folder();
        Config = &config;
    }
    ~TPumpFixture() { Config = saved; }

    QString Folder() const { return dir.path() + u'/'; }
    QString File(const QString& name) const { return Folder() + name + ".pmp"; }

    // Saves through TPumpStore's own writer, so the dialog reads exactly what the store produces.
    // The flow range defaults to 0..500.
    void Write(const QString& name, const TPoints& points, double minQ = 0, double maxQ = 500)
    {
        TPumpStore s(name);
        s.MinQ = minQ;
        s.MaxQ = maxQ;
        for (const TBasePoint& p : points)
            s.Points.Add(p);
        s.SaveToFile(File(name));
    }
    // A missing or unreadable file gives an empty array, which differs from any expected non-empty
    // content.
    QByteArray Bytes(const QString& name) const
    {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes raw bytes and bypasses the store, for layouts the writer would not produce, so any
    // rewrite shows up as a byte change.
    void WriteBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile f(File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    TPumpDialogServices Services()
    {
        TPumpDialogServices s;
        s.Messages = &messages;
        s.Inputs = &inputs;
        s.ReportError = [this](const QString& t) { reported << t; };
        return s;
    }

    // EXPECT is used, not ASSERT, because gtest's ASSERT cannot return from a function that
    // returns a value.
    std::unique_ptr<TEditPumpForm> Open(bool selection)
    {
        auto d = std::make_unique<TEditPumpForm>(selection, Services());
        d->resize(900, 600);
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }
};

QStringList Names(const QListWidget* box)
{
    QStringList n;
    for (int i = 0; i < box->count(); ++i)
        n << box->item(i)->text();
    return n;
}

// Joins each row's Q and H texts with a space, so an empty row reads " ".
QStringList GridTexts(const QTableWidget* grid)
{
    QStringList t;
    for (int r = 0; r < grid->rowCount(); ++r)
        t << grid->item(r, 0)->text() + " " + grid->item(r, 1)->text();
    return t;
}

QImage Render(const TPumpGraphView& view, QSize size = {460, 360})
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    PaintPumpGraph(p, size, view);
    return image;
}

// Pixels of the colour, in the whole image or within `radius` of `at`.
int Count(const QImage& image, QColor colour, QPoint at = {-1, -1}, int radius = 0)
{
    int n = 0;
    // A negative at.x() turns the window off. Otherwise the window is a square of side 2*radius+1,
    // for example 7x7 pixels for radius 3.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((at.x() < 0 || (std::abs(x - at.x()) <= radius && std::abs(y - at.y()) <= radius)) &&
                image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

// True when a pixel of the colour lies within `radius` of `at`.
bool ColourNear(const QImage& image, QPoint at, QColor colour, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.pixelColor(at + QPoint(dx, dy)) == colour)
                return true;
    return false;
}

// The editor is found through indexWidget after editItem. Null comes back if it is not a
// QLineEdit, and selectAll makes the typed text replace the cell.
QLineEdit* TypeInCell(QTableWidget* grid, int row, int col, const QString& text)
{
    grid->setFocus();
    grid->setCurrentCell(row, col);
    grid->editItem(grid->item(row, col));
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, col)));
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

QPoint PixelOf(const TEditPumpForm& d, double q, double h)
{
    return d.Scale().ToPixel(q, h);
}

} // namespace

TEST(PumpDialog, EnablingFollowsModeAndPumps)
{
    struct Case {
        const char* what;
        bool selection, tickEditor;
        TPoints points;
        // list governs the four pump buttons; ranges governs the spin boxes and whether the grid
        // is editable; grid needs points; operating covers the six result edits; bars covers the
        // bars and Insert.
        bool cbChecked, cbEnabled, list, ranges, grid, operating, bars;
    };
    const Case cases[] = {
        {"editor", false, false, kFalling, true, false, true, true, true, false, false},
        {"editor, no points", false, false, {}, true, false, true, true, false, false, false},
        {"selection", true, false, kFalling, false, true, false, false, true, true, true},
        {"selection, no points", true, false, {}, false, true, false, false, false, true, false},
        {"selection ticked to edit", true, true, kFalling, true, true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        TPumpFixture f;
        f.Write("Н-1", c.points);
        auto d = f.Open(c.selection);
        // Ticking the editor box in selection mode gives the editor's enabling, while the box
        // itself stays enabled.
        if (c.tickEditor)
            d->CbEditor()->click();
        EXPECT_EQ(d->CbEditor()->isChecked(), c.cbChecked) << c.what;
        EXPECT_EQ(d->CbEditor()->isEnabled(), c.cbEnabled) << c.what;
        EXPECT_EQ(d->AddPumpBtn()->isEnabled(), c.list) << c.what;
        for (QWidget* w : {(QWidget*)d->NameBtn(), (QWidget*)d->DelPumpBtn(), (QWidget*)d->CopyPumpBtn()})
            EXPECT_EQ(w->isEnabled(), c.list) << c.what;
        for (QSpinBox* s : {d->MinQEdit(), d->MaxQEdit(), d->MinHEdit(), d->MaxHEdit()})
            EXPECT_EQ(s->isEnabled(), c.ranges) << c.what;
        EXPECT_EQ(d->PointGrid()->isEnabled(), c.grid) << c.what;
        EXPECT_EQ(d->PointGrid()->editTriggers() != QAbstractItemView::NoEditTriggers, c.ranges) << c.what;
        for (QLineEdit* e : {d->Q1Edit(), d->Q2Edit(), d->H1Edit(), d->H2Edit(), d->AEdit(), d->BEdit()})
            EXPECT_EQ(e->isEnabled(), c.operating) << c.what;
        EXPECT_EQ(d->Point1Bar()->isEnabled(), c.bars) << c.what;
        EXPECT_EQ(d->Point2Bar()->isEnabled(), c.bars) << c.what;
        EXPECT_EQ(d->InsertBtn()->isEnabled(), c.bars) << c.what;
    }

    TPumpFixture empty;
    auto d = empty.Open(false);
    EXPECT_EQ(d->PumpBox()->count(), 0);
    EXPECT_TRUE(d->AddPumpBtn()->isEnabled());
    EXPECT_FALSE(d->NameBtn()->isEnabled());
    // With no pump, the graph refuses its popup menu.
    EXPECT_FALSE(d->PrepareGraphMenu());
    EXPECT_EQ(d->windowTitle(), "Насосы");
    EXPECT_EQ(HelpContextOf(d.get()), 73);
}

TEST(PumpDialog, PumpsAreListedByNameIgnoringCase)
{
    TPumpFixture f;
    for (const char* n : {"бета", "Альфа", "ЦНС-300", "альфа-2"})
        f.Write(n, kFalling);
    auto d = f.Open(false);
    // Sorting ignores case: "Альфа" comes before "альфа-2", and the first row is selected.
    EXPECT_EQ(Names(d->PumpBox()), QStringList({"Альфа", "альфа-2", "бета", "ЦНС-300"}));
    EXPECT_EQ(d->PumpBox()->currentRow(), 0);
    d.reset();
    // Destroying the dialog must empty the global pump list.
    EXPECT_EQ(PumpList().Count(), 0);
}

TEST(PumpDialog, BarsSpanThePointsAndGiveTheCharacteristic)
{
    TPumpFixture f;
    f.Write("Н-1", kFalling);
    auto d = f.Open(true);
    for (QScrollBar* bar : {d->Point1Bar(), d->Point2Bar()}) {
        // The bars hold Q times 100, spanning the points' flows with each end pulled in by 1: 10
        // gives 999 and 200 gives 19999. The 19000 span gives a step of 19000/100 = 190 and a page
        // of 19000/5 = 3800.
        EXPECT_EQ(bar->minimum(), 999);
        EXPECT_EQ(bar->maximum(), 19999);
        EXPECT_EQ(bar->singleStep(), 190);
        EXPECT_EQ(bar->pageStep(), 3800);
    }
    EXPECT_EQ(d->Point1Bar()->value(), 999);
    EXPECT_EQ(d->Point2Bar()->value(), 19999);
    // Each Q edit shows its bar value divided by 100 with two decimals, so 999 reads "9.99".
    EXPECT_EQ(d->Q1Edit()->text(), "9.99");
    EXPECT_EQ(d->Q2Edit()->text(), "199.99");

    TPumpStore* pump = d->Current();
    ASSERT_NE(pump, nullptr);
    struct Case {
        int bar1, bar2;
    };
    // The last case puts point 1 above point 2, which must still give the fit computed directly.
    // Insert follows the sign of B.
    for (const Case c : {Case{999, 19999}, Case{5000, 15000}, Case{12345, 2000}}) {
        d->Point1Bar()->setValue(c.bar1);
        d->Point2Bar()->setValue(c.bar2);
        const double q1 = c.bar1 / 100.0, q2 = c.bar2 / 100.0;
        const double h1 = EvaluatePumpCurve(pump->Points, q1), h2 = EvaluatePumpCurve(pump->Points, q2);
        const TPumpCoefs fit = ComputePumpCoefs(q1, h1, q2, h2);
        const TPumpOperatingPoints& o = d->Operating();
        EXPECT_DOUBLE_EQ(o.Q1, q1);
        EXPECT_DOUBLE_EQ(o.Q2, q2);
        EXPECT_DOUBLE_EQ(o.H1, h1);
        EXPECT_DOUBLE_EQ(o.H2, h2);
        EXPECT_DOUBLE_EQ(o.A, fit.A);
        EXPECT_DOUBLE_EQ(o.B, fit.B);
        EXPECT_EQ(d->H1Edit()->text(), QString::number(h1, 'f', 2));
        EXPECT_EQ(d->AEdit()->text(), QString::number(fit.A, 'f', 2));
        EXPECT_EQ(d->BEdit()->text(), QString::number(fit.B, 'f', 3));
        EXPECT_EQ(d->InsertBtn()->isEnabled(), fit.B > 0) << c.bar1;
    }

    // One flow for both points: no characteristic.
    d->Point2Bar()->setValue(d->Point1Bar()->value());
    EXPECT_EQ(d->AEdit()->text(), "");
    EXPECT_EQ(d->BEdit()->text(), "");
    EXPECT_FALSE(d->InsertBtn()->isEnabled());
    EXPECT_FALSE(d->HasCharacteristic());
}

TEST(PumpDialog, InsertNeedsAFallingFit)
{
    TPumpFixture f;
    f.Write("Растущий", {{10, 10}, {100, 40}, {200, 90}});
    auto d = f.Open(true);
    // A rising curve gives B < 0, and the disabled Insert leaves the dialog open when clicked.
    EXPECT_LT(d->Operating().B, 0);
    EXPECT_FALSE(d->InsertBtn()->isEnabled());
    d->InsertBtn()->click();
    EXPECT_TRUE(d->isVisible());
}

TEST(PumpDialog, LeavingAFlowEditMovesItsBar)
{
    struct Case {
        const char* typed;
        int bar;
    };
    // x 100, rounded half to even; the bar keeps to its range.
    const Case cases[] = {{"50", 5000}, {"50.125", 5012}, {"50.375", 5038}, {"1", 999}, {"300", 19999}};
    for (const Case& c : cases) {
        TPumpFixture f;
        f.Write("Н-1", kFalling);
        auto d = f.Open(true);
        d->activateWindow();
        d->Q1Edit()->setFocus();
        d->Q1Edit()->selectAll();
        QTest::keyClicks(d->Q1Edit(), c.typed);
        EXPECT_EQ(d->Q1Edit()->text(), c.typed);
        d->Q2Edit()->setFocus();
        EXPECT_EQ(d->Point1Bar()->value(), c.bar) << c.typed;
        EXPECT_DOUBLE_EQ(d->Operating().Q1, c.bar / 100.0) << c.typed;
        EXPECT_TRUE(f.reported.isEmpty());
    }

    TPumpFixture f;
    f.Write("Н-1", kFalling);
    auto d = f.Open(true);
    d->Q1Edit()->setFocus();
    d->Q1Edit()->selectAll();
    // The edit rejects 'x' and '-' as they are typed. setText gets around that, so "1.2.3" reaches
    // the leave check, which reports one error and leaves the bar at its start.
    QTest::keyClicks(d->Q1Edit(), "4x-");
    EXPECT_EQ(d->Q1Edit()->text(), "4");
    d->Q1Edit()->setText("1.2.3");
    d->Q2Edit()->setFocus();
    EXPECT_EQ(f.reported, QStringList({"Неверно указано число"}));
    EXPECT_EQ(d->Point1Bar()->value(), 999);
}

TEST(PumpDialog, RangesAreWholeAndNeverEmpty)
{
    TPumpFixture f;
    TPumpStore s("Н-1");
    s.MinQ = 2.5;
    s.MaxQ = 499.6;
    s.MinH = 0.4;
    s.MaxH = 0.2;
    s.SaveToFile(f.File("Н-1"));
    auto d = f.Open(false);
    TPumpStore* pump = d->Current();
    // Half to even; an empty head range is widened by 10.
    EXPECT_EQ(d->MinQEdit()->value(), 2);
    EXPECT_EQ(d->MaxQEdit()->value(), 500);
    EXPECT_EQ(d->MinHEdit()->value(), 0);
    EXPECT_EQ(d->MaxHEdit()->value(), 10);
    EXPECT_EQ(pump->MinQ, 2);
    EXPECT_EQ(pump->MaxQ, 500);
    EXPECT_EQ(pump->MaxH, 10);
    EXPECT_FALSE(d->Modified());

    // Setting the top equal to the bottom, 2, widens it to 12 and marks the change. A MinH of 7,
    // below 10, is kept as it is.
    d->MaxQEdit()->setValue(2);
    EXPECT_EQ(pump->MaxQ, 12);
    EXPECT_EQ(d->MaxQEdit()->value(), 12);
    EXPECT_TRUE(d->Modified());
    d->MinHEdit()->setValue(7);
    EXPECT_EQ(pump->MinH, 7);
}

TEST(PumpDialog, ArrowKeysInARangeMarkTheDatabaseChanged)
{
    TPumpFixture f;
    f.Write("Н-1", kFalling);
    auto d = f.Open(false);
    d->MinHEdit()->setFocus();
    QTest::keyClick(d->MinHEdit(), Qt::Key_Up);
    // The arrow key steps MinH from 0 to 1. Close writes it, and the reload below proves it
    // reached the file.
    EXPECT_EQ(d->Current()->MinH, 1);
    EXPECT_TRUE(d->Modified());
    d->CloseBtn()->click();
    TPumpStore back;
    back.LoadFromFile(f.File("Н-1"));
    EXPECT_EQ(back.MinH, 1);
}

TEST(PumpDialog, NamesAreCheckedByCommand)
{
    const QString chars = "Название модели не может содержать символы \":\", \"/\", \"\\\", \";\"";
    const QString empty = "Название насоса не может быть пустым !";
    const QString exists = "Насос с указанным названием уже существует!\r\n"
                           "Для ввода нового насоса требуется ввести оригинальное название.";
    enum Command { Add, Rename, Copy };
    struct Case {
        Command command;
        QString answer;
        QString error; // empty: accepted
        QString name; // the current pump afterwards
        bool changes = true; // false: nothing happens
    };
    // Add trims and silently ignores a blank answer. Add and Rename reject ':', '/', '\' and ';'.
    // Copy accepts ';' and ':' but rejects '/' and '\'. Rename and Copy report a blank name, and
    // every command rejects an existing one.
    const Case cases[] = {
        {Add, "  ЦНС 60  ", "", "ЦНС 60"}, {Add, "a;b", chars, "А"},    {Add, "a:b", chars, "А"},
        {Add, "../x", chars, "А"},         {Add, "a\\b", chars, "А"},   {Add, "   ", "", "А", false},
        {Add, "Б", exists, "А"},           {Rename, "a;b", chars, "А"}, {Rename, "x/y", chars, "А"},
        {Rename, "Б", exists, "А"},        {Rename, "", empty, "А"},    {Rename, " В ", "", "В"},
        {Copy, "a;b", "", "a;b"},          {Copy, "a:b", "", "a:b"},    {Copy, "../x", chars, "А"},
        {Copy, "/tmp/x", chars, "А"},      {Copy, "a\\b", chars, "А"},  {Copy, "Б", exists, "А"},
        {Copy, " ", empty, "А"},
    };
    for (const Case& c : cases) {
        TPumpFixture f;
        f.Write("А", kFalling);
        f.Write("Б", kFalling);
        auto d = f.Open(false);
        f.inputs.Answers.push_back(c.answer);
        QPushButton* button = c.command == Add      ? d->AddPumpBtn()
                              : c.command == Rename ? d->NameBtn()
                                                    : d->CopyPumpBtn();
        button->click();
        ASSERT_EQ(f.inputs.Asked.size(), 1);
        const TAskedInput& asked = f.inputs.Asked[0];
        if (c.command == Copy) {
            EXPECT_EQ(asked.Caption, "Копирование");
            EXPECT_EQ(asked.Prompt, "Введите название нового насоса");
            EXPECT_EQ(asked.Start, "А");
        } else {
            EXPECT_EQ(asked.Caption, "Насос");
            EXPECT_EQ(asked.Prompt, "Введите модель насоса");
            EXPECT_EQ(asked.Start, c.command == Add ? "" : "А");
        }
        EXPECT_EQ(f.reported, c.error.isEmpty() ? QStringList() : QStringList({c.error}))
            << c.answer.toStdString();
        EXPECT_EQ(d->Current()->Name, c.name) << c.answer.toStdString();
        EXPECT_EQ(d->Modified(), c.error.isEmpty() && c.changes) << c.answer.toStdString();
        // An accepted Add or Copy adds a row, while Rename keeps the count at two.
        EXPECT_EQ(d->PumpBox()->count(), 2 + (c.error.isEmpty() && c.changes && c.command != Rename))
            << c.answer.toStdString();
        // Whatever was accepted is written inside the folder, and nowhere else.
        d->CloseBtn()->click();
        EXPECT_FALSE(d->isVisible());
        // Directories are listed too, so a name that escaped into a subfolder would break the
        // count.
        QStringList files = QDir(f.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(files.size(), d->PumpBox()->count())
            << c.answer.toStdString() << files.join(",").toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + "/x.pmp"));
}

TEST(PumpDialog, RenameMovesTheFileOrChangesNothing)
{
    TPumpFixture f;
    f.Write("А", kFalling);
    {
        auto d = f.Open(false);
        f.inputs.Answers.push_back("Г");
        d->NameBtn()->click();
        EXPECT_FALSE(QFileInfo::exists(f.File("А")));
        EXPECT_TRUE(QFileInfo::exists(f.File("Г")));
        EXPECT_EQ(Names(d->PumpBox()), QStringList({"Г"}));
        EXPECT_TRUE(d->Modified());
        d->CloseBtn()->click();
    }
    // A file that no pump was read from blocks the move.
    f.WriteBytes("Д", "not a pump");
    auto d = f.Open(false);
    // Opening may already have shown boxes, so the log is cleared to count only the rename's box.
    f.messages.Asked.clear();
    f.inputs.Answers.push_back("Д");
    d->NameBtn()->click();
    ASSERT_EQ(f.messages.Asked.size(), 1);
    EXPECT_EQ(f.messages.Asked[0].Text, "Ошибка при переименовании файла");
    EXPECT_EQ(f.messages.Asked[0].Caption, ProgramCaption());
    EXPECT_EQ(d->Current()->Name, "Г");
    EXPECT_FALSE(d->Modified());
    EXPECT_EQ(f.Bytes("Д"), "not a pump");
    EXPECT_TRUE(QFileInfo::exists(f.File("Г")));
}

TEST(PumpDialog, DeleteAsksAndRemovesTheFileAtOnce)
{
    TPumpFixture f;
    f.Write("А", kFalling);
    f.Write("Б", kFalling);
    // Not as the writer lays it out: a rewrite would show.
    const QByteArray kept = StringToCp1251("[Pump]\r\nБ\r\n0 500 0 1000\r\n2\r\n80 50\r\n10 200\r\n");
    f.WriteBytes("Б", kept);
    auto d = f.Open(false);
    // No answer is queued here, and the file stays.
    d->DelPumpBtn()->click(); // No
    EXPECT_EQ(f.messages.Asked.last().Text, "Удалить насос \"А\"?");
    EXPECT_EQ(f.messages.Asked.last().Icon, TMessageIcon::Question);
    EXPECT_EQ(f.messages.Asked.last().Buttons, TMessageButtons::YesNo);
    EXPECT_TRUE(QFileInfo::exists(f.File("А")));
    // With Yes, the file is removed at once, before Close, and the remaining pump becomes current.
    f.messages.Answers.push_back(TMessageAnswer::Yes);
    d->DelPumpBtn()->click();
    EXPECT_FALSE(QFileInfo::exists(f.File("А")));
    EXPECT_EQ(Names(d->PumpBox()), QStringList({"Б"}));
    EXPECT_EQ(d->PumpBox()->currentRow(), 0);
    d->CloseBtn()->click();
    EXPECT_EQ(d->result(), TEditPumpForm::CloseResult);
    // Closing does not rewrite a pump that was not touched, so Б keeps its hand-made layout.
    EXPECT_EQ(f.Bytes("Б"), kept);

    // The answer is queued before opening. Deleting the only pump leaves no current pump.
    f.messages.Answers.push_back(TMessageAnswer::Yes);
    auto again = f.Open(false);
    again->DelPumpBtn()->click();
    EXPECT_EQ(again->PumpBox()->count(), 0);
    EXPECT_EQ(again->Current(), nullptr);
    EXPECT_FALSE(again->NameBtn()->isEnabled());
}

TEST(PumpDialog, GridShowsEditsAndDeletesPoints)
{
    TPumpFixture f;
    f.Write("А", {{10, 80.24}, {100, 70}, {200.123, 50}});
    auto d = f.Open(false);
    QTableWidget* grid = d->PointGrid();
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Q");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "H");
    // Q is shown with two decimals and H with one: 80.24 reads "80.2" and 200.123 reads "200.12".
    EXPECT_EQ(GridTexts(grid), QStringList({"10.00 80.2", "100.00 70.0", "200.12 50.0"}));

    // A new Q re-sorts, and the grid follows the point.
    QLineEdit* editor = TypeInCell(grid, 0, 0, "150x");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "150");
    // After Enter, the wait lets the queued re-sort run. 150 lies between 100 and 200, so the
    // point moves to row 1 and the current row follows it. Three points give two coefficient
    // entries.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(1);
    EXPECT_EQ(GridTexts(grid), QStringList({"100.00 70.0", "150.00 80.2", "200.12 50.0"}));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(d->Current()->Points.Coefs().Count(), 2);
    EXPECT_TRUE(d->Modified());

    struct Bad {
        int col;
        const char* text;
        const char* error;
    };
    const Bad bad[] = {
        {0, "600", "Величина расхода должна лежать в пределах от 0 до 500."},
        {1, "1001", "Величина депрессии должна лежать в пределах от 0 до 1000."},
        {1, ".", "Неверно указано число"},
    };
    // Each bad value reports its error, keeps the editor open on the cell and leaves the stored
    // point unchanged. Escape then drops the edit.
    for (const Bad& b : bad) {
        f.reported.clear();
        QLineEdit* e = TypeInCell(grid, 2, b.col, b.text);
        ASSERT_NE(e, nullptr);
        QTest::keyClick(e, Qt::Key_Return);
        QTest::qWait(1);
        EXPECT_EQ(f.reported, QStringList({b.error}));
        EXPECT_EQ(grid->indexWidget(grid->model()->index(2, b.col)), e) << b.text;
        EXPECT_EQ(d->Current()->Points.GetPoint(2), (TBasePoint{200.123, 50}));
        QTest::keyClick(e, Qt::Key_Escape);
    }

    // Del asks, No keeps, Yes removes the current row's point.
    grid->setFocus();
    grid->setCurrentCell(1, 0);
    // No answer is queued for this first Del, so it keeps the point. The second Del removes row
    // 1's point (150, 80.2) and moves the current row to 0.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(f.messages.Asked.last().Text, "Удалить указанную точку ?");
    EXPECT_EQ(d->Current()->Points.Count(), 3);
    f.messages.Answers.push_back(TMessageAnswer::Yes);
    grid->setCurrentCell(1, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    // The grid keeps its rows, the last one empty, until the pump is shown
    // again.
    EXPECT_EQ(GridTexts(grid), QStringList({"100.00 70.0", "200.12 50.0", " "}));
    EXPECT_EQ(grid->currentRow(), 0);
    // Selecting no row and then row 0 makes the grid refill from the pump, dropping its empty last
    // row.
    d->PumpBox()->setCurrentRow(-1);
    d->PumpBox()->setCurrentRow(0);
    EXPECT_EQ(GridTexts(grid), QStringList({"100.00 70.0", "200.12 50.0"}));
}

TEST(PumpDialog, ClosingWritesOnlyWhatChanged)
{
    // Not as the writer lays it out: a rewrite would show.
    const QByteArray kept = StringToCp1251("[Pump]\r\nА\r\n0 500 0 1000\r\n3\r\n80 70 50\r\n10 100 200\r\n");
    struct Case {
        const char* what;
        bool delPoint;
        bool cancel;
        bool written;
    };
    const Case cases[] = {
        {"close untouched", false, false, false},
        {"close after Del", true, false, true},
        {"cancel after Del", true, true, false},
    };
    // Only a Del followed by Close changes the file. Cancel drops the change, and an untouched
    // Close writes nothing.
    for (const Case& c : cases) {
        TPumpFixture f;
        f.WriteBytes("А", kept);
        auto d = f.Open(false);
        if (c.delPoint) {
            f.messages.Answers.push_back(TMessageAnswer::Yes);
            d->PointGrid()->setFocus();
            QTest::keyClick(d->PointGrid(), Qt::Key_Delete);
        }
        (c.cancel ? d->CancelBtn() : d->CloseBtn())->click();
        EXPECT_FALSE(d->isVisible()) << c.what;
        EXPECT_EQ(f.Bytes("А") != kept, c.written) << c.what;
    }
}

TEST(PumpDialog, AFailedSaveIsReportedAndTheDialogStays)
{
    TPumpFixture f;
    // A folder named like the pump file makes the write fail on Close. The error is reported and
    // the dialog stays open.
    ASSERT_TRUE(QDir(f.dir.path()).mkdir("Б.pmp"));
    auto d = f.Open(false);
    f.inputs.Answers.push_back("Б");
    d->AddPumpBtn()->click();
    d->CloseBtn()->click();
    ASSERT_EQ(f.reported.size(), 1);
    EXPECT_TRUE(f.reported[0].startsWith("Ошибка при записи файла ")) << f.reported[0].toStdString();
    EXPECT_TRUE(d->isVisible());
}

TEST(PumpDialog, GraphMouseInEditorMode)
{
    TPumpFixture f;
    f.Write("А", kFalling);
    auto d = f.Open(false);
    TPumpGraphBox* g = d->GraphBox();
    const TPumpGraphScale s = d->Scale();
    ASSERT_TRUE(s.IsSet());

    // The label shows the data point under the mouse.
    const QPoint at = PixelOf(*d, 250, 400);
    QTest::mouseMove(g, at);
    const QPointF data = s.ToData(at);
    EXPECT_EQ(d->CoordLabel()->text(),
              QString("Q = %1     H = %2  ")
                  .arg(QString::number(data.x(), 'f', 1), QString::number(data.y(), 'f', 1)));
    EXPECT_EQ(g->cursor().shape(), Qt::ArrowCursor);
    ASSERT_TRUE(d->PrepareGraphMenu());
    EXPECT_TRUE(d->AddPointItem()->isVisible());
    EXPECT_FALSE(d->DelPointItem()->isVisible());

    // Within three pixels of a base point.
    QTest::mouseMove(g, PixelOf(*d, 100, 70) + QPoint(2, -2));
    EXPECT_EQ(g->cursor().shape(), Qt::DragMoveCursor);
    ASSERT_TRUE(d->PrepareGraphMenu());
    EXPECT_FALSE(d->AddPointItem()->isVisible());
    EXPECT_TRUE(d->DelPointItem()->isVisible());
    EXPECT_TRUE(d->DelPointItem()->isEnabled());

    // Dragged past its right neighbour, the point swaps places and keeps the row.
    QTest::mouseMove(g, PixelOf(*d, 100, 70));
    // Pressing on the point selects its grid row. Dropping it at Q 250 puts it after 200, so it
    // moves to row 2 and the current row follows. The tolerances allow for pixel-to-data rounding.
    QTest::mousePress(g, Qt::LeftButton, {}, PixelOf(*d, 100, 70));
    EXPECT_EQ(d->PointGrid()->currentRow(), 1);
    QTest::mouseMove(g, PixelOf(*d, 250, 60));
    QTest::mouseRelease(g, Qt::LeftButton, {}, PixelOf(*d, 250, 60));
    const auto& pts = d->Current()->Points.Points();
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].Q, 10);
    EXPECT_EQ(pts[1].Q, 200);
    EXPECT_NEAR(pts[2].Q, 250, 2);
    EXPECT_NEAR(pts[2].H, 60, 5);
    EXPECT_EQ(d->PointGrid()->currentRow(), 2);
    EXPECT_EQ(d->Current()->Points.Coefs().Count(), 2);
    EXPECT_TRUE(d->Modified());

    // The popup's commands.
    QTest::mouseMove(g, PixelOf(*d, 400, 300));
    ASSERT_TRUE(d->PrepareGraphMenu());
    // The new point has the largest Q, so it becomes the last row, 3. Deleting the point at (10,
    // 80) leaves 200 first.
    d->AddPointItem()->trigger();
    EXPECT_EQ(d->Current()->Points.Count(), 4);
    EXPECT_EQ(d->PointGrid()->currentRow(), 3);
    QTest::mouseMove(g, PixelOf(*d, 10, 80));
    ASSERT_TRUE(d->PrepareGraphMenu());
    d->DelPointItem()->trigger();
    EXPECT_EQ(d->Current()->Points.Count(), 3);
    EXPECT_EQ(d->Current()->Points.GetPoint(0).Q, 200);
}

TEST(PumpDialog, GraphMouseDragsAnOperatingPoint)
{
    TPumpFixture f;
    f.Write("А", kFalling);
    auto d = f.Open(true);
    TPumpGraphBox* g = d->GraphBox();
    const TPumpOperatingPoints o = d->Operating();
    // In selection mode, operating point 2 can be dragged but no popup is offered. Its bar takes
    // the data Q times 100, truncated, and H2 stays on the curve. Operating points are not
    // database data, so nothing is marked modified.
    QTest::mouseMove(g, PixelOf(*d, o.Q2, o.H2));
    EXPECT_EQ(g->cursor().shape(), Qt::DragMoveCursor);
    EXPECT_FALSE(d->PrepareGraphMenu());
    QTest::mousePress(g, Qt::LeftButton, {}, PixelOf(*d, o.Q2, o.H2));
    const QPoint to = PixelOf(*d, 150, 0);
    QTest::mouseMove(g, to);
    EXPECT_EQ(d->Point2Bar()->value(), int(d->Scale().ToData(to).x() * 100));
    EXPECT_NEAR(d->Operating().Q2, 150, 1);
    EXPECT_DOUBLE_EQ(d->Operating().H2, EvaluatePumpCurve(d->Current()->Points, d->Operating().Q2));
    QTest::mouseRelease(g, Qt::LeftButton, {}, to);
    EXPECT_FALSE(d->Modified());
}

TEST(PumpDialog, GraphPicture)
{
    TPumpFixture f;
    f.Write("А", kFalling);
    auto d = f.Open(false);
    // Row 1 makes (100, 70) the current point, drawn in the current colour. The panel colour is
    // fixed so that the hollow centre of the point at (10, 80) can be compared.
    d->PointGrid()->setCurrentCell(1, 0);
    TPumpGraphView v = d->View();
    v.Panel = QColor(0xF0, 0xF0, 0xF0);
    const QSize size(460, 360);
    const QImage editor = Render(v, size);
    // Built for Q 0..500 and H 0..1000, independently of the dialog, so its pixels must match the
    // dialog's own scale.
    const TPumpGraphScale s = TPumpGraphScale::For(size, 0, 500, 0, 1000);
    // The curve between the points, and the circles on them.
    for (double q : {30.0, 60.0, 150.0, 190.0}) {
        const double h = EvaluatePumpCurve(d->Current()->Points, q);
        EXPECT_TRUE(ColourNear(editor, s.ToPixel(q, h) + QPoint(1, -1), PumpCurveColor())) << q;
    }
    EXPECT_EQ(editor.pixelColor(s.ToPixel(100, 70)), PumpCurrentColor());
    EXPECT_EQ(editor.pixelColor(s.ToPixel(10, 80)), v.Panel);
    EXPECT_TRUE(ColourNear(editor, s.ToPixel(10, 80) + QPoint(3, 0), PumpCurveColor()));
    // Every current-colour pixel lies within the 7x7 square around (100, 70), so no other marker
    // uses that colour.
    EXPECT_EQ(Count(editor, PumpCurrentColor()), Count(editor, PumpCurrentColor(), s.ToPixel(100, 70), 3));
    EXPECT_EQ(editor.pixelColor(s.ToPixel(100, 500)), PumpGridColor());

    // Selection: white circles, black pen, no base points.
    v.SelectMode = true;
    v.HasOperating = true;
    // The operating points are (50, 75) and (150, 60), with A and B from the same fit the dialog
    // uses.
    v.Operating = {50, 75, 150, 60, 0, 0};
    const TPumpCoefs fit = ComputePumpCoefs(50, 75, 150, 60);
    v.Operating.A = fit.A;
    v.Operating.B = fit.B;
    const QImage selection = Render(v, size);
    for (const QPoint c : {s.ToPixel(50, 75), s.ToPixel(150, 60)}) {
        EXPECT_EQ(selection.pixelColor(c), Qt::white);
        EXPECT_TRUE(ColourNear(selection, c + QPoint(4, 0), Qt::black));
        EXPECT_TRUE(ColourNear(selection, c - QPoint(4, 0), Qt::black));
    }
    // No base points in selection mode.
    EXPECT_EQ(Count(selection, PumpCurrentColor()), 0);
    EXPECT_TRUE(ColourNear(selection,
                           s.ToPixel(30, EvaluatePumpCurve(d->Current()->Points, 30)) + QPoint(1, -1),
                           PumpCurveColor()));
}

TEST(PumpDialog, ShowPumpDialogReturnsTheChoice)
{
    TPumpFixture f;
    f.Write("А", {{10, 10}, {100, 40}});
    f.Write("ЦНС 60-99", kFalling);
    QString model = "прежний";
    TPumpCharacteristic kept{1, 2, 3, 4, 5, 6};
    TPumpCharacteristic result = kept;

    // Both Cancel and Close must return false and leave the model name and the result untouched,
    // even after another pump is selected.
    for (const char* button : {"CancelBtn", "CloseBtn"}) {
        // OnModal waits until the dialog is active. findChild looks the button up by its object
        // name, so the dialog's buttons must carry these names.
        OnModal<TEditPumpForm>([button](TEditPumpForm& d) {
            d.PumpBox()->setCurrentRow(1);
            d.findChild<QPushButton*>(button)->click();
        });
        EXPECT_FALSE(ShowPumpDialog(model, &result, f.Services()));
        EXPECT_EQ(model, "прежний");
        EXPECT_EQ(result.Q1, kept.Q1);
    }

    TPumpOperatingPoints shown;
    OnModal<TEditPumpForm>([&](TEditPumpForm& d) {
        // Row 1 is "ЦНС 60-99", after "А". The bars 3000 and 15000 give Q1 = 30 and Q2 = 150, and
        // Insert copies the name and the shown characteristic into the outputs.
        d.PumpBox()->setCurrentRow(1);
        d.Point1Bar()->setValue(3000);
        d.Point2Bar()->setValue(15000);
        shown = d.Operating();
        d.InsertBtn()->click();
    });
    EXPECT_TRUE(ShowPumpDialog(model, &result, f.Services()));
    EXPECT_EQ(model, "ЦНС 60-99");
    EXPECT_DOUBLE_EQ(result.Q1, 30);
    EXPECT_DOUBLE_EQ(result.Q2, 150);
    EXPECT_DOUBLE_EQ(result.H1, shown.H1);
    EXPECT_DOUBLE_EQ(result.H2, shown.H2);
    EXPECT_DOUBLE_EQ(result.A, shown.A);
    EXPECT_DOUBLE_EQ(result.B, shown.B);
    EXPECT_GT(result.B, 0);
}

TEST(PumpDialog, TheFrameOpensTheDatabaseEditor)
{
    TPumpFixture f;
    f.Write("А", kFalling);
    TMainForm frame;
    TEditorsLibrary library;
    bool editor = false;
    OnModal<TEditPumpForm>([&](TEditPumpForm& d) {
        // The frame's editor command must open the dialog in editor mode, with the editor box
        // ticked and locked.
        editor = !d.SelectMode() && d.CbEditor()->isChecked() && !d.CbEditor()->isEnabled();
        d.CloseBtn()->click();
    });
    library.EditPumpDB(frame);
    EXPECT_TRUE(editor);
}
