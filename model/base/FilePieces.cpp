#include "model/base/FilePieces.h"

#include <QIODevice>

#include <algorithm>

TFilePieces::TFilePieces(QIODevice& file, qint64 size) : m_file(file), m_left(std::max<qint64>(size, 0)) { }

IBytePieces::TPiece TFilePieces::NextPiece()
{
    if (m_left <= 0)
        return {};
    if (!m_buffer)
        m_buffer.reset(new char[size_t(std::min(m_left, kPieceBytes))]);
    const qint64 want = std::min(m_left, kPieceBytes);
    // A read error or a file cut short is the end of the pieces: the reader
    // turns a read of bytes that never came into its read error.
    const qint64 got = m_file.read(m_buffer.get(), want);
    if (got <= 0) {
        m_left = 0;
        return {};
    }
    m_left -= got;
    return {m_buffer.get(), qsizetype(got)};
}
