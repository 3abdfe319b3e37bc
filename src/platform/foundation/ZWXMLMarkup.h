#pragma once

#include <QByteArrayView>
#include <QStringView>

// What an XML reader would meet in a document's markup, measured in one pass before it reads:
// QXmlStreamReader checks each attribute of an element against all before it (quadratic time in the
// attributes of one element) and copies the attribute defaults of a document type declaration into
// every element. Comments, CDATA sections and processing instructions are skipped; quotes are
// respected. The text may be UTF-16 or UTF-8 (markup characters are ASCII either way).
struct ZWXMLMarkupSize {
    qsizetype mostAttributes = 0;     // in one start tag
    qsizetype longestDeclaration = 0; // "<!DOCTYPE … [ … ]>" and other declarations, in characters
};

ZWXMLMarkupSize ZWMeasureXMLMarkup(QStringView text);
ZWXMLMarkupSize ZWMeasureXMLMarkup(QByteArrayView utf8);
