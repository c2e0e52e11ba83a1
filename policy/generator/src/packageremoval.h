// The removal of an earlier package, for the generator, which already holds
// the generation lock on the package when it starts.
#pragma once

#include <string>

namespace generator {

// Removes the package of `secpname` as withdrawPackage does, the caller
// holding the lock. Answers why it stays, or nothing.
std::string removePackage(const std::string &secpname);

} // namespace generator
