#include "tests/hostile/HostileFiles.h"

#include "model/base/ByteStream.h"
#include "model/base/WholeFile.h"
#include "model/document/DocumentState.h"
#include "model/files/ImpExpKromvital.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Mine.h"
#include "model/printing/Pasport.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"
#include "tests/model/support/oracle_mine.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& path)
{
    throw std::runtime_error(("cannot write " + path).toStdString());
}

// Head written, then the file made Length long with a hole (zeros).
void WriteSparse(const QString& path, const QByteArray& head, qint64 length)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(head) != head.size() ||
        !f.resize(std::max<qint64>(length, head.size())))
        Fail(path);
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    WriteSparse(path, bytes, bytes.size());
}

// Every setting as the program writes it, then one key Depth levels deep.
QByteArray SettingsFile(const QString& path, int depth)
{
    {
        TSettingsStore store(path, false);
        TConfig config(TConfigEnvironment::System());
        config.Save(store);
        if (!store.Flush())
            Fail(path);
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        Fail(path);
    QByteArray key = "Software\\Brundlex\\Tarnuvelle\\1.0";
    for (int i = 0; i < depth; ++i)
        key += "\\k";
    return f.readAll() + "\n[" + key + "]\n\"Value\"=dword:00000001\n";
}

// The body of an empty 1.17 document cut at its node count, which claims
// 2^31-1 nodes, or with `workings` at its working count, which claims as
// many workings as the zeros to the stated length hold (each a record, an
// empty remark and no pipes); the zeros follow, deflated at level 9.
QByteArray ZeroListModel(qint64 stated, bool workings)
{
    TDocumentState doc;
    QByteArray body = BuildModelBody(doc, CurrentFormatVersion);
    // Behind the node count: the working and text-block counts and the two
    // offsets; the empty mine has no draw list.
    const qsizetype nodeCount = body.size() - 4 - 4 - 4 - 8;
    body.truncate(workings ? nodeCount + 4 : nodeCount);
    TByteWriter count;
    const qint64 zeroWorkings = (stated - body.size() - 4) / (TBranch::RecordSize(CurrentFormatVersion) + 8);
    count.WriteI32(workings ? std::int32_t(std::min<qint64>(zeroWorkings, std::numeric_limits<std::int32_t>::max()))
                            : std::numeric_limits<std::int32_t>::max());
    body += count.Data();

    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        throw std::runtime_error("deflate");
    QByteArray packed;
    QByteArray out(1 << 20, Qt::Uninitialized);
    const QByteArray zeros(1 << 20, '\0');
    qint64 left = stated;
    auto pump = [&](const char* data, qsizetype size, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = uInt(size);
        int rc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, flush);
            packed.append(out.constData(), out.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    };
    pump(body.constData(), body.size(), Z_NO_FLUSH);
    left -= body.size();
    while (left > 0) {
        const qsizetype n = qsizetype(std::min<qint64>(left, zeros.size()));
        left -= n;
        pump(zeros.constData(), n, left > 0 ? Z_NO_FLUSH : Z_FINISH);
    }
    deflateEnd(&z);

    TByteWriter w;
    w.WriteBytes(FormatVersions().at(size_t(CurrentFormatVersion)).SignatureBytes());
    w.WriteI32(std::int32_t(stated));
    w.WriteI32(std::int32_t(packed.size()));
    w.WriteBytes(packed);
    return w.Data();
}

QByteArray PumpHead()
{
    return "[Pump]\r\nP-1\r\n    0.0   500.0     0.0  1000.0\r\n3\r\n 80.000  70.000  50.000 \r\n"
           " 10.000 100.000 200.000 \r\n";
}

// A sibling file of an empty mine whose length field says Length.
QByteArray MdfHead(qint64 length)
{
    TMine mine;
    QByteArray bytes = SiblingFileBytes(mine);
    const auto l = std::uint32_t(length);
    std::memcpy(bytes.data() + 11, &l, 4);
    return bytes;
}

// An empty document in format 1.5: the signature and the body, unpacked.
QByteArray OldModelHead()
{
    OracleMine mine;
    mine.document = MakeRichOracleMine().document;
    mine.document.schemaDrawList.clear();
    mine.document.schemaOrder.clear();
    return OracleWriteTnv(mine, 5);
}

} // namespace

THostileSizes THostileSizes::Full()
{
    THostileSizes s;
    s.SettingsDepth = 16000;
    s.ModelBody = MaxModelBodySize;
    s.WorkingBody = 136 * 1000 * 1000;
    s.SparseFile = qint64(3) << 30;
    s.PasportFile = 100 * 1000 * 1000;
    s.OldModelRest = MaxModelBodySize;
    return s;
}

THostileSizes THostileSizes::Small()
{
    THostileSizes s;
    s.SettingsDepth = 200;
    s.ModelBody = 1 << 20;
    s.WorkingBody = 1 << 20;
    s.SparseFile = 4 << 20;
    s.PasportFile = 4 << 20;
    s.OldModelRest = 4 << 20;
    return s;
}

std::vector<THostileFile> WriteHostileFiles(const QString& Folder, const THostileSizes& Sizes)
{
    const QDir dir(Folder);
    std::vector<THostileFile> files;
    auto add = [&](const char* kind, const char* name) -> QString {
        files.push_back({QString::fromLatin1(kind), dir.filePath(QString::fromLatin1(name))});
        return files.back().Path;
    };
    const QString settings = add("settings", "deep-key.tnvreg");
    WriteBytes(settings, SettingsFile(settings, Sizes.SettingsDepth));
    WriteBytes(add("model", "zero-nodes.tnv"), ZeroListModel(Sizes.ModelBody, false));
    WriteBytes(add("model", "zero-workings.tnv"), ZeroListModel(Sizes.WorkingBody, true));
    WriteSparse(add("profile", "huge.cl"), TColors2D().ProfileBytes(), Sizes.SparseFile);
    WriteSparse(add("pump", "huge.pmp"), PumpHead(), Sizes.SparseFile);
    WriteSparse(add("mdf", "huge.mdf"), MdfHead(Sizes.SparseFile), Sizes.SparseFile);
    TPasport pasport;
    TLegendFlags legend{};
    WriteSparse(add("pasport", "huge-pasport.txt"), TextFileBytes(PasportFileLines(pasport, legend)),
                Sizes.PasportFile);
    const QByteArray old = OldModelHead();
    WriteSparse(add("model", "old-zeros.tnv"), old, 16 + Sizes.OldModelRest);
    return files;
}
