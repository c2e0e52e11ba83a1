// The generator's judgement of a request's own fields: the backup path and
// the ticked paths. Published so that the main window's input check asks
// the very question the generator asks, before any build.
#pragma once

#include <ravk/export.h>
#include <ravk/values.h>

#include <string>

namespace generator {

// Why the backup path and the ticked paths of the policy description
// `softdict` cannot make one module, in the user's terms (the path as given
// or ticked, and what to do), or nothing: a backup path also ticked as an
// executable, an anti-kill path or a software directory would give one path
// two types, and a path holding a line break or NUL would break the
// file-context source. Keys that are missing or of another kind are left to
// the writer, which meets them at its own place.
RAVK_EXPORT std::string fieldRefusal(const ravk::Value &softdict);

} // namespace generator
