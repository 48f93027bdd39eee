/*
 * GUI tests of the schema print dialog TPrintForm and of the title-block position window it opens.
 * The PrintSchemaForm fixture opens a mine and its schema window. It then builds a print source
 * from fixed extents and a set of services made of fakes: dialogs that record calls, a colour
 * picker, a passport answer, and a printer whose file name is always the fixture's PDF. Tests
 * create forms through Make and drive edits, buttons and preview clicks with QTest. They check the
 * layout values, the preview's pixels, the messages recorded in messages with their canned
 * answers, and the PDFs produced. PDF output is inspected with the poppler tools pdfinfo, pdftoppm
 * and pdftotext. PrintSchemaSample repeats this on the repository's sample mine, printing it onto
 * several paper sizes and formats.
 */
#include "printing/schema/PrintSchemaForm.h"

#include "model/base/NumberText.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "model/printing/SchemaPrintJob.h"
#include "printing/NewPrinters.h"
#include "printing/PrintDialogs.h"
#include "printing/LegendaUnit.h"
#include "printing/schema/ShapkaParamsForm.h"
#include "schema2d/commands/SchemaPrinting.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/schema2d/window/Schema2DFixture.h"
#include "tests/support/PdfTools.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace {

class TFakeDialogs : public IPrintDialogs {
public:
    bool ExecutePrint(TPrinter&, int, TPrintRequest&) override { return false; }
    bool ExecuteSetup(TPrinter&) override
    {
        ++Setups;
        return SetupAnswer;
    }
    // The schema sheets choose their paper: never the printer alone.
    bool ExecutePrinterChoice(TPrinter&) override
    {
        ADD_FAILURE() << "the schema print setup asked for the printer alone";
        return false;
    }
    int Setups = 0;
    bool SetupAnswer = true;
};

// Reads the page count from pdfinfo's output, or returns -1 when no "Pages:" line appears, as
// happens for a missing file. For example, "Pages:          3\n" yields the text after the
// six-character label up to the newline, trimmed to "3", which gives 3.
int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // The tool gets up to a minute to run.
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : out.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
}

class PrintSchemaForm : public TSchema2DFixture {
protected:
    // The passport and the legend symbols are initialised before any form reads them. The aqua
    // fill gives selected sheets a colour the preview checks can compare against.
    void SetUp() override
    {
        TSchema2DFixture::SetUp();
        InitPasport();
        InitLegendSymbols();
        PrintFillColor() = clAqua;
        // With no system printers, only the PDF printer remains, and every print is written to the
        // fixture's file.
        printer.SystemPrinters = [] { return QStringList(); };
        printer.AskFileName = [this](const QString&) { return pdf; };
        Open(QStringLiteral("a.tnv"), 60);
        F7();
        // F7 must have produced the schema window, since Form() and every extent below depend on
        // it.
        ASSERT_TRUE(Shema2DForm);
        TSchemaView& v = Form().View();
        // The whole schema's extents come from the view, with label overhangs included. The
        // selection stays empty, which keeps the "selected" area disabled unless a test sets it
        // before Make.
        whole = TSchemaExtents::Sized(v.ShemaWidth(), v.ShemaHeight(), v.LabelOverhangX(), v.LabelOverhangY(), 0, 0);
        visible = TSchemaExtents::Sized(600, 400, 0, 0, 0, 0);
    }

    // The window's source with the fixture's extents.
    TSchemaPrintSource Source()
    {
        // Fields the fixture holds are copied over the window's own source, so a test can change
        // them between forms.
        TSchemaPrintSource s = SchemaPrintSource(Form());
        s.Whole = whole;
        s.Selection = selection;
        s.Visible = visible;
        return s;
    }

    TPrintSchemaServices Services()
    {
        TPrintSchemaServices s;
        s.Messages = &messages;
        s.Printer = &printer;
        s.Dialogs = &dialogs;
        // The picker always accepts and returns pickedColour, so the select-colour button paints
        // sheets red.
        s.PickColor = [this](QWidget*, TColor& colour) {
            colour = pickedColour;
            return true;
        };
        s.EditPassport = [this](QWidget*, TPasport&) { return passportAnswer; };
        return s;
    }

    // The form is shown and exposed before it is returned, so its preview has been painted and
    // clicks and focus checks act on a visible window.
    std::unique_ptr<TPrintForm> Make()
    {
        auto f = std::make_unique<TPrintForm>(Source(), Services());
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        return f;
    }

    // The preview's colour at a point in cm from the grid's top-left.
    static QColor At(TPrintForm& f, double x, double y)
    {
        // PreviewPoint maps centimetres to preview pixels. The coordinates are truncated to whole
        // pixels.
        const QPointF p = f.PreviewPoint(x, y);
        return f.Preview().pixelColor(int(p.x()), int(p.y()));
    }

    // Whether the colour lies within a pixel of the point.
    static bool Near(TPrintForm& f, double x, double y, const QColor& colour)
    {
        const QPointF p = f.PreviewPoint(x, y);
        // A 3×3 neighbourhood absorbs rounding when a line one pixel wide is looked for.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (f.Preview().pixelColor(int(p.x()) + dx, int(p.y()) + dy) == colour)
                    return true;
        return false;
    }

    // Clearing with a backspace key and typing character by character sends real key events, so
    // the edit's input filtering applies. setText would bypass that filtering.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    TPrinter printer;
    TFakeDialogs dialogs;
    TColor pickedColour = clRed;
    int passportAnswer = QDialog::Accepted;
    TSchemaExtents whole, selection, visible;
    // The PDF goes into the base fixture's temporary directory, dir.
    QString pdf = dir.filePath(QStringLiteral("schema.pdf"));
};

} // namespace

TEST_F(PrintSchemaForm, Opening)
{
    auto f = Make();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Печать технологической схемы"));
    // Six standard formats are listed, with A4 selected.
    EXPECT_EQ(f->BoxStandartList()->count(), 6);
    EXPECT_EQ(f->BoxStandartList()->currentText(), QStringLiteral("A4 (21см x 29.7см)"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->MarginEdit(i)->text(), QStringLiteral("1"));
    EXPECT_EQ(f->ScaleEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(f->CopyNumUD()->value(), 1);
    EXPECT_EQ(f->CopyNumUD()->maximum(), 1000);
    EXPECT_TRUE(f->AreaButton(amWhole)->isChecked());
    EXPECT_FALSE(f->AreaButton(amSelected)->isEnabled()) << "nothing selected";
    EXPECT_TRUE(f->WidthEdit()->isReadOnly());
    // The read-only width shows the layout's content width with two decimals, in the locale's
    // notation.
    EXPECT_EQ(f->WidthEdit()->text(), QLocale().toString(f->Layout().ContentWidth(), 'f', 2));
    // The manual scale is the default, so the format list and the title-block button start
    // disabled; the latter stays disabled until the legend is on.
    EXPECT_FALSE(f->BoxStandartList()->isEnabled());
    EXPECT_FALSE(f->BtnShapkaParams()->isEnabled());
    EXPECT_GT(f->Layout().LegendHeightCm, 5);
    EXPECT_EQ(f->AmountLabel()->text(), f->Layout().AmountText());

    // The selected-area button is enabled only for a form built after the selection became
    // non-empty, because the extents are read when the form is constructed.
    selection = TSchemaExtents::Sized(100, 50, 0, 0, 10, 10);
    auto g = Make();
    EXPECT_TRUE(g->AreaButton(amSelected)->isEnabled());
}

TEST_F(PrintSchemaForm, EditsTakeOnlyNumbers)
{
    auto f = Make();
    const QString sep = QLocale().decimalPoint();
    // Letters are dropped as they are typed, so "1a5b0" becomes "150".
    Type(f->ScaleEdit(), QStringLiteral("1a5b0"));
    EXPECT_EQ(f->ScaleEdit()->text(), QStringLiteral("150"));
    // "1x,5" is left as "1,5" (with the locale's separator), and the margin becomes 1.5 cm.
    Type(f->MarginEdit(msLeft), QStringLiteral("1x") + sep + QStringLiteral("5"));
    EXPECT_EQ(f->MarginEdit(msLeft)->text(), QStringLiteral("1") + sep + QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(f->Layout().MarginLeft, 1.5);

    // "." and "," both go in as the locale's sign, typed or pasted, in the
    // margins and the scale alike.
    struct Case {
        // Each case's edit field is a margin index, or -1 for the scale edit.
        int edit; // -1 the scale
        const char* typed;
        bool paste;
        // value is the layout value the text must produce; the scale is stored as a fraction, so
        // "62.5" gives 0.625.
        double value;
    } cases[] = {{msLeft, "1.5", false, 1.5},  {msTop, "2,25", false, 2.25}, {msRight, "0.7", true, 0.7},
                 {msBottom, "1,5", true, 1.5}, {-1, "62.5", false, 0.625},   {-1, "37,5", false, 0.375},
                 {-1, "80.25", true, 0.8025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* edit = c.edit < 0 ? f->ScaleEdit() : f->MarginEdit(c.edit);
        const QString typed = QString::fromLatin1(c.typed);
        // Pasted text arrives through setText and stays as written, with "." or ",", but the value
        // is still parsed. Typed text has its separator replaced by the locale's as each character
        // goes in.
        if (c.paste) {
            edit->setText(typed);
            EXPECT_EQ(edit->text(), typed);
        } else {
            Type(edit, typed);
            EXPECT_EQ(edit->text(), QString(typed).replace(u'.', sep).replace(u',', sep));
        }
        EXPECT_DOUBLE_EQ(c.edit < 0 ? f->Layout().Scale : f->Layout().Margin(c.edit), c.value);
        EXPECT_FALSE(f->PreviewBlank());
    }
    EXPECT_TRUE(f->ValidatePrintParams());
    EXPECT_TRUE(messages.Asked.isEmpty());
}

TEST_F(PrintSchemaForm, ScaleListResetAndBlankPreview)
{
    auto f = Make();
    f->ListRB()->click();
    EXPECT_TRUE(f->BoxStandartList()->isEnabled());
    EXPECT_FALSE(f->ScaleEdit()->isEnabled());
    // With "from list", the scale is fitted so that the schema fills one A4 sheet. 21 cm less two
    // 1 cm margins leaves 19 cm, so the content width stays within 19.1.
    EXPECT_EQ(f->Layout().SheetCount(), 1) << "the fit fills one A4 sheet";
    EXPECT_LE(f->Layout().ContentWidth(), 19.1);

    f->ManualRB()->click();
    // "abc" is not a number, "0" is too small and "99999999" is too large. Each one empties the
    // width and blanks the preview.
    for (const char* bad : {"abc", "0", "99999999"}) {
        Type(f->ScaleEdit(), QString::fromLatin1(bad));
        f->ScaleEdit()->setText(QString::fromLatin1(bad)); // letters cannot be typed
        EXPECT_TRUE(f->WidthEdit()->text().isEmpty()) << bad;
        EXPECT_TRUE(f->PreviewBlank()) << bad;
    }
    // Turning one sheet off lets the check after the reset show that the reset selects every sheet
    // again.
    f->Layout().ToggleSheet(0, 0);
    QTest::mouseClick(f->BtnReset(), Qt::LeftButton);
    EXPECT_EQ(f->ScaleEdit()->text(), QStringLiteral("100"));
    EXPECT_FALSE(f->PreviewBlank());
    EXPECT_EQ(f->Layout().SelectedCount(), f->Layout().SheetCount());
}

TEST_F(PrintSchemaForm, BottomMarginTooLargeBlanksAndIsRefused)
{
    auto f = Make();
    Type(f->MarginEdit(msBottom), QStringLiteral("28") + QLocale().decimalPoint() + QStringLiteral("5"));
    EXPECT_TRUE(f->PreviewBlank());
    // A blank preview is painted in the palette's button colour.
    const QColor face = f->palette().color(QPalette::Button);
    EXPECT_EQ(f->Preview().pixelColor(5, 5), face);
    QTest::mouseClick(f->PrintBtn(), Qt::LeftButton);
    ASSERT_EQ(messages.Asked.size(), 1);
    // 29.7 less the top margin and 1 cm, truncated.
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Нижнее поле не должно превышать 27 см"));
    // The refusal puts focus on the margin at fault, and nothing is printed.
    EXPECT_EQ(QApplication::focusWidget(), f->MarginEdit(msBottom));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrintSchemaForm, ChecksAtPrintTime)
{
    struct Case {
        int edit; // -1 the scale
        const char* value;
        const char* message;
        // focus is the margin that must get focus afterwards, or -1 when it is the edited one.
        int focus; // -1 the edit itself
    } cases[] = {
        {-1, "0", "Слишком маленький масштаб", -1},
        {-1, "9999999", "Слишком большой масштаб", -1},
        // A margin too wide breaks its opposite's rule too; that one, the
        // later, is said.
        {msLeft, "20", "Правое поле не должно превышать 0 см", msRight},
        {msTop, "28", "Нижнее поле не должно превышать 0 см", msBottom},
        {msRight, "19.5", "Правое поле не должно превышать 19 см", -1},
        {msBottom, "28", "Нижнее поле не должно превышать 27 см", -1},
    };
    for (const Case& c : cases) {
        auto f = Make();
        // The messages list is shared with the fixture, so it is emptied for each fresh form.
        messages.Asked.clear();
        QLineEdit* edit = c.edit < 0 ? f->ScaleEdit() : f->MarginEdit(c.edit);
        // setText skips key filtering, and the "." is swapped for the locale's sign so the text
        // parses.
        edit->setText(QString::fromLatin1(c.value).replace(u'.', QLocale().decimalPoint()));
        EXPECT_FALSE(f->ValidatePrintParams()) << c.value;
        ASSERT_EQ(messages.Asked.size(), 1) << c.value;
        EXPECT_EQ(messages.Asked[0].Text, QString::fromUtf8(c.message));
        // Worked limits follow the rule "paper less the opposite margin and 1 cm", truncated. A
        // left margin of 20 gives a right limit of 21 − 20 − 1 = 0. A right margin of 19.5 against
        // a left of 1 gives 19. A top of 28 gives a bottom limit of 29.7 − 28 − 1 = 0.7, shown as
        // 0.
        EXPECT_EQ(QApplication::focusWidget(), c.focus < 0 ? edit : f->MarginEdit(c.focus)) << c.value;
    }
}

TEST_F(PrintSchemaForm, MarginMessageNamesTheLastBrokenRuleAfterTheZoneQuestion)
{
    // This question comes first when a margin lies inside the printer's unprintable zone.
    const QString zone = QStringLiteral("Один или несколько полей лежат вне области печати.\r\n"
                                        "Увеличить ширину соответствующих полей?");
    // A4 portrait, 21 × 29.7 cm; margins left, top, right, bottom.
    struct Case {
        const char* Name;
        const char* Margins[4];
        // At 1200 dpi, 260 pixels is 260 / 1200 × 2.54 ≈ 0.55 cm.
        double OffsetY; // printer pixels at 1200 dpi
        TMessageAnswer Answer;
        // Said lists, in order, every message shown. Focus is the margin that ends up focused.
        QStringList Said;
        int Focus;
    } cases[] = {
        {"left and right", {"19", "1", "2", "1"}, 0, TMessageAnswer::No,
         {QStringLiteral("Правое поле не должно превышать 1 см")}, msRight},
        {"top and bottom", {"1", "28", "1", "2"}, 0, TMessageAnswer::No,
         {QStringLiteral("Нижнее поле не должно превышать 0 см")}, msBottom},
        // Left and right break together: the right rule is said.
        {"left alone", {"20", "1", "1", "1"}, 0, TMessageAnswer::No,
         {QStringLiteral("Правое поле не должно превышать 0 см")}, msRight},
        {"every one", {"19", "28", "2", "2"}, 0, TMessageAnswer::No,
         {QStringLiteral("Нижнее поле не должно превышать 0 см")}, msBottom},
        // 0.55 cm of unprintable zone at the top: asked first, either answer.
        {"the zone, No", {"19", "0.3", "2", "1"}, 260, TMessageAnswer::No,
         {zone, QStringLiteral("Правое поле не должно превышать 1 см")}, msRight},
        {"the zone, Yes", {"19", "0.3", "2", "1"}, 260, TMessageAnswer::Yes,
         {zone, QStringLiteral("Правое поле не должно превышать 1 см")}, msRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The printer offset is set before Make, because the form reads the printer's metrics when
        // it is built.
        printer.PdfOffsetY = c.OffsetY;
        auto f = Make();
        for (int i = 0; i < 4; ++i)
            f->MarginEdit(i)->setText(QString::fromLatin1(c.Margins[i]).replace(u'.', QLocale().decimalPoint()));
        messages.Asked.clear();
        messages.Answers = {c.Answer};
        // The old PDF is removed so that the existence check reflects this click alone.
        QFile::remove(pdf);
        QTest::mouseClick(f->PrintBtn(), Qt::LeftButton);
        QStringList said;
        for (const auto& asked : messages.Asked)
            said << asked.Text;
        EXPECT_EQ(said, c.Said);
        EXPECT_EQ(QApplication::focusWidget(), f->MarginEdit(c.Focus));
        EXPECT_FALSE(QFileInfo::exists(pdf));
        // Answering Yes raises the top margin to 0.6 cm, clear of the 0.55 cm zone. The rule
        // broken by left 19 and right 2 (limit 21 − 19 − 1 = 1) still stops printing.
        if (c.Answer == TMessageAnswer::Yes)
            EXPECT_EQ(f->MarginEdit(msTop)->text(), QLocale().toString(0.6, 'f', 1));
    }
}

TEST_F(PrintSchemaForm, MarginInsideTheUnprintableZone)
{
    printer.PdfOffsetX = 260; // 0.55 cm at 1200 dpi
    // Yes widens the margin and leaves the dialog open without printing. No keeps the margin,
    // records the left side in MarginFlags and prints.
    for (TMessageAnswer answer : {TMessageAnswer::Yes, TMessageAnswer::No}) {
        auto f = Make();
        messages.Asked.clear();
        messages.Answers = {answer};
        f->MarginEdit(msLeft)->setText(QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("3"));
        QTest::mouseClick(f->PrintBtn(), Qt::LeftButton);
        ASSERT_EQ(messages.Asked.size(), 1);
        EXPECT_EQ(messages.Asked[0].Text,
                  QStringLiteral("Один или несколько полей лежат вне области печати.\r\n"
                                 "Увеличить ширину соответствующих полей?"));
        if (answer == TMessageAnswer::Yes) {
            EXPECT_EQ(f->MarginEdit(msLeft)->text(), QLocale().toString(0.6, 'f', 1));
            EXPECT_FALSE(QFileInfo::exists(pdf));
        } else {
            EXPECT_EQ(f->Layout().MarginFlags, unsigned(mfLeft));
            EXPECT_TRUE(QFileInfo::exists(pdf));
        }
    }
}

TEST_F(PrintSchemaForm, PreviewSheetsAndTheirSelection)
{
    auto f = Make();
    // One copy makes the label's totals equal the sheet count.
    f->Layout().Copies = 1;
    // Several sheets at 250 %; typing went through smaller grids.
    f->ScaleEdit()->setText(QStringLiteral("250"));
    // A new scale builds a new grid, so every sheet is selected again before the clicks.
    QTest::mouseClick(f->BtnSelAll(), Qt::LeftButton);
    ASSERT_GE(f->Layout().SheetCount(), 2);
    // Four zoom steps enlarge the preview, following the steps the zoom test lists.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(f->BtnInc(), Qt::LeftButton);
    const int total = f->Layout().SheetCount();
    // Inside the first sheet, away from lines and workings.
    const double x = 0.5, y = 0.5;
    EXPECT_EQ(At(*f, x, y), ColorToQColor(clAqua));
    const QPointF p = f->PreviewPoint(x, y);
    const int paints = f->PreviewPaints();
    // A click on a sheet toggles its selection and repaints exactly once. A deselected sheet turns
    // white.
    QTest::mouseClick(f->PrevBox(), Qt::LeftButton, {}, p.toPoint());
    EXPECT_EQ(f->PreviewPaints(), paints + 1);
    EXPECT_EQ(At(*f, x, y), QColor(Qt::white));
    // The label reads selected/total, so one sheet off gives total − 1 over total.
    EXPECT_EQ(f->AmountLabel()->text(), QStringLiteral("%1/%2").arg(total - 1).arg(total));
    QTest::mouseClick(f->PrevBox(), Qt::LeftButton, {}, p.toPoint());
    EXPECT_EQ(At(*f, x, y), ColorToQColor(clAqua));

    f->CopyNumUD()->setValue(3);
    // Copies multiply both counts: with 3 copies, each becomes 3 × total.
    EXPECT_EQ(f->AmountLabel()->text(), QStringLiteral("%1/%1").arg(3 * total));
    // Zero copies is refused, and the spin box keeps 3.
    f->CopyNumUD()->setValue(0);
    EXPECT_EQ(f->CopyNumUD()->value(), 3) << "no copies is refused";
    QTest::mouseClick(f->BtnDeSelAll(), Qt::LeftButton);
    EXPECT_EQ(f->AmountLabel()->text(), QStringLiteral("0/%1").arg(3 * total));
    QTest::mouseClick(f->BtnSelAll(), Qt::LeftButton);
    // The colour button calls the fixture's picker, which answers red, and the selected sheets
    // take that colour.
    QTest::mouseClick(f->BtnSelColor(), Qt::LeftButton);
    EXPECT_EQ(At(*f, x, y), ColorToQColor(clRed));

    // The grid's lines are grey; the printed area is outlined in blue.
    EXPECT_TRUE(Near(*f, f->Layout().PaperWidth, y, QColor(128, 128, 128)));
    // The paper's right edge falls on a grid line, and just inside the left and top margins runs
    // the outline of the printed area.
    EXPECT_TRUE(Near(*f, f->Layout().MarginLeft, f->Layout().MarginTop + 0.3, QColor(Qt::blue)));
}

TEST_F(PrintSchemaForm, PreviewZoomStepsBetweenOneAndFour)
{
    auto f = Make();
    const QSize base = f->PrevBox()->size();
    std::vector<double> steps;
    for (int i = 0; i < 6; ++i) {
        QTest::mouseClick(f->BtnInc(), Qt::LeftButton);
        steps.push_back(f->PreviewZoom());
    }
    // Each click steps the zoom through 1.5, 2, 3 and 4, and it stops at 4. Six clicks down bring
    // it back to 1.
    EXPECT_EQ(steps, (std::vector<double>{1.5, 2, 3, 4, 4, 4}));
    // The preview widget grows in proportion to the zoom.
    EXPECT_EQ(f->PrevBox()->width(), base.width() * 4);
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(f->BtnDown(), Qt::LeftButton);
    EXPECT_EQ(f->PreviewZoom(), 1);
    EXPECT_EQ(f->PrevBox()->size(), base);
}

TEST_F(PrintSchemaForm, LegendHatchesItsAreas)
{
    auto f = Make();
    // The legend enables the title-block button.
    QTest::mouseClick(f->BoxLegend(), Qt::LeftButton);
    EXPECT_TRUE(f->BtnShapkaParams()->isEnabled());
    // Red hatching inside the passport strip.
    int red = 0;
    // Strongly red pixels are counted along the line y = 3 cm, sampled every 0.05 cm between 1.5
    // and 12 cm.
    for (double x = 1.5; x < 12; x += 0.05) {
        const QColor c = At(*f, x, 3);
        red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
    EXPECT_GT(red, 3);
    // The passport is global, so the flag is read again only when the legend is switched off and
    // on, and it is restored for later tests.
    Pasport.Shapka.Print = false;
    QTest::mouseClick(f->BoxLegend(), Qt::LeftButton);
    QTest::mouseClick(f->BoxLegend(), Qt::LeftButton);
    EXPECT_FALSE(f->BtnShapkaParams()->isEnabled()) << "no title block";
    Pasport.Shapka.Print = true;
}

TEST_F(PrintSchemaForm, TitleBlockPositionWindow)
{
    auto f = Make();
    QTest::mouseClick(f->BoxLegend(), Qt::LeftButton);
    TSchemaPrintLayout& l = f->Layout();
    // The block's natural top is the greater of the content height and the legend height.
    const float natural = std::max<float>(float(l.ContentHeight()), l.LegendHeight);
    ASSERT_FLOAT_EQ(l.StampTop, natural);
    QPoint shown;
    // OnModal handles the position window that the button opens modally, and the shown position is
    // kept for the check after it closes.
    OnModal<TShapkaParamsForm>([&](TShapkaParamsForm& w) {
        shown = w.pos();
        QTest::mouseClick(w.BtnUp(), Qt::LeftButton);
        QTest::mouseClick(w.BtnUp(), Qt::LeftButton);
        // Two clicks up give an offset of 1 cm, and the edit shows the natural top less 1 with one
        // decimal.
        EXPECT_FLOAT_EQ(l.StampOffset, 1);
        EXPECT_EQ(w.EditTop()->text(), QLocale().toString(double(natural - 1), 'f', 1));
        w.EditTop()->clear();
        QTest::keyClicks(w.EditTop(), QStringLiteral("3"));
        EXPECT_NEAR(l.StampTop, 3, 1e-5);
        // Letters are refused, so the text stays "3".
        QTest::keyClicks(w.EditTop(), QStringLiteral("x"));
        EXPECT_EQ(w.EditTop()->text(), QStringLiteral("3"));
        // This button returns the block to its natural place.
        QTest::mouseClick(w.SpeedButton3(), Qt::LeftButton);
        EXPECT_FLOAT_EQ(l.StampTop, natural);
        // 200 cm down would need an offset below -100 cm: the old place stays.
        w.EditTop()->clear();
        // The digits arrive one by one. "2" and then "20" are accepted; "200" would need an offset
        // below the limit, so the 20 cm place is kept and the edit is rewritten as 20.0.
        QTest::keyClicks(w.EditTop(), QStringLiteral("200"));
        EXPECT_NEAR(l.StampTop, 20, 1e-4);
        EXPECT_EQ(w.EditTop()->text(), QLocale().toString(20.0, 'f', 1));
        QTest::mouseClick(w.BtnClose(), Qt::LeftButton);
    });
    QTest::mouseClick(f->BtnShapkaParams(), Qt::LeftButton);
    // The window opens with its corner at the button's top-right corner, in global coordinates.
    EXPECT_EQ(shown, f->BtnShapkaParams()->mapToGlobal(QPoint(f->BtnShapkaParams()->width(), 0)));
}

TEST(ShapkaParamsForm, MovesTheLayoutsBlockAndTellsItsOwner)
{
    // Without a print form: the layout and the callback are all it needs.
    TSchemaPrintLayout l;
    // The parent widget only owns the window. Every change in position runs the callback, counted
    // in moves.
    QWidget parent;
    int moves = 0;
    TShapkaParamsForm w(l, [&] { ++moves; }, &parent);
    EXPECT_EQ(w.EditTop()->text(), FormatNumber(double(l.StampTop), 1));
    EXPECT_EQ(moves, 0);
    // Each step down is 1 cm of offset and one move: two clicks give −1 and 2 moves.
    QTest::mouseClick(w.BtnDown(), Qt::LeftButton);
    QTest::mouseClick(w.BtnDown(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(l.StampOffset, -1);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(w.EditTop()->text(), FormatNumber(double(l.StampTop), 1));
    // A pasted top counts as one move.
    w.EditTop()->setText(QStringLiteral("4"));
    EXPECT_NEAR(l.StampTop, 4, 1e-5);
    EXPECT_EQ(moves, 3);
    // The reset sets the offset back to 0 and counts as a move.
    QTest::mouseClick(w.SpeedButton3(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(l.StampOffset, 0);
    EXPECT_EQ(moves, 4);
    // Refreshing the edit is no move.
    w.RefreshStampPositionEdit();
    // Refreshing only rewrites the edit from the layout, so the count stays at 4.
    EXPECT_EQ(moves, 4);
}

TEST_F(PrintSchemaForm, TypedTitleBlockPositionIsKeptAsTyped)
{
    // The positions put the block across a sheet's lower edge and back,
    // the sheets' grid growing and shrinking under it.
    auto f = Make();
    // At 2500 % the content is at least 30 cm tall, so the typed tops fall on either side of a
    // sheet's lower edge.
    f->ScaleEdit()->setText(QStringLiteral("2500"));
    QTest::mouseClick(f->BoxLegend(), Qt::LeftButton);
    TSchemaPrintLayout& l = f->Layout();
    ASSERT_GE(l.ContentHeight(), 30);
    const QString sep = QLocale().decimalPoint();
    OnModal<TShapkaParamsForm>([&](TShapkaParamsForm& w) {
        for (const char* typed : {"25", "5", "27.5", "12,5", "0", "3.25"}) {
            SCOPED_TRACE(typed);
            // Select-all and a backspace clear the edit through key events before the next value.
            w.EditTop()->selectAll();
            QTest::keyClick(w.EditTop(), Qt::Key_Backspace);
            QTest::keyClicks(w.EditTop(), QString::fromLatin1(typed));
            const QString shown = QString::fromLatin1(typed).replace(u'.', sep).replace(u',', sep);
            EXPECT_EQ(w.EditTop()->text(), shown);
            // The value is parsed with "." so that both notations compare against the same number.
            const double v = QString::fromLatin1(typed).replace(u',', u'.').toDouble();
            EXPECT_NEAR(l.StampTop, v, 1e-4);
            // A later layout (page numbers off and on) keeps it.
            f->NumPagesBox()->click();
            f->NumPagesBox()->click();
            EXPECT_NEAR(l.StampTop, v, 1e-4);
            EXPECT_EQ(w.EditTop()->text(), shown);
        }
        // Pasted above the content's top: the block stands at it, and the
        // edit says so.
        w.EditTop()->setText(QStringLiteral("-3"));
        // A negative top is held at the content's top, 0, and the edit is rewritten to match.
        EXPECT_FLOAT_EQ(l.StampTop, 0);
        EXPECT_EQ(w.EditTop()->text(), FormatNumber(0, 1));
        QTest::mouseClick(w.BtnClose(), Qt::LeftButton);
    });
    QTest::mouseClick(f->BtnShapkaParams(), Qt::LeftButton);
    // The position stays after the window closes.
    EXPECT_FLOAT_EQ(l.StampTop, 0);
}

TEST_F(PrintSchemaForm, PrinterButtonAndPrinting)
{
    auto f = Make();
    // Deselecting everything first makes it visible that accepted page setup selects all sheets
    // again and repaints.
    f->Layout().SelectAll(false);
    const int paints = f->PreviewPaints();
    QTest::mouseClick(f->PrinterBtn(), Qt::LeftButton);
    // The setup dialog ran once and, with SetupAnswer true, was accepted.
    EXPECT_EQ(dialogs.Setups, 1);
    EXPECT_EQ(f->Layout().SelectedCount(), f->Layout().SheetCount());
    EXPECT_GT(f->PreviewPaints(), paints);

    Type(f->ScaleEdit(), QStringLiteral("250"));
    const int sheets = f->Layout().SelectedCount();
    // Printing writes one PDF page per selected sheet, asks nothing, and leaves the form enabled.
    QTest::mouseClick(f->PrintBtn(), Qt::LeftButton);
    EXPECT_TRUE(messages.Asked.isEmpty());
    EXPECT_EQ(PdfPages(pdf), sheets);
    EXPECT_TRUE(f->isEnabled());
}

TEST_F(PrintSchemaForm, NoPrinterNoDialog)
{
    // Without the PDF printer no printer remains: the dialog is never shown, a message is given
    // and the result is Rejected.
    printer.HidePdfPrinter = true;
    EXPECT_EQ(ShowPrintSchemaForm(Source(), Services(), &Form()), QDialog::Rejected);
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Text, QString::fromUtf8(SchemaNoPrinterText));
}

TEST_F(PrintSchemaForm, UnreadablePrinterEndsTheDialog)
{
    TPrintSchemaServices s = Services();
    // Empty metrics give the form nothing to lay out, so it refuses with an error box.
    s.ReadMetrics = [](TPrinter&) { return TPrinterMetrics{}; }; // no resolution, no paper
    EXPECT_EQ(ShowPrintSchemaForm(Source(), s, &Form()), QDialog::Rejected);
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Текущий принтер определен неправильно"));
    EXPECT_EQ(messages.Asked[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Error);
}

TEST_F(PrintSchemaForm, ListedFormatFitsAgainOnEveryChange)
{
    auto f = Make();
    f->ListRB()->click();
    const double fitted = f->Layout().Scale;
    // A 5 cm left margin leaves less width, so the fitted scale shrinks. Returning to 1 cm
    // restores the scale.
    f->MarginEdit(msLeft)->setText(QStringLiteral("5"));
    EXPECT_LT(f->Layout().Scale, fitted) << "less room, a smaller scale";
    f->MarginEdit(msLeft)->setText(QStringLiteral("1"));
    EXPECT_NEAR(f->Layout().Scale, fitted, 1e-3);
    // Page numbers may take room; the refit never goes below the first fit, within rounding.
    f->NumPagesBox()->click();
    EXPECT_GE(f->Layout().Scale, fitted - 1e-3);
    // The scale edit follows the refit, as a percentage with two decimals.
    EXPECT_EQ(f->ScaleEdit()->text(), QLocale().toString(f->Layout().Scale * 100, 'f', 2));
}

namespace {

// Dark pixels of a page inside its printable area, the frame's lines and
// the page-number band left out; 20 pixels a cm.
int InkOnSheet(const QString& pdf, int page)
{
    // pdftoppm appends ".png" to the output name it is given.
    const QString png = pdf + QStringLiteral(".sheet");
    // 50.8 dpi is 50.8 / 2.54 = 20 pixels a centimetre.
    RunTool(QStringLiteral("pdftoppm"), {"-r", "50.8", "-f", QString::number(page), "-l", QString::number(page),
                                         "-png", "-singlefile", pdf, png},
            120000);
    const QImage image(png + QStringLiteral(".png"));
    int ink = 0;
    // 30 pixels (1.5 cm) are skipped at the left, right and top, and 40 (2 cm) at the bottom. A
    // pixel with a grey level below 200 counts as ink.
    for (int y = 30; y < image.height() - 40; ++y)
        for (int x = 30; x < image.width() - 30; ++x)
            ink += qGray(image.pixel(x, y)) < 200;
    return ink;
}

} // namespace

namespace {

class PrintSchemaSample : public PrintSchemaForm {
protected:
    // The repository's sample mine, its schema's extents as the dialog's.
    void OpenSample()
    {
        // The sample is copied into the temporary directory, so opening and saving never touch the
        // repository's file.
        const QString sample = dir.filePath(QStringLiteral("demo.tnv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv"), sample));
        frame->OpenFiles({sample});
        // Processing events lets the frame finish opening the file before the view is read.
        QApplication::processEvents();
        TSchemaView& v = Form().View();
        ASSERT_TRUE(v.Document());
        // The whole-schema extents are taken from the sample's view, replacing those of the
        // fixture's mine.
        whole = TSchemaExtents::Sized(v.ShemaWidth(), v.ShemaHeight(), v.LabelOverhangX(), v.LabelOverhangY(), 0, 0);
    }
};

} // namespace

TEST_F(PrintSchemaSample, SampleMineFittedToA3A2AndA1)
{
    OpenSample();
    ASSERT_TRUE(Form().View().Document()->FileName().endsWith(QStringLiteral("demo.tnv")));
    struct Case {
        QPageSize::PageSizeId Paper;
        TPrinterOrientation Orientation;
        const char* Format; // the schema fitted to it
        QString Size;       // what pdfinfo says of every sheet
    } cases[] = {{QPageSize::A3, poLandscape, "A3", QStringLiteral("1191 x 842")},
                 {QPageSize::A2, poPortrait, "A2", QStringLiteral("1191 x 1684")},
                 {QPageSize::A1, poLandscape, "A1", QStringLiteral("2384 x 1684")}};
    for (const Case& c : cases) {
        printer.Paper = QPageSize(c.Paper);
        printer.PaperOrientation = c.Orientation;
        auto f = Make();
        // The layout measures the chosen paper.
        const QSizeF mm = printer.Paper.size(QPageSize::Millimeter);
        // In landscape the paper's long side lies across, which is the portrait height.
        const double across = c.Orientation == poLandscape ? mm.height() : mm.width();
        // Whole printer pixels a cm: 472 at 1200 dpi.
        EXPECT_NEAR(f->Layout().PaperWidth, across / 10, 0.1);
        EXPECT_EQ(f->Layout().Printer.Landscape, c.Orientation == poLandscape);
        f->ListRB()->click();
        for (int i = 0; i < f->BoxStandartList()->count(); ++i)
            if (f->BoxStandartList()->itemText(i).startsWith(QLatin1String(c.Format)))
                f->BoxStandartList()->setCurrentIndex(i);
        // The list's choice is applied by calling the click handler directly, after
        // setCurrentIndex.
        f->BoxStandartListClick();
        // The format lies across as the paper does: one sheet.
        const int sheets = f->Layout().SelectedCount();
        ASSERT_EQ(sheets, 1);
        // The old PDF is removed so that the page count belongs to this print.
        QFile::remove(pdf);
        QTest::mouseClick(f->PrintBtn(), Qt::LeftButton);
        EXPECT_TRUE(messages.Asked.isEmpty());
        ASSERT_EQ(PdfPages(pdf), sheets) << c.Format;
        EXPECT_EQ(PdfPageSizes(pdf, sheets), QStringList(QList<QString>(sheets, c.Size)));
        // The schema is drawn on every sheet, its words within the margins:
        // the text block at the schema's right end counts in the fit.
        const double cm = 72 / 2.54, width = c.Size.section(u' ', 0, 0).toDouble();
        bool block = false;
        for (int page = 1; page <= sheets; ++page) {
            EXPECT_GT(InkOnSheet(pdf, page), 50) << c.Format << " sheet " << page;
            for (const TPdfWordBox& w : PdfWordBoxes(pdf, page)) {
                // A word starting this way marks the text block at the schema's right end, which
                // must have been drawn somewhere.
                block = block || w.Text.startsWith(QStringLiteral("вентиляци"));
                // Every word must lie within the left and right margins, within half a point.
                EXPECT_GE(w.Left, f->Layout().MarginLeft * cm - 0.5) << w.Text.toStdString();
                EXPECT_LE(w.Right, width - f->Layout().MarginRight * cm + 0.5) << w.Text.toStdString();
            }
        }
        EXPECT_TRUE(block) << c.Format;
        // When TNV_SCREENSHOT_DIR is set, each PDF is also kept there under its format's name.
        if (const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR"); !folder.isEmpty())
            QFile::copy(pdf, folder + QStringLiteral("/schema_%1.pdf").arg(QLatin1String(c.Format)));
    }
}

TEST_F(PrintSchemaForm, PassportEditorTellsItsFailuresAndDetectsTheLegend)
{
    TPrintSchemaServices s = Services();
    // Without this callback the form opens the program's own passport editor.
    s.EditPassport = nullptr; // the program's editor
    // A directory name as the save target makes writing fail.
    s.Passport.SaveFileName = [this](QWidget*, const QString&, const QString&, const QString&, int&) {
        return dir.path(); // a folder cannot be written over
    };
    // A missing file makes reading fail.
    s.Passport.OpenFileName = [this](QWidget*, const QString&, const QString&) {
        return dir.filePath(QStringLiteral("missing.txt"));
    };
    auto f = std::make_unique<TPrintForm>(Source(), s);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    // With every symbol off, the legend's automatic detection can be seen to turn at least one on.
    for (TSymbol& symbol : LegendSymbols)
        symbol.Print = false;
    bool detected = false;
    // The handlers nest: the passport window is handled first, and inside it the legend window
    // that its select button opens.
    OnModal<TFormPasport>([&](TFormPasport& passport) {
        passport.BtnSave()->click();
        passport.BtnLoad()->click();
        OnModal<TLegendForm>([&](TLegendForm& legend) {
            legend.BtnAuto()->click();
            for (const TSymbol& symbol : legend.Copy)
                detected = detected || symbol.Print;
            legend.reject();
        });
        passport.BtnSelect()->click();
        passport.reject();
    });
    f->BtnLegend()->click();
    // The two errors come from the save and load attempts, in that order.
    ASSERT_EQ(messages.Asked.size(), 2);
    EXPECT_EQ(messages.Asked[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Произошла ошибка записи в файл"));
    EXPECT_EQ(messages.Asked[1].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.Asked[1].Text, QStringLiteral("Произошла ошибка при чтении из файла"));
    EXPECT_TRUE(detected) << "\"А&вто\" of the legend opened from the passport";
}

TEST_F(PrintSchemaForm, MarginOfAThousandCentimetresIsRefusedAtOnce)
{
    auto f = Make();
    const QString amount = f->AmountLabel()->text();
    // setText plays the part of a paste.
    f->MarginEdit(msLeft)->setText(QStringLiteral("1000")); // pasted
    ASSERT_EQ(messages.Asked.size(), 1);
    // 21 less the right margin and 1 cm.
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Левое поле не должно превышать 19 см"));
    // A margin beyond the paper is refused at once, with a message, and the edit and layout go
    // back to 1 cm. The limit is 21 − 1 − 1 = 19.
    EXPECT_EQ(f->MarginEdit(msLeft)->text(), QLocale().toString(1.0, 'f', 1));
    EXPECT_EQ(f->Layout().MarginLeft, 1);
    EXPECT_FALSE(f->PreviewBlank());
    EXPECT_EQ(f->AmountLabel()->text(), amount);
    // Within the paper a margin breaking its rule still only blanks while
    // it is typed.
    f->MarginEdit(msLeft)->setText(QStringLiteral("20"));
    // 20 cm breaks the right-margin rule but fits on the paper, so no message appears and only the
    // preview blanks.
    EXPECT_EQ(messages.Asked.size(), 1);
    EXPECT_TRUE(f->PreviewBlank());
}

TEST_F(PrintSchemaSample, SampleSheetsWithTheLegendLoseNoBlockText)
{
    OpenSample();
    // A long mine name and names in the title block give the layout long texts that must survive
    // being split across sheets.
    Pasport.MineName.Lines = {QStringLiteral("Шахтоуправление «Северо-Восточное» имени первых строителей "
                                             "Кузнецкого бассейна")};
    Pasport.MineLabel.ChiefEngineer = QStringLiteral("Болдырев");
    Pasport.MineLabel.HeadVTB = QStringLiteral("Толмачевский");
    Pasport.Shapka.T4[5] = QStringLiteral("6");
    struct Case {
        QPageSize::PageSizeId Paper;
        TPrinterOrientation Orientation;
        const char* Format;
    } cases[] = {{QPageSize::A3, poLandscape, "A1"},
                 {QPageSize::A4, poPortrait, "A2"},
                 {QPageSize::A4, poLandscape, "A2"}};
    // Each format is larger than its paper, so the fit tiles it over several sheets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        printer.Paper = QPageSize(c.Paper);
        printer.PaperOrientation = c.Orientation;
        auto f = Make();
        f->BoxLegend()->click();
        ASSERT_TRUE(f->Layout().Legend);
        // The legend is turned on before the format is fitted, so the fit makes room for it.
        f->ListRB()->click();
        for (int i = 0; i < f->BoxStandartList()->count(); ++i)
            if (f->BoxStandartList()->itemText(i).startsWith(QLatin1String(c.Format)))
                f->BoxStandartList()->setCurrentIndex(i);
        f->BoxStandartListClick();
        // Messages from setting up the layout are cleared, leaving the print's own.
        messages.Asked.clear();
        const int sheets = f->Layout().SelectedCount();
        QFile::remove(pdf);
        QTest::mouseClick(f->PrintBtn(), Qt::LeftButton);
        ASSERT_EQ(PdfPages(pdf), sheets);
        QStringList pages;
        for (int page = 1; page <= sheets; ++page) {
            QString text = RunTool(QStringLiteral("pdftotext"),
                                   {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
            // Whitespace is removed, so words broken into lines still match.
            pages << text.remove(QRegularExpression(QStringLiteral("\\s")));
        }
        // Counts the pages containing the piece, with its spaces removed as the pages' were.
        const auto pagesWith = [&](const QString& piece) {
            int n = 0;
            for (const QString& p : pages)
                n += p.contains(QString(piece).remove(u' '));
            return n;
        };
        // Glued, the sheets hold every text of both blocks: a text crossing
        // a sheet's edge is on both, none is on more than the four sheets
        // around a corner.
        QStringList texts;
        for (const char* caption : {"Стадия", "Листов", "Должность", "Фамилия"})
            texts << QString::fromUtf8(caption);
        texts << QStringLiteral("СХЕМА") << QStringLiteral("ПРОТИВОПОЖАРНОГО")
              << QStringLiteral("Условные обозначения") << QStringLiteral("Начальник ВТБ:")
              << QStringLiteral("Толмачевский") << QStringLiteral("Болдырев");
        // Every printed legend symbol that has a drawing contributes its name.
        for (const TSymbol& symbol : LegendSymbols)
            if (symbol.Print && symbol.DrawProc)
                texts << symbol.Name;
        for (const QString& text : texts) {
            // A text whose box crosses sheet edges may appear on up to the four sheets meeting at
            // a corner, but no more.
            EXPECT_GE(pagesWith(text), 1) << text.toStdString();
            EXPECT_LE(pagesWith(text), 4) << text.toStdString();
        }
        // The PDF is kept in TNV_SCREENSHOT_DIR, named by format, paper and orientation.
        if (const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR"); !folder.isEmpty())
            QFile::copy(pdf, folder + QStringLiteral("/legend_%1_on_%2_%3.pdf")
                                          .arg(QLatin1String(c.Format))
                                          .arg(c.Paper == QPageSize::A3 ? "A3" : "A4")
                                          .arg(c.Orientation == poLandscape ? "landscape" : "portrait"));
    }
}

TEST_F(PrintSchemaSample, SheetsWithNothingOnThemStartUnselected)
{
    OpenSample();
    struct Case {
        const char* Name;
        QPageSize::PageSizeId Paper;
        TPrinterOrientation Orientation;
        // A typed scale; none: "Из списка" A4 fitted, then " Легенда",
        // which the format refuses, the scale staying.
        const char* Scale;
        int Cols, Rows;
        // The expected selection of the grid, compared whole with PageSelection.
        std::vector<std::vector<bool>> Selected;
    } cases[] = {
        {"refused fit on A4", QPageSize::A4, poPortrait, nullptr, 2, 2, {{true, false}, {true, false}}},
        {"17 % on A3", QPageSize::A3, poLandscape, "17", 1, 2, {{true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        printer.Paper = QPageSize(c.Paper);
        printer.PaperOrientation = c.Orientation;
        messages.Asked.clear();
        auto f = Make();
        // With a scale given, the legend goes on first and the scale is typed. Otherwise A4 is
        // fitted from the list, and turning the legend on is refused with a message while the
        // fitted scale stays.
        if (c.Scale) {
            f->BoxLegend()->click();
            Type(f->ScaleEdit(), QString::fromLatin1(c.Scale));
        } else {
            f->ListRB()->click();
            ASSERT_TRUE(messages.Asked.isEmpty());
            const double fitted = f->Layout().Scale;
            f->BoxLegend()->click();
            ASSERT_FALSE(messages.Asked.isEmpty());
            EXPECT_EQ(messages.Asked[0].Text, QString::fromUtf8(LegendDoesNotFitText));
            EXPECT_DOUBLE_EQ(f->Layout().Scale, fitted);
            messages.Asked.clear();
        }
        // The grid's size and initial selection must match: sheets showing nothing start
        // unselected.
        TSchemaPrintLayout& l = f->Layout();
        ASSERT_EQ(l.PageCols, c.Cols);
        ASSERT_EQ(l.PageRows, c.Rows);
        EXPECT_EQ(l.PageSelection, c.Selected);
        int selected = 0;
        for (const auto& column : c.Selected)
            selected += int(std::count(column.begin(), column.end(), true));
        // The label counts the selected sheets against every sheet of the grid.
        EXPECT_EQ(f->AmountLabel()->text(), QStringLiteral("%1/%2").arg(selected).arg(c.Cols * c.Rows));
        // The empty sheets are white in the preview.
        EXPECT_EQ(At(*f, 0.5, l.UsableHeight() * (c.Rows - 1) + 0.5 + l.MarginTop),
                  QColor(Qt::white));

        // Only the selected sheets print, and each carries ink.
        QFile::remove(pdf);
        QTest::mouseClick(f->PrintBtn(), Qt::LeftButton);
        EXPECT_TRUE(messages.Asked.isEmpty());
        ASSERT_EQ(PdfPages(pdf), selected);
        for (int page = 1; page <= selected; ++page)
            EXPECT_GT(InkOnSheet(pdf, page), 50) << "sheet " << page;

        // The user may still pick an empty sheet, and it prints.
        const QPointF p = f->PreviewPoint(0.5, l.UsableHeight() * (c.Rows - 1) + 0.5 + l.MarginTop);
        // The point lies in the last row's first sheet, 0.5 cm inside its printed area. Clicking
        // there selects the empty sheet, and it prints as one more page.
        QTest::mouseClick(f->PrevBox(), Qt::LeftButton, {}, p.toPoint());
        EXPECT_EQ(f->AmountLabel()->text(), QStringLiteral("%1/%2").arg(selected + 1).arg(c.Cols * c.Rows));
        QFile::remove(pdf);
        QTest::mouseClick(f->PrintBtn(), Qt::LeftButton);
        EXPECT_EQ(PdfPages(pdf), selected + 1);
    }
}

TEST_F(PrintSchemaSample, ListedFormatOnItsOwnUprightPaperPrintsOneSheetAcross)
{
    OpenSample();
    struct Case {
        QPageSize::PageSizeId Paper;
        const char* Format;
        bool Legend;
        // Sheets is the expected sheet count, or 0 when the format must take more than one sheet.
        int Sheets; // 0: more than one
        QString Size; // of every printed sheet
    } cases[] = {
        {QPageSize::A3, "A3", false, 1, QStringLiteral("1191 x 842")},
        {QPageSize::A1, "A1", true, 1, QStringLiteral("2384 x 1684")},
        // Smaller paper: the fit tiles it, upright as the paper is.
        {QPageSize::A4, "A3", false, 0, QStringLiteral("595 x 842")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        printer.Paper = QPageSize(c.Paper);
        printer.PaperOrientation = poPortrait;
        messages.Asked.clear();
        auto f = Make();
        if (c.Legend)
            f->BoxLegend()->click();
        for (int i = 0; i < f->BoxStandartList()->count(); ++i)
            if (f->BoxStandartList()->itemText(i).startsWith(QLatin1String(c.Format)))
                f->BoxStandartList()->setCurrentIndex(i);
        // The format is chosen before "from list" is clicked, so the click fits the chosen format
        // directly.
        f->ListRB()->click();
        ASSERT_TRUE(messages.Asked.isEmpty());
        const int sheets = f->Layout().SelectedCount();
        if (c.Sheets)
            EXPECT_EQ(f->Layout().SheetCount(), c.Sheets);
        else
            EXPECT_GT(sheets, 1);
        // Every sheet starts selected, so the printed pages match the grid.
        EXPECT_EQ(sheets, f->Layout().SheetCount());
        QFile::remove(pdf);
        QTest::mouseClick(f->PrintBtn(), Qt::LeftButton);
        ASSERT_EQ(PdfPages(pdf), sheets);
        EXPECT_EQ(PdfPageSizes(pdf, sheets), QStringList(QList<QString>(sheets, c.Size)));
        for (int page = 1; page <= sheets; ++page)
            EXPECT_GT(InkOnSheet(pdf, page), 50) << "sheet " << page;
        if (c.Legend) {
            // The title block whole on the one sheet.
            const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                                     .remove(QRegularExpression(QStringLiteral("\\s")));
            // Whitespace was removed from the text, which is why the legend caption is written
            // without its space.
            for (const char* caption : {"Должность", "Фамилия", "Подпись", "Дата", "Стадия", "Лист", "Листов",
                                        "Условныеобозначения"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption;
        }
        // Only the one-sheet cases are compared with the print command.
        if (c.Sheets) {
            // As the command prints the same choice.
            const QString command = dir.filePath(QStringLiteral("command.pdf"));
            TSchemaSheetsRequest request;
            request.Format = QString::fromLatin1(c.Format);
            request.Legend = request.Stamp = c.Legend;
            // The command prints the same format and legend choice straight from the document,
            // with no dialog involved.
            ASSERT_TRUE(PrintDocumentSchema(*Form().View().Document(), command, request, &messages));
            EXPECT_EQ(PdfPages(command), c.Sheets);
            // The list's sides, across: A1 is 84 cm there, 84.1 on the paper.
            const QStringList size = PdfPageSizes(command, 1).value(0).split(QStringLiteral(" x "));
            ASSERT_EQ(size.size(), 2);
            // Each side must match the dialog's sheet within 4 points.
            EXPECT_NEAR(size[0].toDouble(), c.Size.section(u' ', 0, 0).toDouble(), 4);
            EXPECT_NEAR(size[1].toDouble(), c.Size.section(u' ', 2, 2).toDouble(), 4);
        }
        // A typed scale prints on the paper as the printer has it.
        f->ManualRB()->click();
        EXPECT_FALSE(f->Layout().PaperTurned());
        EXPECT_LT(f->Layout().PaperWidth, f->Layout().PaperHeight);
    }
}
