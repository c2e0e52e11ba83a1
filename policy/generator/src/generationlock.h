// Serialises generation requests on one policy area (POLICYPATH). The work
// directory, the package under /root and the hand-over file JSONFILE are
// each one path for every request, so two tools generating at once would
// hand over packages that carry each other's files.
#pragma once

#include <string>

class GenerationLock {
public:
    GenerationLock() = default;
    ~GenerationLock();
    GenerationLock(const GenerationLock &) = delete;
    GenerationLock &operator=(const GenerationLock &) = delete;

    // Takes the advisory lock (flock) on the lock file of the policy area
    // `base`, without waiting: a request never hangs the window behind
    // another one. Answers why it cannot (the area is refused, another
    // generation holds the lock, the lock file cannot be opened), or nothing.
    // The lock is held until the object ends, also by a process that ends
    // without releasing it: the system drops it with the descriptor.
    std::string take(const std::string &base);

private:
    int fd_ = -1;
};
