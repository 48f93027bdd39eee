// Pipe and device records of every format version, checked against the
// independent writer of tests/model/support/oracle_*.cpp.
#include "tests/model/support/PipeTestSupport.h"

#include "tests/model/support/oracle_mine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Copies the point's two coordinates into the oracle's plain point.
OraclePoint ToOracle(const TFloatPoint& p) { return OraclePoint{p.X, p.Y}; }

// Gathers every field the device exposes into the oracle's record, so that OracleCompare can check
// the model field by field against the independent writer.
OracleDevice ToOracle(const TDevice* d, std::uint8_t pipeKind)
{
    OracleDevice o;
    o.kind = std::uint8_t(d->GetKind());
    o.number = d->Number();
    o.position = d->Position();
    o.model = d->Model();
    o.ppzNumber = d->PPZNumber();
    o.labelOffset = ToOracle(d->LabelOffset());
    // The part's caption offset and flip are taken only on fire pipes, and only when the device's
    // part is a TWaterPipePart. Otherwise those oracle fields keep their defaults.
    if (pipeKind == pkFire)
        if (auto* part = dynamic_cast<const TWaterPipePart*>(d->PipePart())) {
            o.partCaptionOffset = ToOracle(part->CaptionOffset());
            o.partCaptionFlip = part->CaptionFlip();
        }
    // At most one type-specific block fills in. A device matching none of these casts, such as
    // TNumberDev, contributes only the common fields.
    if (auto* p = dynamic_cast<const TPump*>(d)) {
        o.pump = OraclePump{p->Q1(), p->H1(), p->Q2(), p->H2(), p->A(), p->B(), p->Direction(),
                            p->Off(), p->ManometerBefore(), p->ManometerAfter()};
    } else if (auto* r = dynamic_cast<const TReducer*>(d)) {
        const TReducerCharacter& c = r->Character();
        OracleReducerCharacter oc;
        oc.model = c.Model();
        oc.np = c.NP();
        oc.nq = c.NQ();
        // The lists are emptied first so that they end up holding only values read from the
        // characteristic.
        oc.pin.clear();
        oc.plock.clear();
        oc.q.clear();
        oc.pout.clear();
        // pout is flattened row by row. With NP 3 and NQ 2 it holds Pout(0,0), Pout(0,1),
        // Pout(1,0) and so on, so entry (i, j) sits at i*NQ+j.
        for (int i = 0; i < c.NP(); ++i) {
            oc.pin.push_back(c.Pin(i));
            oc.plock.push_back(c.Plock(i));
            for (int j = 0; j < c.NQ(); ++j)
                oc.pout.push_back(c.Pout(i, j));
        }
        for (int j = 0; j < c.NQ(); ++j)
            oc.q.push_back(c.Q(j));
        o.reducer = OracleReducer{r->HasCharacter(), oc,
                                  r->LockPressure(), r->Off(),
                                  r->Direction(),    r->ManometerBefore(),
                                  r->ManometerAfter()};
    } else if (auto* g = dynamic_cast<const TGate*>(d)) {
        o.gateClosed = g->Closed();
    } else if (auto* c = dynamic_cast<const TCrane*>(d)) {
        o.crane = OracleCrane{c->ConsumptionOn(), c->Method(), c->WasherInstalled(),
                              c->WasherDiameter(), c->Manometer(), c->Flow(), c->WasherIndex()};
    } else if (auto* t = dynamic_cast<const TJetBreakTank*>(d)) {
        o.tank = OracleTank{t->BypassFeed(), t->AddPressure(), t->Volume(), t->FeedFlow(),
                            t->Manometer()};
    } else if (auto* v = dynamic_cast<const TVacuumPump*>(d)) {
        o.vacuumPump = OracleVacuumPump{v->Q1(), v->P1(), v->P2(), v->Q2()};
    } else if (auto* s = dynamic_cast<const TSlit*>(d)) {
        for (const TSlitParams* w : s->Params())
            o.wells.push_back(OracleWell{w->Length(), w->Diameter(), w->Flow(), w->Concentration(),
                                         w->Depression()});
    } else if (auto* n = dynamic_cast<const TConnection*>(d)) {
        o.connection = OracleConnection{n->Temperature(), n->Flow(), n->Concentration()};
    } else if (auto* e = dynamic_cast<const TFireMachine*>(d)) {
        o.fireEngine = OracleFireEngine{e->AddPressure(), e->Manometer(), e->Volume()};
    }
    return o;
}

OraclePipe ToOracle(const TPipe* p)
{
    OraclePipe o;
    o.kind = p->Kind();
    o.diameter = p->Diameter();
    o.begin = p->Begin();
    o.end = p->End();
    o.wall = p->Wall();
    o.color = p->Color();
    // Only fire pipes carry a first-part caption. The static_cast assumes that the first part of a
    // fire pipe is a TWaterPipePart.
    if (p->Kind() == pkFire) {
        auto* part = static_cast<const TWaterPipePart*>(p->FirstPart());
        o.firstPartCaptionOffset = ToOracle(part->CaptionOffset());
        o.firstPartCaptionFlip = part->CaptionFlip();
    }
    o.resistanceMode = p->ResistanceMode();
    o.oldPipes = p->OldPipes();
    o.fixedResistance = p->FixedResistance();
    o.projected = p->Projected();
    // Devices are converted in the pipe's own order, so a reordering on read counts as a
    // difference.
    for (TMineObject* d : p->Devices())
        o.devices.push_back(ToOracle(static_cast<const TDevice*>(d), p->Kind()));
    if (auto* w = dynamic_cast<const TWaterPipe*>(p)) {
        o.present = w->Present();
        o.koefR = w->KoefR();
    } else if (auto* g = dynamic_cast<const TGasPipe*>(p)) {
        o.gasNumber = g->Number();
        o.diameterType = g->DiameterType();
        o.temperature = g->Temperature();
        o.gasFlow = g->Flow();
        o.concentration = g->Concentration();
        o.fixedFlow = g->FixedFlow();
    }
    return o;
}

// Holds one oracle-written body together with the offset and size of its mine stream, so the
// stream can be read on its own or replaced in place.
struct TOracleBody {
    QByteArray body;
    OracleLayout layout;
    qsizetype mineAt = 0;
    qsizetype mineSize = 0;

    // Throws logic_error unless the layout has exactly one span named mine.
    TOracleBody(const OracleMine& mine, int version)
    {
        body = OracleWriteBody(mine, version, &layout);
        const auto spans = layout.Find(QStringLiteral("mine"));
        if (spans.size() != 1)
            throw std::logic_error("one mine stream expected");
        mineAt = spans[0]->offset;
        mineSize = spans[0]->size;
    }
    QByteArray Mine() const { return body.mid(mineAt, mineSize); }
    // The first span of the kind (a device tail, a pipe record ...).
    qsizetype At(const QString& kind, int n = 0) const { return layout.Find(kind).at(n)->offset; }
    // The reader is bounded to the mine span. Read also requires the reader to stop exactly at the
    // span's end, so both a short read and an overrun fail.
    std::unique_ptr<TMine> Read(int version) const
    {
        auto mine = std::make_unique<TMine>();
        TByteReader r(body, mineAt, mineAt + mineSize);
        mine->LoadFromStream(r, version);
        if (r.Position() != mineAt + mineSize)
            throw std::logic_error("mine stream not read to its end");
        return mine;
    }
};

// The actual pipes in the expected document, so that only they compare.
QStringList ComparePipes(const OracleMine& expected, const TMine& mine)
{
    // Starting from a copy of expected keeps everything but the pipes equal. OracleCompare then
    // reports only pipe differences.
    OracleMine actual = expected;
    // When the working counts differ, a single message is returned and no pipes are compared.
    if (actual.workings.size() != std::size_t(mine.Branches().Count()))
        return {QStringLiteral("working count %1").arg(mine.Branches().Count())};
    for (int i = 0; i < mine.Branches().Count(); ++i) {
        auto& pipes = actual.workings[std::size_t(i)].pipes;
        pipes.clear();
        for (const TPipe* p : mine.Branches()[i]->Pipes())
            pipes.push_back(ToOracle(p));
    }
    return OracleCompare(expected, actual);
}

// Searches device lists 0 to 3 in order and returns the first device with this number, or nullptr
// when no device has it.
TDevice* DeviceNumbered(const TMine& mine, int number)
{
    for (int k = 0; k < 4; ++k)
        for (TMineObject* o : mine.DeviceLists(k))
            if (o->Number() == number)
                return static_cast<TDevice*>(o);
    return nullptr;
}

} // namespace

// For every version from 0 to kOracleVersionCount minus 1, the oracle writes the rich mine, the
// model reads it, and the pipes must match what the oracle predicts a read of that version yields.
// An exception becomes a failure, and the loop goes on to the next version.
TEST(DeviceRecords, EveryVersionReadsAsTheIndependentWriterExpects)
{
    const OracleMine rich = MakeRichOracleMine();
    for (int v = 0; v < kOracleVersionCount; ++v) {
        SCOPED_TRACE(v);
        try {
            const TOracleBody file(rich, v);
            const auto mine = file.Read(v);
            const QStringList diff = ComparePipes(OracleExpectedAfterRead(rich, v), *mine);
            EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(DeviceRecords, Versions16And17WriteWhatTheIndependentWriterWrites)
{
    const OracleMine rich = MakeRichOracleMine();
    const TOracleBody v17(rich, 17);
    // The mine is read once from version 17 and then saved at both 16 and 17.
    const auto mine = v17.Read(17);
    for (int v : {16, 17}) {
        SCOPED_TRACE(v);
        const TOracleBody expected(rich, v);
        QByteArray actual = expected.body;
        // The model's mine stream replaces the oracle's inside an otherwise oracle-written body.
        // OracleFirstDifference returning an empty string means the two bodies are identical.
        actual.replace(expected.mineAt, expected.mineSize, SaveMine(*mine, v));
        EXPECT_EQ(OracleFirstDifference(expected.body, actual, expected.layout), QString());
        // And back: the same devices, fire engines only in 17.
        const auto again = LoadMine(SaveMine(*mine, v), v);
        const QStringList diff = ComparePipes(OracleExpectedAfterRead(rich, v), *again);
        EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(DeviceRecords, ReducerOfVersion12ChoosesItsLayoutByTheFirstByte)
{
    const OracleMine rich = MakeRichOracleMine();
    const TOracleBody file(rich, 12);
    // Reducer 202 carries a characteristic (first byte 0), 221 does not (1).
    {
        const auto mine = file.Read(12);
        // Devices 202 and 221 come from MakeRichOracleMine. The layout difference between them is
        // decided by the first byte of each reducer tail.
        auto* with = dynamic_cast<TReducer*>(DeviceNumbered(*mine, 202));
        auto* without = dynamic_cast<TReducer*>(DeviceNumbered(*mine, 221));
        ASSERT_TRUE(with && without);
        EXPECT_TRUE(with->HasCharacter());
        EXPECT_EQ(with->Character().NP(), 3);
        EXPECT_EQ(with->LockPressure(), 14.5);
        EXPECT_TRUE(with->Off());
        EXPECT_EQ(with->Direction(), 1);
        EXPECT_FALSE(without->HasCharacter());
        EXPECT_EQ(without->Character().NP(), 2); // the defaults
        EXPECT_EQ(without->LockPressure(), 0);   // not in the old block
        EXPECT_TRUE(without->Off());             // its byte 14
        EXPECT_EQ(without->Direction(), 1);      // its byte 5
    }
    // Any first byte other than 1 means a characteristic follows.
    QByteArray body = file.body;
    // This is the first reducer tail in the layout, which belongs to reducer 202, whose first byte
    // is zero.
    const qsizetype tail = file.At(QStringLiteral("reducer-tail"));
    ASSERT_EQ(body[tail], '\0');
    body[tail] = 2;
    // Only one byte changes in place, so the copied layout offsets stay valid for the patched
    // body.
    TOracleBody patched = file;
    patched.body = body;
    const auto mine = patched.Read(12);
    auto* with = dynamic_cast<TReducer*>(DeviceNumbered(*mine, 202));
    EXPECT_TRUE(with->HasCharacter());
    // The model name shows that the characteristic was still read in full after the patched byte.
    EXPECT_EQ(with->Character().Model(), QStringLiteral("РД-25М"));
}

TEST(DeviceRecords, CraneFlowAndItsSixteenBitCopy)
{
    // Written: the low 16 bits of the truncated flow.
    EXPECT_EQ(TCrane::FlowCopyOf(70000.9), 4464);
    EXPECT_EQ(TCrane::FlowCopyOf(-1.5), 65535);
    EXPECT_EQ(TCrane::FlowCopyOf(12.99), 12);
    EXPECT_EQ(TCrane::FlowCopyOf(std::nan("")), 0);

    TPipeMine m;
    auto* crane = m.Add<TCrane>(1, 5, 0.5);
    crane->SetFlow(70000.9);
    TByteWriter w;
    crane->SaveToStream(w);
    // SaveToStream stores the 16-bit copy, which FlowCopy then reports.
    EXPECT_EQ(crane->FlowCopy(), 4464);
    // A newer file keeps its own flow when it is not zero.
    const auto copy = LoadMine(SaveMine(m.mine, 17), 17);
    EXPECT_EQ(static_cast<TCrane*>(DeviceNumbered(*copy, 5))->Flow(), 70000.9);

    // Version 13: a zero flow takes the copy.
    OracleMine rich = MakeRichOracleMine();
    rich.workings[0].pipes[0].devices[3].crane.flow = 0; // crane 204
    // With the crane's flow zeroed, its stored copy is the only source of a flow at version 13.
    const TOracleBody file(rich, 13);
    QByteArray body = file.body;
    const qsizetype tail = file.At(QStringLiteral("crane-tail"));
    // Writing 7 at byte 2 of the crane tail makes the flow read back as 7.0, so that byte feeds
    // the copy the reader falls back on.
    body[tail + 2] = 7;
    TOracleBody patched = file;
    patched.body = body;
    EXPECT_EQ(static_cast<TCrane*>(DeviceNumbered(*patched.Read(13), 204))->Flow(), 7.0);

    // Version 10: the 16-bit flow and the washer fields.
    rich.workings[0].pipes[0].devices[3].crane.flow = 12;
    // A version 10 body read back: the flow comes through as 12 and the washer fields are filled,
    // while the manometer stays 0.
    const auto old = TOracleBody(rich, 10).Read(10);
    auto* c10 = static_cast<TCrane*>(DeviceNumbered(*old, 204));
    EXPECT_EQ(c10->Flow(), 12.0);
    EXPECT_TRUE(c10->WasherInstalled());
    EXPECT_EQ(c10->WasherDiameter(), 7.5);
    EXPECT_EQ(c10->Manometer(), 0);
}

TEST(DeviceRecords, TailSizes)
{
    TPipeMine m;
    auto* gas = new TGasPipe(m.w);
    const auto tail = [](const TDevice* d) {
        TByteWriter w;
        d->SaveToStream(w);
        // Subtracts the 44 bytes (4+8+4+4+24) of the common record with empty strings. What
        // remains is the type-specific tail.
        return w.Size() - (4 + 8 + 4 + 4 + 24); // after a common record with empty strings
    };
    auto* slit = new TSlit(m.w, gas);
    for (int i = 0; i < 3; ++i)
        new TSlitParams(slit);
    auto* red = new TReducer(m.w, m.Pipe(1));
    EXPECT_EQ(tail(new TPump(m.w, m.Pipe(1))), 100);
    // A leading byte plus 76 bytes. Once the reducer has a characteristic, the characteristic's
    // own version 17 record is added to that size.
    EXPECT_EQ(tail(red), 1 + 76);
    red->SetHasCharacter(true);
    TByteWriter cw;
    red->Character().SaveToStream(cw, 17);
    EXPECT_EQ(tail(red), 1 + cw.Size() + 76);
    EXPECT_EQ(tail(new TGate(m.w, m.Pipe(1))), 1);
    EXPECT_EQ(tail(new TCrane(m.w, m.Pipe(1))), 79);
    EXPECT_EQ(tail(new TJetBreakTank(m.w, m.Pipe(1))), 40);
    EXPECT_EQ(tail(new TVacuumPump(m.w, gas)), 8);
    // 4 bytes plus 10 per well: with three wells that is 34.
    EXPECT_EQ(tail(slit), 4 + 3 * 10);
    EXPECT_EQ(tail(new TConnection(m.w, gas)), 24);
    EXPECT_EQ(tail(new TNumberDev(m.w, gas)), 0);
    EXPECT_EQ(tail(new TFireMachine(m.w, m.Pipe(1))), 24);

    // The vacuum pump writes its pressure of point 1 first.
    auto* vac = new TVacuumPump(m.w, gas);
    vac->SetP1(700);
    vac->SetQ1(5);
    TByteWriter w;
    vac->SaveToStream(w);
    TByteReader r(w.Data());
    // The last 8 bytes of a vacuum pump record are read as 16-bit values, P1 first and then Q1.
    r.Seek(w.Size() - 8);
    EXPECT_EQ(r.ReadI16(), 700);
    EXPECT_EQ(r.ReadI16(), 5);
}
