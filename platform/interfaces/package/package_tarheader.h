// The fields of a tar header record that the tar reader reads as numbers or
// by which it finds the next header. libarchive reads numbers leniently, up
// to the first byte that is no digit ("0000755x" as 0755, a size of
// "00000000009" or one that starts with a NUL as 0, so that the file's data
// is read as the next header), and takes a few fields by rules of its own.
// GNU tar and dpkg refuse such fields; each header record is held to what
// both of them read alike, the stricter where they differ.
#pragma once

#include <cstdint>
#include <string>

namespace interfaces::detail {

// Why the header record `record` (512 bytes, not the zero record that ends
// the archive) is not read as GNU tar and dpkg read it; "" when it is.
// Sound are:
// - mode, uid, gid, size, mtime and, for a device, devmajor and devminor:
//   an octal number (blanks, digits 0 to 7, then only NULs and blanks; no
//   digits stand for 0 when a NUL follows the blanks) or a base-256 number
//   (a first byte of 0x80, or 0xff for a negative one), within the range
//   both read the field in (uid and gid 0 to 2^32 - 1, size 0 to 2^63 - 1,
//   mtime any 64-bit time, a device number -2^31 to 2^31 - 1); the
//   checksum octal only (its value is the tar reader's to check);
// - a type that dpkg unpacks (NUL and '0' to '6'), or an extension header
//   in front of an entry that dpkg or tar reads (isExtensionType);
// - no size on a symbolic link, device or FIFO (GNU tar reads that many
//   bytes of data after it, libarchive and dpkg none) or hard link
//   (libarchive reads its data in a pax archive, GNU tar and dpkg none);
// - no old GNU sparse file (type 'S', or a GNU header whose sparse map is
//   filled in): libarchive reads its map in places and by rules GNU tar
//   does not, and dpkg refuses it.
std::string tarHeaderFault(const unsigned char *record);

// Why the size `size` that a pax extended header gives the entry of the
// header record `record` is not read alike by tar readers: as for the
// size in the record itself; "" when it is.
std::string paxSizeFault(const unsigned char *record, std::uint64_t size);

// Why dpkg cannot install a package whose data.tar holds the pax header
// record `pax` ('x' or 'g'): dpkg's unpacker refuses every one. Names the
// entry whose own header record `entry` is, the one the pax header stands
// in front of, or the pax header itself where `entry` is null; says what
// to rebuild the package with.
std::string paxHeaderRefusal(const unsigned char *pax, const unsigned char *entry);

// Whether `type` is that of a pax header: extended ('x') or global ('g').
bool isPaxType(unsigned char type);

// Whether a header record of type `type` is an extension header that the
// check walks in front of an entry: a pax extended header ('x', which tar
// reads and dpkg-deb lists so) or a GNU long name or link name ('L', 'K').
bool isExtensionType(unsigned char type);

// The size that a header record without fault states.
std::uint64_t tarHeaderSize(const unsigned char *record);

} // namespace interfaces::detail
