// Opening a workbook: the package relationships lead to the workbook part,
// whose relationships name the sheet parts and the shared-string table.
#include "parts.h"
#include "sharedstrings.h"
#include "xlsxreader.h"

#include <map>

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

} // namespace
} // namespace detail

struct Workbook::Source {
    detail::ZipSource zip;
    std::string label;
};

Workbook::Workbook(const std::string &path, const Limits &limits)
    : Workbook(Source{detail::ZipSource{&path, nullptr}, path}, limits) {}

Workbook Workbook::fromBuffer(const std::string &data, const std::string &label,
                              const Limits &limits) {
    return Workbook(Source{detail::ZipSource{nullptr, &data}, label}, limits);
}

Workbook::Workbook(const Source &source, const Limits &limits)
    : label_(source.label), limits_(limits),
      sharedStrings_(std::make_shared<const std::vector<ravk::Value>>()) {
    using namespace detail;
    Parts parts = readXmlParts(source.zip, label_, limits_);

    std::string workbookPart;
    for (const auto &[id, rel] : readRelationships(parts, "", label_, limits_))
        if (typeIs(rel, "officeDocument"))
            workbookPart = rel.target;
    if (workbookPart.empty())
        throw Error(label_ + ": the package names no workbook part");
    const auto rels = readRelationships(parts, workbookPart, label_, limits_);

    XmlPart book(needPart(parts, workbookPart, label_), label_ + ": " + workbookPart, limits_);
    while (book.next()) {
        if (!book.isStart(QLatin1String("sheet")))
            continue;
        auto rel = rels.find(toStd(book.relationshipId()));
        if (rel == rels.end())
            book.fail("sheet \"" + toStd(book.attribute(QLatin1String("name"))) +
                      "\" has no relationship");
        sheets_.emplace_back(toStd(book.attribute(QLatin1String("name"))), rel->second.target);
    }

    for (const auto &[id, rel] : rels)
        if (typeIs(rel, "sharedStrings"))
            sharedStrings_ = readSharedStrings(needPart(parts, rel.target, label_),
                                               label_ + ": " + rel.target, limits_);

    // Keep only the sheet parts; a sheet's part is looked for when it is read.
    for (const auto &[name, partName] : sheets_) {
        auto it = parts.find(partName);
        if (it != parts.end()) {
            sheetParts_.emplace_back(partName, std::move(it->second));
            parts.erase(it);
        }
    }
}

std::vector<std::string> Workbook::sheetNames() const {
    std::vector<std::string> names;
    for (const auto &sheet : sheets_)
        names.push_back(sheet.first);
    return names;
}

Sheet Workbook::sheet(const std::string &name) const {
    for (const auto &[sheetName, partName] : sheets_) {
        if (sheetName != name)
            continue;
        for (const auto &[part, xml] : sheetParts_)
            if (part == partName)
                return detail::parseSheet(xml, label_ + ": " + partName, sharedStrings_, limits_);
        throw Error(label_ + ": missing part " + partName + " of sheet \"" + name + "\"");
    }
    throw ravk::KeyError(name);
}

} // namespace xlsx
