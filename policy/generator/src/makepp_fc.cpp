// The file-context writer: resets the work directory and writes the module's
// .fc source, recording the types and paths the later steps read.
#include "encodedfile.h"
#include "lists.h"
#include "makepp.h"
#include "tepieces.h"
#include "workdir.h"

#include <interfaces.h>
#include <journal.h>
#include <settings.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;
using generator::isRequireKind;
using generator::labelText;

namespace {

// Where packages lie, old and new.
const std::string kPackageDir = "/root/";

// A setting the component lacks is a fault of the installation, not a
// missing description key: it must not turn into the step's false result.
std::string setting(std::string (*read)()) {
    try {
        return read();
    } catch (const ravk::KeyError &e) {
        throw std::runtime_error("setting " + e.key() + " is missing");
    }
}

// Characters of a UTF-8 text (not bytes).
std::size_t characters(const std::string &text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Every present text of the list under `key` is a one-line path. A missing
// key or an item of another kind is left to the writer, which meets it at
// its own place.
bool listIsOneLine(const ravk::Value &softdict, const char *key) {
    const auto it = softdict.find(key);
    if (it == softdict.end() || !it->is_array())
        return true;
    return std::all_of(it->begin(), it->end(), [](const ravk::Value &p) {
        return !p.is_string() || workdir::isOneLine(p.get_ref<const std::string &>());
    });
}

// The path without its final "/": a directory's name.
std::string withoutFinalSlash(std::string path) {
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The role that the backup path also has: its file-context entry and that of
// an executable or a software directory of the same path would give one
// path two types, and one of them would be lost. Empty when it has none.
std::string secondRoleOfBackup(const ravk::Value &softdict) {
    const auto backup = softdict.find("protect_dir");
    if (backup == softdict.end() || !backup->is_string() ||
        characters(backup->get_ref<const std::string &>()) <= 4)
        return {};
    const std::string named = withoutFinalSlash(backup->get<std::string>());
    const auto ticked = [&](const char *key) {
        const auto it = softdict.find(key);
        return it != softdict.end() && it->is_array() &&
               std::any_of(it->begin(), it->end(), [&](const ravk::Value &p) {
                   return p.is_string() && withoutFinalSlash(p.get<std::string>()) == named;
               });
    };
    if (ticked("execprocess") || ticked("prkillprocess"))
        return "an executable";
    if (ticked("softdir_protect"))
        return "a software directory";
    return {};
}

// A work directory that a failed removal left in place: the removal's
// cause is the real one, not "File exists".
void makeWorkDirectory(const std::string &dir, const std::error_code &removal) {
    try {
        workdir::makeDirectory(dir);
    } catch (const std::system_error &e) {
        if (removal && e.code() == std::errc::file_exists)
            throw std::system_error(removal, "cannot remove the old work directory " + dir);
        throw;
    }
}

// The longest name that the platform's build makes from the module name
// (Debian's policy Makefile writes tmp/<module>.mod.fc).
const std::string kLongestBuildSuffix = ".mod.fc";

} // namespace

// Names and paths come from the package and the vendor. Every reason to
// refuse the request is found here, before anything is removed or created:
// the module and type names must be SELinux names, the package name must
// stay one folder of POLICYPATH (the work directory is removed recursively),
// every file the request makes must fit the system's name and path limits,
// and a path must stay one line of the source. Answers why the request is
// refused, or nothing.
std::string MakePP::refusal() const {
    if (!workdir::isIdentifier(sename))
        return "the module name \"" + sename + "\" is no SELinux name";
    const std::string base = setting(settings::POLICYPATH);
    const std::string area = workdir::policyAreaRefusal(base);
    if (!area.empty())
        return area;
    if (!workdir::liesDirectlyInside(policydir, base, secpname))
        return "the package name \"" + secpname + "\" names no folder of its own in " + base;

    const std::string built = sename + kLongestBuildSuffix;
    const std::string package = secpname + ".secp";
    for (const std::string *name : {&secpname, &package, &built})
        if (name->size() > NAME_MAX)
            return "the file name \"" + *name + "\" is longer than " + std::to_string(NAME_MAX) +
                   " bytes";
    for (const std::string &path : {policydir + "tmp/" + built, packageFile()})
        if (path.size() >= PATH_MAX)
            return "the path \"" + path + "\" is longer than " + std::to_string(PATH_MAX - 1) +
                   " bytes";

    if (mgzylabel.is_array())
        for (const auto &entry : mgzylabel)
            if (entry.is_object())
                for (const auto &[key, value] : entry.items())
                    if (isRequireKind(key) && !workdir::isIdentifier(labelText(value)))
                        return "the type label \"" + labelText(value) +
                               "\" of a selection is no SELinux name";

    const auto backup = softdict.find("protect_dir");
    if (backup != softdict.end() && backup->is_string() &&
        !workdir::isOneLine(backup->get_ref<const std::string &>()))
        return "the backup path holds a line break or NUL";
    const std::string role = secondRoleOfBackup(softdict);
    if (!role.empty())
        return "the backup path \"" + backup->get<std::string>() + "\" is also ticked as " + role;
    for (const char *key : {"prkillprocess", "execprocess", "softdir_protect"})
        if (!listIsOneLine(softdict, key))
            return std::string("a path of ") + key + " holds a line break or NUL";
    return {};
}

std::string MakePP::packageFile() const {
    return kPackageDir + secpname + ".secp";
}

bool MakePP::generateFc() {
    try {
        const std::string refused = refusal();
        if (refused.empty()) {
            const std::error_code removal = workdir::removeDirectory(policydir);
            const std::string oldPackage = kPackageDir + sename + ".secp";
            std::error_code ec;
            if (fs::is_regular_file(oldPackage, ec))
                fs::remove(oldPackage);
            makeWorkDirectory(policydir, removal);
            const std::string path = policydir + ravk::text(policy_files["fc"]);
            EncodedFile fc(path, setting(settings::ENCODING));
            writeFcEntries(fc);
            fc.close();
            interfaces::ravk_fc_file_repeat_check(path);
            journal::log("generateFc workflow exec Success. ");
            return true;
        }
        journal::errorlog("generateFc refused the request: " + refused);
    } catch (const ravk::KeyError &) {
    }
    journal::errorlog("generateFc workflow exec ERROR. ");
    return false;
}

void MakePP::writeFcEntries(EncodedFile &fc) {
    const auto entry = [this, &fc](const std::string &fcpath, const std::string &label_t,
                                   const char *filetype) {
        ravk::Value kwargs = ravk::Value::object();
        kwargs["fcpath"] = fcpath;
        kwargs["label_t"] = label_t;
        kwargs["filetype"] = filetype;
        const std::string line = interfaces::ravk_generate_ravk_fc(kwargs);
        fc.write(line);
        // The line for what lies below a folder names the folder as ticked.
        const std::string below = "(/.*)?";
        const bool folder = fcpath.size() > below.size() &&
                            fcpath.compare(fcpath.size() - below.size(), below.size(), below) == 0;
        fcLines_.emplace_back(line,
                              folder ? fcpath.substr(0, fcpath.size() - below.size()) : fcpath);
    };

    for (const auto &p : ravk::list(ravk::at(softdict, "prkillprocess"))) {
        entry(ravk::text(p), selabel_pexec_t, "file");
        addfclabel.push_back(selabel_pexec_t);
        prkillcount.push_back(ravk::text(p));
    }

    for (const auto &p : ravk::list(ravk::at(softdict, "execprocess"))) {
        const ravk::Value &antikill = ravk::list(ravk::at(softdict, "prkillprocess"));
        if (std::find(antikill.begin(), antikill.end(), p) == antikill.end())
            entry(ravk::text(p), selabel_exec_t, "file");
        addfclabel.push_back(selabel_exec_t);
        pubuilcount.push_back(ravk::text(p));
    }

    // The backup path counts only from five characters on. It names a
    // folder, written with or without its final "/" (the backup check takes
    // both as the same folder): the folder and what is written into it get
    // the type. Without the "/" it may also name a file, which keeps its
    // entry.
    const std::string &backup = ravk::text(ravk::at(softdict, "protect_dir"));
    if (characters(backup) > 4) {
        const std::string dir = withoutFinalSlash(backup);
        entry(dir + "(/.*)?", selabel_private_t, "file1");
        entry(dir, selabel_private_t, "dir");
        if (dir == backup)
            entry(backup, selabel_private_t, "file");
        softdir_private.push_back(selabel_private_t);
    }

    for (const auto &d : ravk::list(ravk::at(softdict, "softdir_protect"))) {
        entry(ravk::text(d) + "(/.*)?", selabel_protect_t, "file1");
        entry(ravk::text(d), selabel_protect_t, "dir");
        softdir_protect.push_back(selabel_protect_t);
    }
}
