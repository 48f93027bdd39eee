#pragma once
// Bounds-checked little-endian reader and writer over QByteArray: the one way
// the program reads and writes its binary formats.
#include <QByteArray>
#include <QString>
#include <QUuid>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

// Every short or impossible read of outside bytes ends in this one error.
// Its text reaches the user where no reader names the file (a clipboard
// block): it speaks the user's language.
class EReadError : public std::runtime_error {
public:
    EReadError() : std::runtime_error("Ошибка чтения потока") {}
    explicit EReadError(const char* what) : std::runtime_error(what) {}
};

// How far another thread has filled a buffer, and whether the rest will
// come. The filler publishes after each piece; readers wait for what they need.
class TFillProgress {
public:
    // Bytes [0, ready) are final.
    void Publish(qsizetype ready);
    // No more bytes come; `filled` when the whole buffer is as it should be.
    void Finish(qsizetype ready, bool filled);
    // Waits until `need` bytes are ready or filling has ended; the bytes ready.
    qsizetype WaitFor(qsizetype need) const;
    // Waits for the end of filling; true when the buffer was filled.
    bool WaitFinished() const;

private:
    static constexpr std::uint64_t kEnded = 1;
    static constexpr std::uint64_t kFilled = 2;
    // Bytes ready << 2 | kEnded | kFilled: one word, so one wait sees both.
    std::atomic<std::uint64_t> m_state{0};
};

// The pieces of a byte stream that arrives bit by bit (a body as it
// inflates): each call hands the next piece and takes back the one handed
// before, whose bytes the reader no longer needs.
class IBytePieces {
public:
    struct TPiece {
        const char* Bytes = nullptr; // null: no more pieces come
        qsizetype Size = 0;
    };
    virtual TPiece NextPiece() = 0;

protected:
    ~IBytePieces() = default;
};

class TByteReader {
public:
    TByteReader() = default;
    explicit TByteReader(const QByteArray& data)
        : m_data(data), m_bytes(m_data.constData()), m_end(m_data.size()), m_ready(m_end)
    {
    }
    TByteReader(const QByteArray& data, qsizetype begin, qsizetype end);
    // Reads `data` while another thread fills it as `fill` tells. Sizes and
    // counts are checked against the whole of `data`; a read of bytes that
    // will never come throws. Data() holds bytes not yet filled.
    TByteReader(const QByteArray& data, const TFillProgress& fill)
        : m_data(data), m_bytes(m_data.constData()), m_end(m_data.size()), m_ready(0), m_fill(&fill)
    {
    }
    // Reads `size` bytes as `pieces` hands them, never holding more than a
    // piece or a read across two: sizes and counts are checked against
    // `size`; a read of bytes that will never come throws. Data() is empty,
    // and Seek stays inside the piece being read.
    TByteReader(qsizetype size, IBytePieces& pieces) : m_end(size), m_pieces(&pieces) {}

    qsizetype Position() const { return m_base + m_pos; }
    qsizetype Size() const { return m_end; }
    qsizetype Remaining() const { return m_end - Position(); }
    bool AtEnd() const { return Position() >= m_end; }
    void Seek(qsizetype pos);
    void Skip(qsizetype count);
    // Throws unless `count` bytes remain; a negative count is impossible.
    void Require(qsizetype count) const;
    // Throws unless `count` records of `recordSize` bytes can still follow:
    // for a list that is kept whole or not at all.
    void RequireRecords(qint64 count, qint64 recordSize) const;
    // How many of `count` records of at least `leastSize` bytes the rest can
    // hold (none for a count of 0 or less): the room worth reserving for a
    // list that is read until a read fails.
    qsizetype RoomFor(qint64 count, qint64 leastSize) const;

    // The small reads are inline: a big mine is millions of them.
    std::uint8_t ReadU8() { return static_cast<std::uint8_t>(*take(1)); }
    std::int8_t ReadI8() { return static_cast<std::int8_t>(ReadU8()); }
    bool ReadBool() { return ReadU8() != 0; }
    std::uint16_t ReadU16() { return LittleEndian<std::uint16_t>(take(2)); }
    std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
    std::uint32_t ReadU32() { return LittleEndian<std::uint32_t>(take(4)); }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    std::uint64_t ReadU64() { return LittleEndian<std::uint64_t>(take(8)); }
    std::int64_t ReadI64() { return static_cast<std::int64_t>(ReadU64()); }
    float ReadSingle() { return std::bit_cast<float>(ReadU32()); }
    double ReadDouble() { return std::bit_cast<double>(ReadU64()); }
    double ReadExtended();
    QUuid ReadGuid();
    QByteArray ReadBytes(qsizetype count);
    void ReadRaw(void* dst, qsizetype count);
    // Int32 byte count and Windows-1251 bytes; a count of 0 or less is empty.
    QString ReadStreamString();
    // The same string's bytes as they stand, valid until the next read.
    std::string_view ReadStreamBytes();
    // A fixed-size field of `size` bytes holding a zero-terminated string.
    QString ReadFixedString(qsizetype size);

    const QByteArray& Data() const { return m_data; }

private:
    const char* take(qsizetype count)
    {
        if (count < 0 || count > m_ready - m_pos) [[unlikely]]
            WaitFor(count);
        const char* p = m_bytes + m_pos;
        m_pos += count;
        return p;
    }
    // Waits for bytes another thread still fills, or throws when they are
    // not there and will not come.
    void WaitFor(qsizetype count);
    // Moves on to the next piece, or gathers a read across pieces.
    void NextPiece(qsizetype count);
    IBytePieces::TPiece TakePiece();
    template <class T> static T LittleEndian(const char* p)
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        if constexpr (std::endian::native == std::endian::big)
            v = ByteSwapped(v);
        return v;
    }
    template <class T> static T ByteSwapped(T v)
    {
        T r = 0;
        for (std::size_t i = 0; i < sizeof v; ++i)
            r = T((r << 8) | ((v >> (8 * i)) & 0xFF));
        return r;
    }

    QByteArray m_data;
    // The bytes being read: all of m_data, or the piece (or gathered read)
    // that starts at stream position m_base.
    const char* m_bytes = m_data.constData();
    qsizetype m_base = 0;
    qsizetype m_pos = 0; // from m_bytes
    qsizetype m_end = 0; // the stream's size
    // Bytes known to be there from m_bytes on: m_end unless another thread
    // still fills them, or the piece's size.
    qsizetype m_ready = 0;
    const TFillProgress* m_fill = nullptr;
    IBytePieces* m_pieces = nullptr;
    // The rest of a piece part of which went into a gathered read.
    IBytePieces::TPiece m_rest;
    QByteArray m_gathered;
};

class TByteSink;

class TByteWriter {
public:
    TByteWriter() = default;
    // Copies and moves hand over the bytes written; the next write of
    // either side makes room of its own.
    TByteWriter(const TByteWriter& Other) : m_data(Other.Data()), m_size(Other.m_size), m_room(m_size) {}
    TByteWriter(TByteWriter&& Other) noexcept
        : m_data(std::move(Other.Data())), m_size(Other.m_size), m_room(m_size)
    {
        Other.Forget();
    }
    TByteWriter& operator=(const TByteWriter& Other)
    {
        if (this != &Other) {
            m_data = Other.Data();
            TakeSize(Other.m_size);
        }
        return *this;
    }
    TByteWriter& operator=(TByteWriter&& Other) noexcept
    {
        if (this != &Other) {
            m_data = std::move(Other.Data());
            TakeSize(Other.m_size);
            Other.Forget();
        }
        return *this;
    }

    // The bytes written. Writing on after this is fine; moving the array
    // out leaves the writer empty.
    const QByteArray& Data() const { Sync(); return m_data; }
    QByteArray& Data() { Sync(); return m_data; }
    // Every byte written, those handed on to a spill sink included.
    qsizetype Size() const { return m_spilled + m_size; }
    void Reserve(qsizetype n);
    // From now on, whenever about Chunk bytes are held, they go on to Sink
    // and the writer starts again from none in the same room: a stream of
    // any length is held a chunk at a time. Data() and PatchI32 then reach
    // only the bytes not handed on yet; Spill() hands them on.
    void SpillTo(TByteSink* Sink, qsizetype Chunk);
    void Spill();
    // Starts again from no bytes, keeping the room (a buffer used again).
    void Clear()
    {
        Sync();
        m_data.resize(0);
        m_size = 0;
    }

    // The small writes are inline and go straight into the array's room.
    void WriteU8(std::uint8_t v) { *Room(1) = static_cast<char>(v); }
    void WriteI8(std::int8_t v) { WriteU8(static_cast<std::uint8_t>(v)); }
    void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
    void WriteU16(std::uint16_t v) { PutLittleEndian(v); }
    void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
    void WriteU32(std::uint32_t v) { PutLittleEndian(v); }
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteU64(std::uint64_t v) { PutLittleEndian(v); }
    void WriteI64(std::int64_t v) { WriteU64(static_cast<std::uint64_t>(v)); }
    void WriteSingle(float v) { WriteU32(std::bit_cast<std::uint32_t>(v)); }
    void WriteDouble(double v) { WriteU64(std::bit_cast<std::uint64_t>(v)); }
    void WriteExtended(double v);
    void WriteGuid(const QUuid& id);
    void WriteBytes(const QByteArray& bytes) { WriteRaw(bytes.constData(), bytes.size()); }
    void WriteRaw(const void* src, qsizetype count)
    {
        if (count > 0)
            std::memcpy(Room(count), src, static_cast<std::size_t>(count));
    }
    void WriteZeros(qsizetype count)
    {
        if (count > 0)
            std::memset(Room(count), 0, static_cast<std::size_t>(count));
    }
    void WriteStreamString(const QString& s);
    // Zero-padded fixed-size field; text longer than size-1 bytes is cut.
    void WriteFixedString(const QString& s, qsizetype size);
    // Overwrites 4 bytes at `pos` (for lengths known only afterwards).
    void PatchI32(qsizetype pos, std::int32_t v);

private:
    char* Room(qsizetype n)
    {
        if (n > m_room - m_size) [[unlikely]]
            Grow(n);
        char* p = m_bytes + m_size;
        m_size += n;
        return p;
    }
    template <class T> void PutLittleEndian(T v)
    {
        if constexpr (std::endian::native == std::endian::big) {
            char* p = Room(sizeof v);
            for (std::size_t i = 0; i < sizeof v; ++i)
                p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        } else {
            std::memcpy(Room(sizeof v), &v, sizeof v);
        }
    }
    void Grow(qsizetype n);
    bool SpillFor(qsizetype n);
    void TakeSize(qsizetype Size)
    {
        m_bytes = nullptr;
        m_size = Size;
        m_room = Size;
    }
    void Forget()
    {
        m_data = QByteArray();
        TakeSize(0);
    }
    // Trims the array to the bytes written; the next write makes room anew
    // (the array may have been copied or moved meanwhile).
    void Sync() const;

    // Sized to the room; the first m_size bytes are written.
    mutable QByteArray m_data;
    char* m_bytes = nullptr;
    qsizetype m_size = 0;
    mutable qsizetype m_room = 0;
    TByteSink* m_spill = nullptr;
    qsizetype m_spillChunk = 0;
    qsizetype m_spilled = 0; // bytes handed on to m_spill
};

// The pair every versioned record uses for its strings.
void WriteStreamString(TByteWriter& stream, const QString& s);
void ReadStreamString(TByteReader& stream, QString& s);
