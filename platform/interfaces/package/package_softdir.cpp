#include "package_softdir.h"

#include "fs_places.h"

namespace interfaces::detail {

namespace {

// Words that packaging conventions put around a product's name: the
// language or add-on family before it (python3-acme, elpa-acme, r-cran-acme,
// and open- for a free implementation of a standard: open-iscsi), the part
// of the product after it (acme-dev, libacme-devel, acme-doc, acme-common)
// and the role that a package plays in a product split into several
// (redis-server, nut-client, nvme-cli, dovecot-core, moosefs-master),
// compared as letters and digits (gir1.2 as gir12). They name no product,
// so a directory is never related to a package through them alone.
constexpr std::string_view kFamilyPrefixes[] = {
    "lib",   "python3", "python", "py3",  "pypy3", "ruby",   "node",  "golang",
    "php",   "perl",    "r",      "cran", "bioc",  "elpa",   "emacs", "vim",
    "fonts", "gir12",   "octave", "lua",  "tcl",   "libghc", "ocaml", "open"};
constexpr std::string_view kPartSuffixes[] = {
    "dev",   "devel", "doc",     "docs",   "dbg",  "dbgsym", "common",  "data",  "bin", "utils",
    "tools", "libs",  "headers", "static", "perl", "java",   "runtime", "ocaml", "cil", "el"};
constexpr std::string_view kRoleSuffixes[] = {"server", "client", "clients", "cli",
                                              "core",   "daemon", "master"};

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

// The words of `name` between "-", as letters and digits.
std::vector<std::string> wordsOf(std::string_view name) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find('-', start);
        if (end == std::string_view::npos)
            end = name.size();
        words.emplace_back(letters(name.substr(start, end - start)));
        start = end + 1;
    }
    return words;
}

// The name without the family words before it and the part and role words
// after it ("python3-acme-doc" gives "acme"); the name itself when nothing is
// left. A package that plays a role in a product (acme-dhcp4-server) also
// gives the first word, the product's name, unless a family word stands
// first: its first word then names a namespace (golang-github-...).
std::vector<std::string> stemsOf(std::string_view name) {
    std::vector<std::string> words = wordsOf(name);
    std::size_t first = 0, last = words.size();
    bool role = false;
    for (; last - first > 1; --last)
        if (isOneOf(kRoleSuffixes, words[last - 1]))
            role = true;
        else if (!isOneOf(kPartSuffixes, words[last - 1]))
            break;
    while (last - first > 1 && isOneOf(kFamilyPrefixes, words[first]))
        ++first;
    std::string stem;
    for (std::size_t i = first; i < last; ++i)
        stem += words[i];
    std::vector<std::string> stems{stem};
    if (role && first == 0)
        stems.push_back(words[0]);
    return stems;
}

// The most words of a source's name that the product's name at its end is
// taken from. Real sources have a handful; each tail of a crafted source of
// thousands of words would copy the name again.
constexpr std::size_t kMaxTailWords = 8;

// The forms under which a directory may carry one of the product's names:
// the package's name and its stems, and for a package that installs a
// service its source package's stems, its services' names and its system
// programs' names, with and without a daemon's "d", each with and without a
// leading "lib" and a trailing version. Forms shorter than two characters
// would relate nearly everything and are left out.
class NameForms {
public:
    explicit NameForms(std::string_view packageName, std::string_view sourceName = {},
                       const std::vector<std::string> &services = {},
                       const std::vector<std::string> &programs = {}) {
        std::vector<std::string> bases = stemsOf(packageName);
        bases.push_back(letters(packageName));
        for (const std::string &base : bases)
            addForms(forms_, base);
        // The product's name in a product split into packages: the first
        // words of the package's name that begin with its source's name
        // (acme-proxy-pgsql from acme: acme, acme-proxy). A package named
        // after another product (acme-browsed from acme-filters) gets none.
        const std::vector<std::string> words = wordsOf(packageName);
        const std::string source = withoutVersion(letters(sourceName));
        if (!source.empty() && !isOneOf(kFamilyPrefixes, words[0])) {
            std::string product;
            for (std::size_t i = 0; i + 1 < words.size(); ++i)
                if ((product += words[i]).rfind(source, 0) == 0)
                    addForms(productForms_, product);
        }
        if (services.empty())
            return;
        // A service runs under its source's name, under the product's name
        // at the end of a source named after its project first (acme-widget
        // gives widget, acme-net-widget-tools gives net-widget-tools and
        // widget-tools), under its services' names and under the names of
        // its daemons, the system programs (acmed); a daemon's name is the
        // product's with a "d" (acmed, acme), either way round.
        std::vector<std::string> names = stemsOf(sourceName);
        const std::vector<std::string> sourceWords = wordsOf(sourceName);
        std::string tail;
        for (std::size_t i = sourceWords.size(); i > 1 && sourceWords.size() - i < kMaxTailWords;
             --i) {
            tail.insert(0, sourceWords[i - 1]);
            if (!isOneOf(kPartSuffixes, tail) && !isOneOf(kRoleSuffixes, tail))
                names.push_back(tail);
        }
        for (const std::string &service : services)
            names.push_back(letters(service));
        for (const std::string &program : programs)
            names.push_back(letters(program));
        names.insert(names.end(), bases.begin(), bases.end());
        for (const std::string &name : names) {
            addForms(forms_, name);
            if (name.size() > 2 && name.back() == 'd')
                addForms(forms_, name.substr(0, name.size() - 1));
        }
        daemon_ = true;
    }

    // A directory name relates as a whole, without a trailing version
    // (acme-2.0, acme3), or by the words before its version or its first
    // separator (acme-2.0.dist-info, acme_utils, acme-int64).
    bool relates(std::string_view dirName) const { return relates(forms_, dirName); }

    // Also when the whole name, or it without a trailing version, is the
    // product's name as the first words of the package's name give it
    // (acme-fd, acme-api, acme-proxy-pgsql), unless a family word stands
    // first.
    bool relatesToProduct(std::string_view dirName) const {
        if (relates(dirName))
            return true;
        const std::string whole = letters(dirName);
        return productForms_.count(whole) || productForms_.count(withoutVersion(whole));
    }

private:
    static void addForms(std::unordered_set<std::string> &forms, const std::string &base) {
        for (const std::string &form : {base, base.rfind("lib", 0) == 0 ? base.substr(3) : base})
            for (const std::string &f : {form, withoutVersion(form)})
                if (f.size() >= 2 && !isOneOf(kFamilyPrefixes, f))
                    forms.insert(f);
    }

    bool relates(const std::unordered_set<std::string> &forms, std::string_view dirName) const {
        const std::string whole = letters(dirName);
        if (forms.count(whole) || forms.count(withoutVersion(whole)) ||
            (daemon_ && whole.size() > 2 && whole.back() == 'd' &&
             forms.count(whole.substr(0, whole.size() - 1))))
            return true;
        const auto separator = [](char c) { return c == '-' || c == '_' || c == '.' || c == '+'; };
        bool firstWord = true;
        for (std::size_t i = 1; i + 1 < dirName.size(); ++i) {
            if (!separator(dirName[i]))
                continue;
            const bool version = dirName[i + 1] >= '0' && dirName[i + 1] <= '9';
            if ((firstWord || version) && forms.count(letters(dirName.substr(0, i))))
                return true;
            firstWord = false;
            if (version)
                break;
        }
        return false;
    }

    std::unordered_set<std::string> forms_, productForms_;
    bool daemon_ = false; // a daemon's "d" may end a directory's name
};

// The trees of one instance's private state: its configuration, its state,
// its logs, its cache and its queues. A folder directly in them that carries
// the product's name holds that product's own state, whichever of the
// product's packages ships it; the program, data and header trees
// (/usr/lib, /usr/share, /usr/include) hold what a family of packages named
// alike adds to, so there only the package's own name counts.
bool isStateTree(std::string_view dir) {
    return dir == "/etc" || dir == "/var/lib" || dir == "/var/log" || dir == "/var/cache" ||
           dir == "/var/spool";
}

// The directory that the walk down to `dir` offers: the first on the way
// that is the product's own, unless the walk ends before it; empty when
// there is none. A directory that holds a shared or namespace tree is
// passed like a standard one: its lines would label that tree too. The
// walk costs in proportion to the bytes of `dir`.
std::string_view offerFor(std::string_view dir, const NameForms &forms) {
    PlaceWalk places;
    std::string_view offer;
    forEachName(dir, [&](std::string_view name, std::size_t end) {
        const std::string_view parent = dir.substr(0, end - name.size() - 1);
        places.enter(name);
        if (places.sharedTree() || places.namespaceTree())
            return false;
        if (!places.standard() && !places.holdsSharedTree() &&
            (isVendorTree(parent) ||
             (isStateTree(parent) ? forms.relatesToProduct(name) : forms.relates(name))))
            offer = dir.substr(0, end);
        return offer.empty();
    });
    return offer;
}

// The folders where a package installs its services: systemd's service
// units, named "<name>.service" or "<name>@.service", and init scripts and
// runit service folders, named as the service.
struct ServiceFolder {
    std::string_view dir;
    bool units;
};
constexpr ServiceFolder kServiceFolders[] = {{"/lib/systemd/system/", true},
                                             {"/usr/lib/systemd/system/", true},
                                             {"/etc/init.d/", false},
                                             {"/etc/rc.d/init.d/", false},
                                             {"/etc/sv/", false}};

// The most services, and the most system programs, whose names count. Real
// packages install a few, systemd itself some 150 services; the names of a
// crafted package's 250,000 services would take as much memory again as its
// whole listing.
constexpr std::size_t kMaxServiceNames = 1024;

// The name of the system program that `path` installs (/usr/sbin/acmed, a
// daemon or an administrator's command); empty when it installs none.
std::string_view programName(std::string_view path) {
    for (std::string_view dir : {std::string_view("/usr/sbin/"), std::string_view("/sbin/")})
        if (path.size() > dir.size() && path.substr(0, dir.size()) == dir &&
            path.find('/', dir.size()) == std::string_view::npos)
            return path.substr(dir.size());
    return {};
}

// The name of the service that `path` installs; empty when it installs none.
std::string_view serviceName(std::string_view path) {
    for (const ServiceFolder &folder : kServiceFolders) {
        if (path.size() <= folder.dir.size() || path.substr(0, folder.dir.size()) != folder.dir ||
            path.find('/', folder.dir.size()) != std::string_view::npos)
            continue;
        std::string_view name = path.substr(folder.dir.size());
        if (!folder.units)
            return name;
        constexpr std::string_view unit = ".service";
        if (name.size() <= unit.size() || name.substr(name.size() - unit.size()) != unit)
            return {};
        name.remove_suffix(unit.size());
        if (name.back() == '@')
            name.remove_suffix(1);
        return name;
    }
    return {};
}

} // namespace

bool relatedName(std::string_view dirName, std::string_view packageName) {
    return NameForms(packageName).relates(dirName);
}

void SoftdirCollector::note(const std::string &path, bool isDirectory) {
    if (const std::string_view service = serviceName(path);
        !service.empty() && services_.size() < kMaxServiceNames)
        services_.emplace_back(service);
    if (const std::string_view program = programName(path);
        !program.empty() && !isDirectory && programs_.size() < kMaxServiceNames)
        programs_.emplace_back(program);
    const std::string_view dir =
        isDirectory ? std::string_view(path) : std::string_view(path).substr(0, path.rfind('/'));
    // most entries lie in the folder of the one before
    if (dir.empty() || dir == "/" || (lastDir_ && *lastDir_ == dir))
        return;
    const auto [at, added] = seen_.emplace(dir);
    if (added)
        dirs_.push_back(&*at);
    lastDir_ = &*at;
}

// Each directory is walked on its own from the top: the walks together cost
// in proportion to the bytes of the package's paths, where keeping the walk
// of every directory on the way would cost the square of a path's depth.
std::vector<std::string> SoftdirCollector::directories(std::string_view packageName,
                                                       std::string_view sourceName) const {
    const NameForms forms(packageName, sourceName, services_, programs_);
    std::vector<std::string> offers;
    std::unordered_set<std::string_view> offered;
    for (const std::string *dir : dirs_) {
        const std::string_view offer = offerFor(*dir, forms);
        if (!offer.empty() && offered.insert(offer).second)
            offers.emplace_back(offer);
    }
    return offers;
}

} // namespace interfaces::detail
