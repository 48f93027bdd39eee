/*
 * Reads and writes the sibling .mdf file of a mine. On import, CheckSiblingHeader checks the
 * 15-byte header, whose stored length must equal the file's, and picks the node and working record
 * sizes by version. ReadBody then reads the name, counts, remark lines, seams, nodes and workings
 * from the same reader straight into the document's mine, putting each working on its schema list.
 * Read errors of the body become the import error, and ImportSiblingFile holds the host's drawing
 * lock and discards its new document on any error. On export, SiblingFileBytes writes the same
 * parts in the same order at version 109 and patches the length in last.
 */
#include "model/files/ImpExpKromvital.h"

#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/FilePieces.h"
#include "model/base/InOutError.h"
#include "model/base/WholeFile.h"
#include "model/files/ExchangeDocument.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Nine signature bytes, one major and one minor version byte, and a four-byte stored length: 9 + 1
// + 1 + 4 = 15.
constexpr qsizetype HeaderSize = 15;
// The writer's ten fields come to 4 + 4 + 1 + 4 + 4 + 4 + 4 + 4 + 1 + 1 = 31 bytes.
constexpr qsizetype FixedBlockHead = 31; // the ten fields before the counts
// Fifteen pairs of bytes, as the writer's loop emits them.
constexpr qsizetype GroupEntriesSize = 30;
// The stored length follows the nine signature bytes and the two version bytes.
constexpr qsizetype LengthOffset = 11;
// A seam record is a Boolean byte, a stream string of at least four bytes and a four-byte color.
constexpr int SeamMinRecord = 1 + 4 + 4;
constexpr int StreamStringMin = 4;
constexpr qint64 FinalFieldSize = 4;

const QByteArray& Signature()
{
    static const QByteArray s("Kromvital");
    return s;
}

[[noreturn]] void RaiseStructureError()
{
    throw EInOutError(SiblingStructureErrorCode, SiblingStructureErrorText());
}

// A coordinate out of the Single range becomes an infinity instead of an
// undefined conversion.
float ToSingle(double Value)
{
    // NaN stays NaN. Only finite values beyond the float maximum, such as 1e40, turn into
    // infinities, with their sign kept.
    if (std::isnan(Value))
        return std::numeric_limits<float>::quiet_NaN();
    if (Value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (Value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(Value);
}

// The lines of a text as a string list sees them: CR LF, CR or LF ends a
// line, and a break at the very end adds no empty line.
QStringList TextLines(const QString& Text)
{
    // For "a\r\nb\n\nc" this yields "a", "b", "" and "c". An empty text yields no lines, so the
    // exported line count is 0.
    QStringList lines;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && Text.at(i) != u'\r' && Text.at(i) != u'\n')
            ++i;
        lines << Text.mid(start, i - start);
        if (i < n && Text.at(i) == u'\r')
            ++i;
        if (i < n && Text.at(i) == u'\n')
            ++i;
    }
    return lines;
}

// Lays out a 76-byte working record: the leading 1, the number and the two end nodes take 16
// bytes, fixed fillers run up to byte 72, and the seam index sits at offset 72, where ReadBody
// looks for it in records of this size.
void WriteBranchRecord(TByteWriter& w, const TBranch& b)
{
    w.WriteI32(1);
    w.WriteI32(b.Number());
    w.WriteI32(b.BeginNumber());
    w.WriteI32(b.EndNumber());
    w.WriteSingle(-777777.0f);
    w.WriteSingle(-777777.0f);
    w.WriteU8(0);
    w.WriteSingle(1.0f);
    w.WriteI32(0);
    w.WriteU8(0);
    w.WriteZeros(4);
    for (int i = 0; i < 3; ++i) {
        w.WriteSingle(1.0f);
        w.WriteI32(0);
    }
    w.WriteU8(0);
    w.WriteU8(0);
    w.WriteZeros(8);
    w.WriteI32(b.LayerIndex());
}

void ReadBody(TByteReader& r, const TSiblingHeader& h, IExchangeDocument& Document)
{
    TMine& mine = Document.DocumentMine();
    mine.SetName(r.ReadStreamString());
    r.Skip(FixedBlockHead);
    const std::int32_t uzelCount = r.ReadI32();
    const std::int32_t branchCount = r.ReadI32();
    const std::int32_t lineCount = r.ReadI32();
    if (uzelCount < 0 || branchCount < 0 || lineCount < 0)
        throw EReadError();
    // Everything the counts announce must fit before anything is made.
    const qint64 least = qint64(lineCount) * StreamStringMin + GroupEntriesSize
        + (h.Version >= 109 ? 4 : 0) + qint64(uzelCount) * h.UzelRecordSize
        + qint64(branchCount) * (h.BranchRecordSize + StreamStringMin);
    // For version 109 with one remark line, two nodes and three workings, the least is 1·4 + 30 +
    // 4 + 2·21 + 3·(76 + 4) = 320 bytes. A huge count in a short file therefore fails here, before
    // any object is created.
    if (least > r.Remaining())
        throw EReadError();

    // Remark lines are joined with no separator and appended to whatever description the mine
    // already has.
    QString remarks;
    for (std::int32_t i = 0; i < lineCount; ++i)
        remarks += r.ReadStreamString();
    if (!remarks.isEmpty())
        mine.SetDescription(mine.Description() + remarks);

    r.Skip(GroupEntriesSize);
    if (h.Version >= 109) {
        const std::int32_t seamCount = r.ReadI32();
        r.RequireRecords(seamCount, SeamMinRecord);
        for (std::int32_t i = 0; i < seamCount; ++i) {
            const bool visible = r.ReadBool();
            const QString name = r.ReadStreamString();
            const TColor color = r.ReadU32();
            auto* seam = new TLayer(&mine);
            seam->SetVisible(visible);
            seam->SetName(name);
            seam->SetColor(color);
        }
    }
    // Counted after the file's seams are created, so each working's seam index below is checked
    // against them.
    const int seams = mine.Layers().Count();

    for (std::int32_t i = 0; i < uzelCount; ++i) {
        // Fields are read relative to the record start. The skip to start plus record size passes
        // over the four extra bytes of a 21-byte node record, and over nothing in a 17-byte one.
        const qsizetype start = r.Position();
        const std::int32_t number = r.ReadI32();
        const float x = r.ReadSingle();
        const float y = r.ReadSingle();
        const float z = r.ReadSingle();
        const bool surface = r.ReadU8() != 0;
        r.Skip(start + h.UzelRecordSize - r.Position());
        auto* uzel = new TUzel(&mine, number);
        uzel->SetX(x);
        uzel->SetY(y);
        uzel->SetZ(z);
        uzel->SetSurface(surface);
    }

    for (std::int32_t i = 0; i < branchCount; ++i) {
        const qsizetype start = r.Position();
        r.Skip(4);
        const std::int32_t number = r.ReadI32();
        const std::int32_t begin = r.ReadI32();
        const std::int32_t end = r.ReadI32();
        int layer = -1;
        // Only 76-byte records carry a seam index, at offset 72. Workings read from the 72- and
        // 63-byte records keep -1, meaning no seam.
        if (h.BranchRecordSize >= 76) {
            r.Skip(start + 72 - r.Position());
            layer = r.ReadI32();
            // The seams of the file are all there is: an index past them
            // names none.
            if (layer < 0 || layer >= seams)
                layer = -1;
        }
        r.Skip(start + h.BranchRecordSize - r.Position());
        const QString remark = r.ReadStreamString();
        auto* branch = new TBranch(&mine, number, begin, end);
        branch->SetLayerIndex(layer);
        branch->SetRemark(remark);
        Document.SetBranchOnSchema(true, branch, false);
    }
    // The final Int32 0 may follow, nothing more: a file longer than what
    // it holds is not one this program or Kromvital wrote.
    if (r.Remaining() > FinalFieldSize)
        RaiseStructureError();
}

// The header, then the body from the same reader.
void ImportFromReader(TByteReader& r, qint64 FileLength, IExchangeDocument& Document)
{
    // Header errors pass through unchanged. Only an EReadError from the body, such as a negative
    // count or counts that cannot fit, becomes the import error 100.
    const TSiblingHeader h = CheckSiblingHeader(r, FileLength);
    try {
        ReadBody(r, h, Document);
    } catch (const EReadError&) {
        throw EInOutError(SiblingReadErrorCode, SiblingImportErrorText());
    }
}

// Unlocks the host's drawing on every way out of ImportSiblingFile, including a thrown error.
struct TDrawingLock {
    explicit TDrawingLock(IExchangeHost& Host) : host(Host) { host.LockDrawing(); }
    ~TDrawingLock() { host.UnlockDrawing(); }
    IExchangeHost& host;
};

} // namespace

QString SiblingStructureErrorText()
{
    return QStringLiteral("Файл поврежден или имеет неизвестную структуру");
}

QString SiblingVersionErrorText()
{
    return QStringLiteral("Для открытия файла требуется более старшая версия программы");
}

QString SiblingImportErrorText()
{
    return QStringLiteral("Ошибка при импорте файла");
}

QString SiblingExportErrorText()
{
    return QStringLiteral("Ошибка при экспорте файла");
}

int MdfVersion(int Major, int Minor)
{
    return Major * 100 + Minor;
}

TSiblingHeader CheckSiblingHeader(TByteReader& Stream, qint64 FileLength)
{
    // Too short to hold a header is a file of some other kind as well.
    if (Stream.Size() < HeaderSize)
        RaiseStructureError();
    Stream.Seek(0);
    const QByteArray signature = Stream.ReadBytes(Signature().size());
    const int major = Stream.ReadU8();
    const int minor = Stream.ReadU8();
    const std::uint32_t length = Stream.ReadU32();
    // The stored length must equal FileLength exactly, so a truncated or extended file fails here
    // as a structure error.
    if (signature != Signature() || qint64(length) != FileLength)
        RaiseStructureError();
    TSiblingHeader h;
    // Major 1 and minor 9 give 109. A stored 151 is then treated as 105, including its record
    // sizes.
    h.Version = MdfVersion(major, minor);
    if (h.Version == 151)
        h.Version = 105;
    if (h.Version > SiblingFileVersion)
        throw EInOutError(SiblingVersionErrorCode, SiblingVersionErrorText());
    // Nodes are 21 bytes from version 106 on and 17 before. Workings are 76 bytes from 109, 72
    // from 107 and 63 before. A 108 file, for example, has 21-byte nodes and 72-byte workings.
    h.UzelRecordSize = h.Version >= 106 ? 21 : 17;
    h.BranchRecordSize = h.Version >= 109 ? 76 : (h.Version >= 107 ? 72 : 63);
    return h;
}

QByteArray SiblingFileBytes(const TMine& Mine)
{
    const QStringList lines = TextLines(Mine.Description());
    TByteWriter w;
    w.WriteBytes(Signature());
    // SiblingFileVersion 109 is written as major 1 and minor 9, which CheckSiblingHeader joins
    // back into 109.
    w.WriteU8(SiblingFileVersion / 100);
    w.WriteU8(SiblingFileVersion % 100);
    // A placeholder length, replaced once the whole file has been written.
    w.WriteU32(0);
    w.WriteStreamString(Mine.Name());

    w.WriteI32(20);
    w.WriteSingle(1.0f);
    w.WriteU8(1);
    w.WriteI32(10);
    w.WriteI32(5);
    w.WriteSingle(4.0f);
    w.WriteI32(0);
    w.WriteSingle(10.0f);
    w.WriteU8(0);
    w.WriteU8(0);
    w.WriteI32(Mine.Uzels().Count());
    w.WriteI32(Mine.Branches().Count());
    w.WriteI32(int(lines.size()));

    for (const QString& line : lines)
        w.WriteStreamString(line);
    // Fifteen fixed pairs (0,1), (1,1) … (14,1): the 30 bytes that ReadBody skips.
    for (int i = 1; i <= 15; ++i) {
        w.WriteU8(std::uint8_t(i - 1));
        w.WriteU8(1);
    }

    const TLayerList& seams = Mine.Layers();
    w.WriteI32(seams.Count());
    for (int i = 0; i < seams.Count(); ++i) {
        const TLayer* seam = seams.GetItem(i);
        w.WriteBool(seam->Visible());
        w.WriteStreamString(seam->Name());
        w.WriteU32(seam->Color());
    }

    const TUzelList& uzels = Mine.Uzels();
    for (int i = 0; i < uzels.Count(); ++i) {
        const TUzel* u = uzels.GetItem(i);
        w.WriteI32(u->Number());
        w.WriteSingle(ToSingle(u->GetX()));
        w.WriteSingle(ToSingle(u->GetY()));
        w.WriteSingle(ToSingle(u->GetZ()));
        w.WriteBool(u->Surface());
        // The trailing 1 makes each node record 21 bytes, the size a reader uses for version 106
        // and later.
        w.WriteI32(1);
    }

    const TBranchList& branches = Mine.Branches();
    for (int i = 0; i < branches.Count(); ++i) {
        const TBranch* b = branches.GetItem(i);
        WriteBranchRecord(w, *b);
        w.WriteStreamString(b->Remark());
    }
    // The final zero is written first, then the length at offset 11 is set to the total size,
    // which includes it.
    w.WriteI32(0);
    w.PatchI32(LengthOffset, std::int32_t(std::uint32_t(w.Size())));
    return w.Data();
}

void ExportSiblingFile(const TMine& Mine, const QString& FileName)
{
    const QByteArray data = SiblingFileBytes(Mine);
    try {
        // Only a failed write becomes the export error 101. Other errors, such as a file that
        // cannot be created, pass through.
        SaveWholeFile(FileName, data);
    } catch (const EFWriteError&) {
        throw EInOutError(SiblingWriteErrorCode, SiblingExportErrorText());
    }
}

void ImportMdfFromBytes(const QByteArray& Data, IExchangeDocument& Document)
{
    TByteReader r(Data);
    // The header's stored length must equal the byte count of Data.
    ImportFromReader(r, Data.size(), Document);
}

QString ImportedDocumentName(const QString& FileName)
{
    // Only the last dot is cut: "/x/a.b.mdf" gives "a.b.tnv", and a name without a dot just gets
    // ".tnv" appended.
    QString name = QFileInfo(FileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name + QStringLiteral(".tnv");
}

IExchangeDocument* ImportSiblingFile(IExchangeHost& Host, const QString& FileName)
{
    // The lock is taken before the new document is created and lives past the try block, so on
    // failure it is released only after DiscardDocument.
    TDrawingLock lock(Host);
    IExchangeDocument* document = Host.NewDocument();
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(FileName, file);
        // Read as it is parsed: a file far longer than its fields is
        // refused once they end, without reading the rest.
        const qint64 length = file.size();
        TFilePieces pieces(file, length);
        TByteReader r(qsizetype(length), pieces);
        ImportFromReader(r, length, *document);

        // The document is titled after the file but marked as having no file of its own. After the
        // refresh it is marked unmodified, with results not outdated.
        document->SetFileName(ImportedDocumentName(FileName));
        document->SetHasFile(false);
        document->ShowAllBranchColumns();
        document->RefreshAfterLoad();
        document->SetModified(false);
        document->SetResultsOutdated(false);
    } catch (...) {
        // Any exception, not only the model's own, discards the half-filled document before it is
        // rethrown.
        Host.DiscardDocument(document);
        throw;
    }
    return document;
}
