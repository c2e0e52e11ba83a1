// Reading and writing JSON files of the platform layer.
#pragma once

#include <ravk/values.h>

#include <string>

namespace interfaces::detail {

// Replaces the file at `path` with `text` through a temporary file of an
// unpredictable name in the same folder, created new (never through a
// link), synced and renamed into place; the folder is synced after the
// rename. The file is either old or whole, also after a crash. It keeps the
// permission bits of the file it replaces (0644 when new). Throws
// std::runtime_error naming the cause on failure.
void writeFileAtomically(const std::string &path, const std::string &text);

// Writes `data` as UTF-8 JSON to `path` through a temporary file in the same
// folder that is renamed into place, so the file is either old or whole.
// Throws std::runtime_error on failure, or nlohmann's type_error on invalid UTF-8.
void writeJsonAtomically(const std::string &path, const ravk::Value &data);

// The JSON file at `path`, parsed. Throws std::runtime_error naming the file
// and the cause when it cannot be read, is no JSON or nests lists and maps
// deeper than ravk::kMaxJsonDepth, so a hostile file cannot overflow the
// stack of whoever copies the value.
ravk::Value readJsonFile(const std::string &path);

} // namespace interfaces::detail
