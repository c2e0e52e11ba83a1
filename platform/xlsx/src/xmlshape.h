// The shape of a part's XML, checked before the parser sees it: the
// parser's work and memory grow with the nesting, the attributes of one
// element, the namespace declarations in scope and the length of one piece
// of markup or text, so each is held to its cap in one pass over the bytes.
#pragma once

#include "xlsxreader.h"

#include <string>

namespace xlsx::detail {

// Error naming `where` and the line when `xml` exceeds a cap of `limits`,
// holds a NUL byte or declares an encoding other than UTF-8 (the check
// reads the bytes as UTF-8, and a part in UTF-16, UTF-7 or EBCDIC could
// hide its markup from it).
void checkShape(const std::string &xml, const std::string &where, const Limits &limits);

} // namespace xlsx::detail
