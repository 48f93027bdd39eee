/*
 * Checks the base layer the model's file formats rest on. It covers conversion between QString and
 * code page 1251, int rounding and double comparison, the 10-byte extended float encoding, and a
 * little-endian byte writer and reader. The reader is driven over a whole buffer, a subrange, a
 * buffer another thread is still filling through TFillProgress, and a source handing out pieces
 * (TPiecesOf below). In every form, any read past the bytes available must throw EReadError. The
 * extended encoding is also compared with x87 long double where the platform has that type.
 */
#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/base/ExtendedDecimal.h"
#include "model/base/Numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <cmath>
#include <random>
#include <limits>
#include <thread>
#include <vector>

// All 256 bytes decode to 256 characters and encode back unchanged. Byte 0x98, which the code page
// leaves unassigned, must map to U+0098 so that the round trip still holds.
TEST(Cp1251, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Cp1251ToString(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(StringToCp1251(text), all);
    EXPECT_EQ(text.at(0x98).unicode(), 0x0098);
    EXPECT_EQ(text.at(0xC0), QChar(0x0410));
    EXPECT_EQ(text.at(0xB9), QChar(0x2116)); // №
    EXPECT_EQ(text.at(0xA8), QChar(0x0401)); // Ё
}

TEST(Cp1251, RussianTextAndUnmappable)
{
    // Characters outside the code page become a single '?'. This includes a character outside the
    // BMP that QString holds as a surrogate pair, so one emoji gives one byte, not two.
    EXPECT_EQ(StringToCp1251(QStringLiteral("Узел")), QByteArray("\xD3\xE7\xE5\xEB"));
    EXPECT_EQ(StringToCp1251(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
    EXPECT_EQ(StringToCp1251(QString::fromUcs4(U"\U0001F600")), QByteArray("?"));
}

TEST(Numbers, RoundHalfEvenAndTruncate)
{
    // RoundInt rounds halves to even: 10.5 gives 10, 11.5 gives 12 and -2.5 gives -2. TruncInt
    // drops the fraction toward zero. NaN gives 0, and infinities or values beyond int saturate at
    // its limits. 0.49999999999999994 is the largest double below 0.5, which floor(x + 0.5) would
    // wrongly round to 1.
    struct Case { double in; int round; int trunc; };
    const Case cases[] = {
        {10.5, 10, 10}, {11.5, 12, 11}, {-2.5, -2, -2}, {-3.5, -4, -3},
        {-2.7, -3, -2}, {3.7, 4, 3}, {0.49999999999999994, 0, 0},
        {std::nan(""), 0, 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max(),
         std::numeric_limits<int>::max()},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<int>::min(),
         std::numeric_limits<int>::min()},
        {1e20, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundInt(c.in), c.round) << c.in;
        EXPECT_EQ(TruncInt(c.in), c.trunc) << c.in;
    }
    // The 64-bit forms saturate the same way. 4503599627370497 is 2^52 + 1, an odd integer held
    // exactly, so it must come back unchanged.
    EXPECT_EQ(Round64(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Trunc64(-9.3e18), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Round64(4503599627370497.0), 4503599627370497LL);
}

TEST(Numbers, CompareDoublePlacesNaNLast)
{
    // NaN sorts after every number and equal to another NaN, so sorting with CompareDouble keeps a
    // consistent order. Compare3 on INT_MIN and 1 must give -1, where a subtraction would
    // overflow.
    EXPECT_EQ(CompareDouble(1, 2), -1);
    EXPECT_EQ(CompareDouble(2, 1), 1);
    EXPECT_EQ(CompareDouble(std::nan(""), 1), 1);
    EXPECT_EQ(CompareDouble(1, std::nan("")), -1);
    EXPECT_EQ(CompareDouble(std::nan(""), std::nan("")), 0);
    EXPECT_EQ(Compare3(std::numeric_limits<int>::min(), 1), -1);
}

TEST(Extended, TwelveEncodesAsX87)
{
    // The ten bytes are little-endian: eight of mantissa with its integer bit explicit, then two
    // of sign and biased exponent.
    unsigned char b[10];
    EncodeExtended(12.0, b);
    const unsigned char want[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x02, 0x40};
    EXPECT_EQ(0, memcmp(b, want, 10));
    EXPECT_EQ(DecodeExtended(want), 12.0);
}

// The bytes of the decimal a value reads as: 0.8 as the 80-bit 0.8.
TEST(Extended, DecimalsEncodeAsTheirNearestExtended)
{
    // EncodeExtendedDecimal does not just widen the double's bits. It encodes the 80-bit value
    // nearest the shortest decimal that reads back as the double, while decoding must still return
    // the double itself.
    const struct {
        double Value;
        unsigned char Bytes[10];
    } cases[] = {
        {0.8, {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFE, 0x3F}},
        {-0.8, {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFE, 0xBF}},
        {1.5, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}},
        {12.0, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x02, 0x40}},
        {0.1, {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        unsigned char b[10];
        EncodeExtendedDecimal(c.Value, b);
        EXPECT_EQ(0, memcmp(b, c.Bytes, 10)) << c.Value;
        EXPECT_EQ(DecodeExtended(b), c.Value) << c.Value;
    }
    // Beyond the decimals it handles: the double's own bits.
    for (double v : {1e-300, 1e300, std::numeric_limits<double>::infinity()}) {
        unsigned char a[10], b[10];
        EncodeExtended(v, a);
        EncodeExtendedDecimal(v, b);
        EXPECT_EQ(0, memcmp(a, b, 10)) << v;
    }
    // Where long double is the x87 type, the decimal read as 80 bits.
    if constexpr (std::numeric_limits<long double>::digits == 64) {
        std::mt19937_64 rng(5);
        for (int i = 0; i < 20000; ++i) {
            // A random decimal of 1 to 17 significant digits and an exponent from -36 to 2 is
            // parsed to a double. to_chars then gives the shortest text that reads back as that
            // double, and strtold of that text is the 80-bit value the encoder must match byte for
            // byte.
            const int digits = 1 + int(rng() % 17);
            const int exp = -36 + int(rng() % 39);
            std::uint64_t d = rng() % 100000000000000000ull;
            const std::string text = std::to_string(d).substr(0, size_t(digits)) + "e" + std::to_string(exp);
            const double v = std::strtod(text.c_str(), nullptr);
            char shortest[40];
            *std::to_chars(shortest, shortest + 39, v, std::chars_format::scientific).ptr = 0;
            const long double want = std::strtold(shortest, nullptr);
            if (v == 0)
                continue;
            unsigned char b[10], w[10];
            EncodeExtendedDecimal(v, b);
            // Only ten bytes are copied, since long double's storage may include padding beyond
            // the x87 value.
            std::memcpy(w, &want, 10);
            ASSERT_EQ(0, memcmp(b, w, 10)) << shortest;
        }
    }
}

TEST(Extended, RoundTripsDoubles)
{
    // Each value, negative zero, the smallest subnormal and the largest finite double among them,
    // must come back equal and with its sign.
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1e-310, 1.7976931348623157e308,
                             -123456.789, 3.4e38, 4.9e-324};
    for (double v : values) {
        unsigned char b[10];
        EncodeExtended(v, b);
        const double back = DecodeExtended(b);
        EXPECT_EQ(back, v) << v;
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
    }
}

// Encoding gives the x87 form: the exact value, explicit integer bit set,
// for normal and subnormal doubles of both signs.
TEST(Extended, EncodesTheExactValue)
{
    // Random 64-bit patterns serve as doubles. Shifting every fourth one right by 12 clears its
    // sign and exponent bits, giving a positive subnormal or zero.
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        double v = std::bit_cast<double>(rng());
        if (i % 4 == 0)
            v = std::bit_cast<double>(rng() >> 12); // subnormal
        if (!std::isfinite(v))
            continue;
        unsigned char b[10];
        EncodeExtended(v, b);
        // The mantissa is read back little-endian and scaled by 2^(exponent - 16383 - 63), where
        // 63 places the binary point after the explicit top bit. long double holds every double
        // exactly, so the equality checks the encoding to the last bit.
        std::uint64_t mantissa = 0;
        for (int k = 0; k < 8; ++k)
            mantissa |= std::uint64_t(b[k]) << (8 * k);
        const int se = b[8] | (b[9] << 8);
        ASSERT_EQ((se & 0x8000) != 0, std::signbit(v));
        if (v == 0) {
            ASSERT_EQ(mantissa, 0u);
            continue;
        }
        // Subnormal doubles must come out normalised too, with the top mantissa bit set.
        ASSERT_TRUE(mantissa >> 63) << v;
        const long double x = std::ldexp((long double)mantissa, (se & 0x7FFF) - 16383 - 63);
        ASSERT_EQ(x, std::fabs((long double)v)) << v;
        ASSERT_EQ(DecodeExtended(b), v);
    }
}

TEST(Extended, NonFiniteAndOutOfRangeDecodeToZero)
{
    unsigned char b[10];
    // Decoding gives 0 for infinity, NaN and exponents beyond the double range, never a non-finite
    // double.
    EncodeExtended(std::numeric_limits<double>::infinity(), b);
    EXPECT_EQ(DecodeExtended(b), 0.0);
    EncodeExtended(std::nan(""), b);
    EXPECT_EQ(DecodeExtended(b), 0.0);
    // 2^20000: representable as extended, not as double.
    const unsigned char huge[10] = {0, 0, 0, 0, 0, 0, 0, 0x80,
                                    (16383 + 20000) & 0xFF, (16383 + 20000) >> 8};
    EXPECT_EQ(DecodeExtended(huge), 0.0);
    // 2^-16382 underflows to zero without trouble.
    const unsigned char tiny[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 1, 0};
    EXPECT_EQ(DecodeExtended(tiny), 0.0);
}

// Arbitrary 80-bit patterns (unnormal mantissas and every exponent near the
// double range included) decode to what a plain ldexp of the mantissa gives.
TEST(Extended, DecodesLikeLdexpOverTheExponentRange)
{
    std::mt19937_64 rng(7);
    // Exponents within 1100 of the bias cover double's subnormal, normal and overflow boundaries.
    // Odd k gives negative values. k 1 shifts the mantissa right so its top bit may be clear, and
    // k 2 sets all 64 bits.
    for (int exponent = 16383 - 1100; exponent <= 16383 + 1100; ++exponent) {
        for (int k = 0; k < 8; ++k) {
            std::uint64_t mantissa = rng();
            if (k == 1)
                mantissa >>= rng() % 64; // unnormal
            if (k == 2)
                mantissa = ~std::uint64_t(0); // rounds up to the next power
            unsigned char b[10];
            for (int i = 0; i < 8; ++i)
                b[i] = std::uint8_t(mantissa >> (8 * i));
            const unsigned se = unsigned(exponent) | (k % 2 ? 0x8000u : 0u);
            b[8] = std::uint8_t(se);
            b[9] = std::uint8_t(se >> 8);
            // The expectation is computed in double: double(mantissa) rounds the mantissa to 53
            // bits before ldexp scales it. Out-of-range results are expected as +0 whatever the
            // input sign, and a zero mantissa keeps its sign. Comparing bit patterns makes +0 and
            // -0 differ.
            double want = std::ldexp(double(mantissa), exponent - 16383 - 63);
            if (k % 2)
                want = -want;
            if (!std::isfinite(want))
                want = 0; // beyond the double range, either sign
            if (mantissa == 0)
                want = k % 2 ? -0.0 : 0.0;
            const double got = DecodeExtended(b);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
                << exponent << " " << mantissa;
        }
    }
}

TEST(ByteStream, IntegersFloatsAndGuidLittleEndian)
{
    // Offsets follow from the sizes written: the int starts at 2, after the 16-bit value. The GUID
    // starts at 36 = 2 + 4 + 8 + 4 + 8 + 10. Its first three fields are stored byte-reversed and
    // its last eight bytes in order.
    TByteWriter w;
    w.WriteI16(-2);
    w.WriteI32(0x01020304);
    w.WriteI64(-1);
    w.WriteSingle(1.5f);
    w.WriteDouble(-0.25);
    w.WriteExtended(12);
    const QUuid id("{00112233-4455-6677-8899-aabbccddeeff}");
    w.WriteGuid(id);
    const QByteArray& d = w.Data();
    ASSERT_EQ(d.size(), 2 + 4 + 8 + 4 + 8 + 10 + 16);
    EXPECT_EQ(d.mid(2, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(d.mid(36, 16),
              QByteArray("\x33\x22\x11\x00\x55\x44\x77\x66\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16));

    TByteReader r(d);
    EXPECT_EQ(r.ReadI16(), -2);
    EXPECT_EQ(r.ReadI32(), 0x01020304);
    EXPECT_EQ(r.ReadI64(), -1);
    EXPECT_EQ(r.ReadSingle(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -0.25);
    EXPECT_EQ(r.ReadExtended(), 12.0);
    EXPECT_EQ(r.ReadGuid(), id);
    EXPECT_TRUE(r.AtEnd());
    // After the last value any further read throws, even of a single byte.
    EXPECT_THROW(r.ReadU8(), EReadError);
}

TEST(ByteStream, StreamStrings)
{
    // A stream string is a 4-byte count followed by the text in code page 1251. The null string
    // writes a zero count, and "Шахта №1" is 8 characters of one byte each, hence 4 + 4 + 8.
    TByteWriter w;
    WriteStreamString(w, QString());
    WriteStreamString(w, QStringLiteral("Шахта №1"));
    EXPECT_EQ(w.Data().left(4), QByteArray(4, '\0'));
    EXPECT_EQ(w.Data().size(), 4 + 4 + 8);

    TByteReader r(w.Data());
    // s starts non-empty to prove that reading a zero count clears it rather than leaving it
    // alone.
    QString s = "x";
    ReadStreamString(r, s);
    EXPECT_TRUE(s.isEmpty());
    ReadStreamString(r, s);
    EXPECT_EQ(s, QStringLiteral("Шахта №1"));
}

TEST(ByteStream, NegativeCountReadsEmptyAfterFourBytes)
{
    // The count 0xFFFFFFFF is -1. Reading it consumes only its four bytes and leaves "abc" for the
    // next read.
    QByteArray d("\xff\xff\xff\xff" "abc", 7);
    TByteReader r(d);
    EXPECT_TRUE(r.ReadStreamString().isEmpty());
    EXPECT_EQ(r.Position(), 4);
}

TEST(ByteStream, CountBeyondTheDataThrowsBeforeAllocating)
{
    // Two billion bytes announced, three present.
    QByteArray d("\x00\x94\x35\x77" "abc", 7);
    // RequireRecords(count, size) needs count times size bytes. 1000 records of 88 bytes exceed
    // the 7 present, while 1 of 7 fits exactly. A negative count or length throws, and so does
    // skipping 8 bytes of 7.
    TByteReader r(d);
    EXPECT_THROW(r.ReadStreamString(), EReadError);
    TByteReader r2(d);
    EXPECT_THROW(r2.RequireRecords(1000, 88), EReadError);
    EXPECT_NO_THROW(r2.RequireRecords(1, 7));
    EXPECT_THROW(r2.RequireRecords(-1, 1), EReadError);
    EXPECT_THROW(r2.ReadBytes(-1), EReadError);
    EXPECT_THROW(r2.Skip(8), EReadError);
}

// What a list may reserve: never more records than the rest can hold.
TEST(ByteStream, RoomForIsBoundByTheBytesLeft)
{
    // After skipping 10 of 100 bytes, 90 remain, and RoomFor gives the smaller of count and
    // remaining / least. So 1000 of 10 gives 9, 0x7FFFFFFF of 88 gives 1 and of 91 gives 0. Zero
    // or negative counts give 0. With no bytes left even a least of 0 gives 0.
    const QByteArray d(100, '\0');
    TByteReader r(d);
    r.Skip(10);
    const struct {
        qint64 count, least;
        qsizetype room;
    } cases[] = {{5, 10, 5}, {1000, 10, 9}, {0x7FFFFFFF, 88, 1}, {0x7FFFFFFF, 91, 0},
                 {0, 10, 0}, {-3, 10, 0}, {7, 0, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(r.RoomFor(c.count, c.least), c.room) << c.count << " of " << c.least;
    r.Skip(90);
    EXPECT_EQ(r.RoomFor(5, 0), 0);
}

TEST(ByteStream, SubrangeReaderStopsAtItsEnd)
{
    QByteArray d("0123456789");
    // The reader over bytes 2 to 5 of d sees only "234". A range reaching past d's 10 bytes throws
    // at construction.
    TByteReader r(d, 2, 5);
    EXPECT_EQ(r.Remaining(), 3);
    EXPECT_EQ(r.ReadBytes(3), QByteArray("234"));
    EXPECT_THROW(r.ReadU8(), EReadError);
    EXPECT_THROW(TByteReader(d, 5, 11), EReadError);
}

// Values that straddle what is ready wait for the rest; counts are checked
// against the whole buffer; bytes that never come end in the read error.
TEST(ByteStream, ReaderOfABufferStillFilling)
{
    // A second thread writes 3000 little-endian ints byte by byte and publishes progress after
    // every third byte, so most values straddle a published boundary and the reader must wait for
    // their remaining bytes.
    constexpr int kValues = 3000;
    QByteArray data(kValues * 4, Qt::Uninitialized);
    char* out = data.data();
    TFillProgress fill;
    std::thread filler([&] {
        for (int i = 0; i < kValues * 4; ++i) {
            out[i] = char((i / 4 * 7919) >> (8 * (i % 4)));
            if (i % 3 == 2)
                fill.Publish(i + 1);
        }
        fill.Finish(kValues * 4, true);
    });
    TByteReader r(data, fill);
    // Remaining reports the whole buffer at once, before the filler has published it.
    EXPECT_EQ(r.Remaining(), kValues * 4);
    bool same = true;
    for (int i = 0; i < kValues; ++i)
        same = same && r.ReadI32() == i * 7919;
    filler.join();
    EXPECT_TRUE(same);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_TRUE(fill.WaitFinished());

    // broken publishes 4 bytes, then finishes at 6 with failure. Require(16) passes because it is
    // checked against the whole 16-byte buffer, yet RequireRecords(2, 9) needs 18 and throws. The
    // 6 finished bytes read as a u32 and a u16, and the seventh byte throws.
    QByteArray part(16, '\x01');
    TFillProgress broken;
    broken.Publish(4);
    broken.Finish(6, false);
    TByteReader b(part, broken);
    EXPECT_NO_THROW(b.Require(16));
    EXPECT_THROW(b.RequireRecords(2, 9), EReadError);
    EXPECT_EQ(b.ReadU32(), 0x01010101u);
    EXPECT_EQ(b.ReadU16(), 0x0101);
    EXPECT_THROW(b.ReadU8(), EReadError);
    EXPECT_FALSE(broken.WaitFinished());
}

namespace {

// Hands a buffer out in pieces of the given sizes (the last repeated), each
// copied into a buffer of its own that is scribbled over once handed back,
// so that a reader holding on to a piece it gave back reads garbage.
class TPiecesOf : public IBytePieces {
public:
    // A negative until becomes the data's size. A smaller until cuts the pieces short of the size
    // the reader is told.
    TPiecesOf(const QByteArray& data, std::vector<qsizetype> sizes, qsizetype until = -1)
        : m_data(data), m_sizes(std::move(sizes)), m_until(until < 0 ? data.size() : until)
    {
    }
    TPiece NextPiece() override
    {
        // The piece handed out last is overwritten first, so a reader still pointing into it sees
        // 0xEE bytes.
        m_held.fill('\xEE');
        if (m_at >= m_until)
            return {};
        // The size comes from the m_next-th entry of sizes, with the last entry reused once the
        // list runs out, and is clipped to what is left before until. A zero entry yields an empty
        // piece.
        const qsizetype size =
            std::min(m_sizes[std::min(m_next, m_sizes.size() - 1)], m_until - m_at);
        ++m_next;
        m_held = m_data.mid(m_at, size);
        // detach gives m_held storage of its own, so scribbling over it later never reaches
        // m_data.
        m_held.detach();
        m_at += size;
        ++Handed;
        return {m_held.constData(), size};
    }
    int Handed = 0;

private:
    QByteArray m_data;
    std::vector<qsizetype> m_sizes;
    qsizetype m_until;
    qsizetype m_at = 0;
    size_t m_next = 0;
    QByteArray m_held;
};

} // namespace

// A stream read piece by piece reads as the whole buffer does, whatever the
// pieces; reads across pieces (values, strings, skips) are gathered, and
// bytes past the last piece end in the read error.
TEST(ByteStream, ReaderOfPieces)
{
    // Each record mixes an int, a string of 0 to 36 letters, a double, 0 to 4 zero bytes and a
    // byte. Fields therefore land at every offset relative to the piece boundaries.
    TByteWriter w;
    for (int i = 0; i < 500; ++i) {
        w.WriteI32(i * 7919);
        w.WriteStreamString(QString(i % 37, QChar(u'\u0436')));
        w.WriteDouble(i / 3.0);
        w.WriteZeros(i % 5);
        w.WriteU8(std::uint8_t(i));
    }
    const QByteArray data = w.Data();
    auto readAll = [](TByteReader& r) {
        for (int i = 0; i < 500; ++i) {
            if (r.ReadI32() != i * 7919 || r.ReadStreamString() != QString(i % 37, QChar(u'\u0436')) ||
                r.ReadDouble() != i / 3.0)
                return i;
            r.Skip(i % 5);
            if (r.ReadU8() != std::uint8_t(i))
                return i;
        }
        return r.AtEnd() ? 500 : -1;
    };
    // Piece sizes run from one byte at a time, through a list with an empty piece in it, to all
    // the data in a single piece.
    for (const std::vector<qsizetype>& sizes :
         {std::vector<qsizetype>{1}, {3}, {7, 0, 2}, {64}, {1000, 1}, {data.size()}}) {
        SCOPED_TRACE(sizes.front());
        TPiecesOf pieces(data, sizes);
        TByteReader r(data.size(), pieces);
        EXPECT_EQ(r.Remaining(), data.size());
        EXPECT_EQ(readAll(r), 500);
        EXPECT_EQ(r.Position(), data.size());
        EXPECT_THROW(r.ReadU8(), EReadError);
    }

    // Sizes are checked against the stated size, before any piece is asked for.
    TPiecesOf some(data, {10});
    TByteReader r(data.size(), some);
    // Both checks fail against the stated size alone; Handed staying 0 proves NextPiece was never
    // called.
    EXPECT_THROW(r.RequireRecords(data.size(), 2), EReadError);
    EXPECT_THROW(r.ReadBytes(data.size() + 1), EReadError);
    EXPECT_EQ(some.Handed, 0);

    // The pieces stop short of the stated size.
    TPiecesOf cut(data, {10}, 25);
    // cut hands out only 25 bytes. The int and 20 more bytes read, leaving 1, so a 2-byte read
    // throws.
    TByteReader c(data.size(), cut);
    EXPECT_EQ(c.ReadI32(), 0);
    EXPECT_EQ(c.ReadBytes(20).size(), 20);
    EXPECT_THROW(c.ReadU16(), EReadError);
}

TEST(ByteStream, FixedStrings)
{
    // A fixed string takes exactly the given width. Shorter text is padded with zero bytes, and
    // longer text is cut to width - 1 characters so a terminating zero always fits. Reading stops
    // at the first zero.
    TByteWriter w;
    w.WriteFixedString(QStringLiteral("Arial"), 8);
    w.WriteFixedString(QStringLiteral("ToolongName"), 4);
    EXPECT_EQ(w.Data(), QByteArray("Arial\0\0\0Too\0", 12));
    TByteReader r(w.Data());
    EXPECT_EQ(r.ReadFixedString(8), "Arial");
    EXPECT_EQ(r.ReadFixedString(4), "Too");
}

// The writer fills its own room: a copy of what it had written, taken
// through Data() or by copying the writer, never changes as it writes on or
// patches; moving the bytes out leaves it empty.
TEST(ByteStream, WriterKeepsCopiesAndMovesApart)
{
    TByteWriter w;
    w.WriteI32(1);
    const QByteArray first = w.Data();
    // first and copy are taken after one int. Writing 1000 bytes and patching offset 0 in w must
    // reach neither, and copy writes on independently.
    TByteWriter copy = w;
    for (int i = 0; i < 1000; ++i)
        w.WriteU8(std::uint8_t(i));
    w.PatchI32(0, 7);
    copy.WriteU8(9);
    EXPECT_EQ(first, QByteArray::fromHex("01000000"));
    EXPECT_EQ(copy.Data(), QByteArray::fromHex("0100000009"));
    ASSERT_EQ(w.Size(), 1004);
    EXPECT_EQ(w.Data().left(5), QByteArray::fromHex("0700000000"));
    // shared is taken before the second patch, so it keeps 00 01 02 03, the first bytes written by
    // the loop, while w shows the patch.
    const QByteArray shared = w.Data();
    w.PatchI32(4, -1);
    EXPECT_EQ(shared.mid(4, 4), QByteArray::fromHex("00010203"));
    EXPECT_EQ(w.Data().mid(4, 4), QByteArray::fromHex("ffffffff"));
    // Moving out of Data() leaves the writer empty, so its next write lands at offset 0. A
    // negative patch offset throws std::out_of_range.
    const QByteArray moved = std::move(w.Data());
    EXPECT_EQ(moved.size(), 1004);
    w.WriteU8(5);
    EXPECT_EQ(w.Data(), QByteArray::fromHex("05"));
    EXPECT_THROW(w.PatchI32(-1, 0), std::out_of_range);
}
