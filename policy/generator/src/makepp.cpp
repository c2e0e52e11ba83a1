/*
 * Sets up one policy generation from the software description and runs it. The constructor derives
 * every module, type and file name from softname, and the work directory from secpname.
 * generateIfFcTe looks up the platform's makefile, writes the .fc and then the .te source, and
 * hands the build to compilePP.
 */
#include "makepp.h"
#include "platforms.h"

#include <journal.h>
#include <settings.h>

namespace {

// The target platform's policy namespace.
const std::string kPrefix = "ravk_";

} // namespace

MakePP::MakePP(const ravk::Value &softdict, const std::string &sysname,
               const ravk::Value &mgzylabel)
    : softdict(softdict), sysname(sysname), mgzylabel(mgzylabel) {
    const std::string &softname = ravk::text(ravk::at(softdict, "softname"));
    // With softname "x", the module is ravk_x and its types are ravk_x_t, ravk_x_exec_t and so on.
    sename = kPrefix + softname;
    selabel = kPrefix + softname + "_t";
    selabel_prkill_t = kPrefix + softname + "_prkill_t";
    selabel_exec_t = kPrefix + softname + "_exec_t";
    selabel_pexec_t = kPrefix + softname + "_pexec_t";
    selabel_protect_t = kPrefix + softname + "_protect_t";
    selabel_private_t = kPrefix + softname + "_private_t";
    policy_files = ravk::Value::object();
    policy_files["te"] = sename + ".te";
    policy_files["fc"] = sename + ".fc";
    secpname = ravk::text(ravk::at(softdict, "secpname"));
    policydir = settings::POLICYPATH() + secpname + "/";
}

MakePP::~MakePP() = default;

bool MakePP::policyCheck() {
    return true;
}

ravk::StepResult MakePP::generateIfFcTe() {
    const auto platform = generator::platforms().find(sysname);
    if (platform == generator::platforms().end()) {
        // No makefile for this platform: refuse before the disk is touched.
        journal::errorlog("generateIfFcTe workflow ERROR.");
        return false;
    }
    // The makefile setting named for the platform, which compilePP runs as make -f.
    system = settings::value(ravk::text(platform->at("makefile")));
    if (policyCheck() && generateFc()) {
        // A failed .te answers nullopt, unlike the false of the other refusals.
        if (!generateTe())
            return std::nullopt;
        return compilePP(system);
    }
    journal::errorlog("generateIfFcTe workflow ERROR.");
    return false;
}
