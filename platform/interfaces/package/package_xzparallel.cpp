#include "package_xzparallel.h"
#include "package_refusal.h"
#include "package_stream.h"
#include "package_tarentries.h"
#include "package_tarrecords.h"
#include "package_xzblocks.h"

#include <archive.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace interfaces::detail {

namespace {

// A block left for a second round keeps one core busy while the others
// idle, so every block of a typical multi-block package gets a decoder at
// once: dpkg-deb writes 8 to 15 blocks for payloads of 200 to 350 MB. The
// decoders' dictionaries are the bulk of the memory: threads are added up
// to the block count while all their decoders fit this budget ("xz -6"
// blocks need 8.06 MiB each, so 16 run at once), and never more than
// kMaxThreads nor two per core.
constexpr std::uint64_t kDecoderBudget = 136u << 20;
constexpr unsigned kMaxThreads = 16;
// Kept records of all blocks together: 512 bytes a header, so room for
// about 30,000 entries, and with the decoders the reading stays below
// 170 MiB, far below dpkg-deb's 400 MiB. A package with more (or a
// payload full of header look-alikes) is read sequentially.
constexpr std::int64_t kKeptBudget = 16 << 20;
// Splitting pays only for blocks of some size: each costs a header read, a
// decoder start and its kept lead, so a member of a million tiny blocks
// takes 25 times longer in parallel than in one pass. Multi-threaded xz
// writes blocks of megabytes; a member whose blocks average less than this
// is read sequentially.
constexpr std::uint64_t kMinBlockBytes = 32u << 10;

struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};

unsigned threadCount(const XzLayout &layout) {
    const std::uint64_t byMemory =
        kDecoderBudget / std::max<std::uint64_t>(layout.decoderMemory, 1);
    const std::uint64_t wanted =
        std::min<std::uint64_t>({2 * std::max(std::thread::hardware_concurrency(), 1u), kMaxThreads,
                                 layout.blocks.size(), byMemory});
    return static_cast<unsigned>(wanted);
}

// Decodes all blocks on `threads` threads; the kept ranges in stream
// order, or no result when a block is declined. Throws PackageRefused
// when a block is damaged.
std::optional<std::vector<KeptRange>> keepRecords(int fd, std::uint64_t offset,
                                                  const XzLayout &layout, unsigned threads) {
    const std::size_t count = layout.blocks.size();
    std::vector<std::vector<KeptRange>> kept(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false}, damaged{false};
    std::atomic<std::int64_t> budget{kKeptBudget};
    const auto work = [&] {
        try {
            XzBlockDecoder decoder;
            for (std::size_t i; !failed && (i = next++) < count;) {
                const XzBlock &block = layout.blocks[i];
                RecordKeeper keeper(block.uncompressedOffset,
                                    block.uncompressedOffset + block.uncompressedSize,
                                    layout.uncompressedSize, budget);
                const auto outcome =
                    decoder.decode(fd, offset, block, layout.decoderMemory, keeper);
                if (outcome == XzBlockDecoder::Outcome::Decoded)
                    kept[i] = std::move(keeper).ranges();
                else {
                    if (outcome == XzBlockDecoder::Outcome::Damaged)
                        damaged = true;
                    failed = true;
                }
            }
        } catch (...) { // out of memory: the parallel reading gives up
            failed = true;
        }
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work);
    } catch (...) { // no further thread: the reading gives up after those running
        failed = true;
    }
    work();
    for (std::thread &t : pool)
        t.join();
    if (damaged)
        throw PackageRefused(xzDamaged());
    if (failed)
        return std::nullopt;
    std::vector<KeptRange> all;
    for (auto &block : kept)
        std::move(block.begin(), block.end(), std::back_inserter(all));
    return all;
}

} // namespace

bool readXzTarInParallel(int fd, std::uint64_t offset, std::uint64_t size,
                         PackageMapBuilder &builder) {
    const std::optional<XzLayout> layout = readXzLayout(fd, offset, size);
    if (!layout)
        return false;
    if (layout->uncompressedSize > maxInflatedBytes(size))
        throw PackageRefused(inflatedTooFar());
    if (layout->blocks.size() < 2 ||
        layout->uncompressedSize / layout->blocks.size() < kMinBlockBytes)
        return false;
    const unsigned threads = threadCount(*layout);
    if (threads < 2)
        return false;
    auto ranges = keepRecords(fd, offset, *layout, threads);
    if (!ranges)
        return false;
    // The reader calls back into the stream until it is freed: it goes first.
    KeptTarStream stream(std::move(*ranges), layout->uncompressedSize);
    std::unique_ptr<archive, ArchiveFree> tar(archive_read_new());
    if (!tar || archive_read_support_format_tar(tar.get()) != ARCHIVE_OK ||
        stream.openOn(tar.get()) != ARCHIVE_OK)
        return false;
    // A refusal here may come from bytes that were not kept; the sequential
    // reading judges the member again.
    try {
        readTarEntries(tar.get(), builder);
    } catch (const PackageRefused &) {
        return false;
    }
    // Every block is sound, and filter 0 counts what the tar reader took.
    if (layout->uncompressedSize - static_cast<std::uint64_t>(archive_filter_bytes(tar.get(), 0)) >
        kMaxTarTail)
        throw PackageRefused(tarTailTooLong());
    return true;
}

} // namespace interfaces::detail
