// The numbers of a pax extended header ("size=12", "mtime=1700000000.5"),
// checked in control.tar, which dpkg extracts with tar; in data.tar every
// pax header is refused (package_paxcheck.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace interfaces::detail {

// Why the records of the pax extended header `body` (as the tar reader
// takes it: up to its first NUL) give a number that is none, "" when every
// number is sound. A tar reader takes "size=12abc" for 12 and "size=" for
// 0, so the header that follows would be taken for file data and the entry
// after it would be lost from the listing. Sound are: for size, uid, gid,
// the GNU sparse fields and the star fields of devices, links and sizes,
// decimal digits within the field's range; for mtime, atime, ctime and
// LIBARCHIVE.creationtime, digits with an optional '.' and digits after it
// (1700000000.123456789); for GNU.sparse.map, pairs of such whole numbers
// separated by commas. Empty values, signs, blanks and overflows are none.
// Records the tar reader itself refuses as malformed are left to it.
// `size` receives the size the header gives the entry, when it gives one.
std::string paxNumberFault(std::string_view body, std::optional<std::uint64_t> &size);

} // namespace interfaces::detail
