// Paths in the form the platform's policy looks them up.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace interfaces::detail {

// An alias table: each alias with the folder it stands for, in the order
// libselinux tries them (the table's last line first).
using Aliases = std::vector<std::pair<std::string, std::string>>;

// The two alias tables of a policy, beside its file contexts: the local one
// (file_contexts.subs) and the distribution's (file_contexts.subs_dist).
struct AliasTables {
    Aliases local, distribution;
};

// The alias tables beside the file contexts `fileContexts`, read line by line
// as libselinux reads them. Throws std::runtime_error when the distribution
// table cannot be read, or when a table holds a line that libselinux would
// read past its end.
AliasTables readAliasTables(const std::string &fileContexts);

// `path` as libselinux looks it up with `tables`: the first alias of the
// local table that is `path` or one of its parents is replaced by the folder
// it stands for, then likewise with the distribution table, each table once
// (/sbin/x becomes /usr/sbin/x, /etc/init.d/x /etc/rc.d/init.d/x). `path` is
// absolute, with no empty segment and no final "/", the form to which
// libselinux brings every path before it applies the tables.
std::string platformPath(const AliasTables &tables, const std::string &path);

// `path` with the tables of the platform's installed policy, read once per
// process. A file-context line written under an alias never matches. Throws
// std::runtime_error when the tables cannot be read.
std::string platformPath(const std::string &path);

} // namespace interfaces::detail
