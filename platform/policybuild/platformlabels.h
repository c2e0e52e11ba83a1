// Which paths the platform's installed policy leaves free for a product: one
// rule, asked by the policy build of each module's file contexts
// (ravk-fccheck) and by the main window of the backup path, so that the
// window refuses what the build would.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

struct selabel_handle;

namespace platformlabels {

// The type field of an SELinux context (user:role:type:level).
std::string contextType(const std::string &context);

// The platform's file contexts, loaded once through libselinux: a path is
// looked up as the platform labels files, its aliases applied.
class Labels {
public:
    // Throws std::runtime_error when `fileContexts` cannot be loaded.
    explicit Labels(const std::string &fileContexts);
    ~Labels();
    Labels(const Labels &) = delete;
    Labels &operator=(const Labels &) = delete;

    // The type by which the platform gives the absolute path `path` of kind
    // `mode` (S_IFREG, S_IFDIR, ...; 0 for every kind) to the system or to
    // other software, "<<none>>" when it gives it none; nothing when the path
    // is free. A path is free when the platform labels it as it would label
    // any newcomer of the same kind in the same folder (/usr/bin/acme is
    // bin_t like every new file in /usr/bin), or already with one of `own`
    // (the module's own types: the module installed before). Otherwise it
    // has a type of its own (/usr/bin/sudo is sudo_exec_t, /opt/acme/lib is
    // lib_t where a new folder in /opt/acme is usr_t).
    std::optional<std::string> takenBy(const std::string &path, unsigned mode,
                                       const std::set<std::string> &own = {}) const;

private:
    std::string typeOf(const std::string &path, unsigned mode) const;
    const std::string &newcomerIn(const std::string &folder, unsigned mode) const;

    selabel_handle *handle_;
    // A newcomer's type per folder and kind: a module's paths share few
    // folders, and each lookup costs as much as the path's own.
    mutable std::map<std::pair<std::string, unsigned>, std::string> newcomers_;
};

} // namespace platformlabels
