#include "fakeplatform.h"

#include <interfaces.h>
#include <qorcompilepp.h>

#include <stdexcept>

namespace fake {

std::function<std::optional<ravk::Value>(const std::string &, const std::string &)> reader;
std::vector<std::pair<std::string, std::string>> reads;
std::function<ravk::Value(const std::string &)> softname;
std::function<ravk::Value(const std::string &, const std::string &)> protect;
std::vector<std::pair<std::string, std::string>> protectCalls;
std::optional<bool> compileAnswer;
std::vector<ravk::Value> softdicts;
std::vector<ravk::Value> mgzylabels;
std::vector<std::string> sysnames;

void reset() {
    reader = [](const std::string &, const std::string &) { return std::nullopt; };
    reads.clear();
    softname = [](const std::string &) { return ravk::Value(true); };
    protect = [](const std::string &, const std::string &) { return ravk::Value(true); };
    protectCalls.clear();
    // An empty optional here makes compile() throw instead of returning.
    compileAnswer = true;
    softdicts.clear();
    mgzylabels.clear();
    sysnames.clear();
}

ravk::Value package(const ravk::Value &execs, const ravk::Value &dirs) {
    ravk::Value names = ravk::Value::array();
    // The name is the text after the last '/': "/usr/bin/foo" gives "foo"; a path without '/'
    // gives npos, and npos + 1 wraps to 0, so the whole string is kept.
    for (const auto &e : execs)
        names.push_back(e.get<std::string>().substr(e.get<std::string>().rfind('/') + 1));
    // Every executable also counts as a package file, there are no other files, and the version
    // fields are fixed.
    return {{"soft_exec_file", execs},         {"soft_exec_name", names},
            {"secsoft", ravk::Value::array()}, {"softdir_t", dirs},
            {"soft_all_file", execs},          {"soft_noexec_file", ravk::Value::array()},
            {"software_ver", {"foo", "2.1"}},  {"software_packname", {"foo-bin", "2.1-3"}}};
}

} // namespace fake

namespace interfaces {

std::optional<Value> ravk_get_software_list(const std::string &kind, const std::string &path) {
    // The call is recorded before the answer, so calls answered with nullopt are still counted.
    fake::reads.emplace_back(kind, path);
    return fake::reader(kind, path);
}

Value ravk_softname_check_format(const std::string &name) {
    return fake::softname(name);
}

Value ravk_protect_dir_format_check(const std::string &path, const std::string &category) {
    fake::protectCalls.emplace_back(path, category);
    return fake::protect(path, category);
}

} // namespace interfaces

bool QorCompilePP::compile() {
    // The arguments are kept before the answer is checked, so a compile that throws still leaves
    // what it was handed.
    fake::softdicts.push_back(softdict);
    fake::mgzylabels.push_back(mgzylabel);
    fake::sysnames.push_back(sysname);
    if (!fake::compileAnswer)
        throw std::runtime_error("generator failed");
    return *fake::compileAnswer;
}
