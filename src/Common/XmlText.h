#pragma once

#include <QByteArrayView>
#include <QString>

// The attribute reader and entity decoder for MAME's list output, which is
// read line by line rather than parsed as XML.
namespace XmlText {

// Position of the first NEEDLE in HAYSTACK, or -1; made for short lines.
qsizetype find(QByteArrayView haystack, QByteArrayView needle);
inline bool contains(QByteArrayView haystack, QByteArrayView needle) { return find(haystack, needle) >= 0; }

// Value of attribute NAME in LINE: empty unless the line holds " NAME=" or
// "<NAME="; then the text after the first "NAME=" and its quote, up to the next quote.
QByteArrayView attr(QByteArrayView line, QByteArrayView name);
QString GetXmlAttr(const QString &name, const QString &line);

// "&quot;", "&lt;", "&gt;", "&amp;" (any letter case), in that order.
QString DecodeXmlEntities(QString text);

// The text between the first ">" and the next "<".
QByteArrayView elementText(QByteArrayView line);

// Replaces every occurrence of FIND, ignoring letter case.
void replaceAll(QString &text, const QString &find, const QString &with);

} // namespace XmlText
