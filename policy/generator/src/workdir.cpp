/*
 * Provides path checks and file-system steps for the generator's work directory. The checks refuse
 * a policy area, a name or a path before anything is changed; the other steps reset the directory
 * recursively and write files that only the owner may use. A failing call throws std::system_error
 * built from errno, except removeDirectory, which returns its error code to the caller. writeInto
 * writes through a temporary file in the same folder and renames it over the target, so the target
 * holds either the old or the new content.
 */
#include "workdir.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace workdir {
namespace {

// errno is read at the throw, so this must directly follow the failing call.
[[noreturn]] void fail(const std::string &what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The entries directly inside `dir`: one that cannot be listed is named, not
// taken for an empty one.
fs::directory_iterator entriesOf(const std::string &dir) {
    std::error_code ec;
    fs::directory_iterator entries(dir, ec);
    if (ec)
        throw std::system_error(ec, "cannot list " + dir);
    return entries;
}

// Closes a descriptor when the scope ends.
struct Descriptor {
    // A value of -1 means there is nothing to close.
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The top folders of the hierarchy (FHS 3.0 with the usual additions).
const std::string kTopFolders[] = {"bin",   "boot",   "dev",   "etc", "home", "lib",  "lib32",
                                   "lib64", "libx32", "media", "mnt", "opt",  "proc", "root",
                                   "run",   "sbin",   "srv",   "sys", "tmp",  "usr",  "var"};

// Folders whose every sub-folder is a standard one.
const std::string kStandardParents[] = {"/usr", "/usr/local", "/var"};

} // namespace

std::string policyAreaRefusal(const std::string &base) {
    if (base.empty() || base.front() != '/' || base.back() != '/')
        return "the policy area \"" + base + "\" is no absolute folder path ending in \"/\"";
    // For example, "/opt/tool/" gives folder "/opt/tool", name "tool" and parent "/opt", and it is
    // accepted. "/usr/share/" has the parent "/usr" and is refused. "/" gives the name "" and the
    // parent "/".
    const std::string folder = base.size() > 1 ? base.substr(0, base.size() - 1) : base;
    const std::size_t slash = folder.rfind('/');
    const std::string name = folder.substr(slash + 1);
    const std::string parent = slash == 0 ? std::string("/") : folder.substr(0, slash);
    // folder starts with "/" and no longer ends with one, so these tests together catch every dot
    // segment, whether in the middle or at the end.
    if (folder.find("//") != std::string::npos || folder.find("/./") != std::string::npos ||
        folder.find("/../") != std::string::npos || name == "." || name == "..")
        return "the policy area \"" + base + "\" is not normalised";
    bool standard = folder == "/";
    for (const std::string &top : kTopFolders)
        standard = standard || folder == "/" + top;
    for (const std::string &p : kStandardParents)
        standard = standard || parent == p;
    if (standard)
        return "the policy area \"" + base +
               "\" is \"/\" or a standard folder of the system; it must be a folder of the "
               "tool's own";
    return {};
}

bool isSegment(const std::string &name) {
    return name != "." && name != ".." && isOneLine(name) && name.find('/') == std::string::npos;
}

bool isOneLine(const std::string &path) {
    // The length 3 keeps the NUL in the set; without it, the string would end at the NUL.
    return path.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

bool isIdentifier(const std::string &name) {
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    // The first character must be an ASCII letter or "_", and the rest may also be digits. For
    // example, "my_app2" passes, while "2app" and "my-app" fail.
    if (name.empty() || !letter(name.front()))
        return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

bool liesDirectlyInside(const std::string &dir, const std::string &base, const std::string &name) {
    // This compares text only, and no link is resolved. For example, "/opt/tool/pkg/" lies inside
    // "/opt/tool/" for the name "pkg".
    return !name.empty() && isSegment(name) && !base.empty() && base.back() == '/' &&
           dir == base + name + "/";
}

std::error_code removeDirectory(const std::string &path) {
    // A trailing "/" would make the system resolve a link of that name, so
    // the test and the removal take the path without it. remove_all itself
    // removes links inside the tree instead of following them.
    std::string entry = path;
    // A lone "/" is left as it is.
    while (entry.size() > 1 && entry.back() == '/')
        entry.pop_back();
    std::error_code ec;
    // Only a real directory is removed. A link or a file of that name stays in place, and the
    // later mkdir reports it as existing.
    if (fs::symlink_status(entry, ec).type() == fs::file_type::directory)
        fs::remove_all(entry, ec);
    return ec;
}

void makeDirectory(const std::string &path) {
    // mkdir fails on an existing path, so the old directory must be gone before this call.
    if (::mkdir(path.c_str(), 0700) != 0)
        fail("cannot create " + path);
    // The umask may have taken bits that the owner needs.
    if (::chmod(path.c_str(), 0700) != 0)
        fail("cannot set the mode of " + path);
}

int createPrivateFile(const std::string &path) {
    // O_NOFOLLOW refuses a link in the last component. O_TRUNC empties an existing file, and
    // because that file keeps its old mode, the fchmod below sets it to 0600.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("cannot open " + path);
    if (::fchmod(fd, 0600) != 0) {
        // errno is saved first because close may overwrite it.
        const int err = errno;
        ::close(fd);
        throw std::system_error(err, std::generic_category(), "cannot set the mode of " + path);
    }
    return fd;
}

void writeAll(int fd, const char *data, std::size_t size, const std::string &path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write cut short by a signal is retried. A partial write advances the data, so if 1000
        // of 4096 bytes are written, 3096 remain for the next call.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes with data still left would loop forever, so it fails with EIO
            // instead.
            if (n == 0)
                errno = EIO;
            fail("cannot write " + path);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void makeFilesPrivate(const std::string &dir) {
    std::error_code ec;
    for (const fs::directory_entry &e : entriesOf(dir)) {
        // With ec passed, an entry whose type cannot be read counts as not regular and is skipped.
        if (!e.is_regular_file(ec) || e.is_symlink(ec))
            continue;
        // The mode is set through the descriptor. A link put in the file's place since the listing
        // makes the open fail, and that failure throws.
        const Descriptor file{::open(e.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
        if (file.fd < 0 || ::fchmod(file.fd, 0600) != 0)
            fail("cannot set the mode of " + e.path().string());
    }
}

void removeModules(const std::string &dir) {
    std::error_code ec;
    for (const fs::directory_entry &e : entriesOf(dir)) {
        const std::string name = e.path().filename().string();
        // An entry whose name ends in ".pp" with at least one character before it is removed:
        // "x.pp" goes, ".pp" stays. A directory of that name stays, and a link of that name is
        // unlinked, not followed.
        if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".pp") != 0 ||
            e.symlink_status(ec).type() == fs::file_type::directory)
            continue;
        if (::unlink(e.path().c_str()) != 0)
            fail("cannot remove " + e.path().string());
    }
}

void writeInto(const std::string &dir, const std::string &name, const std::string &data) {
    // mkostemp replaces the six X. The target is dir + name, so dir must end in "/".
    std::string temp = dir + "." + name + ".XXXXXX";
    Descriptor out{::mkostemp(temp.data(), O_CLOEXEC)};
    if (out.fd < 0)
        fail("cannot create a file in " + dir);
    try {
        writeAll(out.fd, data.data(), data.size(), dir + name);
        if (::fsync(out.fd) != 0)
            fail("cannot write " + dir + name);
        // The descriptor is taken out of the guard before close, so a failing close is reported
        // and the destructor does not close it a second time.
        const int fd = out.fd;
        out.fd = -1;
        if (::close(fd) != 0)
            fail("cannot write " + dir + name);
        // rename within one folder replaces the target in a single step. On any failure, the catch
        // removes the temporary file.
        if (::rename(temp.c_str(), (dir + name).c_str()) != 0)
            fail("cannot replace " + dir + name);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

} // namespace workdir
