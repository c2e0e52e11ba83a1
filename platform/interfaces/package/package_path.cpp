#include "package_path.h"
#include "package_refusal.h"
#include "package_text.h"

namespace interfaces::detail {

namespace {

[[noreturn]] void refuseEntry(std::string_view raw, const char *why) {
    throw PackageRefused("entry " + quote(raw) + " " + why);
}

} // namespace

std::string absolutePackagePath(std::string_view raw, bool folder) {
    if (raw.size() > kMaxPackagePathBytes)
        refuseEntry(raw, "is longer than 4096 bytes");
    if (hasControl(raw))
        refuseEntry(raw, "holds a control character");
    if (!validUtf8(raw))
        refuseEntry(raw, "is not UTF-8");
    if (raw.empty())
        refuseEntry(raw, "has no name");
    if (const std::string_view base = raw.substr(raw.rfind('/') + 1);
        !folder && (base.empty() || base == "."))
        refuseEntry(raw, "is no folder, but its name ends as a folder's does ('/', '/.', or none)");
    if (raw != "." && raw.substr(raw.rfind('/') + 1) == ".")
        refuseEntry(raw, "ends in '/.', which names no folder of its own");
    std::string out;
    out.reserve(raw.size() + 1);
    std::size_t start = 0;
    while (start <= raw.size()) {
        std::size_t end = raw.find('/', start);
        if (end == std::string_view::npos)
            end = raw.size();
        const std::string_view segment = raw.substr(start, end - start);
        if (segment == "..")
            refuseEntry(raw, "leaves the package root");
        if (!segment.empty() && segment != ".") {
            out += '/';
            out += segment;
        }
        start = end + 1;
    }
    if (out.empty())
        out = "/";
    return out;
}

} // namespace interfaces::detail
