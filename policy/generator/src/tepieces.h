// The pieces of the .te source: every text comes from the platform function
// library for named arguments and is written exactly as returned.
#pragma once

#include "encodedfile.h"

#include <interfaces.h>
#include <ravk/values.h>
#include <rulepatterns.h>

#include <algorithm>
#include <string>

namespace generator {

// One of the six object kinds whose selections name a type.
inline bool isRequireKind(const std::string &key) {
    const auto &kinds = rulepatterns::TE_REQUIRE_CLASS_NAME;
    return std::find(kinds.begin(), kinds.end(), key) != kinds.end();
}

// The class that a grant on a resource kind names (目录 dir, 文件 file, the
// other kinds by the templates' class table); empty for another key.
inline std::string classOf(const std::string &kind) {
    if (kind == "目录")
        return "dir";
    if (kind == "文件")
        return "file";
    const ravk::Value &classes = rulepatterns::te_rules_policy_class_dict;
    return classes.contains(kind) ? ravk::text(classes.at(kind)) : std::string();
}

// The text of a selection's type label.
inline std::string labelText(const ravk::Value &v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

inline void piece(EncodedFile &te, const ravk::Value &kwargs) {
    te.write(interfaces::generate_ravk_te(kwargs));
}

inline void note(EncodedFile &te, const std::string &text) {
    piece(te, {{"label", text}, {"tetype", "policy_explanatory_note"}});
}

// A one-type line ("policy_type", "policy_type1").
inline void typeLine(EncodedFile &te, const char *tetype, const std::string &label) {
    piece(te, {{"label", label}, {"tetype", tetype}});
}

// A rule from `label` to `label_t` ("policy_allow_file_all", ...).
inline void rule(EncodedFile &te, const char *tetype, const std::string &label,
                 const std::string &label_t) {
    piece(te, {{"label", label}, {"label_t", label_t}, {"tetype", tetype}});
}

} // namespace generator
