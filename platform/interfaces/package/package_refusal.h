// Why a package is refused.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace interfaces::detail {

// A package that must not be read, with the reason as a short text that
// names the part and what is wrong with it ("data.tar.xz: entry
// '../../etc/evil' leaves the package root"). The readers throw it where
// they find the fault; ravk_get_software_list records the reason and gives
// no result.
class PackageRefused : public std::runtime_error {
public:
    explicit PackageRefused(const std::string &why) : std::runtime_error(why) {}
};

// Runs `read`; a refusal from inside gets "`part`: " in front of its reason.
template <class Read> auto withinPart(std::string_view part, Read &&read) -> decltype(read()) {
    try {
        return read();
    } catch (const PackageRefused &inner) {
        throw PackageRefused(std::string(part) + ": " + inner.what());
    }
}

} // namespace interfaces::detail
