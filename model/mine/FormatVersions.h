#pragma once
// The model file format versions: each is opened by its own 16-byte
// signature, and its number is what every record reader tests.
#include <QByteArray>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>

inline constexpr int FormatVersionCount = 18;
inline constexpr int CurrentFormatVersion = 17;

struct TFormatVersion {
    std::array<std::uint8_t, 16> Signature; // as stored in a file
    std::int32_t Version;

    QByteArray SignatureBytes() const;
    QUuid Guid() const;
};

// The 18 versions, the version number equal to the index.
const std::array<TFormatVersion, FormatVersionCount>& FormatVersions();
const TFormatVersion& CurrentFormat();

// 0..17 for a known signature (first match over all 16 bytes), else -1. A
// byte array of another length is unknown.
int FindFormatVersion(const QByteArray& Signature);
int FindFormatVersion(const QUuid& Signature);
bool GetFormatVersion(const QByteArray& Signature, int& Version);
bool IsCurrentFormat(const QByteArray& Signature);
// "1.<version>".
QString FormatVersionText(int Version);
