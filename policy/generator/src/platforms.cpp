/*
 * Holds the settings the .te writer reads for each platform: its makefile key, its package
 * manager's script type (empty when there is none), the interface for its domain transitions, and
 * whether the anti-kill transitions come first. Platform names must match exactly.
 */
#include "platforms.h"

#include <stdexcept>

namespace generator {

const ravk::Value &platforms() {
    // A function-local static, so the table is built once, on the first call.
    static const ravk::Value table = {
        {"Talvane",
         {{"makefile", "TVMAKEFILE"},
          {"script_t", "rpm_script_t"},
          {"domtrans", "rpm_domtrans_pattern"},
          {"antikill_first", true}}},
        {"Pellora",
         {{"makefile", "PLMAKEFILE"},
          {"script_t", ""},
          {"domtrans", "pellora_domtrans_pattern"},
          {"antikill_first", false}}},
        {"Kestrune",
         {{"makefile", "KSMAKEFILE"},
          {"script_t", "dpkg_script_t"},
          {"domtrans", "dpkg_domtrans_pattern"},
          {"antikill_first", false}}},
        {"Kestrune-服务器",
         {{"makefile", "KSMAKEFILE_SERVER"},
          {"script_t", "rpm_script_t"},
          {"domtrans", "rpm_domtrans_pattern"},
          {"antikill_first", false}}},
    };
    return table;
}

const ravk::Value &platformOf(const std::string &sysname) {
    const auto it = platforms().find(sysname);
    // An unknown name throws invalid_argument, and generateTe catches it before the .te file is
    // opened.
    if (it == platforms().end())
        throw std::invalid_argument("no platform named \"" + sysname + "\"");
    return *it;
}

} // namespace generator
