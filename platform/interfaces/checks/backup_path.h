// The backup-path check, judged against file contexts that the caller names.
#pragma once

#include <string>

namespace interfaces::detail {

// Why `path` cannot be the backup path, or nothing when it can. The last
// question is the policy build's, asked of the platform's file contexts
// `fileContexts`: a path is never free when they cannot be read.
std::string backupPathRefusal(const std::string &path, const std::string &fileContexts);

} // namespace interfaces::detail
