#include "parts.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace xlsx::detail {
namespace {

struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};

bool endsWith(const std::string &s, const char *tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

std::string archiveError(archive *a) {
    const char *msg = archive_error_string(a);
    return msg ? msg : "unknown zip error";
}

// Counts expanded bytes against the three caps.
class Budget {
public:
    Budget(const std::string &label, const Limits &limits, std::size_t fileBytes)
        : label_(label), limits_(limits), fileBytes_(fileBytes) {}

    void add(const std::string &part, std::size_t partBytes, std::size_t n) {
        if (partBytes + n > limits_.partBytes)
            throw Error(label_ + ": part " + part + " expands beyond " + mib(limits_.partBytes));
        total_ += n;
        if (total_ > limits_.totalBytes)
            throw Error(label_ + ": the workbook's parts expand beyond " + mib(limits_.totalBytes));
        // More than `ratio` bytes for each byte of the file, without the
        // product, which could overflow.
        if (total_ > limits_.ratioFloor && (total_ - 1) / limits_.ratio >= fileBytes_)
            throw Error(label_ + ": the workbook's parts expand to more than " +
                        std::to_string(limits_.ratio) + " times the file's size (a zip bomb?)");
    }

private:
    const std::string &label_;
    const Limits &limits_;
    std::size_t fileBytes_;
    std::size_t total_ = 0;
};

// The zip reader builds its whole directory from the central-directory
// headers before it gives the first entry, so the entries are counted
// before it starts, by the signature each of those headers begins with. A
// stored entry that holds the signature itself counts too: the count is
// never lower than the reader's.
constexpr std::string_view kCentralHeader{"PK\1\2", 4};

// Counts the headers in `bytes` on to `counted`; Error beyond the cap.
void countHeaders(std::string_view bytes, std::size_t &counted, const std::string &label,
                  const Limits &limits) {
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    while (const void *found = ::memmem(at, static_cast<std::size_t>(end - at),
                                        kCentralHeader.data(), kCentralHeader.size())) {
        if (++counted > limits.entries)
            throw Error(label + ": the zip holds more than " + std::to_string(limits.entries) +
                        " entries");
        at = static_cast<const char *>(found) + 1;
    }
}

// An open descriptor, closed with its owner, also when the owner's
// constructor throws after the open.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

class WorkbookFile {
public:
    // Opens the workbook file, which must be a regular file; O_NONBLOCK keeps
    // open() itself from waiting on a FIFO.
    WorkbookFile(const std::string &path, const std::string &label)
        : label_(label), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        struct stat st {};
        if (fd_.get() < 0 || ::fstat(fd_.get(), &st) != 0)
            fail(std::strerror(errno));
        if (!S_ISREG(st.st_mode))
            fail("not a regular file");
        bytes_ = static_cast<std::size_t>(st.st_size);
    }

    int fd() const { return fd_.get(); }
    std::size_t bytes() const { return bytes_; }

    // Reads the file once, counting its entries, and goes back to its start.
    void countEntries(const Limits &limits) {
        // The last bytes of each block are looked at again with the next, so a
        // signature across two blocks is found; one within them is not found
        // twice, as it is longer than they are.
        constexpr std::size_t kKept = kCentralHeader.size() - 1;
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        std::string buf(kKept + kBlock, '\0');
        std::size_t kept = 0;
        std::size_t counted = 0;
        for (;;) {
            const ssize_t n = ::read(fd_.get(), buf.data() + kept, kBlock);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fail(std::strerror(errno));
            if (n == 0)
                break;
            const std::size_t have = kept + static_cast<std::size_t>(n);
            countHeaders({buf.data(), have}, counted, label_, limits);
            kept = std::min(have, kKept);
            std::memmove(buf.data(), buf.data() + have - kept, kept);
        }
        if (::lseek(fd_.get(), 0, SEEK_SET) != 0)
            fail(std::strerror(errno));
    }

private:
    [[noreturn]] void fail(const std::string &why) const {
        throw Error(label_ + ": cannot read the workbook: " + why);
    }

    const std::string &label_;
    Descriptor fd_;
    std::size_t bytes_ = 0;
};

std::string entryName(archive_entry *entry) {
    const char *utf8 = archive_entry_pathname_utf8(entry);
    const char *raw = utf8 ? utf8 : archive_entry_pathname(entry);
    std::string name = raw ? raw : "";
    while (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    return lowerName(name);
}

} // namespace

std::string mib(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

std::string lowerName(std::string name) {
    for (char &ch : name)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return name;
}

Parts readXmlParts(const ZipSource &source, const std::string &label, const Limits &limits) {
    std::unique_ptr<WorkbookFile> file;
    std::size_t fileBytes = 0;
    if (source.path) {
        file = std::make_unique<WorkbookFile>(*source.path, label);
        file->countEntries(limits);
        fileBytes = file->bytes();
    } else {
        std::size_t counted = 0;
        countHeaders(*source.data, counted, label, limits);
        fileBytes = source.data->size();
    }

    std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
    if (!a)
        throw Error(label + ": cannot start the zip reader");
    // Only the zip format, read through its central directory; no filters.
    archive_read_support_format_zip_seekable(a.get());
    const int opened =
        file ? archive_read_open_fd(a.get(), file->fd(), 1 << 16)
             : archive_read_open_memory(a.get(), source.data->data(), source.data->size());
    if (opened != ARCHIVE_OK)
        throw Error(label + ": not a workbook (" + archiveError(a.get()) + ")");

    Budget budget(label, limits, fileBytes);
    Parts parts;
    archive_entry *entry = nullptr;
    for (int rc; (rc = archive_read_next_header(a.get(), &entry)) != ARCHIVE_EOF;) {
        if (rc < ARCHIVE_WARN)
            throw Error(label + ": not a workbook (" + archiveError(a.get()) + ")");
        const std::string name = entryName(entry);
        if (archive_entry_filetype(entry) != AE_IFREG ||
            !(endsWith(name, ".xml") || endsWith(name, ".rels")))
            continue; // skipped unread by the next header call
        if (archive_entry_is_data_encrypted(entry))
            throw Error(label + ": part " + name + " is encrypted");
        if (parts.count(name))
            throw Error(label + ": part " + name + " appears twice");

        std::string &data = parts[name];
        char buf[1 << 16];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buf, sizeof buf);
            if (n == 0)
                break;
            if (n < 0)
                throw Error(label + ": part " + name + " is corrupt (" + archiveError(a.get()) +
                            ")");
            budget.add(name, data.size(), static_cast<std::size_t>(n));
            data.append(buf, static_cast<std::size_t>(n));
        }
    }
    return parts;
}

} // namespace xlsx::detail
