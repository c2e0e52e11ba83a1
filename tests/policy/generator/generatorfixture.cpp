/*
 * Builds the inputs the generator tests share: a 20-key description, selection entries, and a
 * catalogue repeated for each of four platforms. The fixture points LOGFILE at one log that lasts
 * for the whole process, writes the catalogue to MGZYFILE and records the log's current size.
 * `records()` parses only what was appended after that mark, so a test can call `mark()` again
 * just before the step it checks. It then sees that step's records alone.
 */
#include "generatorfixture.h"

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace gentest {

const std::string &processLog() {
    // Function-local statics are built on first call and live until the process ends, so every
    // test gets the same path.
    static const ravktest::ScratchDir dir;
    static const std::string path = (dir.path() / "vantoril.log").string();
    return path;
}

ravk::Value description(const std::string &softname, const std::string &secpname) {
    ravk::Value d = ravk::Value::object();
    d["softname"] = softname;
    d["soft_all_file"] = ravk::Value::array();
    d["softdir_t"] = ravk::Value::array();
    d["soft_exec_file"] = ravk::Value::array();
    d["soft_noexec_file"] = ravk::Value::array();
    d["secsoft"] = ravk::Value::array();
    d["prkillprocess"] = ravk::Value::array();
    d["allowkillprocess"] = ravk::Value::array();
    d["process_status"] = "nokill";
    d["execprocess"] = ravk::Value::array();
    d["protect_dir"] = "";
    d["softdir_protect"] = ravk::Value::array();
    d["software_oem"] = "oem";
    d["software_type"] = "办公软件";
    d["software_name"] = softname;
    d["software_ver"] = "1.0";
    d["software_packname"] = softname;
    d["software_packver"] = "1.0";
    d["version"] = "QOR-test";
    d["secpname"] = secpname;
    return d;
}

ravk::Value selection(const std::string &kind, const std::string &label, const std::string &file) {
    ravk::Value e = ravk::Value::object();
    // The kind string itself is the key, for example "目录", mapped to the label, beside "mgzy" for
    // the file.
    e[kind] = label;
    e["mgzy"] = file;
    return e;
}

ravk::Value catalogue() {
    // Types of Debian's base policy, with permissions its neverallow rules
    // leave open, so that modules made from these rows install.
    const ravk::Value rows = ravk::Value::parse(R"([
        ["1", "/etc/pam.d/", "目录", "读写", "etc_t", "read getattr search open"],
        ["2", "/etc/motd", "文件", "读写", "etc_runtime_t", "read getattr open"],
        ["3", "/dev/sda", "块设备文件", "读写", "fixed_disk_device_t", "getattr"],
        ["4", "/dev/null", "字符文件", "读写", "null_device_t", "read getattr"],
        ["5", "/etc/localtime", "软链接文件", "读写", "locale_t", "read getattr"],
        ["6", "mmap_zero", "内存保护", "读写", "kernel_t", "mmap_zero"]
    ])");
    ravk::Value c = ravk::Value::object();
    for (const char *platform : {"Talvane", "Pellora", "Kestrune", "Kestrune-服务器"})
        c[platform] = rows;
    return c;
}

std::string unique(const std::string &stem) {
    // Same stem, same result within one process; a different pid separates test programs running
    // at once.
    return stem + "_" + std::to_string(getpid());
}

GeneratorTest::GeneratorTest() {
    // LOGFILE is set before anything logs, and `mark()` runs last so the setup's own output is not
    // counted.
    settings.set("LOGFILE", processLog());
    settings.set("MGZYFILE", (settings.dir().path() / "mgzy.json").string());
    ravktest::writeFile(settings["MGZYFILE"], catalogue().dump());
    mark();
}

void GeneratorTest::mark() {
    std::error_code ec;
    // When the log does not exist yet, or `exists` reports an error, the start is 0 and the whole
    // future log counts.
    logStart_ = fs::exists(processLog(), ec) ? fs::file_size(processLog()) : 0;
}

std::vector<Record> GeneratorTest::records() const {
    // Only the bytes after `logStart_` are parsed.
    const std::string log = ravktest::readFile(processLog()).substr(logStart_);
    // "<date> <time> <logger> <thread> <file> <function>():<line> <text>";
    // a text with line breaks continues on the following lines.
    static const std::regex head(R"(^\d{4}/\d{2}/\d{2} \S+ (DEBUG|ERROR) \d+ \S+ \S+\(\):\d+ )");
    std::vector<Record> out;
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t end = log.find('\n', pos);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(pos, end - pos);
        std::smatch m;
        // A line matching the header starts a new record: group 1 is the logger and the rest after
        // "():<line> " is the text. Other lines are appended to the previous record, and any
        // before the first record are dropped.
        if (std::regex_search(line, m, head))
            out.push_back({m[1], m.suffix()});
        else if (!out.empty())
            out.back().text += "\n" + line;
        // A final line without a newline sets `end` to the size, so `pos` passes the end and the
        // loop stops.
        pos = end + 1;
    }
    return out;
}

std::vector<std::string> GeneratorTest::texts() const {
    std::vector<std::string> out;
    for (const auto &r : records())
        out.push_back(r.text);
    return out;
}

std::string GeneratorTest::workdir(const std::string &secpname) const {
    // Plain concatenation, so POLICYPATH has to end in "/" for the result to be a folder inside
    // it.
    return settings["POLICYPATH"] + secpname + "/";
}

} // namespace gentest
