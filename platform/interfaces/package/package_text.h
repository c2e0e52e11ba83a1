// Text checks shared by the package readers: UTF-8 validity, control
// characters, and the forms the package map gives names and summaries.
#pragma once

#include <string>
#include <string_view>

namespace interfaces::detail {

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates).
bool validUtf8(std::string_view s);

// True when `s` holds a byte below 0x20 (NUL and line breaks included) or DEL.
bool hasControl(std::string_view s);

// A package name or version that may travel into names and file names: 1 to
// 255 bytes of UTF-8 without "/", "..", blanks or control characters.
bool acceptablePackageField(std::string_view s);

// The software name of a package: its package name with every character
// that an SELinux identifier cannot hold (anything but ASCII letters, digits
// and "_") replaced by one "_", so that "ravk_<vendor>_<name>_t" is always a
// valid type name (acme-guard gives acme_guard, g++ gives g__).
std::string selinuxSafeName(std::string_view packageName);

// One line of at most 200 bytes made from a package's summary: control
// characters become blanks, runs of blanks shrink to one, the ends are
// trimmed, bytes that are not UTF-8 become "?", and a longer text is cut at
// a character boundary.
std::string summaryLine(std::string_view summary);

// `s` for a reason text: in single quotes, control characters and bytes
// that are not UTF-8 written as \xNN, cut after 160 bytes with "...", so a
// hostile name can neither break a log line nor flood it.
std::string quote(std::string_view s);

} // namespace interfaces::detail
