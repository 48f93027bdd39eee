// Replays a seed corpus through the fuzz entry points: valid files of every
// format version, damaged copies of them, and any files named on the command
// line (folders are read whole). With --write DIR the seeds are written out
// instead, one folder per fuzzer, to start a fuzzing run from.
#include "fuzz/FuzzEntries.h"

#include "tests/model/support/oracle_mine.h"

#include "model/base/ByteStream.h"
#include "model/catalogues/PumpStore.h"
#include "model/files/Clipboard.h"
#include "model/files/ImpExpKromvital.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/ReducerChar.h"
#include "model/mine/Uzel.h"
#include "model/base/WholeFile.h"
#include "model/canvas/Metafile.h"
#include "model/printing/Pasport.h"
#include "model/schema/SchemaWindowState.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// One replay input: the bytes handed to an entry, and whether the entry must accept them.
struct Seed {
    QByteArray bytes;
    // Set only on undamaged seeds. Replay counts a failure when the entry returns false for one.
    // Damaged seeds keep false, so their return value is never checked and only whether the entry
    // gets through them is tested.
    bool mustLoad = false;
};

using Entry = bool (*)(const std::uint8_t*, std::size_t);

// compressBound gives the largest size level 9 can need. compress2 writes the real size back
// through `size`, and the buffer is cut to it.
QByteArray Deflate(const QByteArray& body)
{
    uLongf size = compressBound(uLong(body.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

// Builds a model file image: the version GUID, then the raw body below version 6. From version 6
// on it writes two Int32 lengths (unpacked, packed) and then the deflated body. A negative
// `stated` or `packedSize` means "write the true length"; any other value lets a seed give a false
// one.
QByteArray Frame(int version, const QByteArray& body, qint64 stated, qint64 packedSize)
{
    TByteWriter w;
    w.WriteGuid(OracleVersionGuid(version));
    if (version < 6) {
        w.WriteBytes(body);
        return w.Data();
    }
    // Only versions 6 and up are compressed. The body is deflated here, after any damage was done
    // to it, so the packed stream itself stays well formed.
    const QByteArray packed = Deflate(body);
    w.WriteI32(std::int32_t(stated < 0 ? body.size() : stated));
    w.WriteI32(std::int32_t(packedSize < 0 ? packed.size() : packedSize));
    w.WriteBytes(packed);
    return w.Data();
}

// Makes 1 to 4 edits at random positions in [from, size). Each edit flips one bit, or sets the
// byte to 0xFF, 0x7F or 0. Bytes before `from` are never touched, so a header can survive and the
// damage lands further in. An input no longer than `from` comes back unchanged.
void Mutate(QByteArray& bytes, std::mt19937& rng, qsizetype from)
{
    if (bytes.size() <= from)
        return;
    // The distribution includes both ends, hence size - 1. The guard above keeps from <= size - 1.
    std::uniform_int_distribution<qsizetype> at(from, bytes.size() - 1);
    const int edits = 1 + int(rng() % 4);
    for (int i = 0; i < edits; ++i) {
        const qsizetype p = at(rng);
        switch (rng() % 4) {
        case 0: bytes[p] = char(bytes[p] ^ (1 << (rng() % 8))); break;
        case 1: bytes[p] = char(0xFF); break;
        case 2: bytes[p] = char(0x7F); break;
        default: bytes[p] = 0; break;
        }
    }
}

std::vector<Seed> ModelFileSeeds()
{
    std::vector<Seed> seeds;
    // A fixed generator seed rebuilds the same damaged inputs on every run, so a failing seed
    // index always names the same bytes.
    std::mt19937 rng(20240611);
    const OracleMine rich = MakeRichOracleMine();
    // A second mine that shares the rich mine's id but has only the default document, with every
    // node, working and result column set to width 60.
    OracleMine empty;
    empty.id = rich.id;
    empty.document = OracleDefaultDocument();
    for (auto& c : empty.document.nodeColumns)
        c.width = 60;
    for (auto& c : empty.document.workingColumns)
        c.width = 60;
    for (auto& c : empty.document.resultColumns)
        c.width = 60;
    // For every version and both mines this adds the valid file, truncations, short bodies,
    // damaged bodies and, from version 6, lying lengths and a damaged packed stream.
    for (int v = 0; v < kOracleVersionCount; ++v) {
        const OracleMine* mines[] = {&rich, &empty};
        for (const OracleMine* m : mines) {
            // `file` is the full writer output. `body` is the same content without the frame, so
            // Frame can wrap altered copies of it.
            const QByteArray file = OracleWriteTnv(*m, v);
            const QByteArray body = OracleWriteBody(*m, v);
            // The only seed per mine and version that must load. All the others may be rejected.
            seeds.push_back({file, true});
            // Cut anywhere: in the signature, the lengths, the stream.
            for (qsizetype cut : {qsizetype(0), qsizetype(15), qsizetype(16), qsizetype(23),
                                  file.size() / 2, file.size() - 1})
                seeds.push_back({file.left(cut)});
            // A body cut short or damaged, then framed with true lengths, so
            // the damage reaches the body reader.
            for (qsizetype cut : {body.size() / 3, body.size() / 2, body.size() - 5})
                seeds.push_back({Frame(v, body.left(cut), -1, -1)});
            // Mutate starts at 0 because Frame adds the header only afterwards. From version 6 the
            // damaged body is then deflated, so it passes decompression whole.
            for (int i = 0; i < 24; ++i) {
                QByteArray damaged = body;
                Mutate(damaged, rng, 0);
                seeds.push_back({Frame(v, damaged, -1, -1)});
            }
            // Only compressed versions carry the two length fields, so only they can be given
            // false lengths.
            if (v >= 6) {
                // Lengths that lie.
                for (qint64 stated : {qint64(body.size()) - 1, qint64(body.size()) + 1, qint64(-1),
                                      qint64(0x7FFFFFFF), qint64(1) << 30})
                    seeds.push_back({Frame(v, body, stated, -1)});
                // Treats the GUID and two lengths as a 24-byte header. A 1000-byte file gives 976,
                // so the seeds state 977, 975, -5 and 0 as the packed size.
                const qint64 packed = file.size() - 24;
                for (qint64 n : {packed + 1, packed - 1, qint64(-5), qint64(0)})
                    seeds.push_back({Frame(v, body, -1, n)});
                // Mutating from byte 24 keeps the GUID and both lengths true and damages only the
                // compressed stream.
                for (int i = 0; i < 8; ++i) {
                    QByteArray damaged = file;
                    Mutate(damaged, rng, 24);
                    seeds.push_back({damaged});
                }
            }
        }
    }
    // A signature no version has.
    seeds.push_back({QByteArray(40, '\x5A')});
    return seeds;
}

// Builds raw mine streams: for each version, the bytes of the "mine" span of the rich body, after
// one byte holding the version number.
std::vector<Seed> ModelStreamSeeds()
{
    std::vector<Seed> seeds;
    std::mt19937 rng(77);
    const OracleMine rich = MakeRichOracleMine();
    for (int v = 0; v < kOracleVersionCount; ++v) {
        OracleLayout layout;
        const QByteArray body = OracleWriteBody(rich, v, &layout);
        const std::vector<const OracleSpan*> mine = layout.Find(QStringLiteral("mine"));
        // A version whose layout has no "mine" span gives no stream seeds.
        if (mine.empty())
            continue;
        const QByteArray stream =
            QByteArray(1, char(v)) + body.mid(mine.front()->offset, mine.front()->size);
        seeds.push_back({stream, true});
        // Besides the whole stream, only its first half is used as a truncation.
        seeds.push_back({stream.left(stream.size() / 2)});
        for (int i = 0; i < 16; ++i) {
            QByteArray damaged = stream;
            // Starting at 1 keeps the version byte, so each damaged stream is still read as its
            // own version.
            Mutate(damaged, rng, 1);
            seeds.push_back({damaged});
        }
    }
    return seeds;
}

// Saves a 3×4 reducer character to a temporary file and reads it back as the valid seed. Pout(i,
// j) is i*4 + j + 0.5, so (0,0) holds 0.5 and (2,3) holds 11.5.
std::vector<Seed> ReducerSeeds()
{
    std::vector<Seed> seeds;
    QTemporaryDir dir;
    TReducerCharacter c(3, 4);
    c.SetModel(QStringLiteral("РД-25М"));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            c.SetPout(i, j, i * 4 + j + 0.5);
    const QString path = dir.filePath(QStringLiteral("seed.rdc"));
    c.SaveToFile(path);
    QFile f(path);
    // If the saved file cannot be read, this returns no seeds at all and the reducer fuzzer starts
    // with none built in.
    if (!f.open(QIODevice::ReadOnly))
        return seeds;
    const QByteArray file = f.readAll();
    seeds.push_back({file, true});
    std::mt19937 rng(5);
    for (qsizetype cut : {qsizetype(0), qsizetype(15), qsizetype(20), file.size() - 1})
        seeds.push_back({file.left(cut)});
    for (int i = 0; i < 24; ++i) {
        QByteArray damaged = file;
        // The first 16 bytes are never damaged; only the cuts at 0 and 15 reach into them.
        Mutate(damaged, rng, 16);
        seeds.push_back({damaged});
    }
    return seeds;
}

// Four valid pump files: two built with TPumpStore and two written by hand. Each gets six cuts and
// 24 damaged copies, and then come counts that are not valid.
std::vector<Seed> PumpSeeds()
{
    std::vector<Seed> seeds;
    std::mt19937 rng(9);
    TPumpStore small(QStringLiteral("ЦНС 38-44"));
    for (const TBasePoint& p : {TBasePoint{10, 80}, TBasePoint{100, 70}, TBasePoint{200, 50}})
        small.Points.Add(p);
    TPumpStore large(QStringLiteral("long"));
    // 230 points with x = 1.5 i and y = 900 - 0.75 i; the last, i = 229, is (343.5, 728.25).
    for (int i = 0; i < 230; ++i)
        large.Points.Add({i * 1.5, 900 - i * 0.75});
    // Hand-written text with an extra token, a tab, a blank line and both LF and CRLF line ends,
    // all of which must still load.
    const QByteArray loose("[Pump]\nloose\n0 300\t0 150 x\n3\n80 70\n50 10\n100 200\n\n2\r\n75 60\r\n50 150\r\n");
    // Three equal values in each of two rows, all with CRLF line ends.
    const QByteArray equal("[Pump]\r\neq\r\n0 500 0 1000\r\n3\r\n80 70 60\r\n100 100 100\r\n");
    for (const QByteArray& file : {small.FileBytes(), large.FileBytes(), loose, equal}) {
        seeds.push_back({file, true});
        for (qsizetype cut : {qsizetype(0), qsizetype(6), qsizetype(9), file.size() / 3, file.size() / 2,
                              file.size() - 3})
            seeds.push_back({file.left(cut)});
        for (int i = 0; i < 24; ++i) {
            QByteArray damaged = file;
            // Keeps the first 8 bytes, which in `equal` are exactly "[Pump]" and its CRLF.
            Mutate(damaged, rng, 8);
            seeds.push_back({damaged});
        }
    }
    // Counts that lie: negative, beyond the file, beyond an int.
    for (const char* count : {"-1", "2147483647", "99999999999", "3.5", "1e3"})
        seeds.push_back({QByteArray("[Pump]\r\nc\r\n0 500 0 1000\r\n") + count + "\r\n1 2 3\r\n4 5 6\r\n"});
    return seeds;
}

// A small mine of a few nodes and workings, for the exchange formats.
void FillExchangeMine(TMine& mine)
{
    // Four nodes numbered 1 to 4 at x = 100.5 i, y = -20.25 i, z = -300 - i; node 3, for example,
    // sits at (301.5, -60.75, -303).
    for (int i = 1; i <= 4; ++i) {
        auto* u = new TUzel(&mine, i);
        u->SetX(i * 100.5);
        u->SetY(-i * 20.25);
        u->SetZ(-300 - i);
    }
    // The first node in Uzels() is marked as surface.
    mine.Uzels()[0]->SetSurface(true);
    // Three branches that chain the nodes: 1–2, 2–3 and 3–4.
    for (int i = 1; i <= 3; ++i)
        new TBranch(&mine, i, i, i + 1);
}

// Adds the valid input (which must load), five cuts (0, 9, keepFrom, half, all but the last byte)
// and 24 copies damaged at or after keepFrom. A generator seeded per call gives each caller a
// fixed set of its own.
void AddDamaged(std::vector<Seed>& seeds, const QByteArray& valid, qsizetype keepFrom,
                unsigned seed)
{
    std::mt19937 rng(seed);
    seeds.push_back({valid, true});
    for (qsizetype cut : {qsizetype(0), qsizetype(9), keepFrom, valid.size() / 2, valid.size() - 1})
        seeds.push_back({valid.left(cut)});
    for (int i = 0; i < 24; ++i) {
        QByteArray damaged = valid;
        Mutate(damaged, rng, keepFrom);
        seeds.push_back({damaged});
    }
}

// An exchange file written from the small mine, damaged only from byte 15 on, plus the bare word
// Kromvital with nothing after it.
std::vector<Seed> MdfSeeds()
{
    std::vector<Seed> seeds;
    TMine mine;
    FillExchangeMine(mine);
    AddDamaged(seeds, SiblingFileBytes(mine), 15, 11);
    seeds.push_back({QByteArray("Kromvital")});
    return seeds;
}

// The first byte selects the block kind: 0 for the node block, 1 for the branch block. keepFrom 1
// leaves that selector intact in every damaged copy.
std::vector<Seed> ClipboardSeeds()
{
    std::vector<Seed> seeds;
    TMine mine;
    FillExchangeMine(mine);
    TClipboardFormat format = TClipboardFormat::None;
    // Indices 0 to Count() - 1 copy every node of the small mine.
    const QByteArray nodes = CopyBlock(mine.Uzels(), 0, mine.Uzels().Count() - 1, format);
    AddDamaged(seeds, QByteArray(1, '\0') + nodes, 1, 12);
    const QByteArray branches = CopyBlock(mine.Branches(), 0, mine.Branches().Count() - 1, format);
    AddDamaged(seeds, QByteArray(1, '\1') + branches, 1, 13);
    // A count far beyond the block.
    seeds.push_back({QByteArray("\0\xff\xff\xff\x7f", 5)});
    return seeds;
}

// Runs each seed through `entry`, reports every valid seed that was not accepted, and prints how
// many inputs ran. It returns the number of such failures.
int Replay(const char* name, Entry entry, const std::vector<Seed>& seeds)
{
    int failures = 0;
    for (size_t i = 0; i < seeds.size(); ++i) {
        const Seed& s = seeds[i];
        const bool ok = entry(reinterpret_cast<const std::uint8_t*>(s.bytes.constData()),
                              std::size_t(s.bytes.size()));
        if (s.mustLoad && !ok) {
            std::fprintf(stderr, "%s: valid seed %zu was not read\n", name, i);
            ++failures;
        }
    }
    std::printf("%s: %zu inputs\n", name, seeds.size());
    return failures;
}

// A folder is walked with all its subfolders and sorted by path, so the order and indices repeat
// between runs. Any other path is read as one file. Files that cannot be opened are skipped
// without notice, and no seed read here must load.
std::vector<Seed> FilesUnder(const QString& path)
{
    std::vector<Seed> seeds;
    QStringList files;
    if (QFileInfo(path).isDir()) {
        QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
    } else {
        files << path;
    }
    for (const QString& name : files) {
        QFile f(name);
        if (f.open(QIODevice::ReadOnly))
            seeds.push_back({f.readAll()});
    }
    return seeds;
}

// One passport whose two-line mine name, period, a header field holding a CRLF inside it, and
// legend flag 2 go through PasportFileLines and TextFileBytes.
std::vector<Seed> PasportSeeds()
{
    std::vector<Seed> seeds;
    std::mt19937 rng(13);
    TPasport p;
    p.MineName.Lines = {QStringLiteral("Шахта"), QStringLiteral("горизонт")};
    p.MineName.Period = QStringLiteral("2026");
    p.Shapka.T2[0] = QStringLiteral("две\r\nстроки");
    TLegendFlags legend{};
    legend[2] = true;
    const QStringList lines = PasportFileLines(p, legend);
    const QByteArray file = TextFileBytes(lines);
    seeds.push_back({file, true});
    for (qsizetype cut : {qsizetype(0), qsizetype(10), file.size() / 2, file.size() - 3})
        seeds.push_back({file.left(cut)});
    for (int i = 0; i < 24; ++i) {
        QByteArray damaged = file;
        Mutate(damaged, rng, 8);
        seeds.push_back({damaged});
    }
    // Counts that lie, at the title's and at the legend's count.
    const qsizetype legendCount = lines.indexOf(QStringLiteral("---- количество условных обозначений")) + 1;
    for (const char* count : {"-1", "0", "5", "12", "2000000000", "99999999999", "", "x"}) {
        for (qsizetype at : {qsizetype(5), legendCount}) {
            QStringList edited = lines;
            edited[at] = QString::fromLatin1(count);
            seeds.push_back({TextFileBytes(edited)});
        }
    }
    return seeds;
}

// Draws a filled rectangle with a dashed pen, a polygon with one point at x 70000 far beyond the
// 60×40 canvas, a chord, and clipped text with escapement 900, then removes the clip. The finished
// bytes are damaged only after the first 8.
std::vector<Seed> MetafileSeeds()
{
    std::vector<Seed> seeds;
    TMetafileCanvas c(60, 40);
    c.Brush = TBrush{0x00FF00, bsSolid};
    c.Pen = TPen{0x0000FF, 3, psDash};
    c.Rectangle(2, 2, 50, 30);
    const TPoint poly[] = {{1, 1}, {30, 5}, {70000, 9}};
    c.Polygon(poly);
    c.Chord(0, 0, 20, 20, 20, 0, 0, 20);
    c.SetClipRect(TRect{5, 5, 40, 30});
    c.Font.Escapement = 900;
    c.TextOut(10, 10, QStringLiteral("Узел"));
    c.RemoveClip();
    AddDamaged(seeds, c.Finish(), 8, 17);
    return seeds;
}

std::vector<Seed> SettingsSeeds()
{
    std::vector<Seed> seeds;
    // The temporary folder lives until the function returns, after the file has been read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.conf"));
    {
        TConfigEnvironment environment;
        environment.DocumentsFolder = dir.filePath(QStringLiteral("docs"));
        environment.ProgramFolder = dir.filePath(QStringLiteral("prog/bin"));
        TConfig config(environment);
        config.AddRecentFile(QStringLiteral("/шахта/первая.tnv"));
        TSettingsStore store(path, false);
        config.Save(store);
        TColors2D().SaveToRegistry(store);
        TParams2D().SaveToRegistry(store);
        SaveSchemaBounds(store, TSchemaBounds{640, 480, 10, 20});
        store.Flush();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return seeds;
    const QByteArray file = f.readAll();
    // keepFrom 0 leaves every byte of the settings file open to damage.
    AddDamaged(seeds, file, 0, 19);
    return seeds;
}

// Default colours with only the background changed. Any byte of the profile may be damaged.
std::vector<Seed> ColorProfileSeeds()
{
    std::vector<Seed> seeds;
    TColors2D colors;
    colors.Background.Color = 0x102030;
    AddDamaged(seeds, colors.ProfileBytes(), 0, 23);
    return seeds;
}

std::vector<Seed> DdeRequestSeeds()
{
    std::vector<Seed> seeds;
    // Two opens in one string; an unquoted path with backslashes; spaces, odd case and an escaped
    // quote; a relative path, then a second request on a new line.
    const QByteArray requests[] = {
        "[open(\"/шахта/первая.tnv\")][open(\"/m/a b.tnv\")]",
        "[open(/m/back\\slash\\)]",
        "[ Open ( \"/m/q\\\"uote.tnv\" ) ]",
        "[open(\"relative.tnv\")]\n[open(\"/second/line.tnv\")]",
    };
    // Each request gets its own generator seed, 29 to 32.
    unsigned seed = 29;
    for (const QByteArray& r : requests)
        AddDamaged(seeds, r, 0, seed++);
    // Nothing to open; an open bracket, quote or parenthesis that never closes.
    for (const char* r : {"[open()][open(\"\")][close(\"x\")]", "[open(\"/m/a.tnv", "[open(", "[", "\"]", ")"})
        seeds.push_back({QByteArray(r)});
    return seeds;
}

// The first byte picks the peer: an execute string, a list of files, raw
// bytes, a peer that stalls, a line about the largest size.
std::vector<Seed> DdeSocketSeeds(const std::vector<Seed>& requests)
{
    std::vector<Seed> seeds;
    // Every request is sent once per peer byte 0 to 4, giving five copies each.
    for (char peer = 0; peer < 5; ++peer)
        for (const Seed& r : requests)
            seeds.push_back({QByteArray(1, peer) + r.bytes});
    // Files split at NUL bytes; those with a line break, or with ")" and a
    // trailing backslash, cannot be sent.
    static const char list[] = "/m/a b.tnv\0rel.tnv\0/m/end\\\0/m/a)\\\0/m/two\nlines\0/m/q\"u\\\"x.tnv";
    // sizeof list - 1 drops only the array's final NUL and keeps the embedded ones. Building from
    // the bare char pointer would stop at the first NUL.
    const QByteArray files[] = {QByteArray(list, sizeof list - 1), "/шахта/первая.tnv"};
    for (const QByteArray& f : files)
        seeds.push_back({QByteArray(1, '\1') + f, true});
    // Lines for peer 2 in varied forms: the expected form, capitals with CRLF and more after it,
    // another name, no name, no line end, empty fields, and no tab.
    const char* raw[] = {"System\t[open(a)]\n", "SYSTEM\t[open(\"/b c\")]\r\nnext", "Other\t[open(a)]\n",
                         "[open(a)]\n", "System\t[open(a)]", "\tSystem\t\n", "System[open(a)]\n"};
    for (const char* r : raw)
        seeds.push_back({QByteArray(1, '\2') + r});
    // Peer 0 with a plain request must be accepted. The length is given because the leading NUL
    // would end a C string.
    seeds.push_back({QByteArray("\0[open(a)]", 10), true});
    // Peer 4 with requests that stop after one to three characters of the path.
    for (const char* line : {"a", "ab", "abc"})
        seeds.push_back({QByteArray(1, '\4') + "[open(" + line});
    return seeds;
}

// Creates the folder, then writes seed-0000, seed-0001 and so on; the numbers are zero-padded to
// at least four digits. It stops at the first file that cannot be opened or fully written and
// returns false.
bool WriteSeeds(const QString& folder, const std::vector<Seed>& seeds)
{
    if (!QDir().mkpath(folder))
        return false;
    for (size_t i = 0; i < seeds.size(); ++i) {
        QFile f(QDir(folder).filePath(QStringLiteral("seed-%1").arg(i, 4, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(seeds[i].bytes) != seeds[i].bytes.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // FuzzInit runs before anything else, and QCoreApplication::arguments is read only after it.
    FuzzInit(&argc, &argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Every seed set is built in both modes; --write only changes where the sets go.
    const std::vector<Seed> files = ModelFileSeeds();
    const std::vector<Seed> streams = ModelStreamSeeds();
    const std::vector<Seed> reducers = ReducerSeeds();
    const std::vector<Seed> pumps = PumpSeeds();
    const std::vector<Seed> mdfs = MdfSeeds();
    const std::vector<Seed> blocks = ClipboardSeeds();
    const std::vector<Seed> pasports = PasportSeeds();
    const std::vector<Seed> metafiles = MetafileSeeds();
    const std::vector<Seed> settings = SettingsSeeds();
    const std::vector<Seed> profiles = ColorProfileSeeds();
    const std::vector<Seed> requests = DdeRequestSeeds();
    const std::vector<Seed> sockets = DdeSocketSeeds(requests);
    // Checking, drawing and reporting cost more than reading: every fourth
    // model file seed.
    std::vector<Seed> uses;
    // Indices 0, 4, 8 and so on, so about a quarter of the model file seeds feed the costlier
    // FuzzModelUse.
    for (size_t i = 0; i < files.size(); i += 4)
        uses.push_back(files[i]);

    // Write mode needs exactly two arguments. Any other arguments are all taken as folders of kept
    // inputs.
    if (args.size() == 2 && args[0] == QLatin1String("--write")) {
        const QDir out(args[1]);
        // The && chain stops at the first folder that fails, and the folders after it are not
        // written.
        const bool ok = WriteSeeds(out.filePath(QStringLiteral("model_file")), files) &&
                        WriteSeeds(out.filePath(QStringLiteral("model_stream")), streams) &&
                        WriteSeeds(out.filePath(QStringLiteral("reducer_file")), reducers) &&
                        WriteSeeds(out.filePath(QStringLiteral("pump_file")), pumps) &&
                        WriteSeeds(out.filePath(QStringLiteral("mdf_file")), mdfs) &&
                        WriteSeeds(out.filePath(QStringLiteral("clipboard_block")), blocks) &&
                        WriteSeeds(out.filePath(QStringLiteral("pasport_file")), pasports) &&
                        WriteSeeds(out.filePath(QStringLiteral("metafile")), metafiles) &&
                        WriteSeeds(out.filePath(QStringLiteral("settings_file")), settings) &&
                        WriteSeeds(out.filePath(QStringLiteral("color_profile")), profiles) &&
                        WriteSeeds(out.filePath(QStringLiteral("dde_request")), requests) &&
                        WriteSeeds(out.filePath(QStringLiteral("dde_socket")), sockets) &&
                        WriteSeeds(out.filePath(QStringLiteral("model_use")), uses);
        return ok ? 0 : 1;
    }

    // Built-in seeds run first, and their failures are summed across all thirteen entries.
    int failures = Replay("model_file", FuzzModelFile, files) +
                   Replay("model_stream", FuzzModelStream, streams) +
                   Replay("reducer_file", FuzzReducerFile, reducers) +
                   Replay("pump_file", FuzzPumpFile, pumps) +
                   Replay("mdf_file", FuzzMdfFile, mdfs) +
                   Replay("clipboard_block", FuzzClipboardBlock, blocks) +
                   Replay("pasport_file", FuzzPasportFile, pasports) +
                   Replay("metafile", FuzzMetafile, metafiles) +
                   Replay("settings_file", FuzzSettingsFile, settings) +
                   Replay("color_profile", FuzzColorProfile, profiles) +
                   Replay("dde_request", FuzzDdeRequest, requests) +
                   Replay("dde_socket", FuzzDdeSocket, sockets) +
                   Replay("model_use", FuzzModelUse, uses);
    // Inputs kept from earlier fuzzing runs: <dir>/<fuzzer>/...
    for (const QString& dir : args) {
        // The same folder names that --write uses, so a written tree can be replayed by passing
        // its root.
        const std::pair<const char*, Entry> entries[] = {{"model_file", FuzzModelFile},
                                                         {"model_stream", FuzzModelStream},
                                                         {"reducer_file", FuzzReducerFile},
                                                         {"pump_file", FuzzPumpFile},
                                                         {"mdf_file", FuzzMdfFile},
                                                         {"clipboard_block", FuzzClipboardBlock},
                                                         {"pasport_file", FuzzPasportFile},
                                                         {"metafile", FuzzMetafile},
                                                         {"settings_file", FuzzSettingsFile},
                                                         {"color_profile", FuzzColorProfile},
                                                         {"dde_request", FuzzDdeRequest},
                                                         {"dde_socket", FuzzDdeSocket},
                                                         {"model_use", FuzzModelUse}};
        for (const auto& [name, entry] : entries) {
            const QString sub = QDir(dir).filePath(QString::fromLatin1(name));
            // A fuzzer with no subfolder under this root is skipped.
            if (QFileInfo::exists(sub))
                failures += Replay(name, entry, FilesUnder(sub));
        }
    }
    // The exit code is 1 when any valid seed, built in or kept, was not accepted.
    return failures == 0 ? 0 : 1;
}
