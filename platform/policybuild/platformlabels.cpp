/*
 * Decides whether a path is free for a product by comparing the type the platform's file contexts
 * give it with the type a made-up name in the same folder would get. Labels opens a libselinux
 * file-context handle in its constructor and closes it in its destructor. typeOf looks a path up,
 * newcomerIn caches the made-up name's type per folder and kind, and takenBy combines the two with
 * the module's own types.
 */
#include "platformlabels.h"

#include <selinux/label.h>
#include <selinux/selinux.h>

#include <stdexcept>

namespace platformlabels {
namespace {

// A name that no rule of the policy names: the stand-in for a newcomer.
constexpr const char *kNewcomer = "ravk-newcomer-entry";

// For example, "/usr/bin/acme" gives "/usr/bin", while "/acme" (slash at 0) and a path with no
// slash give "/".
std::string parentOf(const std::string &path) {
    const auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

} // namespace

std::string contextType(const std::string &context) {
    const auto role = context.find(':');
    // For example, "u:r:bin_t:s0" finds the colons at 1 and 3 and returns "bin_t". With no level
    // field the last find is npos and substr takes the rest. With fewer than two colons the whole
    // string comes back.
    const auto type = role == std::string::npos ? role : context.find(':', role + 1);
    if (type == std::string::npos)
        return context;
    return context.substr(type + 1, context.find(':', type + 1) - type - 1);
}

Labels::Labels(const std::string &fileContexts) {
    const selinux_opt options[] = {{SELABEL_OPT_PATH, fileContexts.c_str()}};
    handle_ = selabel_open(SELABEL_CTX_FILE, options, 1);
    if (!handle_)
        throw std::runtime_error("the platform's file contexts " + fileContexts +
                                 " cannot be loaded");
}

Labels::~Labels() {
    selabel_close(handle_);
}

// The type that the platform gives `path` of kind `mode`, "" when none.
std::string Labels::typeOf(const std::string &path, unsigned mode) const {
    char *context = nullptr;
    // A failed lookup yields "", which takenBy then compares like any other type.
    if (selabel_lookup(handle_, &context, path.c_str(), static_cast<int>(mode)) != 0)
        return {};
    std::string type = contextType(context);
    freecon(context);
    return type;
}

// The type of a newcomer of kind `mode` in `folder`, asked once.
const std::string &Labels::newcomerIn(const std::string &folder, unsigned mode) const {
    // The empty entry is inserted only for a new key. The returned reference stays valid, as
    // std::map never moves its nodes.
    const auto [at, fresh] = newcomers_.try_emplace({folder, mode});
    if (fresh)
        at->second = typeOf((folder == "/" ? "" : folder) + "/" + kNewcomer, mode);
    return at->second;
}

std::optional<std::string> Labels::takenBy(const std::string &path, unsigned mode,
                                           const std::set<std::string> &own) const {
    const std::string type = typeOf(path, mode);
    const std::string &newcomer = newcomerIn(parentOf(path), mode);
    if (type == newcomer || own.count(type) != 0)
        return std::nullopt;
    return type.empty() ? "<<none>>" : type;
}

} // namespace platformlabels
