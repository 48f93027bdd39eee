/*
 * Prints a schema's sheets into a PDF through a printer whose file prompt returns a temporary
 * path, then inspects the PDF with pdftotext and with pdftoppm renders at 254 dpi, where 254 /
 * 2.54 gives 100 pixels a centimetre. The fixture opens a schema, sizes the layout's whole extents
 * from the view, and prints at scale 1 over the whole area. TwoByThree replaces the content size
 * so the sheet grid is fixed at 2 × 3. The tests check page selection and copies, the white
 * margins, the cut line and caption, a margin inside the unprintable zone, and that the window's
 * view state comes back after a job that succeeds and one that fails.
 */
#include "printing/schema/SchemaSheets.h"
#include "tests/support/PdfTools.h"

#include "model/mine/TextBlock2D.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "printing/NewPrinters.h"
#include "printing/ProgressForm.h"
#include "schema2d/commands/SchemaPrinting.h"

#include "tests/schema2d/window/Schema2DFixture.h"

#include <QImage>
#include <QProcess>

namespace {

// Page (from 1) of a PDF at 254 dpi: 100 pixels a cm.
QImage Page(const QString& pdf, int page)
{
    // With -singlefile pdftoppm writes to this base name plus ".png", which is why the image is
    // read from that name below; 120000 is the tool's time limit as passed to RunTool.
    const QString png = pdf + QStringLiteral(".page");
    RunTool(QStringLiteral("pdftoppm"),
            {"-r", "254", "-f", QString::number(page), "-l", QString::number(page), "-png", "-singlefile",
             pdf, png},
            120000);
    // A failed render gives a null QImage, which the callers check.
    return QImage(png + QStringLiteral(".png"));
}

bool Dark(const QImage& image, int x, int y)
{
    // valid() keeps samples off the image's edge; gray below 160 of 255 counts as ink.
    return image.valid(x, y) && qGray(image.pixel(x, y)) < 160;
}

// How many of the rows from top to bottom have a dark pixel within two of x.
int DarkRows(const QImage& image, int x, int top, int bottom)
{
    int n = 0;
    // Only every tenth row is sampled, so a line running the full height from top to bottom gives
    // about (bottom - top) / 10 hits; the five columns x - 2 to x + 2 allow for rounding of the
    // line's position.
    for (int y = top; y < bottom; y += 10) {
        bool dark = false;
        for (int dx = -2; dx <= 2; ++dx)
            dark = dark || Dark(image, x + dx, y);
        n += dark;
    }
    return n;
}

class SchemaSheetsPdf : public TSchema2DFixture {
protected:
    void SetUp() override
    {
        TSchema2DFixture::SetUp();
        InitPasport();
        InitLegendSymbols();
        printer.SystemPrinters = [] { return QStringList(); };
        // The lambda reads pdf at each call, so assigning a new path to pdf redirects the next
        // print job.
        printer.AskFileName = [this](const QString&) { return pdf; };
        Open(QStringLiteral("a.tnv"), 60);
        F7();
        ASSERT_TRUE(Shema2DForm);
        layout.Passport = &Pasport;
        // An ASSERT inside a void helper returns only from the helper, and SetUp continues after
        // it.
        ReadPrinter();
        TSchemaView& v = Form().View();
        // The whole area comes from the view's schema size and label overhangs, with the last two
        // values zero.
        layout.Whole = TSchemaExtents::Sized(v.ShemaWidth(), v.ShemaHeight(), v.LabelOverhangX(), v.LabelOverhangY(), 0, 0);
        layout.SetPrintScale(1);
        layout.SetAreaMode(amWhole);
    }

    // Metrics are read from the printer as it is now, so a test that changes the printer's offsets
    // must call this again.
    void ReadPrinter() { ASSERT_TRUE(layout.ReadPrinterMetrics(PrinterMetrics(printer))); }

    // A content of 30 × 60 cm: 2 × 3 sheets on A4 portrait.
    void TwoByThree()
    {
        layout.SchemaWidth = 30;
        layout.SchemaHeight = 60;
        // Zero text and extra sizes leave the grid determined by the schema size alone; the legend
        // and stamp are laid out before the layout is recomputed.
        layout.TextWidth = layout.TextHeight = layout.ExtraWidth = layout.ExtraHeight = 0;
        layout.LayoutLegendAndStamp();
        layout.RecomputeLayout(true);
        ASSERT_EQ(layout.PageCols, 2);
        ASSERT_EQ(layout.PageRows, 3);
    }

    // The dialog is passed as the job's parent; the last test checks that it is enabled again
    // afterwards.
    void Print() { PrintSchemaSheets(SchemaPrintSource(Form()), layout, printer, &dialog); }

    // Printable area of a sheet in pixels of Page().
    int Px(double cm) const { return int(cm * 100); }

    TPrinter printer;
    TSchemaPrintLayout layout;
    QWidget dialog;
    QString pdf = dir.filePath(QStringLiteral("sheets.pdf"));
};

} // namespace

TEST_F(SchemaSheetsPdf, CopiesPageBreaksAndGridNumbers)
{
    TwoByThree();
    layout.SelectAll(false);
    // Only column 0 is selected in each of the three rows.
    for (int row = 0; row < 3; ++row)
        layout.PageSelection[0][row] = true;
    layout.Copies = 2;
    Print();
    const QString text = RunTool(QStringLiteral("pdftotext"), {"-layout", pdf, "-"}, 120000);
    // pdftotext ends each page with a form feed: 3 selected sheets × 2 copies = 6 pages.
    EXPECT_EQ(text.count(u'\f'), 6);
    QStringList numbers;
    for (const QString& page : text.split(u'\f', Qt::SkipEmptyParts)) {
        // "Страница " is nine characters long, which is why the number is read from at + 9.
        const qsizetype at = page.indexOf(QStringLiteral("Страница "));
        if (at >= 0)
            numbers << page.mid(at + 9).section(u' ', 0, 0).trimmed();
    }
    // Sheets are numbered row by row across the 2 columns, so column 0 of rows 0, 1 and 2 is sheet
    // 2 × row + 1 = 1, 3, 5; the second copy repeats the whole run instead of doubling each page.
    EXPECT_EQ(numbers, QStringList({"1", "3", "5", "1", "3", "5"}));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Тарнувель 1.0\"")));
}

TEST_F(SchemaSheetsPdf, WhiteMarginsCutLineAndCaptionAtTheRight)
{
    TwoByThree();
    Print();
    const QImage page = Page(pdf, 1);
    ASSERT_FALSE(page.isNull());
    // The paper as the printer measures it; the printable area from 1 cm.
    const int right = int(layout.PaperWidth * 100) - Px(1);
    // The bottom edge stops 1.5 cm above the paper's edge, leaving a band for the caption
    // underneath.
    const int bottom = int(layout.PaperHeight * 100) - Px(1.5);
    // Margins: nothing but white, outside the band of the page number.
    int dark = 0;
    // Top margin: rows at 0.05, 0.5 and 0.95 cm across the whole width.
    for (int x = 0; x < page.width(); x += 7)
        for (int y : {5, 50, 95})
            dark += Dark(page, x, y);
    // Left and right margins, sampled above the caption band.
    for (int y = 0; y < bottom; y += 7)
        for (int x : {5, 50, 95, right + 5, right + 50})
            dark += Dark(page, x, y);
    EXPECT_EQ(dark, 0);
    // The cut line along all four edges.
    const int rows = (bottom - Px(1)) / 10;
    EXPECT_GE(DarkRows(page, Px(1), Px(1), bottom), rows - 1);
    // The right edge is sampled at right − 1, just inside the printable area.
    EXPECT_GE(DarkRows(page, right - 1, Px(1), bottom), rows - 1);
    int top = 0;
    for (int x = Px(1); x < right; x += 10)
        top += Dark(page, x, Px(1) - 1) || Dark(page, x, Px(1)) || Dark(page, x, Px(1) + 1);
    EXPECT_GE(top, (right - Px(1)) / 10 - 1);
    // The caption ends at the printable area's right edge.
    int last = 0;
    // The rightmost dark pixel in the half centimetre below the sheet, from 10 cm on, must lie
    // within 15 px (1.5 mm) of the printable area's right edge.
    for (int y = bottom + 2; y < bottom + Px(0.5); ++y)
        for (int x = Px(10); x < page.width(); ++x)
            if (Dark(page, x, y))
                last = std::max(last, x);
    EXPECT_NEAR(last, right, 15);

    if (const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR"); !folder.isEmpty())
        page.save(folder + QStringLiteral("/schema_sheet.png"));

    layout.CutLine = false;
    Print();
    const QImage plain = Page(pdf, 1);
    // With the cut line off, at most two sampled rows on the left edge still hit other drawing.
    EXPECT_LE(DarkRows(plain, Px(1), Px(1), bottom), 2);
}

TEST_F(SchemaSheetsPdf, MarginKeptInTheUnprintableZoneHidesItsCutEdge)
{
    printer.PdfOffsetX = 236; // 0.5 cm at 1200 dpi
    printer.PdfOffsetY = 0;
    // The metrics are read again so the new offset takes effect.
    ReadPrinter();
    layout.MarginLeft = 0.3;
    TwoByThree();
    // A 0.3 cm left margin lies inside the 0.5 cm left offset, so only the left margin counts as
    // unprintable.
    layout.MarginFlags = layout.UnprintableMargins();
    ASSERT_EQ(layout.MarginFlags, unsigned(mfLeft));
    Print();
    const QImage page = Page(pdf, 1);
    ASSERT_FALSE(page.isNull());
    const int bottom = int(layout.PaperHeight * 100) - Px(1.5);
    // The left edge would lie at the device origin; the top edge is drawn.
    EXPECT_EQ(DarkRows(page, 1, Px(1) + 5, bottom), 0);
    int top = 0;
    for (int x = 20; x < Px(15); x += 10)
        top += Dark(page, x, Px(1) - 1) || Dark(page, x, Px(1)) || Dark(page, x, Px(1) + 1);
    // About 148 samples run from 20 px to 15 cm; at least 100 of them must hit the top cut line.
    EXPECT_GE(top, 100);
}

TEST_F(SchemaSheetsPdf, EverythingIsBackAfterTheJobAndAfterAFailure)
{
    TwoByThree();
    TSchemaView& v = Form().View();
    v.SetZoom(0.8);
    v.ScrollTo(15, 25);
    // Everything the print job may change is recorded before the job, so check() can compare it
    // afterwards.
    const double zoom = v.Zoom(), objScale = v.ObjScale(), lead = v.LeadMargin();
    const int x = v.ScrollX(), y = v.ScrollY();
    const TSchemaViewport port = v.Viewport();
    const TTextBlock2DList& blocks = v.Document()->Mine().TextBlocks();
    const double blocksZoom = blocks.Zoom();
    const TFloatPoint blocksOrigin = blocks.Origin();
    const double maxLim = params.Params.MaxLimScale;
    // Black-and-white printing makes the job switch the paint context to monochrome; check()
    // expects that switch to be undone.
    layout.BlackWhite = true;
    auto check = [&] {
        EXPECT_EQ(v.Zoom(), zoom);
        EXPECT_EQ(v.ObjScale(), objScale);
        EXPECT_EQ(v.LeadMargin(), lead);
        EXPECT_EQ(v.ScrollX(), x);
        EXPECT_EQ(v.ScrollY(), y);
        EXPECT_FALSE(v.Printing());
        EXPECT_TRUE(v.Viewport() == port);
        EXPECT_FALSE(Form().Paint().Context.ShemaMonochrome);
        EXPECT_EQ(blocks.Zoom(), blocksZoom);
        EXPECT_EQ(blocks.Origin(), blocksOrigin);
        EXPECT_EQ(params.Params.MaxLimScale, maxLim);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(ProgressForm(), nullptr);
        EXPECT_TRUE(dialog.isEnabled());
    };
    Print();
    check();
    EXPECT_TRUE(QFileInfo::exists(pdf));

    // A file that cannot be made: the job fails after it began.
    pdf = dir.filePath(QStringLiteral("missing/sheets.pdf"));
    EXPECT_ANY_THROW(Print());
    check();
    // The printer must also have left its printing state after the failure.
    EXPECT_FALSE(printer.Printing());
}
