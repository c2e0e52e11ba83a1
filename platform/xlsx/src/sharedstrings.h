// Texts of a workbook: the shared-string table and rich or inline texts.
#pragma once

#include "xmlpart.h"

#include <string>
#include <vector>

namespace xlsx::detail {

// The text of a string item (<si> or <is>, the reader on its start): its
// runs joined, phonetic hints left out, _xHHHH_ escapes decoded.
std::string readStringItem(XmlPart &part, QLatin1String element);

// The shared-string table of a sharedStrings part; Error when it holds
// more than `cap` strings.
std::vector<std::string> readSharedStrings(const std::string &xml, const std::string &where,
                                           std::size_t cap);

} // namespace xlsx::detail
