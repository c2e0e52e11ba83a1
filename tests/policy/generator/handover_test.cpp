// What the build step hands to the platform after a successful build: the
// package descriptor beside the selections, the moved JSON file, the package.
// A makefile of the test's own stands in for the policy build.
#include "generatorfixture.h"

#include <qorcompilepp.h>

#include <filesystem>

namespace fs = std::filesystem;
using gentest::selection;
using ravk::Value;

namespace {

class HandoverTest : public gentest::GeneratorTest {
protected:
    HandoverTest() {
        const std::string makefile = (settings.dir().path() / "Makefile.quick").string();
        ravktest::writeFile(makefile, "all:\n\t@mkdir -p tmp && touch module.pp\n");
        settings.set("PLMAKEFILE", makefile);
    }

    // Runs a request and gives back the JSON file moved into the work
    // directory; the package it made is removed.
    Value handOver(const Value &d, const Value &selections) {
        QorCompilePP pp(d, "Pellora", selections);
        EXPECT_TRUE(pp.compile());
        fs::remove("/root/" + pp.secpname + ".secp");
        return Value::parse(ravktest::readFile(pp.policydir + "mgzylabel.json"));
    }
};

TEST_F(HandoverTest, DescriptorFollowsTheProcessStatusAndTheCounts) {
    const std::string name = gentest::unique("desc");
    const std::string main = "ravk_" + name + "_t", antikill = "ravk_" + name + "_prkill_t";
    const Value one = selection("目录", "etc_t", "/etc/pam.d/");
    struct Row {
        const char *status;
        Value prkill;
        Value selections;
        Value scontext;
        std::string kcontext;
    };
    const std::vector<Row> rows = {
        {"nokill", Value::array(), Value::array(), {main}, "--"},
        {"nokill", Value::array(), {one}, Value::array(), "--"},
        {"nokill", Value::array(), {one, Value::object(), one}, {main}, "--"},
        {"kill", {"/opt/d/a"}, {one}, Value::array(), antikill},
        {"prkill", {"/opt/d/a", "/opt/d/a"}, {one, Value::object()}, {main, antikill}, antikill},
        {"prkill", Value::array(), {one, one}, {main}, antikill},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.status) + " " + row.prkill.dump() + row.selections.dump());
        Value d = gentest::description(name, name);
        d["process_status"] = row.status;
        d["prkillprocess"] = row.prkill;
        const Value json = handOver(d, row.selections);
        EXPECT_EQ(json["mgzylabel"], row.selections);
        const Value &s = json["scontext_dict"];
        EXPECT_EQ(s["scontext"], row.scontext);
        EXPECT_EQ(s["kcontext"], row.kcontext);
        EXPECT_EQ(s["version"], "QOR-test");
        EXPECT_EQ(s["system"], "Pellora");
    }
}

TEST_F(HandoverTest, DescriptorNamesEachFileTypeOnce) {
    const std::string name = gentest::unique("dirs");
    Value d = gentest::description(name, name);
    d["execprocess"] = {"/opt/d/a", "/opt/d/b"};
    d["softdir_protect"] = {"/opt/d", "/opt/e", "/opt/f"};
    d["protect_dir"] = "/var/d/";
    const Value s = handOver(d, Value::array())["scontext_dict"];
    EXPECT_EQ(s.dump(),
              Value({{"scontext", {"ravk_" + name + "_t"}},
                     {"kcontext", "--"},
                     {"secsoft_dir", {"ravk_" + name + "_protect_t", "ravk_" + name + "_exec_t"}},
                     {"protect_dir", {"ravk_" + name + "_private_t"}},
                     {"version", "QOR-test"},
                     {"system", "Pellora"}})
                  .dump());

    const Value bare = handOver(gentest::description(name, name), Value::array())["scontext_dict"];
    EXPECT_EQ(bare["secsoft_dir"], Value({"--"}));
    EXPECT_EQ(bare["protect_dir"], Value({"--"}));
}

TEST_F(HandoverTest, JsonFileMovesIntoTheWorkDirectory) {
    const std::string name = gentest::unique("json");
    const Value d = gentest::description(name, name);
    handOver(d, Value::array());
    EXPECT_FALSE(fs::exists(settings["JSONFILE"]));
    EXPECT_FALSE(fs::exists(workdir(name) + "tmp"));
}

TEST_F(HandoverTest, JsonFileStaysWhenItCannotBeCopied) {
    const std::string makefile = (settings.dir().path() / "Makefile.blocked").string();
    ravktest::writeFile(makefile, "all:\n\t@mkdir -p mgzylabel.json && touch module.pp\n");
    settings.set("PLMAKEFILE", makefile);
    const std::string name = gentest::unique("blocked");
    const Value d = gentest::description(name, name);
    const Value none = Value::array();
    EXPECT_TRUE(QorCompilePP(d, "Pellora", none).compile());
    fs::remove("/root/" + name + ".secp");
    EXPECT_TRUE(fs::is_regular_file(settings["JSONFILE"]));
}

} // namespace
