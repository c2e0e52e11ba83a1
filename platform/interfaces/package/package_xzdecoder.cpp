#include "package_xzdecoder.h"

namespace interfaces::detail {

namespace {

thread_local std::unique_ptr<lzma_stream, XzDecoder::End> kept;

} // namespace

void XzDecoder::End::operator()(lzma_stream *s) const {
    lzma_end(s);
    delete s;
}

XzDecoder::XzDecoder()
    : stream_(kept ? std::move(kept)
                   : std::unique_ptr<lzma_stream, End>(new lzma_stream(LZMA_STREAM_INIT))) {}

// A second decoder alive on the thread at the same time ends with its owner.
XzDecoder::~XzDecoder() {
    if (!kept)
        kept = std::move(stream_);
}

} // namespace interfaces::detail
