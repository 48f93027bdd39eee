/*
 * Tests ApplyDeviceState and DuplicateDevice on a TPipeMine fixture. TScriptedPage stands in for a
 * kind's values page: it logs each Check and Write call and can throw a chosen refusal, so the
 * tests see which page calls happen and in what order. The tests check four things: a refused form
 * leaves the mine unmodified and the devices where they were; adding and editing write the trimmed
 * values and move the device to the chosen pipe; a kind the pipe cannot carry is refused; and a
 * duplicate copies every field to a clamped step away.
 */
#include "tests/model/support/PipeTestSupport.h"

#include "model/operations/DeviceApply.h"

#include <gtest/gtest.h>

namespace {

// A page that records its turns and can refuse.
class TScriptedPage : public IDeviceKindValues {
public:
    QStringList* Log = nullptr;
    // An empty Refusal lets Check pass; any other text is thrown with the focus "PageField".
    QString Refusal;
    void Check(const TBranch&, const TPipe&, double) const override
    {
        *Log << QStringLiteral("check");
        if (!Refusal.isEmpty())
            throw EDeviceInputError(Refusal, QStringLiteral("PageField"));
    }
    // Logs the device number as it stands when Write runs, which shows whether the number was
    // already set.
    void Write(TDevice& Device) const override { *Log << QStringLiteral("write %1").arg(Device.Number()); }
};

// The padding around PPZNumber and Model lets the tests see the trimming. The caller sets Page.
TDeviceFormState GateState(int number, double position, int pipe = 0)
{
    TDeviceFormState s;
    s.Kind = dkGate;
    s.PipeIndex = pipe;
    s.Number = number;
    s.PPZNumber = QStringLiteral("  ППЗ-3 ");
    s.Model = QStringLiteral(" ЗКЛ-150  ");
    s.Position = position;
    return s;
}

} // namespace

TEST(DeviceApply, ARefusedCheckWritesNothing)
{
    struct Case {
        int number;
        QString refusal;
        QString message, focus;
        QStringList log;
    };
    // Number 0 is refused with focus NumberEdit before the page is asked, so the log stays empty.
    // Number 5 passes that check and reaches the page refusal, so the log holds only "check".
    const Case cases[] = {
        {0, {}, QStringLiteral("Указан неверный номер устройства"), QStringLiteral("NumberEdit"), {}},
        {5,
         QStringLiteral("Не указана модель насоса"),
         QStringLiteral("Не указана модель насоса"),
         QStringLiteral("PageField"),
         {QStringLiteral("check")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        for (bool adding : {true, false}) {
            TPipeMine m;
            // In the editing run, the existing gate has number 3 at 0.4 on pipe 0, and the form
            // points to pipe 1, so a partial apply would show up on either pipe.
            TGate* existing = adding ? nullptr : m.Add<TGate>(0, 3, 0.4);
            // Clearing the modified flag lets the test prove the refusal marked nothing as
            // changed.
            m.mine.SetModified(false, 0);
            QStringList log;
            TScriptedPage page;
            page.Log = &log;
            page.Refusal = c.refusal;
            TDeviceFormState s = GateState(c.number, 0.9, 1);
            s.Page = &page;
            try {
                ApplyDeviceState(*m.w, existing, s);
                // This line is reached only if ApplyDeviceState returned without throwing.
                ADD_FAILURE() << "applied";
            } catch (const EDeviceInputError& e) {
                EXPECT_EQ(e.Message(), c.message);
                EXPECT_EQ(e.Focus(), c.focus);
            }
            EXPECT_EQ(log, c.log);
            EXPECT_FALSE(m.mine.Modified());
            EXPECT_EQ(m.Pipe(1)->Devices().Count(), 0);
            EXPECT_EQ(m.Fire()->Devices().Count(), adding ? 0 : 1);
            if (existing) {
                EXPECT_EQ(existing->Number(), 3);
                EXPECT_EQ(existing->Position(), 0.4);
            }
        }
    }
}

TEST(DeviceApply, AddingCreatesWritesTheValuesTrimmedAndSortsThePipe)
{
    TPipeMine m;
    // The existing gate sits at 0.8 and the new one at 0.3, so after sorting the new device must
    // come first.
    TGate* far = m.Add<TGate>(0, 1, 0.8);
    QStringList log;
    TScriptedPage page;
    page.Log = &log;
    TDeviceFormState s = GateState(12, 0.3);
    s.Page = &page;
    TDevice* d = ApplyDeviceState(*m.w, nullptr, s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetKind(), dkGate);
    EXPECT_EQ(d->Pipe(), m.Fire());
    // The page writes before the number is set.
    EXPECT_EQ(log, (QStringList{QStringLiteral("check"), QStringLiteral("write 0")}));
    EXPECT_EQ(d->Number(), 12);
    EXPECT_EQ(d->PPZNumber(), QStringLiteral("ППЗ-3"));
    EXPECT_EQ(d->Model(), QStringLiteral("ЗКЛ-150"));
    EXPECT_EQ(d->Position(), 0.3);
    EXPECT_EQ(m.Fire()->Devices()[0], d);
    EXPECT_EQ(m.Fire()->Devices()[1], far);
}

TEST(DeviceApply, EditingMovesTheDeviceToTheChosenPipeWithThePageValues)
{
    TPipeMine m;
    // The gate starts on pipe 0 at 0.5 with number 4; the form moves it to pipe 1 at 0.6 as number
    // 9.
    TGate* gate = m.Add<TGate>(0, 4, 0.5);
    TGateValues closed;
    closed.Closed = true;
    TDeviceFormState s = GateState(9, 0.6, 1);
    s.Page = &closed;
    EXPECT_EQ(ApplyDeviceState(*m.w, gate, s), gate);
    EXPECT_EQ(gate->Pipe(), m.Pipe(1));
    EXPECT_EQ(m.Fire()->Devices().Count(), 0);
    EXPECT_TRUE(gate->Closed());
    EXPECT_EQ(gate->Number(), 9);
    EXPECT_EQ(gate->Position(), 0.6);
}

TEST(DeviceApply, AKindThePipeCannotCarryIsRefused)
{
    TPipeMine m;
    auto* gas = new TGasPipe(m.w);
    gas->SetNumber(2);
    const int gasIndex = m.w->Pipes().IndexOf(gas);
    struct Case {
        int kind, pipe;
    };
    // A gate is placed on a gas pipe and a vacuum pump on pipe 0; each must throw and leave the
    // target pipe empty.
    for (const Case& c : {Case{dkGate, gasIndex}, Case{dkVacuumPump, 0}}) {
        SCOPED_TRACE(c.kind);
        TDeviceFormState s = GateState(5, 0.5, c.pipe);
        s.Kind = c.kind;
        EXPECT_THROW(ApplyDeviceState(*m.w, nullptr, s), EDeviceInputError);
        EXPECT_EQ(m.Pipe(c.pipe)->Devices().Count(), 0);
    }
}

TEST(DeviceApply, ADuplicateTakesEverythingThroughTheRecordAtTheStep)
{
    struct Case {
        int direction;
        double step, expected;
    };
    for (const Case& c : {Case{+1, 25, 0.75}, Case{-1, 25, 0.25}, Case{+1, 80, 1.0}, Case{-1, 80, 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.direction << " x " << c.step);
        // Working 7 of the pipe mine: 100 m across, 20 m up.
        TPipeMine m;
        TGate* source = m.Add<TGate>(0, 4, 0.5);
        source->SetClosed(true);
        source->SetModel(QStringLiteral("ЗКЛ-150"));
        source->SetPPZNumber(QStringLiteral("П-7"));
        const double length = m.w->Length();
        // The step is a percentage of the working's length, and the source sits at 0.5. For
        // example, +25 lands at 0.75 and -25 at 0.25, while 80 in either direction clamps to 1.0
        // or 0.0.
        TDevice* copy = DuplicateDevice(*source, c.direction, c.step * length / 100, 31);
        auto* gate = dynamic_cast<TGate*>(copy);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->Pipe(), m.Fire());
        EXPECT_TRUE(gate->Closed());
        EXPECT_EQ(gate->Model(), QStringLiteral("ЗКЛ-150"));
        EXPECT_EQ(gate->PPZNumber(), QStringLiteral("П-7"));
        EXPECT_EQ(gate->Number(), 31);
        EXPECT_NEAR(gate->Position(), c.expected, 1e-12);
        EXPECT_EQ(source->Number(), 4);
        EXPECT_EQ(m.Fire()->Devices().Count(), 2);
        // The pipe keeps its devices in position order, so a copy made backwards comes before the
        // source.
        EXPECT_EQ(m.Fire()->Devices()[c.direction < 0 ? 0 : 1], gate);
    }
}
