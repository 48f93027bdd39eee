/*
 * Tests the per-kind page values behind the device form. Verify is given a TDevicePlace (nodes,
 * pipe span, position) and returns the first refusal, and the cases fix the order in which each
 * kind's checks run. StepEditValue is tested on its own. Write is observed through TWriteLog,
 * which hooks the mine's change callback and records, for every notification, which device fields
 * moved and the kind number it carried. This reveals each kind's setter order and which setters
 * report kind 0 and which kind 1. The last test runs a refused crane page through ApplyDeviceState
 * and checks that the device is unchanged.
 */
#include "tests/model/support/PipeTestSupport.h"

#include "model/operations/DeviceKindValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every values object gets this separator, so texts such as "2,5" and "12,5" are read as decimals.
const QChar Comma = u',';

// The refusal as "message|focus", or "" when the values pass.
std::string Outcome(const TKindPageValues& values, const TDevicePlace& place)
{
    // A TDeviceCheck that tests false means the values passed; otherwise it points to the
    // refusal's Message and Focus.
    const TDeviceCheck refused = values.Verify(place);
    return refused ? (refused->Message + u'|' + refused->Focus).toStdString() : std::string();
}

// With the default focus the result ends in a bare '|', which matches a refusal that names no
// field.
std::string Refused(const char* message, const char* focus = "")
{
    return std::string(message) + '|' + focus;
}

// Which named field each change notification brought, with its kind, read
// by comparing the device's fields before and after every notification.
struct TWriteLog {
    using TFields = std::vector<std::pair<std::string, double>>;
    // Read must be declared before Last: members are initialized in declaration order, so
    // Last(Read()) needs Read to be set already.
    std::function<TFields()> Read;
    TFields Last;
    // Each entry holds the changed field names joined by '+' and the notification's kind. The name
    // is empty when a notification changed no tracked field.
    std::vector<std::pair<std::string, int>> Changes;

    TWriteLog(TMine& mine, std::function<TFields()> read) : Read(std::move(read)), Last(Read())
    {
        // The callback captures this, so a TWriteLog must stay where it was built for as long as
        // the mine can notify.
        mine.SetOnChange([this](TMine*, int kind) {
            const TFields now = Read();
            std::string changed;
            // This relies on Read returning the same fields in the same order each time, so that
            // now[i] and Last[i] match.
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i].second != Last[i].second)
                    changed += (changed.empty() ? "" : "+") + now[i].first;
            Changes.emplace_back(changed, kind);
            // Each comparison is made against the previous notification, so a field that changes
            // once is recorded once.
            Last = now;
        });
    }
};

using TChanges = std::vector<std::pair<std::string, int>>;

} // namespace

TEST(DeviceKindValues, PumpChecksModelPlacementAndManometersInOrder)
{
    TMine mine;
    TUzel* surface = Node(mine, 1);
    surface->SetSurface(true);
    TUzel* inside = Node(mine, 2);
    const char* head = "Неправильно указано направление напора для насоса,\r\nустановленного в поверхностный "
                       "узел.\r\nИзмените положение насоса или направление напора";
    struct Case {
        const char* what;
        const TUzel* begin;
        const TUzel* end;
        double pipeBegin, pipeEnd, position;
        bool towardsBegin;
        QString h1, m1, m2;
        std::string expected;
    };
    const Case cases[] = {
        {"no characteristic comes first", surface, surface, 0.2, 1, 0.2, false, "", "x", "0",
         Refused("Не указана модель насоса")},
        {"surface begin, head into the working", surface, inside, 0, 1, 0, false, "60,00", "0", "0", ""},
        {"surface begin, head at the node", surface, inside, 0, 1, 0, true, "60,00", "0", "0", Refused(head)},
        {"surface end, head into the working", inside, surface, 0, 1, 1, true, "60,00", "0", "0", ""},
        {"surface end, head at the node", inside, surface, 0, 1, 1, false, "60,00", "0", "0", Refused(head)},
        {"begin of a pipe inside the working", surface, surface, 0.2, 1, 0.2, false, "60,00", "0", "0",
         Refused("Не допускает располагать насос на конце трубы")},
        {"end of a pipe inside the working", surface, surface, 0, 0.7, 0.7, true, "60,00", "0", "0",
         Refused("Не допускает располагать насос на конце трубы")},
        {"before the pipe counts as its begin", surface, surface, 0.2, 1, 0.1, false, "60,00", "0", "0",
         Refused("Не допускает располагать насос на конце трубы")},
        {"equal in single precision", surface, surface, 0.3, 1, 0.30000000001, false, "60,00", "0", "0",
         Refused("Не допускает располагать насос на конце трубы")},
        {"no node at the begin", nullptr, surface, 0, 1, 0, false, "60,00", "0", "0",
         Refused("Узел, в который был помещен насос неопределен.\r\nИзмените положение насоса")},
        {"not a surface node", inside, surface, 0, 1, 0, false, "60,00", "0", "0",
         Refused(
             "Узел, в который был помещен насос не является\r\nповерхностным. Измените положение насоса")},
        {"inside the pipe, towards the begin", nullptr, nullptr, 0.2, 0.7, 0.5, true, "60,00", " 2,5 ", "3.5",
         ""},
        {"inside the pipe, towards the end", nullptr, nullptr, 0.2, 0.7, 0.5, false, "60,00", "0", "0", ""},
        {"placement before the manometers", inside, inside, 0, 1, 0, false, "60,00", "x", "x",
         Refused(
             "Узел, в который был помещен насос не является\r\nповерхностным. Измените положение насоса")},
        {"negative manometer", nullptr, nullptr, 0, 1, 0.5, false, "60,00", "-1", "0",
         Refused("Неверно указано значение манометра")},
        {"second manometer empty", nullptr, nullptr, 0, 1, 0.5, false, "60,00", "0", "",
         Refused("Неверно указано значение манометра")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPumpValues v;
        v.Separator = Comma;
        v.H1Text = c.h1;
        v.TowardsBegin = c.towardsBegin;
        v.Manometer1 = c.m1;
        v.Manometer2 = c.m2;
        // The place is built in the order begin node, end node, pipe begin, pipe end, position.
        EXPECT_EQ(Outcome(v, {c.begin, c.end, c.pipeBegin, c.pipeEnd, c.position}), c.expected);
    }
}

TEST(DeviceKindValues, ReducerChecks)
{
    const std::string atEnd =
        Refused("Не допускает располагать редуктор на конце трубы или в сопряжении выработок");
    struct Case {
        const char* what;
        QString model;
        double pipeBegin, pipeEnd, position;
        QString m1, m2;
        std::string expected;
    };
    const Case cases[] = {
        {"no model", "", 0.2, 0.8, 0.2, "0", "0", Refused("Не указана модель редуктора")},
        {"at the begin of a pipe inside the working", "РД-1", 0.2, 0.8, 0.2, "0", "0", atEnd},
        {"at the end of a pipe inside the working", "РД-1", 0.2, 0.8, 0.8, "0", "0", atEnd},
        {"at the working's begin", "РД-1", 0, 1, 0, "0", "0", atEnd},
        {"inside the pipe", "РД-1", 0.2, 0.8, 0.5, "12,25", "4", ""},
        {"bad manometer", "РД-1", 0.2, 0.8, 0.5, "4", "-0,5", Refused("Неверно указано значение манометра")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReducerValues v;
        v.Separator = Comma;
        v.Character.SetModel(c.model);
        v.Manometer1 = c.m1;
        v.Manometer2 = c.m2;
        EXPECT_EQ(Outcome(v, {nullptr, nullptr, c.pipeBegin, c.pipeEnd, c.position}), c.expected);
    }
}

TEST(DeviceKindValues, CraneChecksInOrderAndReadsDisabledFields)
{
    struct Case {
        const char* what;
        bool consumption;
        QString flow;
        bool washer;
        QString diameter, manometer;
        std::string expected;
    };
    const Case cases[] = {
        {"flow no number, consumption off", false, "abc", false, "1", "0",
         Refused("Неверно указан расход воды на потребителе")},
        {"flow before diameter", true, "", true, "x", "0",
         Refused("Неверно указан расход воды на потребителе")},
        {"no consumption takes flow 0", false, "0", false, "1", "0", ""},
        {"consumption with flow 0", true, "0", false, "1", "0",
         Refused("При включенном кране расход должен быть больше 0", "CraneFlowEdit")},
        {"consumption with a flow", true, "12,5", false, "1", "0", ""},
        {"diameter no number, washer off", false, "0", false, "", "0",
         Refused("Неверно указан диаметр дроссельной шайбы")},
        {"washer with diameter 0", false, "0", true, "0", "0",
         Refused("Диаметр дроссельной шайбы должен быть больше 0", "CraneDiameterEdit")},
        {"no washer takes diameter 0", false, "0", false, "0", "0", ""},
        {"manometer last", true, "10", true, "35", "-2", Refused("Неверно указано значение манометра")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCraneValues v;
        v.Separator = Comma;
        v.ConsumptionOn = c.consumption;
        v.Flow = c.flow;
        v.WasherInstalled = c.washer;
        v.WasherDiameter = c.diameter;
        v.Manometer = c.manometer;
        // An empty place is enough, since crane checks do not depend on where the crane sits.
        EXPECT_EQ(Outcome(v, {}), c.expected);
    }
}

TEST(DeviceKindValues, TankReadsTheFieldOfItsFeeding)
{
    struct Case {
        const char* what;
        bool bypass;
        QString volume, feedFlow, addPressure, manometer;
        std::string expected;
    };
    const Case cases[] = {
        {"bypass without added pressure", true, "50", "12", "", "0",
         Refused("Неверно указано дополнительное давление", "TankAddPressureEdit")},
        {"bypass leaves the feed flow unread", true, "", "", "15", "0", ""},
        {"feed flow missing", false, "50", "", "15", "0",
         Refused("Неверно указана величина подпитки", "TankFeedFlowEdit")},
        {"feeding leaves the added pressure unread", false, "abc", "8", "", "0", ""},
        {"manometer", false, "50", "8", "", "", Refused("Неверно указано значение манометра")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTankValues v;
        v.Separator = Comma;
        v.BypassFeed = c.bypass;
        v.Volume = c.volume;
        v.FeedFlow = c.feedFlow;
        v.AddPressure = c.addPressure;
        v.Manometer = c.manometer;
        EXPECT_EQ(Outcome(v, {}), c.expected);
    }
}

TEST(DeviceKindValues, FireEngineChecks)
{
    struct Case {
        QString volume, addPressure, manometer;
        std::string expected;
    };
    const Case cases[] = {
        {"", "0", "0", Refused("Не указан объем воды в машине")},
        {"-4", "0", "0", ""},
        {"8", "-1", "0", Refused("Неверно указано дополнительное давление ")},
        {"8", "", "0", Refused("Неверно указано дополнительное давление ")},
        {"8", "20,5", "x", Refused("Неверно указаны показания манометра")},
        {"8", "20,5", "3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume.toStdString() + " " + c.addPressure.toStdString());
        TFireMachineValues v;
        v.Separator = Comma;
        v.Volume = c.volume;
        v.AddPressure = c.addPressure;
        v.Manometer = c.manometer;
        EXPECT_EQ(Outcome(v, {}), c.expected);
    }
}

TEST(DeviceKindValues, StepEditValueStepsWithinItsLimits)
{
    struct Case {
        QString text;
        double step, lo, hi;
        std::optional<QString> expected;
    };
    // The text is trimmed, moved by step, kept within [lo, hi] and formatted with the separator.
    // For example, " 495 " plus 10 gives 505 and is held at "500", and "3" minus 5 gives -2 and is
    // held at lo, "1". Unparsable or empty text gives no value.
    const Case cases[] = {
        {"0", 10, 0, 500, "10"},     {" 495 ", 10, 0, 500, "500"}, {"5", -10, 0, 500, "0"},
        {"2,5", 10, 0, 500, "12,5"}, {"3", -5, 1, 500, "1"},       {"600", 5, 1, 500, "500"},
        {"abc", 10, 0, 500, {}},     {"", 5, 1, 500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(StepEditValue(c.text, c.step, c.lo, c.hi, Comma), c.expected);
    }
}

// ---- the writes ------------------------------------------------------------------------------

TEST(DeviceKindValues, PumpWritesInItsSetterOrder)
{
    TPipeMine m;
    auto* pump = m.Add<TPump>(0, 1, 0.5);
    TWriteLog log(m.mine, [pump] {
        return TWriteLog::TFields{{"Q1", pump->Q1()},
                                  {"H1", pump->H1()},
                                  {"Q2", pump->Q2()},
                                  {"H2", pump->H2()},
                                  {"A", pump->A()},
                                  {"B", pump->B()},
                                  {"Direction", pump->Direction()},
                                  {"Off", pump->Off()},
                                  {"M1", pump->ManometerBefore()},
                                  {"M2", pump->ManometerAfter()}};
    });
    TPumpValues v;
    v.Separator = Comma;
    // pump->Characteristic(i) is 1-based and must match these six entries in order.
    const double characteristic[6] = {30, 110, 150, 80, 112.5, 0.125};
    std::copy(std::begin(characteristic), std::end(characteristic), v.Characteristic);
    v.TowardsBegin = true;
    v.Off = true;
    v.Manometer1 = "1,5";
    v.Manometer2 = " 96 ";
    v.Write(*pump);
    // The characteristic setters report kind 1 starting with A and B, and the manometers report
    // kind 0.
    EXPECT_EQ(log.Changes, (TChanges{{"A", 1},
                                     {"B", 1},
                                     {"Q1", 1},
                                     {"H1", 1},
                                     {"Q2", 1},
                                     {"H2", 1},
                                     {"Direction", 1},
                                     {"Off", 1},
                                     {"M1", 0},
                                     {"M2", 0}}));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(pump->Characteristic(i), characteristic[i - 1]);
    EXPECT_EQ(pump->ManometerAfter(), 96);
    // The same values again change nothing.
    log.Changes.clear();
    // Writing the same values again raises no notification at all, not even one with an empty
    // name.
    v.Write(*pump);
    EXPECT_TRUE(log.Changes.empty());
}

TEST(DeviceKindValues, ReducerWritesAndEndsWithANetworkChange)
{
    TPipeMine m;
    auto* reducer = m.Add<TReducer>(0, 1, 0.5);
    TWriteLog log(m.mine, [reducer] {
        // Character and Model are tracked through NP() and the model's length, so only changes to
        // those values are seen.
        return TWriteLog::TFields{{"Character", double(reducer->Character().NP())},
                                  {"Model", double(reducer->Model().size())},
                                  {"Lock", reducer->LockPressure()},
                                  {"Direction", reducer->Direction()},
                                  {"Off", reducer->Off()},
                                  {"Has", reducer->HasCharacter()},
                                  {"M1", reducer->ManometerBefore()},
                                  {"M2", reducer->ManometerAfter()}};
    });
    TReducerValues v;
    v.Separator = Comma;
    v.Character = TReducerCharacter(3, 2);
    v.Character.SetModel("РД-100");
    v.LockPressure = 7.5;
    v.TowardsBegin = true;
    v.Off = true;
    v.Manometer1 = "12";
    v.Manometer2 = "4,25";
    v.Write(*reducer);
    // The final entry changes no tracked field but carries kind 1. It is the trailing network
    // change named in the test.
    EXPECT_EQ(log.Changes, (TChanges{{"Character", 1},
                                     {"Model", 0},
                                     {"Lock", 1},
                                     {"Direction", 1},
                                     {"Off", 1},
                                     {"Has", 1},
                                     {"M1", 0},
                                     {"M2", 0},
                                     {"", 1}}));
    EXPECT_EQ(reducer->Character(), v.Character);
    EXPECT_EQ(reducer->Model(), "РД-100");
    EXPECT_EQ(reducer->ManometerAfter(), 4.25);
}

TEST(DeviceKindValues, CraneTankAndFireEngineWriteInTheirOrder)
{
    TPipeMine m;
    auto* crane = m.Add<TCrane>(0, 1, 0.3);
    auto* tank = m.Add<TJetBreakTank>(0, 2, 0.5);
    auto* engine = m.Add<TFireMachine>(0, 3, 0.7);
    TWriteLog log(m.mine, [&] {
        return TWriteLog::TFields{{"ConsumptionOn", crane->ConsumptionOn()},
                                  {"Method", crane->Method()},
                                  {"Flow", crane->Flow()},
                                  {"WasherInstalled", crane->WasherInstalled()},
                                  {"WasherDiameter", crane->WasherDiameter()},
                                  {"CraneManometer", crane->Manometer()},
                                  {"TankVolume", tank->Volume()},
                                  {"Bypass", tank->BypassFeed()},
                                  {"AddPressure", tank->AddPressure()},
                                  {"FeedFlow", tank->FeedFlow()},
                                  {"TankManometer", tank->Manometer()},
                                  {"EngineVolume", engine->Volume()},
                                  {"EngineAddPressure", engine->AddPressure()},
                                  {"EngineManometer", engine->Manometer()}};
    });
    TCraneValues c;
    c.Separator = Comma;
    c.ConsumptionOn = true;
    c.Method = 2;
    c.Flow = "12,5";
    c.WasherInstalled = true;
    c.WasherDiameter = "35";
    c.Manometer = "2";
    c.Write(*crane);
    // Only ConsumptionOn and Flow report kind 1; Method, the washer fields and the manometer
    // report kind 0.
    EXPECT_EQ(log.Changes, (TChanges{{"ConsumptionOn", 1},
                                     {"Method", 0},
                                     {"Flow", 1},
                                     {"WasherInstalled", 0},
                                     {"WasherDiameter", 0},
                                     {"CraneManometer", 0}}));
    EXPECT_EQ(crane->Flow(), 12.5);

    // An empty volume goes in as 0; with bypass feeding the feed flow stays.
    log.Changes.clear();
    tank->SetVolume(40);
    tank->SetFeedFlow(6);
    // This second clear drops the notifications from the setup setters above, so only the page's
    // writes are compared.
    log.Changes.clear();
    TTankValues t;
    t.Separator = Comma;
    t.BypassFeed = true;
    t.Volume = "";
    t.FeedFlow = "99";
    t.AddPressure = "15";
    t.Manometer = "1";
    t.Write(*tank);
    // With bypass on, FeedFlow is not written, so it keeps 6 although the page says "99".
    EXPECT_EQ(log.Changes,
              (TChanges{{"TankVolume", 1}, {"Bypass", 1}, {"AddPressure", 1}, {"TankManometer", 0}}));
    EXPECT_EQ(tank->Volume(), 0);
    EXPECT_EQ(tank->FeedFlow(), 6);
    log.Changes.clear();
    t.BypassFeed = false;
    t.Volume = "-3";
    t.AddPressure = "77";
    // Without bypass, AddPressure is not written and keeps 15 although the page says "77". The
    // "-3" volume is stored as 0, and since the volume already is 0, no TankVolume entry appears.
    t.Write(*tank);
    EXPECT_EQ(log.Changes, (TChanges{{"Bypass", 1}, {"FeedFlow", 1}}));
    EXPECT_EQ(tank->AddPressure(), 15);
    EXPECT_EQ(tank->Volume(), 0);

    log.Changes.clear();
    TFireMachineValues f;
    f.Separator = Comma;
    f.Volume = "-4";
    f.AddPressure = "20,5";
    f.Manometer = "3";
    // Setting 9 first means the clamped 0 from "-4" shows up as a real change.
    engine->SetVolume(9);
    log.Changes.clear();
    f.Write(*engine);
    // Unlike the crane's and the tank's, the engine's manometer write reports kind 1.
    EXPECT_EQ(log.Changes, (TChanges{{"EngineVolume", 0}, {"EngineAddPressure", 1}, {"EngineManometer", 1}}));
    EXPECT_EQ(engine->Volume(), 0);
}

TEST(DeviceKindValues, ARefusedPageLeavesTheDeviceAsItWas)
{
    TPipeMine m;
    auto* crane = m.Add<TCrane>(0, 5, 0.4);
    crane->SetFlow(30);
    crane->SetConsumptionOn(true);
    // A clean modified flag lets the test show that the refusal changed nothing.
    m.mine.SetModified(false, 0);
    TCraneValues c;
    c.Separator = Comma;
    c.ConsumptionOn = true;
    c.Flow = "0";
    c.WasherDiameter = "1";
    c.Manometer = "0";
    TDeviceFormState s;
    s.Kind = dkCrane;
    s.Number = 5;
    // Position 0.9 would move the crane if the form were applied; the crane staying at 0.4 shows
    // it was not.
    s.Position = 0.9;
    s.Page = &c;
    try {
        ApplyDeviceState(*m.w, crane, s);
        ADD_FAILURE() << "applied";
    } catch (const EDeviceInputError& e) {
        EXPECT_EQ(e.Message(), "При включенном кране расход должен быть больше 0");
        EXPECT_EQ(e.Focus(), "CraneFlowEdit");
    }
    EXPECT_FALSE(m.mine.Modified());
    EXPECT_EQ(crane->Flow(), 30);
    EXPECT_EQ(crane->Position(), 0.4);
}
