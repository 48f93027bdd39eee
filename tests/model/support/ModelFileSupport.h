/*
 * CopyDocument is the entry point. It fills the mine part through CopyMineFields, then the
 * document part, turning working pointers into indices in the mine's working list. CopyMineFields
 * walks seams, plan positions, nodes, workings and text blocks in list order. Each working's pipes
 * pass through CopyPipe, which calls CopyDevice for every device. Kind-specific fields are filled
 * only when a dynamic_cast or the device kind matches; the rest keep the oracle record's defaults.
 * ReadWholeFile and WriteWholeFile are thin QFile wrappers for tests that load or store whole
 * files.
 */
#pragma once
// Copies a document read by the program into the test-only description, so
// that it can be compared with what the oracle expects or written again by
// the oracle's own writer.
#include "tests/model/support/oracle_mine.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"

#include <QFile>

#include <unordered_map>

inline OraclePoint ToOracle(const TFloatPoint& p)
{
    return OraclePoint{p.X, p.Y};
}

inline OracleDevice CopyDevice(const TDevice* d)
{
    OracleDevice o;
    o.kind = std::uint8_t(d->GetKind());
    o.number = d->Number();
    o.position = d->Position();
    o.model = d->Model();
    o.ppzNumber = d->PPZNumber();
    o.labelOffset = ToOracle(d->LabelOffset());
    // The part caption is copied only when the device's part is a water pipe part; otherwise
    // partCaptionOffset and partCaptionFlip keep the fresh record's values.
    if (auto* part = dynamic_cast<const TWaterPipePart*>(d->PipePart())) {
        o.partCaptionOffset = ToOracle(part->CaptionOffset());
        o.partCaptionFlip = part->CaptionFlip();
    }
    // Each case static_casts to the class of its kind, so GetKind must match the object's real
    // class. Kinds reaching default carry only the common fields above.
    switch (d->GetKind()) {
    case dkPump: {
        auto* p = static_cast<const TPump*>(d);
        o.pump = OraclePump{p->Q1(), p->H1(), p->Q2(), p->H2(), p->A(), p->B(), p->Direction(),
                            p->Off(), p->ManometerBefore(), p->ManometerAfter()};
        break;
    }
    case dkReducer: {
        auto* r = static_cast<const TReducer*>(d);
        const TReducerCharacter& c = r->Character();
        o.reducer.hasCharacter = r->HasCharacter();
        o.reducer.character.model = c.Model();
        o.reducer.character.np = c.NP();
        o.reducer.character.nq = c.NQ();
        // The four tables are cleared first, so the copy replaces whatever a fresh OracleReducer
        // holds rather than appending to it.
        o.reducer.character.pin.clear();
        o.reducer.character.plock.clear();
        o.reducer.character.q.clear();
        o.reducer.character.pout.clear();
        // pout is flattened row by row. For NP 2 and NQ 3 it receives Pout(0,0), Pout(0,1),
        // Pout(0,2), Pout(1,0), Pout(1,1), Pout(1,2): six values. q is filled once with NQ values
        // in the loop below.
        for (int i = 0; i < c.NP(); ++i) {
            o.reducer.character.pin.push_back(c.Pin(i));
            o.reducer.character.plock.push_back(c.Plock(i));
            for (int j = 0; j < c.NQ(); ++j)
                o.reducer.character.pout.push_back(c.Pout(i, j));
        }
        for (int j = 0; j < c.NQ(); ++j)
            o.reducer.character.q.push_back(c.Q(j));
        o.reducer.lockPressure = r->LockPressure();
        o.reducer.off = r->Off();
        o.reducer.direction = r->Direction();
        o.reducer.manometerBefore = r->ManometerBefore();
        o.reducer.manometerAfter = r->ManometerAfter();
        break;
    }
    case dkGate:
        o.gateClosed = static_cast<const TGate*>(d)->Closed();
        break;
    case dkCrane: {
        auto* c = static_cast<const TCrane*>(d);
        o.crane = OracleCrane{c->ConsumptionOn(), c->Method(), c->WasherInstalled(),
                              c->WasherDiameter(), c->Manometer(), c->Flow(), c->WasherIndex()};
        break;
    }
    case dkJetBreakTank: {
        auto* t = static_cast<const TJetBreakTank*>(d);
        o.tank = OracleTank{t->BypassFeed(), t->AddPressure(), t->Volume(), t->FeedFlow(),
                            t->Manometer()};
        break;
    }
    case dkVacuumPump: {
        auto* p = static_cast<const TVacuumPump*>(d);
        o.vacuumPump = OracleVacuumPump{p->Q1(), p->P1(), p->P2(), p->Q2()};
        break;
    }
    case dkSlit:
        for (const TSlitParams* w : static_cast<const TSlit*>(d)->Params())
            o.wells.push_back(OracleWell{w->Length(), w->Diameter(), w->Flow(), w->Concentration(),
                                         w->Depression()});
        break;
    case dkConnection: {
        auto* c = static_cast<const TConnection*>(d);
        o.connection = OracleConnection{c->Temperature(), c->Flow(), c->Concentration()};
        break;
    }
    case dkFireMachine: {
        auto* f = static_cast<const TFireMachine*>(d);
        o.fireEngine = OracleFireEngine{f->AddPressure(), f->Manometer(), f->Volume()};
        break;
    }
    default:
        break;
    }
    return o;
}

inline OraclePipe CopyPipe(const TPipe* p)
{
    OraclePipe o;
    o.kind = p->Kind();
    o.diameter = p->Diameter();
    o.begin = p->Begin();
    o.end = p->End();
    o.wall = p->Wall();
    o.color = p->Color();
    // As for devices, the first part's caption is taken only from a water pipe part; other parts
    // leave the defaults.
    if (auto* part = dynamic_cast<const TWaterPipePart*>(p->FirstPart())) {
        o.firstPartCaptionOffset = ToOracle(part->CaptionOffset());
        o.firstPartCaptionFlip = part->CaptionFlip();
    }
    o.resistanceMode = p->ResistanceMode();
    o.oldPipes = p->OldPipes();
    o.fixedResistance = p->FixedResistance();
    o.projected = p->Projected();
    for (int i = 0; i < p->Devices().Count(); ++i)
        o.devices.push_back(CopyDevice(p->Devices()[i]));
    // Water and gas fields are filled only for the pipe class that matches the cast. A pipe
    // matching neither keeps the defaults of OraclePipe for both groups.
    if (auto* w = dynamic_cast<const TWaterPipe*>(p)) {
        o.present = w->Present();
        o.koefR = w->KoefR();
    }
    if (auto* g = dynamic_cast<const TGasPipe*>(p)) {
        o.gasNumber = g->Number();
        o.diameterType = g->DiameterType();
        o.temperature = g->Temperature();
        o.gasFlow = g->Flow();
        o.concentration = g->Concentration();
        o.fixedFlow = g->FixedFlow();
    }
    return o;
}

// Copies the first N column records in array order. from is indexed with int(i), so it must hold
// at least N records.
template <size_t N>
void CopyColumns(std::array<OracleColumn, N>& to, const TColumnArray& from)
{
    for (size_t i = 0; i < N; ++i)
        to[i] = OracleColumn{from[int(i)].Param, from[int(i)].Width, from[int(i)].Visible};
}

// The fields the mine stream holds, into m (its document part is left as it is).
inline void CopyMineFields(const TMine& mine, OracleMine& m)
{
    m.id = mine.Id();
    m.name = mine.Name();
    m.description = mine.Description();
    m.centralX = mine.CentralX();
    m.centralY = mine.CentralY();
    m.centralZ = mine.CentralZ();
    // The lists are cleared so that filling an m that already holds data does not append
    // duplicates. The document part of m is left untouched.
    m.seams.clear();
    m.plfPositions.clear();
    m.nodes.clear();
    m.workings.clear();
    m.textBlocks.clear();
    // Seams and plan positions share this copier; extra is set only when the layer is a plan
    // position.
    auto group = [](const TCustomLayer* l) {
        OracleLayer o;
        o.visible = l->Visible();
        o.name = l->Name();
        o.color = l->Color();
        if (auto* p = dynamic_cast<const TPLFPosition*>(l))
            o.extra = p->Extra();
        return o;
    };
    for (const TMineObject* o : mine.Layers())
        m.seams.push_back(group(static_cast<const TCustomLayer*>(o)));
    for (const TMineObject* o : mine.PLFPositions())
        m.plfPositions.push_back(group(static_cast<const TCustomLayer*>(o)));
    // Nodes go out in the mine's list order, which OracleCompare later matches index by index.
    for (const TMineObject* o : mine.Uzels()) {
        const auto* u = static_cast<const TUzel*>(o);
        OracleNode n;
        n.number = u->Number();
        n.x = u->GetX();
        n.y = u->GetY();
        n.z = u->GetZ();
        n.x2d = u->GetX2D();
        n.y2d = u->GetY2D();
        n.surface = u->Surface();
        n.movedOnSchema = u->MovedOnSchema();
        n.labelHidden = u->LabelHidden();
        n.numberLabelOffset = ToOracle(u->NumberLabelOffset());
        n.resultLabelOffset = ToOracle(u->ResultLabelOffset());
        n.resultShown = u->ResultShown();
        m.nodes.push_back(n);
    }
    for (const TMineObject* o : mine.Branches()) {
        const auto* b = static_cast<const TBranch*>(o);
        OracleWorking w;
        w.number = b->Number();
        w.beginNumber = b->BeginNumber();
        w.endNumber = b->EndNumber();
        w.layerIndex = b->LayerIndex();
        w.airFlow = b->AirFlow();
        w.resultShown = b->ResultShown();
        w.labelHidden = b->LabelHidden();
        w.numberLabelOffset = ToOracle(b->NumberLabelOffset());
        w.labelAuto = b->LabelAuto();
        w.plfIndex = b->PLFIndex();
        w.remark = b->Remark();
        // Pipes and their devices keep their stored order; nothing is sorted here.
        for (int p = 0; p < b->Pipes().Count(); ++p)
            w.pipes.push_back(CopyPipe(b->Pipes()[p]));
        m.workings.push_back(w);
    }
    for (int i = 0; i < mine.TextBlocks().Count(); ++i) {
        const TTextBlock2D* t = mine.TextBlocks()[i];
        m.textBlocks.push_back(OracleTextBlock{t->X(), t->Y(), t->Text(), t->BackColor(),
                                               t->FrameColor(), t->Transparent(), t->NoFrame(),
                                               t->Angle(), t->Font().Name, t->Font().Size,
                                               t->Font().Style, t->Font().Color});
    }
}

inline OracleMine CopyDocument(const TDocumentState& doc)
{
    const TMine& mine = doc.Mine();
    OracleMine m;
    CopyMineFields(mine, m);
    // index maps each working to its position in mine.Branches(). It is built before the draw list
    // is read so every lookup below can find it. schemaOrder receives each working's Order in the
    // same list order.
    std::unordered_map<const TMineObject*, int> index;
    for (int i = 0; i < mine.Branches().Count(); ++i) {
        const TBranch* b = mine.Branches()[i];
        index.emplace(b, i);
        m.document.schemaOrder.push_back(b->Order());
    }
    OracleDocument& d = m.document;
    CopyColumns(d.nodeColumns, doc.UzelCols);
    CopyColumns(d.workingColumns, doc.BranchCols);
    CopyColumns(d.resultColumns, doc.HydroBranchCols);
    d.branchColorMode = std::uint8_t(doc.BranchColorMode());
    d.dummyZ = doc.DummyZ();
    d.fileOnlyByte = doc.FileOnlyByte;
    d.useProjectedPipes = doc.UseProjectedPipes();
    // Each draw-list entry becomes the index of its working, or -1 when it is not in the mine's
    // working list. For example, workings w0, w1, w2 with draw list [w2, w0] give [2, 0].
    for (const TMineObject* b : doc.SchemaBranches()) {
        const auto it = index.find(b);
        d.schemaDrawList.push_back(it == index.end() ? -1 : it->second);
    }
    d.schemaOffsetX = doc.SchemaOffsetX();
    d.schemaOffsetY = doc.SchemaOffsetY();
    return m;
}

inline QByteArray ReadWholeFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncate drops any old content. The result is true only when the open succeeds and write
    // reports every byte written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
