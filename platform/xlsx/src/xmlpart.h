// Pull reading of one XML part of a workbook, refusing what the format never
// uses and a hostile file could: a DTD and its entities.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QXmlStreamReader>

#include <string>

namespace xlsx::detail {

class XmlPart {
public:
    // Reads `data` in place; `where` names workbook and part in errors. The
    // text must outlive the object.
    XmlPart(const std::string &data, std::string where);

    // Advances to the next start or end element; false at the document's
    // end. Throws Error on malformed XML, a DTD or an entity reference.
    bool next();

    bool isStart(QLatin1String localName) const {
        return xml_.isStartElement() && xml_.name() == localName;
    }
    bool isEnd(QLatin1String localName) const {
        return xml_.isEndElement() && xml_.name() == localName;
    }

    // Attribute without namespace; empty when absent.
    QString attribute(QLatin1String name) const;
    // The relationship id attribute (r:id) of the current element.
    QString relationshipId() const;

    // Text of the current element, which must hold no child elements.
    QString elementText();
    // Skips the current element with everything inside it.
    void skipElement();

    [[noreturn]] void fail(const std::string &what) const;
    const std::string &where() const { return where_; }

private:
    QByteArray bytes_;
    QBuffer device_; // read in blocks, so only a block at a time is decoded
    QXmlStreamReader xml_;
    std::string where_;
};

std::string toStd(const QStringRef &s);
std::string toStd(const QString &s);

} // namespace xlsx::detail
