#include "package_xzparallel.h"
#include "package_blockstream.h"
#include "package_refusal.h"
#include "package_stream.h"
#include "package_tarentries.h"
#include "package_xzblocks.h"

#include <archive.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include <pthread.h>

namespace interfaces::detail {

namespace {

// A block left for a second round keeps one core busy while the others
// idle, so every block of a typical multi-block package gets a decoder at
// once: dpkg-deb writes 8 to 15 blocks for payloads of 200 to 350 MB. The
// decoders' dictionaries are the bulk of the memory, each touched whole
// (no larger than its block): threads are added up to the block count
// while all their decoders fit this budget, and never more than
// kMaxThreads nor two per core. "xz -6" blocks need 8.03 MiB each, so 16
// run at once; "xz -9" blocks (64 MiB dictionaries in 192 MiB blocks, as
// dpkg-deb -z9 writes them) 64.03 MiB, so 6 run at once, which decodes a
// member of 6 such blocks in one round.
constexpr std::uint64_t kDecoderBudget = 400u << 20;
constexpr unsigned kMaxThreads = 16;
// Kept records of all blocks together: 512 bytes a header, so room for
// about 30,000 entries, and with the decoders and the process around them
// the reading stays below 512 MiB (dpkg-deb's own decoder takes 400 MiB on
// "xz -6" blocks, 2.4 GiB on "xz -9" ones). In a package with more (or a
// payload full of header look-alikes) the blocks pause where the budget
// runs out, and the walk reads on in order from there.
constexpr std::int64_t kKeptBudget = 16 << 20;
// Splitting pays only for blocks of some size: each costs a header read, a
// decoder start and its kept lead, so a member of a million tiny blocks
// takes 25 times longer in parallel than in one pass. Multi-threaded xz
// writes blocks of megabytes; a member whose blocks average less than this
// is read sequentially.
constexpr std::uint64_t kMinBlockBytes = 32u << 10;
// A worker's stack: the decoders' state lies on the heap, so a worker
// needs little, and the default (8 MiB of address space a thread) would
// take more than all decoders under an address-space limit.
constexpr std::size_t kWorkerStack = 1u << 20;

struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};

void *runJob(void *job) {
    (*static_cast<std::function<void()> *>(job))();
    return nullptr;
}

unsigned threadCount(const XzLayout &layout) {
    const std::uint64_t byMemory =
        kDecoderBudget / std::max<std::uint64_t>(layout.decoderMemory, 1);
    const std::uint64_t wanted =
        std::min<std::uint64_t>({2 * std::max(std::thread::hardware_concurrency(), 1u), kMaxThreads,
                                 layout.blocks.size(), byMemory});
    return static_cast<unsigned>(wanted);
}

// Decodes the blocks on `threads` threads, each block keeping its records.
// Once the kept budget is spent, the blocks being decoded pause and no
// other starts; a block whose decoder needs more memory than the first
// one's is left to the reading in order, which allows the decoder cap. No
// result when an allocation is refused (a decoder's or any other). Throws
// PackageRefused when a block is damaged, and rethrows any other fault of a
// thread, which is no matter of free memory.
std::optional<std::vector<BlockOutput>> decodeBlocks(int fd, std::uint64_t offset,
                                                     const XzLayout &layout, unsigned threads) {
    using Outcome = XzBlockReader::Outcome;
    const std::size_t count = layout.blocks.size();
    std::vector<BlockOutput> outputs(count);
    for (std::size_t i = 0; i < count; ++i)
        outputs[i].decodedTo = layout.blocks[i].uncompressedOffset;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false}, outOfMemory{false}, damaged{false};
    std::mutex faultLock;
    std::exception_ptr fault;
    std::atomic<std::int64_t> budget{kKeptBudget};
    const auto work = [&] {
        try {
            auto reader = std::make_unique<XzBlockReader>();
            for (std::size_t i; !stop && (i = next++) < count;) {
#ifdef RAVK_XZ_WORKER_SEAM
                xzWorkerSeam(i);
#endif
                const XzBlock &block = layout.blocks[i];
                Outcome outcome = reader->open(fd, offset, block, layout.decoderMemory);
                if (outcome == Outcome::OverLimit)
                    continue;
                RecordKeeper keeper(block.uncompressedOffset,
                                    block.uncompressedOffset + block.uncompressedSize,
                                    layout.uncompressedSize, budget);
                const unsigned char *data = nullptr;
                std::size_t size = 0;
                bool taken = true;
                while (taken && (outcome == Outcome::Ready || outcome == Outcome::Piece)) {
                    outcome = reader->next(data, size);
                    if (outcome == Outcome::Piece || outcome == Outcome::End)
                        taken = keeper.take(data, size);
                }
                if (outcome == Outcome::Piece || outcome == Outcome::End) {
                    outputs[i] = std::move(keeper).output();
                    outputs[i].done = taken;
                    if (!taken) {
                        outputs[i].reader = std::move(reader);
                        stop = true;
                    }
                } else {
                    (outcome == Outcome::OutOfMemory ? outOfMemory : damaged) = true;
                    stop = true;
                }
            }
        } catch (const std::bad_alloc &) {
            outOfMemory = stop = true;
        } catch (...) {
            const std::lock_guard<std::mutex> hold(faultLock);
            if (!fault)
                fault = std::current_exception();
            stop = true;
        }
    };
    std::function<void()> job = work;
    std::vector<pthread_t> pool;
    pool.reserve(threads);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        if (pthread_attr_setstacksize(&attributes, kWorkerStack) == 0)
            for (pthread_t id;
                 pool.size() + 1 < threads && pthread_create(&id, &attributes, runJob, &job) == 0;)
                pool.push_back(id); // where no further thread starts, those running share
        pthread_attr_destroy(&attributes);
    }
    work();
    for (const pthread_t id : pool)
        pthread_join(id, nullptr);
    if (fault)
        std::rethrow_exception(fault);
    if (damaged)
        throw PackageRefused(xzDamaged());
    if (outOfMemory)
        return std::nullopt;
    return outputs;
}

// The walk over the kept records, once the blocks were decoded.
ParallelXz walkBlocks(int fd, std::uint64_t offset, const XzLayout &layout,
                      std::vector<BlockOutput> outputs, PackageMapBuilder &builder) {
    BlockTarStream stream(fd, offset, layout, std::move(outputs));
    // The reader calls back into the stream until it is freed: it goes first.
    std::unique_ptr<archive, ArchiveFree> tar(archive_read_new());
    if (!tar || archive_read_support_format_tar(tar.get()) != ARCHIVE_OK ||
        stream.openOn(tar.get()) != ARCHIVE_OK)
        throw PackageRefused(tar ? tarFailure(tar.get()) : "no tar reader");
    // The stream's fault, if it has one, is the cause: the tar reader may
    // have told its own consequence of it since.
    try {
        TarEntries entries(tar.get(), stream.headerCheck());
        readTarEntries(entries, builder);
    } catch (const PackageRefused &) {
        if (stream.outOfMemory())
            return ParallelXz::OutOfMemory;
        if (!stream.failure().empty())
            throw PackageRefused(stream.failure());
        throw;
    }
    if (!stream.finish()) {
        if (stream.outOfMemory())
            return ParallelXz::OutOfMemory;
        throw PackageRefused(stream.failure());
    }
    // Every block is sound, and filter 0 counts what the tar reader took.
    if (layout.uncompressedSize - static_cast<std::uint64_t>(archive_filter_bytes(tar.get(), 0)) >
        kMaxTarTail)
        throw PackageRefused(tarTailTooLong());
    return ParallelXz::Read;
}

} // namespace

ParallelXz readXzTarInParallel(int fd, std::uint64_t offset, std::uint64_t size,
                               PackageMapBuilder &builder) {
    const std::optional<XzLayout> layout = readXzLayout(fd, offset, size);
    if (!layout)
        return ParallelXz::Unsuited;
    if (layout->uncompressedSize > maxInflatedBytes(Compression::Xz, size))
        throw PackageRefused(inflatedTooFar(Compression::Xz, size));
    if (layout->blocks.size() < 2 ||
        layout->uncompressedSize / layout->blocks.size() < kMinBlockBytes)
        return ParallelXz::Unsuited;
    const unsigned threads = threadCount(*layout);
    if (threads < 2)
        return ParallelXz::Unsuited;
    try {
        auto outputs = decodeBlocks(fd, offset, *layout, threads);
        if (!outputs)
            return ParallelXz::OutOfMemory;
        return walkBlocks(fd, offset, *layout, std::move(*outputs), builder);
    } catch (const std::bad_alloc &) {
        return ParallelXz::OutOfMemory;
    }
}

} // namespace interfaces::detail
