#pragma once

#include "ZWError.h"

#include <QString>
#include <QVariant>

// Property lists in the old text form that Xcode project files use:
//
//   // !$*UTF8*$!
//   { key = value; "quoted key" = ( a, "b c", <0fa1>, ); nested = { x = 1; }; }
//
// Reading gives QVariantMap for dictionaries, QVariantList for arrays, QString for plain and quoted
// strings (numbers stay text: the form does not tell them apart) and QByteArray for data. Comments ("//"
// to the end of the line and "/* … */") may stand wherever blanks may. Quoted strings know the escapes
// \\ \" \' \n \t \r \a \b \f \v, three octal digits and \Uxxxx; an unquoted string holds only letters,
// digits and "_$+/:.-". A later key of a dictionary replaces an earlier one.
//
// Input is untrusted: it is read in one pass (linear time), containers nested deeper than
// ZWPropertyList::kMaxNestingDepth are refused, and every fault is an error naming its offset.
class ZWOpenStepPropertyList {
public:
    enum ErrorCode { ReadCorruptError = 3840, FileReadError = 260 };

    // The value the UTF-8 text holds, or an invalid value with `error` filled.
    static QVariant propertyListFromData(const QByteArray& data, ZWError* error = nullptr);
    static QVariant propertyListFromFile(const QString& path, ZWError* error = nullptr);

    // The text form of a value: maps with their keys ascending, one entry a line, indented by four spaces
    // a level; lists likewise; booleans as 1 and 0; numbers as their shortest text; byte arrays as data.
    static QString textFromPropertyList(const QVariant& value);
    // A string as it stands in the text form: plain when non-empty and made only of letters, digits and
    // "_./", else quoted with backslashes, quotes and line breaks escaped.
    static QString quotedStringIfNeeded(const QString& text);
};
