// The target platforms and what each implies for the module: the one place
// that names them. The main window's chooser, the catalogue's sheets and the
// platform's catalogue writer cannot link the generator; tests hold them to
// this table.
#pragma once

#include <ravk/values.h>

#include <string>

namespace generator {

// The platform texts, in the order the main window offers them and the
// catalogue lists them, each mapped to: "makefile", the name of the setting
// that holds its policy makefile; "script_t", the script domain of its
// package manager that the .te requires (empty when there is none);
// "domtrans", the package manager's domain-transition interface; and
// "antikill_first", whether the anti-kill executables' transition comes
// before the main domain's.
RAVK_EXPORT const ravk::Value &platforms();

// The row of `sysname`, compared on the whole text; std::invalid_argument
// naming it when it is none of the platforms.
RAVK_EXPORT const ravk::Value &platformOf(const std::string &sysname);

} // namespace generator
