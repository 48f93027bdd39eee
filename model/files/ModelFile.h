#pragma once
// The model file (".tnv"): a 16-byte format signature, then the body with
// the document's column layouts and view settings, the mine stream, the
// schema draw order and the schema offsets; from format version 6 the body
// is one zlib stream behind its two lengths.
#include "model/files/ParallelDeflate.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

class QIODevice;
class IMessageService;
class IProgress;
class TDocumentState;
class TMineObject;

// Screen and settings that place the schema: pixels per metre are
// PixelsPerCmX × 100 / ScaleDenominator (× 0.05 when the denominator is not
// positive).
struct TSchemaScale {
    int PixelsPerCmX = 38;
    int ScaleDenominator = 2000;

    // The screen's measurement and the program settings' scale (2000 while
    // there are no settings).
    static TSchemaScale Current();
};
double SchemaPixelsPerMetre(const TSchemaScale& scale);

enum class TLoadResult {
    Loaded,
    // Reported; the document keeps what was read and stays untitled.
    Failed,
    // Reported; the caller closes the document and ends the whole request.
    UnknownFormat,
};

// Reads the file into the document's fresh, empty mine and sets its file
// name. Every failure is reported through `messages` (caption "Ошибка").
// `progress`, when given, shows the share of the body parsed.
TLoadResult LoadFromFile(TDocumentState& doc, const QString& fileName, IMessageService& messages,
                         const TSchemaScale& scale, IProgress* progress = nullptr);
// Writes the document in its format version (16 or 17) so that a failure
// leaves the old file as it was; sets the file name on success. The body is
// deflated on every core; `progress`, when given, shows the share done.
bool SaveToFile(TDocumentState& doc, const QString& fileName, IMessageService& messages,
                IProgress* progress = nullptr);

// From the first node not moved on the schema (node 0 when all are); nothing
// for a mine without nodes.
void RecalcSchemaOffsets(TDocumentState& doc, const TSchemaScale& scale);

// ---- the pieces, for tools and tests --------------------------------------------

// The signature is not one of a known format version.
class EUnknownFormat : public std::runtime_error {
public:
    EUnknownFormat() : std::runtime_error("unknown model file signature") {}
};

// Largest body the program reads or writes.
constexpr qint64 MaxModelBodySize = qint64(1) << 30;

// Reads a whole model file from `file` into the document (not its file
// name). A packed body is parsed while another thread inflates it, and is
// good only when the stream ends exactly at its stated length. Throws
// EUnknownFormat, or EReadError for a short, damaged or impossible file;
// what was read so far stays.
// `parsed`, when given, hears on this thread how many bytes of the body the
// parse has been handed so far.
void ReadModelFile(TDocumentState& doc, QIODevice& file, const TSchemaScale& scale,
                   const TDeflateProgress& parsed = {});
// The body of one version, without its framing.
void ReadModelBody(TDocumentState& doc, const QByteArray& body, int version,
                   const TSchemaScale& scale);
// `built`, when given, hears how far the mine's nodes and workings are
// written (TMine::SaveToStream).
QByteArray BuildModelBody(TDocumentState& doc, int version, const TDeflateProgress& built = {});
// Signature, the two lengths and the body deflated at level 9.
QByteArray PackModelFile(int version, const QByteArray& body, const TDeflateProgress& progress = {});
// Inflates exactly `statedSize` bytes out of one zlib stream; throws
// EReadError otherwise.
QByteArray InflateModelBody(const char* data, qint64 size, qint64 statedSize);
