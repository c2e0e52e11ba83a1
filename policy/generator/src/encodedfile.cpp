#include "encodedfile.h"

#include "workdir.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

EncodedFile::EncodedFile(const std::string &path, const std::string &encoding)
    : path_(path), cd_(iconv_open(encoding.c_str(), "UTF-8")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
        throw std::invalid_argument("unknown encoding: " + encoding);
    try {
        fd_ = workdir::createPrivateFile(path);
    } catch (...) {
        iconv_close(cd_);
        throw;
    }
}

EncodedFile::~EncodedFile() {
    if (fd_ >= 0)
        ::close(fd_);
    iconv_close(cd_);
}

void EncodedFile::put(const char *data, std::size_t size) {
    if (fd_ < 0)
        throw std::logic_error("write after close: " + path_);
    workdir::writeAll(fd_, data, size, path_);
}

// One conversion pass into `out`; `in` null ends the shift state. The state
// is kept across calls so that a byte-order mark or shift sequence comes only
// once.
void EncodedFile::convert(char **in, std::size_t *inleft, std::string &out) {
    char buf[4096];
    for (;;) {
        char *outp = buf;
        std::size_t outleft = sizeof buf;
        const std::size_t rc = iconv(cd_, in, inleft, &outp, &outleft);
        const int err = errno;
        out.append(buf, sizeof buf - outleft);
        if (rc != static_cast<std::size_t>(-1))
            return;
        if (err != E2BIG)
            throw std::range_error("text cannot be written in the encoding of " + path_);
    }
}

// A piece goes into the file whole or not at all.
void EncodedFile::write(const std::string &text) {
    std::string copy = text;
    char *in = copy.data();
    std::size_t inleft = copy.size();
    std::string encoded;
    convert(&in, &inleft, encoded);
    put(encoded.data(), encoded.size());
}

void EncodedFile::close() {
    std::string reset;
    convert(nullptr, nullptr, reset);
    put(reset.data(), reset.size());
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot close " + path_);
}
