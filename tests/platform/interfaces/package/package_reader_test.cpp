// Reading .deb and .rpm files into the package map: real packages built by
// dpkg-deb and rpmbuild, Debian's own hello, and damaged or hostile files,
// which must all give no result and say why.
#include "package_deb.h"
#include "package_map.h"
#include "package_read.h"
#include "package_refusal.h"
#include "package_rpmheader.h"
#include "package_text.h"
#include "package_xzparallel.h"

#include <interfaces.h>
#include <journal.h>
#include <testsupport.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <rpm/header.h>
#include <rpm/rpmfiles.h>
#include <rpm/rpmtag.h>
#include <rpm/rpmtd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;
using interfaces::ravk_get_software_list;
using interfaces::detail::DebDataReading;
using ravk::Value;

namespace {

const fs::path kFixtures = PACKAGE_FIXTURES;
// Refusals are logged: every test of this program logs into a scratch folder.
const ravktest::TempSettings kSettings;

// Why the reader refuses the package, "" when it reads it.
std::string refusal(const std::string &kind, const std::string &path) {
    try {
        interfaces::detail::readPackage(kind, path);
        return "";
    } catch (const interfaces::detail::PackageRefused &refused) {
        return refused.what();
    }
}

// The .deb read in the given way, no result when it is refused.
std::optional<Value> readDeb(const std::string &path, DebDataReading how) {
    try {
        return interfaces::detail::readDebPackage(path, how);
    } catch (const interfaces::detail::PackageRefused &) {
        return std::nullopt;
    }
}

// Why the .deb read in the given way is refused, "" when it is read.
std::string debRefusal(const std::string &path, DebDataReading how) {
    try {
        interfaces::detail::readDebPackage(path, how);
        return "";
    } catch (const interfaces::detail::PackageRefused &refused) {
        return refused.what();
    }
}

std::string fixture(const std::string &name) {
    return (kFixtures / name).string();
}

// The package map of the acme-guard fixtures, identical for every format
// apart from the package version and what each format lists itself.
void expectAcmeGuard(const Value &map) {
    EXPECT_EQ(map["soft_exec_file"],
              Value::parse(R"(["/opt/acme-guard/bin/guardd", "/usr/bin/acme-guard",
                              "/usr/lib/acme-guard/helper"])"));
    EXPECT_EQ(map["soft_exec_name"], Value::parse(R"(["guardd", "acme-guard", "helper"])"));
    EXPECT_EQ(map["softdir_t"],
              Value::parse(R"(["/etc/acme-guard", "/opt/acme-guard", "/usr/lib/acme-guard",
                              "/usr/share/doc/acme-guard", "/var/lib/acme-guard"])"));
    EXPECT_EQ(map["soft_noexec_file"],
              Value::parse(R"(["/etc/acme-guard/guard.conf", "/opt/acme-guard/data/my notes.txt",
                              "/opt/acme-guard/data/说明.txt", "/opt/acme-guard/lib/libguard.so.1",
                              "/usr/lib/x86_64-linux-gnu/libacme.so.1",
                              "/usr/share/doc/acme-guard/copyright",
                              "/usr/share/man/man1/acme-guard.1"])"));
    const Value &all = map["soft_all_file"];
    for (const char *path :
         {"/usr/bin/acmectl", "/opt/acme-guard/data/说明.txt", "/opt/acme-guard/data/my notes.txt",
          "/var/lib/acme-guard/cache", "/opt/acme-guard/bin/guardd"})
        EXPECT_NE(std::find(all.begin(), all.end(), path), all.end()) << path;
    for (const Value &path : all)
        EXPECT_EQ(ravk::text(path).front(), '/');
    EXPECT_EQ(map["secsoft"], "Acme guard daemon");
    EXPECT_EQ(map["software_ver"], Value::parse(R"(["acme_guard", "2.5.1"])"));
}

std::vector<std::string> keysOf(const Value &map) {
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The acme-guard package as dpkg-deb and rpmbuild built it, and its data
// in bzip2 and lzma, which dpkg reads and no longer writes (craft-deb.py).
struct Real {
    std::string kind, file, packageVersion;
};
const Real kReal[] = {
    {"deb", "acme-guard-xz.deb", "2.5.1-3"},   {"deb", "acme-guard-gzip.deb", "2.5.1-3"},
    {"deb", "acme-guard-zstd.deb", "2.5.1-3"}, {"deb", "acme-guard-none.deb", "2.5.1-3"},
    {"deb", "stream-bzip2.deb", "2.5.1-3"},    {"deb", "stream-lzma.deb", "2.5.1-3"},
    {"rpm", "acme-guard.rpm", "2.5.1-3.el8"},
};

} // namespace

TEST(PackageReader, ReadsBuiltPackagesOfEachCompression) {
    for (const Real &r : kReal) {
        SCOPED_TRACE(r.file);
        const auto map = ravk_get_software_list(r.kind, fixture(r.file));
        ASSERT_TRUE(map);
        EXPECT_EQ(keysOf(*map),
                  (std::vector<std::string>{"soft_exec_file", "soft_exec_name", "softdir_t",
                                            "soft_all_file", "soft_noexec_file", "secsoft",
                                            "software_ver", "software_packname"}));
        expectAcmeGuard(*map);
        // The real name stays; the epoch "1:" of the .deb is dropped.
        EXPECT_EQ((*map)["software_packname"], Value::array({"acme-guard", r.packageVersion}));
    }
}

TEST(PackageReader, ReadsDebiansHelloPackage) {
    const auto map = ravk_get_software_list("deb", HELLO_DEB);
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)["soft_exec_file"], Value::array({"/usr/bin/hello"}));
    EXPECT_EQ((*map)["softdir_t"], Value::array({"/usr/share/doc/hello"}));
    EXPECT_EQ((*map)["software_ver"], Value::array({"hello", "2.10"}));
    EXPECT_EQ((*map)["software_packname"], Value::array({"hello", "2.10-3"}));
    EXPECT_EQ((*map)["secsoft"], "example package based on GNU hello");
    EXPECT_EQ((*map)["soft_all_file"].size(), 142u); // dpkg-deb --contents less "./"
}

// Names come out in UTF-8 whatever the process locale, and the reading
// leaves the locale as it found it.
TEST(PackageReader, NamesAreUtf8UnderEveryLocale) {
    for (const char *locale : {"C", "C.UTF-8", "POSIX"}) {
        SCOPED_TRACE(locale);
        const char *set = std::setlocale(LC_ALL, locale);
        ASSERT_TRUE(set);
        const std::string before = set;
        const auto map = ravk_get_software_list("deb", fixture("acme-guard-xz.deb"));
        ASSERT_TRUE(map);
        expectAcmeGuard(*map);
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    }
    std::setlocale(LC_ALL, "C");
}

// The installation directories of a package named acme-guard, built from
// the source acme, that runs no service: nothing in shared trees, and no
// directory whose name is not the package's (acme, acme-root), except
// directly in the vendor tree /opt and in the trees of the product's
// private state, where the product's name, the first word, counts
// (/var/lib/acme, not /usr/share/acme).
TEST(PackageReader, InstallationDirectoriesFollowTheRule) {
    const auto map = ravk_get_software_list("deb", fixture("crafted-softdir.deb"));
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)["softdir_t"], Value::array({"/opt/acme", "/var/lib/acme"}));
}

// dpkg writes an entry only into a folder in place: one the package lists
// before it, or one that a platform has by standard, listed or not, before
// or after. A product's own folder, or one that only packages make, that
// is missing or listed after an entry in it is refused, by its name.
TEST(PackageReader, FoldersNotInPlaceAreRefusedUnlessStandard) {
    const std::pair<const char *, const char *> cases[] = {
        {"vendor-missing", "data.tar.gz: entry '/opt/acme/lib/x' lies in '/opt/acme/lib', which "
                           "the package does not list: dpkg cannot install it unless that folder "
                           "exists already, and it is no folder a platform has by standard; list "
                           "the folder before the entries in it"},
        {"vendor-after", "data.tar.gz: entry '/opt/acme/lib/x' comes before its folder "
                         "'/opt/acme/lib': dpkg cannot install it unless"},
        {"vendor-deep", "data.tar.gz: entry '/opt/acme/a/b/c/x' lies in '/opt/acme/a/b/c', which"},
        {"filled-missing", "data.tar.gz: entry '/usr/share/vim/acme.vim' lies in '/usr/share/vim'"},
        {"system-missing", ""},
        {"system-after", ""},
    };
    for (const auto &[tag, reason] : cases) {
        const std::string deb = fixture("folder-"s + tag + ".deb");
        if (*reason)
            EXPECT_THAT(refusal("deb", deb), testing::StartsWith(reason)) << tag;
        else
            EXPECT_TRUE(ravk_get_software_list("deb", deb)) << tag << " " << refusal("deb", deb);
    }
}

// Links are data: a hard link is one more name of its (executable) file,
// whose folder it makes the package's as a file would, a symbolic link is
// listed and never followed, wherever it points.
TEST(PackageReader, LinksAreListedNeverFollowed) {
    const auto map = ravk_get_software_list("deb", fixture("crafted-links.deb"));
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)["soft_exec_file"],
              Value::array({"/opt/acme/run", "/opt/acme/again", "/opt/acme-tools/run"}));
    EXPECT_EQ((*map)["soft_noexec_file"], Value::array());
    EXPECT_EQ(
        (*map)["soft_all_file"],
        Value::array({"/opt", "/opt/acme", "/opt/acme/run", "/opt/acme/again", "/opt/acme-tools",
                      "/opt/acme-tools/run", "/opt/acme/shadow", "/opt/acme/up"}));
    EXPECT_EQ((*map)["softdir_t"], Value::array({"/opt/acme", "/opt/acme-tools"}));
}

// An .rpm's files as rpm -i leaves them: names of one file (one device
// and inode) take the mode of the last name in header order, here a and b
// 0644, c and d 0755; a ghost is never installed, so never executable,
// though it stays the package's path, which the product makes at run
// time; a FIFO, a socket and devices are entries of their own.
TEST(PackageReader, RpmFilesAreReadAsRpmLeavesThem) {
    const auto map = ravk_get_software_list("rpm", fixture("crafted-rpm-kinds.rpm"));
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)["soft_exec_file"], Value::array({"/opt/mk/c", "/opt/mk/d"}));
    EXPECT_EQ((*map)["soft_noexec_file"],
              Value::array({"/opt/mk/a", "/opt/mk/b", "/opt/mk/ghost"}));
    EXPECT_EQ(
        (*map)["soft_all_file"],
        Value::array({"/opt/mk", "/opt/mk/a", "/opt/mk/b", "/opt/mk/c", "/opt/mk/d", "/opt/mk/fifo",
                      "/opt/mk/ghost", "/opt/mk/loop", "/opt/mk/null", "/opt/mk/sock"}));
}

// Thousands of paths, then one named again in another form (as an rpm's
// directory and base name or a tar member may spell it, or as a folder
// where a file was), with and without the entry count stated beforehand:
// refused, naming the path, however often the set of listed paths grew.
// Installers differ on which listing wins (dpkg installs the last, rpm
// lists both).
TEST(PackageReader, APathListedTwiceInAnyFormIsRefused) {
    using interfaces::detail::EntryKind;
    for (const std::size_t stated : {std::size_t{0}, std::size_t{3}, std::size_t{12000}}) {
        for (const int again : {0, 2999, 5999}) {
            SCOPED_TRACE(std::to_string(stated) + " " + std::to_string(again));
            interfaces::detail::PackageMapBuilder builder(interfaces::detail::Installer::Dpkg);
            if (stated != 0)
                builder.expect(stated);
            const auto path = [](int i, const char *dot) {
                return "opt/" + std::string(dot) + "acme/d" + std::to_string(i % 97) + "/f" +
                       std::to_string(i);
            };
            for (int i = 0; i < 6000; ++i)
                builder.add(path(i, ""), EntryKind::Regular, 0755);
            const std::string raw = "./" + path(again, "./");
            try {
                builder.add(raw, EntryKind::Directory, 0644);
                ADD_FAILURE() << "read";
            } catch (const interfaces::detail::PackageRefused &refused) {
                EXPECT_EQ(refused.what(), "the path '/" + path(again, "") +
                                              "' is listed twice (again as entry '" + raw + "')");
            }
        }
    }
}

TEST(PackageReader, SoftwareNameIsTheSafeFormOfThePackageName) {
    EXPECT_EQ(interfaces::ravk_get_software_name("deb", fixture("acme-guard-zstd.deb")),
              "acme_guard");
    EXPECT_EQ(interfaces::ravk_get_software_name("rpm", fixture("acme-guard.rpm")), "acme_guard");
    EXPECT_EQ(interfaces::ravk_get_software_name("deb", fixture("acme-guard.rpm")), std::nullopt);
}

// An .rpm whose file list is in the old form (OLDFILENAMES, each path
// whole) lists its paths as rpm -qlp does, and its executables by mode.
TEST(PackageReader, OldFormRpmFileListIsRead) {
    const auto map = ravk_get_software_list("rpm", fixture("crafted-oldfilenames.rpm"));
    ASSERT_TRUE(map);
    Value listed = Value::array();
    std::istringstream rpmList(ravktest::readFile(fixture("crafted-oldfilenames.rpm-list")));
    for (std::string path; std::getline(rpmList, path);)
        listed.push_back(path);
    EXPECT_EQ(listed.size(), 7u);
    EXPECT_EQ((*map)["soft_all_file"], listed);
    EXPECT_EQ((*map)["soft_exec_file"],
              Value::array({"/opt/acme/bin/run", "/opt/acme/bin/helper"}));
    EXPECT_EQ((*map)["soft_noexec_file"],
              Value::array({"/opt/acme/data/my notes.txt", "/etc/acme.conf"}));
    EXPECT_EQ((*map)["softdir_t"], Value::array({"/opt/acme"}));
}

namespace {

std::size_t word(const std::string &bytes, std::size_t at) {
    std::size_t w = 0;
    for (std::size_t k = 0; k < 4; ++k)
        w = w << 8 | static_cast<unsigned char>(bytes[at + k]);
    return w;
}

std::string bigEndian32(std::size_t value) {
    std::string bytes(4, '\0');
    for (std::size_t k = 0; k < 4; ++k)
        bytes[k] = static_cast<char>(value >> (24 - 8 * k));
    return bytes;
}

// Where the main header of an rpm starts: after the lead and the signature
// header padded to 8 bytes (each header: 16-byte intro, 16 bytes per tag,
// data).
std::size_t rpmHeaderStart(const std::string &rpm) {
    const std::size_t signatureEnd = 96 + 16 + word(rpm, 96 + 8) * 16 + word(rpm, 96 + 12);
    return (signatureEnd + 7) / 8 * 8;
}

} // namespace

// Where the main header of an rpm ends.
std::size_t rpmHeaderEnd(const std::string &rpm) {
    const std::size_t header = rpmHeaderStart(rpm);
    return header + 16 + word(rpm, header + 8) * 16 + word(rpm, header + 12);
}

namespace {

// How many files rpm itself reads from the .rpm `rpm`: librpm's file set for
// a query, as rpm -qlp builds it once it has converted an old file list on
// reading; -1 when it builds none.
long rpmReadsFiles(const std::string &rpm) {
    const std::size_t start = rpmHeaderStart(rpm);
    std::string blob = rpm.substr(start + 8, rpmHeaderEnd(rpm) - start - 8);
    const interfaces::detail::HeaderPtr h(
        headerImport(blob.data(), static_cast<unsigned>(blob.size()), HEADERIMPORT_COPY));
    if (!h)
        return -1;
    headerConvert(h.get(), HEADERCONV_COMPRESSFILELIST);
    rpmfiles set = rpmfilesNew(nullptr, h.get(), RPMTAG_BASENAMES, RPMFI_FLAGS_QUERY);
    const long files = set ? static_cast<long>(rpmfilesFC(set)) : -1;
    rpmfilesFree(set);
    return files;
}

// One tag of a crafted main header: `count` items of `type`, or none
// (count 0: the tag left out).
struct RpmTag {
    rpmTagVal tag;
    rpmTagType type;
    rpm_count_t count;
};

// A sound file list: three files in /opt/d/, each of mode 0100755, owned by
// root.
const RpmTag kThreeFiles[] = {
    {RPMTAG_FILEMODES, RPM_INT16_TYPE, 3},
    {RPMTAG_FILEUSERNAME, RPM_STRING_ARRAY_TYPE, 3},
    {RPMTAG_FILEGROUPNAME, RPM_STRING_ARRAY_TYPE, 3},
    {RPMTAG_DIRINDEXES, RPM_INT32_TYPE, 3},
    {RPMTAG_BASENAMES, RPM_STRING_ARRAY_TYPE, 3},
    {RPMTAG_DIRNAMES, RPM_STRING_ARRAY_TYPE, 1},
};

// Puts `t` in place of the tag in `h`: texts are the file list's names (f0,
// f1, ... in /opt/d/, or whole) or "root", numbers are zero but the modes.
void putTag(Header h, const RpmTag &t) {
    headerDel(h, t.tag);
    if (t.count == 0)
        return;
    std::vector<std::string> texts;
    for (rpm_count_t i = 0; i < t.count; ++i) {
        const std::string name = "f" + std::to_string(i);
        switch (t.tag) {
        case RPMTAG_DIRNAMES:
        case RPMTAG_ORIGDIRNAMES:
            texts.push_back("/opt/d/");
            break;
        case RPMTAG_BASENAMES:
        case RPMTAG_ORIGBASENAMES:
            texts.push_back(name);
            break;
        case RPMTAG_OLDFILENAMES:
            texts.push_back("/opt/d/" + name);
            break;
        default:
            texts.push_back("root");
        }
    }
    std::vector<const char *> pointers;
    for (const std::string &text : texts)
        pointers.push_back(text.c_str());
    std::vector<std::uint16_t> numbers(t.count * 4); // room for any width
    if (t.tag == RPMTAG_FILEMODES)
        std::fill_n(numbers.begin(), t.count, 0100755);
    rpmtd_s td{};
    td.tag = t.tag;
    td.type = t.type;
    td.count = t.count;
    td.data = t.type == RPM_STRING_ARRAY_TYPE ? static_cast<void *>(pointers.data())
                                              : static_cast<void *>(numbers.data());
    ASSERT_TRUE(headerPut(h, &td, HEADERPUT_DEFAULT));
}

// A binary .rpm of the main header with the file list `tags` (and a name,
// version and release, and what `more` puts) and 16 bytes of payload; the
// signature records the size of both.
std::string craftedRpm(const std::vector<RpmTag> &tags,
                       const std::function<void(Header)> &more = {}) {
    const interfaces::detail::HeaderPtr h(headerNew());
    headerPutString(h.get(), RPMTAG_NAME, "crafted");
    headerPutString(h.get(), RPMTAG_VERSION, "1.0");
    headerPutString(h.get(), RPMTAG_RELEASE, "1");
    for (const RpmTag &t : tags)
        putTag(h.get(), t);
    if (more)
        more(h.get());
    unsigned size = 0;
    void *blob = headerExport(h.get(), &size);
    const std::string magic("\x8e\xad\xe8\x01\0\0\0\0", 8);
    const std::string main = magic + std::string(static_cast<const char *>(blob), size);
    std::free(blob);
    // one tag: SIZE (1000), a 32-bit number
    const std::string signature = magic + bigEndian32(1) + bigEndian32(4) + bigEndian32(1000) +
                                  bigEndian32(RPM_INT32_TYPE) + bigEndian32(0) + bigEndian32(1) +
                                  bigEndian32(main.size() + 16);
    return ravktest::readFile(fixture("crafted-ok.rpm")).substr(0, 96) + signature +
           std::string(4, '\0') + main + std::string(16, '\0');
}

} // namespace

// The file list is read where rpm itself reads it (librpm's file set for a
// query, as rpm -qlp builds it), from as many files, and refused where rpm
// reads none: crafted headers with one tag of the per-file data left out,
// of another count or of too narrow numbers, and the fixtures. Where it
// can, the reason names the tag.
TEST(PackageReader, RpmFileListIsReadWhereRpmReadsIt) {
    const rpmTagType strings = RPM_STRING_ARRAY_TYPE, int16 = RPM_INT16_TYPE,
                     int32 = RPM_INT32_TYPE, int64 = RPM_INT64_TYPE;
    const RpmTag noBaseNames = {RPMTAG_BASENAMES, strings, 0},
                 noDirNames = {RPMTAG_DIRNAMES, strings, 0},
                 noDirIndexes = {RPMTAG_DIRINDEXES, int32, 0};
    struct Case {
        std::string name;
        std::vector<RpmTag> changes;
        std::string reason; // "" when read
    };
    const Case cases[] = {
        {"sound", {}, ""},
        {"no-owners",
         {{RPMTAG_FILEUSERNAME, strings, 0}},
         "file list: the file list names no owners (FILEUSERNAME) for its 3 files; rpm reads no "
         "files from it"},
        {"no-groups", {{RPMTAG_FILEGROUPNAME, strings, 0}}, "names no groups (FILEGROUPNAME) for"},
        {"owners-2",
         {{RPMTAG_FILEUSERNAME, strings, 2}},
         "names 2 owners (FILEUSERNAME) for its 3"},
        {"groups-4", {{RPMTAG_FILEGROUPNAME, strings, 4}}, "names 4 groups (FILEGROUPNAME) for"},
        {"owners-numbers",
         {{RPMTAG_FILEUSERNAME, int32, 3}},
         "gives its owners (FILEUSERNAME) as no list of names; rpm reads no files"},
        {"sizes-2", {{RPMTAG_FILESIZES, int32, 2}}, "gives 2 sizes (FILESIZES) for its 3 files"},
        {"sizes-16-bit",
         {{RPMTAG_FILESIZES, int16, 3}},
         "gives its sizes (FILESIZES) in 6 bytes, fewer than its 3 files need; rpm reads no"},
        {"sizes-64-bit", {{RPMTAG_FILESIZES, int64, 3}}, ""},
        {"long-sizes-32-bit", {{RPMTAG_LONGFILESIZES, int32, 3}}, "(LONGFILESIZES) in 12 bytes"},
        {"states-4", {{RPMTAG_FILESTATES, RPM_CHAR_TYPE, 4}}, "gives 4 states (FILESTATES)"},
        {"flags-1", {{RPMTAG_FILEFLAGS, int32, 1}}, "gives 1 flags (FILEFLAGS)"},
        {"capabilities-2", {{RPMTAG_FILECAPS, strings, 2}}, "gives 2 capabilities (FILECAPS)"},
        {"capabilities-numbers", {{RPMTAG_FILECAPS, int32, 3}}, ""},
        {"mtimes-16-bit", {{RPMTAG_FILEMTIMES, int16, 3}}, "modification times (FILEMTIMES) in 6"},
        {"rdevs-2", {{RPMTAG_FILERDEVS, int16, 2}}, "gives 2 device numbers (FILERDEVS)"},
        {"inodes-2", {{RPMTAG_FILEINODES, int32, 2}}, "gives 2 inode numbers (FILEINODES)"},
        {"inodes-16-bit", {{RPMTAG_FILEINODES, int16, 3}}, "inode numbers (FILEINODES) in 6"},
        {"inodes-64-bit", {{RPMTAG_FILEINODES, int64, 3}}, ""},
        // data rpm does without where it does not fit
        {"devices-2", {{RPMTAG_FILEINODES, int32, 3}, {RPMTAG_FILEDEVICES, int32, 2}}, ""},
        {"links-2", {{RPMTAG_FILELINKTOS, strings, 2}}, ""},
        {"digests-2", {{RPMTAG_FILEDIGESTS, strings, 2}}, ""},
        {"signatures-2", {{RPMTAG_FILESIGNATURES, strings, 2}}, ""},
        {"verity-signatures-2", {{RPMTAG_VERITYSIGNATURES, strings, 2}}, ""},
        // a relocated package's original paths: without their directories,
        // their indexes or of another count, rpm builds no file set
        {"original-paths",
         {{RPMTAG_ORIGBASENAMES, strings, 3}, {RPMTAG_ORIGDIRINDEXES, int32, 3}},
         "file list: the file list gives original paths (ORIGBASENAMES) whose directories do not "
         "fit them; rpm reads no files from it"},
        {"original-paths-sound",
         {{RPMTAG_ORIGBASENAMES, strings, 3},
          {RPMTAG_ORIGDIRNAMES, strings, 1},
          {RPMTAG_ORIGDIRINDEXES, int32, 3}},
         ""},
        {"original-paths-2",
         {{RPMTAG_ORIGBASENAMES, strings, 2},
          {RPMTAG_ORIGDIRNAMES, strings, 1},
          {RPMTAG_ORIGDIRINDEXES, int32, 2}},
         "gives 2 original paths (ORIGBASENAMES) for its 3 files"},
        {"original-indexes-2",
         {{RPMTAG_ORIGBASENAMES, strings, 3},
          {RPMTAG_ORIGDIRNAMES, strings, 1},
          {RPMTAG_ORIGDIRINDEXES, int32, 2}},
         "original paths (ORIGBASENAMES) whose directories do not fit"},
        {"original-indexes-16-bit",
         {{RPMTAG_ORIGBASENAMES, strings, 3},
          {RPMTAG_ORIGDIRNAMES, strings, 1},
          {RPMTAG_ORIGDIRINDEXES, int16, 3}},
         "original paths (ORIGBASENAMES) whose directories do not fit"},
        {"original-paths-old-form",
         {noBaseNames,
          noDirNames,
          noDirIndexes,
          {RPMTAG_OLDFILENAMES, strings, 3},
          {RPMTAG_ORIGBASENAMES, strings, 2},
          {RPMTAG_ORIGDIRNAMES, strings, 1},
          {RPMTAG_ORIGDIRINDEXES, int32, 2}},
         "gives 2 original paths (ORIGBASENAMES) for its 3 files"},
        // the old form, which rpm converts on reading
        {"old-form",
         {noBaseNames, noDirNames, noDirIndexes, {RPMTAG_OLDFILENAMES, strings, 3}},
         ""},
        {"old-form-no-groups",
         {noBaseNames,
          noDirNames,
          noDirIndexes,
          {RPMTAG_OLDFILENAMES, strings, 3},
          {RPMTAG_FILEGROUPNAME, strings, 0}},
         "names no groups (FILEGROUPNAME) for its 3 files"},
        // no files: rpm requires no per-file data
        {"no-files",
         {noBaseNames,
          noDirNames,
          noDirIndexes,
          {RPMTAG_FILEMODES, int16, 0},
          {RPMTAG_FILEUSERNAME, strings, 0},
          {RPMTAG_FILESIZES, int32, 2}},
         ""},
        // directory names without base names: rpm drops the old-form paths
        // beside them on reading
        {"old-form-beside-dir-names",
         {noBaseNames, noDirIndexes, {RPMTAG_OLDFILENAMES, strings, 3}},
         ""},
    };
    ravktest::ScratchDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RpmTag> tags(std::begin(kThreeFiles), std::end(kThreeFiles));
        tags.insert(tags.end(), c.changes.begin(), c.changes.end());
        const fs::path file = dir.path() / (c.name + ".rpm");
        ravktest::writeFile(file, craftedRpm(tags));
        const long rpmFiles = rpmReadsFiles(ravktest::readFile(file));
        const std::string why = refusal("rpm", file.string());
        EXPECT_EQ(why.empty(), rpmFiles >= 0) << why;
        if (c.reason.empty())
            EXPECT_EQ(why, "");
        else
            EXPECT_THAT(why, testing::HasSubstr(c.reason));
        if (const auto map = ravk_get_software_list("rpm", file.string())) {
            EXPECT_EQ(static_cast<long>((*map)["soft_all_file"].size()), rpmFiles);
        }
    }
    for (const auto &[name, files] : {std::pair<std::string, long>{"acme-guard.rpm", 20},
                                      {"crafted-ok.rpm", 3},
                                      {"crafted-oldfilenames.rpm", 7},
                                      {"hostile-no-owners.rpm", -1}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rpmReadsFiles(ravktest::readFile(fixture(name))), files);
        const auto map = ravk_get_software_list("rpm", fixture(name));
        EXPECT_EQ(map ? static_cast<long>((*map)["soft_all_file"].size()) : -1, files);
    }
}

// Which names rpm -i takes for one file (librpm's hard-link sets): regular
// files of one device and inode, not 0, that are no ghosts; each name of
// a set takes the mode of the last in header order. A ghost, a link or a
// device of the same numbers joins no set, and changes no mode of the
// others.
TEST(PackageReader, RpmHardLinkSetsAreRpmsOwn) {
    struct Case {
        std::string name;
        std::uint16_t modes[3];
        std::uint32_t inodes[3], devices[3], flags[3];
        std::vector<std::string> executable;
    };
    const std::uint32_t ghost = RPMFILE_GHOST;
    const Case cases[] = {
        {"one-file", {0100755, 0100644, 0100755}, {1, 1, 2}, {1, 1, 1}, {}, {"/opt/d/f2"}},
        {"last-name-wins",
         {0100644, 0100644, 0100755},
         {5, 5, 5},
         {1, 1, 1},
         {},
         {"/opt/d/f0", "/opt/d/f1", "/opt/d/f2"}},
        {"devices-differ",
         {0100755, 0100644, 0100755},
         {1, 1, 2},
         {1, 2, 1},
         {},
         {"/opt/d/f0", "/opt/d/f2"}},
        {"inode-0",
         {0100755, 0100644, 0100755},
         {0, 0, 2},
         {1, 1, 1},
         {},
         {"/opt/d/f0", "/opt/d/f2"}},
        {"ghost",
         {0100755, 0100644, 0100755},
         {1, 1, 2},
         {1, 1, 1},
         {0, ghost, 0},
         {"/opt/d/f0", "/opt/d/f2"}},
        {"symbolic-link",
         {0100755, 0120644, 0100755},
         {1, 1, 2},
         {1, 1, 1},
         {},
         {"/opt/d/f0", "/opt/d/f2"}},
        {"device",
         {0100755, 0020644, 0100755},
         {1, 1, 2},
         {1, 1, 1},
         {},
         {"/opt/d/f0", "/opt/d/f2"}},
    };
    ravktest::ScratchDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / (c.name + ".rpm");
        ravktest::writeFile(
            file, craftedRpm({std::begin(kThreeFiles), std::end(kThreeFiles)}, [&](Header h) {
                headerDel(h, RPMTAG_FILEMODES);
                headerPutUint16(h, RPMTAG_FILEMODES, c.modes, 3);
                headerPutUint32(h, RPMTAG_FILEINODES, c.inodes, 3);
                headerPutUint32(h, RPMTAG_FILEDEVICES, c.devices, 3);
                headerPutUint32(h, RPMTAG_FILEFLAGS, c.flags, 3);
            }));
        const auto map = ravk_get_software_list("rpm", file.string());
        ASSERT_TRUE(map) << refusal("rpm", file.string());
        EXPECT_EQ((*map)["soft_exec_file"], Value(c.executable));
    }
}

namespace {

// Entries of acme-guard-none.deb (data.tar uncompressed, GNU tar headers)
// whose headers tests change.
const std::string kTool = "./usr/bin/acme-guard"; // a file of 10 bytes, 0755
const std::string kLink = "./usr/bin/acmectl";    // a symbolic link
const std::string kDir = "./usr/bin/";            // a directory

// acme-guard-none.deb with a few bytes of the header of `entry` changed:
// `bytes` at each offset, the checksum then made to fit (a change of the
// checksum itself stands).
std::string withHeaderChanged(const std::string &entry,
                              const std::vector<std::pair<std::size_t, std::string>> &changes) {
    std::string deb = ravktest::readFile(fixture("acme-guard-none.deb"));
    const std::size_t at = deb.find(entry + '\0', deb.find("data.tar"));
    std::string record = deb.substr(at, 512);
    const auto change = [&] {
        for (const auto &[offset, bytes] : changes)
            record.replace(offset, bytes.size(), bytes);
    };
    change();
    record.replace(148, 8, 8, ' ');
    unsigned sum = 0;
    for (const char c : record)
        sum += static_cast<unsigned char>(c);
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    record.replace(148, 7, checksum, 7); // six digits, NUL, the blank stays
    change();
    return deb.replace(at, 512, record);
}

// acme-guard-none.deb with one byte of the name of `entry` changed and the
// checksum left: a record that is no tar header.
std::string withBadChecksum(const std::string &entry) {
    std::string deb = ravktest::readFile(fixture("acme-guard-none.deb"));
    deb[deb.find(entry + '\0', deb.find("data.tar")) + 2] ^= 1;
    return deb;
}

} // namespace

// Every file that is no sound package of its kind gives no result, and the
// reader says why. The hand-made fixtures (hostile-*) each break one rule;
// the rest are made here. Every hostile fixture must be in the table.
TEST(PackageReader, RefusalsGiveNoResultAndSayWhy) {
    ASSERT_TRUE(ravk_get_software_list("deb", fixture("crafted-ok.deb")));
    ASSERT_TRUE(ravk_get_software_list("rpm", fixture("crafted-ok.rpm")));
    ravktest::ScratchDir dir;
    const auto scratch = [&](const std::string &name, const std::string &bytes) {
        ravktest::writeFile(dir.path() / name, bytes);
        return (dir.path() / name).string();
    };
    // A changed byte in the middle of a compressed data member.
    const auto corrupt = [&](const std::string &file) {
        std::string bytes = ravktest::readFile(fixture(file));
        const std::size_t data = bytes.find("data.tar");
        bytes[data + 60 + (bytes.size() - data - 60) / 2] ^= 0x55;
        return scratch("bad-" + file, bytes);
    };
    const auto header = [&](const std::string &name, const std::string &entry,
                            const std::vector<std::pair<std::size_t, std::string>> &changes) {
        return scratch(name, withHeaderChanged(entry, changes));
    };
    const std::string rpm = ravktest::readFile(fixture("acme-guard.rpm"));
    // crafted-ok.rpm with other base names for its three files in /opt/d...
    const auto baseNames = [&](const std::string &name, const std::string &names) {
        std::string bytes = ravktest::readFile(fixture("crafted-ok.rpm"));
        const std::string sound("f0000000\0f0000001\0f0000002\0", 27);
        EXPECT_EQ(names.size(), sound.size());
        return scratch(name, bytes.replace(bytes.find(sound), sound.size(), names));
    };
    std::string sourceRpm = rpm;
    sourceRpm[7] = 1;

    struct Case {
        std::string kind, path, reason;
    };
    const Case cases[] = {
        {"deb", fixture("hostile-name-slash.deb"), "package name 'acme/guard' is not"},
        {"deb", fixture("hostile-name-dotdot.deb"), "package name 'acme..guard'"},
        {"deb", fixture("hostile-name-blank.deb"), "package name 'acme guard'"},
        {"deb", fixture("hostile-name-bell.deb"), "package name 'acme\\x07guard'"},
        {"deb", fixture("hostile-name-nul.deb"), "package name 'acme\\x00guard'"},
        {"deb", fixture("hostile-name-escape.deb"), "package name 'acme\\x1bguard'"},
        {"deb", fixture("hostile-name-empty.deb"), "package name ''"},
        {"deb", fixture("hostile-version-slash.deb"), "package version '1/2'"},
        {"deb", fixture("hostile-version-dotdot.deb"), "package version '1..2'"},
        {"deb", fixture("hostile-version-blank.deb"), "package version '1 2'"},
        {"deb", fixture("hostile-version-cr.deb"), "package version '1\\x0d2'"},
        {"deb", fixture("hostile-version-epoch.deb"), "epoch that is no number"},
        {"deb", fixture("hostile-path-dotdot.deb"),
         "data.tar.gz: entry './opt/../../etc/shadow' leaves the package root"},
        {"deb", fixture("hostile-path-rootdotdot.deb"), "'../etc/passwd' leaves the package root"},
        {"deb", fixture("hostile-path-newline.deb"), "'./opt/a\\x0ab' holds a control character"},
        {"deb", fixture("hostile-path-escape.deb"), "holds a control character"},
        {"deb", fixture("hostile-no-magic.deb"), "first member is 'control.tar.gz'"},
        {"deb", fixture("hostile-magic-3.deb"), "debian-binary says '3.0\\x0a', not format 2.x"},
        {"deb", fixture("hostile-data-first.deb"), "data.tar.gz comes before control.tar"},
        {"deb", fixture("hostile-no-control.deb"), "data.tar.gz comes before control.tar"},
        {"deb", fixture("hostile-no-data.deb"), "no data.tar member"},
        {"deb", fixture("hostile-bz2-member.deb"), "data.tar.bz2: the compressed data ends early"},
        {"deb", fixture("hostile-stray-member.deb"), "member 'evil' is not part of a Debian"},
        {"deb", fixture("hostile-control-not-gzip.deb"), "control.tar.gz: the gzip data is"},
        {"deb", fixture("hostile-too-many-entries.deb"), "more than 250,000 entries"},
        {"deb", fixture("hostile-paths-too-long-together.deb"), "paths take more than 32 MiB"},
        {"rpm", fixture("hostile-paths-too-long-together.rpm"),
         "file list: the entries' paths take more than 32 MiB"},
        {"rpm", fixture("hostile-size-below-header.rpm"),
         "records 1 bytes of header and payload, no more than the header's"},
        {"rpm", fixture("hostile-longsize-wraps.rpm"), "the file ends inside the rpm payload"},
        {"rpm", fixture("hostile-oldfilenames-no-modes.rpm"),
         "file list: the file list lacks the files' modes"},
        {"rpm", fixture("hostile-base-empty.rpm"), "file list: entry '/usr/bin/' has no base name"},
        {"rpm", fixture("hostile-base-dot.rpm"),
         "file list: entry '/usr/bin/.' has the base name '.'"},
        {"rpm", fixture("hostile-base-slash.rpm"),
         "file list: entry '/opt/hr/bin/' has a base name holding '/'"},
        {"rpm", fixture("hostile-base-inner-slash.rpm"),
         "file list: entry '/opt/hr/a/b' has a base name holding '/'"},
        {"rpm", fixture("hostile-oldfilenames-slash.rpm"),
         "file list: entry '/usr/bin/' has no base name"},
        {"rpm", fixture("hostile-oldfilenames-dot.rpm"),
         "file list: entry '/usr/bin/.' has the base name '.'"},
        {"rpm", fixture("hostile-dir-relative.rpm"),
         "file list: entry 'usr/bin/x' is not an absolute path"},
        {"rpm", fixture("hostile-dir-empty.rpm"), "file list: entry 'x' is not an absolute path"},
        {"rpm", fixture("hostile-oldfilenames-relative.rpm"),
         "file list: entry 'usr/bin/x' is not an absolute path"},
        {"rpm", fixture("hostile-type-none.rpm"),
         "file list: entry '/usr/bin/x' has mode 000755, of no file type that rpm creates"},
        {"rpm", fixture("hostile-type-all-bits.rpm"),
         "file list: entry '/usr/bin/x' has mode 170755, of no file type that rpm creates"},
        {"rpm", fixture("hostile-folder-dot.rpm"), "file list: entry '/opt/hr/.' ends in '/.'"},
        // a path listed twice, a file named as a folder
        {"rpm", fixture("hostile-rpm-twice.rpm"),
         "file list: the path '/usr/bin/dup' is listed twice (again as entry '/usr/bin/dup')"},
        {"rpm", fixture("hostile-rpm-folder-then-file.rpm"), "the path '/usr/bin/nd' is listed"},
        {"rpm", fixture("hostile-rpm-under-link.rpm"),
         "entry '/opt/mu/ln/x' lies under '/opt/mu/ln', which the package lists as no folder"},
        {"deb", header("folder-under-link.deb", "./usr/lib/acme-guard/", {{0, kLink + "/d/\0"}}),
         "entry '/usr/bin/acmectl/d' lies under '/usr/bin/acmectl', which the package lists as "
         "no folder"},
        {"rpm", fixture("hostile-rpm-file-slash.rpm"),
         "file list: entry '/usr/bin/' has no base name"},
        {"rpm", baseNames("twice.rpm", "f0000000\0f0000001\0f0000000\0"s),
         "file list: the path '/opt/dddddddddddddd/f0000000' is listed twice"},
        {"rpm", baseNames("base-empty.rpm", "f0000000\0\0f000000100000002\0"s),
         "file list: entry '/opt/dddddddddddddd/' has no base name"},
        {"rpm", baseNames("base-dot.rpm", "f0000000\0.\0f00000010000002\0"s),
         "file list: entry '/opt/dddddddddddddd/.' has the base name '.'"},
        {"rpm", baseNames("base-slash.rpm", "f0000000\0f000001/\0f0000002\0"s),
         "file list: entry '/opt/dddddddddddddd/f000001/' has a base name holding '/'"},
        // one byte beyond what the installer writes (craft-deb.py,
        // make-fixtures.sh); the reason quotes the entry's first 160 bytes
        {"deb", fixture("hostile-name-247.deb"),
         "nnn...' has a name of 247 bytes; the installer writes it first under a name 9 bytes "
         "longer, beyond the system's limit of 255"},
        {"deb", fixture("hostile-folder-name-247.deb"),
         "mmm...' has a name of 247 bytes; the installer writes it first under a name 9 bytes "
         "longer"},
        {"deb", fixture("hostile-path-4087.deb"),
         "ddd...' takes 4087 bytes as installed; dpkg writes it first under a path 9 bytes "
         "longer, beyond the system's limit of 4095"},
        {"rpm", fixture("hostile-rpm-name-247.rpm"),
         "nnn...' has a name of 247 bytes; the installer writes it first under a name 9 bytes "
         "longer, beyond the system's limit of 255"},
        {"rpm", fixture("hostile-rpm-folder-name-256.rpm"),
         "mmm...' has a name of 256 bytes, beyond the system's limit of 255"},
        {"rpm", fixture("hostile-rpm-in-folder-256.rpm"),
         "mmm...' lies in a folder whose name takes 256 bytes, beyond the system's limit of 255"},
        {"rpm", fixture("hostile-no-owners.rpm"),
         "file list: the file list names no owners (FILEUSERNAME) for its 3 files; rpm reads no "
         "files from it"},
        {"deb", fixture("hostile-lzma-dictionary.deb"),
         "data.tar.lzma: the lzma data needs more than 128 MiB of memory to decode"},
        // dpkg reads only the first xz, bzip2 or lzma stream and zstd frame
        // of a member (craft-deb.py), and takes no control member in bzip2
        // or lzma
        {"deb", fixture("hostile-xz-streams-edge.deb"),
         "data.tar.xz: more data follows its first xz stream; the installer reads only that "
         "stream"},
        {"deb", fixture("hostile-xz-streams-header.deb"),
         "data.tar.xz: more data follows its first xz stream"},
        {"deb", fixture("hostile-xz-streams-padded.deb"),
         "data.tar.xz: more data follows its first xz stream"},
        {"deb", fixture("hostile-xz-stream-garbage.deb"),
         "data.tar.xz: more data follows its first xz stream"},
        {"deb", fixture("hostile-xz-padding-odd.deb"), "data.tar.xz: the xz data is damaged"},
        {"deb", fixture("hostile-zstd-frames-edge.deb"),
         "data.tar.zst: more data follows its first zstd frame; the installer reads only that "
         "frame"},
        {"deb", fixture("hostile-zstd-frames-header.deb"),
         "data.tar.zst: more data follows its first zstd frame"},
        {"deb", fixture("hostile-zstd-skippable.deb"),
         "data.tar.zst: its first zstd frame is a skippable frame, which holds no data; the "
         "installer reads only that frame"},
        {"deb", fixture("hostile-bzip2-streams.deb"),
         "data.tar.bz2: more data follows its first bzip2 stream; the installer reads only that "
         "stream"},
        {"deb", fixture("hostile-lzma-streams.deb"),
         "data.tar.lzma: more data follows its first lzma stream; the installer reads only that "
         "stream"},
        {"deb", fixture("hostile-control-xz-streams.deb"),
         "control.tar.xz: more data follows its first xz stream"},
        {"deb", fixture("hostile-control-bz2.deb"),
         "control.tar.bz2: dpkg does not read a control member of this compression"},
        {"deb", fixture("hostile-control-lzma.deb"),
         "control.tar.lzma: dpkg does not read a control member of this compression"},
        {"deb", fixture("hostile-control-tail.deb"),
         "control.tar.gz: more than 1 MiB follow the end of the tar archive"},
        {"deb", fixture("hostile-data-tail.deb"),
         "data.tar.xz: more than 1 MiB follow the end of the tar archive"},
        // pax numbers that are none in control.tar.gz, which tar extracts
        // (craft-deb.py); "size=12abc" would have hidden the control file
        {"deb", fixture("hostile-pax-size-letters.deb"),
         "control.tar.gz: a pax extended header gives size '12abc', which is not a whole number"},
        {"deb", fixture("hostile-pax-size-empty.deb"),
         "gives size '', which is not a whole number"},
        {"deb", fixture("hostile-pax-size-plus.deb"),
         "gives size '+0', which is not a whole number"},
        {"deb", fixture("hostile-pax-size-blank.deb"),
         "gives size ' 0', which is not a whole number"},
        {"deb", fixture("hostile-pax-size-overflow.deb"),
         "gives size '9223372036854775808', which is larger than 9223372036854775807"},
        {"deb", fixture("hostile-pax-uid-minus.deb"),
         "gives uid '-1', which is not a whole number"},
        {"deb", fixture("hostile-pax-gid-overflow.deb"),
         "gives gid '4294967296', which is larger than 4294967295"},
        {"deb", fixture("hostile-pax-mtime-letters.deb"),
         "gives mtime '1700000000.5x', which is not a number of seconds"},
        {"deb", fixture("hostile-pax-mtime-point.deb"),
         "gives mtime '1700000000.', which is not a number of seconds"},
        {"deb", fixture("hostile-pax-mtime-plus.deb"),
         "gives mtime '+1', which is not a number of seconds"},
        {"deb", fixture("hostile-pax-mtime-points.deb"),
         "gives mtime '1.2.3', which is not a number of seconds"},
        {"deb", fixture("hostile-pax-atime-empty.deb"),
         "gives atime '', which is not a number of seconds"},
        {"deb", fixture("hostile-pax-sparse-size.deb"),
         "gives GNU.sparse.size '1k', which is not a whole number"},
        {"deb", fixture("hostile-pax-sparse-realsize.deb"),
         "gives GNU.sparse.realsize '', which is not a whole number"},
        {"deb", fixture("hostile-pax-sparse-offset.deb"),
         "gives GNU.sparse.offset '-5', which is not a whole number"},
        {"deb", fixture("hostile-pax-sparse-numbytes.deb"),
         "gives GNU.sparse.numbytes '0x10', which is not a whole number"},
        {"deb", fixture("hostile-pax-sparse-numblocks.deb"),
         "gives GNU.sparse.numblocks '1e3', which is not a whole number"},
        {"deb", fixture("hostile-pax-sparse-major.deb"),
         "gives GNU.sparse.major '1.0', which is not a whole number"},
        {"deb", fixture("hostile-pax-sparse-minor.deb"),
         "gives GNU.sparse.minor '2147483648', which is larger than 2147483647"},
        {"deb", fixture("hostile-pax-sparse-map.deb"),
         "gives GNU.sparse.map '0,5,10', which is not pairs of whole numbers"},
        // any pax header in data.tar: dpkg's unpacker refuses it
        {"deb", fixture("hostile-pax-data.deb"),
         "data.tar.gz: entry './opt/acme/run' has a pax header (tar type 'x'), which dpkg does "
         "not unpack (\"unsupported PAX tar header type\"), so dpkg cannot install this package: "
         "rebuild it in the GNU tar format (tar --format=gnu) or with dpkg-deb --build"},
        {"deb", fixture("hostile-pax-global.deb"),
         "data.tar.gz: entry './' has a pax header (tar type 'g'), which dpkg does not unpack"},
        {"deb", fixture("hostile-pax-at-end.deb"),
         "data.tar.gz: the tar archive holds a pax header (tar type 'x') named '././@PaxHeader', "
         "which dpkg does not unpack"},
        {"deb", fixture("hostile-repeats.deb"),
         "data.tar.gz: the path '/opt/acme/run' is listed twice (again as entry './opt/acme/run')"},
        {"deb", fixture("hostile-pax-after-longname.deb"),
         "data.tar.gz: entry './opt/acme/run' has a pax header (tar type 'x')"},
        {"deb", fixture("hostile-pax-control.deb"),
         "control.tar.gz: a pax extended header gives uid 'abc', which is not a whole number"},
        // Plain tar header fields that tar and dpkg read otherwise than
        // libarchive, a few bytes changed in a sound member: a size read as
        // 0 would have the file's data read as the next header (or end the
        // archive early), a mode "0000955" read as 0 list an executable as
        // not executable.
        {"deb", header("size-9.deb", kTool, {{124, "00000000009\0"s}}),
         "data.tar: the tar header of './usr/bin/acme-guard' gives size '00000000009\\x00', "
         "which is neither an octal nor a base-256 number"},
        {"deb", header("size-nul.deb", kTool, {{124, std::string(1, '\0') + "0000000012\0"s}}),
         "gives size '\\x000000000012\\x00', which is neither"},
        {"deb", header("size-x.deb", kTool, {{124, "0000000x0000"}}),
         "gives size '0000000x0000', which is neither"},
        {"deb", header("mode-9.deb", kTool, {{100, "0000955\0"s}}),
         "gives mode '0000955\\x00', which is neither"},
        {"deb", header("mode-x.deb", kTool, {{100, "0000755x"}}),
         "gives mode '0000755x', which is neither"},
        {"deb", header("uid-x.deb", kTool, {{108, "000175\0x"s}}),
         "gives uid '000175\\x00x', which is neither"},
        {"deb", header("gid-blank.deb", kTool, {{116, "        "}}),
         "gives gid '        ', which is neither"},
        {"deb", header("mtime-x.deb", kTool, {{136, "1464546213x\0"s}}),
         "gives mtime '1464546213x\\x00', which is neither"},
        {"deb", header("checksum-x.deb", kTool, {{148, "0012345x"}}),
         "gives checksum '0012345x', which is not an octal number"},
        {"deb", header("devmajor-x.deb", kDir, {{156, "3"}, {329, "00000x8\0"s}}),
         "gives devmajor '00000x8\\x00', which is neither"},
        {"deb", header("devminor-256.deb", kDir, {{156, "4"}, {337, "\x80\0\0\0\x80\0\0\0"s}}),
         "gives devminor '\\x80\\x00\\x00\\x00\\x80\\x00\\x00\\x00', a base-256 number outside "
         "-2147483648 to 2147483647"},
        {"deb", header("uid-256.deb", kTool, {{108, "\x80\0\0\x01\0\0\0\0"s}}),
         "gives uid '\\x80\\x00\\x00\\x01\\x00\\x00\\x00\\x00', a base-256 number outside 0 to "
         "4294967295"},
        {"deb", header("size-256.deb", kTool, {{124, "\x81\0\0\0\0\0\0\0\0\0\0\x0a"s}}),
         "gives size '\\x81\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x0a', which is "
         "neither"},
        // a NUL then blanks is no number to GNU tar; one below the least
        // negative base-256 number of the field
        {"deb", header("gid-nul-blanks.deb", kTool, {{116, "\0       "s}}),
         "gives gid '\\x00       ', which is neither"},
        {"deb",
         header("mtime-256-below.deb", kTool,
                {{136, "\xff\xff\xff\xff\x7f" + std::string(7, '\xff')}}),
         "', a base-256 number outside -9223372036854775808 to 9223372036854775807"},
        {"deb",
         header("devmajor-256-below.deb", kDir,
                {{156, "3"}, {329, "\xff\xff\xff\xff\x7f\xff\xff\xff"}}),
         "gives devmajor '\\xff\\xff\\xff\\xff\\x7f\\xff\\xff\\xff', a base-256 number outside "
         "-2147483648 to 2147483647"},
        // where GNU tar reads data after a symbolic link and libarchive
        // the next header, and the old GNU sparse files, whose map
        // libarchive reads in every GNU header and by rules of its own
        {"deb", header("link-size.deb", kLink, {{124, "00000001000\0"s}}),
         "the tar header of './usr/bin/acmectl' gives a symbolic link a size of 512 bytes"},
        {"deb", header("sparse.deb", kTool, {{156, "S"}}),
         "the tar header of './usr/bin/acme-guard' describes an old GNU sparse file"},
        {"deb", header("sparse-map.deb", kTool, {{386, "00000000000\0"s}, {398, "00000000012\0"s}}),
         "the tar header of './usr/bin/acme-guard' describes an old GNU sparse file"},
        // entries that dpkg installs otherwise than tar lists them, or not
        // at all: other types, a file named as a folder (which libarchive
        // types as one, and reads its data as the next headers), a path
        // listed twice, a hard link of some size
        {"deb", header("type-Z.deb", kTool, {{156, "Z"}}),
         "data.tar: the tar header of './usr/bin/acme-guard' has type 'Z', which dpkg does not "
         "unpack"},
        {"deb", header("type-N.deb", kTool, {{156, "N"}}),
         "has type 'N' (an old GNU long name), which dpkg"},
        {"deb", header("type-7.deb", kTool, {{156, "7"}}),
         "has type '7' (a contiguous file), which dpkg"},
        {"deb", header("type-g.deb", kTool, {{156, "g"}}),
         "data.tar: entry './usr/lib/' has a pax header (tar type 'g')"},
        {"deb", header("type-V.deb", kTool, {{156, "V"}}), "has type 'V' (a volume label)"},
        {"deb", header("type-A.deb", kTool, {{156, "A"}}), "has type 'A' (a Solaris extension)"},
        {"deb", header("slash-file.deb", kTool, {{0, "./usr/bin/acme-guar/"}}),
         "data.tar: entry './usr/bin/acme-guar/' is no folder, but its name ends as a folder's"},
        {"deb",
         header("slash-empty.deb", kTool, {{0, "./usr/bin/acme-guar/"}, {124, "00000000000"}}),
         "entry './usr/bin/acme-guar/' is no folder"},
        {"deb", header("dot-file.deb", kTool, {{0, "./usr/bin/.\0"s}}),
         "entry './usr/bin/.' is no folder"},
        {"deb", header("dot-link.deb", kLink, {{0, "./usr/bin/acmectl/."}}),
         "entry './usr/bin/acmectl/.' is no folder"},
        {"deb", header("root-file.deb", kTool, {{0, ".\0"s}}), "entry '.' is no folder"},
        {"deb", header("dot-folder.deb", kDir, {{0, "./usr/bin/."}}),
         "data.tar: entry './usr/bin/.' ends in '/.', which names no folder of its own"},
        {"deb", header("twice-bare.deb", kTool, {{0, "usr/bin/acmectl\0"s}}),
         "data.tar: the path '/usr/bin/acmectl' is listed twice (again as entry "},
        {"deb", header("twice-folder.deb", kTool, {{0, "./usr/bin\0"s}}),
         "the path '/usr/bin' is listed twice (again as entry './usr/bin"},
        {"deb", header("no-name.deb", kDir, {{0, "\0"s}}), "data.tar: entry '' has no name"},
        {"deb",
         header("hardlink-missing.deb", kTool,
                {{156, "1"}, {124, "00000000000"}, {157, "./usr/bin/x\0"s}}),
         "data.tar: entry './usr/bin/acme-guard' is a hard link to './usr/bin/x', which is no file "
         "listed before it"},
        {"deb",
         header("hardlink-self.deb", kTool,
                {{156, "1"}, {124, "00000000000"}, {157, kTool + '\0'}}),
         "is a hard link to './usr/bin/acme-guard', which is no file"},
        {"deb",
         header("hardlink-folder.deb", kTool,
                {{156, "1"}, {124, "00000000000"}, {157, kDir + '\0'}}),
         "is a hard link to './usr/bin/', which is no file"},
        {"deb", header("hardlink-size.deb", kTool, {{156, "1"}}),
         "the tar header of './usr/bin/acme-guard' gives a hard link a size of 10 bytes"},
        // the data of an entry, or the headers after one, cut short
        {"deb", header("data-too-long.deb", kTool, {{124, "00000100000"}}),
         "data.tar: entry './usr/bin/acme-guard': its data runs past the end of the tar archive"},
        {"deb", scratch("bad-checksum.deb", withBadChecksum(kLink)),
         "data.tar: the header of the entry after './var/lib/acme-guard/cache/' is no tar header: "
         "its checksum does not match"},
        {"deb", corrupt("acme-guard-xz.deb"), "data.tar.xz: the xz data is damaged"},
        {"deb", corrupt("acme-guard-gzip.deb"), "data.tar.gz: the gzip data is damaged"},
        {"deb", corrupt("acme-guard-zstd.deb"), "data.tar.zst: the zstd data cannot be decoded"},
        {"rpm", scratch("cut-in-header.rpm", rpm.substr(0, rpmHeaderEnd(rpm) - 1)),
         "the file ends inside the rpm header"},
        {"rpm", scratch("cut-after-header.rpm", rpm.substr(0, rpmHeaderEnd(rpm))),
         "the file ends inside the rpm payload"},
        {"rpm", scratch("source.rpm", sourceRpm), "source rpm"},
        {"rpm", fixture("acme-guard-xz.deb"), "no rpm package"},
        {"deb", fixture("acme-guard.rpm"), "no ar archive"},
        {"zip", fixture("acme-guard-xz.deb"), "package kind 'zip' is neither deb nor rpm"},
        {"", fixture("acme-guard.rpm"), "package kind '' is neither"},
        {"deb", scratch("text.deb", "just some text\n"), "no ar archive"},
        {"rpm", scratch("empty.rpm", ""), "the file ends inside the rpm lead"},
        {"deb", scratch("ar-only.deb", "!<arch>\n"), "no control.tar member"},
        {"deb", (dir.path() / "missing.deb").string(), "cannot be opened: No such file"},
        {"deb", dir.str(), "not a regular file"},
        {"rpm", "/dev/zero", "not a regular file"},
        {"deb", "", "cannot be opened"},
    };
    std::set<std::string> covered;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind + " " + c.path);
        EXPECT_EQ(ravk_get_software_list(c.kind, c.path), std::nullopt);
        EXPECT_THAT(refusal(c.kind, c.path), testing::HasSubstr(c.reason));
        covered.insert(fs::path(c.path).filename().string());
    }
    // The thread keeps its xz decoder from one member to the next: the one
    // that met the damaged xz member above reads the whole package again.
    const auto whole = ravk_get_software_list("deb", fixture("acme-guard-xz.deb"));
    ASSERT_TRUE(whole);
    expectAcmeGuard(*whole);
    for (const auto &entry : fs::directory_iterator(kFixtures)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("hostile-", 0) != 0 || covered.count(name)) << name;
    }
}

// The header numbers in every form tar writers give them read as the
// numbers they are: leading blanks, no terminator, a blank before the NUL,
// base-256, a field of NULs, negative base-256 times (down to the least)
// and device numbers.
TEST(PackageReader, TarHeaderNumbersInEveryWrittenFormAreRead) {
    const auto whole = ravk_get_software_list("deb", fixture("acme-guard-none.deb"));
    ASSERT_TRUE(whole);
    ravktest::ScratchDir dir;
    const std::vector<std::pair<std::size_t, std::string>> forms[] = {
        {{124, "         12\0"s}},
        {{124, "000000000012"}},
        {{124, "0000000012 \0"s}},
        {{124, "\x80\0\0\0\0\0\0\0\0\0\0\x0a"s}},
        {{100, "   755 \0"s}},
        {{108, std::string(8, '\0')}},
        {{116, "   \0\0\0\0\0"s}},
        {{116, "\x80\0\0\0\xff\xff\xff\xff"s}},
        {{136, std::string(12, '\xff')}},
        {{136, "\xff\xff\xff\xff\x80" + std::string(7, '\0')}},
    };
    for (const auto &changes : forms) {
        SCOPED_TRACE(interfaces::detail::quote(changes.front().second));
        const fs::path deb = dir.path() / "form.deb";
        ravktest::writeFile(deb, withHeaderChanged(kTool, changes));
        EXPECT_EQ(ravk_get_software_list("deb", deb.string()), whole);
    }
    const fs::path device = dir.path() / "device.deb";
    ravktest::writeFile(device, withHeaderChanged(kLink, {{156, "3"},
                                                          {329, std::string(8, '\xff')},
                                                          {337, "\x80\0\0\0\x7f\xff\xff\xff"s}}));
    const auto map = ravk_get_software_list("deb", device.string());
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)["soft_all_file"], (*whole)["soft_all_file"]);
}

namespace {

// A ustar header of an entry of `size` bytes, a regular file unless `type`
// says otherwise.
std::string tarHeader(const std::string &name, std::uint64_t size, char type = '0') {
    std::string h(512, '\0');
    const auto field = [&](std::size_t at, std::size_t width, std::uint64_t value) {
        char text[24];
        std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1),
                      static_cast<unsigned long long>(value));
        h.replace(at, width - 1, text);
    };
    h.replace(0, name.size(), name);
    field(100, 8, 0755);
    field(108, 8, 0);
    field(116, 8, 0);
    field(124, 12, size);
    field(136, 12, 0);
    h[156] = type;
    h.replace(257, 5, "ustar"); // then NUL and version "00"
    h.replace(263, 2, "00");
    h.replace(148, 8, 8, ' ');
    unsigned sum = 0;
    for (const char c : h)
        sum += static_cast<unsigned char>(c);
    field(148, 7, sum);
    return h;
}

// A zstd frame (128 KiB window) of `head` followed by zero bytes up to
// `size` bytes in all, in run-length blocks (a few bytes for 128 KiB).
std::string zstdZeros(const std::string &head, std::uint64_t size) {
    constexpr std::uint64_t kBlock = 128 << 10;
    std::string frame("\x28\xb5\x2f\xfd\x00\x38", 6);
    const auto block = [&](int type, std::uint64_t bytes, bool last) {
        const std::uint32_t word = static_cast<std::uint32_t>(bytes << 3 | type << 1 | last);
        frame +=
            {static_cast<char>(word), static_cast<char>(word >> 8), static_cast<char>(word >> 16)};
    };
    block(0, head.size(), false);
    frame += head;
    for (std::uint64_t left = size - head.size(); left > 0;) {
        const std::uint64_t n = std::min<std::uint64_t>(left, kBlock);
        left -= n;
        block(1, n, left == 0);
        frame += '\0';
    }
    return frame;
}

// An xz stream of `compressed` bytes (a multiple of 4), one block whose
// index says it expands to `expanded` bytes: a sound block header, then
// zeros, which no decoder takes. Only the head and the index are written,
// so the rest of a large member is a hole in `file`, after `before`.
void writeXzClaiming(const fs::path &file, const std::string &before, std::uint64_t compressed,
                     std::uint64_t expanded) {
    lzma_stream_flags flags{};
    flags.check = LZMA_CHECK_NONE;
    std::string head(LZMA_STREAM_HEADER_SIZE, '\0');
    ASSERT_EQ(lzma_stream_header_encode(&flags, reinterpret_cast<std::uint8_t *>(head.data())),
              LZMA_OK);
    lzma_options_lzma options{};
    ASSERT_FALSE(lzma_lzma_preset(&options, 0));
    lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_block block{};
    block.check = LZMA_CHECK_NONE;
    block.filters = filters;
    block.compressed_size = block.uncompressed_size = LZMA_VLI_UNKNOWN;
    ASSERT_EQ(lzma_block_header_size(&block), LZMA_OK);
    std::string blockHeader(block.header_size, '\0');
    ASSERT_EQ(
        lzma_block_header_encode(&block, reinterpret_cast<std::uint8_t *>(blockHeader.data())),
        LZMA_OK);
    // The index's size follows the block's, and the block's fills the rest.
    std::string index;
    for (std::uint64_t indexSize = 12; index.size() != indexSize;) {
        indexSize = index.empty() ? indexSize : index.size();
        lzma_index *i = lzma_index_init(nullptr);
        ASSERT_EQ(lzma_index_append(i, nullptr,
                                    compressed - 2 * LZMA_STREAM_HEADER_SIZE - indexSize, expanded),
                  LZMA_OK);
        index.assign(lzma_index_size(i), '\0');
        std::size_t at = 0;
        ASSERT_EQ(lzma_index_buffer_encode(i, reinterpret_cast<std::uint8_t *>(index.data()), &at,
                                           index.size()),
                  LZMA_OK);
        lzma_index_end(i, nullptr);
    }
    flags.backward_size = index.size();
    std::string foot(LZMA_STREAM_HEADER_SIZE, '\0');
    ASSERT_EQ(lzma_stream_footer_encode(&flags, reinterpret_cast<std::uint8_t *>(foot.data())),
              LZMA_OK);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << before << head << blockHeader;
    out.seekp(static_cast<std::streamoff>(before.size() + compressed - foot.size() - index.size()));
    out << index << foot;
    ASSERT_TRUE(out.flush());
}

// The ar header of a member of `size` bytes named `name`.
std::string arHeader(const std::string &name, std::uint64_t size) {
    char header[61];
    std::snprintf(header, sizeof header, "%-16s0           0     0     100644  %-10llu`\n",
                  name.c_str(), static_cast<unsigned long long>(size));
    return header;
}

} // namespace

// An xz member may expand to what its decoder gets through in a fixed time,
// and beyond that to 100 times its compressed size (package_stream.h), to
// the byte. The xz index tells the size before any decoding, so members claiming
// each size are refused either for it or, within the cap, as the damaged
// data they are; a 4 GiB image of zeros in zstd, beside a script, is read.
TEST(PackageReader, MembersExpandToTheStatedCapsToTheByte) {
    constexpr std::uint64_t kXz = std::uint64_t{5} << 30;
    constexpr std::uint64_t kLarge = std::uint64_t{64} << 20;
    const std::string ok = ravktest::readFile(fixture("crafted-ok.deb"));
    const std::string head = ok.substr(0, ok.find("data.tar.gz")); // ar, debian-binary, control
    ravktest::ScratchDir dir;
    const fs::path deb = dir.path() / "claims.deb";
    const std::string damaged = "data.tar.xz: the xz data is damaged";
    const struct {
        std::uint64_t compressed;
        std::uint64_t expanded;
        std::string why;
    } cases[] = {
        {1024, kXz, damaged},
        {1024, kXz + 1,
         "data.tar.xz: it expands to more than 5 GiB, the most the reader decodes of an xz "
         "member of its size"},
        {kLarge, 100 * kLarge, damaged},
        {kLarge, 100 * kLarge + 1,
         "data.tar.xz: it expands to more than 6.25 GiB, the most the reader decodes of an xz "
         "member of its size"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.compressed) + " bytes claiming " +
                     std::to_string(c.expanded));
        writeXzClaiming(deb, head + arHeader("data.tar.xz", c.compressed), c.compressed,
                        c.expanded);
        EXPECT_EQ(refusal("deb", deb.string()), c.why);
    }
    const std::string script = "#!/bin/sh\necho ready\n";
    std::string tar = tarHeader("./", 0, '5') + tarHeader("./opt/", 0, '5') +
                      tarHeader("./opt/img/", 0, '5') + tarHeader("./opt/img/run", script.size()) +
                      script;
    tar.resize(tar.size() + 512 - script.size());
    tar += tarHeader("./opt/img/disk.img", std::uint64_t{4} << 30);
    const std::string member = zstdZeros(tar, tar.size() + (std::uint64_t{4} << 30) + 10240);
    ravktest::writeFile(deb, head + arHeader("data.tar.zst", member.size()) + member +
                                 (member.size() % 2 ? "\n" : ""));
    EXPECT_EQ(refusal("deb", deb.string()), "");
}

namespace {

// The .deb `deb` (its bytes) with its last member's data changed by
// `change`.
std::string withLastMemberChanged(const std::string &deb,
                                  const std::function<std::string(std::string)> &change) {
    std::size_t at = 8, last = at;
    for (std::uint64_t size = 0; at < deb.size(); at += 60 + size + size % 2) {
        last = at;
        size = std::stoull(deb.substr(at + 48, 10));
    }
    const std::string data = change(deb.substr(last + 60, std::stoull(deb.substr(last + 48, 10))));
    const std::string name = deb.substr(last, 16);
    return deb.substr(0, last) + arHeader(name.substr(0, name.find(' ')), data.size()) + data +
           (data.size() % 2 ? "\n" : "");
}

} // namespace

// Where a member's first stream ends, as dpkg reads it: zero padding
// follows an xz stream alone, and every skippable frame's magic number
// (0x184D2A50 to 0x184D2A5F) opens a zstd frame that holds no data.
TEST(PackageReader, StreamEndsAreJudgedAsDpkgJudgesThem) {
    struct Row {
        std::string fixture;
        std::function<std::string(std::string)> change;
        std::string why;
    };
    std::vector<Row> rows = {
        {"stream-lzma.deb", [](std::string data) { return data + std::string(4, '\0'); },
         "data.tar.lzma: more data follows its first lzma stream; the installer reads only that "
         "stream"},
    };
    for (int low = 0x50; low <= 0x5f; ++low)
        rows.push_back({"hostile-zstd-skippable.deb",
                        [low](std::string data) {
                            data[0] = static_cast<char>(low);
                            return data;
                        },
                        "data.tar.zst: its first zstd frame is a skippable frame, which holds no "
                        "data; the installer reads only that frame"});
    ravktest::ScratchDir dir;
    const fs::path deb = dir.path() / "changed.deb";
    for (const Row &row : rows) {
        const std::string changed =
            withLastMemberChanged(ravktest::readFile(fixture(row.fixture)), row.change);
        SCOPED_TRACE(row.fixture + ", row " + std::to_string(&row - rows.data()));
        ravktest::writeFile(deb, changed);
        EXPECT_EQ(refusal("deb", deb.string()), row.why);
    }
}

// The reason goes to the log once, as the platform's own record, before the
// record its caller writes next.
TEST(PackageReader, TheReasonIsLoggedBeforeTheCallersRecord) {
    const fs::path log = kSettings["LOGFILE"];
    const std::size_t before = ravktest::readFile(log).size();
    EXPECT_EQ(ravk_get_software_list("deb", fixture("hostile-path-dotdot.deb")), std::nullopt);
    journal::errorlog("upload soft package is null! list info TypeError");
    const std::string added = ravktest::readFile(log).substr(before);
    const std::size_t lineEnd = added.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    const std::string first = added.substr(0, lineEnd);
    EXPECT_THAT(first,
                testing::MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9:]{8} ERROR [0-9]+ "
                                      "package_list.cpp ravk_get_software_list\\(\\):[0-9]+ .*"));
    EXPECT_THAT(first, testing::HasSubstr("package '" + fixture("hostile-path-dotdot.deb") +
                                          "' not read: data.tar.gz: entry "
                                          "'./opt/../../etc/shadow' leaves the package root"));
    EXPECT_THAT(added.substr(lineEnd + 1),
                testing::MatchesRegex("[^\n]* ERROR [^\n]*upload soft package is null! list info "
                                      "TypeError\n"));
}

// The reason goes only into a regular file at LOGFILE, however it changed
// since the tool started. A FIFO there is never waited on, a link never
// followed, the file a dangling link names never created: the record is
// dropped, with its cause on standard error, and the refusal still ends.
// Each reading runs in a child process, ended by SIGALRM after kHangSeconds
// if it hangs (not a measure of speed).
TEST(PackageReader, TheReasonIsLoggedOnlyIntoARegularFile) {
    constexpr unsigned kHangSeconds = 30;
    struct Plant {
        const char *what;
        void (*make)(const fs::path &at, const fs::path &target);
        bool targetExists; // a file stands there, which must keep its text
        const char *cause;
    };
    const Plant plants[] = {
        {"FIFO",
         [](const fs::path &at, const fs::path &) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, true,
         "it is not a regular file"},
        {"link", [](const fs::path &at, const fs::path &target) { fs::create_symlink(target, at); },
         true, "it is a symbolic link"},
        {"dangling link",
         [](const fs::path &at, const fs::path &target) { fs::create_symlink(target, at); }, false,
         "it is a symbolic link"},
    };
    for (const Plant &plant : plants) {
        SCOPED_TRACE(plant.what);
        ravktest::ScratchDir dir;
        const fs::path at = dir.path() / "vantoril.log";
        const fs::path target = dir.path() / "target";
        if (plant.targetExists)
            ravktest::writeFile(target, "keep");
        plant.make(at, target);
        Value values = kSettings.values();
        values["LOGFILE"] = at.string();
        const fs::path settings = dir.path() / "settings.json";
        ravktest::writeFile(settings, values.dump());
        struct stat before {};
        ASSERT_EQ(lstat(at.c_str(), &before), 0);

        EXPECT_EXIT(
            {
                alarm(kHangSeconds);
                setenv("VANTORIL_SETTINGS", settings.c_str(), 1);
                const bool refused =
                    !ravk_get_software_list("deb", fixture("hostile-path-dotdot.deb"));
                std::_Exit(refused ? 0 : 1);
            },
            testing::ExitedWithCode(0),
            "interfaces: an ERROR record is not logged \\(cannot open log file " + at.string() +
                ": " + plant.cause + "\\): package '.*' not read: ");

        struct stat after {};
        ASSERT_EQ(lstat(at.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (plant.targetExists)
            EXPECT_EQ(ravktest::readFile(target), "keep");
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, plant.targetExists ? 3u : 2u); // the plant, its target, the settings
    }
}

// A record that cannot be appended (the log may grow no further) is
// reported on standard error with its cause and text; the log keeps what
// it held.
TEST(PackageReader, ARecordThatCannotBeWrittenIsReported) {
    ravktest::ScratchDir dir;
    const fs::path log = dir.path() / "vantoril.log";
    const std::string held(64 * 1024, 'x'); // more than the child writes on stderr
    ravktest::writeFile(log, held);
    Value values = kSettings.values();
    values["LOGFILE"] = log.string();
    const fs::path settings = dir.path() / "settings.json";
    ravktest::writeFile(settings, values.dump());
    EXPECT_EXIT(
        {
            setenv("VANTORIL_SETTINGS", settings.c_str(), 1);
            ravktest::limitFileSize(held.size());
            const bool refused = !ravk_get_software_list("deb", fixture("hostile-path-dotdot.deb"));
            std::_Exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "interfaces: an ERROR record is not logged \\(cannot write log file " + log.string() +
            ": File too large\\): package '.*' not read: ");
    EXPECT_EQ(ravktest::readFile(log), held);
}

// A proper prefix of a package is a truncated package: refused, never a
// package with fewer files (for an .rpm cut after its header, never an
// empty one). About 300 cuts spread over each file, plus its last bytes.
TEST(PackageReader, TruncationGivesNoResult) {
    ravktest::ScratchDir dir;
    for (const Real &r : kReal) {
        const std::string whole = ravktest::readFile(fixture(r.file));
        std::vector<std::size_t> sizes;
        for (std::size_t size = 0; size < whole.size(); size += 1 + whole.size() / 300)
            sizes.push_back(size);
        for (std::size_t back = 1; back <= 64; ++back)
            sizes.push_back(whole.size() - back);
        if (r.kind == "rpm") {
            const std::size_t end = rpmHeaderEnd(whole);
            sizes.insert(sizes.end(), {end - 1, end, end + 1});
        }
        const fs::path cut = dir.path() / ("cut." + r.kind);
        for (std::size_t size : sizes) {
            ravktest::writeFile(cut, whole.substr(0, size));
            EXPECT_NE(refusal(r.kind, cut.string()), "")
                << r.file << " cut to " << size << " of " << whole.size() << " bytes";
        }
    }
}

// The .rpm is read without checking digests or signatures: a header changed
// after signing still reads, unless the change makes a name, version or path
// unsafe.
TEST(PackageReader, RpmHeaderChangesAreJudgedByContentOnly) {
    const std::string original = ravktest::readFile(fixture("acme-guard.rpm"));
    ravktest::ScratchDir dir;
    const auto patched = [&](const std::string &from, const std::string &to) {
        std::string bytes = original;
        const std::size_t header = bytes.find("\x8e\xad\xe8\x01", 96 + 16); // main header
        std::size_t at = bytes.find(from, header);
        EXPECT_NE(at, std::string::npos) << from;
        for (; at != std::string::npos; at = bytes.find(from, at + 1))
            bytes.replace(at, from.size(), to);
        const fs::path file = dir.path() / "patched.rpm";
        ravktest::writeFile(file, bytes);
        return ravk_get_software_list("rpm", file.string());
    };
    const std::string name("\0acme-guard\0", 12);
    const auto renamed = patched(name, std::string("\0acme-guarx\0", 12));
    ASSERT_TRUE(renamed);
    EXPECT_EQ((*renamed)["software_packname"][0], "acme-guarx");

    const std::pair<std::string, std::string> unsafe[] = {
        {name, std::string("\0acme/guard\0", 12)},
        {name, std::string("\0acme..uard\0", 12)},
        {name, std::string("\0acme guard\0", 12)},
        {name, std::string("\0acme\nguard\0", 12)},
        {name, std::string("\0acme\x1bguard\0", 12)},
        {std::string("\0002.5.1\0", 7), std::string("\0002/5.1\0", 7)},
        {std::string("\0003.el8\0", 7), std::string("\0003..l8\0", 7)},
        {"/opt/acme-guard/data/", "/opt/acme-guard/../a/"},
        {"guardd", "gu\nrdd"},
    };
    for (const auto &[from, to] : unsafe)
        EXPECT_EQ(patched(from, to), std::nullopt) << to;
}

// data.tar.xz written in many xz blocks is read in parallel; the map must be
// the one the sequential reading gives, for every .deb fixture (most of
// which take the sequential reading either way).
TEST(PackageReader, ParallelXzReadingGivesTheSequentialMap) {
    std::vector<std::string> debs = {HELLO_DEB};
    for (const auto &entry : fs::directory_iterator(kFixtures))
        if (entry.path().extension() == ".deb")
            debs.push_back(entry.path().string());
    for (const std::string &deb : debs)
        EXPECT_EQ(readDeb(deb, DebDataReading::Fastest), readDeb(deb, DebDataReading::Sequential))
            << deb;
}

// The multi-block members with a tar file of fake headers inside are read
// to the end by the parallel reading, also where the decoding in parallel
// stops short and the reading goes on in order: a later xz stream whose
// blocks need more decoder memory than the first block (memory), and more
// header look-alikes than the kept budget holds (flood).
namespace {

// The one refusal of the parallel reading that says nothing about the
// package: an allocation was refused (the machine's free memory decides
// that), on which the reading gives up by design.
const char kParallelOutOfMemory[] = "data.tar.xz: the parallel reading ran out of memory";

// The map of the parallel reading alone; none only where memory ran out:
// any other refusal fails the test.
std::optional<Value> readInParallel(const std::string &path) {
    try {
        return interfaces::detail::readDebPackage(path, DebDataReading::ParallelOnly);
    } catch (const interfaces::detail::PackageRefused &refused) {
        EXPECT_STREQ(refused.what(), kParallelOutOfMemory) << path;
        return std::nullopt;
    }
}

// The .deb read in the given way: its map, or why it is refused.
struct DebReading {
    std::optional<Value> map;
    std::string refusal;
};
DebReading readDebIn(const std::string &path, DebDataReading how) {
    try {
        return {interfaces::detail::readDebPackage(path, how), ""};
    } catch (const interfaces::detail::PackageRefused &refused) {
        return {std::nullopt, refused.what()};
    }
}

// The .deb read in order, and through the parallel reading alone, which
// must come to the same map or the same refusal unless memory ran out:
// the reading in order's refusal, "" when it reads the package.
std::string refusalInBothReadings(const std::string &path) {
    const DebReading sequential = readDebIn(path, DebDataReading::Sequential);
    const DebReading parallel = readDebIn(path, DebDataReading::ParallelOnly);
    if (parallel.refusal != kParallelOutOfMemory) {
        EXPECT_EQ(parallel.refusal, sequential.refusal) << path;
        EXPECT_TRUE(parallel.map == sequential.map) << path;
    }
    return sequential.refusal;
}

} // namespace

TEST(PackageReader, MultiBlockXzIsReadInParallelToTheEnd) {
    const struct {
        const char *name;
        std::vector<std::string> listed;
        std::size_t entries;
    } cases[] = {
        {"multiblock-gnu.deb", {"/opt/multi/share/inner.tar", "/opt/multi/data/说明.txt"}, 43},
        {"multiblock-memory.deb", {"/opt/multi/share/inner.tar", "/opt/multi/data/说明.txt"}, 43},
        {"multiblock-flood.deb", {"/opt", "/opt/flood"}, 2},
    };
    for (const auto &c : cases) {
        const auto parallel = readInParallel(fixture(c.name));
        if (!parallel)
            continue;
        EXPECT_EQ(parallel, readDeb(fixture(c.name), DebDataReading::Sequential)) << c.name;
        const Value &all = (*parallel)["soft_all_file"];
        EXPECT_EQ(all.size(), c.entries) << c.name;
        for (const std::string &path : c.listed)
            EXPECT_NE(std::find(all.begin(), all.end(), path), all.end()) << c.name << " " << path;
        for (const Value &path : all)
            EXPECT_EQ(ravk::text(path).find("evil"), std::string::npos) << path;
    }
}

// Many readings of a member of about 40 xz blocks through the parallel
// reading alone, so every thread runs several rounds of block decoders:
// each reading must succeed and give the sequential map, unless memory ran
// out. Memory that a decoder still uses after its owner is gone shows here
// as an occasional fallback, and always in the run under valgrind
// (package_reader_valgrind).
TEST(PackageReader, ParallelXzReadingNeverFallsBack) {
    const std::string deb = fixture("multiblock-many.deb");
    const auto sequential = readDeb(deb, DebDataReading::Sequential);
    ASSERT_TRUE(sequential);
    ASSERT_EQ((*sequential)["soft_all_file"].size(), 202u);
    int read = 0;
    for (int reading = 0; reading < 20; ++reading) {
        const auto parallel = readInParallel(deb);
        if (!parallel)
            continue;
        ++read;
        ASSERT_TRUE(*parallel == *sequential) << "reading " << reading;
    }
    if (read == 0)
        GTEST_SKIP() << "memory ran out in every parallel reading";
}

// A damaged multi-block member gives no result in every reading, and the
// final reading says what is wrong with it.
TEST(PackageReader, DamagedMultiBlockXzGivesNoResult) {
    const std::pair<const char *, const char *> cases[] = {
        {"multiblock-bad-xz-cut.deb", "data.tar.xz: the compressed data ends early"},
        {"multiblock-bad-tar-cut.deb",
         "data.tar.xz: entry './opt/multi/bin/run-14': its data runs past the end of the tar "
         "archive"},
        {"multiblock-bad-block.deb", "data.tar.xz: the xz data is damaged"},
        // in a block that only the reading in order decodes
        {"multiblock-bad-late-block.deb", "data.tar.xz: the xz data is damaged"},
        {"multiblock-bad-file-cut.deb", "data.tar.xz: the member is cut short"},
    };
    for (const auto &[name, reason] : cases) {
        for (const auto how :
             {DebDataReading::Fastest, DebDataReading::Sequential, DebDataReading::ParallelOnly})
            EXPECT_EQ(readDeb(fixture(name), how), std::nullopt)
                << name << " " << static_cast<int>(how);
        EXPECT_THAT(refusal("deb", fixture(name)), testing::HasSubstr(reason)) << name;
    }
}

// Faults in the workers of the parallel reading (built here with its seam,
// which throws `g_workerFault` as a worker starts on a block): a refused
// allocation, a decoder's or any other, gives the parallel reading up and
// the reading in order takes over; any other fault is the reading's own
// and ends it, never taken for a lack of memory or for damage.
namespace {

std::exception_ptr g_workerFault;

// Lowers the soft address-space limit to what the process maps now and
// `margin` more, and raises it again when it goes. Freed memory is given
// back first, so that an allocation of more than the margin needs new
// address space (a thread's heap holds at most 64 MiB).
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t margin) {
        malloc_trim(0);
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        EXPECT_EQ(getrlimit(RLIMIT_AS, &before_), 0);
        rlimit limit = before_;
        limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + margin;
        EXPECT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &before_); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

private:
    rlimit before_{};
};

} // namespace

void interfaces::detail::xzWorkerSeam(std::size_t) {
    if (g_workerFault)
        std::rethrow_exception(g_workerFault);
}

TEST(PackageReader, ParallelXzWorkerFaultsAreTold) {
    // Its first block, 64 MiB of a disk image of zeros, needs a decoder of
    // 64 MiB, its second a small one.
    const std::string deb = fixture("multiblock-bigdict.deb");
    // Also sets up the thread's kept decoder for the first block's
    // dictionary, which the reading in order then needs no new memory for.
    const DebReading sequential = readDebIn(deb, DebDataReading::Sequential);
    ASSERT_TRUE(sequential.map) << sequential.refusal;
    const char kOwnFault[] = "a worker's own fault";
    const struct {
        const char *fault;
        std::exception_ptr thrown; // by each worker
        rlim_t margin;             // of address space, 0 for no limit
        const char *parallel;      // the parallel reading's refusal, "" where it reads
        const char *fastest;       // the refusal of the reading as shipped
    } rows[] = {
        {"none", nullptr, 0, "", ""},
        {"first decoder refused", nullptr, 32u << 20, kParallelOutOfMemory, ""},
        {"allocation refused", std::make_exception_ptr(std::bad_alloc()), 0, kParallelOutOfMemory,
         ""},
        {"own fault", std::make_exception_ptr(std::logic_error(kOwnFault)), 0, kOwnFault,
         kOwnFault},
    };
    for (const auto &row : rows) {
        g_workerFault = row.thrown;
        std::optional<AddressSpaceLimit> limit;
        if (row.margin)
            limit.emplace(row.margin);
        const auto reading = [&](DebDataReading how) -> DebReading {
            try {
                return readDebIn(deb, how);
            } catch (const std::logic_error &fault) {
                return {std::nullopt, fault.what()};
            }
        };
        const DebReading parallel = reading(DebDataReading::ParallelOnly);
        const DebReading fastest = reading(DebDataReading::Fastest);
        // The caller is told of a fault as of a refusal: no map.
        if (*row.fastest) {
            EXPECT_EQ(ravk_get_software_list("deb", deb), std::nullopt) << row.fault;
        }
        limit.reset();
        g_workerFault = nullptr;
        EXPECT_EQ(parallel.refusal, row.parallel) << row.fault;
        EXPECT_EQ(fastest.refusal, row.fastest) << row.fault;
        for (const DebReading *read : {&parallel, &fastest})
            if (read->refusal.empty()) {
                EXPECT_TRUE(read->map == sequential.map) << row.fault;
            }
    }
}

// Blocks whose headers ask for a dictionary beyond the decoder cap are
// refused as the reading in order refuses them, though the parallel
// reading would decode each with a dictionary of the block's size; where
// the first block asks for it, the parallel reading declines the member.
TEST(PackageReader, XzDecoderCapHoldsInEveryReading) {
    const char kOverCap[] = "data.tar.xz: the xz data needs more than 128 MiB of memory to decode";
    const std::pair<const char *, const char *> cases[] = {
        {"multiblock-dict-first.deb", "data.tar.xz: the member does not suit the parallel reading"},
        {"multiblock-dict-later.deb", kOverCap},
    };
    for (const auto &[name, parallel] : cases) {
        EXPECT_EQ(readDebIn(fixture(name), DebDataReading::Fastest).refusal, kOverCap) << name;
        EXPECT_EQ(readDebIn(fixture(name), DebDataReading::ParallelOnly).refusal, parallel) << name;
    }
}

// Sound pax numbers at their limits read in control.tar, which dpkg
// extracts with tar, whatever text other records hold. In data.tar every
// pax header is refused, as dpkg's unpacker refuses it, by the parallel
// reading as by the sequential one, naming the first entry that has one:
// also where that header straddles two xz blocks (pax), is longer than the
// parallel reading keeps after it (longpax), gives a number that is none
// (bad-pax) or a size to a hard link (shape-hardlink-paxsize). A header's
// own number that is none is refused in both readings too.
TEST(PackageReader, PaxHeadersAreRefusedInEveryReading) {
    const Value listed = Value::array({"/opt", "/opt/acme", "/opt/acme/run"});
    for (const char *name : {"crafted-pax.deb", "crafted-pax-size.deb"}) {
        const auto read = ravk_get_software_list("deb", fixture(name));
        ASSERT_TRUE(read) << name;
        EXPECT_EQ((*read)["soft_all_file"], listed) << name;
    }
    const std::pair<const char *, const char *> refused[] = {
        {"multiblock-pax.deb", "entry './opt/multi/long-directory-name/long-directory-name/"},
        {"multiblock-longpax.deb", "entry './opt/multi/long-directory-name/long-directory-name/"},
        {"multiblock-bad-pax.deb", "entry './opt/multi/long-directory-name/long-directory-name/"},
        {"multiblock-shape-hardlink-paxsize.deb",
         "entry './opt/multi/long-directory-name/long-directory-name/"},
        {"multiblock-bad-header.deb",
         "the tar header of '././@LongLink' gives mode '0000955\\x00', which is neither"},
    };
    for (const auto &[name, reason] : refused)
        EXPECT_THAT(refusalInBothReadings(fixture(name)),
                    testing::HasSubstr("data.tar.xz: "s + reason))
            << name;
}

// Entry shapes that dpkg installs otherwise than a tar reader lists them,
// or not at all, each a few bytes changed in a sound multi-block member:
// refused by the reading in order and by the parallel one alike, naming the
// entry. The sound member holds a file whose data is a tar header, which
// is never read as one.
TEST(PackageReader, EntryShapesAreRefusedInEveryReading) {
    ASSERT_EQ(refusalInBothReadings(fixture("multiblock-shapes.deb")), "");
    const auto sound = readDeb(fixture("multiblock-shapes.deb"), DebDataReading::Sequential);
    ASSERT_TRUE(sound);
    const Value &exec = (*sound)["soft_exec_file"];
    EXPECT_NE(std::find(exec.begin(), exec.end(), "/opt/multi/bin/tool"), exec.end());
    EXPECT_EQ(std::find(exec.begin(), exec.end(), "/opt/multi/bin/hidden"), exec.end());
    const std::pair<const char *, const char *> cases[] = {
        {"slash-file",
         "entry './opt/multi/bin/too/' is no folder, but its name ends as a folder's"},
        {"slash-empty", "entry './opt/multi/bin/too/' is no folder"},
        {"dot-file", "entry './opt/multi/bin/.' is no folder"},
        {"twice", "the path '/opt/multi/bin/run-3' is listed twice (again as entry "
                  "'./opt/multi/bin/run-3')"},
        {"twice-bare", "the path '/opt/multi/bin/run-3' is listed twice (again as entry "
                       "'opt/multi/bin/run-3')"},
        {"twice-folder",
         "the path '/opt/multi/bin' is listed twice (again as entry './opt/multi/bin')"},
        {"type-Z", "the tar header of './opt/multi/bin/run-1' has type 'Z', which dpkg does not"},
        {"type-7", "the tar header of './opt/multi/bin/run-1' has type '7' (a contiguous file)"},
        {"type-g", "entry './opt/multi/bin/run-2' has a pax header (tar type 'g')"},
        {"hardlink-size",
         "the tar header of './opt/multi/again' gives a hard link a size of 1024 bytes"},
        {"slash-nul", "entry './opt/multi/bin/too/' is no folder"},
        {"under-link", "entry '/opt/multi/link/x' lies under '/opt/multi/link', which the package "
                       "lists as no folder"},
        {"under-link-before", "entry '/opt/multi/link/r' lies under '/opt/multi/link'"},
        {"hardlink-under-link", "entry '/opt/multi/link/h' lies under '/opt/multi/link'"},
        {"under-file", "entry '/opt/multi/bin/run-2/x' lies under '/opt/multi/bin/run-2'"},
        {"hardlink-innerdot",
         "entry './opt/multi/again' is a hard link to 'opt/./multi/bin/run-3', which dpkg does "
         "not find: the package names the file '/opt/multi/bin/run-3' otherwise"},
        {"hardlink-slashes",
         "entry './opt/multi/again' is a hard link to 'opt//multi/bin/run-3', which dpkg"},
        {"hardlink-trailing",
         "entry './opt/multi/again' is a hard link to './opt/multi/bin/run-3/', which dpkg"},
    };
    for (const auto &[tag, reason] : cases)
        EXPECT_THAT(refusalInBothReadings(fixture("multiblock-shape-"s + tag + ".deb")),
                    testing::HasSubstr("data.tar.xz: "s + reason))
            << tag;
}

// dpkg reads only the first xz stream of a member: a multi-block member in
// two streams, cut at an entry's header or inside it, is refused by the
// reading in order, and the parallel reading leaves it to that one; one
// stream with stream padding after it reads either way.
TEST(PackageReader, SeveralXzStreamsAreRefusedInEveryReading) {
    for (const char *cut : {"edge", "header"}) {
        const std::string deb = fixture("multiblock-streams-"s + cut + ".deb");
        for (const auto how : {DebDataReading::Fastest, DebDataReading::Sequential})
            EXPECT_EQ(debRefusal(deb, how), "data.tar.xz: more data follows its first xz stream; "
                                            "the installer reads only that stream")
                << cut << " " << static_cast<int>(how);
        EXPECT_EQ(debRefusal(deb, DebDataReading::ParallelOnly),
                  "data.tar.xz: the member does not suit the parallel reading")
            << cut;
    }
    const std::string padded = fixture("multiblock-padding.deb");
    ASSERT_EQ(refusalInBothReadings(padded), "");
    EXPECT_EQ(readDeb(padded, DebDataReading::Sequential),
              readDeb(fixture("multiblock-gnu.deb"), DebDataReading::Sequential));
}

// The forms of a compressed member that dpkg reads whole read as the same
// data in gzip: an xz stream with stream padding, gzip members, bzip2 and
// lzma (craft-deb.py).
TEST(PackageReader, MemberFormsDpkgReadsWholeAreRead) {
    const auto gzip = ravk_get_software_list("deb", fixture("acme-guard-gzip.deb"));
    ASSERT_TRUE(gzip);
    for (const char *form : {"stream-xz-padding.deb", "stream-gzip-members.deb", "stream-bzip2.deb",
                             "stream-lzma.deb"})
        EXPECT_EQ(ravk_get_software_list("deb", fixture(form)), gzip) << form;
}

// dpkg makes a hard link another name of its target's file and then gives
// it the link's mode: both names take it, executable or not. The symbolic
// link ./usr/bin/acmectl of acme-guard-none.deb made a hard link, its
// target in each form that dpkg finds (after a leading "/" or "./").
TEST(PackageReader, HardLinksLeaveTheFileWithTheLinksMode) {
    ravktest::ScratchDir dir;
    const struct {
        std::string target, mode;
        const char *exec, *noexec;
    } cases[] = {
        {"./usr/bin/acme-guard", "0000644",
         R"(["/opt/acme-guard/bin/guardd", "/usr/lib/acme-guard/helper"])",
         R"(["/etc/acme-guard/guard.conf", "/opt/acme-guard/data/my notes.txt",
             "/opt/acme-guard/data/说明.txt", "/opt/acme-guard/lib/libguard.so.1",
             "/usr/bin/acme-guard", "/usr/lib/x86_64-linux-gnu/libacme.so.1",
             "/usr/share/doc/acme-guard/copyright", "/usr/share/man/man1/acme-guard.1",
             "/usr/bin/acmectl"])"},
        {"usr/bin/acme-guard", "0000644",
         R"(["/opt/acme-guard/bin/guardd", "/usr/lib/acme-guard/helper"])",
         R"(["/etc/acme-guard/guard.conf", "/opt/acme-guard/data/my notes.txt",
             "/opt/acme-guard/data/说明.txt", "/opt/acme-guard/lib/libguard.so.1",
             "/usr/bin/acme-guard", "/usr/lib/x86_64-linux-gnu/libacme.so.1",
             "/usr/share/doc/acme-guard/copyright", "/usr/share/man/man1/acme-guard.1",
             "/usr/bin/acmectl"])"},
        {"/.//usr/bin/acme-guard", "0000644",
         R"(["/opt/acme-guard/bin/guardd", "/usr/lib/acme-guard/helper"])",
         R"(["/etc/acme-guard/guard.conf", "/opt/acme-guard/data/my notes.txt",
             "/opt/acme-guard/data/说明.txt", "/opt/acme-guard/lib/libguard.so.1",
             "/usr/bin/acme-guard", "/usr/lib/x86_64-linux-gnu/libacme.so.1",
             "/usr/share/doc/acme-guard/copyright", "/usr/share/man/man1/acme-guard.1",
             "/usr/bin/acmectl"])"},
        {"./etc/acme-guard/guard.conf", "0000755",
         R"(["/etc/acme-guard/guard.conf", "/opt/acme-guard/bin/guardd", "/usr/bin/acme-guard",
             "/usr/lib/acme-guard/helper", "/usr/bin/acmectl"])",
         R"(["/opt/acme-guard/data/my notes.txt", "/opt/acme-guard/data/说明.txt",
             "/opt/acme-guard/lib/libguard.so.1", "/usr/lib/x86_64-linux-gnu/libacme.so.1",
             "/usr/share/doc/acme-guard/copyright", "/usr/share/man/man1/acme-guard.1"])"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const fs::path deb = dir.path() / "hardlink.deb";
        ravktest::writeFile(
            deb, withHeaderChanged(kLink, {{156, "1"}, {100, c.mode}, {157, c.target + '\0'}}));
        const auto map = ravk_get_software_list("deb", deb.string());
        ASSERT_TRUE(map);
        EXPECT_EQ((*map)["soft_exec_file"], Value::parse(c.exec));
        EXPECT_EQ((*map)["soft_noexec_file"], Value::parse(c.noexec));
    }
}

// Entry forms that dpkg installs as the plain entry are read as it: a
// regular file of type NUL, a name without "./", a "." segment inside.
TEST(PackageReader, EntryFormsDpkgInstallsAlikeAreRead) {
    const auto whole = ravk_get_software_list("deb", fixture("acme-guard-none.deb"));
    ASSERT_TRUE(whole);
    ravktest::ScratchDir dir;
    const std::vector<std::pair<std::size_t, std::string>> forms[] = {
        {{156, std::string(1, '\0')}},
        {{0, "usr/bin/acme-guard\0"s}},
        {{0, "./usr/bin/./acme-guard"}},
        {{0, ".//usr/bin//acme-guard"}},
    };
    for (const auto &changes : forms) {
        SCOPED_TRACE(interfaces::detail::quote(changes.front().second));
        const fs::path deb = dir.path() / "form.deb";
        ravktest::writeFile(deb, withHeaderChanged(kTool, changes));
        EXPECT_EQ(ravk_get_software_list("deb", deb.string()), whole);
    }
}

// Names and paths at the longest the installer writes are read (one byte
// more is refused, RefusalsGiveNoResultAndSayWhy): dpkg writes every entry
// first under a name 9 bytes longer, by its whole path; rpm a folder under
// its own name, and it is bound by no length of the whole path below the
// reader's own cap.
TEST(PackageReader, NamesAndPathsAtTheInstallersLimitsAreRead) {
    struct Case {
        std::string kind, file;
        std::vector<std::string> paths;
        std::size_t longest;
    };
    const Case cases[] = {
        {"deb",
         "crafted-long-names.deb",
         {"/opt/acme/" + std::string(246, 'n'), "/opt/acme/" + std::string(246, 'm')},
         4086},
        {"rpm",
         "crafted-long-names.rpm",
         {"/opt/x/" + std::string(246, 'n'), "/opt/x/" + std::string(255, 'm'),
          "/opt/x/" + std::string(255, 'm') + "/f"},
         4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const auto map = ravk_get_software_list(c.kind, fixture(c.file));
        if (!map) {
            ADD_FAILURE() << refusal(c.kind, fixture(c.file));
            continue;
        }
        std::set<std::string> listed;
        std::size_t longest = 0;
        for (const Value &path : (*map)["soft_all_file"]) {
            listed.insert(path.get<std::string>());
            longest = std::max(longest, path.get_ref<const std::string &>().size());
        }
        for (const std::string &path : c.paths)
            EXPECT_EQ(listed.count(path), 1u) << path.size();
        EXPECT_EQ(longest, c.longest);
    }
}

// Entries that dpkg cannot write where the package puts them (craft-deb.py;
// dpkg --unpack into an empty root fails on each): refused, naming the entry
// and why, never read. A symbolic link, a device or a FIFO under a symbolic
// link of the package, listed after it or before; an executable two levels
// under one, the folder between not listed; a file named "./opt//y" and a
// hard link to "./opt/y", which dpkg looks up by that name alone; a file in
// a folder whose name is longer than the system takes.
TEST(PackageReader, EntriesDpkgCannotWriteAreRefused) {
    const std::string underLink = "data.tar.gz: entry '/opt/acme/ln/x' lies under '/opt/acme/ln', "
                                  "which the package lists as no folder";
    const struct {
        std::string file, reason;
    } cases[] = {
        {"unwritable-link-under-link.deb", underLink},
        {"unwritable-chr-under-link.deb", underLink},
        {"unwritable-blk-under-link.deb", underLink},
        {"unwritable-fifo-under-link.deb", underLink},
        {"unwritable-chr-before-link.deb", underLink},
        {"unwritable-two-under-link.deb",
         "data.tar.gz: entry '/lib/x86_64-linux-gnu/acme-run' lies under '/lib', which the "
         "package lists as no folder"},
        {"unwritable-hardlink-other-name.deb",
         "data.tar.gz: entry './opt/z' is a hard link to './opt/y', which dpkg does not find: the "
         "package names the file '/opt/y' otherwise"},
        {"unwritable-in-folder-256.deb",
         "mmm...' lies in a folder whose name takes 256 bytes, beyond the system's limit of 255"},
        {"unwritable-link-target-4096.deb",
         "data.tar.gz: entry './opt/acme/ln' is a symbolic link to a target of 4096 bytes, "
         "beyond the system's limit of 4095: dpkg cannot create it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ravk_get_software_list("deb", fixture(c.file)), std::nullopt);
        EXPECT_THAT(refusal("deb", fixture(c.file)), testing::HasSubstr(c.reason));
    }
    EXPECT_TRUE(ravk_get_software_list("deb", fixture("crafted-link-target-4095.deb")));
}

// Blocks too small to be worth splitting: the parallel reading declines,
// and the sequential reading reads the package.
TEST(PackageReader, TinyXzBlocksAreReadSequentially) {
    const std::string deb = fixture("multiblock-tiny.deb");
    EXPECT_EQ(debRefusal(deb, DebDataReading::ParallelOnly),
              "data.tar.xz: the member does not suit the parallel reading");
    const auto map = readDeb(deb, DebDataReading::Fastest);
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)["soft_all_file"].size(), 202u);
}
