/*
 * Pulls XML from a part's bytes through QXmlStreamReader, reading over a QBuffer that wraps the
 * caller's string without copying it. The constructor first runs the raw-byte shape check, and
 * only then opens the reader. next() advances from tag to tag and rejects DTDs and entity
 * references. attribute, relationshipId, appendText and skipElement work on the element next()
 * stopped at. fail turns any problem into an Error that carries the part's name and the reader's
 * line. TextBudget counts the text bytes of one reading across many calls and reports overruns
 * through the part.
 */
#include "xmlpart.h"

#include "parts.h"
#include "xmlshape.h"

namespace xlsx::detail {

XmlPart::XmlPart(const std::string &data, std::string where, const Limits &limits)
    : bytes_(QByteArray::fromRawData(data.data(), static_cast<int>(data.size()))), device_(&bytes_),
      where_(std::move(where)) {
    // Runs before the reader sees a byte, so input that is not UTF-8, or too deep or too large in
    // any piece, is refused before parsing starts.
    checkShape(data, where_, limits);
    device_.open(QIODevice::ReadOnly);
    xml_.setDevice(&device_);
}

bool XmlPart::next() {
    for (;;) {
        // Loops past characters, comments, processing instructions and the document start, so
        // callers see only element boundaries. fail never returns, so no case falls through.
        switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::EndDocument:
            return false;
        case QXmlStreamReader::DTD:
            fail("a DTD is not allowed in a workbook part");
        case QXmlStreamReader::EntityReference:
            fail("entity reference &" + toStd(xml_.name()) + "; is not allowed");
        case QXmlStreamReader::Invalid:
            fail(toStd(xml_.errorString()));
        default:
            break;
        }
    }
}

std::string XmlPart::name() const {
    return toStd(xml_.name());
}

QString XmlPart::attribute(QLatin1String name) const {
    const QXmlStreamAttributes attributes = xml_.attributes();
    // Only unprefixed attributes match; a prefixed attribute with the same local name is ignored.
    for (const QXmlStreamAttribute &a : attributes)
        if (a.namespaceUri().isEmpty() && a.name() == name)
            return a.value().toString();
    return {};
}

QString XmlPart::relationshipId() const {
    // Transitional and strict files use different namespaces for r:id.
    const QXmlStreamAttributes attributes = xml_.attributes();
    // Takes the first namespaced attribute named id, whatever its namespace URI.
    for (const QXmlStreamAttribute &a : attributes)
        if (!a.namespaceUri().isEmpty() && a.name() == QLatin1String("id"))
            return a.value().toString();
    return {};
}

bool XmlPart::appendText(std::string &out, std::size_t cap) {
    while (xml_.readNext() != QXmlStreamReader::EndElement) {
        switch (xml_.tokenType()) {
        case QXmlStreamReader::Characters: {
            // One piece at a time, so the whole text is never held twice.
            const QByteArray utf8 = xml_.text().toUtf8();
            const auto n = static_cast<std::size_t>(utf8.size());
            // Tests n > cap first so that cap - n cannot wrap. With cap 10, out holding 8 bytes
            // and n = 3, 8 > 7 returns false.
            if (n > cap || out.size() > cap - n)
                return false;
            out.append(utf8.constData(), n);
            break;
        }
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        // Elements are refused, so the loop's first EndElement is always this element's own end
        // tag.
        case QXmlStreamReader::StartElement:
            fail("unexpected element <" + toStd(xml_.name()) + "> inside a text");
        case QXmlStreamReader::EntityReference:
            fail("entity reference &" + toStd(xml_.name()) + "; is not allowed");
        default:
            fail(xml_.hasError() ? toStd(xml_.errorString()) : "malformed text element");
        }
    }
    return true;
}

void XmlPart::skipElement() {
    // depth starts at 1 for the current start element, which the caller must be on. next() yields
    // only start and end tags, so each one moves depth by exactly one.
    for (int depth = 1; depth > 0;) {
        if (!next())
            fail("premature end of the part");
        depth += xml_.isStartElement() ? 1 : -1;
    }
}

void XmlPart::fail(const std::string &what) const {
    throw Error(where_ + ": " + what + " (line " + std::to_string(xml_.lineNumber()) + ")");
}

std::string toStd(const QStringRef &s) {
    return s.toUtf8().toStdString();
}
std::string toStd(const QString &s) {
    return s.toStdString();
}

void TextBudget::spend(std::size_t n, const XmlPart &part) {
    // Checked before subtracting, so left_ never wraps below zero.
    if (n > left_)
        exceeded(part);
    left_ -= n;
}

void TextBudget::exceeded(const XmlPart &part) const {
    part.fail(what_ + " more than " + mib(bytes_) + " of text");
}

} // namespace xlsx::detail
