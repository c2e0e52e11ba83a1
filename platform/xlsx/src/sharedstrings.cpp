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

// Excel writes characters that XML cannot carry (a carriage return, control
// characters) as _xHHHH_, and a literal "_x" sequence as _x005F_x.
QString unescape(const QString &s) {
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int h = hexValue(s[i + k]);
                hex = h >= 0;
                code = code * 16 + h;
            }
            if (hex) {
                out += QChar(static_cast<ushort>(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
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
    return toStd(unescape(text));
}

std::vector<std::string> readSharedStrings(const std::string &xml, const std::string &where) {
    XmlPart part(xml, where);
    std::vector<std::string> strings;
    while (part.next())
        if (part.isStart(QLatin1String("si")))
            strings.push_back(readStringItem(part, QLatin1String("si")));
    return strings;
}

} // namespace xlsx::detail
