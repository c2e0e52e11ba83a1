/*
 * Checks and reshapes package text. sequenceLength says whether a well-formed UTF-8 sequence
 * starts at a given byte. The public functions walk their input with it, stepping over a whole
 * sequence or, where none starts, over one byte. validUtf8 and hasControl only test;
 * selinuxSafeName, summaryLine and quote rewrite, each handling a malformed byte on its own.
 */
#include "package_text.h"

#include <cstddef>

namespace interfaces::detail {

namespace {

constexpr std::size_t kMaxFieldBytes = 255;
constexpr std::size_t kMaxSummaryBytes = 200;
constexpr std::size_t kMaxQuotedBytes = 160;

// Length of the well-formed UTF-8 sequence starting at s[i], 0 when there
// is none.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    std::size_t n;
    // The lead byte narrows only the second byte's range; E0 80 80 fails because 0x80 is below
    // 0xa0, while later bytes need just 0x80 to 0xbf.
    unsigned char lo = 0x80, hi = 0xbf; // allowed range of the second byte
    if (c >= 0xc2 && c <= 0xdf)
        n = 2;
    else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0)
            lo = 0xa0; // overlong
        if (c == 0xed)
            hi = 0x9f; // surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0)
            lo = 0x90; // overlong
        if (c == 0xf4)
            hi = 0x8f; // above U+10FFFF
    } else
        return 0;
    // The length is checked before any continuation byte is read, so a lead byte at the end of `s`
    // gives 0 without reading past it.
    if (i + n > s.size() || byte(i + 1) < lo || byte(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf)
            return 0;
    return n;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

} // namespace

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

bool hasControl(std::string_view s) {
    for (unsigned char c : s)
        if (isControl(c))
            return true;
    return false;
}

bool acceptablePackageField(std::string_view s) {
    if (s.empty() || s.size() > kMaxFieldBytes || hasControl(s) || !validUtf8(s))
        return false;
    return s.find('/') == std::string_view::npos && s.find(' ') == std::string_view::npos &&
           s.find("..") == std::string_view::npos;
}

std::string selinuxSafeName(std::string_view packageName) {
    std::string out;
    for (std::size_t i = 0; i < packageName.size();) {
        const unsigned char c = packageName[i];
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // One "_" stands for a whole sequence: "é" (C3 A9) gives a single "_", while each
        // malformed byte gives its own.
        out += keep ? static_cast<char>(c) : '_';
        const std::size_t n = sequenceLength(packageName, i);
        i += n == 0 ? 1 : n;
    }
    return out;
}

std::string summaryLine(std::string_view summary) {
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < summary.size();) {
        const std::size_t n = sequenceLength(summary, i);
        const unsigned char c = summary[i];
        // `blank` is set only once `out` holds something and is written only before the next
        // piece, so leading and trailing blanks never appear.
        if (n == 1 && (isControl(c) || c == ' ')) {
            blank = !out.empty();
            i += 1;
            continue;
        }
        const std::string_view piece = n == 0 ? std::string_view("?") : summary.substr(i, n);
        // The pending blank counts as one byte, and a piece that would pass 200 stops the line
        // before it, so no character is split.
        if (out.size() + blank + piece.size() > kMaxSummaryBytes)
            break;
        if (blank)
            out += ' ';
        blank = false;
        out += piece;
        i += n == 0 ? 1 : n;
    }
    return out;
}

std::string quote(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "'";
    for (std::size_t i = 0; i < s.size();) {
        // The cut counts input bytes, not output, so an escaped byte takes four bytes of output,
        // and a character that starts before 160 is written whole.
        if (i >= kMaxQuotedBytes) {
            out += "...";
            break;
        }
        const std::size_t n = sequenceLength(s, i);
        const unsigned char c = s[i];
        if (n == 0 || (n == 1 && isControl(c))) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            i += 1;
        } else {
            out += s.substr(i, n);
            i += n;
        }
    }
    return out + "'";
}

} // namespace interfaces::detail
