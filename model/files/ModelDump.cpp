/*
 * Turns a document state into a plain-text dump with one line per item. The order is: format
 * version, the three column sets, view settings, the mine with its seams, plan positions, nodes,
 * workings with their pipes and each pipe's devices, text blocks, and last the schema draw list
 * and offset. Every line names its item by a path of list indices such as working[1].pipe[0].
 * Measured values mostly go through Num, colors through Hex, offsets through Pt and strings
 * through Quoted. Two maps built in DumpDocument tie the schema list and the mine's working list
 * together in both directions, giving each working's schemaIndex and the draw list of mine
 * indices.
 */
#include "model/files/ModelDump.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"

#include <QStringList>

#include <unordered_map>

namespace {

// Exact and locale-free.
QString Num(double x) { return QString::number(x, 'g', 17); }
// Nine significant digits bring every float back to the same value when read, as 17 do for a
// double.
QString Num(float x) { return QString::number(double(x), 'g', 9); }
// Eight zero-padded lowercase hex digits: 255 gives 0x000000ff.
QString Hex(std::uint32_t x) { return QStringLiteral("0x%1").arg(x, 8, 16, QLatin1Char('0')); }
// A point as "(X,Y)" with exact numbers, for example "(1.5,-2)".
QString Pt(const TFloatPoint& p) { return QStringLiteral("(%1,%2)").arg(Num(p.X), Num(p.Y)); }

// Wraps a string in double quotes with C-style escapes, so every item stays on one line: a"b
// followed by a line break comes out as "a\"b\n". Other control characters below 0x20 become \x
// and two hex digits, as \x01. Anything from 0x20 up, non-ASCII included, is kept as it is.
QString Quoted(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Collects the dump. Each Add ends its line with a line break, so the finished text ends with one.
class TLines {
public:
    QString text;
    void Add(const QString& line)
    {
        text += line;
        text += QLatin1Char('\n');
    }
};

// Exact numbers joined by commas without spaces; an empty vector gives an empty string.
QString Values(const std::vector<double>& v)
{
    QStringList parts;
    for (double x : v)
        parts << Num(x);
    return parts.join(QLatin1Char(','));
}

// One line per column, numbered from 0 under the given set name, as "columns.node[0] param=…
// width=… visible=…".
void DumpColumns(TLines& out, const char* name, const TColumnArray& cols)
{
    for (int i = 0; i < cols.Count(); ++i)
        out.Add(QStringLiteral("columns.%1[%2] param=%3 width=%4 visible=%5")
                    .arg(QLatin1String(name))
                    .arg(i)
                    .arg(cols[i].Param)
                    .arg(cols[i].Width)
                    .arg(cols[i].Visible));
}

// The kind-specific fields that follow a device's common ones, each led by a space. The casts rely
// on GetKind naming the device's class. Kinds without extra fields, dkNumberDev among them, and
// any kind not listed give an empty string.
QString DeviceTail(const TDevice* d)
{
    switch (d->GetKind()) {
    case dkPump: {
        auto* p = static_cast<const TPump*>(d);
        return QStringLiteral(" q1=%1 h1=%2 q2=%3 h2=%4 a=%5 b=%6 direction=%7 off=%8 "
                              "manometers=%9,%10")
            .arg(Num(p->Q1()), Num(p->H1()), Num(p->Q2()), Num(p->H2()), Num(p->A()), Num(p->B()))
            .arg(p->Direction())
            .arg(int(p->Off()))
            .arg(Num(p->ManometerBefore()), Num(p->ManometerAfter()));
    }
    case dkReducer: {
        auto* r = static_cast<const TReducer*>(d);
        const TReducerCharacter& c = r->Character();
        // NP pressure rows and NQ flow columns. pin and plock get one value per row, q one per
        // column, and pout the whole table row by row. With NP = 2 and NQ = 3, pout lists (0,0),
        // (0,1), (0,2), (1,0), (1,1), (1,2).
        std::vector<double> pin, plock, q, pout;
        for (int i = 0; i < c.NP(); ++i) {
            pin.push_back(c.Pin(i));
            plock.push_back(c.Plock(i));
            for (int j = 0; j < c.NQ(); ++j)
                pout.push_back(c.Pout(i, j));
        }
        for (int j = 0; j < c.NQ(); ++j)
            q.push_back(c.Q(j));
        return QStringLiteral(" hasCharacter=%1 lockPressure=%2 off=%3 direction=%4 "
                              "manometers=%5,%6 character.model=%7 np=%8 nq=%9")
                   .arg(int(r->HasCharacter()))
                   .arg(Num(r->LockPressure()))
                   .arg(int(r->Off()))
                   .arg(r->Direction())
                   .arg(Num(r->ManometerBefore()), Num(r->ManometerAfter()), Quoted(c.Model()))
                   .arg(c.NP())
                   .arg(c.NQ()) +
               QStringLiteral(" pin=%1 plock=%2 q=%3 pout=%4")
                   .arg(Values(pin), Values(plock), Values(q), Values(pout));
    }
    case dkGate:
        return QStringLiteral(" closed=%1").arg(int(static_cast<const TGate*>(d)->Closed()));
    case dkCrane: {
        auto* c = static_cast<const TCrane*>(d);
        return QStringLiteral(" consumptionOn=%1 method=%2 washerInstalled=%3 washerDiameter=%4 "
                              "manometer=%5 flow=%6 washerIndex=%7")
            .arg(int(c->ConsumptionOn()))
            .arg(c->Method())
            .arg(int(c->WasherInstalled()))
            .arg(Num(c->WasherDiameter()), Num(c->Manometer()), Num(c->Flow()))
            .arg(c->WasherIndex());
    }
    case dkJetBreakTank: {
        auto* t = static_cast<const TJetBreakTank*>(d);
        return QStringLiteral(" bypassFeed=%1 addPressure=%2 volume=%3 feedFlow=%4 manometer=%5")
            .arg(int(t->BypassFeed()))
            .arg(Num(t->AddPressure()), Num(t->Volume()), Num(t->FeedFlow()), Num(t->Manometer()));
    }
    case dkVacuumPump: {
        auto* p = static_cast<const TVacuumPump*>(d);
        return QStringLiteral(" q1=%1 p1=%2 p2=%3 q2=%4").arg(p->Q1()).arg(p->P1()).arg(p->P2()).arg(p->Q2());
    }
    case dkSlit: {
        auto* s = static_cast<const TSlit*>(d);
        // The count, then one parenthesised group of five values per parameter set, in list order.
        QString t = QStringLiteral(" wells=%1").arg(s->ParamCount());
        for (const TSlitParams* w : s->Params())
            t += QStringLiteral(" (%1,%2,%3,%4,%5)")
                     .arg(w->Length())
                     .arg(w->Diameter())
                     .arg(w->Flow())
                     .arg(w->Concentration())
                     .arg(w->Depression());
        return t;
    }
    case dkConnection: {
        auto* c = static_cast<const TConnection*>(d);
        return QStringLiteral(" temperature=%1 flow=%2 concentration=%3")
            .arg(Num(c->Temperature()), Num(c->Flow()), Num(c->Concentration()));
    }
    case dkFireMachine: {
        auto* f = static_cast<const TFireMachine*>(d);
        return QStringLiteral(" addPressure=%1 manometer=%2 volume=%3")
            .arg(Num(f->AddPressure()), Num(f->Manometer()), Num(f->Volume()));
    }
    case dkNumberDev:
        return QString();
    }
    return QString();
}

// Only a water pipe part has a caption offset and flip. Any other part, or a null one, adds
// nothing, since dynamic_cast gives null for both.
QString Caption(const TPipePart* part)
{
    auto* w = dynamic_cast<const TWaterPipePart*>(part);
    if (!w)
        return QString();
    return QStringLiteral(" caption=%1 flip=%2").arg(Pt(w->CaptionOffset())).arg(w->CaptionFlip());
}

// Writes the pipe's line, then one line per device under the pipe's path, such as
// "working[2].pipe[0].device[1]". Fields of the water- and gas-pipe classes are appended only when
// the pipe's dynamic type is one of them.
void DumpPipe(TLines& out, const QString& path, const TPipe* p)
{
    QString line = QStringLiteral("%1 kind=%2 diameter=%3 begin=%4 end=%5 wall=%6 color=%7")
                       .arg(path)
                       .arg(p->Kind())
                       .arg(p->Diameter())
                       .arg(Num(p->Begin()), Num(p->End()))
                       .arg(p->Wall())
                       .arg(Hex(p->Color()));
    // Only fire pipes show a caption, taken from the pipe's first part.
    if (p->Kind() == pkFire)
        line += Caption(p->FirstPart());
    line += QStringLiteral(" resistanceMode=%1 oldPipes=%2 fixedResistance=%3 projected=%4")
                .arg(p->ResistanceMode())
                .arg(int(p->OldPipes()))
                .arg(Num(p->FixedResistance()))
                .arg(int(p->Projected()));
    if (auto* w = dynamic_cast<const TWaterPipe*>(p))
        line += QStringLiteral(" present=%1 koefR=%2").arg(int(w->Present())).arg(Num(w->KoefR()));
    if (auto* g = dynamic_cast<const TGasPipe*>(p))
        line += QStringLiteral(" number=%1 diameterType=%2 temperature=%3 flow=%4 concentration=%5 "
                               "fixedFlow=%6")
                    .arg(g->Number())
                    .arg(g->DiameterType())
                    .arg(Num(g->Temperature()), Num(g->Flow()), Num(g->Concentration()))
                    .arg(int(g->FixedFlow()));
    out.Add(line);
    const TDeviceList& devices = p->Devices();
    for (int i = 0; i < devices.Count(); ++i) {
        const TDevice* d = devices[i];
        QString dl = QStringLiteral("%1.device[%2] kind=%3 number=%4 position=%5 model=%6 ppz=%7 "
                                    "label=%8")
                         .arg(path)
                         .arg(i)
                         .arg(d->GetKind())
                         .arg(d->Number())
                         .arg(Num(d->Position()), Quoted(d->Model()), Quoted(d->PPZNumber()),
                              Pt(d->LabelOffset()));
        // A device on a fire pipe shows the caption of its own pipe part.
        if (p->Kind() == pkFire)
            dl += Caption(d->PipePart());
        out.Add(dl + DeviceTail(d));
    }
}

} // namespace

// Sections follow a fixed order, and within each section the objects keep their list order, so
// dumps of equal documents match line for line.
QString DumpDocument(const TDocumentState& doc)
{
    TLines out;
    const TMine& mine = doc.Mine();
    out.Add(QStringLiteral("format %1").arg(FormatVersionText(doc.FormatVersion())));
    DumpColumns(out, "node", doc.UzelCols);
    DumpColumns(out, "working", doc.BranchCols);
    DumpColumns(out, "result", doc.HydroBranchCols);
    out.Add(QStringLiteral("view branchColorMode=%1 dummyZ=%2 fileOnlyByte=%3 useProjectedPipes=%4")
                .arg(int(doc.BranchColorMode()))
                .arg(doc.DummyZ())
                .arg(doc.FileOnlyByte)
                .arg(doc.UseProjectedPipes()));
    out.Add(QStringLiteral("mine id=%1 name=%2 description=%3 central=%4,%5,%6")
                .arg(mine.Id().toString(QUuid::WithBraces), Quoted(mine.Name()),
                     Quoted(mine.Description()))
                .arg(mine.CentralX())
                .arg(mine.CentralY())
                .arg(mine.CentralZ()));
    // Seams are numbered by list position, which is the index a working's layer field refers to.
    for (int i = 0; i < mine.Layers().Count(); ++i) {
        const TLayer* l = mine.Layers()[i];
        out.Add(QStringLiteral("seam[%1] visible=%2 name=%3 color=%4")
                    .arg(i)
                    .arg(int(l->Visible()))
                    .arg(Quoted(l->Name()), Hex(l->Color())));
    }
    // Plan positions are numbered the same way, matching a working's planPosition.
    for (int i = 0; i < mine.PLFPositions().Count(); ++i) {
        const TPLFPosition* l = mine.PLFPositions()[i];
        out.Add(QStringLiteral("planPosition[%1] visible=%2 name=%3 color=%4 extra=%5")
                    .arg(i)
                    .arg(int(l->Visible()))
                    .arg(Quoted(l->Name()), Hex(l->Color()))
                    .arg(l->Extra()));
    }
    // Nodes carry both their 3D coordinates and their 2D schema position.
    for (int i = 0; i < mine.Uzels().Count(); ++i) {
        const TUzel* u = mine.Uzels()[i];
        out.Add(QStringLiteral("node[%1] number=%2 x=%3 y=%4 z=%5 x2d=%6 y2d=%7 surface=%8 "
                               "movedOnSchema=%9")
                    .arg(i)
                    .arg(u->Number())
                    .arg(Num(u->GetX()), Num(u->GetY()), Num(u->GetZ()), Num(u->GetX2D()),
                         Num(u->GetY2D()))
                    .arg(int(u->Surface()))
                    .arg(int(u->MovedOnSchema())) +
                QStringLiteral(" labelHidden=%1 numberLabel=%2 resultLabel=%3 resultShown=%4")
                    .arg(u->LabelHidden())
                    .arg(Pt(u->NumberLabelOffset()), Pt(u->ResultLabelOffset()))
                    .arg(int(u->ResultShown())));
    }
    // Index of each working's first place in the draw list, as a file keeps it.
    std::unordered_map<const TMineObject*, int> place;
    const TInfoBranchList& schema = doc.SchemaBranches();
    // emplace leaves an existing key alone, so a working listed twice keeps its first index. For a
    // draw list B, A, B, place holds B at 0 and A at 1.
    for (int i = 0; i < schema.Count(); ++i)
        place.emplace(schema.Raw()[size_t(i)], i);
    // The position of each working in the mine's list, used to write the draw list below.
    std::unordered_map<const TMineObject*, int> workingIndex;
    for (int i = 0; i < mine.Branches().Count(); ++i) {
        const TBranch* b = mine.Branches()[i];
        workingIndex.emplace(b, i);
        // A working that is not on the schema gets schemaIndex -1.
        const auto it = place.find(b);
        const QString path = QStringLiteral("working[%1]").arg(i);
        out.Add(QStringLiteral("%1 number=%2 begin=%3 end=%4 layer=%5 airFlow=%6 resultShown=%7 "
                               "labelHidden=%8 numberLabel=%9")
                    .arg(path)
                    .arg(b->Number())
                    .arg(b->BeginNumber())
                    .arg(b->EndNumber())
                    .arg(b->LayerIndex())
                    .arg(Num(b->AirFlow()))
                    .arg(int(b->ResultShown()))
                    .arg(b->LabelHidden())
                    .arg(Pt(b->NumberLabelOffset())) +
                QStringLiteral(" labelAuto=%1 planPosition=%2 schemaIndex=%3 remark=%4")
                    .arg(int(b->LabelAuto()))
                    .arg(b->PLFIndex())
                    .arg(it == place.end() ? -1 : it->second)
                    .arg(Quoted(b->Remark())));
        // Each pipe's path extends the working's, as working[2].pipe[0].
        for (int p = 0; p < b->Pipes().Count(); ++p)
            DumpPipe(out, QStringLiteral("%1.pipe[%2]").arg(path).arg(p), b->Pipes()[p]);
    }
    // Text blocks keep their list order, and their font is written last.
    for (int i = 0; i < mine.TextBlocks().Count(); ++i) {
        const TTextBlock2D* t = mine.TextBlocks()[i];
        out.Add(QStringLiteral("textBlock[%1] x=%2 y=%3 text=%4 back=%5 frame=%6 transparent=%7 "
                               "noFrame=%8 angle=%9")
                    .arg(i)
                    .arg(t->X())
                    .arg(t->Y())
                    .arg(Quoted(t->Text()), Hex(t->BackColor()), Hex(t->FrameColor()))
                    .arg(int(t->Transparent()))
                    .arg(int(t->NoFrame()))
                    .arg(Num(t->Angle())) +
                QStringLiteral(" font=%1 size=%2 style=%3 fontColor=%4")
                    .arg(Quoted(t->Font().Name))
                    .arg(t->Font().Size)
                    .arg(t->Font().Style)
                    .arg(Hex(t->Font().Color)));
    }
    // The schema list written as mine indices, with duplicates kept and -1 for an entry that is
    // not a working of the mine. With workings A, B and schema B, A, B this reads 1,0,1.
    QStringList drawList;
    for (const TMineObject* b : schema) {
        const auto it = workingIndex.find(b);
        drawList << QString::number(it == workingIndex.end() ? -1 : it->second);
    }
    out.Add(QStringLiteral("schema drawList=%1").arg(drawList.join(QLatin1Char(','))));
    // The schema offset closes the dump.
    out.Add(QStringLiteral("schema offset=%1,%2").arg(Num(doc.SchemaOffsetX()), Num(doc.SchemaOffsetY())));
    return out.text;
}
