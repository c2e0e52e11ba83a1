// Configuration module: the named constants of an installed tool.
//
// Values come from the JSON object in the file named by the environment
// variable VANTORIL_SETTINGS when it is set (every name must then be in that
// file: a missing one is a failure, never a default), otherwise from the
// built-in defaults of an installed tool under /opt/Vantoril/. A value is read
// at the moment it is used.
#pragma once

#include <string>
#include <vector>

namespace settings {

// The environment variable that names a settings file.
inline constexpr const char *kSettingsEnv = "VANTORIL_SETTINGS";

// The eleven names the component provides.
const std::vector<std::string> &names();

// The text of setting `name`; ravk::KeyError when the component lacks it,
// std::runtime_error when the settings file cannot be read.
std::string value(const std::string &name);

std::string LOGFILE();
std::string ENCODING();
std::string POLICYPATH();
std::string JSONFILE();
std::string MGZYFILE();
std::string EXCELFILE();
std::string TVMAKEFILE();
std::string PLMAKEFILE();
std::string KSMAKEFILE();
std::string KSMAKEFILE_SERVER();
std::string VERSION();

} // namespace settings
