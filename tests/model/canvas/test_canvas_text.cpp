#include "model/canvas/FontSubstitutes.h"
#include "model/canvas/GridCells.h"
#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPdfWriter>

namespace {

TFont FontOf(const char* Name, int Points, TFontStyles Style = 0)
{
    TFont f;
    f.Name = QString::fromLatin1(Name);
    f.SetSize(Points);
    f.Style = Style;
    f.Color = clBlack;
    return f;
}

QImage WhiteImage(int W, int H)
{
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Columns that hold any ink.
std::pair<int, int> InkColumns(const QImage& Img)
{
    int first = -1, last = -1;
    for (int x = 0; x < Img.width(); ++x)
        for (int y = 0; y < Img.height(); ++y)
            if (Img.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

TEST(FontSubstitutes, WindowsNamesResolveToFacesOfTheSameMetrics)
{
    InstallFontSubstitutes();
    struct Case {
        const char* Name;
        const char* Face;
    };
    const Case cases[] = {
        {"MS Sans Serif", "Liberation Sans"}, {"ms sans serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},   {"Liberation Sans", "Liberation Sans"},
    };
    for (const Case& k : cases) {
        const QString name = QString::fromLatin1(k.Name);
        EXPECT_EQ(SubstituteFontName(name), QString::fromLatin1(k.Face)) << k.Name;
        // Widgets (through Qt's matching) and the canvas (by name) agree.
        EXPECT_EQ(QFontInfo(QFont(name)).family(), QString::fromLatin1(k.Face)) << k.Name;
        EXPECT_EQ(QFontInfo(CanvasQFont(FontOf(k.Name, 8))).family(), QString::fromLatin1(k.Face)) << k.Name;
    }
    // A name the table does not know stays as it is.
    EXPECT_EQ(SubstituteFontName(QStringLiteral("Tahoma")), QStringLiteral("Tahoma"));
}

// Unsmoothed text placed at fractional advances lost its spaces
// ("Зумпфствола"); every glyph must sit where the measure says.
TEST(CanvasText, PaintedTextMatchesItsMeasureGlyphByGlyph)
{
    const QString text = QStringLiteral("Зумпф ствола главного 12500,0");
    const TFont fonts[] = {FontOf("MS Sans Serif", 8), FontOf("Arial", 10, FontStyle::Bold),
                           FontOf("Times New Roman", 9), FontOf("Courier New", 8)};
    for (const TFont& font : fonts) {
        SCOPED_TRACE(font.Name.toStdString());
        QImage whole = WhiteImage(400, 24);
        {
            TImageCanvas c(whole);
            c.Font = font;
            c.Brush.Style = bsClear;
            const QFontMetrics m(CanvasQFont(font, &whole));
            EXPECT_EQ(c.TextWidth(text), m.horizontalAdvance(text));
            c.TextOut(3, 2, text);
            EXPECT_EQ(c.PenPos().X, 3 + m.horizontalAdvance(text));
        }
        // The same text word by word, each at the measured width of what
        // stands before it, paints the same pixels.
        QImage pieces = WhiteImage(400, 24);
        {
            TImageCanvas c(pieces);
            c.Font = font;
            c.Brush.Style = bsClear;
            qsizetype from = 0;
            while (from < text.size()) {
                qsizetype to = text.indexOf(u' ', from);
                to = to < 0 ? text.size() : to + 1;
                c.TextOut(3 + c.TextWidth(text.left(from)), 2, text.mid(from, to - from));
                from = to;
            }
        }
        EXPECT_EQ(whole, pieces);
        // And the ink stays inside the measured width.
        const auto [first, last] = InkColumns(whole);
        TImageCanvas measure(pieces);
        measure.Font = font;
        EXPECT_GE(first, 3);
        EXPECT_LT(last, 3 + measure.TextWidth(text) + 1);
    }
}

// A number that does not fit is never cut to its tail: right-aligned, the
// clip would keep ".2500,0" of "12500,0".
TEST(GridCells, TooWideTextNeverShowsItsTailAlone)
{
    TRecordingCanvas c;
    c.Font.SetHeight(-10); // fixed metric: 5 px a character
    struct Case {
        const char* Text;
        int CellWidth; // the text gets CellWidth - 4
        int Alignment;
        const char* Shown; // null: nothing drawn
        unsigned Align;
    };
    const Case cases[] = {
        {"12500,0", 39, 2, "12500,0", 2}, // fits exactly
        {"12500,0", 38, 2, "###", 0}, // one pixel short
        {"-350,25", 20, 1, "###", 0}, // centred too
        {"1,5E+05", 14, 2, "##", 0}, // as many marks as fit
        {"12", 13, 2, "#", 0},
        {"7", 8, 2, nullptr, 0}, // not even one mark
        {"Зумпф ствола", 30, 2, "Зумпф ствола", 0}, // words show their start
        {"Штрек", 20, 0, "Штрек", 0},
        {"", 4, 2, nullptr, 0},
    };
    for (const Case& k : cases) {
        c.Clear();
        DrawTextCell(c, TRect{0, 0, k.CellWidth, 18}, QString::fromUtf8(k.Text), false, k.Alignment);
        const auto texts = c.CallsOf(QStringLiteral("DrawText"));
        if (!k.Shown) {
            EXPECT_TRUE(texts.empty()) << k.Text;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << k.Text;
        EXPECT_EQ(texts[0].Text, QString::fromUtf8(k.Shown)) << k.Text << " in " << k.CellWidth;
        EXPECT_EQ(texts[0].Flags, k.Align | 0xC4u) << k.Text << " in " << k.CellWidth;
    }
}

TEST(TabbedCellText, PiecesStartAtTabStopsAndNeverRunIntoOneAnother)
{
    // "x" is 6 wide (stops every 36 at 6 characters), every other
    // character 7, the ellipsis 7.
    auto measure = [](const TFont&, const QString& s) {
        int w = 0;
        for (QChar ch : s)
            w += ch == u'x' ? 6 : 7;
        return TSize{w, 13};
    };
    struct Case {
        const char* Text;
        int Right;
        std::vector<int> Lefts; // of the pieces, from the cell's text start
        const char* Last;       // what the last piece shows
    };
    const Case cases[] = {
        // The comment at the stop after the node pair: 36 + 63 = 99 -> 108.
        {"1\t(12, 345)\tСтвол", 400, {0, 36, 108}, "Ствол"},
        // A pair ending 2 pixels before a stop moves the comment one stop on.
        {"1\t(12, 3456)\tСтвол", 400, {0, 36, 144}, "Ствол"},
        // A long working number takes the pair a stop further.
        {"123456\t(1, 2)\tШтрек", 400, {0, 72, 144}, "Штрек"},
        // A comment too long for the cell ends in an ellipsis inside it.
        {"1\t(1, 2)\tШтрек откаточный", 180, {0, 36, 108}, "Штрек о…"},
        // A stop beyond the cell shows nothing more.
        {"1\t(12, 3456)\tСтвол", 140, {0, 36}, "(12, 3456)"},
    };
    for (const Case& c : cases) {
        TRecordingCanvas canvas;
        canvas.Recorder().Measure = measure;
        DrawTabbedCellText(canvas, TRect{10, 0, c.Right, 20}, QString::fromUtf8(c.Text), 6);
        const std::vector<TRecordedCall> pieces = canvas.CallsOf(QStringLiteral("DrawText"));
        std::vector<int> lefts;
        for (const TRecordedCall& p : pieces)
            lefts.push_back(p.Args[0] - 12);
        EXPECT_EQ(lefts, c.Lefts) << c.Text;
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces.back().Text, QString::fromUtf8(c.Last)) << c.Text;
        EXPECT_LE(pieces.back().Args[0] + measure({}, pieces.back().Text).cx, c.Right - 2) << c.Text;
    }
}

TEST(TabbedCellText, ElidedTextIsWholeOrTheLongestHeadThatFits)
{
    // Every character 6 wide; no blank is left before the ellipsis.
    TRecordingCanvas canvas;
    const std::pair<int, const char*> cases[] = {
        {60, "Пласт k5"}, {48, "Пласт k5"}, {47, "Пласт…"}, {36, "Пласт…"}, {35, "Плас…"}, {0, "…"}};
    for (auto [width, want] : cases)
        EXPECT_EQ(ElideText(canvas, QStringLiteral("Пласт k5"), width), QString::fromUtf8(want)) << width;
}

// Printers and PDF files draw the outlines at their own resolution: their
// fonts keep the outline's advances, which scale with the font, while the
// screen and images keep whole-pixel ones.
TEST(CanvasText, PagedDevicesTakeTheOutlinesAdvancesTheScreenWholePixels)
{
    QPdfWriter pdf(QStringLiteral("/dev/null"));
    pdf.setResolution(1200);
    QImage image = WhiteImage(10, 10);
    const TFont f = FontOf("Arial", 8);
    EXPECT_TRUE(IsPagedDevice(&pdf));
    EXPECT_FALSE(IsPagedDevice(&image));
    EXPECT_FALSE(IsPagedDevice(nullptr));
    EXPECT_EQ(CanvasQFont(f, &pdf).hintingPreference(), QFont::PreferNoHinting);
    EXPECT_EQ(CanvasQFont(f, &image).hintingPreference(), QFont::PreferFullHinting);
    EXPECT_EQ(CanvasQFont(f).hintingPreference(), QFont::PreferFullHinting);
    // The small font's advances are the large one's scaled down: no
    // rounding to its pixels opens gaps inside a word on paper.
    const QString word = QStringLiteral("Ствол главный электроподстанции");
    TFont large = f;
    large.SetSize(8 * 25);
    const double small = QFontMetricsF(CanvasQFont(f, nullptr, TTextMetrics::Device)).horizontalAdvance(word);
    const double big =
        QFontMetricsF(CanvasQFont(large, nullptr, TTextMetrics::Device)).horizontalAdvance(word);
    const double scale = double(large.Height()) / f.Height();
    EXPECT_NEAR(small * scale, big, big * 0.005);
}
