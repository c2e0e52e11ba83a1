// Branches of the .te writer that the reviewed sources do not all walk: the
// process rules by process status, a work directory that is gone, and a
// platform it does not know.
#include "generatorfixture.h"

#include <makepp.h>

#include <filesystem>
#include <regex>
#include <utility>

namespace fs = std::filesystem;
using gentest::Record;
using gentest::selection;
using ravk::Value;
using Strings = std::vector<std::string>;

namespace {

class TeTest : public gentest::GeneratorTest {};

// Each row sets process_status and prkillprocess, generates the .fc and then the .te, and collects
// every allow rule on the process class in file order. With "kill" and both domains in play there
// are four rules, cross rules included. "prkill", "Kill" and "" give only the two self rules in
// these rows, so only the exact text "kill" adds the cross rules. "nokill" gives no rule at all.
TEST_F(TeTest, ProcessRulesFollowTheStatus) {
    // One ticked selection. It is enough to bring in the main domain's rules.
    const Value one = {selection("目录", "etc_t", "/etc/pam.d/")};
    const Value none = Value::array();
    // An anti-kill process list. When it is empty, no rule names the anti-kill domain.
    const Value antikill = {"/opt/s/guard"};
    // "P" the anti-kill domain, "M" the main domain; source then target.
    struct Row {
        const char *status;
        Value prkill;
        Value selections;
        Strings rules;
    };
    const std::vector<Row> rows = {
        {"kill", antikill, one, {"P P", "P M", "M M", "M P"}},
        {"kill", antikill, none, {"P P"}},
        {"kill", none, one, {"M M"}},
        {"nokill", antikill, one, {}},
        {"prkill", antikill, one, {"P P", "M M"}},
        {"prkill", antikill, none, {"P P"}},
        {"prkill", none, one, {"M M"}},
        {"Kill", antikill, one, {"P P", "M M"}},
        {"", antikill, one, {"P P", "M M"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.status) + " " + row.prkill.dump() + row.selections.dump());
        Value d = gentest::description("st", "st");
        d["process_status"] = row.status;
        d["prkillprocess"] = row.prkill;
        MakePP pp(d, "Pellora", row.selections);
        // The && skips the .te step when the .fc step fails, and a failed step stops the row.
        ASSERT_TRUE(pp.generateFc() && pp.generateTe());
        const std::string te = ravktest::readFile(workdir("st") + pp.sename + ".te");
        // Maps the main label to M and the anti-kill label to P. Any other type keeps its own
        // name, so a stray domain shows up in the failure text.
        const auto name = [&pp](const std::string &type) {
            return type == pp.selabel ? "M" : type == pp.selabel_prkill_t ? "P" : type;
        };
        // Captures source and target of each rule whose class is process. For example, "allow X
        // Y:process { sigkill }" with X the main label and Y the anti-kill label becomes "M P". It
        // is static, so it is compiled once for all rows.
        static const std::regex rule(R"(allow (\S+) (\S+):process )");
        Strings rules;
        for (auto it = std::sregex_iterator(te.begin(), te.end(), rule);
             it != std::sregex_iterator(); ++it)
            if ((*it)[1] != "ravk_softmanager_t")
                rules.push_back(name((*it)[1]) + " " + name((*it)[2]));
        // The vector compare checks the order of the rules as well as their count.
        EXPECT_EQ(rules, row.rules);
    }
}

// Two catalogue rows of one type with different permissions: each grant,
// the anti-kill domain's too, carries the permissions of the rows ticked.
TEST_F(TeTest, GrantsCarryTheTickedRowsPermissions) {
    // Writes a catalogue for Talvane with two rows of type net_conf_t. The last column is each
    // row's permission set.
    ravktest::writeFile(settings["MGZYFILE"], R"({"Talvane": [
        ["1", "/etc/hosts", "文件", "读写", "net_conf_t", "read open getattr"],
        ["2", "/etc/resolv.conf", "文件", "读写", "net_conf_t", "getattr"]]})");
    const Value hosts = selection("文件", "net_conf_t", "/etc/hosts");
    const Value resolv = selection("文件", "net_conf_t", "/etc/resolv.conf");
    // Each case pairs a set of ticked rows with the set every grant must carry. With both rows
    // ticked, all grants carry read open getattr, the larger set, which already holds getattr.
    const std::pair<Value, std::string> rows[] = {
        {Value::array({resolv}), "{ getattr }"},
        {Value::array({hosts}), "{ read open getattr }"},
        {Value::array({resolv, hosts}), "{ read open getattr }"},
    };
    // Anti-kill processes are set, so each ticked row yields two grants: one for the main domain
    // and one for the anti-kill domain.
    Value d = gentest::description("perm", "perm");
    d["prkillprocess"] = {"/opt/s/guard"};
    for (const auto &[selections, set] : rows) {
        SCOPED_TRACE(selections.dump());
        MakePP pp(d, "Talvane", selections);
        ASSERT_TRUE(pp.generateFc() && pp.generateTe());
        const std::string te = ravktest::readFile(workdir("perm") + pp.sename + ".te");
        static const std::regex grant(R"(allow \S+ net_conf_t:file ([^;]*);)");
        Strings grants;
        for (auto it = std::sregex_iterator(te.begin(), te.end(), grant);
             it != std::sregex_iterator(); ++it)
            grants.push_back((*it)[1]);
        // The grant count is twice the number of selections. For example, two rows ticked give
        // four grants, all with the same set.
        EXPECT_EQ(grants, Strings(2 * selections.size(), set));
    }

    // A ticked row that the catalogue no longer holds is refused, with the
    // reason.
    const Value gone = {selection("文件", "net_conf_t", "/etc/gone")};
    MakePP pp(d, "Talvane", gone);
    // The .fc step still succeeds with a path the catalogue lacks. Only the .te step checks the
    // catalogue.
    ASSERT_TRUE(pp.generateFc());
    mark();
    EXPECT_FALSE(pp.generateTe());
    const auto r = records();
    // The refusal record comes first, and then a second record follows.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].logger, "ERROR");
    EXPECT_NE(r[0].text.find("/etc/gone (文件 net_conf_t) is not in the catalogue of Talvane"),
              std::string::npos)
        << r[0].text;
}

// The work directory is removed between the two steps. The .te step must fail and must not create
// it again.
TEST_F(TeTest, MissingWorkDirectoryFailsTheStep) {
    const Value d = gentest::description("gone", "gone");
    const Value none = Value::array();
    MakePP pp(d, "Pellora", none);
    ASSERT_TRUE(pp.generateFc());
    fs::remove_all(workdir("gone"));
    mark();
    EXPECT_FALSE(pp.generateTe());
    EXPECT_FALSE(fs::exists(workdir("gone")));
    const auto r = records();
    ASSERT_EQ(r.size(), 2u);
    // The cause, with the system's reason, then the step's failure line.
    EXPECT_NE(r[0].text.find("No such file or directory"), std::string::npos) << r[0].text;
    EXPECT_EQ(r[1], (Record{"ERROR", "generateTe workflow ERROR"}));
}

// A trailing space, a different case, a placeholder text and the empty string are each refused. A
// platform name must match exactly.
TEST_F(TeTest, UnknownPlatformFailsTheStepBeforeTheFileIsWritten) {
    const Value d = gentest::description("odd", "odd");
    const Value none = Value::array();
    for (const std::string platform : {"Talvane ", "kestrune", "请选择", ""}) {
        MakePP pp(d, platform, none);
        // The .fc step succeeds even with these platforms. Only the .te step looks the platform
        // up.
        ASSERT_TRUE(pp.generateFc());
        // mark() opens a fresh log window for each platform, so records() sees just this round.
        mark();
        EXPECT_FALSE(pp.generateTe()) << platform;
        EXPECT_FALSE(fs::exists(workdir("odd") + pp.sename + ".te")) << platform;
        EXPECT_EQ(records(),
                  (std::vector<Record>{
                      {"ERROR", "generateTe failed: no platform named \"" + platform + "\""},
                      {"ERROR", "generateTe workflow ERROR"}}));
    }
}

} // namespace
