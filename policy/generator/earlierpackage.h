// The package that an earlier request left under a package name. A request
// that does not succeed must leave no package under its name, so each
// request removes it before anything can refuse it: the main window's input
// check as soon as it knows the name, the generator when it starts.
#pragma once

#include <ravk/export.h>

#include <string>

namespace generator {

// Where the platform's packaging puts the package `secpname`:
// "/root/" + secpname + ".secp".
RAVK_EXPORT std::string packagePath(const std::string &secpname);

// Removes the package of `secpname`, holding the generation lock on it
// meanwhile. Only a regular file goes, and only under a name the platform
// writes a package under (interfaces::ravk_secp_package_name_ok), so nothing
// but /root/<secpname>.secp is ever removed. A package
// that another generation is making now is that one's, and stays. Answers
// why an earlier package stays, or nothing.
RAVK_EXPORT std::string withdrawPackage(const std::string &secpname);

} // namespace generator
