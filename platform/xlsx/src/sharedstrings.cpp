#include "sharedstrings.h"

namespace xlsx::detail {
namespace {

int hexValue(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// The code of the escape _xHHHH_ at s[i], or -1 when there is none.
int escapeAt(const std::string &s, std::size_t i) {
    if (i + 6 >= s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_')
        return -1;
    int code = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const int h = hexValue(s[i + k]);
        if (h < 0)
            return -1;
        code = code * 16 + h;
    }
    return code;
}

bool isHighSurrogate(int code) {
    return code >= 0xD800 && code <= 0xDBFF;
}
bool isLowSurrogate(int code) {
    return code >= 0xDC00 && code <= 0xDFFF;
}

// Writes `code` in UTF-8 at s[at], advancing `at`.
void putUtf8(std::string &s, std::size_t &at, char32_t code) {
    const auto put = [&](char32_t byte) { s[at++] = static_cast<char>(byte); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

// Excel writes characters that XML cannot carry (a carriage return, control
// characters) as _xHHHH_, and a literal "_x" sequence as _x005F_x. A
// character beyond the first plane comes as the escapes of both halves of
// its UTF-16 pair. A NUL, or half a pair, is no character of any text: it
// would end up as a NUL or "?" in the catalogue, so the part is refused.
// Decoded in place: a character never takes more bytes than its escape.
void unescape(std::string &s, const XmlPart &part) {
    if (s.find("_x") == std::string::npos)
        return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const int code = escapeAt(s, i);
        if (code < 0) {
            s[out++] = s[i];
            continue;
        }
        if (code == 0)
            part.fail("a text holds " + s.substr(i, 7) + ", a NUL character");
        const int low = escapeAt(s, i + 7);
        if (isHighSurrogate(code) && isLowSurrogate(low)) {
            putUtf8(s, out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
            i += 13;
            continue;
        }
        if (isHighSurrogate(code) || isLowSurrogate(code))
            part.fail("a text holds " + s.substr(i, 7) +
                      ", half of a UTF-16 pair without the other half");
        putUtf8(s, out, static_cast<char32_t>(code));
        i += 6;
    }
    s.resize(out);
}

} // namespace

std::string readStringItem(XmlPart &part, QLatin1String element, const TextBudget &budget) {
    std::string text;
    while (part.next() && !part.isEnd(element)) {
        if (part.isStart(QLatin1String("t"))) {
            if (!part.appendText(text, budget.left()))
                budget.exceeded(part);
        } else if (part.isStart(QLatin1String("rPh"))) {
            part.skipElement();
        }
    }
    unescape(text, part);
    return text;
}

ravk::Value textValue(std::string s) {
    return s.empty() ? ravk::Value() : ravk::Value(std::move(s));
}

SharedStrings readSharedStrings(const std::string &xml, const std::string &where,
                                const Limits &limits) {
    XmlPart part(xml, where, limits);
    TextBudget text(limits.textBytes, "the shared strings hold");
    auto strings = std::make_shared<std::vector<ravk::Value>>();
    while (part.next())
        if (part.isStart(QLatin1String("si"))) {
            if (strings->size() == limits.sharedStrings)
                part.fail("more than " + std::to_string(limits.sharedStrings) + " shared strings");
            std::string s = readStringItem(part, QLatin1String("si"), text);
            text.spend(s.size(), part);
            strings->push_back(textValue(std::move(s)));
        }
    return strings;
}

} // namespace xlsx::detail
