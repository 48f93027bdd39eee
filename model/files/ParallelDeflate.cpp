#include "model/files/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

constexpr qsizetype kWindow = 32 * 1024;
// A zlib header for level 9 without a preset dictionary.
constexpr unsigned char kHeader[2] = {0x78, 0xDA};

[[noreturn]] void ZlibFailed(int rc)
{
    if (rc == Z_MEM_ERROR)
        throw std::bad_alloc();
    throw std::runtime_error("deflate failed");
}

QByteArray DeflateSerial(const char* data, qint64 size, const TDeflateProgress& progress)
{
    if (size < 0 || quint64(size) > quint64(std::numeric_limits<uLong>::max()))
        throw std::runtime_error("body too large");
    uLongf packed = compressBound(uLong(size));
    QByteArray out(qsizetype(packed), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &packed,
                             reinterpret_cast<const Bytef*>(data), uLong(size), Z_BEST_COMPRESSION);
    if (rc != Z_OK)
        ZlibFailed(rc);
    out.resize(qsizetype(packed));
    if (progress)
        progress(size, size);
    return out;
}

struct TBlock {
    QByteArray Packed;
    uLong Adler = 0;
    int Error = Z_OK; // or Z_MEM_ERROR for a failed allocation
    bool Done = false;
};

// Input handed to zlib at a time when a block tells how far it has got:
// zlib makes the same stream whatever the pieces its input comes in.
constexpr qsizetype kProgressSlice = 64 * 1024;

// Raw deflate of one block; the last one ends the stream, the others end on
// a byte boundary so that the next one can follow directly. `consumed`, when
// given, follows the input taken so far.
void DeflateBlock(const char* data, qsizetype begin, qsizetype end, bool last, TBlock& block,
                  std::atomic<qint64>* consumed = nullptr)
{
    z_stream z{};
    int rc = deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) {
        block.Error = rc;
        return;
    }
    try {
        if (begin > 0) {
            const qsizetype dict = std::min(kWindow, begin);
            rc = deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(data + begin - dict), uInt(dict));
        }
        const qsizetype length = end - begin;
        block.Packed.resize(qsizetype(deflateBound(&z, uLong(length))) + 64);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data + begin));
        // Runs zlib over what is handed to it, with `flush` once all of it
        // is; true once that is done.
        auto run = [&](int flush) {
            for (;;) {
                const qsizetype written = qsizetype(z.total_out);
                if (written == block.Packed.size())
                    block.Packed.resize(block.Packed.size() * 2);
                z.next_out = reinterpret_cast<Bytef*>(block.Packed.data() + written);
                z.avail_out = uInt(block.Packed.size() - written);
                rc = deflate(&z, flush);
                if (rc == Z_STREAM_END)
                    return true;
                if (rc == Z_BUF_ERROR && z.avail_out == 0)
                    rc = Z_OK; // full output: grow and go on
                else if (rc == Z_BUF_ERROR)
                    return true; // nothing left to do
                if (rc != Z_OK)
                    return false;
                if (flush != Z_FINISH && z.avail_in == 0 && z.avail_out > 0)
                    return true; // taken in (and flushed to a byte boundary)
            }
        };
        qsizetype fed = 0;
        bool sound = true;
        if (consumed) {
            while (sound && length - fed > kProgressSlice) {
                z.avail_in = uInt(kProgressSlice);
                fed += kProgressSlice;
                sound = run(Z_NO_FLUSH);
                consumed->store(fed, std::memory_order_relaxed);
            }
        }
        if (sound) {
            z.avail_in = uInt(length - fed);
            sound = run(last ? Z_FINISH : Z_SYNC_FLUSH);
        }
        if (sound) {
            block.Packed.resize(qsizetype(z.total_out));
            block.Adler = adler32_z(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data + begin),
                                    size_t(length));
            rc = Z_OK;
            if (consumed)
                consumed->store(length, std::memory_order_relaxed);
        }
    } catch (const std::bad_alloc&) {
        rc = Z_MEM_ERROR;
    }
    deflateEnd(&z);
    block.Error = rc;
}

} // namespace

int UsableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

QByteArray DeflateLevel9(const char* Data, qint64 Size, const TDeflateOptions& Options,
                         const TDeflateProgress& Progress)
{
    const qsizetype blockSize = std::max<qsizetype>(Options.BlockSize, kWindow);
    const qint64 blocks = (Size + blockSize - 1) / blockSize;
    const int threads = int(std::min<qint64>(Options.Threads > 0 ? Options.Threads : UsableCores(), blocks));
    if (blocks < std::max(2, Options.ParallelFromBlocks) || threads < 2)
        return DeflateSerial(Data, Size, Progress);

    std::vector<TBlock> parts{size_t(blocks)};
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<qint64> next{0};
    std::atomic<bool> abandon{false};
    auto work = [&] {
        for (;;) {
            const qint64 i = next.fetch_add(1);
            if (i >= blocks || abandon.load())
                return;
            TBlock result;
            const qsizetype begin = qsizetype(i * blockSize);
            const qsizetype end = qsizetype(std::min<qint64>(Size, begin + blockSize));
            DeflateBlock(Data, begin, end, i + 1 == blocks, result);
            {
                std::lock_guard lock(mutex);
                parts[size_t(i)].Packed = std::move(result.Packed);
                parts[size_t(i)].Adler = result.Adler;
                parts[size_t(i)].Error = result.Error;
                parts[size_t(i)].Done = true;
            }
            ready.notify_all();
        }
    };

    std::vector<std::jthread> workers;
    try {
        workers.reserve(size_t(threads));
        for (int t = 0; t < threads; ++t)
            workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: those running take every block.
    }
    if (workers.empty())
        return DeflateSerial(Data, Size, Progress);

    // The workers are stopped and joined on every way out.
    struct TJoin {
        std::atomic<bool>& Abandon;
        std::vector<std::jthread>& Workers;
        ~TJoin()
        {
            Abandon = true;
            Workers.clear();
        }
    } join{abandon, workers};

    QByteArray out;
    out.reserve(qsizetype(Size / 4 + 64));
    out.append(reinterpret_cast<const char*>(kHeader), 2);
    uLong adler = adler32(0, nullptr, 0);
    qint64 told = 0;
    for (qint64 i = 0; i < blocks; ++i) {
        TBlock block;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return parts[size_t(i)].Done; });
            block = std::move(parts[size_t(i)]);
        }
        if (block.Error != Z_OK)
            ZlibFailed(block.Error);
        out.append(block.Packed);
        const qsizetype begin = qsizetype(i * blockSize);
        const qint64 end = std::min<qint64>(Size, begin + blockSize);
        adler = adler32_combine(adler, block.Adler, z_off_t(end - begin));
        if (Progress && end > told) {
            told = end;
            Progress(end, Size);
        }
    }
    const unsigned char trailer[4] = {
        static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
        static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    out.append(reinterpret_cast<const char*>(trailer), 4);
    return out;
}

// ---- the deflate of a body handed over piece by piece ----------------------------

namespace {

struct TJob {
    std::vector<char> Input; // the dictionary (up to a window), then the block
    qsizetype Dict = 0;
    bool Last = false;
    TBlock Result;
    std::atomic<qint64> Consumed{0}; // of the block, so far
    qsizetype Length() const { return qsizetype(Input.size()) - Dict; }
};

// How long the calling thread waits on the workers before it tells how far
// they have got.
constexpr auto kProgressWait = std::chrono::milliseconds(40);

} // namespace

struct TDeflateSink::TImpl {
    TImpl(TByteSink& out, const TDeflateOptions& options, TDeflateProgress progress)
        : Out(out), BlockSize(std::max<qsizetype>(options.BlockSize, kWindow)),
          Threads(options.Threads > 0 ? options.Threads : UsableCores()), Progress(std::move(progress))
    {
    }
    // Only a body of more than one block starts them: a small one is
    // deflated on the calling thread.
    void StartWorkers()
    {
        Started = true;
        if (Threads < 2)
            return;
        try {
            Workers.reserve(size_t(Threads));
            for (int t = 0; t < Threads; ++t)
                Workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for: those running take every block.
        }
    }
    ~TImpl()
    {
        {
            const std::lock_guard lock(Mutex);
            Stop = true;
        }
        Changed.notify_all();
        Workers.clear();
    }

    void Work()
    {
        for (;;) {
            std::shared_ptr<TJob> job;
            {
                std::unique_lock lock(Mutex);
                Changed.wait(lock, [this] { return Stop || !Waiting.empty(); });
                if (Stop)
                    return;
                job = std::move(Waiting.front());
                Waiting.pop_front();
            }
            Deflate(*job);
            {
                const std::lock_guard lock(Mutex);
                job->Result.Done = true;
            }
            Changed.notify_all();
        }
    }
    static void Deflate(TJob& job)
    {
        DeflateBlock(job.Input.data(), job.Dict, qsizetype(job.Input.size()), job.Last, job.Result,
                     &job.Consumed);
    }

    void Fill(const char* data, qint64 size)
    {
        while (size > 0) {
            // A full block goes only once more bytes come: the last block
            // ends the stream, as DeflateLevel9 ends it.
            if (Current && Held() == BlockSize)
                Submit(false);
            if (!Current)
                Begin();
            const qsizetype take = qsizetype(std::min<qint64>(size, BlockSize - Held()));
            Current->Input.insert(Current->Input.end(), data, data + take);
            Body += take;
            data += take;
            size -= take;
        }
    }
    qsizetype Held() const { return Current->Length(); }
    // A new block behind the window before it.
    void Begin()
    {
        Current = std::make_shared<TJob>();
        Current->Input.reserve(Tail.size() + size_t(BlockSize));
        Current->Input.assign(Tail.begin(), Tail.end());
        Current->Dict = qsizetype(Tail.size());
    }
    void Submit(bool last)
    {
        if (!last && !Started)
            StartWorkers();
        std::shared_ptr<TJob> job = std::move(Current);
        job->Last = last;
        const qsizetype length = job->Length();
        const qsizetype keep = std::min(kWindow, length);
        Tail.assign(job->Input.end() - keep, job->Input.end());
        if (Workers.empty()) {
            Deflate(*job);
            job->Result.Done = true;
            InOrder.push_back(std::move(job));
        } else {
            {
                const std::lock_guard lock(Mutex);
                Waiting.push_back(job);
                InOrder.push_back(std::move(job));
            }
            Changed.notify_all();
        }
        // A few blocks ahead of the file at most.
        WriteDone(qsizetype(Workers.size()) + 1);
    }
    // Writes the blocks done in order, waiting while more than `ahead` are
    // held; the progress is told meanwhile, so that the screen keeps moving
    // while the workers run.
    void WriteDone(qsizetype ahead)
    {
        for (;;) {
            std::shared_ptr<TJob> job;
            {
                std::unique_lock lock(Mutex);
                if (InOrder.empty())
                    return;
                const auto done = [this] { return InOrder.front()->Result.Done; };
                if (qsizetype(InOrder.size()) > ahead) {
                    while (!Changed.wait_for(lock, kProgressWait, done)) {
                        lock.unlock();
                        Tell();
                        lock.lock();
                    }
                } else if (!done()) {
                    return;
                }
                job = std::move(InOrder.front());
                InOrder.pop_front();
            }
            if (job->Result.Error != Z_OK)
                ZlibFailed(job->Result.Error);
            if (!HeaderWritten) {
                Put(reinterpret_cast<const char*>(kHeader), 2);
                HeaderWritten = true;
            }
            Put(job->Result.Packed.constData(), job->Result.Packed.size());
            Adler = adler32_combine(Adler, job->Result.Adler, z_off_t(job->Length()));
            Deflated += job->Length();
            // The disk takes the file as it comes: the commit then finds
            // little left to flush.
            Out.StartWriteback();
            Tell();
        }
    }
    // The body bytes deflated, those of the blocks under way included, out
    // of those handed over; never less than the time before.
    void Tell()
    {
        if (!Progress)
            return;
        qint64 done = Deflated;
        {
            const std::lock_guard lock(Mutex);
            for (const std::shared_ptr<TJob>& job : InOrder)
                done += job->Consumed.load(std::memory_order_relaxed);
        }
        done = std::min(std::max(done, Told), Body);
        Told = done;
        Progress(done, Body);
    }
    void Put(const char* data, qint64 size)
    {
        Out.Write(data, size);
        Packed += size;
    }

    TByteSink& Out;
    const qsizetype BlockSize;
    const int Threads;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<std::shared_ptr<TJob>> Waiting; // for a worker
    std::deque<std::shared_ptr<TJob>> InOrder; // every block not yet written
    std::shared_ptr<TJob> Current;             // being filled
    std::vector<char> Tail;                    // the window before the next block
    qint64 Body = 0;
    qint64 Packed = 0;
    qint64 Deflated = 0; // of the body, written out
    qint64 Told = 0;
    const TDeflateProgress Progress;
    uLong Adler = adler32(0, nullptr, 0);
    bool HeaderWritten = false;
    bool Finished = false;
    bool Started = false;
    bool Stop = false;
    std::vector<std::jthread> Workers; // last: joined first
};

TDeflateSink::TDeflateSink(TByteSink& Out, const TDeflateOptions& Options, TDeflateProgress Progress)
    : m(std::make_unique<TImpl>(Out, Options, std::move(Progress)))
{
}

TDeflateSink::~TDeflateSink() = default;

void TDeflateSink::Write(const char* Data, std::int64_t Size)
{
    if (m->Finished)
        throw std::logic_error("TDeflateSink: written after Finish");
    m->Fill(Data, Size);
}

qint64 TDeflateSink::Finish()
{
    if (m->Finished)
        return m->Packed;
    // The last block ends the stream, even an empty one.
    if (!m->Current)
        m->Begin();
    m->Submit(true);
    m->WriteDone(0);
    const uLong adler = m->Adler;
    const unsigned char trailer[4] = {
        static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
        static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    m->Put(reinterpret_cast<const char*>(trailer), 4);
    m->Finished = true;
    return m->Packed;
}

qint64 TDeflateSink::BodyBytes() const
{
    return m->Body;
}
