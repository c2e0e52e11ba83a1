// Running the platform's policy build and the SELinux tools in tests.
#pragma once

#include <runcommand.h>
#include <testsupport.h>

#include <filesystem>
#include <string>
#include <vector>

namespace policytest {

using Outcome = CommandResult;

// Runs `argv` (looked up in PATH) in `cwd` with `env` added to the
// environment, without a shell, through the generator's own runner.
inline Outcome run(const std::vector<std::string> &argv, const std::filesystem::path &cwd,
                   const std::vector<std::string> &env = {}) {
    return runCommand(argv, cwd.string(), env);
}

// Debian's base policy module (selinux-policy-default), uncompressed once
// per process into a scratch folder that lasts as long as the process; the
// system's /etc/selinux is not touched. A test that forks asks for it before
// forking, so that the children share the parent's copy.
const std::filesystem::path &processDebianBase();

// The platform base module of the build tree (ravkbase.pp beside the
// platform makefiles).
std::filesystem::path baseModule();

// Links `modules` (paths of .pp files) with Debian's base policy and the
// platform base module (ravkbase.pp of the build tree), then expands the
// result, all in a scratch folder of its own: the outcome of semodule_link
// when it fails, else that of semodule_expand.
Outcome linkAndExpand(const std::vector<std::filesystem::path> &modules);

// A copy of the system's policy and policy store (/etc/selinux and
// /var/lib/selinux) in a scratch root, into which modules are installed with
// `semodule -p`: the system's store is never touched.
class PrivateStore {
public:
    PrivateStore();
    // Installs the platform base module and `modules` in one transaction.
    Outcome install(const std::vector<std::filesystem::path> &modules);
    // The store's installed file contexts, in which the platform looks a
    // path up (their alias tables lie beside them).
    std::filesystem::path fileContexts() const;

private:
    ravktest::ScratchDir root_;
};

// The type that the file-context file `fc` gives `path` of the file kind
// `mode` (S_IFREG, S_IFDIR), or "" when no line matches.
std::string contextType(const std::filesystem::path &fc, const std::string &path, unsigned mode);

} // namespace policytest
