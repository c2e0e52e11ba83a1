// The xz stream decoder of the calling thread. Set up again for the next
// stream, a liblzma decoder keeps its memory, above all its dictionary
// (8 MiB for "xz -6"), which would otherwise be allocated and freed for
// every member: a .deb has two xz members, and the tool reads the same
// package at import, at the input check and at generation. So each thread
// keeps its last decoder, with the memory its last stream needed (at most
// the decoder cap, kMaxXzMemory).
#pragma once

#include <lzma.h>

#include <memory>

namespace interfaces::detail {

class XzDecoder {
public:
    XzDecoder();  // the thread's kept decoder, or a new one
    ~XzDecoder(); // kept for the thread's next stream
    XzDecoder(const XzDecoder &) = delete;
    XzDecoder &operator=(const XzDecoder &) = delete;

    // Not set up for a stream yet: lzma_stream_decoder does that.
    lzma_stream &stream() { return *stream_; }

    struct End {
        void operator()(lzma_stream *s) const;
    };

private:
    std::unique_ptr<lzma_stream, End> stream_;
};

} // namespace interfaces::detail
