// Requests as the windows can make them, built for real: every row either
// gives a package whose module builds, links and expands against the base
// policy, or ends false with nothing handed over. The rows cover every pair
// of values of the dimensions (platform, anti-kill and process status,
// executables, sensitive resources of the shipped catalogue, protected
// directories, backup file or directory); each row runs in a child process
// of its own, two at a time, with settings of its own.
#include "generatorfixture.h"

#include <journal.h>
#include <policybuild.h>
#include <qorcompilepp.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ravk::Value;

namespace {

const char *const kPlatforms[] = {"Talvane", "Pellora", "Kestrune", "Kestrune-服务器"};
const char *const kMakefiles[] = {"TVMAKEFILE", "PLMAKEFILE", "KSMAKEFILE", "KSMAKEFILE_SERVER"};

// Anti-kill choices with the process status they give.
struct Kill {
    bool antikill;
    bool allowkill;
    const char *status;
};
const Kill kKills[] = {{false, false, "nokill"},
                       {false, true, "prkill"},
                       {true, false, "prkill"},
                       {true, true, "kill"}};

struct Row {
    int platform;
    int kill;
    bool exec;
    bool resources;
    bool dirs;
    bool backupDir;
    bool unknownResource = false; // a catalogue type the base policy lacks
};

// All 16 pairs of platform and anti-kill choice; the four yes/no dimensions
// follow from their bits so that every pair of any two dimensions occurs.
std::vector<Row> rows() {
    std::vector<Row> out;
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 4; ++k) {
            const bool p1 = p & 1, p2 = p & 2, k1 = k & 1, k2 = k & 2;
            out.push_back({p, k, p1 != k1, p2 != k2, p1 != k2, p2 != k1});
        }
    out.push_back({1, 0, true, true, false, false, true});
    return out;
}

// One selection entry of each object kind that the platform's shipped
// catalogue holds, as the sensitive-resource page builds them.
Value shippedSelections(const std::string &platform) {
    const Value catalogue = Value::parse(ravktest::readFile(RAVK_SHIPPED_CATALOGUE));
    Value out = Value::array();
    std::vector<std::string> kinds;
    for (const Value &row : catalogue[platform]) {
        const std::string kind = row[2];
        if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            continue;
        kinds.push_back(kind);
        std::string label = row[4];
        label.erase(std::remove(label.begin(), label.end(), '\n'), label.end());
        out.push_back(gentest::selection(kind, label, row[1]));
    }
    return out;
}

class MatrixTest : public gentest::GeneratorTest {
protected:
    struct Request {
        Row row;
        std::unique_ptr<ravktest::TempSettings> settings;
        Value softdict;
        Value selections;
        std::string platform;
        pid_t pid = 0;
    };

    Request prepare(const Row &row, std::size_t i) {
        Request r{row, std::make_unique<ravktest::TempSettings>(), Value(), Value(), "", 0};
        r.platform = kPlatforms[row.platform];
        r.settings->set("LOGFILE", gentest::processLog());
        const std::string name = gentest::unique("mx") + "_" + std::to_string(i);
        Value d = gentest::description(name, name);
        const Kill &kill = kKills[row.kill];
        const Value exec = {"/opt/mx/bin/app", "/opt/mx/bin/helper"};
        d["execprocess"] = row.exec ? exec : Value::array();
        d["prkillprocess"] = kill.antikill ? Value{"/opt/mx/bin/app"} : Value::array();
        d["allowkillprocess"] = kill.allowkill ? Value{"/opt/mx/bin/app"} : Value::array();
        if (kill.allowkill && !kill.antikill)
            d["allowkillprocess"] = {"/opt/mx/bin/helper"};
        d["process_status"] = kill.status;
        d["softdir_protect"] = row.dirs ? Value{"/opt/mx", "/usr/share/mx/"} : Value::array();
        d["protect_dir"] = row.backupDir ? "/var/backup/mx/" : "/var/lib/mx/state.db";
        r.selections = row.resources ? shippedSelections(r.platform) : Value::array();
        if (row.unknownResource) {
            r.selections.push_back(gentest::selection("文件", "ravk_nosuch_t", "/etc/nosuch"));
            Value catalogue = Value::parse(ravktest::readFile(RAVK_SHIPPED_CATALOGUE));
            catalogue[r.platform].push_back(
                {99, "/etc/nosuch", "文件", "读写", "ravk_nosuch_t", "read"});
            ravktest::writeFile(r.settings->dir().path() / "mgzy.json", catalogue.dump());
        } else {
            r.settings->set("MGZYFILE", RAVK_SHIPPED_CATALOGUE);
        }
        r.softdict = d;
        return r;
    }

    // The child: the request, then its own link check of the module it
    // made. Reports through a file; never returns.
    [[noreturn]] static void runChild(const Request &r) {
        setenv("VANTORIL_SETTINGS", r.settings->file().c_str(), 1);
        std::string report;
        try {
            QorCompilePP pp(r.softdict, r.platform, r.selections);
            const bool made = pp.compile();
            report = made ? "made\n" : "refused\n";
            if (made) {
                const auto linked = policytest::linkAndExpand({pp.policydir + pp.sename + ".pp"});
                report += std::to_string(linked.status) + "\n" + linked.output;
            }
        } catch (const std::exception &e) {
            report = std::string("threw\n") + e.what();
        }
        ravktest::writeFile(r.settings->dir().path() / "report", report);
        _exit(0);
    }

    static void wait(Request &r) {
        int status = 0;
        waitpid(r.pid, &status, 0);
        r.pid = 0;
    }
};

TEST_F(MatrixTest, EveryRequestGivesAnInstallableModuleOrNothing) {
    // The log opens its streams lazily, and the base policy for the link
    // checks is made on first use: both before the children share them.
    journal::log("matrix start");
    journal::errorlog("matrix start");
    policytest::processDebianBase();
    std::vector<Request> requests;
    for (const Row &row : rows())
        requests.push_back(prepare(row, requests.size()));

    constexpr std::size_t kParallel = 2;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (i >= kParallel)
            wait(requests[i - kParallel]);
        requests[i].pid = fork();
        ASSERT_GE(requests[i].pid, 0);
        if (requests[i].pid == 0)
            runChild(requests[i]);
    }
    for (Request &r : requests)
        if (r.pid)
            wait(r);

    for (const Request &r : requests) {
        const Row &row = r.row;
        SCOPED_TRACE(r.platform + " " + kKills[row.kill].status +
                     (kKills[row.kill].antikill ? " antikill" : "") +
                     (row.exec ? " exec" : " no-exec") +
                     (row.resources ? " resources" : " no-resources") + (row.dirs ? " dirs" : "") +
                     (row.backupDir ? " backup-dir" : " backup-file") +
                     (row.unknownResource ? " unknown-resource" : ""));
        const std::string report = ravktest::readFile(r.settings->dir().path() / "report");
        const std::string secpname = r.softdict["secpname"];
        const std::string work = (*r.settings)["POLICYPATH"] + secpname + "/";
        const std::string package = "/root/" + secpname + ".secp";
        if (row.unknownResource) {
            EXPECT_EQ(report, "refused\n");
            EXPECT_FALSE(fs::exists(package));
            EXPECT_FALSE(fs::exists(work + "mgzylabel.json"));
            EXPECT_FALSE(fs::exists((*r.settings)["JSONFILE"]));
        } else {
            EXPECT_EQ(report.substr(0, 7), "made\n0\n") << report;
            EXPECT_TRUE(fs::is_regular_file(package));
            EXPECT_TRUE(fs::is_regular_file(work + "mgzylabel.json"));
        }
        fs::remove(package);
    }
}

} // namespace
