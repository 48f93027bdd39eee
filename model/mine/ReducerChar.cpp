/*
 * Keeps a reducer characteristic: for each of NP rows an inlet pressure, a lock pressure and an
 * outlet pressure for each of NQ flows. Interpolate finds the row, or the blend of two rows, for a
 * given lock pressure. A record holds the model string, the two counts and then the arrays. A
 * stand-alone file is a 16-byte signature followed by one record; ReadRecordBytes first gathers
 * exactly that record's bytes, checked against the file's size, and only then does LoadFromStream
 * parse them.
 */
#include "model/mine/ReducerChar.h"
#include "model/base/Utils.h"

#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"

#include <QFile>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The GUID written as the first 16 bytes of a stand-alone file; LoadFromFile compares the file's
// opening bytes with it.
const QUuid kSignature(0x9895D0F0, 0x6A76, 0x4DFA, 0xB3, 0x5C, 0xA0, 0x4D, 0x1C, 0x02, 0x4F, 0xB1);

// Version the record of a stand-alone file is read and written in.
constexpr int kFileVersion = 17;

// Bytes of the arrays that follow the two counts; throws for counts that are
// negative or whose table could not be held in one Int32-sized block.
qint64 ArrayBytes(qint32 np, qint32 nq)
{
    if (np < 0 || nq < 0)
        throw EReadError();
    const qint64 cells = qint64(np) * nq;
    if (cells > INT_MAX)
        throw EReadError();
    // Inlet and lock pressures take np doubles each, flows nq, and outlet pressures np * nq; for
    // np = nq = 2 that is 8 * (2*2 + 2 + 4) = 80 bytes.
    const qint64 bytes = 8 * (2 * qint64(np) + nq + cells);
    if (bytes > INT_MAX)
        throw EReadError();
    return bytes;
}

std::vector<double> ReadDoubles(TByteReader& s, int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v)
        x = s.ReadDouble();
    return v;
}

// Exactly one record's bytes, each part checked against what the file still
// holds before it is read, so a huge or lying file is never taken in whole.
QByteArray ReadRecordBytes(QFile& file)
{
    QByteArray record;
    // Each part is checked against the bytes the file still has before it is read, so a false
    // count throws instead of reading short.
    auto take = [&](qint64 n) {
        if (n < 0 || n > file.size() - file.pos())
            throw EReadError();
        const QByteArray part = file.read(n);
        if (part.size() != n)
            throw EReadError();
        record += part;
    };
    take(4);
    const qint32 len = TByteReader(record).ReadI32();
    // The length read first is that of the model string; its bytes come with the two 4-byte
    // counts. A negative length takes no string bytes here.
    take(std::max(len, 0) + qint64(8));
    // The counts are the last 8 bytes gathered so far.
    TByteReader counts(record, record.size() - 8, record.size());
    const qint32 np = counts.ReadI32();
    const qint32 nq = counts.ReadI32();
    take(ArrayBytes(np, nq));
    return record;
}

} // namespace

QByteArray ReducerFileSignature()
{
    TByteWriter w;
    w.WriteGuid(kSignature);
    return w.Data();
}

TReducerCharacter::TReducerCharacter(int NP, int NQ)
{
    SetSize(NP, NQ);
}

void TReducerCharacter::SetSize(int NP, int NQ)
{
    // Negative sizes become 0. The pressure and flow arrays are resized only when their count
    // changes; the outlet table is reshaped every time, and overlapping values stay.
    NP = std::max(NP, 0);
    NQ = std::max(NQ, 0);
    if (NP != m_np) {
        m_pin.resize(static_cast<size_t>(NP));
        m_plock.resize(static_cast<size_t>(NP));
    }
    if (NQ != m_nq)
        m_q.resize(static_cast<size_t>(NQ));
    m_pout.resize(static_cast<size_t>(NP));
    for (auto& row : m_pout)
        row.resize(static_cast<size_t>(NQ));
    m_np = NP;
    m_nq = NQ;
}

void TReducerCharacter::SetDefaults()
{
    SetSize(2, 2);
    m_pin = {16, 60};
    m_plock = {8, 32};
    m_q = {10, 100};
    m_pout = {{7.3, 0}, {28.6, 8}};
}

void TReducerCharacter::Interpolate(double LockPressure, double& InletPressure,
                                    std::vector<double>& OutletRow, bool& Exact,
                                    int& Index) const
{
    // Outside the lock-pressure range, on NaN or on an empty table, Index stays -1 with an empty
    // row and InletPressure untouched. Example with the defaults and p = 20: j = 1, t = (20 - 8) /
    // (32 - 8) = 0.5, inlet 38, outlet row {17.95, 4}, Exact false.
    const double p = LockPressure;
    OutletRow.clear();
    Exact = true;
    Index = -1;
    if (m_np == 0 || std::isnan(p) || p < m_plock.front() || p > m_plock.back())
        return;
    // With a NaN in the table no row may qualify: then it is outside as well.
    int j = 0;
    while (j < m_np && !(p <= m_plock[j]))
        ++j;
    if (j == m_np)
        return;
    if (SameValue(p, m_plock[j]) || j == 0) {
        InletPressure = m_pin[j];
        OutletRow = m_pout[j];
        Index = j;
        return;
    }
    const double t = (p - m_plock[j - 1]) / (m_plock[j] - m_plock[j - 1]);
    InletPressure = m_pin[j - 1] + (m_pin[j] - m_pin[j - 1]) * t;
    const auto& lo = m_pout[j - 1];
    const auto& hi = m_pout[j];
    OutletRow.resize(lo.size());
    for (size_t k = 0; k < lo.size(); ++k)
        OutletRow[k] = lo[k] + t * (hi[k] - lo[k]);
    Index = j;
    Exact = false;
}

void TReducerCharacter::LoadFromStream(TByteReader& Stream, int Version)
{
    // Read into a temporary that replaces this object only once the whole record is read, so a
    // failed read leaves the characteristic as it was.
    TReducerCharacter r;
    r.m_model = Stream.ReadStreamString();
    const qint32 np = Stream.ReadI32();
    const qint32 nq = Stream.ReadI32();
    // The array bytes are asked of the stream before any array is allocated.
    Stream.Require(ArrayBytes(np, nq));
    r.m_np = np;
    r.m_nq = nq;
    r.m_pin = ReadDoubles(Stream, np);
    r.m_plock = ReadDoubles(Stream, np);
    r.m_q = ReadDoubles(Stream, nq);
    r.m_pout.reserve(static_cast<size_t>(np));
    for (int i = 0; i < np; ++i)
        r.m_pout.push_back(ReadDoubles(Stream, nq));
    *this = std::move(r);
}

void TReducerCharacter::SaveToStream(TByteWriter& Stream, int Version) const
{
    Stream.WriteStreamString(m_model);
    Stream.WriteI32(m_np);
    Stream.WriteI32(m_nq);
    for (double v : m_pin)
        Stream.WriteDouble(v);
    for (double v : m_plock)
        Stream.WriteDouble(v);
    for (double v : m_q)
        Stream.WriteDouble(v);
    for (const auto& row : m_pout)
        for (double v : row)
            Stream.WriteDouble(v);
}

void TReducerCharacter::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(FileName, file);
    if (file.read(16) != ReducerFileSignature())
        throw EFileStreamError(QStringLiteral("Файл %s не содержит характеристик редуктора"),
                               FileName);
    // Read errors inside the record are reported as a read error of this file; any bytes after the
    // record are ignored.
    try {
        TByteReader reader(ReadRecordBytes(file));
        LoadFromStream(reader, kFileVersion);
    } catch (const EReadError&) {
        throw EFReadError(FileName);
    }
}

void TReducerCharacter::SaveToFile(const QString& FileName) const
{
    TByteWriter w;
    w.WriteBytes(ReducerFileSignature());
    SaveToStream(w, kFileVersion);
    SaveWholeFile(FileName, w.Data());
}
