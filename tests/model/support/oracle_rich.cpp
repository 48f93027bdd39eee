/*
 * Builds the two fixed inputs of the oracle tests: the document defaults of a new document and one
 * rich mine whose stored fields are set away from their defaults. Helpers in an unnamed namespace
 * fill the fields that every device or pipe shares. MakeRichOracleMine then sets the kind-specific
 * values on top and appends nodes, four workings, text blocks and document state to the vectors in
 * the order they are kept. The result is plain data with no shared state, so each call returns an
 * identical, independent mine that can be written in any version and compared after reading.
 */
#include "tests/model/support/oracle_mine.h"

namespace {

// Fills only the fields that every device kind shares. The kind-specific members keep their struct
// defaults and partCaptionOffset stays nullopt, so a device built here carries no caption until
// Caption is called. Callers set the member of the device's kind afterwards.
OracleDevice Device(std::uint8_t kind, std::int32_t number, double position, const QString& model,
                    const QString& ppz, OraclePoint label)
{
    OracleDevice d;
    d.kind = kind;
    d.number = number;
    d.position = position;
    d.model = model;
    d.ppzNumber = ppz;
    d.labelOffset = label;
    return d;
}

// Caption of the part that starts at the device, for devices on pipe 0.
OracleDevice& Caption(OracleDevice& d, OraclePoint offset, std::uint8_t flip)
{
    // Setting the optional is what turns the caption on. The reference is returned so a call could
    // be chained, though the callers here use it as a plain statement.
    d.partCaptionOffset = offset;
    d.partCaptionFlip = flip;
    return d;
}

// Gives the pipe an explicit colour, so a reader must keep the stored value instead of taking one
// from the diameter table. Resistance, projection, caption and devices stay at their defaults for
// the caller to change.
OraclePipe WaterPipe(std::uint8_t kind, std::int32_t diameter, std::int32_t wall, double begin,
                     double end, std::uint32_t color, bool present, double koefR)
{
    OraclePipe p;
    p.kind = kind;
    p.diameter = diameter;
    p.wall = wall;
    p.begin = begin;
    p.end = end;
    p.color = color;
    p.present = present;
    p.koefR = koefR;
    return p;
}

// Fixes kind 3 so the pipe falls into the gas group. The wall is left at 0, so callers set it
// afterwards; temperature, flow, concentration and diameter type also keep their defaults until
// set.
OraclePipe GasPipe(std::int32_t number, std::int32_t diameter, double begin, double end,
                   std::uint32_t color)
{
    OraclePipe p;
    p.kind = 3;
    p.diameter = diameter;
    p.begin = begin;
    p.end = end;
    p.color = color;
    p.gasNumber = number;
    return p;
}

} // namespace

// Each of the 4, 14 and 17 columns gets parameter i at position i, width nullopt and visible 1. A
// nullopt width is derived by the reader, so an expected document that uses these defaults leaves
// the widths uncompared; the remaining document fields keep their struct defaults.
OracleDocument OracleDefaultDocument()
{
    OracleDocument d;
    for (size_t i = 0; i < d.nodeColumns.size(); ++i)
        d.nodeColumns[i] = OracleColumn{std::uint8_t(i), std::nullopt, 1};
    for (size_t i = 0; i < d.workingColumns.size(); ++i)
        d.workingColumns[i] = OracleColumn{std::uint8_t(i), std::nullopt, 1};
    for (size_t i = 0; i < d.resultColumns.size(); ++i)
        d.resultColumns[i] = OracleColumn{std::uint8_t(i), std::nullopt, 1};
    return d;
}

OracleMine MakeRichOracleMine()
{
    OracleMine m;
    // A fixed identity, so the document expected after reading carries this id rather than
    // nullopt, which would skip the comparison.
    m.id = QUuid(QStringLiteral("{3F2504E0-4F89-41D3-9A0C-0305E82C3301}"));
    m.name = QStringLiteral("Шахта «Северная-2»");
    // The CRLF pair, the em dash and the number sign put a control sequence and non-ASCII
    // characters into a text field.
    m.description = QStringLiteral("Участок №3 — водопровод\r\nи дегазация пласта");
    m.centralX = 1200;
    m.centralY = -3400;
    m.centralZ = -250;

    m.seams = {
        OracleLayer{false, QStringLiteral("Пласт К-12"), 0x000080FF, 0},
        OracleLayer{true, QStringLiteral("Пласт Т-3 «Мощный»"), 0x0000C040, 0},
    };
    // Only plan positions use extra, so these carry nonzero values, one of them negative; the
    // seams above keep it at 0.
    m.plfPositions = {
        OracleLayer{false, QStringLiteral("Позиция 1: ствол"), 0x00FF0080, 7},
        OracleLayer{true, QStringLiteral("Позиция 2: уклон"), 0x00204060, -3},
    };

    // Node 0 is not moved on the schema: the reader takes the schema offsets
    // from it.
    OracleNode n;
    n.number = 11; n.x = 1210.5; n.y = -3375.25; n.z = -248.75; n.x2d = 33.5f; n.y2d = -71.25f;
    n.surface = true; n.movedOnSchema = false; n.labelHidden = 1;
    // The label offsets use halves and quarters, which are exact in binary, so they convert to the
    // 10-byte extended form and back without loss.
    n.numberLabelOffset = {-9.5, 21.25}; n.resultLabelOffset = {17.75, -30.5}; n.resultShown = true;
    m.nodes.push_back(n);
    n = OracleNode{};
    n.number = 12; n.x = 1390.25; n.y = -3301.5; n.z = -262.125; n.x2d = 402.0f; n.y2d = 155.5f;
    n.surface = false; n.movedOnSchema = true; n.labelHidden = 0;
    n.numberLabelOffset = {4.5, -6.25}; n.resultLabelOffset = {-22.0, 8.75}; n.resultShown = true;
    m.nodes.push_back(n);
    n = OracleNode{};
    n.number = 13; n.x = 1502.0; n.y = -3190.75; n.z = -301.5; n.x2d = 611.25f; n.y2d = 388.75f;
    n.surface = false; n.movedOnSchema = true; n.labelHidden = 1;
    n.numberLabelOffset = {31.0, 2.5}; n.resultLabelOffset = {-3.25, -44.0}; n.resultShown = false;
    m.nodes.push_back(n);
    n = OracleNode{};
    // Node 14 is also not moved on the schema, the second such node after node 11.
    n.number = 14; n.x = 1620.75; n.y = -3055.0; n.z = -297.25; n.x2d = 1621.0f; n.y2d = -3055.0f;
    n.surface = true; n.movedOnSchema = false; n.labelHidden = 0;
    n.numberLabelOffset = {-14.0, -14.0}; n.resultLabelOffset = {26.5, 19.0}; n.resultShown = true;
    m.nodes.push_back(n);
    n = OracleNode{};
    n.number = 15; n.x = 1755.5; n.y = -2990.5; n.z = -340.0; n.x2d = 980.5f; n.y2d = 702.25f;
    n.surface = false; n.movedOnSchema = true; n.labelHidden = 1;
    n.numberLabelOffset = {8.0, 40.5}; n.resultLabelOffset = {-50.25, 5.5}; n.resultShown = true;
    m.nodes.push_back(n);

    // Working 101: every water-side kind, a fire engine on the fire pipe.
    OracleWorking w;
    // beginNumber and endNumber refer to the node numbers above, and the four workings chain them
    // 11→12→13→14→15. layerIndex and plfIndex take only 0 or 1, matching the two-entry seams and
    // plfPositions lists.
    w.number = 101; w.beginNumber = 11; w.endNumber = 12; w.layerIndex = 0;
    w.airFlow = 12.375; w.resultShown = false; w.labelHidden = 1;
    w.numberLabelOffset = OraclePoint{-20.5, 8.25}; w.labelAuto = false; w.plfIndex = 1;
    w.remark = QStringLiteral("Конвейерный штрек №1, «нижний» горизонт");
    {
        // WaterPipe takes its arguments in the order kind, diameter, wall, begin, end, colour,
        // present, koefR; here that is a 159 pipe with wall 6 over 0.05..0.95 with koefR 1.15.
        OraclePipe fire = WaterPipe(0, 159, 6, 0.05, 0.95, 0x00123456, true, 1.15);
        fire.firstPartCaptionOffset = OraclePoint{30.5, -12.75};
        fire.firstPartCaptionFlip = 0;
        fire.resistanceMode = 1; fire.oldPipes = true; fire.fixedResistance = 0.0125;
        fire.projected = true;

        // The devices on this fire pipe take strictly rising positions from 0.1 to 0.85, matching
        // the order by position that a pipe's device list keeps. Each one gets a caption because
        // the pipe is kind 0.
        OracleDevice pump = Device(1, 201, 0.1, QStringLiteral("ЦНС 300-120"), QStringLiteral("ППЗ-7"),
                                   {16.25, -18.5});
        Caption(pump, {36.5, 11.0}, 0);
        // The aggregate fills the members in declaration order: q1 120.5, h1 131.25, q2 300.75, h2
        // 98.5, a 140.125, b 0.000375, direction 1, off true, then manometers 12.5 before and
        // 118.25 after.
        pump.pump = OraclePump{120.5, 131.25, 300.75, 98.5, 140.125, 0.000375, 1, true, 12.5, 118.25};
        fire.devices.push_back(pump);

        OracleDevice red = Device(2, 202, 0.25, QStringLiteral("РД-25М"), QStringLiteral("ППЗ-8а"),
                                  {-11.5, 24.0});
        Caption(red, {-28.0, 33.25}, 0);
        red.reducer.hasCharacter = true;
        red.reducer.character.model = QStringLiteral("РД-25М");
        // np counts rows and nq counts columns. pin and plock hold np = 3 values, q holds nq = 2,
        // and pout holds np × nq = 6 values row by row: row 0 {5.5, 4.25}, row 1 {13.0, 11.75},
        // row 2 {21.5, 19.125}. Changing np or nq without resizing these vectors breaks that
        // shape.
        red.reducer.character.np = 3;
        red.reducer.character.nq = 2;
        red.reducer.character.pin = {12.5, 25.0, 40.25};
        red.reducer.character.plock = {6.0, 14.5, 22.75};
        red.reducer.character.q = {15.0, 90.5};
        red.reducer.character.pout = {5.5, 4.25, 13.0, 11.75, 21.5, 19.125};
        red.reducer.lockPressure = 14.5;
        red.reducer.off = true;
        red.reducer.direction = 1;
        red.reducer.manometerBefore = 64.25;
        red.reducer.manometerAfter = 31.5;
        fire.devices.push_back(red);

        OracleDevice gate = Device(3, 203, 0.4, QStringLiteral("ЗКЛ-150"), QStringLiteral("ППЗ-9"),
                                   {19.0, 19.5});
        Caption(gate, {41.0, -36.5}, 0);
        gate.gateClosed = true;
        fire.devices.push_back(gate);

        OracleDevice crane = Device(4, 204, 0.55, QStringLiteral("Кран ПК-50"),
                                    QStringLiteral("ППЗ-10"), {-13.25, -27.75});
        Caption(crane, {22.5, 44.0}, 0);
        // In declaration order: consumption on, method 2, washer installed, washer diameter 7.5,
        // manometer 43.25, flow 12.75, washer index 4.
        crane.crane = OracleCrane{true, 2, true, 7.5, 43.25, 12.75, 4};
        fire.devices.push_back(crane);

        OracleDevice engine = Device(10, 205, 0.7, QStringLiteral("АЦ-40"), QStringLiteral("ППЗ-11"),
                                     {27.5, -9.0});
        Caption(engine, {-19.75, -21.5}, 0);
        engine.fireEngine = OracleFireEngine{55.5, 61.25, 4.75};
        fire.devices.push_back(engine);

        OracleDevice tank = Device(5, 206, 0.85, QStringLiteral("БРС-50"), QStringLiteral("ППЗ-12"),
                                   {9.75, 31.0});
        Caption(tank, {-37.25, 15.5}, 0);
        tank.tank = OracleTank{true, 18.5, 52.25, 37.75, 21.125};
        fire.devices.push_back(tank);
        w.pipes.push_back(fire);

        OraclePipe drain = WaterPipe(1, 108, 4, 0.1, 0.8, 0x00654321, true, 1.2);
        drain.resistanceMode = 1; drain.oldPipes = true; drain.fixedResistance = 0.5; drain.projected = true;
        // No caption block on a drainage pipe.
        OracleDevice dcrane = Device(4, 207, 0.3, QStringLiteral("Кран орошения"), QString(),
                                     {-7.5, -7.25});
        // A flow of 70000.9 lies above 65535, so it fits neither a signed nor an unsigned 16-bit
        // value, and it also has a fraction. The washer is not installed yet its diameter is set
        // away from the default 5.0.
        dcrane.crane = OracleCrane{false, 3, false, 6.25, 12.0, 70000.9, 9};
        drain.devices.push_back(dcrane);
        // An empty model here and an empty ppz number on the crane above cover empty strings in
        // both text fields.
        OracleDevice dtank = Device(5, 208, 0.6, QString(), QStringLiteral("ППЗ-14"), {3.5, 44.25});
        dtank.tank = OracleTank{false, 7.25, 11.5, 2.125, 9.5};
        drain.devices.push_back(dtank);
        w.pipes.push_back(drain);

        // This pipe leaves oldPipes and projected false, unlike the two pipes before it, and gets
        // no caption.
        OraclePipe air = WaterPipe(2, 89, 3, 0.2, 0.9, 0x00ABCDEF, true, 1.35);
        air.fixedResistance = 2.25; air.resistanceMode = 1;
        OracleDevice agate = Device(3, 209, 0.45, QStringLiteral("Задвижка 30с41нж"),
                                    QStringLiteral("ППЗ-15"), {12.0, 13.0});
        agate.gateClosed = true;
        air.devices.push_back(agate);
        w.pipes.push_back(air);
    }
    m.workings.push_back(w);

    // Working 102: two gas pipes with every gas-side kind.
    w = OracleWorking{};
    w.number = 102; w.beginNumber = 12; w.endNumber = 13; w.layerIndex = 1;
    w.airFlow = 7.75; w.resultShown = false; w.labelHidden = 1;
    w.numberLabelOffset = OraclePoint{13.5, -26.0}; w.labelAuto = false; w.plfIndex = 0;
    w.remark = QStringLiteral("Вентиляционный уклон");
    {
        // The only water pipe in the mine with present false. It has no devices but still stores a
        // first-part caption.
        OraclePipe fire = WaterPipe(0, 219, 8, 0.0, 0.75, 0x00102030, false, 1.25);
        fire.firstPartCaptionOffset = OraclePoint{-41.25, 7.5};
        fire.firstPartCaptionFlip = 0;
        fire.resistanceMode = 1; fire.oldPipes = true; fire.fixedResistance = 3.5; fire.projected = true;
        w.pipes.push_back(fire);
        w.pipes.push_back(WaterPipe(1, 133, 5, 0.3, 0.6, 0x00405060, true, 1.4));
        w.pipes.push_back(WaterPipe(2, 57, 2, 0.15, 0.35, 0x00708090, true, 1.45));

        OraclePipe g1 = GasPipe(1, 325, 0.05, 0.9, 0x00C0FFEE);
        // The wall is set here because GasPipe leaves it at 0.
        g1.wall = 9; g1.resistanceMode = 1; g1.oldPipes = true; g1.fixedResistance = 0.75;
        g1.projected = true;
        g1.diameterType = 2; g1.temperature = 18.5; g1.gasFlow = 35.25; g1.concentration = 42.5;
        g1.fixedFlow = true;
        OracleDevice vac = Device(6, 301, 0.1, QStringLiteral("ВВН-50"), QStringLiteral("ППЗ-21"),
                                  {-25.5, 12.5});
        // The int16 fields take a negative q1 of -120 and a q2 of 2250.
        vac.vacuumPump = OracleVacuumPump{-120, 410, 380, 2250};
        g1.devices.push_back(vac);
        OracleDevice slit = Device(7, 302, 0.35, QStringLiteral("Куст скважин №4"),
                                   QStringLiteral("ППЗ-22"), {14.5, 36.75});
        // The third well's negative length, -60, still fits the int16 field.
        slit.wells = {OracleWell{120, 93, 7, 35, 140}, OracleWell{85, 76, 4, 28, 125},
                      OracleWell{-60, 112, 11, 44, 90}};
        g1.devices.push_back(slit);
        OracleDevice conn = Device(8, 303, 0.6, QStringLiteral("Тройник"), QStringLiteral("ППЗ-23"),
                                   {-4.25, -19.0});
        conn.connection = OracleConnection{21.5, 12.125, 38.25};
        g1.devices.push_back(conn);
        OracleDevice num = Device(9, 304, 0.8, QStringLiteral("Точка замера"),
                                  QStringLiteral("ППЗ-24"), {30.0, -30.0});
        // Kind 9 has no member of its own, so only the shared fields of this device are stored.
        g1.devices.push_back(num);
        w.pipes.push_back(g1);

        OraclePipe g2 = GasPipe(2, 273, 0.2, 0.7, 0x00FACADE);
        // This second gas pipe keeps resistanceMode 0, oldPipes false, fixedResistance 0 and
        // projected false, in contrast to g1.
        g2.wall = 7; g2.diameterType = 1; g2.temperature = 9.25; g2.gasFlow = 11.5;
        g2.concentration = 63.75; g2.fixedFlow = false;
        // A well-cluster device with an empty wells vector and empty model and ppz strings.
        OracleDevice slit2 = Device(7, 305, 0.4, QString(), QString(), {6.5, 6.75});
        g2.devices.push_back(slit2); // no wells
        OracleDevice conn2 = Device(8, 306, 0.5, QStringLiteral("Отвод"), QString(), {-8.0, 27.5});
        conn2.connection = OracleConnection{-2.5, 0.375, 99.5};
        g2.devices.push_back(conn2);
        w.pipes.push_back(g2);
    }
    m.workings.push_back(w);

    // Working 103: reducer without its own characteristic, a crane whose flow
    // does not fit 16 bits, a fire engine on the drainage pipe.
    w = OracleWorking{};
    w.number = 103; w.beginNumber = 13; w.endNumber = 14; w.layerIndex = 1;
    w.airFlow = 3.125; w.resultShown = false; w.labelHidden = 1;
    w.numberLabelOffset = OraclePoint{-33.75, -4.5}; w.labelAuto = false; w.plfIndex = 1;
    w.remark = QStringLiteral("Сбойка; «рабочая»");
    {
        OraclePipe fire = WaterPipe(0, 273, 7, 0.1, 1.0, 0x00332211, true, 1.1);
        fire.firstPartCaptionOffset = OraclePoint{18.0, 23.5};
        fire.firstPartCaptionFlip = 0;
        fire.resistanceMode = 1; fire.oldPipes = true; fire.fixedResistance = 1.75; fire.projected = true;
        OracleDevice red = Device(2, 221, 0.2, QStringLiteral("РДВ-100"), QStringLiteral("ППЗ-31"),
                                  {-16.0, -16.5});
        Caption(red, {12.25, -39.0}, 0);
        // The character keeps its struct defaults: np 2, nq 2, pin {16, 60}, plock {8, 32}, q {10,
        // 100}, pout {7.3, 0, 28.6, 8}, and an empty model.
        red.reducer.hasCharacter = false; // its characteristic stays at the defaults
        red.reducer.lockPressure = 9.75;
        red.reducer.off = true;
        red.reducer.direction = 1;
        red.reducer.manometerBefore = 48.5;
        red.reducer.manometerAfter = 22.25;
        fire.devices.push_back(red);
        OracleDevice pump = Device(1, 222, 0.5, QStringLiteral("Насос 1Д200"), QString(),
                                   {21.0, 4.0});
        Caption(pump, {-6.5, 28.75}, 0);
        pump.pump = OraclePump{50.25, 80.5, 150.75, 60.125, 88.5, 0.00125, 1, true, 3.5, 84.75};
        fire.devices.push_back(pump);
        OracleDevice crane = Device(4, 223, 0.9, QStringLiteral("Завеса ВЗ-1"),
                                    QStringLiteral("ППЗ-33"), {-2.0, 17.5});
        Caption(crane, {45.5, -1.25}, 0);
        crane.crane = OracleCrane{true, 1, true, 9.25, 38.75, 25.5, 6};
        fire.devices.push_back(crane);
        w.pipes.push_back(fire);

        // A fire engine on a kind 1 pipe: Caption is not called, so its partCaptionOffset stays
        // nullopt.
        OraclePipe drain = WaterPipe(1, 159, 6, 0.0, 0.5, 0x00998877, true, 1.3);
        OracleDevice engine = Device(10, 224, 0.25, QStringLiteral("АЦ-3,2"), QString(), {7.0, -12.5});
        engine.fireEngine = OracleFireEngine{33.25, 29.5, 2.5};
        drain.devices.push_back(engine);
        w.pipes.push_back(drain);
        w.pipes.push_back(WaterPipe(2, 76, 3, 0.4, 0.6, 0x00556677, true, 1.5));
    }
    m.workings.push_back(w);

    // Working 104: pipes without devices.
    w = OracleWorking{};
    w.number = 104; w.beginNumber = 14; w.endNumber = 15; w.layerIndex = 0;
    w.airFlow = 0.5; w.resultShown = false; w.labelHidden = 1;
    w.numberLabelOffset = OraclePoint{11.25, 38.5}; w.labelAuto = false; w.plfIndex = 0;
    w.remark = QStringLiteral("Квершлаг");
    {
        // All three pipes of this working have empty device lists; the fire pipe still stores its
        // first-part caption.
        OraclePipe fire = WaterPipe(0, 325, 9, 0.25, 0.5, 0x00ABCDEF, true, 1.6);
        fire.firstPartCaptionOffset = OraclePoint{-12.5, -12.5};
        fire.firstPartCaptionFlip = 0;
        fire.resistanceMode = 1; fire.oldPipes = true; fire.fixedResistance = 0.25; fire.projected = true;
        w.pipes.push_back(fire);
        w.pipes.push_back(WaterPipe(1, 114, 4, 0.0, 0.25, 0x00FEDCBA, true, 1.65));
        w.pipes.push_back(WaterPipe(2, 63, 2, 0.5, 1.0, 0x00111111, true, 1.7));
    }
    m.workings.push_back(w);

    // fontStyle 0x05 sets bits 0 and 2 (bold, underline), 0x0A sets bits 1 and 3 (italic,
    // strike-out), and 0x0F sets all four. The angles 30, 400 (past a full turn) and 271.5 vary,
    // and the second text holds an empty line between two CRLF pairs.
    m.textBlocks = {
        OracleTextBlock{140, -85, QStringLiteral("Насосная станция\r\nгоризонт –300 м"), 0x00E0FFFF,
                        0x000000C0, true, true, 30.0, QStringLiteral("Arial"), 12, 0x05, 0x00800000},
        OracleTextBlock{-410, 655, QStringLiteral("Резервуар БРС\r\n\r\nобъём 50 м3"), 0x00C0C0FF,
                        0x00008000, false, false, 400.0, QStringLiteral("Times New Roman"), 9, 0x0A,
                        0x00008080},
        OracleTextBlock{7, 8, QStringLiteral("Участок"), 0x00FFE0E0, 0x00FF0000, true, false, 271.5,
                        QStringLiteral("Courier New"), 16, 0x0F, 0x000000FF},
    };

    OracleDocument& d = m.document;
    // Node columns: X first, Y hidden.
    d.nodeColumns = {OracleColumn{1, 71, 1}, OracleColumn{0, 52, 1}, OracleColumn{2, 73, 0},
                     OracleColumn{3, 74, 1}};
    // Working columns out of parameter order; length, air flow, distance from
    // the begin node and seam hidden; the comment stays shown.
    const std::uint8_t workingOrder[14] = {0, 2, 1, 5, 3, 4, 6, 13, 12, 7, 8, 9, 10, 11};
    // workingOrder lists each parameter 0..13 exactly once. For example, i = 1 gives p = 2, width
    // 41 + 5·2 = 51, shown; i = 7 gives p = 13, width 106, hidden; p = 5 at i = 3 gets 233. Every
    // width is set, so all of them are compared.
    for (int i = 0; i < 14; ++i) {
        const std::uint8_t p = workingOrder[i];
        const bool hidden = p == 3 || p == 6 || p == 9 || p == 13;
        d.workingColumns[i] = OracleColumn{p, p == 5 ? 233 : 41 + 5 * p, std::uint8_t(hidden ? 0 : 1)};
    }
    // Result columns: head loss early, Q and V swapped; the column after P к.
    // is shown.
    const std::uint8_t resultOrder[17] = {0, 1, 2, 16, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 15};
    // resultOrder lists each parameter 0..16 once. For example, i = 3 gives p = 16, width 50 +
    // 3·16 = 98, shown; p = 15 at i = 16 gets 211; p = 5 (width 65) and p = 11 (width 83) are
    // hidden.
    for (int i = 0; i < 17; ++i) {
        const std::uint8_t p = resultOrder[i];
        const bool hidden = p == 5 || p == 11;
        d.resultColumns[i] = OracleColumn{p, p == 15 ? 211 : 50 + 3 * p, std::uint8_t(hidden ? 0 : 1)};
    }
    // These four values all differ from their struct defaults of 0, 100, 0 and 0.
    d.branchColorMode = 2;
    d.dummyZ = -275;
    d.fileOnlyByte = 0x2A;
    d.useProjectedPipes = 1;
    // Working 103 is not on the schema; the others in the order 104, 101, 102.
    d.schemaOrder = {1, 2, -1, 0};
    // Sorting the working indices by their schemaOrder value, -1 first, gives working 2 (-1),
    // working 3 (0), working 0 (1) and working 1 (2), that is {2, 3, 0, 1}. Nothing here derives
    // this list, so it must be kept in step with schemaOrder by hand.
    d.schemaDrawList = {2, 3, 0, 1}; // by Order: -1, 0, 1, 2
    // Both offsets are exact in float, so they need no rounding before comparison.
    d.schemaOffsetX = 125.5f;
    d.schemaOffsetY = -62.25f;
    return m;
}
