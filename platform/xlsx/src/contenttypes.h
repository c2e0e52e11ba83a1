// The content types of a workbook's parts, from its [Content_Types].xml:
// what each part is, whatever a relationship says it is.
#pragma once

#include "parts.h"

#include <map>
#include <string>

namespace xlsx::detail {

class ContentTypes {
public:
    // Reads the [Content_Types].xml part; without one no part has a type.
    ContentTypes(const Parts &parts, const std::string &label, const Limits &limits);

    // The content type of part `name` (a part name as Parts keeps it) in
    // lower case: its Override, else the Default of its extension; empty
    // when it has neither.
    std::string of(const std::string &name) const;

private:
    std::map<std::string, std::string> overrides_; // part name
    std::map<std::string, std::string> defaults_;  // extension
};

} // namespace xlsx::detail
