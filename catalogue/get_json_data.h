// Lookup of one platform's rows in the sensitive-resource catalogue.
#pragma once

#include <ravk/values.h>

#include <string>

// The rows stored under `system` (a platform text) in the catalogue file
// MGZYFILE, read anew on every call. Throws ravk::JsonFileError when the
// file cannot be read, is no regular file (a link, a FIFO), is longer than
// ravk::kMaxJsonFileBytes, is not UTF-8 JSON or nests lists and maps deeper
// than ravk::kMaxJsonDepth (before any log record); after the log
// record "load MGZY json data success." throws ravk::KeyError when the
// catalogue lacks `system`, ravk::TypeError when it is no JSON object.
RAVK_EXPORT ravk::Value get_json_data(const std::string &system);
