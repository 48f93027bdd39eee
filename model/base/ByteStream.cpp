/*
 * Reads and writes the mine record as bytes. TFillProgress packs a ready count and two flags into
 * one atomic word that a filling thread publishes and readers wait on. TByteReader reads from a
 * whole array, from an array still being filled, or from a series of pieces, gathering any read
 * that crosses pieces into a buffer of its own. TByteWriter grows its array by doubling, can spill
 * held bytes to a sink in chunks, and keeps positions absolute over spilled bytes. Strings are
 * stored in cp1251.
 */
#include "model/base/ByteStream.h"
#include "model/base/WholeFile.h"

#include "model/base/Cp1251.h"
#include "model/base/Numbers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

void TFillProgress::Publish(qsizetype ready)
{
    // The count sits above two flag bits: 100 ready bytes are stored as 400 with both flags clear,
    // meaning the fill has not ended.
    m_state.store(std::uint64_t(ready) << 2, std::memory_order_release);
    m_state.notify_all();
}

void TFillProgress::Finish(qsizetype ready, bool filled)
{
    // The final count and both flags go in one store, so a waiter sees them together.
    m_state.store(std::uint64_t(ready) << 2 | kEnded | (filled ? kFilled : 0),
                  std::memory_order_release);
    m_state.notify_all();
}

// This returns once enough bytes are ready or the fill has ended, so the caller must compare the
// result with need. wait(s) blocks only while the word still equals s, so a store made after the
// load is not missed.
qsizetype TFillProgress::WaitFor(qsizetype need) const
{
    for (;;) {
        const std::uint64_t s = m_state.load(std::memory_order_acquire);
        const auto ready = qsizetype(s >> 2);
        if (ready >= need || (s & kEnded))
            return ready;
        m_state.wait(s, std::memory_order_acquire);
    }
}

bool TFillProgress::WaitFinished() const
{
    for (;;) {
        const std::uint64_t s = m_state.load(std::memory_order_acquire);
        if (s & kEnded)
            return (s & kFilled) != 0;
        m_state.wait(s, std::memory_order_acquire);
    }
}

// The copy in m_data keeps the array alive while m_bytes points into it. With the whole range
// present, m_ready starts at end.
TByteReader::TByteReader(const QByteArray& data, qsizetype begin, qsizetype end)
    : m_data(data), m_bytes(m_data.constData()), m_pos(begin), m_end(end), m_ready(end)
{
    if (begin < 0 || end < begin || end > data.size())
        throw EReadError();
}

void TByteReader::Seek(qsizetype pos)
{
    // With pieces, a position is absolute, but only the current piece or gathered buffer, from
    // m_base to m_base + m_ready, can be reached. m_pos is kept relative to m_base.
    if (pos < 0 || pos > m_end || (m_pieces && (pos < m_base || pos > m_base + m_ready)))
        throw EReadError();
    m_pos = pos - m_base;
}

void TByteReader::Skip(qsizetype count)
{
    Require(count);
    if (count > m_ready - m_pos)
        WaitFor(count);
    m_pos += count;
}

void TByteReader::Require(qsizetype count) const
{
    if (count < 0 || count > Remaining())
        throw EReadError();
}

// Dividing instead of multiplying avoids overflow. For example, with 100 bytes left and 12-byte
// records, 8 records pass and 9 throw; a record size of 0 passes any count that is not negative.
void TByteReader::RequireRecords(qint64 count, qint64 recordSize) const
{
    if (count < 0 || recordSize < 0)
        throw EReadError();
    if (recordSize != 0 && count > Remaining() / recordSize)
        throw EReadError();
}

// Caps a record count by what could fit at the least record size, for example 1000 records of at
// least 4 bytes with 100 bytes left give 25.
qsizetype TByteReader::RoomFor(qint64 count, qint64 leastSize) const
{
    if (count <= 0 || Remaining() <= 0)
        return 0;
    return qsizetype(std::min<qint64>(count, leastSize > 0 ? Remaining() / leastSize : Remaining()));
}

void TByteReader::WaitFor(qsizetype count)
{
    Require(count);
    if (m_pieces) {
        NextPiece(count);
        return;
    }
    // Without pieces m_base stays 0, so m_pos + count is an absolute end. A fill that ends short
    // of it throws.
    const qsizetype need = m_pos + count;
    if (m_fill)
        m_ready = m_fill->WaitFor(need);
    if (m_ready < need)
        throw EReadError();
}

IBytePieces::TPiece TByteReader::TakePiece()
{
    // The tail left over from a gathered read is used before a new piece is asked for.
    IBytePieces::TPiece p = m_rest;
    m_rest = {};
    if (!p.Bytes)
        p = m_pieces->NextPiece();
    if (!p.Bytes)
        throw EReadError(); // the stream broke off before its size
    return p;
}

void TByteReader::NextPiece(qsizetype count)
{
    const qsizetype start = Position();
    qsizetype left = m_ready - m_pos;
    // Whole reads inside a piece are made in place.
    while (left == 0) {
        const IBytePieces::TPiece p = TakePiece();
        m_bytes = p.Bytes;
        m_base = start;
        m_pos = 0;
        m_ready = left = p.Size;
        if (count <= left)
            return;
    }
    // A read across pieces is gathered; the piece it came from is handed
    // back only when the next is taken, so its bytes are copied first.
    // The bytes left may lie in the gathered buffer itself.
    QByteArray before;
    if (m_gathered.size() < count)
        before = std::exchange(m_gathered, QByteArray(count, Qt::Uninitialized));
    char* out = m_gathered.data();
    // memmove, not memcpy, because the left bytes may overlap the reused gathered buffer.
    std::memmove(out, m_bytes + m_pos, size_t(left));
    qsizetype have = left;
    while (have < count) {
        const IBytePieces::TPiece p = TakePiece();
        const qsizetype use = std::min(p.Size, count - have);
        std::memcpy(out + have, p.Bytes, size_t(use));
        have += use;
        if (use < p.Size)
            m_rest = {p.Bytes + use, p.Size - use};
    }
    m_bytes = out;
    m_base = start;
    m_pos = 0;
    // Once the gathered read has been consumed, left is 0 again, so the next read takes the saved
    // tail first.
    m_ready = count;
}

double TByteReader::ReadExtended()
{
    const auto* p = reinterpret_cast<const unsigned char*>(take(10));
    return DecodeExtended(p);
}

QUuid TByteReader::ReadGuid()
{
    const std::uint32_t d1 = ReadU32();
    const std::uint16_t d2 = ReadU16();
    const std::uint16_t d3 = ReadU16();
    const auto* p = reinterpret_cast<const unsigned char*>(take(8));
    return QUuid(d1, d2, d3, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

QByteArray TByteReader::ReadBytes(qsizetype count)
{
    const char* p = take(count);
    return QByteArray(p, count);
}

void TByteReader::ReadRaw(void* dst, qsizetype count)
{
    const char* p = take(count);
    if (count > 0)
        std::memcpy(dst, p, static_cast<size_t>(count));
}

QString TByteReader::ReadStreamString()
{
    const std::string_view bytes = ReadStreamBytes();
    return bytes.empty() ? QString() : Cp1251ToString(bytes.data(), qsizetype(bytes.size()));
}

std::string_view TByteReader::ReadStreamBytes()
{
    const std::int32_t count = ReadI32();
    // A count of zero or less reads as an empty string without consuming further bytes.
    if (count <= 0)
        return {};
    return {take(count), std::size_t(count)}; // checked before anything is allocated
}

QString TByteReader::ReadFixedString(qsizetype size)
{
    const char* p = take(size);
    qsizetype n = 0;
    // Reading stops at the first NUL, but all size bytes are consumed: with size 8 and bytes "AB"
    // followed by NULs, the result is "AB".
    while (n < size && p[n] != '\0')
        ++n;
    return Cp1251ToString(p, n);
}

void TByteWriter::SpillTo(TByteSink* Sink, qsizetype Chunk)
{
    m_spill = Sink;
    // The chunk is at least 256 bytes.
    m_spillChunk = std::max<qsizetype>(Chunk, 256);
}

void TByteWriter::Spill()
{
    if (!m_spill)
        return;
    if (m_data.size() < m_size)
        m_size = m_data.size();
    if (m_size > 0) {
        m_spill->Write(m_data.constData(), m_size);
        // Spilled bytes are counted so that positions stay absolute; PatchI32 subtracts m_spilled.
        m_spilled += m_size;
        m_size = 0;
    }
}

// With a spill sink: the bytes held go on once the next write would take
// them past a chunk, and the room is used again when it holds the write.
bool TByteWriter::SpillFor(qsizetype n)
{
    // For example, with a chunk of 4096, 4000 bytes held and a 200-byte write, the held bytes
    // spill. True means the existing room can take the write without growing.
    if (!m_spill || m_size == 0 || m_size + n <= m_spillChunk)
        return false;
    Spill();
    // The same room again only while it is still this writer's alone.
    return m_bytes && m_data.isDetached() && m_bytes == m_data.constData() && m_room <= m_data.size() &&
           n <= m_room;
}

void TByteWriter::Grow(qsizetype n)
{
    if (SpillFor(n))
        return;
    // A moved-out array takes what was written with it.
    if (m_data.size() < m_size)
        m_size = m_data.size();
    // Too large a request throws std::length_error rather than overflowing.
    if (n < 0 || n > std::numeric_limits<qsizetype>::max() / 2 - m_size)
        throw std::length_error("TByteWriter");
    // The array at least doubles, with 256 bytes as the least: 300 bytes held and 10 more wanted
    // give 600.
    qsizetype want = std::max({m_size + n, 2 * m_size, qsizetype(256)});
    // Room the array already has costs nothing; a shared array is copied.
    if (m_data.isDetached())
        want = std::max(want, m_data.capacity());
    m_data.resize(want); // keeps the bytes written; makes the array our own
    m_bytes = m_data.data();
    m_room = m_data.size();
}

void TByteWriter::Sync() const
{
    // Trims the array to the bytes written. Setting the room to the size makes the next write grow
    // again.
    if (m_data.size() != m_size)
        m_data.resize(m_size);
    m_room = m_size;
}

void TByteWriter::Reserve(qsizetype n)
{
    // n is a total size, compared with the room, so only the shortfall beyond m_size is grown.
    if (n > m_room)
        Grow(n - m_size);
}

void TByteWriter::WriteExtended(double v)
{
    unsigned char b[10];
    EncodeExtended(v, b);
    WriteRaw(b, 10);
}

void TByteWriter::WriteGuid(const QUuid& id)
{
    WriteU32(id.data1);
    WriteU16(id.data2);
    WriteU16(id.data3);
    WriteRaw(id.data4, 8);
}

void TByteWriter::WriteStreamString(const QString& s)
{
    const QByteArray bytes = StringToCp1251(s);
    WriteI32(static_cast<std::int32_t>(bytes.size()));
    WriteBytes(bytes);
}

void TByteWriter::WriteFixedString(const QString& s, qsizetype size)
{
    if (size <= 0)
        return;
    // The string is cut to size - 1 bytes and padded with zeros, so at least one NUL always ends
    // it: with size 4, "ABCDE" is stored as "ABC" followed by a NUL.
    const QByteArray bytes = StringToCp1251(s).left(size - 1);
    WriteBytes(bytes);
    WriteZeros(size - bytes.size());
}

void TByteWriter::PatchI32(qsizetype pos, std::int32_t v)
{
    // pos is absolute. Bytes already spilled cannot be patched and throw out_of_range.
    pos -= m_spilled;
    if (pos < 0 || pos > m_size - 4)
        throw std::out_of_range("TByteWriter::PatchI32");
    Sync();
    char* p = m_data.data(); // our own copy if the array was shared
    const auto u = static_cast<std::uint32_t>(v);
    // The value is written low byte first.
    for (int i = 0; i < 4; ++i)
        p[pos + i] = char((u >> (8 * i)) & 0xFF);
}

// Free-function forms of the writer's and reader's string methods.
void WriteStreamString(TByteWriter& stream, const QString& s) { stream.WriteStreamString(s); }
void ReadStreamString(TByteReader& stream, QString& s) { s = stream.ReadStreamString(); }
