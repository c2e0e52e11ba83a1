// The sensitive-resource catalogue (MGZYFILE) as the platform functions read
// it.
#pragma once

#include <ravk/values.h>

#include <memory>

namespace interfaces::detail {

// The catalogue, parsed through the guarded reader (ravk::JsonFileError
// naming the file and the cause when it cannot be read). A request asks for
// it once in the input check and once for every grant it writes, so the
// parsed value is kept for as long as the same file stands unchanged at
// MGZYFILE: each version of the catalogue is parsed once, and a changed file
// takes effect at the next call.
std::shared_ptr<const ravk::Value> readCatalogue();

} // namespace interfaces::detail
