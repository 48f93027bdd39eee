#include "model/base/Numbers.h"

#include "model/base/ExtendedDecimal.h"

#include <cfenv>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

template <typename I>
I saturate(double v)
{
    if (std::isnan(v))
        return 0;
    // The bounds as doubles: max() rounds up to 2^63 for int64, so compare with >=.
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    if (v >= hi)
        return std::numeric_limits<I>::max();
    if (v <= lo)
        return std::numeric_limits<I>::min();
    return static_cast<I>(v);
}

double roundHalfEven(double v)
{
    // nearbyint follows the current rounding mode; the program never changes it
    // from round-to-nearest-even, but be explicit about what we rely on.
    return std::nearbyint(v);
}

} // namespace

int RoundInt(double value) { return saturate<int>(roundHalfEven(value)); }
std::int64_t Round64(double value) { return saturate<std::int64_t>(roundHalfEven(value)); }
int TruncInt(double value) { return saturate<int>(std::trunc(value)); }
std::int64_t Trunc64(double value) { return saturate<std::int64_t>(std::trunc(value)); }

int CompareDouble(double a, double b)
{
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return na == nb ? 0 : (na ? 1 : -1);
    return Compare3(a, b);
}

void EncodeExtended(double value, unsigned char out[10])
{
    std::uint64_t mantissa = 0;
    int exponent = 0; // biased
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
               (bits >> 52 & 0x7FF) != 0) {
        // A normal double: its fraction under the explicit integer bit.
        mantissa = 0x8000000000000000ull | (bits << 11);
        exponent = int(bits >> 52 & 0x7FF) - 1023 + 16383;
    } else if (value != 0.0) {
        int e = 0;
        const double f = std::frexp(std::fabs(value), &e); // f in [0.5, 1)
        // f has at most 53 significant bits, so f * 2^64 is exact.
        mantissa = static_cast<std::uint64_t>(std::ldexp(f, 64));
        exponent = e - 1 + 16383;
    }
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(mantissa >> (8 * i));
    const unsigned se = static_cast<unsigned>(exponent) | (negative ? 0x8000u : 0u);
    out[8] = static_cast<unsigned char>(se & 0xFF);
    out[9] = static_cast<unsigned char>(se >> 8);
}

void EncodeExtendedDecimal(double value, unsigned char out[10])
{
    EncodeExtended(value, out);
    if (!std::isfinite(value) || value == 0.0)
        return;
    // The shortest decimal: digits D and exponent, value = D × 10^exp.
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    if (written.ec != std::errc())
        return;
    std::uint64_t digits = 0;
    int exp10 = 0;
    int count = 0;
    const char* c = text;
    for (; c < written.ptr && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') {
            digits = digits * 10 + std::uint64_t(*c - '0');
            ++count;
        }
    if (c == written.ptr || std::from_chars(c + 1 + (c[1] == '+'), written.ptr, exp10).ec != std::errc())
        return;
    exp10 -= count - 1;
    // D / 10^q by long division, bit by bit: 64 significant bits, a rounding
    // bit and whatever remains.
    using u128 = unsigned __int128;
    u128 divisor = 1;
    if (exp10 > 0) {
        for (int i = 0; i < exp10; ++i) {
            if (digits > std::numeric_limits<std::uint64_t>::max() / 10)
                return;
            digits *= 10;
        }
    } else {
        if (exp10 < -38)
            return;
        for (int i = 0; i < -exp10; ++i)
            divisor *= 10;
    }
    const std::uint64_t whole = std::uint64_t(digits / divisor);
    u128 rest = digits % divisor;
    std::uint64_t mantissa = 0;
    int exponent = 0; // of the mantissa's top bit
    int bits = 0;
    if (whole) {
        const int width = std::bit_width(whole);
        mantissa = whole << (64 - width);
        exponent = width - 1;
        bits = width;
    } else {
        exponent = 0;
    }
    bool roundBit = false;
    // Fraction bits: while the mantissa has fewer than 64, then one more.
    while (true) {
        rest *= 2;
        const bool bit = rest >= divisor;
        if (bit)
            rest -= divisor;
        if (bits == 0) {
            --exponent;
            if (!bit)
                continue;
            mantissa = 1ull << 63;
            bits = 1;
            continue;
        }
        if (bits == 64) {
            roundBit = bit;
            break;
        }
        if (bit)
            mantissa |= 1ull << (63 - bits);
        ++bits;
    }
    const bool sticky = rest != 0;
    if (roundBit && (sticky || (mantissa & 1))) {
        if (++mantissa == 0) {
            mantissa = 1ull << 63;
            ++exponent;
        }
    }
    const int biased = exponent + 16383;
    if (biased <= 0 || biased >= 0x7FFF)
        return;
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(mantissa >> (8 * i));
    const unsigned se = static_cast<unsigned>(biased) | (std::signbit(value) ? 0x8000u : 0u);
    out[8] = static_cast<unsigned char>(se & 0xFF);
    out[9] = static_cast<unsigned char>(se >> 8);
}

double DecodeExtended(const unsigned char in[10])
{
    std::uint64_t mantissa = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&mantissa, in, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            mantissa |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    const unsigned se = in[8] | (unsigned(in[9]) << 8);
    const int exponent = int(se & 0x7FFF);
    const bool negative = (se & 0x8000) != 0;
    if (exponent == 0x7FFF)
        return 0.0; // NaN or infinity
    if (mantissa == 0)
        return negative ? -0.0 : 0.0;
    const int e = exponent == 0 ? 1 - 16383 - 63 : exponent - 16383 - 63;
    // Most values scale by a power of two that is itself a normal double:
    // one exact multiplication gives what ldexp gives.
    if (e >= -1022 && e <= 1023 - 64) {
        const double scale = std::bit_cast<double>(std::uint64_t(1023 + e) << 52);
        const double v = static_cast<double>(mantissa) * scale;
        return negative ? -v : v;
    }
    const double v = std::ldexp(static_cast<double>(mantissa), e);
    if (!std::isfinite(v))
        return 0.0;
    return negative ? -v : v;
}
