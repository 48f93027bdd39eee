#include "model/printing/Table.h"

#include "model/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// 100 pixels a centimetre, so that every length below is exact in pixels.
constexpr double PxPerCm = 100;

// Every line 0.4 cm high, every character 0.2 cm wide.
TSize FakeMeasure(const TFont&, const QString& Text)
{
    return TSize{int(Text.size()) * 20, 40};
}

// One drawing call of the recorded pages, in cm.
struct TDrawn {
    int Page = 0;
    QString Op;
    QString Text;
    double L = 0, T = 0, R = 0, B = 0;
    unsigned Flags = 0;
    TFont Font;
    TPen Pen;
};

// Portrait A4 pages with the report window's margins: 17 x 27.5 cm usable.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Canvas.reset();
        Doc.Clear();
        Doc.SetResolution(2, int(PxPerCm));
        Doc.Margins().SetBottom(0.7);
        Doc.Measure = FakeMeasure;
        Canvas = Doc.BeginDocument(poPortrait);
    }

    // A table of equal columns, one header cell each, title "Таблица",
    // header 1 cm, rows at least MinRow high.
    std::unique_ptr<TTable> Make(int Cols, double ColWidth, bool Wrap, double MinRow = 0.5,
                                 double Reserve = 0)
    {
        auto t = std::make_unique<TTable>(Canvas.get(), poPortrait, Cols, Cols, Reserve);
        t->SetTitle({QStringLiteral("Таблица")}, QStringLiteral("Arial"), FontStyle::Bold, 14,
                    QStringLiteral("Arial"), FontStyle::Bold, 12);
        for (int i = 0; i < Cols; ++i) {
            t->Columns[std::size_t(i)].Width = ColWidth;
            t->Columns[std::size_t(i)].Format = DT_LEFT;
            t->Header.Cells[std::size_t(i)] = THeaderCell{i, 0, i, 0, QStringLiteral("К%1").arg(i)};
        }
        t->Header.Format = DT_CENTER | DT_VCENTER;
        t->SetParams(true, 1, 1.0, MinRow, 0, 0.002, 0.03, Wrap);
        return t;
    }

    // Rows "r<i>" in the first column; answers the pages WriteRow began.
    int WriteRows(TTable& T, int Count)
    {
        int newPages = 0;
        for (int i = 1; i <= Count; ++i) {
            T.Cells[0] = QStringLiteral("r%1").arg(i);
            newPages += T.WriteRow(i == Count) ? 1 : 0;
        }
        return newPages;
    }

    std::vector<TDrawn> Drawn()
    {
        std::vector<TDrawn> out;
        for (int p = 0; p < Doc.PageCount(); ++p) {
            TRecordingCanvas r;
            r.Recorder().Measure = FakeMeasure;
            Doc.Page(p).Recording()->Replay(r);
            for (const TRecordedCall& c : r.Calls()) {
                TDrawn d;
                d.Page = p;
                d.Op = c.Op;
                d.Text = c.Text;
                const auto cm = [&](std::size_t i) { return i < c.Args.size() ? c.Args[i] / PxPerCm : 0.0; };
                d.L = cm(0);
                d.T = cm(1);
                d.R = cm(2);
                d.B = cm(3);
                d.Flags = c.Flags;
                d.Font = c.Font;
                d.Pen = c.Pen;
                out.push_back(d);
            }
        }
        return out;
    }

    std::vector<TDrawn> WithText(const QString& Text)
    {
        std::vector<TDrawn> out;
        for (const TDrawn& d : Drawn())
            if (d.Text == Text)
                out.push_back(d);
        return out;
    }

    TPreviewDocument Doc;
    std::unique_ptr<TPreviewCanvas> Canvas;
};

QString ErrorOf(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const EPrintError& e) {
        return e.Text();
    }
    return QString();
}

} // namespace

TEST_F(TableTest, ContinuesBesideOrOnNewPage)
{
    // Title 0.4, gap 0.4 and header 1 leave rows from 1.8 cm; with rows of
    // 0.5 the page breaks once y passes 26.5: 50 rows a block.
    struct Case {
        double ColWidth; // two columns
        int Rows;
        // Where rows 1, 51 and 101 begin: page and the text's left edge.
        int Page51;
        double X51;
        int Page101;
        double X101;
        int NewPages;
        double End;
    } cases[] = {
        {3.5, 120, 0, 8.1, 1, 0.1, 1, 1.8 + 20 * 0.5},
        {3.5, 75, 0, 8.1, -1, 0, 0, 27.5}, // ends beside: the page is full
        {4.5, 120, 1, 0.1, 2, 0.1, 2, 1.8 + 20 * 0.5},
    };
    for (const Case& c : cases) {
        SetUp();
        auto t = Make(2, c.ColWidth, false);
        t->BeginTable(0);
        EXPECT_EQ(WriteRows(*t, c.Rows), c.NewPages) << c.ColWidth;
        EXPECT_NEAR(t->EndTable(), c.End, 1e-9) << c.ColWidth;

        const auto first = WithText(QStringLiteral("r1"));
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].Page, 0);
        EXPECT_NEAR(first[0].L, 0.1, 1e-9);
        EXPECT_NEAR(first[0].T, 1.8, 1e-9);
        const auto r51 = WithText(QStringLiteral("r51"));
        ASSERT_EQ(r51.size(), 1u);
        EXPECT_EQ(r51[0].Page, c.Page51) << c.ColWidth;
        EXPECT_NEAR(r51[0].L, c.X51, 1e-9) << c.ColWidth;
        // Beside: below the header repeated under the first title; on a new
        // page: below the title written again.
        EXPECT_NEAR(r51[0].T, 1.8, 1e-9) << c.ColWidth;
        if (c.Page101 >= 0) {
            const auto r101 = WithText(QStringLiteral("r101"));
            ASSERT_EQ(r101.size(), 1u);
            EXPECT_EQ(r101[0].Page, c.Page101) << c.ColWidth;
            EXPECT_NEAR(r101[0].L, c.X101, 1e-9) << c.ColWidth;
        }

        // The title once on each page, at x 0: the first font where the
        // table begins, the next one on the pages it goes on to.
        const auto titles = WithText(QStringLiteral("Таблица"));
        ASSERT_EQ(int(titles.size()), Doc.PageCount()) << c.ColWidth;
        for (const TDrawn& d : titles) {
            EXPECT_EQ(d.Op, QStringLiteral("TextOut"));
            EXPECT_NEAR(d.L, 0, 1e-9);
            EXPECT_NEAR(d.T, 0, 1e-9);
            EXPECT_EQ(d.Font.Size(), d.Page == 0 ? 14 : 12);
            EXPECT_EQ(d.Font.Style, FontStyle::Bold);
        }
        // The header over every block.
        std::vector<std::pair<int, double>> headers;
        for (const TDrawn& d : WithText(QStringLiteral("К0")))
            headers.push_back({d.Page, d.L});
        std::vector<std::pair<int, double>> blocks;
        const int perPage = c.ColWidth < 4 ? 2 : 1;
        const int blockCount = (c.Rows + 49) / 50;
        for (int b = 0; b < blockCount; ++b)
            blocks.push_back({b / perPage, b % perPage ? 8.0 : 0.0});
        ASSERT_EQ(headers.size(), blocks.size()) << c.ColWidth;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(headers[i].first, blocks[i].first) << c.ColWidth << " block " << i;
            EXPECT_NEAR(headers[i].second, blocks[i].second, 1e-9) << c.ColWidth << " block " << i;
        }
    }
}

TEST_F(TableTest, PageBreaksBeforeRowThatWouldNotFit)
{
    // The first row ends at start + 1.8 (title 0.4, gap 0.4, header 1) + its
    // height. A following row of 1.2 breaks the page past 27.5 - 1.7 = 25.8.
    struct Case {
        double Start;
        bool Next; // the following row given in advance
        double MinRow;
        bool Breaks;
    } cases[] = {
        {22.79, true, 1.2, false},
        {22.81, true, 1.2, true},
        // Not given: reckoned at the minimum height, so that it never
        // starts below the usable bottom (26.5 + 0.5 + 0.5 here).
        {24.19, false, 0.5, false},
        {24.21, false, 0.5, true},
    };
    for (const Case& c : cases) {
        SetUp();
        auto t = Make(2, 9, true, c.MinRow);
        t->BeginTable(c.Start);
        t->Cells = TTexts{QStringLiteral("a"), QStringLiteral("b")};
        if (c.Next)
            t->SetNextCells({QStringLiteral("c"), QStringLiteral("d")});
        EXPECT_EQ(t->WriteRow(false), c.Breaks) << c.Start;
        EXPECT_NEAR(t->NextRowHeight(), c.Next ? 1.2 : -1, 1e-9);
        EXPECT_EQ(Doc.PageCount(), c.Breaks ? 2 : 1) << c.Start;
    }
}

TEST_F(TableTest, RowTallerThanPageIsDrawnWholeAndOverflows)
{
    auto t = Make(1, 9, true);
    t->BeginTable(0);
    // 8.8 cm of text a line, 44 characters: one word of 40 a line, and 80
    // of them make 32 cm.
    QStringList words;
    for (int i = 0; i < 80; ++i)
        words << QString(37, QChar(0x0448)) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString tall = words.join(u' ');
    const TTexts rows[] = {{QStringLiteral("r1")}, {tall}, {QStringLiteral("r3")}};
    for (int i = 0; i < 3; ++i) {
        t->Cells = rows[i];
        if (i < 2)
            t->SetNextCells(rows[i + 1]);
        t->WriteRow(i == 2);
    }
    t->EndTable();
    const auto drawn = WithText(tall);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].Page, 1);
    EXPECT_NEAR(drawn[0].B - drawn[0].T, 32, 1e-9);
    EXPECT_NEAR(drawn[0].T, 1.8 + 0.05, 1e-9);
    EXPECT_EQ(WithText(QStringLiteral("r3"))[0].Page, 2);
    EXPECT_EQ(Doc.PageCount(), 3);
}

TEST_F(TableTest, CellsAndHeaderCaptions)
{
    std::unique_ptr<TTable> t;
    for (bool wrap : {false, true}) {
        SetUp();
        t = std::make_unique<TTable>(Canvas.get(), poPortrait, 2, 2, 0);
        t->SetTitle({QStringLiteral("Т")}, QStringLiteral("Arial"), 0, 14, QStringLiteral("Arial"), 0, 12);
        t->Columns[0].Width = t->Columns[1].Width = 3;
        t->Columns[0].Format = DT_RIGHT;
        t->Header.Cells[0] = THeaderCell{0, 0, 0, 0, QStringLiteral("Длина\r\n(м)")};
        t->Header.Cells[1] = THeaderCell{1, 0, 1, 0, QStringLiteral("Номер")};
        t->Header.Format = DT_CENTER | DT_VCENTER;
        t->SetParams(true, 1, 1.0, 0.5, 0, 0.002, 0.03, wrap);
        t->BeginTable(0);
        t->Cells = TTexts{QString(QChar(0x2013)), QString(QChar(0x2013))};
        t->WriteRow(true);
        t->EndTable();

        // Both dashes centred, whatever the column says.
        const auto dashes = WithText(QString(QChar(0x2013)));
        ASSERT_EQ(dashes.size(), 2u) << wrap;
        for (const TDrawn& d : dashes)
            EXPECT_EQ(d.Flags, DT_SINGLELINE | DT_VCENTER | DT_CENTER) << wrap;

        // Two lines of 1 cm, 0.8 cm high, centred in the 3 x 1 cell at
        // (0, 0.8) and widened by 0.1 at each side.
        const auto twoLines = WithText(QStringLiteral("Длина\r\n(м)"));
        ASSERT_EQ(twoLines.size(), 1u);
        EXPECT_EQ(twoLines[0].Flags, DT_CENTER | DT_VCENTER);
        EXPECT_NEAR(twoLines[0].L, 0.9, 1e-9);
        EXPECT_NEAR(twoLines[0].R, 2.1, 1e-9);
        EXPECT_NEAR(twoLines[0].T, 0.9, 1e-9);
        EXPECT_NEAR(twoLines[0].B, 1.7, 1e-9);
        const auto oneLine = WithText(QStringLiteral("Номер"));
        ASSERT_EQ(oneLine.size(), 1u);
        EXPECT_EQ(oneLine[0].Flags, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EXPECT_NEAR(oneLine[0].L, 3, 1e-9);
        EXPECT_NEAR(oneLine[0].T, 0.8, 1e-9);
        EXPECT_NEAR(oneLine[0].R, 6, 1e-9);
        EXPECT_NEAR(oneLine[0].B, 1.8, 1e-9);
    }
    // The header frame comes first: four edges of each cell, outer pen.
    std::vector<TDrawn> edges;
    for (const TDrawn& d : Drawn())
        if (d.Op == QStringLiteral("LineTo"))
            edges.push_back(d);
    ASSERT_GE(edges.size(), 8u);
    const double expected[4][4] = {{0, 0.8, 0, 1.8}, {0, 1.8, 3, 1.8}, {3, 1.8, 3, 0.8}, {3, 0.8, 0, 0.8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(edges[std::size_t(i)].L, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(edges[std::size_t(i)].T, expected[i][1], 1e-9) << i;
        EXPECT_NEAR(edges[std::size_t(i)].R, expected[i][2], 1e-9) << i;
        EXPECT_NEAR(edges[std::size_t(i)].B, expected[i][3], 1e-9) << i;
        EXPECT_EQ(edges[std::size_t(i)].Pen.Width, 3) << i;
    }
}

TEST_F(TableTest, WordWrapCentresCellsInTheRow)
{
    // Columns of 2 cm hold 1.8 cm of text, 9 characters; "один два три"
    // wraps to two lines (0.8 cm) in a row of 0.9 cm.
    const QString wraps = QStringLiteral("один два три");
    struct Case {
        bool Measured; // the row given in advance as the following row
        bool First; // given before the table began
        // The short text "12" in column 0, before the wrapped one: the
        // height reached by then (0.5), or the row's whole height.
        double ShortBottom;
    } cases[] = {{false, false, 0.5}, {true, false, 0.9}, {true, true, 0.9}};
    for (const Case& c : cases) {
        SetUp();
        auto t = Make(2, 2, true);
        const TTexts row{QStringLiteral("12"), wraps};
        if (c.First)
            t->SetNextCells(row);
        t->BeginTable(0);
        if (c.Measured && !c.First) {
            t->Cells = TTexts{QStringLiteral("0"), QStringLiteral("0")};
            t->SetNextCells(row);
            t->WriteRow(false);
        }
        const double top = t->Y();
        t->Cells = row;
        t->WriteRow(true);
        EXPECT_NEAR(t->Y() - top, 0.9, 1e-9);
        t->EndTable();

        const auto shortText = WithText(QStringLiteral("12"));
        ASSERT_EQ(shortText.size(), 1u);
        EXPECT_EQ(shortText[0].Flags, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        EXPECT_NEAR(shortText[0].T, top + 0.05, 1e-9) << c.Measured;
        EXPECT_NEAR(shortText[0].B, top + c.ShortBottom, 1e-9) << c.Measured;
        EXPECT_NEAR(shortText[0].L, 0.1, 1e-9);
        EXPECT_NEAR(shortText[0].R, 1.9, 1e-9);

        const auto wrapped = WithText(wraps);
        ASSERT_EQ(wrapped.size(), 1u);
        EXPECT_EQ(wrapped[0].Flags, DT_LEFT | DT_WORDBREAK);
        EXPECT_NEAR(wrapped[0].T, top + 0.05, 1e-9) << c.Measured;
        EXPECT_NEAR(wrapped[0].B, top + 0.85, 1e-9) << c.Measured;
        EXPECT_NEAR(wrapped[0].L, 2.1, 1e-9);
    }
}

TEST_F(TableTest, ALongWordIsBrokenWhicheverRowWasMeasuredBefore)
{
    // A 2 cm column holds 9 characters: the word of 13 breaks after 9.
    const QString word = QStringLiteral("абвгдежзиклмн");
    const QString broken = QStringLiteral("абвгдежзи\r\nклмн");
    struct Case {
        const char* Name;
        QString Following; // given as the following row before the word's row
    } cases[] = {{"the same row", word},
                 {"another row", QStringLiteral("нмлкизжедгвба")},
                 {"no row", QString()}};
    for (const Case& c : cases) {
        SetUp();
        auto t = Make(1, 2, true);
        t->BeginTable(0);
        t->Cells = TTexts{QStringLiteral("0")};
        if (!c.Following.isEmpty())
            t->SetNextCells(TTexts{c.Following});
        t->WriteRow(false);
        t->Cells = TTexts{word};
        t->WriteRow(true);
        t->EndTable();
        EXPECT_EQ(WithText(broken).size(), 1u) << c.Name;
        EXPECT_TRUE(WithText(word).empty()) << c.Name;
    }
}

TEST_F(TableTest, ColumnLinesUseInnerAndOuterWidths)
{
    auto t = Make(3, 2, false);
    t->SetParams(true, 1, 1.0, 0.5, 0, 0.02, 0.05, false);
    t->BeginTable(0);
    WriteRows(*t, 2);
    EXPECT_NEAR(t->EndTable(), 2.8, 1e-9);
    // After the two row lines: the inner lines from the title's bottom plus
    // the header (0.4 + 1), then the outer left, right and bottom edges.
    std::vector<TDrawn> lines;
    for (const TDrawn& d : Drawn())
        if (d.Op == QStringLiteral("LineTo"))
            lines.push_back(d);
    ASSERT_GE(lines.size(), 5u);
    const std::vector<TDrawn> tail(lines.end() - 5, lines.end());
    struct Line {
        double X1, Y1, X2, Y2;
        int Pen;
    } expected[] = {
        {2, 1.4, 2, 2.8, 2}, {4, 1.4, 4, 2.8, 2}, {0, 1.4, 0, 2.8, 5},
        {6, 1.4, 6, 2.8, 5}, {0, 2.8, 6, 2.8, 5},
    };
    for (int i = 0; i < 5; ++i) {
        const TDrawn& d = tail[std::size_t(i)];
        EXPECT_NEAR(d.L, expected[i].X1, 1e-9) << i;
        EXPECT_NEAR(d.T, expected[i].Y1, 1e-9) << i;
        EXPECT_NEAR(d.R, expected[i].X2, 1e-9) << i;
        EXPECT_NEAR(d.B, expected[i].Y2, 1e-9) << i;
        EXPECT_EQ(d.Pen.Width, expected[i].Pen) << i;
    }
}

TEST_F(TableTest, FooterReserveKeepsRowsAboveIt)
{
    for (double reserve : {0.0, 0.7}) {
        SetUp();
        auto t = Make(2, 4.5, false, 0.5, reserve);
        EXPECT_NEAR(t->AvailHeight(), 27.5 - reserve, 1e-9);
        EXPECT_NEAR(t->AvailWidth(), 17, 1e-9);
        t->BeginTable(0);
        WriteRows(*t, 60);
        t->EndTable();
        double lowest = 0;
        int rowsOnFirst = 0;
        for (const TDrawn& d : Drawn())
            if (d.Page == 0) {
                lowest = std::max({lowest, d.T, d.B});
                rowsOnFirst += d.Text.startsWith(u'r') ? 1 : 0;
            }
        EXPECT_LE(lowest, 27.5 - reserve) << reserve;
        EXPECT_EQ(rowsOnFirst, reserve > 0 ? 49 : 50);
    }
}

TEST_F(TableTest, BadInputAndInterruptedRows)
{
    EXPECT_EQ(ErrorOf([] { TTable(nullptr, poPortrait, 2, 2, 0); }), QStringLiteral("Owner = nil!"));
    TPreviewCanvas loose(std::make_unique<TRecordingCanvas>(), 96);
    EXPECT_EQ(ErrorOf([&] { TTable(&loose, poPortrait, 2, 2, 0); }), QStringLiteral("Owner = nil!"));

    // Empty texts are measured as blanks: a row one line high, never 0.1.
    auto t = Make(2, 3, true, 0);
    t->BeginTable(0);
    t->Cells = TTexts{QString(), QString()};
    t->SetNextCells({QString(), QString()});
    t->WriteRow(false);
    EXPECT_NEAR(t->RowHeight(), 0.5, 1e-9);
    // An empty first text still names a following row.
    EXPECT_NEAR(t->NextRowHeight(), 0.5, 1e-9);
    t->WriteRow(false);
    EXPECT_NEAR(t->NextRowHeight(), -1, 1e-9);

    // A failure inside a row: the caller's guard still ends the table, and
    // the column lines close the rows written so far.
    Doc.Measure = [](const TFont& F, const QString& Text) {
        if (Text == QStringLiteral("сбой"))
            throw std::runtime_error("measure");
        return FakeMeasure(F, Text);
    };
    Canvas.reset();
    Doc.Clear();
    Canvas = Doc.BeginDocument(poPortrait);
    t = Make(2, 3, true);
    t->BeginTable(0);
    bool failed = false;
    try {
        for (const char* text : {"a", "b", "сбой", "c"}) {
            t->Cells = TTexts{QString::fromUtf8(text), QStringLiteral("x")};
            t->WriteRow(false);
        }
    } catch (const std::runtime_error&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_NEAR(t->EndTable(), 2.8, 1e-9);
    const auto drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    const TDrawn& bottom = drawn.back();
    EXPECT_EQ(bottom.Op, QStringLiteral("LineTo"));
    EXPECT_NEAR(bottom.T, 2.8, 1e-9);
    EXPECT_NEAR(bottom.R, 6, 1e-9);
}
