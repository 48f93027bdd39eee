/*
 * Tests the pipe-editing operations on one working with a laid fire pipe. They cover switching a
 * pipe's location while keeping its cut and its devices, when the length field may be edited, and
 * committing typed field text. Committed text is accepted, rounded or refused, and a refusal
 * leaves the mine unmodified. The rest covers the helpers that fill lists and item texts. Each
 * case builds a fresh TLine, so no state carries over from one case to the next.
 */
#include "tests/model/support/PipeTestSupport.h"

#include "model/base/Utils.h"
#include "model/mine/DiamColors.h"
#include "model/operations/PipeEdit.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Working 1 of 100 m (0 m with `length` 0) between nodes 1 and 2.
struct TLine {
    // Owns the nodes, the working and its pipes for one case; each case drops it at scope end.
    TMine mine;
    TBranch* w = nullptr;
    explicit TLine(double length = 100)
    {
        // With the default length 100, the shares 0..1 used below map to 0..100 m, so a share of
        // 0.2 is 20 m.
        Node(mine, 1, 0, 0, 0);
        Node(mine, 2, length, 0, 0);
        w = new TBranch(&mine, 1, 1, 2);
        // The fire pipe is laid up front, so every case starts with a present pipe spanning the
        // whole working.
        w->Pipes().Water(pkFire)->SetPresent(true);
    }
    TWaterPipe* Fire() const { return w->Pipes().Water(pkFire); }
    // Puts a gate on the fire pipe at a share of the working's length, so 0.5 is the middle.
    TGate* Gate(double position)
    {
        auto* g = new TGate(w, Fire());
        g->SetPosition(position);
        return g;
    }
};

} // namespace

TEST(PipeEdit, LocationSwitchesKeepTheCutAndTheDevices)
{
    // begin and end are shares 0..1 of the working; gate, if set, is a device that the pipe must
    // keep covering.
    struct Case {
        const char* name;
        double begin, end;
        std::optional<double> gate;
        int location;
        double wantBegin, wantEnd;
    };
    // The cut is the inner end of a partial pipe, and it stays put. For example, 0.3..1 moved to
    // the begin side becomes 0..0.3. In "device past the cut" that would leave the gate at 0.5
    // outside the pipe, so the end stretches to 0.5 instead.
    const Case cases[] = {
        {"end part to the begin", 0.3, 1, {}, plFromBegin, 0, 0.3},
        {"begin part to the end", 0, 0.3, {}, plFromEnd, 0.3, 1},
        {"through", 0.3, 0.6, {}, plThrough, 0, 1},
        {"already from the begin", 0, 0.4, {}, plFromBegin, 0, 0.4},
        {"already from the end", 0.4, 1, {}, plFromEnd, 0.4, 1},
        // The new end would pass the device: it stops there.
        {"device past the cut", 0.3, 1, 0.5, plFromBegin, 0, 0.5},
        {"device before the cut", 0, 0.7, 0.2, plFromEnd, 0.2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLine line;
        TWaterPipe* fire = line.Fire();
        if (c.gate)
            line.Gate(*c.gate);
        // The gate is placed before the extent is set, so the extent is set on a pipe that already
        // carries it.
        fire->SetExtent(1, c.begin);
        fire->SetExtent(2, c.end);
        // Begin is written once more after end, so the case's begin is the last value written.
        fire->SetExtent(1, c.begin);
        SetPipeLocation(*fire, c.location);
        EXPECT_DOUBLE_EQ(fire->Begin(), c.wantBegin);
        EXPECT_DOUBLE_EQ(fire->End(), c.wantEnd);
        // A result spanning 0..1 reads back as through whatever location was asked, as in the
        // "through" case.
        EXPECT_EQ(PipeLocation(*fire), c.wantBegin == 0 && c.wantEnd == 1 ? plThrough : c.location);
    }
}

// From 0.3..1, the begin side gives 0..0.3 and the end side gives 0.3..1 again, because the cut at
// 0.3 survives both switches.
TEST(PipeEdit, ThereAndBackRestoresThePipe)
{
    TLine line;
    TWaterPipe* fire = line.Fire();
    fire->SetExtent(1, 0.3);
    SetPipeLocation(*fire, plFromBegin);
    SetPipeLocation(*fire, plFromEnd);
    EXPECT_DOUBLE_EQ(fire->Begin(), 0.3);
    EXPECT_DOUBLE_EQ(fire->End(), 1);
}

// Only the first case can be edited: a laid pipe cut at 0.2 on a 100 m working. A through pipe, an
// unlaid pipe or a zero-length working each turn editing off.
TEST(PipeEdit, LengthIsEditableOnlyOnALaidCutPipeOfALongWorking)
{
    struct Case {
        const char* name;
        double length;
        bool laid;
        double begin;
        bool editable;
    };
    const Case cases[] = {
        {"cut", 100, true, 0.2, true},
        {"through", 100, true, 0, false},
        {"not laid", 100, false, 0.2, false},
        {"zero length", 0, true, 0.2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A length of 0 puts node 2 on node 1, giving a working of zero length.
        TLine line(c.length);
        line.Fire()->SetPresent(c.laid);
        line.Fire()->SetExtent(1, c.begin);
        EXPECT_EQ(PipeLengthEditable(*line.Fire()), c.editable);
    }
}

TEST(PipeEdit, CommittedFieldsAreReadCheckedAndWritten)
{
    // text uses a comma as the decimal sign. On refusal, want is the value a fresh fixture pipe
    // already holds, which shows the field was left alone.
    struct Case {
        const char* name;
        TPipeField field;
        const char* text;
        bool gas;
        const char* refusal; // null: accepted
        double want; // the field read back
    };
    // Diameters round half to even (102,5 to 102 and 103,5 to 104) and allow at most six digits.
    // Wall allows at most three digits, keeps only the whole part (7,9 to 7) and refuses
    // negatives. The coefficient accepts 1 to 2 inclusive. Gas flow and concentration must be
    // above 0, while the temperature may be negative.
    const Case cases[] = {
        {"diameter rounded half to even", TPipeField::Diameter, "102,5", false, nullptr, 102},
        {"diameter 103.5", TPipeField::Diameter, "103,5", false, nullptr, 104},
        {"diameter 0", TPipeField::Diameter, "0", false, "Диаметр должен быть больше 0", 150},
        {"coefficient 2", TPipeField::KoefR, "2", false, nullptr, 2},
        {"coefficient 2.5", TPipeField::KoefR, "2,5", false,
         "Коэффициент местных сопротивлений может принимать значения от 1 до 2", 1.05},
        {"coefficient 0.9", TPipeField::KoefR, "0,9", false,
         "Коэффициент местных сопротивлений может принимать значения от 1 до 2", 1.05},
        // Beyond what the fields hold: refused, not cut to what an int holds.
        {"diameter 1e300", TPipeField::Diameter, "1e300", false, "Неверно указано число", 150},
        {"diameter of seven digits", TPipeField::Diameter, "1000000", false, "Неверно указано число", 150},
        {"largest diameter", TPipeField::Diameter, "999999", false, nullptr, 999999},
        {"wall 1e300", TPipeField::Wall, "1e300", false, "Неверно указано число", 0},
        {"wall of four digits", TPipeField::Wall, "1000", false, "Неверно указано число", 0},
        {"negative wall", TPipeField::Wall, "-3", false, "Неверно указано число", 0},
        {"wall whole part", TPipeField::Wall, "7,9", false, nullptr, 7},
        {"fixed resistance", TPipeField::FixedResistance, "0,25", false, nullptr, 0.25},
        {"not a number", TPipeField::Wall, "7x", false, "Неверно указано число", 0},
        {"empty", TPipeField::Diameter, "", false, "Неверно указано число", 150},
        {"gas flow", TPipeField::GasFlow, "12,5", true, nullptr, 12.5},
        {"gas flow 0", TPipeField::GasFlow, "0", true, "Расход и концентрация смеси должны быть больше 0", 0},
        {"gas concentration 0", TPipeField::GasConcentration, "0", true,
         "Расход и концентрация смеси должны быть больше 0", 0},
        {"gas concentration", TPipeField::GasConcentration, "40", true, nullptr, 40},
        {"negative temperature", TPipeField::GasTemperature, "-5,5", true, nullptr, -5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLine line;
        // Gas cases commit to a new gas pipe on the working; all other cases commit to the laid
        // fire pipe.
        TPipe* pipe = c.gas ? static_cast<TPipe*>(new TGasPipe(line.w)) : line.Fire();
        // Reads back the field under test. KoefR is read through the fire pipe, and the gas cast
        // is used only by the gas fields, all of whose cases set gas.
        auto read = [&]() -> double {
            auto* gas = c.gas ? static_cast<TGasPipe*>(pipe) : nullptr;
            switch (c.field) {
            case TPipeField::Diameter:
                return pipe->Diameter();
            case TPipeField::KoefR:
                return line.Fire()->KoefR();
            case TPipeField::Wall:
                return pipe->Wall();
            case TPipeField::FixedResistance:
                return pipe->FixedResistance();
            case TPipeField::GasFlow:
                return gas->Flow();
            case TPipeField::GasConcentration:
                return gas->Concentration();
            case TPipeField::GasTemperature:
                return gas->Temperature();
            default:
                return 0;
            }
        };
        // Clearing the flag first lets the check below tell whether a refused commit marked the
        // mine as changed.
        line.mine.SetModified(false, 0);
        QString refusal;
        // Either exception kind counts as a refusal. Only the message is compared, so the test
        // does not fix which kind a given refusal uses.
        try {
            CommitPipeField(*pipe, c.field, QString::fromUtf8(c.text));
        } catch (const EPipeInputError& e) {
            refusal = e.Message();
        } catch (const EConvertError& e) {
            refusal = e.Message();
        }
        // An accepted commit leaves refusal as an empty string, which is what a null expected
        // message is compared against.
        EXPECT_EQ(refusal, c.refusal ? QString::fromUtf8(c.refusal) : QString());
        EXPECT_DOUBLE_EQ(read(), c.want);
        if (c.refusal) {
            EXPECT_FALSE(line.mine.Modified());
        }
    }
}

// On the 100 m working, a typed length moves the pipe's free end. "20" from the begin node gives
// 0..0.2, and from the end node 0.8..1. 250 m is held to the whole working. "10" would end at 0.1,
// but the pipe must still cover the gate at 0.4.
TEST(PipeEdit, TypedLengthSetsTheFreeEnd)
{
    struct Case {
        const char* name;
        double begin, end;
        const char* text;
        std::optional<double> gate;
        double wantBegin, wantEnd;
    };
    const Case cases[] = {
        {"from the begin node", 0, 0.5, "20", {}, 0, 0.2},
        {"from the end node", 0.5, 1, "20", {}, 0.8, 1},
        {"longer than the working", 0, 0.5, "250", {}, 0, 1},
        {"stops at the last device", 0, 0.5, "10", 0.4, 0, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLine line;
        TWaterPipe* fire = line.Fire();
        if (c.gate)
            line.Gate(*c.gate);
        // End is set before begin here, so a case such as 0.5..1 first keeps end at 1 and then
        // moves begin to 0.5.
        fire->SetExtent(2, c.end);
        fire->SetExtent(1, c.begin);
        CommitPipeField(*fire, TPipeField::Length, QStringLiteral("%1").arg(c.text));
        EXPECT_DOUBLE_EQ(fire->Begin(), c.wantBegin);
        EXPECT_DOUBLE_EQ(fire->End(), c.wantEnd);
    }
    // A zero or negative length is refused with its own message, and the end of 0.5 set here is
    // still in place after both tries.
    TLine line;
    line.Fire()->SetExtent(2, 0.5);
    for (const char* text : {"0", "-1"}) {
        try {
            CommitPipeField(*line.Fire(), TPipeField::Length, QString::fromUtf8(text));
            // Reached only if the commit did not throw.
            ADD_FAILURE() << text;
        } catch (const EPipeInputError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Длина трубопровода должна быть больше 0"));
        }
    }
    EXPECT_DOUBLE_EQ(line.Fire()->End(), 0.5);
}

TEST(PipeEdit, ListsOfferTheirChoices)
{
    TMine bare;
    // A mine with no pipes at all still offers the single diameter 100.
    EXPECT_EQ(PipeDiameterChoices(bare.DiamColors()), std::vector<int>{100});
    TLine line;
    // The workings are numbered 210, 60 and 160, and their diameters are added out of order. The
    // choices still come back sorted and include each diameter.
    for (int d : {200, 50, 150}) {
        auto* w = new TBranch(&line.mine, 10 + d, 1, 2);
        w->Pipes().Water(pkFire)->SetDiameter(d);
    }
    const std::vector<int> choices = PipeDiameterChoices(line.mine.DiamColors());
    EXPECT_TRUE(std::is_sorted(choices.begin(), choices.end()));
    for (int d : {50, 150, 200})
        EXPECT_NE(std::find(choices.begin(), choices.end(), d), choices.end()) << d;

    // Each row is {index, count, result}. The index is clamped into 0..count-1, so -1 of 3 gives 0
    // and 4 of 3 gives 2, while 4 of 6 stays 4.
    const int rebound[][3] = {{-1, 3, 0}, {4, 3, 2}, {4, 6, 4}, {1, 3, 1}, {3, 3, 2}};
    for (const auto& r : rebound)
        EXPECT_EQ(ReboundPipeIndex(r[0], r[1]), r[2]) << r[0] << " of " << r[1];

    // The seven filter items map by position onto device kinds, and an out-of-range index such as
    // 99 falls back to all kinds.
    ASSERT_EQ(PipeDeviceFilterItems().size(), 7);
    const int kinds[] = {dkAll, dkPump, dkReducer, dkGate, dkCrane, dkJetBreakTank, dkSlit};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(PipeDeviceFilterKind(i), kinds[i]) << PipeDeviceFilterItems()[i].toStdString();
    EXPECT_EQ(PipeDeviceFilterKind(99), dkAll);

    auto* gas = new TGasPipe(line.w);
    gas->SetNumber(3);
    // A gas pipe's item text carries its number, and absent air and drainage pipes each get their
    // own text.
    EXPECT_EQ(PipeItemText(*gas), QStringLiteral("Газопровод №3"));
    EXPECT_EQ(PipeAbsentText(*line.w->Pipes()[pkAir]), QStringLiteral("Воздухопровод отсутствует"));
    EXPECT_EQ(PipeAbsentText(*line.w->Pipes()[pkDrainage]),
              QStringLiteral("Водоотливный трубопровод отсутствует"));
}
