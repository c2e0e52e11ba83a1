// Serialises generation requests on every place they write: the policy area
// (POLICYPATH) with its work directories, the hand-over file JSONFILE and
// the package under /root. Each is one path for every request that names
// it, and two policy areas may name one hand-over file or one package, so
// two tools generating at once would otherwise hand over packages that
// carry each other's files.
#pragma once

#include <string>
#include <vector>

class GenerationLock {
public:
    GenerationLock() = default;
    ~GenerationLock();
    GenerationLock(const GenerationLock &) = delete;
    GenerationLock &operator=(const GenerationLock &) = delete;

    // Takes the advisory locks (flock), without waiting, in this fixed
    // order: the policy area `base` (its lock file), the hand-over file
    // `handover` and the package file `package` (lock files in
    // /run/vantoril/ named after the file). A request never hangs the window
    // behind another one. Answers why it cannot (the area is refused,
    // another generation holds a lock, a lock file cannot be opened, the
    // hand-over file is there but is no regular file), or nothing.
    // The locks are held until the object ends, also by a process that ends
    // without releasing them: the system drops them with the descriptors.
    std::string take(const std::string &base, const std::string &handover,
                     const std::string &package);

    // Takes only the lock of the package file `package`, as take() does
    // last: enough for removing an earlier package. Answers as take().
    std::string takePackage(const std::string &package);

    // The last lock refused was held by another generation.
    bool busy() const { return busy_; }

private:
    // Opens and locks the lock file `path`; answers `busy` when another
    // process holds it, or the reason it cannot be locked, or nothing.
    std::string lock(const std::string &path, const std::string &busy);

    std::vector<int> fds_;
    bool busy_ = false;
};
