#pragma once
// Exchange of a mine's topology with Kromvital through its ".mdf" files:
// name, description, seams, node numbers, coordinates and surface flags,
// working numbers, end nodes, seams and remarks.
#include <QByteArray>
#include <QString>

#include <cstdint>

class TByteReader;
class TMine;
class IExchangeDocument;
class IExchangeHost;

// The version this program writes and the newest it reads.
inline constexpr int SiblingFileVersion = 109;

int MdfVersion(int Major, int Minor);

struct TSiblingHeader {
    int Version = 0;
    int UzelRecordSize = 0;
    int BranchRecordSize = 0;
};

// Reads the 15 header bytes from the start of Stream and chooses the record
// sizes. EInOutError 106 for another signature or a stored length other
// than FileLength, 107 for a newer version.
TSiblingHeader CheckSiblingHeader(TByteReader& Stream, qint64 FileLength);

// The whole file for a mine.
QByteArray SiblingFileBytes(const TMine& Mine);
// Writes the file. A failed write throws EInOutError with "Ошибка при
// экспорте файла"; a file that cannot be created throws EFCreateError.
void ExportSiblingFile(const TMine& Mine, const QString& FileName);

// Reads a whole file's bytes into the document's (empty) mine and schema
// list. The header errors as above; anything that reads past the end, or
// counts the rest of the file cannot hold, throws EInOutError with "Ошибка
// при импорте файла".
void ImportMdfFromBytes(const QByteArray& Data, IExchangeDocument& Document);

// A new document of Host with the file read into it, titled after the file
// with ".tnv" and no folder, without a file of its own, every working column
// shown and not modified. On any error the document is discarded and the
// error rethrown (EFOpenError for a file that cannot be read).
IExchangeDocument* ImportSiblingFile(IExchangeHost& Host, const QString& FileName);

// "a.tnv" for ".../a.mdf".
QString ImportedDocumentName(const QString& FileName);

// The error texts and codes.
QString SiblingStructureErrorText();
QString SiblingVersionErrorText();
QString SiblingImportErrorText();
QString SiblingExportErrorText();
inline constexpr int SiblingStructureErrorCode = 106;
inline constexpr int SiblingVersionErrorCode = 107;
// The usual codes of a read past the end of a file and of a failed write.
inline constexpr int SiblingReadErrorCode = 100;
inline constexpr int SiblingWriteErrorCode = 101;
