// The parts of a workbook's zip container, expanded under the caps.
#pragma once

#include "xlsxreader.h"

#include <map>
#include <string>

namespace xlsx::detail {

// Part names are kept in lower case: part names of the format ignore case.
using Parts = std::map<std::string, std::string>;

// Where the zip comes from: a file path, or bytes in memory.
struct ZipSource {
    const std::string *path = nullptr;
    const std::string *data = nullptr;
};

// Expands every XML part (names ending in ".xml" or ".rels") of the zip;
// other entries are skipped unread. Error when the zip holds more entries
// than the cap, or its parts expand beyond the caps. `label` names the
// workbook in errors.
Parts readXmlParts(const ZipSource &source, const std::string &label, const Limits &limits);

// A byte count in whole MiB, for messages.
std::string mib(std::size_t bytes);

// Lower-case form of an ASCII part name.
std::string lowerName(std::string name);

} // namespace xlsx::detail
