#include "package_path.h"
#include "package_text.h"

namespace interfaces::detail {

std::optional<std::string> absolutePackagePath(std::string_view raw) {
    if (raw.size() > kMaxPackagePathBytes || hasControl(raw) || !validUtf8(raw))
        return std::nullopt;
    std::string out;
    out.reserve(raw.size() + 1);
    std::size_t start = 0;
    while (start <= raw.size()) {
        std::size_t end = raw.find('/', start);
        if (end == std::string_view::npos)
            end = raw.size();
        const std::string_view segment = raw.substr(start, end - start);
        if (segment == "..")
            return std::nullopt;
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
