// The reader's gzip decoder against zlib's inflate (the installer's): on
// gzip members written by zlib at every level and strategy, then damaged,
// and on deflate blocks written bit by bit from random codes (complete,
// incomplete, over-subscribed, a single code), each fed in random pieces,
// both must take the same members with the same bytes and refuse the same.
#include "gzipverdicts.h"
#include "package_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <queue>
#include <random>
#include <string>
#include <vector>

using interfaces::detail::GzipInflater;

namespace {

using Bytes = std::vector<unsigned char>;

// Packs bits into bytes the way deflate reads them: each byte fills from its lowest bit up. For
// example, put(6, 3) sets bits 0, 1, 1 and gives 0x06, while code(6, 3) sets 1, 1, 0 and gives
// 0x03.
class Bits {
public:
    // Writes the `n` low bits of `value` lowest first, as deflate stores header fields, extra bits
    // and the gzip trailer.
    void put(std::uint32_t value, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            bit((value >> i) & 1);
    }
    // A Huffman code, first bit first.
    void code(std::uint32_t value, unsigned n) {
        while (n-- > 0)
            bit((value >> n) & 1);
    }
    // Pads the last byte with zero bits, as stored blocks and the gzip trailer start on a byte
    // boundary; with `count_` at zero it writes nothing.
    void align() {
        while (count_ != 0)
            bit(0);
    }
    void byte(unsigned char b) { put(b, 8); }
    Bytes &bytes() { return bytes_; }

private:
    // `count_` is the next free bit in the last byte; at zero a fresh byte is pushed first, so
    // bytes() never ends in an unused byte.
    void bit(unsigned b) {
        if (count_ == 0)
            bytes_.push_back(0);
        bytes_.back() |= static_cast<unsigned char>(b << count_);
        count_ = (count_ + 1) % 8;
    }
    Bytes bytes_;
    unsigned count_ = 0;
};

// Canonical codes of `lengths`, as the decoder assigns them.
std::vector<std::uint32_t> canonical(const std::vector<unsigned> &lengths) {
    // Lengths must not exceed 16. count[0] is cleared so unused symbols take no code space. With
    // lengths {2, 1, 3, 3}, next[1..3] become 0, 2, 6, and the symbols get the codes 10, 0, 110
    // and 111.
    std::array<unsigned, 17> count{}, next{};
    for (unsigned l : lengths)
        ++count[l];
    count[0] = 0;
    for (unsigned l = 1, c = 0; l <= 16; ++l)
        next[l] = c = (c + count[l - 1]) << 1;
    std::vector<std::uint32_t> codes(lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] > 0)
            codes[i] = next[lengths[i]]++;
    return codes;
}

// Huffman lengths for `weights` (0: no code), at most `limit` bits; one
// symbol alone gets a one-bit code.
std::vector<unsigned> huffman(const std::vector<unsigned> &weights, unsigned limit) {
    // Merges the two lightest nodes and lengthens every symbol in both by one. With weights {1, 1,
    // 2}, the first merge gives lengths 1, 1, 0 and the second gives 2, 2, 1. If the longest code
    // exceeds `limit`, the weights are halved (x / 2 + 1 keeps them nonzero) and the tree is built
    // again. All-zero weights give all-zero lengths.
    std::vector<unsigned> lengths(weights.size());
    for (std::vector<unsigned> w = weights;;) {
        using Node = std::pair<std::uint64_t, std::vector<std::size_t>>;
        std::priority_queue<Node, std::vector<Node>, std::greater<>> nodes;
        for (std::size_t i = 0; i < w.size(); ++i)
            if (w[i] > 0)
                nodes.push({w[i], {i}});
        std::fill(lengths.begin(), lengths.end(), 0);
        if (nodes.size() == 1)
            lengths[nodes.top().second[0]] = 1;
        while (nodes.size() > 1) {
            Node a = nodes.top();
            nodes.pop();
            Node b = nodes.top();
            nodes.pop();
            for (std::size_t s : a.second)
                ++lengths[s];
            for (std::size_t s : b.second)
                ++lengths[s];
            a.second.insert(a.second.end(), b.second.begin(), b.second.end());
            nodes.push({a.first + b.first, a.second});
        }
        if (*std::max_element(lengths.begin(), lengths.end()) <= limit)
            return lengths;
        for (unsigned &x : w) // flatten and try again
            x = x ? x / 2 + 1 : 0;
    }
}

// One gzip member written bit by bit from a random grammar: stored, fixed
// and dynamic blocks, their codes sometimes incomplete or over-subscribed,
// literals and matches, now and then a symbol, distance or length field
// out of range.
Bytes writtenMember(std::mt19937 &rng) {
    // chance(in) is true about once in `in` draws. `out` collects the bytes a decoder should
    // produce; the trailer's CRC and size are taken from it.
    const auto chance = [&](unsigned in) { return rng() % in == 0; };
    Bits w;
    // A ten-byte gzip header with no flags, so the first block follows at once.
    for (unsigned char b : {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3})
        w.byte(b);
    Bytes out;
    const unsigned blocks = 1 + rng() % 3;
    for (unsigned block = 0; block < blocks; ++block) {
        const bool last = block + 1 == blocks;
        const unsigned type = rng() % 3;
        w.put(last, 1);
        w.put(type, 2);
        if (type == 0) {
            w.align();
            const unsigned n = rng() % 40;
            w.put(n, 16);
            // About one stored block in twelve repeats LEN where its ones' complement belongs, so
            // the block is invalid.
            w.put(chance(12) ? n : ~n & 0xffff, 16);
            for (unsigned i = 0; i < n; ++i) {
                out.push_back(static_cast<unsigned char>(rng()));
                w.byte(out.back());
            }
            continue;
        }
        std::vector<unsigned> lit(288), dist(32);
        if (type == 1) {
            for (unsigned i = 0; i < 288; ++i)
                lit[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
            std::fill(dist.begin(), dist.end(), 5);
        } else {
            // HLIT and HDIST mostly stay in range; about one block in twenty claims 287 or 288
            // literal/length codes, or 31 or 32 distance codes.
            const unsigned nlen = chance(20) ? 287 + rng() % 2 : 257 + rng() % 30;
            const unsigned ndist = chance(20) ? 31 + rng() % 2 : 1 + rng() % 30;
            std::vector<unsigned> lw(nlen), dw(ndist);
            for (unsigned i = 0; i < nlen; ++i)
                lw[i] = chance(3) ? 1 + rng() % 500 : 0;
            if (!chance(25))
                lw[256] = 1 + rng() % 50;
            // `used` 0 leaves every distance weight zero, so the block has no distance codes. For
            // 1 or 2, that many weights are drawn (two draws may hit the same slot). For 3, ndist
            // draws are made.
            const unsigned used = rng() % 4; // distance codes: none, one, or more
            for (unsigned i = 0; i < ndist && i < (used == 3 ? ndist : used); ++i)
                dw[rng() % ndist] = 1 + rng() % 100;
            lit = huffman(lw, 15);
            dist = huffman(dw, 15);
            // Shortening a length over-subscribes the code, and lengthening it (capped at 15)
            // leaves the code incomplete. Only the first length that the 1-in-3 draw picks is
            // changed.
            if (chance(4)) // incomplete or over-subscribed
                for (auto *lengths : {&lit, &dist})
                    if (chance(2))
                        for (unsigned &l : *lengths)
                            if (l > 0 && chance(3)) {
                                l = l > 1 && chance(2) ? l - 1 : std::min(l + 1, 15u);
                                break;
                            }
            if (used == 1 && chance(2)) // a single distance code of two bits
                for (unsigned &l : dist)
                    l = l ? 2 : 0;
            // Code lengths: runs of zeros by 17 and 18, repeats by 16.
            std::vector<unsigned> all(lit.begin(), lit.end());
            all.insert(all.end(), dist.begin(), dist.end());
            std::vector<std::pair<unsigned, unsigned>> ops; // symbol, extra
            // For lengths 8, 8, 8, 8, 8, the first 8 goes out as itself. The other four become
            // symbol 16 with extra 1, because a repeat needs an equal length just before it. A
            // zero run of eleven or more becomes 18 (up to 138), and a run of three to ten becomes
            // 17.
            for (std::size_t i = 0; i < all.size();) {
                std::size_t run = 1;
                while (i + run < all.size() && all[i + run] == all[i] && run < 138)
                    ++run;
                if (all[i] == 0 && run >= 11) {
                    ops.push_back({18, static_cast<unsigned>(run - 11)});
                } else if (all[i] == 0 && run >= 3) {
                    run = std::min<std::size_t>(run, 10);
                    ops.push_back({17, static_cast<unsigned>(run - 3)});
                } else if (i > 0 && all[i - 1] == all[i] && run >= 3) {
                    run = std::min<std::size_t>(run, 6);
                    ops.push_back({16, static_cast<unsigned>(run - 3)});
                } else {
                    run = 1;
                    ops.push_back({all[i], 0});
                }
                i += run;
            }
            // A repeat inserted first has no previous length to copy, and one appended last runs
            // past HLIT + HDIST.
            if (chance(30)) // a repeat with nothing before it, or past the end
                ops.insert(chance(2) ? ops.begin() : ops.end(), {16, 3});
            std::vector<unsigned> cw(19);
            for (const auto &op : ops)
                ++cw[op.first];
            // Code-length codes are limited to 7 bits, so each fits the 3-bit fields written
            // below. About one time in ten, the first length over 1 is shortened, over-subscribing
            // this code.
            std::vector<unsigned> cl = huffman(cw, 7);
            if (chance(10))
                for (unsigned &l : cl)
                    if (l > 1) {
                        --l;
                        break;
                    }
            static constexpr std::array<unsigned, 19> order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};
            // Trailing zero lengths in transmission order are dropped, down to the four that HCLEN
            // always sends.
            unsigned ncode = 19;
            while (ncode > 4 && cl[order[ncode - 1]] == 0)
                --ncode;
            w.put(nlen - 257, 5);
            w.put(ndist - 1, 5);
            w.put(ncode - 4, 4);
            for (unsigned i = 0; i < ncode; ++i)
                w.put(cl[order[i]], 3);
            const auto clCodes = canonical(cl);
            // Extra bits are 2 for symbol 16, 3 for 17 and 7 for 18; literal lengths have none.
            for (auto [symbol, extra] : ops) {
                w.code(clCodes[symbol], cl[symbol]);
                w.put(extra, symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0);
            }
        }
        const auto litCodes = canonical(lit), distCodes = canonical(dist);
        const auto usable = [&](const std::vector<unsigned> &lengths, unsigned from, unsigned to) {
            std::vector<unsigned> s;
            for (unsigned i = from; i < to && i < lengths.size(); ++i)
                if (lengths[i] > 0)
                    s.push_back(i);
            return s;
        };
        // The ranges include symbols 286, 287, 30 and 31 when they got a length, so a match can
        // draw a symbol that has no meaning.
        const auto literals = usable(lit, 0, 256), lengthSymbols = usable(lit, 257, 288),
                   distSymbols = usable(dist, 0, 32);
        const unsigned symbols = rng() % 30;
        for (unsigned i = 0; i < symbols; ++i) {
            // A match is drawn only once some output exists and both codes have usable symbols.
            // Its extra bits are always zero, so the length and distance are exactly their bases.
            if (!lengthSymbols.empty() && !distSymbols.empty() && !out.empty() && chance(2)) {
                static constexpr std::array<unsigned, 29> base{
                    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
                static constexpr std::array<unsigned, 30> distBase{
                    1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
                const unsigned ls = lengthSymbols[rng() % lengthSymbols.size()];
                const unsigned ds = distSymbols[rng() % distSymbols.size()];
                w.code(litCodes[ls], lit[ls]);
                if (ls - 257 >= base.size())
                    break; // out of range: the decoders stop here
                // For example, symbol 269 takes (269 − 261) / 4 = 2 extra bits; 257 to 264 and 285
                // take none.
                const unsigned lext = ls < 265 || ls == 285 ? 0 : (ls - 261) / 4;
                w.put(0, lext);
                w.code(distCodes[ds], dist[ds]);
                if (ds >= distBase.size())
                    break;
                // For example, distance symbol 9 takes 9 / 2 − 1 = 3 extra bits; symbols 0 to 3
                // take none.
                const unsigned dext = ds < 4 ? 0 : ds / 2 - 1;
                w.put(0, dext);
                // Copies one byte at a time, so an overlapping match repeats: after "a", distance
                // 1 with length 3 appends "aaa". A distance past the start of `out` appends zeros.
                const std::size_t length = base[ls - 257], distance = distBase[ds];
                for (std::size_t k = 0; k < length; ++k)
                    out.push_back(distance <= out.size() ? out[out.size() - distance] : 0);
            } else if (!literals.empty()) {
                const unsigned s = literals[rng() % literals.size()];
                w.code(litCodes[s], lit[s]);
                out.push_back(static_cast<unsigned char>(s));
            }
        }
        // If the end-of-block symbol has no code, none is written, and the next block's bits are
        // read as more symbols of this one.
        if (lit.size() > 256 && lit[256] > 0)
            w.code(litCodes[256], lit[256]);
    }
    w.align();
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, out.data(), static_cast<uInt>(out.size())));
    // About one member in twenty gets a CRC with one bit flipped, and separately one in twenty
    // gets an ISIZE one too large.
    w.put(chance(20) ? crc ^ 1 : crc, 32);
    w.put(static_cast<std::uint32_t>(out.size()) + chance(20), 32);
    return w.bytes();
}

// A member as zlib writes it, at a random level, strategy and header.
Bytes zlibMember(std::mt19937 &rng) {
    // Sizes are mostly under 3000 bytes, and one draw in three goes up to 70000. `kind` picks the
    // content: all zeros, four letters, random bytes, 'q' with a random byte at every seventh
    // place, or values 0 to 2 changing every 100 bytes.
    const std::size_t size = rng() % 3 == 0 ? rng() % 70000 : rng() % 3000;
    const unsigned kind = rng() % 5;
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(kind == 0   ? 0
                                             : kind == 1 ? 'a' + rng() % 4
                                             : kind == 2 ? rng()
                                             : kind == 3 ? (i % 7 ? 'q' : rng())
                                                         : (i / 100) % 3);
    static constexpr std::array<int, 5> strategies{Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY,
                                                   Z_RLE, Z_FIXED};
    z_stream z{};
    // Level 0 to 9, and a window of 15 plus 16, which makes zlib write a gzip wrapper. Memory
    // level and strategy are also drawn at random.
    deflateInit2(&z, static_cast<int>(rng() % 10), Z_DEFLATED, 15 + 16,
                 static_cast<int>(1 + rng() % 9), strategies[rng() % strategies.size()]);
    std::string name = "data.tar", comment = "c";
    unsigned char extra[] = {'A', 'B', 2, 0, 'x', 'y'};
    // `name`, `comment` and `extra` must outlive the deflate call that writes the header from
    // these pointers. The extra field holds one subfield, 'A' 'B', with two bytes of data.
    gz_header header{};
    if (rng() % 2)
        header.name = reinterpret_cast<Bytef *>(name.data());
    if (rng() % 3 == 0)
        header.comment = reinterpret_cast<Bytef *>(comment.data());
    if (rng() % 3 == 0) {
        header.extra = extra;
        header.extra_len = sizeof extra;
    }
    header.hcrc = rng() % 3 == 0;
    deflateSetHeader(&z, &header);
    // The buffer is sized so that one deflate call with Z_FINISH writes the whole member, and
    // total_out then trims it.
    Bytes out(deflateBound(&z, static_cast<uLong>(size)) + 64);
    z.next_in = data.data();
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Applies zero to three damages: a flipped bit, a random byte, a cut at that point, or an inserted
// byte. The loop stops once a cut leaves nothing.
void damage(Bytes &data, std::mt19937 &rng) {
    for (unsigned n = rng() % 4; n > 0 && !data.empty(); --n) {
        // Half the damage falls in the header and first block header.
        const std::size_t at =
            rng() % (rng() % 2 ? data.size() : std::min<std::size_t>(data.size(), 40));
        switch (rng() % 4) {
        case 0:
            data[at] ^= static_cast<unsigned char>(1u << rng() % 8);
            break;
        case 1:
            data[at] = static_cast<unsigned char>(rng());
            break;
        case 2:
            data.resize(at);
            break;
        default:
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(at),
                        static_cast<unsigned char>(rng()));
        }
    }
}

void expectSameAsZlib(Bytes (*member)(std::mt19937 &), unsigned cases, bool damaged,
                      unsigned &taken) {
    // The fixed seed makes every run draw the same cases, so a failing case number can be
    // replayed. Any change in how many draws a step makes shifts every later case.
    std::mt19937 rng(20261216);
    for (unsigned i = 0; i < cases; ++i) {
        Bytes data = member(rng);
        // One input in eight holds two members back to back, and both decoders must take or refuse
        // the pair alike.
        if (rng() % 8 == 0) { // a second member
            const Bytes more = member(rng);
            data.insert(data.end(), more.begin(), more.end());
        }
        if (damaged)
            damage(data, rng);
        // Piece sizes vary between small and large inputs, and the reader's output buffer varies
        // from its minimum up.
        const std::size_t piece = 1 + rng() % (rng() % 2 ? 600 : 100000);
        const std::size_t outLen = GzipInflater::kMinOut + rng() % 300000;
        const auto zlib = ravktest::zlibVerdict(data.data(), data.size(), piece);
        const auto reader = ravktest::readerVerdict(data.data(), data.size(), piece, outLen);
        ASSERT_TRUE(reader == zlib)
            << "case " << i << ": zlib " << (zlib.taken ? "takes" : "refuses");
        taken += zlib.taken;
    }
}

// Every whole zlib member must be taken. Of the damaged ones, more than 1000 of 6000 must still be
// taken, so agreement is checked on valid input as well as on refusals.
TEST(GzipInflate, TakesWhatZlibTakesFromZlibsOwnMembersWholeOrDamaged) {
    unsigned whole = 0, damaged = 0;
    expectSameAsZlib(zlibMember, 1500, false, whole);
    EXPECT_EQ(whole, 1500u);
    expectSameAsZlib(zlibMember, 6000, true, damaged);
    EXPECT_GT(damaged, 1000u); // a fair share of the damage leaves a member zlib takes
}

// Random codes are refused often, so it asks only that over 3000 of 30000 undamaged members be
// taken. For damaged ones, only agreement with zlib is checked.
TEST(GzipInflate, TakesWhatZlibTakesFromBlocksWrittenFromRandomCodes) {
    unsigned taken = 0;
    expectSameAsZlib(writtenMember, 30000, false, taken);
    EXPECT_GT(taken, 3000u);
    unsigned damaged = 0;
    expectSameAsZlib(writtenMember, 10000, true, damaged);
}

} // namespace
