#include "model/files/ModelFile.h"
#include "model/files/ParallelDeflate.h"

#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/FilePieces.h"
#include "model/base/HeapPrefault.h"
#include "model/base/MessageService.h"
#include "model/base/Numbers.h"
#include "model/base/Progress.h"
#include "model/base/SliceTicker.h"
#include "model/base/Utils.h"
#include "model/base/WholeFile.h"
#include "model/document/ColumnModel.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"
#include "model/settings/Config.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kSignatureSize = 16;
constexpr int kLengthsSize = 8;
constexpr int kFirstPackedVersion = 6;
// What a body may claim to inflate to, for each packed byte. Mine files pack
// to about 10 to 1 (the sample 9.9, generated mines of 1,000 and 50,000
// workings 11.5 and 12.3) and the dullest mine seen, every node at the origin
// and every working at its defaults, to 37; zlib itself stops near 1,032.
// A claim beyond this bound is no mine file and is refused at the header, so
// that opening a file costs in proportion to its size on disk (the objects
// read stay within a few hundred bytes of heap per byte of file).
constexpr qint64 kMaxInflateRatio = 128;
// The first piece inflated while the body is parsed as it comes; the next
// ones double up to a whole piece, so that the parse starts soon.
constexpr qsizetype kFirstInflatePiece = 16 * 1024;
constexpr float kMaxSchemaOffset = 1000000.0f;

QString ErrorCaption()
{
    return QStringLiteral("Ошибка");
}

void Report(IMessageService& messages, const QString& text, const QString& fileName)
{
    QString t = text;
    t.replace(QStringLiteral("%s"), QFileInfo(fileName).fileName());
    messages.Error(ErrorCaption(), t);
}

QByteArray ReadExactly(QIODevice& file, qint64 count)
{
    if (count < 0)
        throw EReadError();
    QByteArray data(qsizetype(count), Qt::Uninitialized);
    // One call for the pages instead of a fault for each as the copy runs.
    PrefaultHeapBuffer(data.data(), std::size_t(count));
    qint64 done = 0;
    while (done < count) {
        const qint64 got = file.read(data.data() + done, count - done);
        if (got <= 0)
            throw EReadError();
        done += got;
    }
    return data;
}

// Bytes left in the device; for a sequential one, as many as it says.
qint64 BytesLeft(QIODevice& file)
{
    return file.isSequential() ? file.bytesAvailable() : file.size() - file.pos();
}

float SaneOffset(float value)
{
    return value >= -kMaxSchemaOffset && value <= kMaxSchemaOffset ? value : 0.0f;
}

// Workings in the order of their draw indices, equal indices in working
// order: what sorting the list again after every working gives wherever that
// is determined. The indices of a file are mostly places 0..n-1 (or -1), so a
// counting pass does it in linear time; other values take a stable sort.
std::vector<TMineObject*> SchemaOrder(const std::vector<TMineObject*>& items,
                                      const std::vector<std::int32_t>& orders)
{
    const size_t n = orders.size();
    std::vector<TMineObject*> sorted;
    sorted.reserve(n);
    const bool small = std::all_of(orders.begin(), orders.end(), [n](std::int32_t o) {
        return o >= -1 && std::int64_t(o) < std::int64_t(n);
    });
    if (small) {
        std::vector<std::uint32_t> start(n + 2, 0);
        for (std::int32_t o : orders)
            ++start[size_t(o + 1) + 1];
        for (size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        sorted.resize(n);
        for (size_t i = 0; i < n; ++i)
            sorted[start[size_t(orders[i] + 1)]++] = items[i];
        return sorted;
    }
    std::vector<std::uint32_t> index(n);
    for (size_t i = 0; i < n; ++i)
        index[i] = std::uint32_t(i);
    std::stable_sort(index.begin(), index.end(),
                     [&orders](std::uint32_t a, std::uint32_t b) { return orders[a] < orders[b]; });
    for (std::uint32_t i : index)
        sorted.push_back(items[i]);
    return sorted;
}

// Every working joins the draw list, from version 1 in the order of its
// stored index (kept as its Order). When the body ends early, the workings
// whose index was read are on the list, in order, and the read error follows.
void ReadSchemaList(TDocumentState& doc, TByteReader& r, int version)
{
    const std::vector<TMineObject*>& items = doc.Mine().Branches().Raw();
    std::vector<TMineObject*> joining;
    bool cut = false;
    if (version >= 1) {
        const size_t readable = std::min(items.size(), size_t(r.Remaining() / 4));
        cut = readable < items.size();
        std::vector<std::int32_t> orders(readable);
        size_t read = 0;
        try {
            for (; read < readable; ++read) {
                orders[read] = r.ReadI32();
                items[read]->SetOrder(orders[read]);
            }
        } catch (const EReadError&) {
            // The inflating body broke off here.
            cut = true;
            orders.resize(read);
        }
        joining = SchemaOrder(items, orders);
    } else {
        joining = items;
    }
    for (TMineObject* b : joining)
        doc.SetBranchOnSchema(true, static_cast<TBranch*>(b), false);
    if (cut)
        throw EReadError();
}

// Deflate stores what it cannot pack with a few bytes per block of up to
// 64 KiB, behind a 6-byte frame: a packed length well beyond that belongs
// to no body of the stated size.
qint64 PackedBound(qint64 statedSize)
{
    return statedSize + statedSize / 64 + 1024;
}

void CheckInflateBounds(qint64 size, qint64 statedSize)
{
    if (statedSize < 0 || statedSize > MaxModelBodySize || size < 0 ||
        statedSize > size * kMaxInflateRatio + 64 || size > std::numeric_limits<uInt>::max())
        throw EReadError();
}

// Inflates a packed body in a worker thread into a few pieces that the
// parse hands back as it goes: what is held of the body at any time is a
// window of about a MiB, whatever its size. The packed bytes are read from the
// file piece by piece too.
class TInflatedPieces final : public IBytePieces {
public:
    TInflatedPieces(QIODevice& file, qint64 packedSize, qsizetype stated)
        : m_file(file), m_packedLeft(packedSize), m_stated(stated)
    {
        for (int i = kPieces - 1; i >= 0; --i)
            m_free.push_back(i);
    }

    // Told on the parse's thread how much of the body it has been handed.
    TDeflateProgress Parsed;

    // The parse's side.
    TPiece NextPiece() override
    {
        if (Parsed)
            Parsed(m_handed, m_stated);
        std::unique_lock lock(m_mutex);
        if (m_held >= 0) {
            m_free.push_back(m_held);
            m_held = -1;
            m_changed.notify_all();
        }
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
        if (m_ready.empty())
            return {};
        m_held = m_ready.front();
        m_ready.pop_front();
        m_handed += m_pieces[size_t(m_held)].Size;
        return {m_pieces[size_t(m_held)].Bytes.get(), m_pieces[size_t(m_held)].Size};
    }
    // True when the stream ended exactly at its stated length.
    bool WaitFinished()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ended; });
        return m_filled;
    }
    void Stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    // True when the stream ended or broke off inside the piece the parse
    // holds, short of the stated length.
    bool HeldPieceEndsShort()
    {
        const std::lock_guard lock(m_mutex);
        return m_held >= 0 && m_pieces[size_t(m_held)].Short;
    }

    // The worker's side.
    void Run()
    {
        z_stream z{};
        bool filled = false;
        if (inflateInit(&z) == Z_OK) {
            filled = Inflate(z);
            inflateEnd(&z);
        }
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_filled = filled;
        m_changed.notify_all();
    }

private:
    static constexpr int kPieces = 4;
    static constexpr qsizetype kPieceBytes = 256 * 1024;
    static constexpr qint64 kPackedPiece = 256 * 1024;

    struct TBuffer {
        std::unique_ptr<char[]> Bytes;
        qsizetype Size = 0;
        bool Short = false; // the stream ended or broke off in it
    };

    // A free piece, or -1 once the parse has stopped.
    int TakeFree()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_free.empty() || m_stopped; });
        if (m_stopped)
            return -1;
        const int i = m_free.back();
        m_free.pop_back();
        return i;
    }
    void Hand(int i)
    {
        const std::lock_guard lock(m_mutex);
        m_ready.push_back(i);
        m_changed.notify_all();
    }
    // More packed bytes once zlib has used up the last; false when there
    // are none left to give.
    bool Feed(z_stream& z)
    {
        if (z.avail_in > 0)
            return true;
        if (m_packedLeft <= 0)
            return false;
        if (!m_in)
            m_in.reset(new char[size_t(kPackedPiece)]);
        const qint64 got = m_file.read(m_in.get(), std::min(kPackedPiece, m_packedLeft));
        if (got <= 0) {
            m_packedLeft = 0;
            return false;
        }
        m_packedLeft -= got;
        z.next_in = reinterpret_cast<Bytef*>(m_in.get());
        z.avail_in = uInt(got);
        return true;
    }
    // One inflate call into [out, out + room); Z_BUF_ERROR while packed
    // bytes remain only asks for more of them.
    int Step(z_stream& z, char* out, qsizetype room, bool& more)
    {
        more = Feed(z);
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = uInt(room);
        const int rc = inflate(&z, Z_NO_FLUSH);
        return rc == Z_BUF_ERROR && more ? Z_OK : rc;
    }
    // Fills `out` with `want` bytes; false when the stream ended (`ended`)
    // or broke off first.
    bool Fill(z_stream& z, char* out, qsizetype want, qsizetype& got, bool& ended)
    {
        got = 0;
        while (got < want) {
            bool more = false;
            const int rc = Step(z, out + got, want - got, more);
            got = want - qsizetype(z.avail_out);
            if (rc == Z_STREAM_END) {
                ended = true;
                return false;
            }
            if (rc != Z_OK)
                return false;
        }
        return true;
    }
    // Inflates the whole body; true when it is exactly the stated length.
    bool Inflate(z_stream& z)
    {
        qsizetype done = 0;
        qsizetype piece = kFirstInflatePiece;
        for (;;) {
            const int i = TakeFree();
            if (i < 0)
                return false;
            TBuffer& b = m_pieces[size_t(i)];
            const qsizetype want = std::min(piece, m_stated - done);
            piece = std::min(piece * 2, kPieceBytes);
            if (!b.Bytes)
                b.Bytes.reset(new char[size_t(std::max<qsizetype>(1, std::min(m_stated, kPieceBytes)))]);
            bool ended = false;
            const bool full = Fill(z, b.Bytes.get(), want, b.Size, ended);
            b.Short = b.Size < want;
            done += b.Size;
            Hand(i);
            if (!full)
                return ended && done == m_stated;
            if (done == m_stated)
                return EndsHere(z);
        }
    }
    // With the stated bytes out, the stream must end without one more.
    bool EndsHere(z_stream& z)
    {
        char spare = 0;
        for (;;) {
            bool more = false;
            const int rc = Step(z, &spare, 1, more);
            if (z.avail_out == 0)
                return false;
            if (rc == Z_STREAM_END)
                return true;
            if (rc != Z_OK)
                return false;
        }
    }

    QIODevice& m_file;
    qint64 m_packedLeft;
    const qsizetype m_stated;
    std::unique_ptr<char[]> m_in;
    std::array<TBuffer, kPieces> m_pieces;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int> m_ready;
    std::vector<int> m_free;
    int m_held = -1;
    qint64 m_handed = 0; // parse side only
    bool m_ended = false;
    bool m_filled = false;
    bool m_stopped = false;
};

void ReadBody(TDocumentState& doc, TByteReader& r, int version, const TSchemaScale& scale);

// Only a read past the end of the body is an error: bytes behind its last
// field are not read, and what of them has not been inflated yet never is,
// so a short file claiming a gigabyte of zeros costs no more than its fields.
// A stream seen to end short of the stated length (the byte behind the last
// field missing, or an end inside the piece in hand) is still damaged.
void RequireBodyEnd(TByteReader& r, TInflatedPieces& pieces)
{
    r.Skip(1);
    if (pieces.HeldPieceEndsShort())
        throw EReadError();
}

// Parses the body on this thread while a worker reads and inflates it. The
// worker is asked to stop and joined on every way out, before the pieces
// go. The lengths have passed CheckInflateBounds and the file holds them.
void ReadPackedBody(TDocumentState& doc, QIODevice& file, qint64 packedSize, qint64 stated,
                    int version, const TSchemaScale& scale, const TDeflateProgress& parsed)
{
    TInflatedPieces pieces(file, packedSize, qsizetype(stated));
    pieces.Parsed = parsed;
    std::jthread worker;
    try {
        worker = std::jthread([&pieces] { pieces.Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: inflate first, then parse.
        const QByteArray packed = ReadExactly(file, packedSize);
        TByteReader r(InflateModelBody(packed.constData(), packed.size(), stated));
        ReadBody(doc, r, version, scale);
        return;
    }
    struct TStopper {
        TInflatedPieces& pieces;
        std::jthread& worker;
        ~TStopper()
        {
            pieces.Stop();
            if (worker.joinable())
                worker.join();
        }
    } stopper{pieces, worker};
    TByteReader r(qsizetype(stated), pieces);
    ReadBody(doc, r, version, scale);
    if (!r.AtEnd()) {
        RequireBodyEnd(r, pieces);
        return; // the stopper ends the inflate
    }
    // What was parsed counts only if the whole stream was sound; one that
    // ends short or breaks gets the read error (see InflateModelBody).
    if (!pieces.WaitFinished())
        throw EReadError();
}

// The frame's bar for one open (the share of the body parsed) or one save
// (the share of the body made; it is deflated and written as it is made),
// titled by the step and the file's name.
constexpr int kFileProgressSteps = 1000;

class TFileProgress {
public:
    TFileProgress(IProgress* progress, const QString& step, const QString& fileName) : m_progress(progress)
    {
        if (m_progress)
            m_progress->StartProgress(step.arg(QFileInfo(fileName).fileName()), 0, 1, kFileProgressSteps);
    }
    ~TFileProgress()
    {
        if (m_progress)
            m_progress->EndProgress();
    }
    TFileProgress(const TFileProgress&) = delete;
    TFileProgress& operator=(const TFileProgress&) = delete;

private:
    IProgress* m_progress;
};

} // namespace

TSchemaScale TSchemaScale::Current()
{
    TSchemaScale s;
    s.PixelsPerCmX = ::PixelsPerCmX;
    s.ScaleDenominator = Config ? Config->Scale : 2000;
    return s;
}

double SchemaPixelsPerMetre(const TSchemaScale& scale)
{
    if (scale.ScaleDenominator <= 0)
        return scale.PixelsPerCmX * 0.05;
    return 100.0 / scale.ScaleDenominator * scale.PixelsPerCmX;
}

void RecalcSchemaOffsets(TDocumentState& doc, const TSchemaScale& scale)
{
    const TMine& mine = doc.Mine();
    const TUzelList& uzels = mine.Uzels();
    if (uzels.IsEmpty())
        return;
    TUzel* node = uzels[0];
    for (int i = 0; i < uzels.Count(); ++i)
        if (!uzels[i]->MovedOnSchema()) {
            node = uzels[i];
            break;
        }
    const double q = SchemaPixelsPerMetre(scale);
    doc.SetSchemaOffset(TSchemaAxis::X, float(double(node->GetX2D()) - q * (node->GetX() - mine.CentralX())));
    doc.SetSchemaOffset(TSchemaAxis::Y, float(double(node->GetY2D()) - q * (node->GetY() - mine.CentralY())));
}

QByteArray InflateModelBody(const char* data, qint64 size, qint64 statedSize)
{
    CheckInflateBounds(size, statedSize);
    QByteArray body(qsizetype(statedSize), Qt::Uninitialized);
    char spare = 0; // zlib wants room to write even when nothing is due
    z_stream z{};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef*>(statedSize > 0 ? body.data() : &spare);
    z.avail_out = statedSize > 0 ? uInt(statedSize) : 1;
    if (inflateInit(&z) != Z_OK)
        throw EReadError();
    const int rc = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    // The stream must end, and exactly at the stated length. Anything else is
    // the read error of every damaged file, whose box names the file in the
    // user's language; zlib's own message would reach the user in English.
    if (rc != Z_STREAM_END || qint64(produced) != statedSize)
        throw EReadError();
    return body;
}

QByteArray PackModelFile(int version, const QByteArray& body, const TDeflateProgress& progress)
{
    const QByteArray signature = FormatVersions().at(size_t(version)).SignatureBytes();
    if (version < kFirstPackedVersion)
        return signature + body;
    const QByteArray packed = DeflateLevel9(body.constData(), body.size(), {}, progress);
    TByteWriter head;
    head.WriteI32(std::int32_t(body.size()));
    head.WriteI32(std::int32_t(packed.size()));
    QByteArray file;
    file.reserve(kSignatureSize + kLengthsSize + packed.size());
    file.append(signature);
    file.append(head.Data());
    file.append(packed);
    return file;
}

void ReadModelBody(TDocumentState& doc, const QByteArray& body, int version,
                   const TSchemaScale& scale)
{
    TByteReader r(body);
    ReadBody(doc, r, version, scale);
}

namespace {

// Reading sets every object and field of the mine, and each setter tells the
// mine's change handler: hundreds of thousands of calls for a big mine. The
// handler hears of them once, after the read or its failure, with a kind
// that discards results when any change did.
class THeldChanges {
public:
    explicit THeldChanges(TMine& mine) : m_mine(mine), m_handler(mine.OnChange())
    {
        m_mine.SetOnChange([this](TMine*, int kind) {
            m_changed = true;
            if (kind != ckOther)
                m_kind = kind;
        });
    }
    ~THeldChanges()
    {
        if (!m_delivered)
            m_mine.SetOnChange(std::move(m_handler));
    }
    THeldChanges(const THeldChanges&) = delete;
    THeldChanges& operator=(const THeldChanges&) = delete;

    void Deliver()
    {
        m_delivered = true;
        m_mine.SetOnChange(std::move(m_handler));
        if (m_changed && m_mine.OnChange())
            m_mine.OnChange()(&m_mine, m_kind);
    }

private:
    TMine& m_mine;
    TMineChangeEvent m_handler;
    bool m_changed = false;
    bool m_delivered = false;
    int m_kind = ckOther;
};

void ReadBody(TDocumentState& doc, TByteReader& r, int version, const TSchemaScale& scale)
{
    // The points read are laid out anew for this scale.
    doc.SetPixPerMetre(SchemaPixelsPerMetre(scale));
    ReadColumnRecords(r, version, doc.UzelCols, doc.BranchCols, doc.HydroBranchCols);
    // Stored as they are: the document is new and takes its flags afterwards.
    const std::uint8_t colorMode = r.ReadU8();
    const std::int32_t dummyZ = r.ReadI32();
    doc.FileOnlyByte = r.ReadU8();
    doc.SetBranchColorMode(TBranchColorMode(colorMode));
    doc.SetDummyZ(dummyZ);
    if (version >= 15)
        doc.SetUseProjectedPipes(r.ReadU8());

    {
        THeldChanges held(doc.Mine());
        try {
            doc.Mine().LoadFromStream(r, version);
            ReadSchemaList(doc, r, version);
        } catch (...) {
            held.Deliver();
            throw;
        }
        held.Deliver();
    }

    if (version >= 3) {
        const float x = r.ReadSingle();
        const float y = r.ReadSingle();
        doc.SetSchemaOffset(TSchemaAxis::X, SaneOffset(x));
        doc.SetSchemaOffset(TSchemaAxis::Y, SaneOffset(y));
        RecalcSchemaOffsets(doc, scale);
    }
}

} // namespace

void ReadModelFile(TDocumentState& doc, QIODevice& file, const TSchemaScale& scale,
                   const TDeflateProgress& parsed)
{
    const QByteArray signature = ReadExactly(file, kSignatureSize);
    const int version = FindFormatVersion(signature);
    if (version < 0)
        throw EUnknownFormat();
    doc.SetFormatVersion(version);

    if (version < kFirstPackedVersion) {
        const qint64 rest = BytesLeft(file);
        if (rest > MaxModelBodySize)
            throw EReadError();
        // Read as it is parsed, like a packed body: what follows the last
        // field is never read.
        TFilePieces pieces(file, rest);
        TByteReader r(qsizetype(rest), pieces);
        ReadBody(doc, r, version, scale);
    } else {
        TByteReader lengths(ReadExactly(file, kLengthsSize));
        const std::int32_t stated = lengths.ReadI32();
        const std::int32_t packedSize = lengths.ReadI32();
        CheckInflateBounds(packedSize, stated);
        // Checked before anything is read of it: a sparse file of
        // gigabytes is refused at its header.
        if (packedSize > BytesLeft(file) || packedSize > PackedBound(stated))
            throw EReadError();
        ReadPackedBody(doc, file, packedSize, stated, version, scale, parsed);
    }
}

namespace {

void WriteModelBody(TDocumentState& doc, int version, TByteWriter& w, const TDeflateProgress& built)
{
    WriteColumnRecords(w, version, doc.UzelCols, doc.BranchCols, doc.HydroBranchCols);
    w.WriteU8(std::uint8_t(doc.BranchColorMode()));
    w.WriteI32(doc.DummyZ());
    w.WriteU8(doc.FileOnlyByte);
    if (version >= 15)
        w.WriteU8(doc.UseProjectedPipes());

    TMine& mine = doc.Mine();
    const TInfoBranchList& schema = doc.SchemaBranches();
    // The mine's nodes and workings, then the draw list and the workings
    // once more for their places in it. Finding those places takes about
    // a twentieth of the time the mine takes: the share of the body made
    // counts them as its last twentieth.
    const qint64 listed = version >= 1 ? qint64(schema.Count()) + mine.Branches().Count() : 0;
    std::function<void(qint64, qint64)> mineWritten;
    if (built)
        mineWritten = [&](qint64 done, qint64 total) {
            if (total > 0)
                built(19 * done, 20 * total);
        };
    mine.SaveToStream(w, version, mineWritten);

    if (version >= 1) {
        qint64 done = 0;
        const auto tick = [&] {
            if (built && ++done % TSliceTicker::Every == 0)
                built(19 * listed + done, 20 * listed);
        };
        // Index of each working's first place in the draw list.
        std::unordered_map<const TMineObject*, int> place;
        place.reserve(size_t(schema.Count()));
        for (int i = 0; i < schema.Count(); ++i) {
            place.emplace(schema.Raw()[size_t(i)], i);
            tick();
        }
        for (const TMineObject* b : mine.Branches()) {
            const auto it = place.find(b);
            w.WriteI32(it == place.end() ? -1 : it->second);
            tick();
        }
    }
    if (built)
        built(1, 1);
    if (version >= 3) {
        w.WriteSingle(doc.SchemaOffsetX());
        w.WriteSingle(doc.SchemaOffsetY());
    }
}

// The body is not to be written: the reader would refuse it.
class EBodyTooLarge : public std::runtime_error {
public:
    EBodyTooLarge() : std::runtime_error("model body too large") {}
};

// The bytes of the body made go on to the deflate a chunk at a time: a
// small chunk sends each full block to its thread soon after it fills.
constexpr qsizetype kBodyChunk = 64 * 1024;

// The share of a save done, out of `Steps`: half for the share of the body
// made, half for the part of that deflated. The share made is counted in
// objects, whose records differ in size, so that it cannot tell the body's
// whole size; but each half only grows, and the second grows while the
// deflate threads work on what is made. Never less than before.
class TSaveShare {
public:
    TSaveShare(const TMine::TWriteProgress& progress, qint64 steps) : m_progress(progress), m_steps(steps) { }
    void Made(qint64 done, qint64 total)
    {
        m_made = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 1.0;
        Tell();
    }
    void Deflated(qint64 done, qint64 handed)
    {
        m_deflated = done;
        m_handed = handed;
        Tell();
    }

private:
    void Tell()
    {
        const double packed = m_handed > 0 ? double(m_deflated) / double(m_handed) : 0.0;
        const double share = m_made * (1 + packed) / 2;
        const qint64 at = std::max(m_told, std::min(m_steps, qint64(share * double(m_steps))));
        if (at == m_told)
            return;
        m_told = at;
        m_progress(at, m_steps);
    }

    const TMine::TWriteProgress& m_progress;
    const qint64 m_steps;
    double m_made = 0;
    qint64 m_deflated = 0, m_handed = 0, m_told = 0;
};

// Signature and lengths first, the lengths written over once they are known;
// the body is made, deflated and written as it goes, so that a save holds
// neither the whole body nor its packed form.
void WritePackedModelFile(TDocumentState& doc, int version, TByteSink& file, const TMine::TWriteProgress& progress)
{
    const QByteArray signature = FormatVersions().at(size_t(version)).SignatureBytes();
    file.Write(signature);
    const std::int64_t lengthsAt = signature.size();
    file.Write(QByteArray(kLengthsSize, '\0'));
    TSaveShare share(progress, kFileProgressSteps);
    TDeflateProgress made, deflating;
    if (progress) {
        made = [&share](qint64 done, qint64 total) { share.Made(done, total); };
        deflating = [&share](qint64 done, qint64 handed) { share.Deflated(done, handed); };
    }
    TDeflateSink deflated(file, {}, deflating);
    {
        TByteWriter w;
        w.SpillTo(&deflated, kBodyChunk);
        WriteModelBody(doc, version, w, made);
        w.Spill();
    }
    if (deflated.BodyBytes() > MaxModelBodySize)
        throw EBodyTooLarge();
    const qint64 packed = deflated.Finish();
    if (packed > std::numeric_limits<std::int32_t>::max())
        throw EBodyTooLarge();
    TByteWriter lengths;
    lengths.WriteI32(std::int32_t(deflated.BodyBytes()));
    lengths.WriteI32(std::int32_t(packed));
    file.WriteAt(lengthsAt, lengths.Data().constData(), lengths.Size());
}

} // namespace

QByteArray BuildModelBody(TDocumentState& doc, int version, const TDeflateProgress& built)
{
    TByteWriter w;
    WriteModelBody(doc, version, w, built);
    return std::move(w.Data());
}

TLoadResult LoadFromFile(TDocumentState& doc, const QString& fileName, IMessageService& messages,
                         const TSchemaScale& scale, IProgress* progress)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Report(messages, QStringLiteral("Ошибка при открытии файла %s"), fileName);
        return TLoadResult::Failed;
    }
    // Gone before a message box is shown.
    std::optional<TFileProgress> shown;
    if (progress)
        shown.emplace(progress, QStringLiteral("Открытие файла %1"), fileName);
    TDeflateProgress parsed;
    if (progress)
        parsed = [progress](qint64 done, qint64 total) {
            progress->SetProgress(total > 0 ? int(done * kFileProgressSteps / total) : 0);
        };
    try {
        ReadModelFile(doc, file, scale, parsed);
        if (progress)
            progress->SetProgress(kFileProgressSteps);
        shown.reset();
    } catch (const EUnknownFormat&) {
        shown.reset();
        Report(messages, QStringLiteral("Файл %s имеет неизвестный программе формат или поврежден"),
               fileName);
        return TLoadResult::UnknownFormat;
    } catch (const std::exception&) {
        shown.reset();
        // Short reads, damaged compression, impossible counts or kinds.
        Report(messages, QStringLiteral("Ошибка при чтении данных из файла %s"), fileName);
        return TLoadResult::Failed;
    }
    doc.SetFileName(fileName);
    doc.SetHasFile(true);
    return TLoadResult::Loaded;
}

bool SaveToFile(TDocumentState& doc, const QString& fileName, IMessageService& messages,
                IProgress* progress)
{
    const int version = doc.FormatVersion();
    if (version != 16 && version != CurrentFormatVersion)
        return false;
    try {
        TFileProgress shown(progress, QStringLiteral("Сохранение файла %1"), fileName);
        TMine::TWriteProgress written;
        if (progress)
            written = [progress](qint64 done, qint64) { progress->SetProgress(int(done)); };
        SaveWholeFileStreamed(fileName, [&](TByteSink& file) { WritePackedModelFile(doc, version, file, written); });
        if (progress)
            progress->SetProgress(kFileProgressSteps);
    } catch (const EBodyTooLarge&) {
        // The old file stays.
        Report(messages, QStringLiteral("Ошибка при записи данных в файл %s"), fileName);
        return false;
    } catch (const EFWriteError&) {
        Report(messages, QStringLiteral("Ошибка при записи данных в файл %s"), fileName);
        return false;
    } catch (const EFCreateError&) {
        Report(messages, QStringLiteral("Ошибка при создании файла %s"), fileName);
        return false;
    } catch (const std::exception&) {
        return false;
    }
    doc.SetFileName(fileName);
    doc.SetHasFile(true);
    return true;
}
