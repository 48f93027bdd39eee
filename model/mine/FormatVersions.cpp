/*
 * Builds a table of the model format versions once, from braced GUID texts, turning each GUID into
 * the 16 bytes it has in a file. Lookups go by those bytes or by a QUuid. StoredBytes and Guid
 * convert between the two forms, and both FindFormatVersion overloads end in the same byte
 * comparison.
 */
#include "model/mine/FormatVersions.h"

#include <cstring>

namespace {

// Index v holds the signature of version v, so this order fixes every version number.
const char* const kSignatures[FormatVersionCount] = {
    "{B7B2D26C-EC41-4909-A199-A17BE650F09F}", "{7F035BEC-30A0-4CFA-97CF-42B0B09481C2}",
    "{2E8F6CD2-281D-4C43-A712-ADE8577C58D0}", "{877C45EF-A4B0-4430-8ACA-E86F8DCE8C13}",
    "{588FC56A-2E60-40C4-9CA9-9180A87BE951}", "{3E588047-D28F-471C-84E1-95E8AAFB1C59}",
    "{0E60A940-79DC-4721-A2AE-C9E2E9044FBB}", "{F278F03D-3AE2-4F1D-9E5D-EDAB7D066BD8}",
    "{CB631D47-AC9A-4215-8B00-6A5C9FB73F05}", "{DDF42822-82E7-47C0-BA15-3D61DFAF5375}",
    "{C5EE6D6C-6315-4D62-B16F-C85BCD9F1C6B}", "{AD985F71-D6E9-45A5-9A59-57F5806B611C}",
    "{DABC92AB-ABEC-477E-B4F3-522BC22CEB31}", "{0C09CE98-7D3C-4562-AA1F-F7A50A9973CD}",
    "{8E3402EC-2434-4BDB-961D-C2C5981C343B}", "{48C10D67-7FAB-4A2D-9E37-2F9BDA0F3900}",
    "{1E64E5D5-E19E-4897-9EA9-2C90440F77C4}", "{C45849EC-A856-4442-8318-F781B1A5D868}",
};

// The stored form of a GUID: the first three groups little-endian.
std::array<std::uint8_t, 16> StoredBytes(const QUuid& id)
{
    // data1 is written low byte first, so 0x11223344 gives 44 33 22 11 in b[0..3]. data2 and data3
    // are written the same way, and data4 is copied as it is.
    std::array<std::uint8_t, 16> b{};
    for (int i = 0; i < 4; ++i)
        b[i] = std::uint8_t(id.data1 >> (8 * i));
    b[4] = std::uint8_t(id.data2);
    b[5] = std::uint8_t(id.data2 >> 8);
    b[6] = std::uint8_t(id.data3);
    b[7] = std::uint8_t(id.data3 >> 8);
    for (int i = 0; i < 8; ++i)
        b[8 + i] = id.data4[i];
    return b;
}

std::array<TFormatVersion, FormatVersionCount> MakeTable()
{
    std::array<TFormatVersion, FormatVersionCount> t{};
    for (int v = 0; v < FormatVersionCount; ++v)
        t[v] = TFormatVersion{StoredBytes(QUuid::fromString(QLatin1String(kSignatures[v]))), v};
    return t;
}

} // namespace

QByteArray TFormatVersion::SignatureBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(Signature.data()), 16);
}

QUuid TFormatVersion::Guid() const
{
    const auto& b = Signature;
    // Reverses StoredBytes, reading the first three groups low byte first.
    const uint d1 = uint(b[0]) | (uint(b[1]) << 8) | (uint(b[2]) << 16) | (uint(b[3]) << 24);
    const ushort d2 = ushort(b[4] | (b[5] << 8));
    const ushort d3 = ushort(b[6] | (b[7] << 8));
    return QUuid(d1, d2, d3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

const std::array<TFormatVersion, FormatVersionCount>& FormatVersions()
{
    // Built on the first call; a function-local static is initialised only once, even with several
    // threads.
    static const auto table = MakeTable();
    return table;
}

const TFormatVersion& CurrentFormat()
{
    return FormatVersions()[CurrentFormatVersion];
}

int FindFormatVersion(const QByteArray& Signature)
{
    // A wrong length is rejected before memcmp, which always reads 16 bytes.
    if (Signature.size() != 16)
        return -1;
    for (const TFormatVersion& f : FormatVersions())
        if (std::memcmp(f.Signature.data(), Signature.constData(), 16) == 0)
            return f.Version;
    return -1;
}

int FindFormatVersion(const QUuid& Signature)
{
    // Converts to the file bytes so that both overloads compare in the same way.
    const auto b = StoredBytes(Signature);
    return FindFormatVersion(QByteArray(reinterpret_cast<const char*>(b.data()), 16));
}

bool GetFormatVersion(const QByteArray& Signature, int& Version)
{
    const int v = FindFormatVersion(Signature);
    if (v < 0)
        return false;
    // Version is left untouched on failure.
    Version = v;
    return true;
}

bool IsCurrentFormat(const QByteArray& Signature)
{
    // A byte-for-byte comparison, so an array of any other length differs.
    return Signature == CurrentFormat().SignatureBytes();
}

QString FormatVersionText(int Version)
{
    // The major part is fixed, so version 17 reads "1.17".
    return QStringLiteral("%1.%2").arg(1).arg(Version);
}
