#include "qorcompilepp.h"

#include <journal.h>

bool QorCompilePP::compile() {
    journal::log("QorCompilePP start workflow .... ");
    if (generateIfFcTe() == true) {
        journal::log("generateIfFcTe workflow Success. ");
        return true;
    }
    journal::errorlog("generateIfFcTe workflow ERROR");
    return false;
}
