// Whether zlib's inflate (the installer's reading of gzip) and the package
// reader's own gzip decoder take some bytes, fed in pieces of one size, and
// what they give: the test and the fuzz target of that decoder compare them.
// Taken means the input ends after whole gzip members.
#pragma once

#include "package_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ravktest {

struct GzipVerdict {
    bool taken = false;
    std::vector<unsigned char> out;
    bool operator==(const GzipVerdict &other) const {
        return taken == other.taken && (!taken || out == other.out);
    }
};

// zlib with a gzip wrapper, starting over after each member as the reader
// does.
inline GzipVerdict zlibVerdict(const unsigned char *in, std::size_t size, std::size_t piece) {
    GzipVerdict v;
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    unsigned char buf[4096];
    bool ended = false;
    for (std::size_t at = 0; at < size; at += std::min(piece, size - at)) {
        z.next_in = const_cast<unsigned char *>(in + at);
        z.avail_in = static_cast<uInt>(std::min(piece, size - at));
        for (;;) {
            if (ended && z.avail_in > 0) {
                inflateReset(&z);
                ended = false;
            }
            z.next_out = buf;
            z.avail_out = sizeof buf;
            const int rc = inflate(&z, Z_NO_FLUSH);
            v.out.insert(v.out.end(), buf, buf + (sizeof buf - z.avail_out));
            if (rc == Z_STREAM_END) {
                ended = true;
                if (z.avail_in == 0)
                    break;
                continue;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                inflateEnd(&z);
                return GzipVerdict{};
            }
            if (rc == Z_BUF_ERROR || (z.avail_in == 0 && z.avail_out > 0))
                break;
        }
    }
    inflateEnd(&z);
    v.taken = ended;
    return v;
}

// The reader's decoder, with `room` bytes for each piece of output.
inline GzipVerdict readerVerdict(const unsigned char *in, std::size_t size, std::size_t piece,
                                 std::size_t room) {
    using interfaces::detail::GzipInflater;
    GzipVerdict v;
    GzipInflater inflater;
    std::vector<unsigned char> buf(room);
    for (std::size_t at = 0;;) {
        const std::size_t n = std::min(piece, size - at);
        const bool finish = at + n == size;
        std::size_t consumed = 0, produced = 0;
        const auto result =
            inflater.decode(in + at, n, consumed, buf.data(), room, produced, finish);
        v.out.insert(v.out.end(), buf.data(), buf.data() + produced);
        at += consumed;
        if (result == GzipInflater::Result::Error)
            return GzipVerdict{};
        if (result == GzipInflater::Result::End && at == size) {
            v.taken = true;
            return v;
        }
        if (finish && at == size && consumed == 0 && produced == 0)
            return GzipVerdict{}; // the member ends early
    }
}

} // namespace ravktest
