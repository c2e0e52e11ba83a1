// Texts of a workbook: the shared-string table and rich or inline texts.
#pragma once

#include "xmlpart.h"

#include <string>

namespace xlsx::detail {

// The text of a string item (<si> or <is>, the reader on its start): its
// runs joined, phonetic hints left out, _xHHHH_ escapes decoded. Fails when
// it holds more than `budget` has left; spends nothing.
std::string readStringItem(XmlPart &part, QLatin1String element, const TextBudget &budget);

// A text as a cell value: null when empty.
ravk::Value textValue(std::string s);

// The shared-string table of a sharedStrings part; Error when it holds more
// strings or more text than `limits` allow.
SharedStrings readSharedStrings(const std::string &xml, const std::string &where,
                                const Limits &limits);

} // namespace xlsx::detail
