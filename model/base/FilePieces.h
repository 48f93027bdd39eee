#pragma once
// A file read piece by piece as a byte reader asks for it: what follows the
// last field read is never read, and no more than a piece is held at once.
#include "model/base/ByteStream.h"

#include <memory>

class QIODevice;

class TFilePieces final : public IBytePieces {
public:
    // Hands out at most `size` bytes of `file` from its position.
    TFilePieces(QIODevice& file, qint64 size);
    TPiece NextPiece() override;

private:
    static constexpr qint64 kPieceBytes = 256 * 1024;
    QIODevice& m_file;
    qint64 m_left;
    std::unique_ptr<char[]> m_buffer;
};
