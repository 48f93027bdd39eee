#include "tests/model/support/PipeTestSupport.h"

#include "model/base/Utils.h"
#include "model/operations/DevicePosition.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Working 1 between nodes 1 and 2 placed as given; a missing node when
// its number is 0.
struct TStripMine {
    TMine mine;
    TBranch* w = nullptr;
    TStripMine(double length, double zb = 0, double ze = 0, bool beginNode = true)
    {
        if (beginNode)
            Node(mine, 1, 0, 0, zb);
        Node(mine, 2, length, 0, ze);
        w = new TBranch(&mine, 1, 1, 2);
    }
};

} // namespace

TEST(DevicePosition, TypedEntriesTakeTheirUnitFromTheLastCharacter)
{
    struct Case {
        const char* text;
        int tag;
        double length; // 0 with a missing begin node
        std::optional<double> expected; // none: refused
    };
    const Case cases[] = {
        {"12,5м", pfFromBegin, 50, 0.25},
        {" 12,5 М ", pfFromBegin, 50, 0.25},
        {"120", pfFromBegin, 50, 1.0},
        {"10", pfFromEnd, 50, 0.8},
        {"25%", pfFromEnd, 50, 0.75},
        {"-5", pfFromBegin, 50, 0.0},
        {"30", pfFromBegin, 0, 0.3}, // no length: plain numbers are percent
        {"30%", pfFromEnd, 0, 0.7},
        {"5м", pfFromBegin, 0, std::nullopt}, // metres on a working without length
        {"%", pfFromBegin, 50, std::nullopt},
        {"м", pfFromBegin, 50, std::nullopt},
        {"", pfFromBegin, 50, std::nullopt},
        {"abc", pfFromBegin, 50, std::nullopt},
        {"12x", pfFromBegin, 50, std::nullopt},
        {"1,2,3", pfFromBegin, 50, std::nullopt},
        {"12.5", pfFromBegin, 50, 0.25}, // either decimal sign
        {"10", pfStep, 50, 10.0},
        {"7,5м", pfStep, 50, 7.5},
        {"20%", pfStep, 50, 20.0}, // the step is metres whatever the letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStripMine m(c.length, 0, 0, c.length > 0);
        const QString text = QString::fromUtf8(c.text);
        if (!c.expected) {
            try {
                ReadPositionEntry(text, c.tag, *m.w, 0.5, u',');
                ADD_FAILURE() << "accepted";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Неверно указано число"));
            }
            continue;
        }
        EXPECT_DOUBLE_EQ(ReadPositionEntry(text, c.tag, *m.w, 0.5, u','), *c.expected);
    }
}

TEST(DevicePosition, ElevationsMapOntoTheSlope)
{
    // From -100 at the begin node up to -80 at the end node.
    TStripMine m(30, -100, -80);
    struct Case {
        const char* text;
        double expected;
    };
    for (const Case& c : {Case{"-90", 0.5}, Case{"-95м", 0.25}, Case{"0", 1.0}, Case{"-200", 0.0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ReadPositionEntry(QString::fromUtf8(c.text), pfElevation, *m.w, 0.4, u','),
                         c.expected);
    }
    // Falling towards the end: above both ends is the higher (begin) end.
    TStripMine down(30, -80, -100);
    EXPECT_DOUBLE_EQ(ReadPositionEntry(QStringLiteral("10"), pfElevation, *down.w, 0.4, u','), 0.0);
    // Level: nothing to compare, the position stays.
    TStripMine level(30, -80, -80);
    EXPECT_DOUBLE_EQ(ReadPositionEntry(QStringLiteral("10"), pfElevation, *level.w, 0.4, u','), 0.4);
}

TEST(DevicePosition, TextsInMetresOrInPercentWithoutAnEndNode)
{
    TStripMine m(50, -100, -80);
    const TPositionTexts t = PositionTexts(*m.w, 0.25, u',');
    const double length = m.w->Length();
    EXPECT_EQ(t.FromBegin, QString::number(length * 0.25, 'f', 1).replace(u'.', u',') + QStringLiteral(" м"));
    EXPECT_EQ(t.FromEnd, QString::number(length * 0.75, 'f', 1).replace(u'.', u',') + QStringLiteral(" м"));
    EXPECT_EQ(t.Elevation, QStringLiteral("-95,0 м"));

    TStripMine open(0, 0, 0, false);
    const TPositionTexts p = PositionTexts(*open.w, 0.3, u',');
    EXPECT_EQ(p.FromBegin, QStringLiteral("30,0 %"));
    EXPECT_EQ(p.FromEnd, QStringLiteral("70,0 %"));
    EXPECT_TRUE(p.Elevation.isEmpty());
}

TEST(DevicePosition, DuplicatesOnlyWhereTheCopyStaysOnThePipe)
{
    struct Case {
        double length, begin, end, p, step;
        bool left, right;
    };
    const Case cases[] = {
        {0, 0, 1, 0.5, 10, false, false}, // no length at all
        {30, 0, 1, 0.5, 50, false, false}, // the starting step is longer than the working
        {30, 0, 1, 0.5, 10, true, true},
        {30, 0.4, 1, 0.5, 10, false, true}, // the pipe starts inside the working
        {30, 0, 0.6, 0.5, 10, true, false},
        {30, 0, 1, 0.5, 15, true, true}, // exactly to the ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.begin << ".." << c.end << " step " << c.step);
        TPipeMine m;
        m.Fire()->SetExtent(1, c.begin);
        m.Fire()->SetExtent(2, c.end);
        const TDuplicateEnabling e = DuplicateEnabling(*m.Fire(), c.length, c.p, c.step);
        EXPECT_EQ(e.Left, c.left);
        EXPECT_EQ(e.Right, c.right);
    }
}

TEST(DevicePosition, NeighboursBeforeAndAfterTheEditedPosition)
{
    struct Case {
        std::vector<double> devices; // positions on the pipe
        int edited; // index of the edited one, -1 adding
        double p;
        bool previous, next;
    };
    const Case cases[] = {
        {{}, -1, 0.5, false, false},
        {{0.2}, -1, 0.5, true, false},
        {{0.7}, -1, 0.5, false, true},
        {{0.5}, 0, 0.5, false, false}, // alone on its pipe
        {{0.2, 0.5}, 1, 0.5, true, false},
        {{0.2, 0.5}, 0, 0.2, false, true},
        {{0.2, 0.5, 0.8}, 1, 0.5, true, true},
        {{0.2, 0.5, 0.8}, 0, 0.9, true, false}, // moved beyond the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.devices.size() << " devices, edited " << c.edited << " at " << c.p);
        TPipeMine m;
        std::vector<TDevice*> d;
        for (std::size_t i = 0; i < c.devices.size(); ++i)
            d.push_back(m.Add<TGate>(0, int(i) + 1, c.devices[i]));
        const TNeighbourEnabling e = NeighbourEnabling(*m.Fire(), c.edited >= 0 ? d[c.edited] : nullptr, c.p);
        EXPECT_EQ(e.Previous, c.previous);
        EXPECT_EQ(e.Next, c.next);
    }
}
