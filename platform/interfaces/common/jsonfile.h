// Writing JSON files of the platform layer (they are read through
// ravk::readJsonFile).
#pragma once

#include <ravk/values.h>

#include <string>

namespace interfaces::detail {

// Replaces the file at `path` with `text` through a temporary file of an
// unpredictable name in the same folder, created new (never through a
// link), synced and renamed into place; the folder is synced after the
// rename. The file is either old or whole, also after a crash, and a signal
// that ends the tool meanwhile leaves no temporary file. It keeps the
// permission bits of the file it replaces (0644 when new); something at
// `path` that is no regular file is left as it is and fails the call.
// Throws std::runtime_error naming the cause on failure.
void writeFileAtomically(const std::string &path, const std::string &text);

// Writes `data` as UTF-8 JSON to `path` through a temporary file in the same
// folder that is renamed into place, so the file is either old or whole.
// Throws std::runtime_error on failure, or nlohmann's type_error on invalid UTF-8.
void writeJsonAtomically(const std::string &path, const ravk::Value &data);

} // namespace interfaces::detail
