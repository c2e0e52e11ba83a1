/*
 * Helpers for tests that build SELinux policy against Debian's base module and the platform's own
 * base module, install modules into a copied policy store, and read a type out of a file-context
 * file. processDebianBase uncompresses Debian's base.pp.bz2 once per process through libarchive's
 * raw format, and linkAndExpand puts that file first on each semodule_link command line.
 * PrivateStore copies the system's policy and store so that `semodule -p` works on the copy.
 * contextType opens a fresh labeling handle on each call and closes it before returning.
 */
#include "policybuild.h"

#include <testsupport.h>

#include <archive.h>
#include <archive_entry.h>
#include <selinux/label.h>
#include <selinux/selinux.h>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace policytest {

namespace {

// The raw format turns the whole decompressed stream into one entry, so one header is read and
// then data is copied until archive_read_data returns a value that is not positive.
fs::path debianBase(const fs::path &dir) {
    const fs::path target = dir / "base.pp";
    archive *a = archive_read_new();
    archive_read_support_filter_all(a);
    archive_read_support_format_raw(a);
    archive_entry *e = nullptr;
    if (archive_read_open_filename(a, "/usr/share/selinux/default/base.pp.bz2", 65536) !=
            ARCHIVE_OK ||
        archive_read_next_header(a, &e) != ARCHIVE_OK) {
        archive_read_free(a);
        throw std::runtime_error("cannot read Debian's base policy module");
    }
    std::ofstream out(target, std::ios::binary);
    char buf[65536];
    la_ssize_t n;
    while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
        out.write(buf, n);
    archive_read_free(a);
    return target;
}

} // namespace

// Function-local statics are initialised once, even across threads, and dir is built before base,
// so the uncompressed file lives in a folder that lasts for the whole process.
const fs::path &processDebianBase() {
    static const ravktest::ScratchDir dir;
    static const fs::path base = debianBase(dir.path());
    return base;
}

fs::path baseModule() {
    return RAVK_BASE_MODULE;
}

Outcome linkAndExpand(const std::vector<fs::path> &modules) {
    const ravktest::ScratchDir dir;
    std::vector<std::string> link = {"semodule_link", "-o", "linked.lnk",
                                     processDebianBase().string(), baseModule().string()};
    // Each module path is made absolute because the tools run with the scratch folder as their
    // working directory.
    for (const fs::path &m : modules)
        link.push_back(fs::absolute(m).string());
    // semodule_expand runs only after a successful link, reading linked.lnk from the same scratch
    // folder.
    const Outcome linked = run(link, dir.path());
    if (linked.status != 0)
        return linked;
    return run({"semodule_expand", "linked.lnk", "policy.bin"}, dir.path());
}

PrivateStore::PrivateStore() {
    // copy_symlinks copies links as links rather than the files they point to.
    const auto options = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    fs::create_directories(root_.path() / "etc");
    fs::create_directories(root_.path() / "var/lib");
    fs::copy("/etc/selinux", root_.path() / "etc/selinux", options);
    fs::copy("/var/lib/selinux", root_.path() / "var/lib/selinux", options);
}

Outcome PrivateStore::install(const std::vector<fs::path> &modules) {
    std::vector<std::string> argv = {"semodule", "-p", root_.str(), "-i", baseModule().string()};
    for (const fs::path &m : modules)
        argv.push_back(fs::absolute(m).string());
    return run(argv, root_.path());
}

fs::path PrivateStore::fileContexts() const {
    return root_.path() / "etc/selinux/default/contexts/files/file_contexts";
}

std::string contextType(const fs::path &fc, const std::string &path, unsigned mode) {
    const selinux_opt opts[] = {{SELABEL_OPT_PATH, fc.c_str()}, {SELABEL_OPT_VALIDATE, nullptr}};
    selabel_handle *h = selabel_open(SELABEL_CTX_FILE, opts, 2);
    if (!h)
        throw std::runtime_error("cannot load " + fc.string());
    char *con = nullptr;
    std::string type;
    // The lookup returns 0 only when a line matches; otherwise type stays empty and con is never
    // freed.
    if (selabel_lookup(h, &con, path.c_str(), static_cast<int>(mode)) == 0) {
        const std::string c = con; // user:role:type:level
        // The type is the third field, for example in "system_u:object_r:bin_t:s0" the second ':'
        // sits at 17, so a is 18, the next ':' is at 23, and substr(18, 5) gives "bin_t".
        const auto a = c.find(':', c.find(':') + 1) + 1;
        type = c.substr(a, c.find(':', a) - a);
        freecon(con);
    }
    selabel_close(h);
    return type;
}

} // namespace policytest
