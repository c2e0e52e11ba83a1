// The absolute form of a path found inside a package.
#pragma once

#include <string>
#include <string_view>

namespace interfaces::detail {

// Longest path accepted from a package, in bytes.
constexpr std::size_t kMaxPackagePathBytes = 4096;
// Longest name of one folder or file the system takes (NAME_MAX).
constexpr std::size_t kMaxSystemNameBytes = 255;
// Longest absolute path the system takes, its closing NUL aside (PATH_MAX
// less one).
constexpr std::size_t kMaxSystemPathBytes = 4095;
// Bytes an installer adds to an entry's name while it writes it: dpkg
// writes each entry, folders too, first as "<name>.dpkg-new" (and looks
// for "<name>.dpkg-tmp"), rpm each entry but a folder as "<name>;" and
// eight hex digits.
constexpr std::size_t kInstallSuffixBytes = 9;

// Throws PackageRefused for the symbolic link `rawPath` whose target takes
// more than kMaxSystemPathBytes bytes: the system creates no such link, so
// dpkg fails on it ("File name too long").
void requireLinkTargetFits(std::string_view rawPath, std::string_view target);

// The installer a package is meant for: the names and paths it can write
// differ.
enum class Installer { Dpkg, Rpm };

// "./opt/x", "opt/x/" and "/opt//x" all give "/opt/x"; "." segments and
// empty segments drop out, as the file system reads them, and the package
// root gives "/". Throws PackageRefused for a path with a ".." segment, a
// control character (NUL and line breaks included), bytes that are not
// UTF-8, or more than kMaxPackagePathBytes bytes: such a path could name
// something outside the place it claims; for an empty name (dpkg fails on
// it). Unless the entry is a `folder`, also for a name that ends in "/" or
// "/.", or is ".": the name says folder and the header says otherwise, and
// readers disagree on what it is (dpkg installs a file "x" for "x/", tar
// readers take it for a folder and its data for the next headers, rpm
// lists a file "/usr/bin/" that it cannot install). And for a folder whose
// name ends in "/.": it names the folder above it again, which dpkg
// cannot create from it ("./opt/x/." fails unless /opt/x is there
// already, listed before or on the system). No packager writes these
// names; refusing them keeps one reading of every entry.
// Also for an entry `installer` cannot write: a name that, with
// kInstallSuffixBytes more, exceeds kMaxSystemNameBytes (rpm makes a
// folder under its own name, so only that limit holds for an rpm's
// folders, and for the folders above an entry, which the installer
// finds or makes under their own names); with dpkg, an absolute
// path that, with kInstallSuffixBytes more, exceeds kMaxSystemPathBytes:
// dpkg names each entry by its whole path, where rpm walks to it folder by
// folder.
std::string absolutePackagePath(std::string_view raw, bool folder, Installer installer);

} // namespace interfaces::detail
