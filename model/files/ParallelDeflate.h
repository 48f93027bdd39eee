#pragma once
// Level-9 deflate of a model file body as one zlib stream, spread over the
// machine's cores: the body is cut into blocks, each block is deflated on a
// thread of its own with the 32 KB before it as its dictionary and ends on a
// byte boundary, and the blocks are joined behind one header with one
// Adler-32 of the whole body. Any zlib reader inflates the result.
#include <QByteArray>

#include <functional>

struct TDeflateOptions {
    qsizetype BlockSize = qsizetype(1) << 20;
    // Threads to use; 0 for the cores this process may run on.
    int Threads = 0;
    // Bodies of fewer blocks than this take one stream on the calling thread.
    int ParallelFromBlocks = 2;
};

// Bytes of the body deflated so far, out of all; called on the calling
// thread, never less than the time before.
using TDeflateProgress = std::function<void(qint64 Done, qint64 Total)>;

// Throws std::bad_alloc or std::runtime_error when zlib fails; nothing is
// left running then.
QByteArray DeflateLevel9(const char* Data, qint64 Size, const TDeflateOptions& Options = {},
                         const TDeflateProgress& Progress = {});

// The cores this process may run on (at least 1).
int UsableCores();
