/*
 * Writes UTF-8 text to a file in another encoding through iconv: the constructor opens the
 * converter and truncates the file, each write converts through the one shared conversion state,
 * and close flushes that state and closes the file. Close must be called last, or a final shift
 * sequence is not written.
 */
#include "encodedfile.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

EncodedFile::EncodedFile(const std::string &path, const std::string &encoding)
    : path_(path), cd_(iconv_open(encoding.c_str(), "UTF-8")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
        throw std::invalid_argument("unknown encoding: " + encoding);
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        // errno is saved before iconv_close can change it; the destructor will not run after a
        // throw, so the converter is closed here.
        const int err = errno;
        iconv_close(cd_);
        throw std::system_error(err, std::generic_category(), "cannot open " + path);
    }
}

EncodedFile::~EncodedFile() {
    iconv_close(cd_);
}

void EncodedFile::put(const char *data, std::size_t size) {
    out_.write(data, static_cast<std::streamsize>(size));
    if (!out_)
        throw std::system_error(EIO, std::generic_category(), "cannot write " + path_);
}

// One conversion pass; `in` null flushes the shift state. The state is kept
// across calls so that a byte-order mark or shift sequence comes only once.
void EncodedFile::convert(char **in, std::size_t *inleft) {
    char buf[4096];
    for (;;) {
        char *outp = buf;
        std::size_t outleft = sizeof buf;
        const std::size_t rc = iconv(cd_, in, inleft, &outp, &outleft);
        // Read before put, whose writes can change errno.
        const int err = errno;
        put(buf, sizeof buf - outleft);
        if (rc != static_cast<std::size_t>(-1))
            return;
        // E2BIG only means the buffer filled; other errors mean the text has no form in the target
        // encoding.
        if (err == E2BIG)
            continue;
        throw std::range_error("text cannot be written in the encoding of " + path_);
    }
}

void EncodedFile::write(const std::string &text) {
    // iconv takes a non-const char pointer, so a copy is handed to it.
    std::string copy = text;
    char *in = copy.data();
    std::size_t inleft = copy.size();
    convert(&in, &inleft);
}

void EncodedFile::close() {
    convert(nullptr, nullptr);
    out_.close();
    if (!out_)
        throw std::system_error(EIO, std::generic_category(), "cannot close " + path_);
}
