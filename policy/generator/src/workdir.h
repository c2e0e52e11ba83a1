// File-system work on the request's work directory. Package and vendor names
// come from outside, so nothing here follows a symbolic link or lets a name
// reach outside the directory it is meant for. What the request writes is
// private to its owner whatever the process umask: the directory 0700, the
// files 0600.
#pragma once

#include <string>
#include <system_error>

namespace workdir {

// A name that can stand as one path segment: no "/", NUL or line break, and
// not "." or "..".
bool isSegment(const std::string &name);

// A path that cannot start a second line of a file-context source: no line
// feed, carriage return or NUL.
bool isOneLine(const std::string &path);

// An SELinux name: a letter or "_", then letters, digits and "_".
bool isIdentifier(const std::string &name);

// True when `dir` is `base` + `name` + "/" with `base` ending in "/" and
// `name` a segment: the directory lies directly inside `base`.
bool liesDirectlyInside(const std::string &dir, const std::string &base, const std::string &name);

// Why `base` cannot be the policy area (POLICYPATH) in which work
// directories are removed and created, or nothing when it can: it must be an
// absolute, normalised folder path ending in "/", and neither "/" nor a
// standard folder of the hierarchy (a top folder such as /etc, /opt or
// /tmp, or a folder directly in /usr, /usr/local or /var), where a work
// directory would sit among the system's or every user's files.
std::string policyAreaRefusal(const std::string &base);

// Removes `path` with everything under it when it is a real directory (a
// symbolic link is left alone, and links inside are removed, not followed).
// Answers the error that kept it from going, if any.
std::error_code removeDirectory(const std::string &path);

// Creates the one directory level `path` with mode 0700; std::system_error
// naming the cause when it cannot, also when something of that name exists.
void makeDirectory(const std::string &path);

// Opens a new file `path` for writing with mode 0600, never through a
// symbolic link; std::system_error naming the cause when it cannot. Answers
// the descriptor.
int createPrivateFile(const std::string &path);

// Writes all of `data` to `fd`; std::system_error naming `path` and the cause.
void writeAll(int fd, const char *data, std::size_t size, const std::string &path);

// Gives every regular file directly inside `dir` mode 0600 (links are left
// alone): the build's products are made with the process umask.
// std::system_error naming the cause when one cannot be made private or
// `dir` cannot be listed.
void makeFilesPrivate(const std::string &dir);

// Removes every policy module (a name ending in ".pp") directly inside
// `dir`, a link of that name itself and not what it points to: a refused
// build leaves nothing that could be installed by mistake.
// std::system_error naming the cause when one cannot go or `dir` cannot be
// listed.
void removeModules(const std::string &dir);

// Writes `data` into `dir` under `name`: whole to a temporary file of its
// own there, synced and renamed into place, so a link or file standing at
// the destination is replaced, never written through, and a write that
// fails part-way leaves nothing. std::system_error naming the cause on
// failure.
void writeInto(const std::string &dir, const std::string &name, const std::string &data);

} // namespace workdir
