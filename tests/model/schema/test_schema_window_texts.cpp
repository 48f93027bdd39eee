// What the schema window writes: the mine summary, the info panel's texts
// and the status bar's texts. Widths come from the recording canvas's fixed
// measure; the tests hold the structure, not the number of dots.
#include "model/schema/SchemaWindowTexts.h"

#include "tests/model/schema/SchemaTestSupport.h"

#include "model/base/ModelText.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/document/ColumnValues.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Pipe.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Expected numbers go through the same formatter as the texts, so the tests follow whatever
// decimal mark it uses.
QString FormatFixedForTest(double v, int decimals = 1)
{
    return FormatFixed(v, decimals);
}

QString FloatToStrForTest(double v)
{
    return FloatToStr(v);
}

// "caption....value" with at least three dots.
void ExpectLeader(const QString& line, const QString& caption, const QString& value)
{
    // Caption and value are escaped because captions carry dots and brackets. The anchors forbid
    // anything before the caption or after the value.
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(caption) +
                                QStringLiteral("\\.{3,}") + QRegularExpression::escape(value) +
                                QStringLiteral("$"));
    EXPECT_TRUE(re.match(line).hasMatch()) << line.toStdString();
}

// Each test gets a fresh canvas and document. mine is a reference into doc, so doc must be
// declared first.
class SchemaTexts : public ::testing::Test {
protected:
    TRecordingCanvas canvas;
    TDocumentState doc;
    TMine& mine = doc.Mine();
};

// Three nodes, two workings, one layer and one counted gate give the counts 2, 3, 1 and 1.
TEST_F(SchemaTexts, MineSummaryCountsWithDotLeaders)
{
    mine.SetName(QStringLiteral("Северная"));
    new TLayer(&mine);
    AddUzelAt(doc, 1, 0, 0);
    AddUzelAt(doc, 2, 10, 0);
    AddUzelAt(doc, 3, 20, 0);
    TBranch* w = AddBranch(doc, 1, 1, 2);
    AddBranch(doc, 2, 2, 3);
    new TGate(w, w->Pipes()[0]);
    new TGate(w, w->Pipes()[1]); // drainage: not counted

    const QString text = MineSummaryText(canvas, mine);
    ASSERT_TRUE(text.startsWith(QStringLiteral("Шахта: \"Северная\"\r\n\r\n")));
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The text ends with CRLF, so splitting gives seven parts: the name, a blank line, four counts
    // and an empty tail.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    ExpectLeader(lines[2], QStringLiteral("  Ветвей:"), QStringLiteral("2"));
    ExpectLeader(lines[3], QStringLiteral("  Узлов:"), QStringLiteral("3"));
    ExpectLeader(lines[4], QStringLiteral("  Пластов:"), QStringLiteral("1"));
    ExpectLeader(lines[5], QStringLiteral("  Устройств:"), QStringLiteral("1"));
}

TEST_F(SchemaTexts, WorkingInfoWithAndWithoutItsNodes)
{
    TUzel* a = AddUzelAt(doc, 1, 0, 0);
    // Node a at 0, 0, 0 and b at 30, 40, 0 form a 3-4-5 triangle, so the working's length is 50 m.
    // The length follows X, Y and Z, not the schema positions passed to AddUzelAt.
    a->SetX(0), a->SetY(0), a->SetZ(0);
    TUzel* b = AddUzelAt(doc, 2, 10, 0);
    b->SetX(30), b->SetY(40), b->SetZ(0);
    TBranch* w = AddBranch(doc, 7, 1, 2);
    w->SetRemark(QStringLiteral("Штрек"));
    // There are seven lines: number, quoted remark, a blank line, start node, end node, length and
    // slope. Only the slope's caption is checked, not its value.
    QStringList lines = BranchInfoText(canvas, *w, 85).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Ветвь 7"));
    EXPECT_EQ(lines[1], QStringLiteral("\"Штрек\""));
    EXPECT_EQ(lines[2], QString());
    ExpectLeader(lines[3], QStringLiteral("  Нач. узел:"), QStringLiteral("1"));
    ExpectLeader(lines[4], QStringLiteral("  Конеч. узел:"), QStringLiteral("2"));
    ExpectLeader(lines[5], QStringLiteral("  Длина (м):"), FormatFixedForTest(50.0));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("  Угол накл. (°):.")));

    // Nodes 99 and 98 do not exist, so both node lines show the not-defined text, and a remark of
    // only spaces counts as blank.
    TBranch* loose = AddBranch(doc, 8, 99, 98);
    loose->SetRemark(QStringLiteral("   "));
    lines = BranchInfoText(canvas, *loose, 85).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6) << "a blank remark adds no line";
    EXPECT_EQ(lines[0], QStringLiteral("Ветвь 8"));
    ExpectLeader(lines[2], QStringLiteral("  Нач. узел: "), QStringLiteral("не определен"));
    ExpectLeader(lines[3], QStringLiteral("  Конеч. узел:"), QStringLiteral("не определен"));

    // The panel's text of a working: its own, then each node that it has.
    EXPECT_EQ(ObjectInfoText(canvas, loose, true).count(QStringLiteral("Узел ")), 0);
    // Each node block is set off by blank lines and its lines are indented by four spaces. The
    // loose working finds neither of its nodes, and a null object yields an empty text.
    const QString both = ObjectInfoText(canvas, w, true);
    EXPECT_TRUE(both.contains(QStringLiteral("\r\n\r\nУзел 1\r\n\r\n    X (м)")));
    EXPECT_TRUE(both.contains(QStringLiteral("\r\n\r\nУзел 2\r\n\r\n    X (м)")));
    EXPECT_EQ(ObjectInfoText(canvas, nullptr, true), QString());
}

// With both flags on there are seven lines: title, blank, X, Y, Z, the surface flag and the count
// of incident workings. With both off only the three coordinate lines remain, indented by four
// spaces as inside a working's text.
TEST_F(SchemaTexts, NodeInfoFullAndShort)
{
    TUzel* a = AddUzelAt(doc, 4, 0, 0);
    // A Z of -312.25 is shown with one decimal through the same formatter.
    a->SetZ(-312.25);
    a->SetSurface(true);
    QStringList full = UzelInfoText(canvas, *a, 95, true, true).split(QStringLiteral("\r\n"));
    ASSERT_EQ(full.size(), 7);
    EXPECT_EQ(full[0], QStringLiteral("Узел 4"));
    ExpectLeader(full[2], QStringLiteral("  X (м)"), FormatFixedForTest(0, 1));
    ExpectLeader(full[4], QStringLiteral("  Z (м)"), FormatFixedForTest(-312.25, 1));
    ExpectLeader(full[5], QStringLiteral("  Поверхностный:"), QStringLiteral("Да"));
    ExpectLeader(full[6], QStringLiteral("  Инцид. ветвей:"), QStringLiteral("0"));
    const QStringList bare = UzelInfoText(canvas, *a, 95, false, false).split(QStringLiteral("\r\n"));
    ASSERT_EQ(bare.size(), 3);
    EXPECT_TRUE(bare[0].startsWith(QStringLiteral("    X (м).")));
}

// All four devices sit on the same pipe of one working. Each kind's text starts with its title and
// a blank line, and its seventh line is specific to that kind.
TEST_F(SchemaTexts, DeviceInfoByKind)
{
    AddUzelAt(doc, 1, 0, 0);
    AddUzelAt(doc, 2, 10, 0);
    TBranch* w = AddBranch(doc, 1, 1, 2);
    TPipe* fire = w->Pipes()[0];
    auto* crane = new TCrane(w, fire);
    crane->SetMethod(2);
    crane->SetNumber(5);
    auto* gate = new TGate(w, fire);
    gate->SetClosed(true);
    auto* tank = new TJetBreakTank(w, fire);
    tank->SetVolume(12.345);
    auto* pump = new TPump(w, fire);
    pump->SetOff(true);
    const struct {
        TDevice* device;
        QString title, caption, value;
    } cases[] = {
        {crane, QStringLiteral("Кран (УАП)"), QStringLiteral("  Расход"), QStringLiteral("Нет")},
        {gate, QStringLiteral("Задвижка"), QStringLiteral("  Закрыта"), QStringLiteral("Да")},
        {tank, QStringLiteral("Резервуар (БРС)"), QStringLiteral("  Объем (м3)"), FloatToStrForTest(12.345)},
        {pump, QStringLiteral("Насос"), QStringLiteral("  Включен"), QStringLiteral("Нет")},
    };
    for (const auto& c : cases) {
        const QStringList lines = DeviceInfoText(canvas, *c.device, 85).split(QStringLiteral("\r\n"));
        // The kinds differ in how many lines follow, so only a minimum of seven is required.
        ASSERT_GE(lines.size(), 7) << c.title.toStdString();
        EXPECT_EQ(lines[0], c.title);
        EXPECT_EQ(lines[1], QString());
        ExpectLeader(lines[6], c.caption, c.value);
    }
    // Switching consumption on turns the crane's seventh line from a plain no into the flow with
    // its unit, shown with one decimal.
    crane->SetConsumptionOn(true);
    crane->SetFlow(3.25);
    const QStringList lines = DeviceInfoText(canvas, *crane, 85).split(QStringLiteral("\r\n"));
    ExpectLeader(lines[2], QStringLiteral("  Номер"), QStringLiteral("5"));
    ExpectLeader(lines[6], QStringLiteral("  Расход (м3/ч)"), FormatFixedForTest(3.25, 1));
    EXPECT_TRUE(DeviceInfoText(canvas, *tank, 85).endsWith(QStringLiteral("Нет")));
}

// A device wins over a node, and a node wins over a working. A working shows its remark after a
// colon only when the remark is not blank. With nothing under the mouse, the given default comes
// back unchanged.
TEST_F(SchemaTexts, HoverTextsOfWhatLiesUnderTheMouse)
{
    AddUzelAt(doc, 3, 0, 0);
    TUzel* node = AddUzelAt(doc, 4, 10, 0);
    TBranch* blank = AddBranch(doc, 12, 3, 4);
    blank->SetRemark(QStringLiteral("  "));
    TBranch* named = AddBranch(doc, 13, 3, 4);
    named->SetRemark(QStringLiteral("Квершлаг"));
    auto* gate = new TGate(named, named->Pipes()[0]);
    gate->SetNumber(9);
    const QString def = QStringLiteral("подсказка");
    const struct {
        const TDevice* device;
        const TBranch* working;
        const TUzel* node;
        QString text;
    } cases[] = {
        {nullptr, nullptr, nullptr, def},
        {nullptr, blank, nullptr, QStringLiteral("Ветвь 12")},
        {nullptr, named, nullptr, QStringLiteral("Ветвь 13: Квершлаг")},
        {nullptr, nullptr, node, QStringLiteral("Узел 4")},
        {nullptr, blank, node, QStringLiteral("Узел 4")},
        {nullptr, named, node, QStringLiteral("Узел 4")},
        {gate, named, nullptr, QStringLiteral("Задвижка №9")},
        {gate, nullptr, node, QStringLiteral("Задвижка №9")},
        {gate, named, node, QStringLiteral("Задвижка №9")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoverText(def, c.device, c.working, c.node), c.text);
}

TEST(SchemaStatus, ZoomAndCoordinateTexts)
{
    // The zoom factor is shown as a whole percent: 1.5 gives 150 and 0.01 gives 1.
    EXPECT_EQ(ZoomPanelText(1.5), QStringLiteral("Масштаб 150%"));
    EXPECT_EQ(ZoomPanelText(0.01), QStringLiteral("Масштаб 1%"));
    // Zoom 2, screen offset 40, schema offset 100: screen x 440 is schema
    // x 200, 100 pixels from the origin, 2.63 cm at 38 px/cm.
    const QString text = CoordinateText(440, 40, 2, 40, 40, 100, -19, 38, 38);
    // The decimal mark is taken from the formatter's own output for 0.5, so the expected text
    // assumes neither a dot nor a comma.
    const QString sep = FormatFixedForTest(0.5).mid(1, 1);
    // On the Y side, 19 pixels at 38 px/cm give the 0.50 cm.
    EXPECT_EQ(text, QStringLiteral(" X: 2") + sep + QStringLiteral("63 см  (100 пикс)       Y: 0") + sep +
                        QStringLiteral("50 см  (19 пикс)"));
    // A negative screen x and a zero zoom both give an empty text instead of a coordinate.
    EXPECT_EQ(CoordinateText(-1, 40, 2, 40, 40, 0, 0, 38, 38), QString());
    EXPECT_EQ(CoordinateText(10, 40, 0, 40, 40, 0, 0, 38, 38), QString());
}

} // namespace
