#pragma once
// Level-9 deflate of a model file body as one zlib stream, spread over the
// machine's cores: the body is cut into blocks, each block is deflated on a
// thread of its own with the 32 KB before it as its dictionary and ends on a
// byte boundary, and the blocks are joined behind one header with one
// Adler-32 of the whole body. Any zlib reader inflates the result.
#include "model/base/WholeFile.h"

#include <QByteArray>

#include <functional>
#include <memory>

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

// The same deflate of a body handed over piece by piece, its packed stream
// going to Out as it is made: the blocks of DeflateLevel9 (so the same
// bytes where that runs on several threads), deflated on the cores as they
// fill and written in order as they are done. Only a few blocks are held at
// a time, so neither the body nor its packed form is ever held whole.
// Write and Finish throw as DeflateLevel9 does, and pass on what Out
// throws; the threads are stopped and joined on every way out. Progress,
// when given, is told on the calling thread the body bytes deflated so far
// out of those handed over: after each block written and, while that thread
// waits on the workers, every few hundredths of a second. Out is asked to
// start its writeback after each block.
class TDeflateSink final : public TByteSink {
public:
    explicit TDeflateSink(TByteSink& Out, const TDeflateOptions& Options = {}, TDeflateProgress Progress = {});
    ~TDeflateSink() override;
    TDeflateSink(const TDeflateSink&) = delete;
    TDeflateSink& operator=(const TDeflateSink&) = delete;

    using TByteSink::Write;
    void Write(const char* Data, std::int64_t Size) override;
    // Ends the stream (the last block, the check value); the packed bytes
    // written to Out in all.
    qint64 Finish();
    // The body bytes handed over so far.
    qint64 BodyBytes() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> m;
};

// The cores this process may run on (at least 1).
int UsableCores();
