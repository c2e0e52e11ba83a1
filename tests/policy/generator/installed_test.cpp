// Generated modules installed for real: built by the generator, installed
// together into a private copy of the system's policy store, and every path
// that the requests ticked looked up the way the platform looks it up (the
// store's file contexts with their aliases). Each carries its module's type;
// a system file named like a ticked folder keeps its own.
#include "generatorfixture.h"

#include <policybuild.h>
#include <qorcompilepp.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using policytest::contextType;
using ravk::Value;

namespace {

const fs::path kSystemContexts = "/etc/selinux/default/contexts/files/file_contexts";

struct Lookup {
    std::string path;
    unsigned mode;
    std::string type;
};

class InstalledTest : public gentest::GeneratorTest {
protected:
    // Generates the module of `d` for `platform`; the path of its .pp.
    fs::path generate(const Value &d, const std::string &platform) {
        QorCompilePP pp(d, platform, none_);
        EXPECT_TRUE(pp.compile()) << ravktest::readFile(gentest::processLog());
        fs::remove("/root/" + pp.secpname + ".secp");
        return pp.policydir + pp.sename + ".pp";
    }

private:
    const Value none_ = Value::array(); // the generator keeps the list it is given
};

TEST_F(InstalledTest, EveryTickedPathCarriesItsModulesType) {
    // Executables and folders under the platform's aliases (/bin, /sbin,
    // /etc/init.d, /lib, /var/run) beside ordinary product paths, and a
    // backup folder named like a file the system keeps.
    const std::string a = gentest::unique("inst_a");
    Value da = gentest::description(a, a);
    da["prkillprocess"] = {"/bin/acme-guard"};
    da["allowkillprocess"] = {"/bin/acme-guard"};
    da["process_status"] = "kill";
    da["execprocess"] = {"/bin/acme-guard", "/sbin/acmed", "/etc/init.d/acme", "/usr/bin/acme-cli",
                         "/opt/acme/bin/tool"};
    da["softdir_protect"] = {"/lib/acme", "/opt/acme/share/"};
    da["protect_dir"] = "/var/backups/shadow.bak/";
    const std::string b = gentest::unique("inst_b");
    Value db = gentest::description(b, b);
    db["execprocess"] = {"/bin/acme-b"};
    db["softdir_protect"] = {"/var/run/acme-b"};
    db["protect_dir"] = "/srv/acme-b/data.db";
    // A backup folder typed without its final "/".
    const std::string c = gentest::unique("inst_c");
    Value dc = gentest::description(c, c);
    dc["protect_dir"] = "/opt/acme-c";

    const fs::path moduleA = generate(da, "Talvane");
    const fs::path moduleB = generate(db, "Kestrune");
    const fs::path moduleC = generate(dc, "Pellora");
    for (const fs::path &module : {moduleA, moduleB, moduleC})
        ASSERT_TRUE(fs::is_regular_file(module)) << module;

    policytest::PrivateStore store;
    const auto installed = store.install({moduleA, moduleB, moduleC});
    ASSERT_EQ(installed.status, 0) << installed.output;

    const std::string ma = "ravk_" + a, mb = "ravk_" + b, mc = "ravk_" + c;
    const Lookup lookups[] = {
        {"/bin/acme-guard", S_IFREG, ma + "_pexec_t"},
        {"/usr/bin/acme-guard", S_IFREG, ma + "_pexec_t"},
        {"/sbin/acmed", S_IFREG, ma + "_exec_t"},
        {"/etc/init.d/acme", S_IFREG, ma + "_exec_t"},
        {"/usr/bin/acme-cli", S_IFREG, ma + "_exec_t"},
        {"/opt/acme/bin/tool", S_IFREG, ma + "_exec_t"},
        {"/lib/acme", S_IFDIR, ma + "_protect_t"},
        {"/lib/acme/libacme.so", S_IFREG, ma + "_protect_t"},
        {"/usr/lib/acme/plugins", S_IFDIR, ma + "_protect_t"},
        {"/opt/acme/share", S_IFDIR, ma + "_protect_t"},
        {"/opt/acme/share/doc.txt", S_IFREG, ma + "_protect_t"},
        {"/var/backups/shadow.bak", S_IFDIR, ma + "_private_t"},
        {"/var/backups/shadow.bak/day1.tar", S_IFREG, ma + "_private_t"},
        {"/bin/acme-b", S_IFREG, mb + "_exec_t"},
        {"/var/run/acme-b", S_IFDIR, mb + "_protect_t"},
        {"/run/acme-b/pid", S_IFREG, mb + "_protect_t"},
        {"/srv/acme-b/data.db", S_IFREG, mb + "_private_t"},
        {"/opt/acme-c", S_IFDIR, mc + "_private_t"},
        {"/opt/acme-c/day1.tar", S_IFREG, mc + "_private_t"},
    };
    for (const Lookup &l : lookups)
        EXPECT_EQ(contextType(store.fileContexts(), l.path, l.mode), l.type) << l.path;

    // Files of the system named like a ticked folder or lying beside the
    // product's keep the type the platform gave them.
    const Lookup kept[] = {{"/var/backups/shadow.bak", S_IFREG, ""},
                           {"/opt/acme/share", S_IFREG, ""},
                           {"/usr/bin/acme", S_IFREG, ""},
                           {"/srv/acme-b/data.db.old", S_IFREG, ""}};
    for (const Lookup &l : kept)
        EXPECT_EQ(contextType(store.fileContexts(), l.path, l.mode),
                  contextType(kSystemContexts, l.path, l.mode))
            << l.path;
}

} // namespace
