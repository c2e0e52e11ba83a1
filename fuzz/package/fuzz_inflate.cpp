// The reader's gzip decoder against zlib's inflate, the installer's, on
// arbitrary bytes: both take the input, with the same bytes out, or both
// refuse it. The first byte picks the size of the pieces the input comes
// in and of the room for output.
#include "gzipverdicts.h"
#include "package_inflate.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using interfaces::detail::GzipInflater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t piece = 1 + (data[0] & 0x0f) * 97;
    const std::size_t room = GzipInflater::kMinOut + (data[0] >> 4) * 4099;
    const auto zlib = ravktest::zlibVerdict(data + 1, size - 1, piece);
    const auto reader = ravktest::readerVerdict(data + 1, size - 1, piece, room);
    if (!(zlib == reader)) {
        std::fprintf(stderr, "zlib %s, the reader %s\n", zlib.taken ? "takes" : "refuses",
                     reader.taken ? (zlib.taken ? "gives other bytes" : "takes") : "refuses");
        std::abort();
    }
    return 0;
}
