// Paths in the form the platform's policy looks them up.
#pragma once

#include <string>

namespace interfaces::detail {

// `path` as the platform's labeling looks it up: the first alias of the
// policy's local table (file_contexts.subs), then of its distribution table
// (file_contexts.subs_dist), that names `path` or one of its parents is
// replaced by the folder it stands for (/sbin/x becomes /usr/sbin/x,
// /etc/init.d/x /etc/rc.d/init.d/x), each table once, as libselinux does.
// A file-context line written under an alias never matches. Throws
// std::runtime_error when the distribution table cannot be read.
std::string platformPath(const std::string &path);

} // namespace interfaces::detail
