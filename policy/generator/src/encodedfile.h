// A text file written in a named character encoding (glibc iconv). Texts are
// given in UTF-8; an unknown encoding name or a character the encoding
// cannot represent is an error, never a silent substitute. The file is
// private to its owner (0600) and never opened through a symbolic link.
#pragma once

#include <iconv.h>

#include <string>

class EncodedFile {
public:
    // Creates or empties `path`. Throws std::invalid_argument for an unknown
    // encoding (before the file is touched), std::system_error naming the
    // cause when the file cannot be opened.
    EncodedFile(const std::string &path, const std::string &encoding);
    ~EncodedFile();
    EncodedFile(const EncodedFile &) = delete;
    EncodedFile &operator=(const EncodedFile &) = delete;

    // Encodes and appends `text`. Throws std::range_error, writing nothing of
    // `text`, when a character of it cannot be encoded.
    void write(const std::string &text);

    // Ends the encoding's shift state and closes; throws when the data cannot
    // be written out.
    void close();

private:
    void put(const char *data, std::size_t size);
    void convert(char **in, std::size_t *inleft, std::string &out);

    std::string path_;
    iconv_t cd_;
    int fd_ = -1;
};
