// Configuration module: the named constants of an installed tool.
//
// Values come from the JSON object in the file named by the environment
// variable VANTORIL_SETTINGS when it is set (every name must then be in that
// file: a missing one is a failure, never a default), otherwise from the
// built-in defaults of an installed tool under /opt/Vantoril/. A value is read
// at the moment it is used.
#pragma once

#include <ravk/export.h>

#include <string>
#include <vector>

namespace settings {

// The environment variable that names a settings file.
inline constexpr const char *kSettingsEnv = "VANTORIL_SETTINGS";

// The eleven names the component provides.
RAVK_EXPORT const std::vector<std::string> &names();

// The text of setting `name`; ravk::KeyError when the component lacks it,
// std::runtime_error when the settings file cannot be read.
RAVK_EXPORT std::string value(const std::string &name);

RAVK_EXPORT std::string LOGFILE();
RAVK_EXPORT std::string ENCODING();
RAVK_EXPORT std::string POLICYPATH();
RAVK_EXPORT std::string JSONFILE();
RAVK_EXPORT std::string MGZYFILE();
RAVK_EXPORT std::string EXCELFILE();
RAVK_EXPORT std::string TVMAKEFILE();
RAVK_EXPORT std::string PLMAKEFILE();
RAVK_EXPORT std::string KSMAKEFILE();
RAVK_EXPORT std::string KSMAKEFILE_SERVER();
RAVK_EXPORT std::string VERSION();

} // namespace settings
