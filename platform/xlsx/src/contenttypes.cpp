/*
 * Reads the workbook's content-type part into two lower-cased maps, Override by part name and
 * Default by extension, and answers a part's type from them. The constructor walks the part's
 * elements through XmlPart and fails on a duplicate key. of tries the override first, then the
 * extension after the last dot in the final path segment.
 */
#include "contenttypes.h"

#include "xmlpart.h"

namespace xlsx::detail {

ContentTypes::ContentTypes(const Parts &parts, const std::string &label, const Limits &limits) {
    // Lower case, as Parts keeps every name lowered.
    const std::string name = "[content_types].xml";
    const auto found = parts.find(name);
    if (found == parts.end())
        return;
    XmlPart part(found->second, label + ": " + name, limits);
    // Part names and extensions ignore case, and so do media types. A part
    // or an extension given two types would be two things at once.
    while (part.next()) {
        const std::string type = lowerName(toStd(part.attribute(QLatin1String("ContentType"))));
        if (part.isStart(QLatin1String("Override"))) {
            std::string partName = lowerName(toStd(part.attribute(QLatin1String("PartName"))));
            // Leading slashes go so the key matches Parts: "/xl/workbook.xml" becomes
            // "xl/workbook.xml".
            while (!partName.empty() && partName.front() == '/')
                partName.erase(0, 1);
            if (!overrides_.emplace(partName, type).second)
                part.fail("part " + partName + " is given a content type twice");
        } else if (part.isStart(QLatin1String("Default"))) {
            const std::string extension =
                lowerName(toStd(part.attribute(QLatin1String("Extension"))));
            if (!defaults_.emplace(extension, type).second)
                part.fail("extension " + extension + " is given a content type twice");
        }
    }
}

std::string ContentTypes::of(const std::string &name) const {
    if (const auto it = overrides_.find(name); it != overrides_.end())
        return it->second;
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    // A dot that lies before the last slash belongs to a folder, so "xl/a.b/c" has no extension
    // and no type, while "xl/worksheets/sheet1.xml" looks up "xml".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    const auto it = defaults_.find(name.substr(dot + 1));
    return it == defaults_.end() ? std::string() : it->second;
}

} // namespace xlsx::detail
