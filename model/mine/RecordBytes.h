#pragma once
// Little-endian fields of the packed fixed-size records (nodes, workings),
// which are read whole into a zeroed buffer and taken apart there.
#include "model/base/Numbers.h"
#include "model/geometry/FloatGeom.h"

#include <cstdint>
#include <cstring>

namespace RecordBytes {

static_assert(sizeof(float) == 4 && sizeof(double) == 8);

inline void PutU32(unsigned char* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
inline std::uint32_t GetU32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}
inline void PutI32(unsigned char* p, std::int32_t v) { PutU32(p, std::uint32_t(v)); }
inline std::int32_t GetI32(const unsigned char* p) { return std::int32_t(GetU32(p)); }
inline void PutSingle(unsigned char* p, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(p, bits);
}
inline float GetSingle(const unsigned char* p)
{
    const std::uint32_t bits = GetU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
inline void PutDouble(unsigned char* p, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutU32(p, std::uint32_t(bits));
    PutU32(p + 4, std::uint32_t(bits >> 32));
}
inline double GetDouble(const unsigned char* p)
{
    const std::uint64_t bits = std::uint64_t(GetU32(p)) | (std::uint64_t(GetU32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
// Label offsets: X and Y as 10-byte extended values, then 4 zero bytes.
inline void PutFloatPoint24(unsigned char* p, const TFloatPoint& v)
{
    EncodeExtended(v.X, p);
    EncodeExtended(v.Y, p + 10);
    std::memset(p + 20, 0, 4);
}
inline TFloatPoint GetFloatPoint24(const unsigned char* p)
{
    return TFloatPoint{DecodeExtended(p), DecodeExtended(p + 10)};
}

} // namespace RecordBytes
