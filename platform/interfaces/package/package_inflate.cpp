/*
 * Decodes a gzip stream, including members that follow one another, into caller buffers piece by
 * piece. decode copies caller input into a 64 KiB State buffer and drives a mode machine: header
 * bytes, block headers, stored or Huffman-coded blocks, then the CRC-32 and length trailer, after
 * which another member starts at its header. Bits come from a 64-bit accumulator through refill
 * and take. A step that runs short throws InputEnded, its saved position is put back, and it runs
 * again once more input arrives. Matches reaching before a call's output read the 32 KiB history
 * saved at the end of each decode, and malformed data ends the call with Error and zlib's message
 * in why_.
 */
#include "package_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace interfaces::detail {

namespace {

// Size of the saved history; the farthest distance a symbol can code, base 24577 plus 13 extra
// bits all set, is 32768, so no match reaches past it.
constexpr std::size_t kWindow = 32768;
// Size of the internal input buffer that decode fills from the caller's input in pieces.
constexpr std::size_t kInBytes = 64 * 1024;
// A step starts only with this much input at hand, unless no more comes:
// a dynamic block header takes under 300 bytes, a symbol and its distance
// 6, the trailer 8.
constexpr std::size_t kMargin = 512;
constexpr std::size_t kMaxMatch = 258;
// Room a symbol may write: a match, and the 8 bytes a copy may run over.
constexpr std::size_t kSymbolRoom = kMaxMatch + 8;
// Longest Huffman code deflate allows; it sizes the per-length count and first-code arrays.
constexpr unsigned kMaxBits = 15;
// Bits each table resolves in one lookup; codes longer than the root go on to a subtable.
constexpr unsigned kLiteralRoot = 10, kDistanceRoot = 8, kLengthRoot = 7;

// A table entry: a symbol and its length in bits, or (sub > 0) the start
// of the subtable for codes longer than the root; bits 0 marks a code that
// stands for no symbol.
struct Code {
    std::uint16_t value = 0;
    // Full code length including subtable bits, so callers drop it once after find.
    std::uint8_t bits = 0;
    std::uint8_t sub = 0;
};

// The input ended within a step, and no more follows.
struct InputEnded {};

// The data is refused, in zlib's words.
struct Refused {
    // Kept in why_ by decode.
    const char *why;
};

// Canonical codes are assigned first bit high, but the stream delivers bits from the low end, so
// tables are indexed by the reversed code: reversed(0b110, 3) is 0b011.
unsigned reversed(unsigned code, unsigned length) {
    unsigned out = 0;
    for (; length > 0; --length, code >>= 1)
        out = (out << 1) | (code & 1);
    return out;
}

// One flat vector: the first 2^root entries are indexed by the next root bits, and subtables are
// appended after them.
class HuffmanTable {
public:
    explicit HuffmanTable(unsigned root) : root_(root), codes_(std::size_t{1} << root) {}

    // Builds the canonical code of `lengths`; false where zlib takes no
    // such code: over-subscribed, or incomplete but for a single one-bit
    // code in a literal or distance table. No code at all it takes: each
    // use of it is then refused.
    bool build(const std::uint8_t *lengths, unsigned n, bool codeLengths) {
        // Lengths never exceed 15 here: callers pass 3-bit values or code-length symbols below 16.
        std::array<unsigned, kMaxBits + 1> count{};
        for (unsigned i = 0; i < n; ++i)
            ++count[lengths[i]];
        // Unused symbols take no code space, so they are left out of the checks below.
        count[0] = 0;
        unsigned longest = kMaxBits;
        while (longest > 0 && count[longest] == 0)
            --longest;
        const std::size_t rootSize = std::size_t{1} << root_;
        std::fill_n(codes_.begin(), rootSize, Code{});
        // All root entries stay at bits 0, so find reports every lookup as no symbol.
        if (longest == 0)
            return true;
        // Kraft check: left is the number of unused codes at each length. Lengths {1,2,2} give
        // 2-1=1, then 2-2=0, a complete code; a fourth symbol of length 2 would drive it below 0.
        int left = 1;
        for (unsigned length = 1; length <= kMaxBits; ++length) {
            left = (left << 1) - static_cast<int>(count[length]);
            if (left < 0)
                return false;
        }
        // Incomplete is allowed only when longest is 1, that is, a single one-bit code.
        if (left > 0 && (codeLengths || longest != 1))
            return false;

        std::array<unsigned, kMaxBits + 1> next{};
        // First code of each length. Lengths {2,1,3,3} give next[1]=0, next[2]=2 and next[3]=6, so
        // symbol 1 gets 0, symbol 0 gets 10, and symbols 2 and 3 get 110 and 111.
        for (unsigned length = 1, code = 0; length <= kMaxBits; ++length) {
            code = (code + count[length - 1]) << 1;
            next[length] = code;
        }
        std::array<std::uint16_t, 320> codeOf{};
        // For each root slot, the most bits past the root that any long code sharing that slot
        // needs; sized for the largest root, 10.
        std::array<std::uint8_t, std::size_t{1} << kLiteralRoot> subBits{};
        for (unsigned i = 0; i < n; ++i)
            if (const unsigned length = lengths[i]; length > 0) {
                codeOf[i] = static_cast<std::uint16_t>(reversed(next[length]++, length));
                if (length > root_) {
                    std::uint8_t &sub = subBits[codeOf[i] & (rootSize - 1)];
                    sub = std::max<std::uint8_t>(sub, static_cast<std::uint8_t>(length - root_));
                }
            }
        // First pass: the total size of root plus subtables, to grow the vector before any entry
        // is written.
        std::size_t offset = rootSize;
        for (std::size_t i = 0; i < rootSize; ++i)
            offset += subBits[i] > 0 ? std::size_t{1} << subBits[i] : 0;
        if (codes_.size() < offset) // at most 2^15 past the root, as the code space is
            codes_.resize(offset);
        offset = rootSize;
        for (std::size_t i = 0; i < rootSize; ++i)
            if (subBits[i] > 0) {
                // Root entry that sends the lookup to this slot's subtable, indexed by sub further
                // bits.
                codes_[i] = Code{static_cast<std::uint16_t>(offset), 0, subBits[i]};
                offset += std::size_t{1} << subBits[i];
            }
        for (unsigned i = 0; i < n; ++i) {
            const unsigned length = lengths[i];
            const Code code{static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(length), 0};
            if (length == 0)
                continue;
            if (length <= root_) {
                // The bits above a short code belong to whatever follows it, so the entry is
                // repeated every 2^length slots. A 2-bit code under a 10-bit root fills 256 slots.
                for (std::size_t k = codeOf[i]; k < rootSize; k += std::size_t{1} << length)
                    codes_[k] = code;
                continue;
            }
            const Code head = codes_[codeOf[i] & (rootSize - 1)];
            const std::size_t subSize = std::size_t{1} << head.sub;
            // Long codes are placed by their bits above the root and repeated every
            // 2^(length-root) within a subtable sized for the slot's longest code.
            for (std::size_t k = codeOf[i] >> root_; k < subSize;
                 k += std::size_t{1} << (length - root_))
                codes_[head.value + k] = code;
        }
        return true;
    }

    // Looks up whatever bits the accumulator holds; bits above count may be zeros, so callers
    // compare the result's bits with count before trusting it.
    Code find(std::uint64_t bits) const {
        Code code = codes_[bits & ((1u << root_) - 1)];
        if (code.sub > 0)
            code = codes_[code.value + ((bits >> root_) & ((1u << code.sub) - 1))];
        return code;
    }

private:
    unsigned root_;
    std::vector<Code> codes_;
};

// Deflate's fixed code. Literal symbols 286–287 and distances 30–31 have codes, but codesStep
// refuses them.
struct FixedTables {
    HuffmanTable literals{kLiteralRoot}, distances{kDistanceRoot};
    FixedTables() {
        std::array<std::uint8_t, 288> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.end(), 8);
        literals.build(lengths.data(), 288, false);
        std::fill_n(lengths.begin(), 32, 5);
        distances.build(lengths.data(), 32, false);
    }
};

// Built on the first call and shared read-only by every inflater afterward.
const FixedTables &fixedTables() {
    static const FixedTables tables;
    return tables;
}

// Length symbol 257+i gives kLengthBase[i] plus kLengthExtra[i] extra bits. Symbol 265 (i=8) gives
// 11 plus one bit, so 11 or 12.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                    15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                    67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                      4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                      9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Order in which a dynamic header sends the lengths of the 19 code-length symbols.
constexpr std::array<std::uint8_t, 19> kLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

// Copies a match of `length` bytes from `distance` back, where source and
// target may overlap; may write up to 8 bytes past the match.
void copyMatch(unsigned char *to, std::size_t distance, std::size_t length) {
    // The caller ensures distance is at most the bytes already written before to in the same
    // buffer.
    const unsigned char *from = to - distance;
    if (distance == 1) {
        std::memset(to, *from, length);
    } else if (distance >= 8) {
        unsigned char *const end = to + length;
        do {
            std::memcpy(to, from, 8);
            to += 8;
            from += 8;
        } while (to < end);
    } else {
        // The bytes from `from` to `to` repeat the pattern twice as long
        // after each copy.
        std::size_t span = distance;
        // Distance 3, length 10: copy 3 bytes, then 6 (the pattern twice), then the last 1. from
        // stays put while to advances, so source and target never overlap.
        while (length > span) {
            std::memcpy(to, from, span);
            to += span;
            length -= span;
            span <<= 1;
        }
        std::memcpy(to, from, length);
    }
}

} // namespace

// Everything that must survive between decode calls. Each step reads from in through the
// accumulator and writes to out at pos.
struct GzipInflater::State {
    enum class Mode { Header, BlockHeader, Stored, Codes, Trailer, Ended };
    enum class Field {
        Id1,
        Id2,
        Method,
        Flags,
        Time,
        ExtraFlags,
        Os,
        ExtraLength,
        Extra,
        Name,
        Comment,
        HeaderCrc
    };
    static constexpr unsigned kHeaderCrcFlag = 0x02, kExtraFlag = 0x04, kNameFlag = 0x08,
                              kCommentFlag = 0x10, kReservedFlags = 0xe0;

    // Which step decode runs next.
    Mode mode = Mode::Header;
    // The next header byte's meaning within Mode::Header.
    Field field = Field::Id1;
    unsigned flags = 0;
    std::uint32_t fieldLeft = 0; // bytes of the field still to come
    std::uint32_t value = 0;     // of a two-byte field
    std::uint32_t headerCrc = 0;
    bool last = false;
    // Bytes of the current stored block not yet copied.
    std::uint32_t storedLeft = 0;
    // Point at the fixed tables or at ownLiterals and ownDistances, depending on the block type.
    const HuffmanTable *literals = nullptr;
    const HuffmanTable *distances = nullptr;
    // Checks matches against the member's start and is compared with the trailer's length.
    std::uint64_t total = 0; // output of the member so far
    // CRC-32 of the member's output up to crcFrom.
    std::uint32_t crc = 0;

    std::array<unsigned char, kInBytes> in;
    // Unread input lies in in[at, end).
    std::size_t at = 0, end = 0;
    // Bits not yet used, from the low end; above `count` only zeros or the
    // stream's next bits.
    std::uint64_t bits = 0;
    unsigned count = 0;
    // The last 32768 bytes produced before this call, oldest first.
    std::array<unsigned char, kWindow> history; // the last output before this call
    // Rebuilt for each dynamic block; lengthCode decodes the 19-symbol code-length alphabet.
    HuffmanTable ownLiterals{kLiteralRoot}, ownDistances{kDistanceRoot}, lengthCode{kLengthRoot};

    // Output of this call.
    unsigned char *out = nullptr;
    // pos is the next output byte; output from crcFrom onward is not yet in crc.
    std::size_t pos = 0, crcFrom = 0;

    void refill() {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Loads 8 bytes but advances only by the whole bytes that fit above count. With count 10,
        // at moves 6 bytes and count becomes 58; the 6 bits loaded beyond that are the stream's
        // next bits, as the invariant allows.
        if (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in.data() + at, 8);
            bits |= word << count;
            at += (63 - count) >> 3;
            count |= 56;
            return;
        }
#endif
        // Near the end of the buffer, bytes are added one at a time while a whole byte still fits.
        while (count <= 56 && at < end) {
            bits |= std::uint64_t{in[at++]} << count;
            count += 8;
        }
    }
    // n is at most 32. On InputEnded the bytes already moved into the accumulator stay there, so
    // no input is lost.
    std::uint32_t take(unsigned n) {
        if (count < n) {
            refill();
            if (count < n)
                throw InputEnded{};
        }
        const auto value = static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << n) - 1));
        bits >>= n;
        count -= n;
        return value;
    }
    void drop(unsigned n) {
        bits >>= n;
        count -= n;
    }
    // Whole unread bytes, counting those still in the accumulator.
    std::size_t held() const {
        return end - at + count / 8;
    }
    // A step starts only with kMargin bytes buffered, so it seldom runs out partway; at the end of
    // input it runs on what is left.
    bool enough(bool inputDone) const {
        return inputDone || end - at >= kMargin;
    }
    // Adds the next byte of a two-byte field; true once both came.
    bool takeLittleEndian(unsigned byte) {
        // Requires value 0 and fieldLeft 2: the first byte lands in the low 8 bits and the second
        // in the high 8.
        value |= byte << (16 - 8 * fieldLeft);
        return --fieldLeft == 0;
    }

    // Must run before crc is read and before out is given back, since pos may have moved.
    void catchUpCrc() {
        crc = static_cast<std::uint32_t>(crc32_z(crc, out + crcFrom, pos - crcFrom));
        crcFrom = pos;
    }

    void headerStep();
    void blockHeaderStep();
    void dynamicHeader();
    void storedStep(std::size_t outLen, bool inputDone);
    void codesStep(std::size_t outLen, bool inputDone);
    void trailerStep();
    void copyFromHistory(std::size_t distance, std::size_t length);
};

// Consumes exactly one header byte per call and advances field.
void GzipInflater::State::headerStep() {
    const unsigned byte = take(8);
    const Field now = field;
    if (now != Field::HeaderCrc)
        headerCrc =
            static_cast<std::uint32_t>(crc32(headerCrc, reinterpret_cast<const Bytef *>(&byte), 1));
    // Picks the next optional field in gzip order: extra, name, comment, header CRC. from skips
    // those already passed; when none is left, block decoding starts.
    const auto afterFlags = [this](Field from) {
        value = 0;
        if (from < Field::ExtraLength && (flags & kExtraFlag)) {
            fieldLeft = 2;
            return Field::ExtraLength;
        }
        if (from < Field::Name && (flags & kNameFlag))
            return Field::Name;
        if (from < Field::Comment && (flags & kCommentFlag))
            return Field::Comment;
        if (from < Field::HeaderCrc && (flags & kHeaderCrcFlag)) {
            fieldLeft = 2;
            return Field::HeaderCrc;
        }
        mode = Mode::BlockHeader;
        return Field::Id1;
    };
    switch (now) {
    case Field::Id1:
    case Field::Id2:
        if (byte != (now == Field::Id1 ? 0x1fu : 0x8bu))
            throw Refused{"incorrect header check"};
        field = now == Field::Id1 ? Field::Id2 : Field::Method;
        break;
    case Field::Method:
        if (byte != 8)
            throw Refused{"unknown compression method"};
        field = Field::Flags;
        break;
    case Field::Flags:
        if (byte & kReservedFlags)
            throw Refused{"unknown header flags set"};
        flags = byte;
        field = Field::Time;
        fieldLeft = 4;
        break;
    case Field::Time:
        if (--fieldLeft == 0)
            field = Field::ExtraFlags;
        break;
    case Field::ExtraFlags:
        field = Field::Os;
        break;
    case Field::Os:
        field = afterFlags(Field::Os);
        break;
    case Field::ExtraLength:
        if (takeLittleEndian(byte)) {
            fieldLeft = value;
            field = fieldLeft > 0 ? Field::Extra : afterFlags(Field::Extra);
        }
        break;
    case Field::Extra:
        if (--fieldLeft == 0)
            field = afterFlags(Field::Extra);
        break;
    case Field::Name:
    case Field::Comment:
        if (byte == 0)
            field = afterFlags(now);
        break;
    case Field::HeaderCrc:
        if (takeLittleEndian(byte)) {
            // The header CRC field holds the low 16 bits of the CRC-32 of all header bytes before
            // it.
            if (value != (headerCrc & 0xffff))
                throw Refused{"header crc mismatch"};
            field = afterFlags(Field::HeaderCrc);
        }
        break;
    }
    // The member's data starts here, so its length and CRC count from this output position.
    if (mode == Mode::BlockHeader) {
        total = 0;
        crc = 0;
        crcFrom = pos;
    }
}

// Three bits: the final-block flag, then the block type.
void GzipInflater::State::blockHeaderStep() {
    const unsigned head = take(3);
    last = head & 1;
    switch (head >> 1) {
    case 0: {
        // Stored data starts on a byte boundary. The accumulator only ever loses whole bytes apart
        // from bit fields, so count % 8 is what remains of the current byte.
        drop(count % 8);
        const std::uint32_t length = take(16), complement = take(16);
        if (length != (complement ^ 0xffff))
            throw Refused{"invalid stored block lengths"};
        storedLeft = length;
        mode = Mode::Stored;
        return;
    }
    case 1:
        literals = &fixedTables().literals;
        distances = &fixedTables().distances;
        break;
    case 2:
        dynamicHeader();
        literals = &ownLiterals;
        distances = &ownDistances;
        break;
    default:
        throw Refused{"invalid block type"};
    }
    mode = Mode::Codes;
}

// Reads HLIT, HDIST and HCLEN, the code-length code, then the literal and distance lengths coded
// with it.
void GzipInflater::State::dynamicHeader() {
    const unsigned literalCount = take(5) + 257, distanceCount = take(5) + 1,
                   lengthCodes = take(4) + 4;
    if (literalCount > 286 || distanceCount > 30)
        throw Refused{"too many length or distance symbols"};
    std::array<std::uint8_t, 19> codeLengths{};
    for (unsigned i = 0; i < lengthCodes; ++i)
        codeLengths[kLengthOrder[i]] = static_cast<std::uint8_t>(take(3));
    if (!lengthCode.build(codeLengths.data(), 19, true))
        throw Refused{"invalid code lengths set"};
    std::array<std::uint8_t, 316> lengths{};
    const unsigned all = literalCount + distanceCount;
    // Literal and distance lengths fill one array, so a repeat may run from the literal lengths
    // into the distance lengths.
    for (unsigned have = 0; have < all;) {
        refill();
        const Code code = lengthCode.find(bits);
        if (code.bits == 0) // no code lengths coded: zlib reads zeros, then finds no end of block
            throw Refused{"invalid code -- missing end-of-block"};
        if (code.bits > count)
            throw InputEnded{};
        drop(code.bits);
        if (code.value < 16) {
            lengths[have++] = static_cast<std::uint8_t>(code.value);
            continue;
        }
        std::uint8_t value = 0;
        unsigned repeat;
        // 16 repeats the previous length 3–6 times, 17 writes 3–10 zeros, and 18 writes 11–138
        // zeros.
        if (code.value == 16) {
            if (have == 0)
                throw Refused{"invalid bit length repeat"};
            value = lengths[have - 1];
            repeat = 3 + take(2);
        } else {
            repeat = code.value == 17 ? 3 + take(3) : 11 + take(7);
        }
        if (have + repeat > all)
            throw Refused{"invalid bit length repeat"};
        std::fill_n(lengths.begin() + have, repeat, value);
        have += repeat;
    }
    // Without a code for symbol 256, the block could never end.
    if (lengths[256] == 0)
        throw Refused{"invalid code -- missing end-of-block"};
    if (!ownLiterals.build(lengths.data(), literalCount, false))
        throw Refused{"invalid literal/lengths set"};
    if (!ownDistances.build(lengths.data() + literalCount, distanceCount, false))
        throw Refused{"invalid distances set"};
}

// After alignment, count is 0 or a multiple of 8. Whole bytes still in the accumulator are written
// first; once it is empty, bytes are copied straight from the buffer.
void GzipInflater::State::storedStep(std::size_t outLen, bool inputDone) {
    while (storedLeft > 0 && count >= 8 && pos < outLen) {
        out[pos++] = static_cast<unsigned char>(bits);
        drop(8);
        --storedLeft;
        ++total;
    }
    if (storedLeft > 0 && count == 0) {
        bits = 0; // the bytes above are copied straight from the input
        // Limited by the block, the buffered input and the room left in out; a shortfall returns,
        // and decode tops up and calls again.
        const std::size_t n = std::min({std::size_t{storedLeft}, end - at, outLen - pos});
        std::memcpy(out + pos, in.data() + at, n);
        at += n;
        pos += n;
        total += n;
        storedLeft -= static_cast<std::uint32_t>(n);
        // Bytes already copied stay written; InputEnded only ends the call.
        if (storedLeft > 0 && at == end && inputDone)
            throw InputEnded{};
    }
    if (storedLeft == 0)
        mode = last ? Mode::Trailer : Mode::BlockHeader;
}

// Byte by byte, because source and target may overlap. With pos 2 and distance 5, the first three
// bytes come from history's last three bytes, then from out[0] on.
void GzipInflater::State::copyFromHistory(std::size_t distance, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i, ++pos)
        out[pos] = pos >= distance ? out[pos - distance] : history[kWindow - (distance - pos)];
}

// Decodes symbols until the block ends, output room drops below one symbol's worth, or buffered
// input drops below kMargin before the end.
void GzipInflater::State::codesStep(std::size_t outLen, bool inputDone) {
    const HuffmanTable &literalTable = *literals, &distanceTable = *distances;
    while (outLen - pos >= kSymbolRoom && enough(inputDone)) {
        // Saved so that a symbol cut short by the input's end is read again whole on the next
        // call; earlier symbols stay written.
        const std::size_t atBefore = at;
        const std::uint64_t bitsBefore = bits;
        const unsigned countBefore = count;
        try {
            refill();
            const Code code = literalTable.find(bits);
            if (code.bits == 0)
                throw Refused{"invalid literal/length code"};
            if (code.bits > count)
                throw InputEnded{};
            drop(code.bits);
            if (code.value < 256) {
                out[pos++] = static_cast<unsigned char>(code.value);
                ++total;
                continue;
            }
            if (code.value == 256) {
                mode = last ? Mode::Trailer : Mode::BlockHeader;
                return;
            }
            const unsigned symbol = code.value - 257u;
            // Symbols 286 and 287 have fixed codes but no length.
            if (symbol >= kLengthBase.size())
                throw Refused{"invalid literal/length code"};
            const std::size_t length = kLengthBase[symbol] + take(kLengthExtra[symbol]);
            // Makes sure a full distance code is available after the length's extra bits.
            if (count < kMaxBits)
                refill();
            const Code far = distanceTable.find(bits);
            if (far.bits == 0 || far.value >= kDistanceBase.size())
                throw Refused{"invalid distance code"};
            if (far.bits > count)
                throw InputEnded{};
            drop(far.bits);
            const std::size_t distance = kDistanceBase[far.value] + take(kDistanceExtra[far.value]);
            // total counts only this member, so a match may not reach into an earlier member.
            if (distance > total)
                throw Refused{"invalid distance too far back"};
            // Within this call's output the fast copy works. copyMatch may write past the match,
            // which the kSymbolRoom check in the loop leaves room for.
            if (distance <= pos) {
                copyMatch(out + pos, distance, length);
                pos += length;
            } else {
                copyFromHistory(distance, length);
            }
            total += length;
        } catch (const InputEnded &) {
            at = atBefore;
            bits = bitsBefore;
            count = countBefore;
            throw;
        }
    }
}

// Skips to a byte boundary, then reads CRC-32 and then the length, each low byte first.
void GzipInflater::State::trailerStep() {
    drop(count % 8);
    const std::uint32_t check = take(32);
    const std::uint32_t length = take(32);
    catchUpCrc();
    if (check != crc)
        throw Refused{"incorrect data check"};
    // The length field holds the output size modulo 2^32.
    if (length != static_cast<std::uint32_t>(total))
        throw Refused{"incorrect length check"};
    mode = Mode::Ended;
}

GzipInflater::GzipInflater() : s_(std::make_unique<State>()) {}

GzipInflater::~GzipInflater() = default;

// Writes into out from its start and reports consumed and produced. It returns More when it needs
// input or output room, End after a member with nothing following, and Error when the data is
// refused.
GzipInflater::Result GzipInflater::decode(const unsigned char *in, std::size_t inLen,
                                          std::size_t &consumed, unsigned char *out,
                                          std::size_t outLen, std::size_t &produced, bool finish) {
    State &s = *s_;
    consumed = 0;
    s.out = out;
    s.pos = s.crcFrom = 0;
    Result result = Result::More;
    const auto topUp = [&] {
        // Shifts unread bytes to the front once more than half the buffer is used, or when the
        // buffer is full and something was read, so new input always has room.
        if (s.at > kInBytes / 2 || (s.end == kInBytes && s.at > 0)) {
            std::memmove(s.in.data(), s.in.data() + s.at, s.end - s.at);
            s.end -= s.at;
            s.at = 0;
        }
        const std::size_t n = std::min(inLen - consumed, kInBytes - s.end);
        std::memcpy(s.in.data() + s.end, in + consumed, n);
        s.end += n;
        consumed += n;
    };
    try {
        for (;;) {
            topUp();
            // Only when the caller marks the input finished and all of it is buffered may steps
            // run on less than kMargin.
            const bool inputDone = finish && consumed == inLen;
            if (s.mode == State::Mode::Ended) {
                // Leftover bytes after a trailer are parsed as another member's header, so
                // anything other than a gzip member is refused with "incorrect header check".
                if (s.held() == 0 && consumed == inLen) {
                    result = Result::End;
                    break;
                }
                s.mode = State::Mode::Header; // another member follows
                s.headerCrc = 0;
            }
            // Waits for more input rather than risk a step running short.
            if (!s.enough(inputDone))
                break;
            const std::size_t atBefore = s.at;
            const std::uint64_t bitsBefore = s.bits;
            const unsigned countBefore = s.count;
            try {
                switch (s.mode) {
                case State::Mode::Header:
                    s.headerStep();
                    break;
                case State::Mode::BlockHeader:
                    s.blockHeaderStep();
                    break;
                case State::Mode::Stored:
                    s.storedStep(outLen, inputDone);
                    break;
                case State::Mode::Codes:
                    s.codesStep(outLen, inputDone);
                    break;
                case State::Mode::Trailer:
                    s.trailerStep();
                    break;
                case State::Mode::Ended:
                    break;
                }
            } catch (const InputEnded &) {
                // A header or trailer step gives back what it took; the
                // symbols and stored bytes written before stay written.
                if (s.mode != State::Mode::Codes && s.mode != State::Mode::Stored) {
                    s.at = atBefore;
                    s.bits = bitsBefore;
                    s.count = countBefore;
                }
                break; // the member ends early: nothing more is taken
            }
            // Stops before a symbol could overrun out. Ended loops on, to decide between End and
            // another member.
            if (outLen - s.pos < kSymbolRoom && s.mode != State::Mode::Ended)
                break;
        }
    } catch (const Refused &refused) {
        // crc and history are left as they were; produced still tells how much was written.
        why_ = refused.why;
        produced = s.pos;
        return Result::Error;
    }
    s.catchUpCrc();
    // Keep the last kWindow bytes of output for matches that reach back
    // into an earlier call.
    if (s.pos >= kWindow) {
        std::memcpy(s.history.data(), out + s.pos - kWindow, kWindow);
    } else if (s.pos > 0) {
        std::memmove(s.history.data(), s.history.data() + s.pos, kWindow - s.pos);
        std::memcpy(s.history.data() + kWindow - s.pos, out, s.pos);
    }
    produced = s.pos;
    return result;
}

} // namespace interfaces::detail
