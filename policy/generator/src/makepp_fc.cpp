// The file-context writer: resets the work directory and writes the module's
// .fc source, recording the types and paths the later steps read.
#include "backuppath.h"
#include "earlierpackage.h"
#include "encodedfile.h"
#include "lists.h"
#include "makepp.h"
#include "packageremoval.h"
#include "requestfields.h"
#include "tepieces.h"
#include "workdir.h"

#include <interfaces.h>
#include <journal.h>
#include <settings.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <system_error>

using generator::backupCounts;
using generator::isRequireKind;
using generator::labelText;
using generator::withoutFinalSlash;

namespace {

// A setting the component lacks is a fault of the installation, not a
// missing description key: it must not turn into the step's false result.
std::string setting(std::string (*read)()) {
    try {
        return read();
    } catch (const ravk::KeyError &e) {
        throw std::runtime_error("setting " + e.key() + " is missing");
    }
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

    return generator::fieldRefusal(softdict);
}

std::string MakePP::packageFile() const {
    return generator::packagePath(secpname);
}

// The package named after the module goes too, under the lock of its name:
// another generation may be making a package of that name. Run by
// compile(), which holds the lock of the request's own package name.
void MakePP::removeModulePackage() const {
    const std::string stays =
        sename == secpname ? generator::removePackage(sename) : generator::withdrawPackage(sename);
    if (!stays.empty())
        throw std::runtime_error(stays);
}

bool MakePP::generateFc() {
    try {
        const std::string refused = refusal();
        if (refused.empty()) {
            const std::error_code removal = workdir::removeDirectory(policydir);
            removeModulePackage();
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
    if (backupCounts(backup)) {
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
