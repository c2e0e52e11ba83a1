// The read callback through which a libarchive reader takes data from a
// stream of ours (MemberStream, BlockTarStream): a failure's cause goes to
// the reader as its error text (tarFailure). No exception may cross
// libarchive's C frames.
#pragma once

#include <archive.h>

#include <cerrno>

namespace interfaces::detail {

template <class Stream> la_ssize_t readStreamCallback(archive *a, void *client, const void **data) {
    auto *stream = static_cast<Stream *>(client);
    try {
        const ssize_t n = stream->read(data);
        if (n < 0)
            archive_set_error(a, EIO, "%s", stream->failure().c_str());
        return n;
    } catch (...) {
        archive_set_error(a, ENOMEM, "out of memory while decompressing");
        return -1;
    }
}

} // namespace interfaces::detail
