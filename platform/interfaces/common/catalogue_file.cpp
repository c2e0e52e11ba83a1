#include "catalogue_file.h"

#include <settings.h>

#include <ravk/jsonfile.h>

#include <mutex>
#include <sys/stat.h>
#include <tuple>

namespace interfaces::detail {
namespace {

// What tells one version of a file from another: a rewrite through a
// temporary file gives a new inode, one in place a new change time.
using Stamp = std::tuple<std::string, dev_t, ino_t, off_t, long, long, long, long>;

Stamp stampOf(const std::string &path, const struct stat &st) {
    return {path,
            st.st_dev,
            st.st_ino,
            st.st_size,
            st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec,
            st.st_ctim.tv_nsec};
}

} // namespace

std::shared_ptr<const ravk::Value> readCatalogue() {
    static std::mutex guard;
    static Stamp kept;
    static std::shared_ptr<const ravk::Value> parsed;

    const std::string path = settings::MGZYFILE();
    struct stat st {};
    const bool regular = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::lock_guard<std::mutex> lock(guard);
    if (regular && parsed && kept == stampOf(path, st))
        return parsed;
    // The stamp is taken before the read: a file replaced meanwhile differs
    // from it at the next call and is read again.
    parsed.reset();
    auto fresh = std::make_shared<const ravk::Value>(ravk::readJsonFile(path));
    if (regular) {
        kept = stampOf(path, st);
        parsed = fresh;
    }
    return fresh;
}

} // namespace interfaces::detail
