/*
 * Checks the devices report: the table title and kind texts, counting devices on fire-fighting
 * pipes by kind, picking the rows to print, and the pages DrawDevicesDocument lays out. The
 * fixture gives a preview document at 100 px a centimetre with fixed margins and a measure of 20
 * px a character. It also gives a report with a fixed time, a mine name, and a caption row plus
 * three device rows. Each page's recording is replayed into a recording canvas and its first four
 * arguments are turned into centimetres, so positions are checked in cm.
 */
#include "model/printing/DevicesReport.h"

#include "model/canvas/RecordingCanvas.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

namespace {

constexpr double PxPerCm = 100;

// Every character is 20 px (0.2 cm) wide and every text 40 px high, so text extents can be worked
// out by hand.
TSize FakeMeasure(const TFont&, const QString& Text)
{
    return TSize{int(Text.size()) * 20, 40};
}

// One replayed call: its page, operation, text, and first four arguments in centimetres.
struct TDrawn {
    int Page = 0;
    QString Op;
    QString Text;
    double L = 0, T = 0, R = 0, B = 0;
};

class DevicesReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Doc.SetResolution(2, int(PxPerCm));
        Doc.Margins().SetLeft(2.5);
        Doc.Margins().SetTop(1.5);
        Doc.Margins().SetRight(1.5);
        Doc.Margins().SetBottom(0.7);
        Doc.Measure = FakeMeasure;
        Report.Now = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
        Report.MineName = QStringLiteral("Северная");
        Report.Printout.Rows = {
            {"№", "Тип", "Выработка"}, {"1", "Кран", "5"}, {"2", "Задвижка", "7"}, {"3", "Насос", "9"}};
        Report.Printout.ColumnWidths = {38, 76, 114};
        Report.Printout.KindText = QStringLiteral("Все");
        Report.RowsToPrint = {0, 1, 2};
    }

    std::vector<TDrawn> Drawn()
    {
        std::vector<TDrawn> out;
        for (int p = 0; p < Doc.PageCount(); ++p) {
            TRecordingCanvas r;
            // The replay canvas measures with the same function the document was laid out with.
            r.Recorder().Measure = FakeMeasure;
            Doc.Page(p).Recording()->Replay(r);
            for (const TRecordedCall& c : r.Calls()) {
                // Missing arguments read as 0, so calls with fewer than four arguments still fill
                // a row.
                const auto cm = [&](std::size_t i) { return i < c.Args.size() ? c.Args[i] / PxPerCm : 0.0; };
                out.push_back(TDrawn{p, c.Op, c.Text, cm(0), cm(1), cm(2), cm(3)});
            }
        }
        return out;
    }

    // The non-blank texts of one page, in drawing order.
    QStringList Texts(int Page)
    {
        QStringList t;
        for (const TDrawn& d : Drawn())
            if (d.Page == Page && !d.Text.trimmed().isEmpty())
                t << d.Text;
        return t;
    }

    TPreviewDocument Doc;
    TDevicesReport Report;
};

} // namespace

// The kind is title-cased inside the brackets, except that any spelling of брс becomes БРС with
// its spaces kept. The kind line keeps the kind as typed but in lower case, again turning брс into
// БРС.
TEST(DevicesReportText, KindInTitleAndOnTitlePage)
{
    struct Case {
        const char* kind;
        const char* title;
        const char* line;
    } cases[] = {
        {"брс", "Таблица устройств (БРС)", "БРС"},
        {"  Брс ", "Таблица устройств (  БРС )", "  БРС "},
        {"БРС", "Таблица устройств (БРС)", "БРС"},
        {"насос", "Таблица устройств (Насос)", "насос"},
        {"ЗАДВИЖКА", "Таблица устройств (Задвижка)", "задвижка"},
        {"", "Таблица устройств ()", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceTableTitle(QString::fromUtf8(c.kind)), QString::fromUtf8(c.title)) << c.kind;
        EXPECT_EQ(DeviceKindLine(QString::fromUtf8(c.kind)), QString::fromUtf8(c.line)) << c.kind;
    }
}

TEST(DevicesReportCounts, CountsFirePipeDevicesByKind)
{
    TDocumentState doc;
    FillSampleMine(doc, 20); // gates on workings 1 and 11
    TMine& mine = doc.Mine();
    TBranch* w = mine.Branches()[2];
    auto* closed = new TGate(w, w->Pipes()[pkFire]);
    closed->SetClosed(true);
    auto* consumer = new TCrane(w, w->Pipes()[pkFire]);
    consumer->SetConsumptionOn(true);
    new TCrane(w, w->Pipes()[pkFire]);
    new TPump(w, w->Pipes()[pkFire]);
    // The two sample gates and the closed one make 3 gates. With two cranes (one of them
    // consuming) and a pump, the total is 6.
    const TDeviceCounts c = CountDevicesByKind(mine);
    EXPECT_EQ(c.All, 6);
    EXPECT_EQ(c.Gates, 3);
    EXPECT_EQ(c.ClosedGates, 1);
    EXPECT_EQ(c.Cranes, 2);
    EXPECT_EQ(c.Consumers, 1);
    EXPECT_EQ(c.Pumps, 1);
    EXPECT_EQ(c.Reducers + c.Tanks, 0);
}

TEST(DevicesReportRows, SelectedOrAll)
{
    TDevicePrintout p;
    p.Rows = {{"a"}, {"1"}, {"2"}, {"3"}};
    p.SelectedRows = {2};
    // Without selection, the three rows under the caption come out as 0 to 2. With selection, the
    // selected indices are returned as given. A caption-only list gives none.
    EXPECT_EQ(DeviceRowsToPrint(p, false), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(DeviceRowsToPrint(p, true), (std::vector<int>{2}));
    p.Rows.resize(1);
    EXPECT_TRUE(DeviceRowsToPrint(p, false).empty());
}

TEST_F(DevicesReportTest, TitlePageThenTable)
{
    Report.Printout.LayerText = QStringLiteral("Все Пласты");
    Report.Counts.All = 4;
    Report.Counts.Tanks = 2;
    DrawDevicesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 2);
    const QStringList title = Texts(0);
    for (const char* t :
         {"04.03.2026", "9:05:07", "Программа расчета расчета подземного пожарно-оросительного ",
          "трубопровода \"Тарнувель\". Версия 1 beta 4", "Таблица устройств.", "Шахта \"Северная\"",
          "Пласт: ", "Трубопровод: ", "Устройства: ", "все пласты", "все", "Всего устройств: 4",
          "всего резеруаров(БРС): 2", "потребителей: 0"})
        EXPECT_TRUE(title.contains(QString::fromUtf8(t))) << t;
    const QStringList table = Texts(1);
    // The table page opens with the table title built from the printout's kind text.
    EXPECT_EQ(table.front(), QStringLiteral("Таблица устройств (Все)"));
    for (const char* t : {"№", "Тип", "Выработка", "Кран", "Задвижка", "Насос"})
        EXPECT_TRUE(table.contains(QString::fromUtf8(t))) << t;
    // The time ends at the right margin: usable width 17 cm.
    for (const TDrawn& d : Drawn())
        if (d.Text == QStringLiteral("9:05:07")) {
            // At 0.2 cm a character, the seven characters of the time take 1.4 cm, so the time
            // starts at 15.6 cm.
            EXPECT_NEAR(d.L + 7 * 0.2, 17, 1e-6);
        }
}

TEST_F(DevicesReportTest, ColumnWidthsFollowTheScreen)
{
    Report.TitlePage = false;
    DrawDevicesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 1);
    // 38, 76, 114 px at 38 px a cm, each 0.2 cm wider: header edges at 1.2,
    // 3.4 and 6.6 cm.
    double right = 0;
    // The table's right edge is the largest x reached by any MoveTo or LineTo, taken from both the
    // first and the third arguments.
    for (const TDrawn& d : Drawn())
        if (d.Op == QStringLiteral("LineTo") || d.Op == QStringLiteral("MoveTo"))
            right = std::max({right, d.L, d.R});
    EXPECT_NEAR(right, 1.2 + 2.2 + 3.2, 0.02);
}

TEST_F(DevicesReportTest, EmptyAndCaptionOnlyLists)
{
    struct Case {
        bool titlePage;
        int captionRows; // 1: only the captions
        std::vector<int> rows;
        int pages;
        bool header;
    } cases[] = {
        {true, 4, {}, 2, true}, // nothing selected: title and header only
        {true, 1, {}, 1, false}, // only the caption row: the title page alone
        {false, 1, {}, 1, false}, // ... or one empty page
    };
    for (const Case& c : cases) {
        // The fixture's document is reused across cases, so it is cleared before each drawing.
        Doc.Clear();
        Report.TitlePage = c.titlePage;
        Report.Printout.Rows.resize(std::size_t(c.captionRows));
        Report.RowsToPrint = c.rows;
        DrawDevicesDocument(Doc, Report);
        ASSERT_EQ(Doc.PageCount(), c.pages) << c.captionRows;
        const QStringList last = Texts(Doc.PageCount() - 1);
        EXPECT_EQ(last.contains(QStringLiteral("Выработка")), c.header);
        EXPECT_FALSE(last.contains(QStringLiteral("Кран")));
        if (!c.titlePage) {
            EXPECT_TRUE(last.isEmpty());
        }
    }
}
