#pragma once
// A test-only description of one document (mine plus the document state the
// model file holds), a writer of its ".tnv" bytes in every format version
// 0..17 that shares no code with the program's own reader and writer, and the
// document a correct reader must make of each of those files.
//
// Fields written as std::optional are the ones a reader does not take from
// some files but derives by a rule of its own (a random colour, a label placed
// from the node positions, a width measured with the grid font). The writer
// needs them set; in an expected document nullopt means "not compared".
//
// Use: write OracleWriteTnv(MakeRichOracleMine(), v) to a file, open it with
// the program's reader, copy the result into an OracleMine and check that
// OracleCompare(OracleExpectedAfterRead(rich, v, context), copy) is empty.
// For versions 16 and 17 the program's writer can be checked the same way in
// reverse: its body should equal OracleWriteBody byte for byte
// (OracleFirstDifference names the record where it does not).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int kOracleVersionCount = 18;
constexpr int kOracleCurrentVersion = 17;

// The signature GUID that opens a file of the version (text form).
QUuid OracleVersionGuid(int version);

// 24-byte label offset: two 10-byte extended values and 4 zero bytes.
struct OraclePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const OraclePoint&, const OraclePoint&) = default;
};

struct OracleColumn {
    std::uint8_t param = 0;
    std::optional<std::int32_t> width; // nullopt: measured with the grid font
    std::uint8_t visible = 1;
    friend bool operator==(const OracleColumn&, const OracleColumn&) = default;
};

struct OracleLayer { // seam; a plan position adds `extra`
    bool visible = true;
    QString name;
    std::uint32_t color = 0xFFFFFF;
    std::int32_t extra = 0; // plan positions only
    friend bool operator==(const OracleLayer&, const OracleLayer&) = default;
};

struct OracleNode {
    std::int32_t number = 0;
    double x = 0, y = 0, z = 0;
    float x2d = 0, y2d = 0;
    bool surface = false;
    bool movedOnSchema = false;
    std::uint8_t labelHidden = 0;
    OraclePoint numberLabelOffset{12, 12};
    OraclePoint resultLabelOffset{15, -15};
    bool resultShown = false;
    friend bool operator==(const OracleNode&, const OracleNode&) = default;
};

struct OracleReducerCharacter {
    QString model;
    std::int32_t np = 2, nq = 2;
    std::vector<double> pin{16, 60}, plock{8, 32}, q{10, 100};
    std::vector<double> pout{7.3, 0, 28.6, 8}; // row by row, np x nq
    friend bool operator==(const OracleReducerCharacter&, const OracleReducerCharacter&) = default;
};

struct OraclePump {
    double q1 = 0, h1 = 0, q2 = 0, h2 = 0, a = 0, b = 0;
    std::uint8_t direction = 0;
    bool off = false;
    double manometerBefore = 0, manometerAfter = 0;
    friend bool operator==(const OraclePump&, const OraclePump&) = default;
};

struct OracleReducer {
    bool hasCharacter = false;
    OracleReducerCharacter character;
    double lockPressure = 0;
    bool off = false;
    std::uint8_t direction = 0;
    double manometerBefore = 0, manometerAfter = 0;
    friend bool operator==(const OracleReducer&, const OracleReducer&) = default;
};

struct OracleCrane {
    bool consumptionOn = false;
    std::uint8_t method = 0;
    bool washerInstalled = false;
    double washerDiameter = 5.0;
    double manometer = 0;
    double flow = 0;
    std::int32_t washerIndex = 0;
    friend bool operator==(const OracleCrane&, const OracleCrane&) = default;
};

struct OracleTank {
    bool bypassFeed = false;
    double addPressure = 0, volume = 0, feedFlow = 0, manometer = 0;
    friend bool operator==(const OracleTank&, const OracleTank&) = default;
};

struct OracleVacuumPump {
    std::int16_t q1 = 0, p1 = 0, p2 = 0, q2 = 0;
    friend bool operator==(const OracleVacuumPump&, const OracleVacuumPump&) = default;
};

struct OracleWell {
    std::int16_t length = 100, diameter = 76, flow = 5, concentration = 0, depression = 0;
    friend bool operator==(const OracleWell&, const OracleWell&) = default;
};

struct OracleConnection {
    double temperature = 0, flow = 0, concentration = 0;
    friend bool operator==(const OracleConnection&, const OracleConnection&) = default;
};

struct OracleFireEngine {
    double addPressure = 0, manometer = 0, volume = 0;
    friend bool operator==(const OracleFireEngine&, const OracleFireEngine&) = default;
};

// One device; only the member of its kind is meaningful.
struct OracleDevice {
    std::uint8_t kind = 0; // 1..10
    std::int32_t number = 0;
    double position = 0;
    QString model;
    QString ppzNumber;
    OraclePoint labelOffset{15, -15};
    // Caption of the pipe part that starts at the device; stored only on a
    // fire-fighting pipe (kind 0).
    std::optional<OraclePoint> partCaptionOffset;
    std::uint8_t partCaptionFlip = 1;

    OraclePump pump;                 // 1
    OracleReducer reducer;           // 2
    bool gateClosed = false;         // 3
    OracleCrane crane;               // 4
    OracleTank tank;                 // 5
    OracleVacuumPump vacuumPump;     // 6
    std::vector<OracleWell> wells;   // 7
    OracleConnection connection;     // 8
                                     // 9 has no fields of its own
    OracleFireEngine fireEngine;     // 10
    friend bool operator==(const OracleDevice&, const OracleDevice&) = default;
};

// One pipe; water pipes (kinds 0..2) use the water group, gas pipes (kind 3)
// the gas group.
struct OraclePipe {
    std::uint8_t kind = 0;
    std::int32_t diameter = 150;
    double begin = 0, end = 1;
    std::int32_t wall = 0;
    std::optional<std::uint32_t> color; // nullopt: from the diameter table
    // First part's caption; stored only for kind 0.
    std::optional<OraclePoint> firstPartCaptionOffset;
    std::uint8_t firstPartCaptionFlip = 1;
    std::uint8_t resistanceMode = 0;
    bool oldPipes = false;
    double fixedResistance = 0;
    bool projected = false;
    std::vector<OracleDevice> devices; // in order of position
    // water
    bool present = false;
    double koefR = 1.05;
    // gas
    std::int32_t gasNumber = 0;
    std::uint8_t diameterType = 0;
    double temperature = 14.0, gasFlow = 0, concentration = 0;
    bool fixedFlow = false;
    friend bool operator==(const OraclePipe&, const OraclePipe&) = default;
};

struct OracleWorking {
    std::int32_t number = 0, beginNumber = 0, endNumber = 0;
    std::int32_t layerIndex = -1;
    double airFlow = 0;
    bool resultShown = true;
    std::uint8_t labelHidden = 0;
    std::optional<OraclePoint> numberLabelOffset; // nullopt: placed from the nodes
    bool labelAuto = true;
    std::int32_t plfIndex = -1;
    QString remark;
    std::vector<OraclePipe> pipes; // 0..2 water (kinds 0, 1, 2), then gas
    friend bool operator==(const OracleWorking&, const OracleWorking&) = default;
};

struct OracleTextBlock {
    std::int32_t x = 0, y = 0;
    QString text;
    std::uint32_t backColor = 0, frameColor = 0;
    bool transparent = false, noFrame = false;
    double angle = 0;
    QString fontName;
    std::int32_t fontSize = 0;
    std::uint8_t fontStyle = 0; // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    std::uint32_t fontColor = 0;
    friend bool operator==(const OracleTextBlock&, const OracleTextBlock&) = default;
};

// The document state that the model file carries beside the mine.
struct OracleDocument {
    std::array<OracleColumn, 4> nodeColumns;
    std::array<OracleColumn, 14> workingColumns;
    std::array<OracleColumn, 17> resultColumns;
    std::uint8_t branchColorMode = 0;
    std::int32_t dummyZ = 100;
    std::uint8_t fileOnlyByte = 0;
    std::uint8_t useProjectedPipes = 0;
    // Per working, in working order: its index in the schema draw list (the
    // working's Order after reading; -1 when it is not on the schema).
    std::vector<std::int32_t> schemaOrder;
    // Derived, not written: working indices in schema draw order.
    std::vector<int> schemaDrawList;
    float schemaOffsetX = 0, schemaOffsetY = 0;
    friend bool operator==(const OracleDocument&, const OracleDocument&) = default;
};

struct OracleMine {
    std::optional<QUuid> id; // nullopt: a fresh identity of the reader's own
    QString name;
    QString description;
    std::int32_t centralX = 0, centralY = 0, centralZ = 0;
    std::vector<OracleLayer> seams;
    std::vector<OracleLayer> plfPositions;
    std::vector<OracleNode> nodes;
    std::vector<OracleWorking> workings;
    std::vector<OracleTextBlock> textBlocks;
    OracleDocument document;
    friend bool operator==(const OracleMine&, const OracleMine&) = default;
};

// A document where every stored field differs from its default, with Russian
// texts, every device kind, gas pipes, seams, plan positions and text blocks.
OracleMine MakeRichOracleMine();

// Document defaults of a new document: columns in parameter order, all shown.
OracleDocument OracleDefaultDocument();

// Where the bytes of a written file came from. Offsets are relative to the
// body (which starts at file offset 16 for versions 0-5, 24 from version 6).
struct OracleSpan {
    qsizetype offset = 0;
    qsizetype size = 0;
    int depth = 0;
    QString kind;  // stable tag: "node-record", "working-column", "pump-tail", ...
    QString label; // human text
};

struct OracleLayout {
    int version = 0;
    qsizetype bodyOffset = 0;     // in the file
    qsizetype bodySize = 0;       // uncompressed
    qsizetype compressedSize = 0; // 0 for versions 0-5
    std::vector<OracleSpan> spans;
    std::vector<const OracleSpan*> Find(const QString& kind) const;
};

// The uncompressed body of the version.
QByteArray OracleWriteBody(const OracleMine& mine, int version, OracleLayout* layout = nullptr);
// The whole file: signature, then for versions >= 6 the two lengths and the
// body deflated at level 9, for 0..5 the body as it is.
QByteArray OracleWriteTnv(const OracleMine& mine, int version, OracleLayout* layout = nullptr);
// Inflates the body of a file of version >= 6 (or returns the rest of the
// file for 0..5); empty on a damaged file.
QByteArray OracleExtractBody(const QByteArray& file, int version);
// Indented listing of the spans.
QString OracleDumpLayout(const OracleLayout& layout);
// The spans that hold a body offset, outermost first, joined by " / ".
QString OracleLocate(const OracleLayout& layout, qsizetype bodyOffset);
// Empty when the bodies are equal; else the first differing offset, the spans
// that hold it and the bytes around it (for comparing another writer's body
// with the oracle's).
QString OracleFirstDifference(const QByteArray& expectedBody, const QByteArray& actualBody,
                              const OracleLayout& layout);

// Screen and settings a reader needs to recompute the schema offsets.
struct OracleReadContext {
    int pixelsPerCmX = 38;       // 96 dpi
    int scaleDenominator = 2000; // 2D scale of the settings
};

// What a correct reader makes of OracleWriteTnv(mine, version).
OracleMine OracleExpectedAfterRead(const OracleMine& mine, int version,
                                   const OracleReadContext& context = {});

// Differences between an expected and an actual document, one line per field
// ("workings[1].pipes[0].devices[2].crane.flow: 12 != 12.75"). Fields that are
// nullopt in `expected` are skipped; schema offsets compare within 1e-3.
QStringList OracleCompare(const OracleMine& expected, const OracleMine& actual);
