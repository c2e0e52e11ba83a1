/*
 * Supplies the named settings of an installed tool, either from a JSON file named by an
 * environment variable or from built-in defaults. defaults holds a static JSON object, and names
 * lists its keys once. value checks the variable on every call, loads and checks the file when it
 * names one, and looks the name up there. The per-setting functions each call value with their own
 * name.
 */
#include "settings.h"

#include <ravk/jsonfile.h>

#include <cstdlib>
#include <stdexcept>

namespace settings {
namespace {

// Defaults of an installed tool: everything it owns lies under /opt/Vantoril/.
const ravk::Value &defaults() {
    // These keys are also the list names() returns, so a setting added here is listed there too.
    static const ravk::Value values = {
        {"LOGFILE", "/opt/Vantoril/log/vantoril.log"},
        {"ENCODING", "utf-8"},
        {"POLICYPATH", "/opt/Vantoril/policy/"},
        {"JSONFILE", "/opt/Vantoril/data/mgzylabel.json"},
        {"MGZYFILE", "/opt/Vantoril/data/mgzy.json"},
        {"EXCELFILE", "/opt/Vantoril/data/mgzy.xlsx"},
        {"TVMAKEFILE", "/opt/Vantoril/policy-devel/Makefile.talvane"},
        {"PLMAKEFILE", "/opt/Vantoril/policy-devel/Makefile.pellora"},
        {"KSMAKEFILE", "/opt/Vantoril/policy-devel/Makefile.kestrune"},
        {"KSMAKEFILE_SERVER", "/opt/Vantoril/policy-devel/Makefile.kestrune-server"},
        {"VERSION", "QOR1.0"},
    };
    return values;
}

ravk::Value loadFile(const std::string &path) {
    ravk::Value v = ravk::readJsonFile(path);
    // The file must be an object for names to be looked up in it; an array or a number is refused
    // here with std::runtime_error.
    if (!v.is_object())
        throw std::runtime_error("settings file " + path + " is not a JSON object");
    return v;
}

} // namespace

const std::vector<std::string> &names() {
    // Built on the first call only; C++ makes this initialisation of a local static happen once,
    // even across threads.
    static const std::vector<std::string> all = [] {
        std::vector<std::string> n;
        for (const auto &item : defaults().items())
            n.push_back(item.key());
        return n;
    }();
    return all;
}

std::string value(const std::string &name) {
    // Read at every use, so a changed file or variable takes effect at once.
    const char *file = std::getenv(kSettingsEnv);
    // An empty variable counts as unset. When a file is named it is parsed in full on each call,
    // and a name it lacks is not filled from the defaults.
    const ravk::Value values = (file && *file) ? loadFile(file) : defaults();
    return ravk::text(ravk::at(values, name));
}

// Each accessor is one value() call, so it rereads the file and can throw just as value does.
std::string LOGFILE() {
    return value("LOGFILE");
}
std::string ENCODING() {
    return value("ENCODING");
}
std::string POLICYPATH() {
    return value("POLICYPATH");
}
std::string JSONFILE() {
    return value("JSONFILE");
}
std::string MGZYFILE() {
    return value("MGZYFILE");
}
std::string EXCELFILE() {
    return value("EXCELFILE");
}
std::string TVMAKEFILE() {
    return value("TVMAKEFILE");
}
std::string PLMAKEFILE() {
    return value("PLMAKEFILE");
}
std::string KSMAKEFILE() {
    return value("KSMAKEFILE");
}
std::string KSMAKEFILE_SERVER() {
    return value("KSMAKEFILE_SERVER");
}
std::string VERSION() {
    return value("VERSION");
}

} // namespace settings
