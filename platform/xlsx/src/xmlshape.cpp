/*
 * Scans a part's raw bytes before any parser touches them, and throws an Error with a line number
 * when the input is outside what the reader accepts. It refuses NUL bytes and any declared
 * encoding other than UTF-8. It then hops from '<' to '<' with memchr, skipping comments, CDATA
 * sections, processing instructions and DTDs, and readTag measures each tag without parsing it.
 * Along the way it enforces the caps on text between tags, tag length, attribute count, namespace
 * declarations in scope and nesting depth. It does not check well-formedness; the parser does that
 * later.
 */
#include "xmlshape.h"

#include "parts.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace xlsx::detail {
namespace {

// The four whitespace characters of XML.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsWith(const char *p, const char *end, std::string_view s) {
    return static_cast<std::size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// Just past the first `s` at or after p; end when there is none.
const char *after(const char *p, const char *end, std::string_view s) {
    const char *found = std::search(p, end, s.begin(), s.end());
    return found == end ? end : found + s.size();
}

// Just past the comment, CDATA section, processing instruction or DTD (which
// the parser refuses) that starts at p; null when none does. They belong to
// the stretch between two tags.
const char *pastUnparsed(const char *p, const char *end) {
    // Order matters: "<!--" and "<![CDATA[" are tried before the plain "<!", so a '>' inside a
    // comment or CDATA section does not end it early. A construct that is never closed runs to the
    // end.
    static constexpr std::string_view kEnds[][2] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    for (const auto &[start, close] : kEnds)
        if (startsWith(p, end, start))
            return after(p + start.size(), end, close);
    return nullptr;
}

// The encoding named by the pseudo-attributes of an XML declaration that
// start at p; empty when it names none.
std::string_view declaredEncoding(const char *p, const char *end) {
    // Walks name="value" pairs. For ` version="1.0" encoding="UTF-8"?>` it skips version and
    // returns UTF-8. Reaching "?>" or any malformed pair returns empty.
    for (;;) {
        while (p < end && isSpace(*p))
            ++p;
        const char *name = p;
        while (p < end && *p != '=' && *p != '?' && !isSpace(*p))
            ++p;
        const std::string_view key(name, static_cast<std::size_t>(p - name));
        while (p < end && isSpace(*p))
            ++p;
        if (p == end || *p != '=')
            return {};
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end || (*p != '"' && *p != '\''))
            return {};
        const char quote = *p;
        const char *value = ++p;
        p = std::find(p, end, quote);
        if (p == end)
            return {};
        if (key == "encoding")
            return {value, static_cast<std::size_t>(p - value)};
        ++p;
    }
}

bool isUtf8(std::string_view encoding) {
    constexpr std::string_view utf8 = "utf-8";
    // Folds only ASCII capitals, so "UTF-8" and "Utf-8" match but "UTF8" does not.
    return encoding.size() == utf8.size() &&
           std::equal(encoding.begin(), encoding.end(), utf8.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
}

// A start or end tag from its '<': where it ends (past its '>') and what it
// holds. Every attribute has one quoted value, so quotes count attributes;
// an attribute whose name begins "xmlns" declares a namespace.
struct Tag {
    const char *end;
    bool closing = false;
    bool empty = false;
    int attributes = 0;
    int declarations = 0;
};

Tag readTag(const char *p, const char *end) {
    // end stays at the buffer's end when no '>' closes the tag, so the tag-length check catches
    // it.
    Tag tag{end};
    tag.closing = p + 1 < end && p[1] == '/';
    char quote = 0;
    bool afterSpace = false;
    for (const char *q = p + 1; q < end; ++q) {
        const char c = *q;
        if (quote) {
            // Inside a quoted value everything, including '>', is skipped until the same quote
            // character closes it.
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '>') {
            tag.end = q + 1;
            // q[-1] is safe here because q starts one past the '<'.
            tag.empty = q[-1] == '/';
            break;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            ++tag.attributes;
        } else if (afterSpace && startsWith(q, end, "xmlns") && q + 5 < end &&
                   (q[5] == '=' || q[5] == ':' || isSpace(q[5]))) {
            ++tag.declarations;
        }
        afterSpace = isSpace(c);
    }
    return tag;
}

} // namespace

void checkShape(const std::string &xml, const std::string &where, const Limits &limits) {
    const char *const begin = xml.data();
    const char *const end = begin + xml.size();
    const auto fail = [&](const char *at, const std::string &what) {
        throw Error(where + ": " + what + " (line " +
                    std::to_string(1 + std::count(begin, at, '\n')) + ")");
    };
    // Refused because UTF-16 text puts a NUL beside every ASCII character.
    if (const void *nul = std::memchr(begin, 0, xml.size()))
        fail(static_cast<const char *>(nul), "a NUL byte: workbook parts are read in UTF-8 only");
    const char *start = startsWith(begin, end, "\xEF\xBB\xBF") ? begin + 3 : begin;
    // Only a declaration written as "<?xml" plus whitespace is read for its encoding; a part
    // without one passes.
    if (startsWith(start, end, "<?xml") && start + 5 < end && isSpace(start[5])) {
        const std::string_view encoding = declaredEncoding(start + 5, end);
        if (!encoding.empty() && !isUtf8(encoding))
            fail(start, "the encoding " + std::string(encoding) +
                            ": workbook parts are read in UTF-8 only");
    }

    const auto piece = mib(limits.pieceBytes);
    // declared[d] holds the namespace declarations of the open element at depth d; slot 0 is never
    // used.
    std::vector<int> declared(static_cast<std::size_t>(limits.depth) + 1);
    int depth = 0;
    int inScope = 0;
    const char *between = begin; // where the stretch between two tags began
    for (const char *p = begin;;) {
        p = static_cast<const char *>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!p)
            p = end;
        // Skipped constructs do not reset between, so their bytes count toward the text between
        // the surrounding tags.
        if (const char *skipped = pastUnparsed(p, end)) {
            p = skipped;
            continue;
        }
        // Also checked when p reaches the end, so trailing text is capped too.
        if (static_cast<std::size_t>(p - between) > limits.pieceBytes)
            fail(between, "more than " + piece + " of text between two tags");
        if (p == end)
            return;
        const Tag tag = readTag(p, end);
        if (static_cast<std::size_t>(tag.end - p) > limits.pieceBytes)
            fail(p, "a tag of more than " + piece);
        if (tag.closing) {
            // An end tag with nothing open is ignored here; the parser rejects it later.
            if (depth > 0)
                inScope -= declared[static_cast<std::size_t>(depth--)];
        } else {
            if (tag.attributes > limits.attributes)
                fail(p, "an element with more than " + std::to_string(limits.attributes) +
                            " attributes");
            if (inScope + tag.declarations > limits.namespaces)
                fail(p, "more than " + std::to_string(limits.namespaces) +
                            " namespace declarations in scope");
            // At the maximum depth, any further start tag fails, including an empty one.
            if (depth == limits.depth)
                fail(p, "elements nested more than " + std::to_string(limits.depth) + " deep");
            // An empty element opens nothing, so its declarations are checked against the cap but
            // never stay in scope.
            if (!tag.empty) {
                declared[static_cast<std::size_t>(++depth)] = tag.declarations;
                inScope += tag.declarations;
            }
        }
        between = p = tag.end;
    }
}

} // namespace xlsx::detail
