// The build step announces a package only when the packaging routine really
// made one. This program brings its own packaging routine, which takes the
// place of the platform's (the generator calls it through the shared
// platform library), so that it can leave the package out.
#include "generatorfixture.h"

#include <interfaces.h>
#include <qorcompilepp.h>

#include <filesystem>

namespace fs = std::filesystem;
using gentest::Record;
using ravk::Value;

namespace {

enum class Packaging { Writes, Nothing, Directory };
Packaging packaging = Packaging::Writes;

std::string packageOf(const std::string &secpname) {
    return "/root/" + secpname + ".secp";
}

} // namespace

namespace interfaces {

void ravk_encrypt_secp_package(const std::string &secpname) {
    const std::string package = packageOf(secpname);
    if (packaging == Packaging::Writes)
        ravktest::writeFile(package, "package");
    else if (packaging == Packaging::Directory)
        fs::create_directory(package);
}

} // namespace interfaces

namespace {

class PackageTest : public gentest::GeneratorTest {
protected:
    PackageTest() {
        const std::string makefile = (settings.dir().path() / "Makefile.quick").string();
        ravktest::writeFile(makefile, "all:\n\t@touch module.pp\n");
        settings.set("PLMAKEFILE", makefile);
    }
};

TEST_F(PackageTest, PackageNotMadeByThisRequestIsAFailure) {
    const std::string secpname = gentest::unique("pkg");
    const std::string package = packageOf(secpname);
    struct Row {
        const char *what;
        Packaging packaging;
        bool earlier; // a package of an earlier request is in place
        bool answer;
    };
    const std::vector<Row> rows = {
        {"made", Packaging::Writes, false, true},
        {"replaced", Packaging::Writes, true, true},
        {"missing", Packaging::Nothing, false, false},
        {"earlier one left", Packaging::Nothing, true, false},
        {"a directory", Packaging::Directory, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        packaging = row.packaging;
        if (row.earlier)
            ravktest::writeFile(package, "earlier");
        const Value d = gentest::description(secpname, secpname);
        const Value none = Value::array();
        mark();
        EXPECT_EQ(QorCompilePP(d, "Pellora", none).compile(), row.answer);
        const auto r = records();
        ASSERT_GE(r.size(), 3u);
        const std::vector<Record> tail(r.end() - 3, r.end());
        if (row.answer)
            EXPECT_EQ(tail, (std::vector<Record>{
                                {"DEBUG", "compilePP generate tar package patch: " + package},
                                {"DEBUG", "generateIfFcTe workflow Success."},
                                {"DEBUG", "generateIfFcTe workflow Success. "}}));
        else
            EXPECT_EQ(tail,
                      (std::vector<Record>{{"DEBUG", "compilePP start secp tar package .... "},
                                           {"ERROR", "compile PP generate secp package ERROR"},
                                           {"ERROR", "generateIfFcTe workflow ERROR"}}));
        fs::remove(package);
    }
}

} // namespace
