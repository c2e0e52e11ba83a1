// The interface calls of the .te source: base-policy interfaces applied to
// the module's types, and the domain transitions.
#include "lists.h"
#include "makepp.h"
#include "tepieces.h"

using namespace generator;

namespace {

// Writes one interface call that gives `domain` the interface on `filelabel`. The three named
// arguments go to the platform library, and its answer is written as it stands.
void call(EncodedFile &te, const std::string &interface, const std::string &domain,
          const std::string &filelabel) {
    te.write(interfaces::ravk_generate_inter_te(
        {{"domain", domain}, {"filelabel", filelabel}, {"interface", interface}}));
}

// Declares a type as a file type through ravk_files_type. It is called for each entry type and for
// the protected and backup directory types.
void filesType(EncodedFile &te, const std::string &domain) {
    te.write(
        interfaces::ravk_generate_inter_te({{"domain", domain}, {"interface", "ravk_files_type"}}));
}

// Passes the domain alone, with no interface or file label. It is written once for each of the
// module's domains.
void domainOnly(EncodedFile &te, const std::string &domain) {
    ravk::Value kwargs = ravk::Value::object();
    kwargs["domain"] = domain;
    te.write(interfaces::ravk_generate_inter_te(kwargs));
}

} // namespace

// The calls are written in this order: file-type calls, domain-only calls, two transition
// interfaces for each domain pair, and then the package manager's transitions.
void MakePP::writeTeInterfaceCalls(EncodedFile &te, const ravk::Value &platform) {
    note(te, "域转换调用内置接口");
    for (const auto &t : distinct(addfclabel))
        filesType(te, t);
    if (!softdir_protect.empty())
        filesType(te, selabel_protect_t);
    if (!softdir_private.empty())
        filesType(te, selabel_private_t);

    const auto antikill = [this] { return countOf(softdict, "prkillprocess") > 0; };
    if (antikill())
        domainOnly(te, selabel_prkill_t);
    domainOnly(te, selabel);

    // The protected and backup directory types go to the anti-kill domain
    // when there is one, else to the main domain.
    for (const char *interface : {"init_system_domain", "ravk_domtrans_pattern"}) {
        // For each interface, the anti-kill pair comes before the main pair, so each interface
        // gives up to four calls.
        if (antikill())
            call(te, interface, selabel_prkill_t, selabel_pexec_t);
        call(te, interface, selabel, selabel_exec_t);
        if (!softdir_protect.empty())
            call(te, interface, antikill() ? selabel_prkill_t : selabel, selabel_protect_t);
        if (!softdir_private.empty())
            call(te, interface, antikill() ? selabel_prkill_t : selabel, selabel_private_t);
    }

    // prkillcount and pubuilcount are filled by writeFcEntries, so generateFc must have run on
    // this object first. When a list is empty, its pair gets no transition.
    const auto antikillPair = [&](const std::string &interface) {
        if (!prkillcount.empty())
            call(te, interface, selabel_prkill_t, selabel_pexec_t);
    };
    const auto mainPair = [&](const std::string &interface) {
        if (!pubuilcount.empty())
            call(te, interface, selabel, selabel_exec_t);
    };
    // The platform's package manager starts the product's executables.
    const std::string &domtrans = ravk::text(platform.at("domtrans"));
    // Talvane's table entry puts the anti-kill pair first. Every other platform puts the main pair
    // first.
    if (platform.at("antikill_first").get<bool>()) {
        antikillPair(domtrans);
        mainPair(domtrans);
    } else {
        mainPair(domtrans);
        antikillPair(domtrans);
    }
}
