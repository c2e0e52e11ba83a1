// Pull reading of one XML part of a workbook, refusing what the format never
// uses and a hostile file could: a DTD and its entities, and a shape beyond
// the caps (xmlshape.h).
#pragma once

#include "xlsxreader.h"

#include <QBuffer>
#include <QByteArray>
#include <QXmlStreamReader>

#include <string>

namespace xlsx::detail {

class XmlPart {
public:
    // Reads `data` in place once its shape is checked against `limits`;
    // `where` names workbook and part in errors. The text must outlive the
    // object.
    XmlPart(const std::string &data, std::string where, const Limits &limits);

    // Advances to the next start or end element; false at the document's
    // end. Throws Error on malformed XML, a DTD or an entity reference.
    bool next();

    bool isStart(QLatin1String localName) const {
        return xml_.isStartElement() && xml_.name() == localName;
    }
    bool isEnd(QLatin1String localName) const {
        return xml_.isEndElement() && xml_.name() == localName;
    }
    // The local name of the current element.
    std::string name() const;

    // Attribute without namespace; empty when absent.
    QString attribute(QLatin1String name) const;
    // The relationship id attribute (r:id) of the current element.
    QString relationshipId() const;

    // Appends the text of the current element, which must hold no child
    // elements, to `out` in UTF-8. False, with `out` incomplete, as soon as
    // `out` would grow beyond `cap` bytes.
    bool appendText(std::string &out, std::size_t cap);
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

// The bytes of text a reading may still keep; `what` says in errors what
// holds too much ("the shared strings hold").
class TextBudget {
public:
    TextBudget(std::size_t bytes, std::string what)
        : bytes_(bytes), left_(bytes), what_(std::move(what)) {}

    std::size_t left() const { return left_; }
    // Counts `n` more bytes; fails `part` when they exceed the budget.
    void spend(std::size_t n, const XmlPart &part);
    [[noreturn]] void exceeded(const XmlPart &part) const;

private:
    std::size_t bytes_;
    std::size_t left_;
    std::string what_;
};

} // namespace xlsx::detail
