// File-system work on the request's work directory. Package and vendor names
// come from outside, so nothing here follows a symbolic link or lets a name
// reach outside the directory it is meant for.
#pragma once

#include <string>

namespace workdir {

// A name that can stand as one path segment: no "/", NUL or line break, and
// not "." or "..".
bool isSegment(const std::string &name);

// A path that cannot start a second line of a file-context source: no line
// feed, carriage return or NUL.
bool isOneLine(const std::string &path);

// True when `dir` is `base` + `name` + "/" with `base` ending in "/" and
// `name` a segment: the directory lies directly inside `base`.
bool liesDirectlyInside(const std::string &dir, const std::string &base, const std::string &name);

// Removes `path` with everything under it when it is a real directory (a
// symbolic link is left alone, and links inside are removed, not followed).
// The outcome is not reported.
void removeDirectory(const std::string &path);

// Creates the one directory level `path`; std::system_error when it cannot,
// also when something of that name exists.
void makeDirectory(const std::string &path);

} // namespace workdir
