/*
 * Reads a file-context expression back into the one path it matches, or nothing when it could
 * match more than one, and prints a path on one line. literalPath first strips a trailing "/.*" as
 * the folder mark. It then walks the rest byte by byte: it refuses metacharacters and letter or
 * digit escapes, and decodes byte and control escapes into the path. shown is independent of it
 * and only rewrites control bytes.
 */
#include "fcexpression.h"

#include <cstdio>

namespace fcexpression {
namespace {

// Gives 0 to 15 for a hex digit, else -1, so the \x loop stops at the first byte that is not one.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII only: the reading must not change with the process's locale.
bool isLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The control byte that PCRE2 reads for a backslash and `c`, or -1.
int controlEscape(char c) {
    static const std::pair<char, char> escapes[] = {{'a', '\a'}, {'e', '\x1b'}, {'f', '\f'},
                                                    {'n', '\n'}, {'r', '\r'},   {'t', '\t'}};
    for (const auto &[letter, byte] : escapes)
        if (c == letter)
            return byte;
    return -1;
}

} // namespace

std::optional<Literal> literalPath(const std::string &expression) {
    static const std::string meta = ".+*?()[]{}|^$";
    Literal literal;
    std::string body = expression;
    // The suffix is removed before the walk, so its dot and star are not refused as
    // metacharacters. For example, "/opt/acme/.*" gives the path "/opt/acme" with folder set.
    if (body.size() >= 3 && body.compare(body.size() - 3, 3, "/.*") == 0) {
        literal.folder = true;
        body.resize(body.size() - 3);
    }
    std::string &path = literal.path;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '\\') {
            if (meta.find(c) != std::string::npos)
                return std::nullopt;
            path += c;
            continue;
        }
        // A backslash as the last byte escapes nothing and is refused.
        if (i + 1 >= body.size())
            return std::nullopt;
        const char next = body[++i];
        if (next == 'x') {
            int byte = 0, digits = 0;
            // At most two digits are taken: "\x414" reads as byte 0x41 followed by a plain '4',
            // giving "A4".
            for (; digits < 2 && i + 1 < body.size() && hexDigit(body[i + 1]) >= 0; ++digits)
                byte = byte * 16 + hexDigit(body[++i]);
            // "\x" alone is NUL, which no path holds.
            if (digits == 0 || byte == 0)
                return std::nullopt;
            path += static_cast<char>(byte);
        } else if (controlEscape(next) >= 0) {
            path += static_cast<char>(controlEscape(next));
        } else if (isLetterOrDigit(next)) {
            return std::nullopt;
        } else {
            path += next;
        }
    }
    // The expression "/.*" leaves an empty body, which names the root folder.
    if (literal.folder && path.empty())
        path = "/";
    return literal;
}

std::string shown(const std::string &path) {
    std::string out;
    for (unsigned char c : path) {
        // Bytes from 0x80 up pass through unchanged. hex holds the four characters of "\xNN" plus
        // the terminating NUL.
        if (c < 0x20 || c == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace fcexpression
