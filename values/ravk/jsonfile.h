// The one guarded reader of JSON files that come from outside the tool:
// settings, the sensitive-resource catalogue and the hand-over file. Such a
// file may be a planted link, a FIFO that never ends, a device or a huge
// file; the reader takes none of these, so reading is bounded by the cap.
#pragma once

#include "values.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace ravk {

// Largest JSON file the tool reads. The shipped catalogue is some 22 KiB and
// the other files are smaller; the cap keeps a parse within seconds and a
// few hundred MiB of memory.
inline constexpr std::size_t kMaxJsonFileBytes = 16u << 20;

// A JSON file cannot be read: its text names the file and the cause.
class RAVK_EXPORT JsonFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of the regular file at `path`. The file is opened without
// following a link in its last segment and without waiting on a FIFO or
// device; a file that is no regular file, or longer than `maxBytes`, is
// refused with JsonFileError, as is one that cannot be opened or read.
std::string readGuardedFile(const std::string &path, std::size_t maxBytes = kMaxJsonFileBytes);

// `text`, read from the file `path`, parsed as JSON; JsonFileError naming the
// file when it is no JSON or nests deeper than kMaxJsonDepth.
Value parseJsonFile(const std::string &path, const std::string &text);

// The JSON file at `path`: readGuardedFile, then parseJsonFile.
Value readJsonFile(const std::string &path);

} // namespace ravk
