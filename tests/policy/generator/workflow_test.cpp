// The generator's names, its step chain and the records of each outcome.
#include "generatorfixture.h"

#include <makepp.h>
#include <qorcompilepp.h>

#include <filesystem>

namespace fs = std::filesystem;
using gentest::Record;
using ravk::Value;

namespace {

class WorkflowTest : public gentest::GeneratorTest {};

// Each name is "ravk_" plus the software name and a suffix. policydir is POLICYPATH, the package
// stem and "/" joined with no separator added. "/srv/policy" therefore gives
// "/srv/policyv_t_p_1/".
TEST_F(WorkflowTest, NamesComeFromTheSoftwareNameAndThePackageStem) {
    settings.set("POLICYPATH", "/srv/policy/");
    const Value d = gentest::description("abc_tool", "v_t_p_1");
    const Value none = Value::array();
    MakePP pp(d, "Talvane", none);
    EXPECT_EQ(pp.sename, "ravk_abc_tool");
    EXPECT_EQ(pp.selabel, "ravk_abc_tool_t");
    EXPECT_EQ(pp.selabel_prkill_t, "ravk_abc_tool_prkill_t");
    EXPECT_EQ(pp.selabel_exec_t, "ravk_abc_tool_exec_t");
    EXPECT_EQ(pp.selabel_pexec_t, "ravk_abc_tool_pexec_t");
    EXPECT_EQ(pp.selabel_protect_t, "ravk_abc_tool_protect_t");
    EXPECT_EQ(pp.selabel_private_t, "ravk_abc_tool_private_t");
    EXPECT_EQ(pp.policy_files.dump(), R"({"te":"ravk_abc_tool.te","fc":"ravk_abc_tool.fc"})");
    EXPECT_EQ(pp.policydir, "/srv/policy/v_t_p_1/");
    settings.set("POLICYPATH", "/srv/policy");
    EXPECT_EQ(MakePP(d, "Talvane", none).policydir, "/srv/policyv_t_p_1/");
}

// A missing softname or secpname makes the constructor throw KeyError before it writes any log
// record.
TEST_F(WorkflowTest, ConstructorNeedsSoftnameAndSecpname) {
    const Value none = Value::array();
    for (const char *key : {"softname", "secpname"}) {
        Value d = gentest::description("nokey", "nokey");
        d.erase(key);
        EXPECT_THROW(QorCompilePP(d, "Talvane", none), ravk::KeyError) << key;
    }
    EXPECT_TRUE(texts().empty());
    // Nothing but the generation lock, taken before the platform is looked at.
    for (const auto &e : fs::directory_iterator(settings["POLICYPATH"]))
        EXPECT_EQ(e.path().filename(), ".generation.lock");
}

// A generator whose steps answer as told and record that they ran.
class ScriptedPP : public MakePP {
public:
    ScriptedPP(const Value &d, const std::string &platform, const Value &m, bool fc, bool te,
               ravk::StepResult build)
        : MakePP(d, platform, m), fc_(fc), te_(te), build_(build) {}
    // The comma operator appends to ran first and then returns the scripted answer.
    bool generateFc() override { return ran += "fc ", fc_; }
    bool generateTe() override { return ran += "te ", te_; }
    // It records the makefile it was handed, so a test sees which makefile the chain chose.
    ravk::StepResult compilePP(const std::string &makefile) override {
        ran += "build:" + makefile;
        return build_;
    }
    // The steps in the order they ran, for example "fc te build:<makefile>".
    std::string ran;

private:
    bool fc_, te_;
    ravk::StepResult build_;
};

// Each row scripts the three step answers and expects the chain's answer, the steps run and the
// records. A failing .fc step stops the chain and logs "generateIfFcTe workflow ERROR." with a
// full stop. A failing .te step gives std::nullopt and no record. A build step's false or
// std::nullopt is passed through unchanged, with no record.
TEST_F(WorkflowTest, StepChainStopsAtTheFirstFailure) {
    const Value d = gentest::description("chain", "chain");
    const Value none = Value::array();
    struct Row {
        bool fc, te;
        ravk::StepResult build;
        ravk::StepResult answer;
        std::string ran;
        std::vector<Record> lines;
    };
    // The platform is Talvane, so the build step must be handed the TVMAKEFILE setting.
    const std::string mk = settings["TVMAKEFILE"];
    const Record failed{"ERROR", "generateIfFcTe workflow ERROR."};
    const std::vector<Row> rows = {
        {true, true, true, true, "fc te build:" + mk, {}},
        {false, true, true, false, "fc ", {failed}},
        {true, false, true, std::nullopt, "fc te ", {}},
        {true, true, false, false, "fc te build:" + mk, {}},
        {true, true, std::nullopt, std::nullopt, "fc te build:" + mk, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ran);
        // mark() comes before the constructor, so any record the constructor writes would be
        // counted.
        mark();
        ScriptedPP pp(d, "Talvane", none, row.fc, row.te, row.build);
        EXPECT_EQ(pp.generateIfFcTe(), row.answer);
        EXPECT_EQ(pp.ran, row.ran);
        EXPECT_EQ(records(), row.lines);
    }
}

// "Kestrune-服务器" gets its own setting and not KSMAKEFILE. The choice is by the whole text, not by
// a prefix. pp.system holds the makefile that was chosen.
TEST_F(WorkflowTest, PlatformChoosesItsMakefileByTheWholeText) {
    const Value d = gentest::description("mk", "mk");
    const Value none = Value::array();
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Talvane", "TVMAKEFILE"},
        {"Kestrune", "KSMAKEFILE"},
        {"Kestrune-服务器", "KSMAKEFILE_SERVER"},
        {"Pellora", "PLMAKEFILE"}};
    for (const auto &[platform, setting] : rows) {
        ScriptedPP pp(d, platform, none, true, true, true);
        pp.generateIfFcTe();
        EXPECT_EQ(pp.system, settings[setting]) << platform;
    }
}

// An unknown platform logs the start record, then the chain's failure line with a full stop, then
// compile's own line without one.
TEST_F(WorkflowTest, UnknownPlatformFailsBeforeTheDiskIsTouched) {
    const Value d = gentest::description("plat", "plat");
    const Value none = Value::array();
    for (const char *platform : {"Talvane ", "kestrune", "请选择", ""}) {
        mark();
        QorCompilePP pp(d, platform, none);
        EXPECT_FALSE(pp.compile()) << platform;
        EXPECT_EQ(records(), (std::vector<Record>{{"DEBUG", "QorCompilePP start workflow .... "},
                                                  {"ERROR", "generateIfFcTe workflow ERROR."},
                                                  {"ERROR", "generateIfFcTe workflow ERROR"}}));
    }
    // Nothing but the generation lock, taken before the platform is looked at.
    for (const auto &e : fs::directory_iterator(settings["POLICYPATH"]))
        EXPECT_EQ(e.path().filename(), ".generation.lock");
}

// All three steps are overridden, so only compile's own records remain. These are the start record
// and one outcome line. compile returns true only when the build step gives true; false and
// std::nullopt both end with the same ERROR line.
TEST_F(WorkflowTest, CompileReportsEachOutcomeOnce) {
    const Value d = gentest::description("out", "out");
    const Value none = Value::array();
    for (const ravk::StepResult build :
         {ravk::StepResult(true), ravk::StepResult(false), ravk::StepResult(std::nullopt)}) {
        mark();
        struct Compiling : QorCompilePP {
            Compiling(const Value &d, const Value &m, ravk::StepResult r)
                : QorCompilePP(d, "Pellora", m), r(r) {}
            bool generateFc() override { return true; }
            bool generateTe() override { return true; }
            ravk::StepResult compilePP(const std::string &) override { return r; }
            ravk::StepResult r;
        } pp(d, none, build);
        // build == true holds only for true, not for false or std::nullopt.
        EXPECT_EQ(pp.compile(), build == true);
        const Record last = build == true ? Record{"DEBUG", "generateIfFcTe workflow Success. "}
                                          : Record{"ERROR", "generateIfFcTe workflow ERROR"};
        EXPECT_EQ(records(),
                  (std::vector<Record>{{"DEBUG", "QorCompilePP start workflow .... "}, last}));
    }
}

} // namespace
