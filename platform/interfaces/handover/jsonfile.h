// Writing JSON files of the platform layer.
#pragma once

#include <ravk/values.h>

#include <string>

namespace interfaces::detail {

// Replaces the file at `path` with `text` through a temporary file in the
// same folder that is renamed into place, so the file is either old or whole.
// Throws std::runtime_error on failure.
void writeFileAtomically(const std::string &path, const std::string &text);

// Writes `data` as UTF-8 JSON to `path` through a temporary file in the same
// folder that is renamed into place, so the file is either old or whole.
// Throws std::runtime_error on failure, or nlohmann's type_error on invalid UTF-8.
void writeJsonAtomically(const std::string &path, const ravk::Value &data);

} // namespace interfaces::detail
