#pragma once
// Guarded conversions of floating values to integers. Converting a NaN, an
// infinity or an out-of-range value to an integer type is undefined in C++,
// so every Round and Trunc of the program goes through these.
#include <cstdint>

// Round half to even; NaN gives 0, values beyond the range saturate.
int RoundInt(double value);
std::int64_t Round64(double value);
// Truncate toward zero; NaN gives 0, values beyond the range saturate.
int TruncInt(double value);
std::int64_t Trunc64(double value);

// Three-way comparison for comparers handed to std::sort: never a difference
// of values, which overflows.
template <typename T>
constexpr int Compare3(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Doubles with NaN placed deterministically after every number.
int CompareDouble(double a, double b);

// 80-bit x87 extended values, stored little-endian in 10 bytes.
void EncodeExtended(double value, unsigned char out[10]);
// NaN, infinities and values beyond the double range decode to 0.
double DecodeExtended(const unsigned char in[10]);
