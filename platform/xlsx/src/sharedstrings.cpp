#include "sharedstrings.h"

namespace xlsx::detail {
namespace {

int hexValue(QChar ch) {
    const ushort u = ch.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The code of the escape _xHHHH_ at s[i], or -1 when there is none.
int escapeAt(const QString &s, int i) {
    if (i + 6 >= s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_')
        return -1;
    int code = 0;
    for (int k = 2; k < 6; ++k) {
        const int h = hexValue(s[i + k]);
        if (h < 0)
            return -1;
        code = code * 16 + h;
    }
    return code;
}

// Excel writes characters that XML cannot carry (a carriage return, control
// characters) as _xHHHH_, and a literal "_x" sequence as _x005F_x. A
// character beyond the first plane comes as the escapes of both halves of
// its UTF-16 pair. A NUL, or half a pair, is no character of any text: it
// would end up as a NUL or "?" in the catalogue, so the part is refused.
QString unescape(const QString &s, const XmlPart &part) {
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const int code = escapeAt(s, i);
        if (code < 0) {
            out += s[i];
            continue;
        }
        const QString escape = s.mid(i, 7);
        if (code == 0)
            part.fail("a text holds " + toStd(escape) + ", a NUL character");
        const int low = escapeAt(s, i + 7);
        if (QChar::isHighSurrogate(code) && low >= 0 && QChar::isLowSurrogate(low)) {
            out += QChar(static_cast<ushort>(code));
            out += QChar(static_cast<ushort>(low));
            i += 13;
            continue;
        }
        if (QChar::isSurrogate(code))
            part.fail("a text holds " + toStd(escape) +
                      ", half of a UTF-16 pair without the other half");
        out += QChar(static_cast<ushort>(code));
        i += 6;
    }
    return out;
}

} // namespace

std::string readStringItem(XmlPart &part, QLatin1String element) {
    QString text;
    while (part.next() && !part.isEnd(element)) {
        if (part.isStart(QLatin1String("t")))
            text += part.elementText();
        else if (part.isStart(QLatin1String("rPh")))
            part.skipElement();
    }
    return toStd(unescape(text, part));
}

std::vector<std::string> readSharedStrings(const std::string &xml, const std::string &where,
                                           std::size_t cap) {
    XmlPart part(xml, where);
    std::vector<std::string> strings;
    while (part.next())
        if (part.isStart(QLatin1String("si"))) {
            if (strings.size() == cap)
                part.fail("more than " + std::to_string(cap) + " shared strings");
            strings.push_back(readStringItem(part, QLatin1String("si")));
        }
    return strings;
}

} // namespace xlsx::detail
