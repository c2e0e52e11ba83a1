// The paths of the sensitive resources that the catalogue (MGZYFILE) names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace interfaces::detail {

// The resource file name (row item 1) of every row of every platform, each
// without a final "/". No result when the catalogue cannot be read, nests
// too deep or is not a JSON object of row lists; the cause is then written
// to the log. A row that names no absolute path (not a list, or item 1 not a
// text starting with "/") names no file and is passed over.
std::optional<std::vector<std::string>> sensitiveResourcePaths();

} // namespace interfaces::detail
