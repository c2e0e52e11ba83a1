// Opening a workbook: the package relationships lead to the workbook part,
// whose relationships name the sheet parts and the shared-string table.
#include "contenttypes.h"
#include "parts.h"
#include "sharedstrings.h"
#include "xlsxreader.h"

#include <map>
#include <set>

namespace xlsx {
namespace detail {
namespace {

struct Relationship {
    std::string type;
    std::string target; // resolved part name, lower case
};

// Folder of a part name, with its trailing "/".
std::string folderOf(const std::string &part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target as a part name: absolute targets start at the
// package root, relative ones at the source part's folder.
std::string resolveTarget(const std::string &folder, const std::string &target,
                          const XmlPart &part) {
    std::string path = !target.empty() && target.front() == '/' ? target : folder + target;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const std::string seg = path.substr(start, end - start);
        if (seg == "..") {
            if (segments.empty())
                part.fail("relationship target \"" + target + "\" leaves the package");
            segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::string name;
    for (const auto &seg : segments)
        name += (name.empty() ? "" : "/") + seg;
    return lowerName(name);
}

const std::string &needPart(const Parts &parts, const std::string &name, const std::string &label) {
    auto it = parts.find(name);
    if (it == parts.end())
        throw Error(label + ": missing part " + name);
    return it->second;
}

// Relationships of `source` by id; internal targets only.
std::map<std::string, Relationship> readRelationships(const Parts &parts, const std::string &source,
                                                      const std::string &label,
                                                      const Limits &limits) {
    const std::string folder = folderOf(source);
    const std::string relsName = folder + "_rels/" + source.substr(folder.size()) + ".rels";
    XmlPart part(needPart(parts, relsName, label), label + ": " + relsName, limits);
    std::map<std::string, Relationship> rels;
    while (part.next()) {
        if (!part.isStart(QLatin1String("Relationship")) ||
            part.attribute(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        const std::string target = toStd(part.attribute(QLatin1String("Target")));
        rels[toStd(part.attribute(QLatin1String("Id")))] = Relationship{
            toStd(part.attribute(QLatin1String("Type"))), resolveTarget(folder, target, part)};
    }
    return rels;
}

bool typeIs(const Relationship &rel, const std::string &kind) {
    const std::string tail = "/" + kind;
    return rel.type.size() >= tail.size() &&
           rel.type.compare(rel.type.size() - tail.size(), tail.size(), tail) == 0;
}

// Why a sheet's part is no worksheet, or "" when it is one: both its
// relationship and its content type must say so (a sheet may be a chart
// sheet, and a relationship may point at any part).
std::string notWorksheet(const Relationship &rel, const ContentTypes &types) {
    static const std::string worksheet =
        "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    if (!typeIs(rel, "worksheet"))
        return "its relationship is of type \"" + rel.type + "\"";
    const std::string type = types.of(rel.target);
    if (type.empty())
        return "it has no content type";
    return type == worksheet ? "" : "its content type is " + type;
}

} // namespace
} // namespace detail

struct Workbook::Source {
    detail::ZipSource zip;
    std::string label;
};

struct Workbook::Contents {
    struct SheetEntry {
        std::string name;
        std::string part;
        const std::string *notWorksheet; // why the part is no worksheet; null when it is one
    };
    std::string label;
    Limits limits;
    std::vector<SheetEntry> sheets; // in workbook order
    // Each reason once, as a workbook may list a million sheets.
    std::set<std::string> reasons;
    std::vector<std::pair<std::string, std::string>> sheetParts; // part name, XML
    detail::SharedStrings sharedStrings;
};

Workbook::Workbook(const std::string &path, const Limits &limits)
    : Workbook(Source{detail::ZipSource{&path, nullptr}, path}, limits) {}

Workbook Workbook::fromBuffer(const std::string &data, const std::string &label,
                              const Limits &limits) {
    return Workbook(Source{detail::ZipSource{nullptr, &data}, label}, limits);
}

Workbook::Workbook(const Source &source, const Limits &limits) {
    using namespace detail;
    auto contents = std::make_shared<Contents>();
    contents->label = source.label;
    contents->limits = limits;
    contents->sharedStrings = std::make_shared<const std::vector<ravk::Value>>();
    const std::string &label = contents->label;
    Parts parts = readXmlParts(source.zip, label, limits);
    const ContentTypes types(parts, label, limits);

    std::string workbookPart;
    for (const auto &[id, rel] : readRelationships(parts, "", label, limits))
        if (typeIs(rel, "officeDocument"))
            workbookPart = rel.target;
    if (workbookPart.empty())
        throw Error(label + ": the package names no workbook part");
    const auto rels = readRelationships(parts, workbookPart, label, limits);

    XmlPart book(needPart(parts, workbookPart, label), label + ": " + workbookPart, limits);
    while (book.next()) {
        if (!book.isStart(QLatin1String("sheet")))
            continue;
        auto rel = rels.find(toStd(book.relationshipId()));
        if (rel == rels.end())
            book.fail("sheet \"" + toStd(book.attribute(QLatin1String("name"))) +
                      "\" has no relationship");
        const std::string reason = notWorksheet(rel->second, types);
        contents->sheets.push_back(
            {toStd(book.attribute(QLatin1String("name"))), rel->second.target,
             reason.empty() ? nullptr : &*contents->reasons.insert(reason).first});
    }

    // A workbook has at most one shared-string table; with two, the cells
    // would show the texts of either.
    const Relationship *sharedStrings = nullptr;
    for (const auto &[id, rel] : rels) {
        if (!typeIs(rel, "sharedStrings"))
            continue;
        if (sharedStrings)
            throw Error(label + ": the workbook names two shared-string parts, " +
                        sharedStrings->target + " and " + rel.target);
        sharedStrings = &rel;
    }
    if (sharedStrings)
        contents->sharedStrings = readSharedStrings(needPart(parts, sharedStrings->target, label),
                                                    label + ": " + sharedStrings->target, limits);

    // Keep only the worksheet parts; a sheet's part is looked for when it is read.
    for (const auto &sheet : contents->sheets) {
        auto it = parts.find(sheet.part);
        if (!sheet.notWorksheet && it != parts.end()) {
            contents->sheetParts.emplace_back(sheet.part, std::move(it->second));
            parts.erase(it);
        }
    }
    contents_ = std::move(contents);
}

std::vector<std::string> Workbook::sheetNames() const {
    std::vector<std::string> names;
    for (const auto &sheet : contents_->sheets)
        names.push_back(sheet.name);
    return names;
}

Sheet Workbook::sheet(const std::string &name) const {
    const Contents &c = *contents_;
    for (const auto &sheet : c.sheets) {
        if (sheet.name != name)
            continue;
        if (sheet.notWorksheet)
            throw Error(c.label + ": sheet \"" + name + "\": part " + sheet.part +
                        " is no worksheet (" + *sheet.notWorksheet + ")");
        for (const auto &[part, xml] : c.sheetParts)
            if (part == sheet.part)
                return detail::parseSheet(xml, c.label + ": " + sheet.part, c.sharedStrings,
                                          c.limits);
        throw Error(c.label + ": missing part " + sheet.part + " of sheet \"" + name + "\"");
    }
    throw ravk::KeyError(name);
}

} // namespace xlsx
