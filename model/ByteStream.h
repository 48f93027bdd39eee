#pragma once
// Bounds-checked little-endian reader and writer over QByteArray: the one way
// the program reads and writes its binary formats.
#include <QByteArray>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>

// Every short or impossible read of outside bytes ends in this one error.
class EReadError : public std::runtime_error {
public:
    EReadError() : std::runtime_error("Stream read error") {}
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

class TByteReader {
public:
    TByteReader() = default;
    explicit TByteReader(const QByteArray& data)
        : m_data(data), m_end(data.size()), m_ready(data.size()) {}
    TByteReader(const QByteArray& data, qsizetype begin, qsizetype end);
    // Reads `data` while another thread fills it as `fill` tells. Sizes and
    // counts are checked against the whole of `data`; a read of bytes that
    // will never come throws. Data() holds bytes not yet filled.
    TByteReader(const QByteArray& data, const TFillProgress& fill)
        : m_data(data), m_end(data.size()), m_ready(0), m_fill(&fill) {}

    qsizetype Position() const { return m_pos; }
    qsizetype Size() const { return m_end; }
    qsizetype Remaining() const { return m_end - m_pos; }
    bool AtEnd() const { return m_pos >= m_end; }
    void Seek(qsizetype pos);
    void Skip(qsizetype count);
    // Throws unless `count` bytes remain; a negative count is impossible.
    void Require(qsizetype count) const;
    // Throws unless `count` records of `recordSize` bytes can still follow.
    void RequireRecords(qint64 count, qint64 recordSize) const;

    std::uint8_t ReadU8() { return static_cast<std::uint8_t>(*take(1)); }
    std::int8_t ReadI8() { return static_cast<std::int8_t>(ReadU8()); }
    bool ReadBool() { return ReadU8() != 0; }
    std::uint16_t ReadU16()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(take(2));
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
    std::uint32_t ReadU32()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(take(4));
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
            | (std::uint32_t(p[3]) << 24);
    }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    std::uint64_t ReadU64()
    {
        const std::uint64_t lo = ReadU32();
        const std::uint64_t hi = ReadU32();
        return lo | (hi << 32);
    }
    std::int64_t ReadI64() { return static_cast<std::int64_t>(ReadU64()); }
    float ReadSingle()
    {
        const std::uint32_t bits = ReadU32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double ReadDouble()
    {
        const std::uint64_t bits = ReadU64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    double ReadExtended();
    QUuid ReadGuid();
    QByteArray ReadBytes(qsizetype count);
    void ReadRaw(void* dst, qsizetype count);
    // Int32 byte count and Windows-1251 bytes; a count of 0 or less is empty.
    QString ReadStreamString();
    // A fixed-size field of `size` bytes holding a zero-terminated string.
    QString ReadFixedString(qsizetype size);

    const QByteArray& Data() const { return m_data; }

private:
    const char* take(qsizetype count)
    {
        if (count < 0 || count > m_ready - m_pos) [[unlikely]]
            waitFor(count);
        const char* p = m_data.constData() + m_pos;
        m_pos += count;
        return p;
    }
    void waitFor(qsizetype count);

    QByteArray m_data;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    // Bytes known to be there: m_end unless another thread still fills them.
    qsizetype m_ready = 0;
    const TFillProgress* m_fill = nullptr;
};

class TByteWriter {
public:
    TByteWriter() = default;

    const QByteArray& Data() const { return m_data; }
    QByteArray& Data() { return m_data; }
    qsizetype Size() const { return m_data.size(); }
    void Reserve(qsizetype n) { m_data.reserve(n); }

    void WriteU8(std::uint8_t v) { m_data.append(static_cast<char>(v)); }
    void WriteI8(std::int8_t v) { WriteU8(static_cast<std::uint8_t>(v)); }
    void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
    void WriteU16(std::uint16_t v);
    void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
    void WriteU32(std::uint32_t v);
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteU64(std::uint64_t v);
    void WriteI64(std::int64_t v) { WriteU64(static_cast<std::uint64_t>(v)); }
    void WriteSingle(float v);
    void WriteDouble(double v);
    void WriteExtended(double v);
    void WriteGuid(const QUuid& id);
    void WriteBytes(const QByteArray& bytes) { m_data.append(bytes); }
    void WriteRaw(const void* src, qsizetype count);
    void WriteZeros(qsizetype count) { m_data.append(count, '\0'); }
    void WriteStreamString(const QString& s);
    // Zero-padded fixed-size field; text longer than size-1 bytes is cut.
    void WriteFixedString(const QString& s, qsizetype size);
    // Overwrites 4 bytes at `pos` (for lengths known only afterwards).
    void PatchI32(qsizetype pos, std::int32_t v);

private:
    QByteArray m_data;
};

// The pair every versioned record uses for its strings.
void WriteStreamString(TByteWriter& stream, const QString& s);
void ReadStreamString(TByteReader& stream, QString& s);
