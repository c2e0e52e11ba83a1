// The package of a built policy module: /root/<secpname>.secp.
#include "ending_signals.h"
#include "interfaces.h"

#include <settings.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace interfaces {
namespace {

const std::string kPackageDir = "/root/";
const std::string kPackageSuffix = ".secp";

// The files that make up the package: the module sources, the built module
// and the hand-over JSON file. Not the build's tmp/, not the .if stub the
// build makes, and nothing that is not a plain file (a symbolic link is
// never followed).
std::vector<std::string> packageFiles(const fs::path &workdir) {
    const std::string json = fs::path(settings::JSONFILE()).filename().string();
    std::vector<std::string> names;
    bool module = false;
    for (const fs::directory_entry &e : fs::directory_iterator(workdir)) {
        if (!e.is_regular_file() || e.is_symlink())
            continue;
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (ext == ".te" || ext == ".fc" || ext == ".pp" || name == json)
            names.push_back(name);
        module = module || ext == ".pp";
    }
    if (!module)
        throw std::runtime_error("no built policy module in " + workdir.string());
    std::sort(names.begin(), names.end());
    return names;
}

// Owns the open temporary package until it is renamed into place. The
// signals that end the tool wait until then, or until it is removed.
class TempPackage {
public:
    TempPackage() : path_(kPackageDir + ".secp.XXXXXX") {
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0)
            throw std::runtime_error("cannot create a package in " + kPackageDir + ": " +
                                     std::strerror(errno));
    }
    ~TempPackage() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TempPackage(const TempPackage &) = delete;
    TempPackage &operator=(const TempPackage &) = delete;
    int fd() const { return fd_; }

    void commit(const std::string &target) {
        const bool ok = ::fchmod(fd_, 0644) == 0 && ::fsync(fd_) == 0;
        const int closed = ::close(fd_);
        fd_ = -1;
        if (!ok || closed != 0 || ::rename(path_.c_str(), target.c_str()) != 0)
            throw std::runtime_error("cannot write the package " + target + ": " +
                                     std::strerror(errno));
        path_.clear();
    }

private:
    const detail::EndingSignalsHeld held_;
    std::string path_;
    int fd_ = -1;
};

class Archive {
public:
    explicit Archive(int fd) : a_(archive_write_new()) {
        if (!a_ || archive_write_set_format_pax_restricted(a_) != ARCHIVE_OK ||
            archive_write_add_filter_gzip(a_) != ARCHIVE_OK ||
            archive_write_open_fd(a_, fd) != ARCHIVE_OK)
            fail("cannot start the package archive");
    }
    ~Archive() { archive_write_free(a_); }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    void add(const fs::path &dir, const std::string &name) {
        const std::string path = (dir / name).string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
        struct FdCloser {
            int fd;
            ~FdCloser() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            throw std::runtime_error(path + " is not a plain file");
        std::string data(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n <= 0)
                throw std::runtime_error("cannot read " + path);
            got += static_cast<std::size_t>(n);
        }

        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
        archive_entry_set_mtime(entry, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        const bool ok = archive_write_header(a_, entry) == ARCHIVE_OK &&
                        archive_write_data(a_, data.data(), data.size()) ==
                            static_cast<la_ssize_t>(data.size());
        archive_entry_free(entry);
        if (!ok)
            fail("cannot add " + name + " to the package");
    }

    void close() {
        if (archive_write_close(a_) != ARCHIVE_OK)
            fail("cannot finish the package archive");
    }

private:
    // libarchive's own text ("Write error") does not say why; the system's
    // error that it keeps does ("No space left on device").
    [[noreturn]] void fail(const std::string &what) {
        std::string text = what;
        if (const char *why = a_ ? archive_error_string(a_) : nullptr)
            text += std::string(": ") + why;
        if (const int error = a_ ? archive_errno(a_) : 0; error > 0)
            text += std::string(" (") + std::strerror(error) + ")";
        throw std::runtime_error(text);
    }
    archive *a_;
};

} // namespace

// The name also stands for one directory below POLICYPATH.
bool ravk_secp_package_name_ok(const std::string &secpname) {
    return !secpname.empty() && secpname != "." && secpname != ".." &&
           secpname.find_first_of(std::string("/\n\r\0", 4)) == std::string::npos &&
           secpname.size() + kPackageSuffix.size() <= NAME_MAX;
}

// A gzip-compressed tar archive (pax, UTF-8 names) of the work directory's
// package files, flat, in name order. It is written under a temporary name
// in /root and renamed into place, so /root/<secpname>.secp is either the
// earlier file or a whole package. The platform encrypts nothing: should it
// need to, the key and the cipher belong here.
void ravk_encrypt_secp_package(const std::string &secpname) {
    if (!ravk_secp_package_name_ok(secpname))
        throw std::invalid_argument("not a package name: \"" + secpname + "\"");
    const fs::path workdir = settings::POLICYPATH() + secpname + "/";
    const std::vector<std::string> names = packageFiles(workdir);

    TempPackage package;
    Archive archive(package.fd());
    for (const std::string &name : names)
        archive.add(workdir, name);
    archive.close();
    package.commit(kPackageDir + secpname + kPackageSuffix);
}

} // namespace interfaces
