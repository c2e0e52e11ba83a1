// How a file-context expression of a generated module is read back into the
// path it names: one reading for the policy build's check (ravk-fccheck) and
// for the generator, which names the paths that check refuses as the user
// ticked them.
#pragma once

#include <optional>
#include <string>

namespace fcexpression {

// The one path that a literal expression matches, as libselinux's regular
// expressions (PCRE2) read it, and whether it named what lies below that
// path (a folder's path followed by "/.*").
struct Literal {
    std::string path;
    bool folder = false;
};

// Nothing when the expression matches more than one path: an unescaped
// metacharacter, or a backslash before a letter or digit that is not a
// byte escape (\d, \w, \b and back references are classes, assertions or
// references; PCRE2 refuses the other letters). A backslash before any
// other character takes it as it stands; \xH and \xHH are that byte, and
// \a \e \f \n \r \t the control byte they name.
std::optional<Literal> literalPath(const std::string &expression);

// `path` printable on one line: control bytes as \xNN.
std::string shown(const std::string &path);

} // namespace fcexpression
