/*
 * Parses the first paragraph of a Debian control file one line at a time, trimming blanks, tabs
 * and carriage returns. It keeps Package, Version, Source and Description and reads past any other
 * field. A malformed line, or a missing or repeated Package or Version, throws PackageRefused.
 */
#include "package_control.h"
#include "package_refusal.h"

#include <strings.h>

namespace interfaces::detail {

namespace {

// A line of only blanks gives the empty view, so find_last_not_of runs only when a non-blank
// character exists.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Compares names without regard to case; the length check stops "Pack" from matching "Package" on
// its prefix alone.
bool sameName(std::string_view a, const char *b) {
    return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

} // namespace

ControlFields parseControl(std::string_view text) {
    ControlFields fields;
    bool havePackage = false, haveVersion = false, inParagraph = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // On a last line without a newline this goes past text.size(), which ends the loop.
        start = end + 1;
        if (trimmed(line).empty()) {
            if (inParagraph)
                break; // only the first paragraph describes the package
            continue;
        }
        if (line.front() == ' ' || line.front() == '\t') {
            if (!inParagraph)
                throw PackageRefused("a continuation line comes before the first field");
            continue; // continuation: only first lines are used
        }
        const std::size_t colon = line.find(':');
        // A colon at position 0 means a line such as ": x", which has an empty field name.
        if (colon == std::string_view::npos || colon == 0)
            throw PackageRefused("a line is neither a field nor a continuation");
        inParagraph = true;
        const std::string_view name = line.substr(0, colon);
        const std::string value(trimmed(line.substr(colon + 1)));
        // Only Package and Version are refused when repeated, while a later Source or Description
        // replaces the earlier one. Source keeps the text up to its first blank, so "foo (1.2)"
        // gives "foo".
        if (sameName(name, "Package")) {
            if (havePackage)
                throw PackageRefused("Package is given twice");
            havePackage = true;
            fields.package = value;
        } else if (sameName(name, "Version")) {
            if (haveVersion)
                throw PackageRefused("Version is given twice");
            haveVersion = true;
            fields.version = value;
        } else if (sameName(name, "Source"))
            fields.source = value.substr(0, value.find(' '));
        else if (sameName(name, "Description"))
            fields.description = value;
    }
    // When both fields are missing, the message names Package.
    if (!havePackage || !haveVersion)
        throw PackageRefused(havePackage ? "there is no Version field"
                                         : "there is no Package field");
    return fields;
}

} // namespace interfaces::detail
