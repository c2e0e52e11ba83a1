#include "package_softdir.h"

#include "fs_places.h"

#include <algorithm>
#include <unordered_map>

namespace interfaces::detail {

namespace {

// Words that packaging conventions put around a product's name: the
// language or add-on family before it (python3-acme, elpa-acme, r-cran-acme)
// and the part of the product after it (acme-dev, libacme-devel, acme-doc,
// acme-common), compared as letters and digits (gir1.2 as gir12). They
// name no product, so a directory is never related to a package through
// them alone.
constexpr std::string_view kFamilyPrefixes[] = {
    "lib",   "python3", "python", "py3",  "pypy3", "ruby",   "node",  "golang",
    "php",   "perl",    "r",      "cran", "bioc",  "elpa",   "emacs", "vim",
    "fonts", "gir12",   "octave", "lua",  "tcl",   "libghc", "ocaml"};
constexpr std::string_view kPartSuffixes[] = {
    "dev",   "devel", "doc",     "docs",   "dbg",  "dbgsym", "common",  "data",  "bin", "utils",
    "tools", "libs",  "headers", "static", "perl", "java",   "runtime", "ocaml", "cil", "el"};

template <std::size_t N> bool isOneOf(const std::string_view (&words)[N], std::string_view w) {
    for (std::string_view word : words)
        if (word == w)
            return true;
    return false;
}

// Lower-case letters and digits of `s`, nothing else.
std::string letters(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
    }
    return out;
}

std::string withoutVersion(const std::string &s) {
    return s.substr(0, s.find_last_not_of("0123456789") + 1);
}

// The name without the family words before it and the part words after it
// ("python3-acme-doc" gives "acme"); the name itself when nothing is left.
std::string stemOf(std::string_view name) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find('-', start);
        if (end == std::string_view::npos)
            end = name.size();
        words.emplace_back(letters(name.substr(start, end - start)));
        start = end + 1;
    }
    std::size_t first = 0, last = words.size();
    while (last - first > 1 && isOneOf(kPartSuffixes, words[last - 1]))
        --last;
    while (last - first > 1 && isOneOf(kFamilyPrefixes, words[first]))
        ++first;
    std::string stem;
    for (std::size_t i = first; i < last; ++i)
        stem += words[i];
    return stem;
}

// The forms under which a directory may carry the package's name: the name
// and its stem, with and without a leading "lib" and a trailing version.
// Forms shorter than two characters would relate nearly everything and are
// left out.
class NameForms {
public:
    explicit NameForms(std::string_view packageName) {
        for (const std::string &base : {letters(packageName), stemOf(packageName)})
            for (const std::string &form :
                 {base, base.rfind("lib", 0) == 0 ? base.substr(3) : base})
                for (const std::string &f : {form, withoutVersion(form)})
                    if (f.size() >= 2 && !isOneOf(kFamilyPrefixes, f))
                        forms_.insert(f);
    }

    // A directory name relates as a whole, without a trailing version
    // (acme-2.0, acme3), or by the words before its version or its first
    // separator (acme-2.0.dist-info, acme_utils, acme-int64).
    bool relates(std::string_view dirName) const {
        const std::string whole = letters(dirName);
        if (forms_.count(whole) || forms_.count(withoutVersion(whole)))
            return true;
        const auto separator = [](char c) { return c == '-' || c == '_' || c == '.' || c == '+'; };
        bool firstWord = true;
        for (std::size_t i = 1; i + 1 < dirName.size(); ++i) {
            if (!separator(dirName[i]))
                continue;
            const bool version = dirName[i + 1] >= '0' && dirName[i + 1] <= '9';
            if ((firstWord || version) && forms_.count(letters(dirName.substr(0, i))))
                return true;
            firstWord = false;
            if (version)
                break;
        }
        return false;
    }

private:
    std::unordered_set<std::string> forms_;
};

// Where the walk down to a directory has got: still going, ended without an
// offer, or ended at the offered directory.
struct Walk {
    enum Kind { Going, Ended, Offered } kind;
    std::string offer;
};

// A drop-in folder ("conf.d", "sources.d") is where other packages put
// their files for the program to pick up.
bool isDropInFolder(std::string_view dir) {
    const std::string_view name = dir.substr(dir.rfind('/') + 1);
    return name.size() > 2 && name.substr(name.size() - 2) == ".d";
}

// Whether the package lays out a drop-in folder below `offer` (a documentation
// folder holds none that anything reads).
bool opensDropIn(const std::string &offer, const std::vector<std::string> &dirs) {
    if (offer.rfind("/usr/share/doc/", 0) == 0)
        return false;
    for (const std::string &dir : dirs)
        if (dir.size() > offer.size() && dir.compare(0, offer.size(), offer) == 0 &&
            dir[offer.size()] == '/' && isDropInFolder(dir))
            return true;
    return false;
}

} // namespace

bool relatedName(std::string_view dirName, std::string_view packageName) {
    return NameForms(packageName).relates(dirName);
}

void SoftdirCollector::note(const std::string &path, bool isDirectory) {
    std::string dir = isDirectory ? path : path.substr(0, path.rfind('/'));
    if (dir.empty() || dir == "/")
        return;
    if (seen_.insert(dir).second)
        dirs_.push_back(std::move(dir));
}

std::vector<std::string> SoftdirCollector::directories(std::string_view packageName) const {
    const NameForms forms(packageName);
    // The walk of a directory continues the walk of its parent, so each
    // directory is judged once however many entries lie below it.
    std::unordered_map<std::string, Walk> walks{{"", {Walk::Going, {}}}};
    std::vector<std::string> pending;
    std::vector<std::string> offers;
    std::unordered_set<std::string> offered;
    for (const std::string &dir : dirs_) {
        std::string at = dir;
        while (!walks.count(at)) {
            pending.push_back(at);
            at = at.substr(0, at.rfind('/'));
        }
        for (; !pending.empty(); pending.pop_back()) {
            const std::string &step = pending.back();
            const std::size_t cut = step.rfind('/');
            const std::string parent = step.substr(0, cut);
            Walk walk = walks.at(parent);
            if (walk.kind == Walk::Going) {
                if (isSharedTree(step) || isNamespaceTree(step))
                    walk.kind = Walk::Ended;
                else if (!isStandardDirectory(step) &&
                         (isVendorTree(parent) ||
                          forms.relates(std::string_view(step).substr(cut + 1))))
                    walk = {Walk::Offered, step};
            }
            walks.emplace(step, std::move(walk));
        }
        const Walk &walk = walks.at(dir);
        if (walk.kind == Walk::Offered && offered.insert(walk.offer).second)
            offers.push_back(walk.offer);
    }
    offers.erase(
        std::remove_if(offers.begin(), offers.end(),
                       [this](const std::string &offer) { return opensDropIn(offer, dirs_); }),
        offers.end());
    return offers;
}

} // namespace interfaces::detail
