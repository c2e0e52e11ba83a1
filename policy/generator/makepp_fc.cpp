// The file-context writer: resets the work directory and writes the module's
// .fc source, recording the types and paths the later steps read.
#include "encodedfile.h"
#include "lists.h"
#include "makepp.h"
#include "workdir.h"

#include <interfaces.h>
#include <journal.h>
#include <settings.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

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

} // namespace

// Names and paths come from the package and the vendor: a name must stay one
// path segment (the work directory is removed recursively) and a path must
// stay one line of the source.
bool MakePP::inputIsSafe() const {
    if (!workdir::isSegment(ravk::text(ravk::at(softdict, "softname"))) ||
        !workdir::liesDirectlyInside(policydir, setting(settings::POLICYPATH), secpname))
        return false;
    const auto backup = softdict.find("protect_dir");
    if (backup != softdict.end() && backup->is_string() &&
        !workdir::isOneLine(backup->get_ref<const std::string &>()))
        return false;
    return listIsOneLine(softdict, "prkillprocess") && listIsOneLine(softdict, "execprocess") &&
           listIsOneLine(softdict, "softdir_protect");
}

bool MakePP::generateFc() {
    try {
        if (inputIsSafe()) {
            workdir::removeDirectory(policydir);
            const std::string oldPackage = "/root/" + sename + ".secp";
            std::error_code ec;
            if (fs::is_regular_file(oldPackage, ec))
                fs::remove(oldPackage);
            workdir::makeDirectory(policydir);
            const std::string path = policydir + ravk::text(policy_files["fc"]);
            EncodedFile fc(path, setting(settings::ENCODING));
            writeFcEntries(fc);
            fc.close();
            interfaces::ravk_fc_file_repeat_check(path);
            journal::log("generateFc workflow exec Success. ");
            return true;
        }
    } catch (const ravk::KeyError &) {
    }
    journal::errorlog("generateFc workflow exec ERROR. ");
    return false;
}

void MakePP::writeFcEntries(EncodedFile &fc) {
    const auto entry = [&fc](const std::string &fcpath, const std::string &label_t,
                             const char *filetype) {
        ravk::Value kwargs = ravk::Value::object();
        kwargs["fcpath"] = fcpath;
        kwargs["label_t"] = label_t;
        kwargs["filetype"] = filetype;
        fc.write(interfaces::ravk_generate_ravk_fc(kwargs));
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

    // The backup path counts only from five characters on; a final "/"
    // marks a directory.
    const std::string &backup = ravk::text(ravk::at(softdict, "protect_dir"));
    if (characters(backup) > 4) {
        if (backup.back() == '/') {
            const std::string dir = backup.substr(0, backup.size() - 1);
            entry(dir + "(/.*)?", selabel_private_t, "file1");
            entry(dir, selabel_private_t, "dir");
        } else {
            entry(backup, selabel_private_t, "file");
        }
        softdir_private.push_back(selabel_private_t);
    }

    for (const auto &d : ravk::list(ravk::at(softdict, "softdir_protect"))) {
        entry(ravk::text(d) + "(/.*)?", selabel_protect_t, "file1");
        entry(ravk::text(d), selabel_protect_t, "dir");
        softdir_protect.push_back(selabel_protect_t);
    }
}
