// Platform function library: the target platform's services that the tool
// calls by name. Values cross this boundary as ravk::Value (ordered maps,
// lists, texts); keyword arguments are an object holding only the keywords
// that were passed.
#pragma once

#include <ravk/export.h>
#include <ravk/values.h>

#include <optional>
#include <string>

namespace interfaces {

using ravk::Value;

// --- Package reading -------------------------------------------------------

// Reads the package at `path` ("rpm" or "deb" in `kind`) into the package
// map, or gives no result when the file cannot be read as such a package;
// the reason of a refusal is then written to the log (LOGFILE) first.
RAVK_EXPORT std::optional<Value> ravk_get_software_list(const std::string &kind,
                                                        const std::string &path);

// --- Input checks ----------------------------------------------------------

// Boolean true when `name` may become part of type and file names.
RAVK_EXPORT Value ravk_softname_check_format(const std::string &name);

// Boolean true when `path` is acceptable as the backup path ("" = none).
RAVK_EXPORT Value ravk_protect_dir_format_check(const std::string &path,
                                                const std::string &category);

// --- Policy source pieces --------------------------------------------------

// One file-context line; keywords `fcpath`, `label_t`, `filetype`.
RAVK_EXPORT std::string ravk_generate_ravk_fc(const Value &kwargs);

// Removes exact duplicate lines from the finished .fc file, keeping the first.
RAVK_EXPORT void ravk_fc_file_repeat_check(const std::string &fcfile);

// One type-enforcement piece; keywords `modulename` or `label`, `label_t`,
// `tetype`, `tclass`, `limit`.
RAVK_EXPORT std::string generate_ravk_te(const Value &kwargs);

// One base-policy interface call; keywords `domain`, `filelabel`, `interface`.
RAVK_EXPORT std::string ravk_generate_inter_te(const Value &kwargs);

// Permission set of a sensitive resource of the catalogue, as allow-rule text:
// that of the first row of the kind and type label.
RAVK_EXPORT std::string ravk_get_qor_mgzy_json_seargs(const std::string &platform,
                                                      const std::string &kind,
                                                      const std::string &label);

// The same for the rows of the kind and type label that the user ticked,
// named by their files (the selection entries' "mgzy" values): the union of
// their permissions.
RAVK_EXPORT std::string ravk_get_qor_mgzy_json_seargs(const std::string &platform,
                                                      const std::string &kind,
                                                      const std::string &label, const Value &files);

// --- Package hand-over -----------------------------------------------------

// Writes the selections and the package descriptor to JSONFILE.
RAVK_EXPORT void ravk_mgzylabel_add_make(const Value &mgzylabel, const Value &scontext_dict);

// Whether `secpname` may name a package: /root/<secpname>.secp is then one
// file directly in /root, its name within the system's limit (no "/", line
// break or NUL, not empty, "." or ".."). No package is written, or removed,
// under another name.
RAVK_EXPORT bool ravk_secp_package_name_ok(const std::string &secpname);

// Packs the work directory into /root/<secpname>.secp; std::invalid_argument
// when `secpname` may not name a package.
RAVK_EXPORT void ravk_encrypt_secp_package(const std::string &secpname);

// --- Catalogue ---------------------------------------------------------------

// Writes MGZYFILE from the row lists of the four platform sheets, in the
// order Talvane, Pellora, Kestrune, Kestrune-服务器.
RAVK_EXPORT void ravk_mgzy_format_json_file(const std::optional<Value> &talvane,
                                            const std::optional<Value> &pellora,
                                            const std::optional<Value> &kestrune,
                                            const std::optional<Value> &kestrune_server);

// --- Bound by the application, never called by it ----------------------------

// Writes `data` as UTF-8 JSON to `path` (temporary file, then rename).
RAVK_EXPORT void ravk_generate_json_file(const Value &data, const std::string &path);

// The software name of a package (first item of its `software_ver`), or no
// result when the package cannot be read.
RAVK_EXPORT std::optional<std::string> ravk_get_software_name(const std::string &kind,
                                                              const std::string &path);

// Removing a kill-protection token is not provided on this platform: always
// throws std::runtime_error saying so.
RAVK_EXPORT void ravk_prevent_kill_token_rmfile(const std::string &token);

// The running system's name and version (PRETTY_NAME of /etc/os-release), or
// "unknown" when it cannot be read.
RAVK_EXPORT std::string ravk_system_version();

} // namespace interfaces
