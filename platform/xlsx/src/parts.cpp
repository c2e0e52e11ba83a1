#include "parts.h"

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <memory>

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
        if (total_ > limits_.ratioFloor && total_ / limits_.ratio > fileBytes_)
            throw Error(label_ + ": the workbook's parts expand to more than " +
                        std::to_string(limits_.ratio) + " times the file's size (a zip bomb?)");
    }

private:
    const std::string &label_;
    const Limits &limits_;
    std::size_t fileBytes_;
    std::size_t total_ = 0;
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
    std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
    if (!a)
        throw Error(label + ": cannot start the zip reader");
    // Only the zip format, read through its central directory; no filters.
    archive_read_support_format_zip_seekable(a.get());

    std::size_t fileBytes = 0;
    int rc;
    if (source.path) {
        std::error_code ec;
        fileBytes = std::filesystem::file_size(*source.path, ec);
        if (ec)
            throw Error(label + ": cannot read the workbook: " + ec.message());
        rc = archive_read_open_filename(a.get(), source.path->c_str(), 1 << 16);
    } else {
        fileBytes = source.data->size();
        rc = archive_read_open_memory(a.get(), source.data->data(), source.data->size());
    }
    if (rc != ARCHIVE_OK)
        throw Error(label + ": not a workbook (" + archiveError(a.get()) + ")");

    Budget budget(label, limits, fileBytes);
    Parts parts;
    archive_entry *entry = nullptr;
    while ((rc = archive_read_next_header(a.get(), &entry)) != ARCHIVE_EOF) {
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
