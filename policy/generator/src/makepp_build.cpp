// The policy build and the hand-over: runs the platform's makefile in the
// work directory, hands the package descriptor and the selections to the
// platform, tidies the work directory and has the package made. A refused
// build is named in the user's terms and leaves no module behind.
#include "buildrefusal.h"
#include "lists.h"
#include "makepp.h"
#include "runcommand.h"
#include "workdir.h"

#include <interfaces.h>
#include <journal.h>
#include <settings.h>

#include <ravk/jsonfile.h>

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

using namespace generator;
namespace fs = std::filesystem;

namespace {

// What a path named before a call, to tell afterwards whether the call made
// a new file there.
struct FileStamp {
    bool exists = false;
    struct stat st {};
};

FileStamp stampOf(const std::string &path) {
    FileStamp stamp;
    stamp.exists = ::lstat(path.c_str(), &stamp.st) == 0;
    return stamp;
}

// A regular file that is not the one that stood there before.
bool madeSince(const std::string &path, const FileStamp &before) {
    const FileStamp now = stampOf(path);
    if (!now.exists || !S_ISREG(now.st.st_mode))
        return false;
    if (!before.exists)
        return true;
    return now.st.st_ino != before.st.st_ino || now.st.st_dev != before.st.st_dev ||
           now.st.st_ctim.tv_sec != before.st.st_ctim.tv_sec ||
           now.st.st_ctim.tv_nsec != before.st.st_ctim.tv_nsec;
}

// Removes the build's scratch directory (one that stays does not stop the
// step) and makes the build's products private like the sources.
void tidyBuild(const std::string &policydir) {
    workdir::removeDirectory(policydir + "tmp");
    workdir::makeFilesPrivate(policydir);
}

// Tidies the work directory of a successful build and moves the platform's
// JSON file into it. A JSON file that cannot be copied whole stops the step
// and is kept at JSONFILE: a package without it, or with half of it, is no
// package. The file is read through the guarded reader: a link, a FIFO or
// an oversized file standing there is refused, never followed, waited on or
// copied.
void tidy(const std::string &policydir) {
    tidyBuild(policydir);
    const std::string json = settings::JSONFILE();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(json, ec)))
        return;
    const std::string text = ravk::readGuardedFile(json);
    ravk::parseJsonFile(json, text);
    workdir::writeInto(policydir, fs::path(json).filename().string(), text);
    fs::remove(json, ec);
}

} // namespace

ravk::Value MakePP::packageDescriptor() const {
    const std::size_t selections = ravk::list(mgzylabel).size();
    ravk::Value scontext = ravk::Value::array();
    ravk::Value scontext_dict = ravk::Value::object();
    if (ravk::at(softdict, "process_status") == "nokill") {
        if (selections != 1)
            scontext.push_back(selabel);
        scontext_dict["scontext"] = scontext;
        scontext_dict["kcontext"] = "--";
    } else {
        if (selections > 1)
            scontext.push_back(selabel);
        if (countOf(softdict, "prkillprocess") > 1)
            scontext.push_back(selabel_prkill_t);
        scontext_dict["scontext"] = scontext;
        scontext_dict["kcontext"] = selabel_prkill_t;
    }

    std::vector<std::string> dir_protect = softdir_protect;
    for (const auto &t : distinct(addfclabel))
        dir_protect.push_back(t);
    ravk::Value secsoft_dir = ravk::Value::array();
    for (const auto &t : distinct(dir_protect))
        secsoft_dir.push_back(t);
    if (secsoft_dir.empty())
        secsoft_dir.push_back("--");
    scontext_dict["secsoft_dir"] = secsoft_dir;

    scontext_dict["protect_dir"] =
        ravk::Value::array({softdir_private.empty() ? std::string("--") : selabel_private_t});
    scontext_dict["version"] = ravk::at(softdict, "version");
    scontext_dict["system"] = sysname;
    return scontext_dict;
}

ravk::StepResult MakePP::compilePP(const std::string &system) {
    try {
        journal::log("Start compilePP workflow .... ");
        const CommandResult build = runCommand({"make", "-f", system}, policydir);
        std::string output = build.output;
        if (!output.empty() && output.back() == '\n')
            output.pop_back();
        journal::log("compilePP make status: " + std::to_string(build.status));
        // A build may write without bound: the record keeps the end, where
        // the errors are, and says how much went before it.
        const std::string cut = build.cut == 0 ? std::string()
                                               : "[the first " + std::to_string(build.cut) +
                                                     " bytes of the output are cut]\n";
        journal::log("compilePP make output: " + cut + output);
        if (build.status != 0) {
            std::string cause = refusalCause(build.output, sename, fcLines_, mgzylabel);
            if (cause.empty())
                cause = "its build ended with status " + std::to_string(build.status) +
                        "; make's output above names the cause";
            journal::errorlog("compilePP: the platform refuses the module: " + cause);
            // A refused module is never left to be installed by mistake;
            // the sources stay to be looked at.
            try {
                workdir::removeModules(policydir);
                tidyBuild(policydir);
            } catch (const std::runtime_error &e) {
                journal::errorlog(std::string("compilePP cannot tidy the work directory: ") +
                                  e.what());
            }
            journal::errorlog("compile PP generate secp package ERROR");
            return false;
        }

        journal::log("compilePP start secp tar package .... ");
        const ravk::Value scontext_dict = packageDescriptor();
        try {
            interfaces::ravk_mgzylabel_add_make(mgzylabel, scontext_dict);
        } catch (const std::runtime_error &e) {
            journal::errorlog("compilePP cannot write the hand-over file " + settings::JSONFILE() +
                              ": " + e.what());
            journal::errorlog("compile PP generate secp package ERROR");
            return false;
        }
        try {
            tidy(policydir);
        } catch (const std::runtime_error &e) {
            journal::errorlog(std::string("compilePP cannot tidy the work directory: ") + e.what());
            journal::errorlog("compile PP generate secp package ERROR");
            return false;
        }

        // Success only with a package that this request made: a missing file
        // or one left by an earlier request must not be announced.
        const std::string package = packageFile();
        const FileStamp before = stampOf(package);
        try {
            interfaces::ravk_encrypt_secp_package(secpname);
        } catch (const std::runtime_error &e) {
            journal::errorlog("compilePP cannot make the package " + package + ": " + e.what());
            journal::errorlog("compile PP generate secp package ERROR");
            return false;
        }
        if (!madeSince(package, before)) {
            journal::errorlog("compile PP generate secp package ERROR");
            return false;
        }
        journal::log("compilePP generate tar package patch: " + package);
        journal::log("generateIfFcTe workflow Success.");
        return true;
    } catch (const ravk::TypeError &) {
    } catch (const ravk::Value::type_error &) {
    }
    return std::nullopt;
}
