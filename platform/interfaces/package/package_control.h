// The fields of a Debian control file that the package map needs.
#pragma once

#include <string>
#include <string_view>

namespace interfaces::detail {

struct ControlFields {
    std::string package;
    std::string version;     // as written, epoch included
    std::string description; // first line (the synopsis)
    std::string source;
};

// Reads the first paragraph of a control file ("Field: value" lines, with
// continuation lines that start with a blank or tab; field names in any
// case). Throws PackageRefused when a line is neither, when Package or
// Version is missing or given twice.
ControlFields parseControl(std::string_view text);

} // namespace interfaces::detail
