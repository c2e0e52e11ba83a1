// Why the platform's policy build refused a module, told in the terms of
// what the user ticked: the build's own output names paths in the form the
// platform looks them up (/etc/rc.d/init.d/x for a ticked /etc/init.d/x)
// and grants as type, class and permission, none of which the user saw.
#pragma once

#include <ravk/values.h>

#include <string>
#include <utility>
#include <vector>

namespace generator {

// The cause of a refused build read from `output`, make's output for the
// module `module` whose .fc source holds `fcLines` (each line with the path
// the user ticked for it): the ticked paths that the platform already types
// (with their types), the ticked sensitive resources of `mgzylabel` whose
// permission the platform forbids (with the permissions) or whose type it
// lacks, each with what the user can do. Empty when the output names none
// of these.
std::string refusalCause(const std::string &output, const std::string &module,
                         const std::vector<std::pair<std::string, std::string>> &fcLines,
                         const ravk::Value &mgzylabel);

} // namespace generator
