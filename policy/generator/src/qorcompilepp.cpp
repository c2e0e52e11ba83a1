#include "qorcompilepp.h"

#include "generationlock.h"
#include "packageremoval.h"

#include <journal.h>
#include <settings.h>

bool QorCompilePP::compile() {
    journal::log("QorCompilePP start workflow .... ");
    // One generation at a time on a policy area, a hand-over file and a
    // package, from the reset of the work directory to the package. The
    // package of an earlier request goes first: whatever refuses this one,
    // it leaves none under its name.
    GenerationLock lock;
    std::string busy = lock.take(settings::POLICYPATH(), settings::JSONFILE(), packageFile());
    if (busy.empty())
        busy = generator::removePackage(secpname);
    if (!busy.empty()) {
        journal::errorlog("QorCompilePP cannot start: " + busy);
    } else if (generateIfFcTe() == true) {
        journal::log("generateIfFcTe workflow Success. ");
        return true;
    }
    journal::errorlog("generateIfFcTe workflow ERROR");
    return false;
}
