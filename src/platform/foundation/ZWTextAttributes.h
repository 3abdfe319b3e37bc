#pragma once

#include <QString>

// Keys of a text's attributes as the platform's text system names them (a QVariantMap of them is what
// exporters read to write native text styles).
extern const QString kZWForegroundColorAttributeName; // "NSForegroundColor": ZWColor
extern const QString kZWFontAttributeName;            // "NSFont": ZWFont object
extern const QString kZWParagraphStyleAttributeName;  // "NSParagraphStyle": map of the two keys below
extern const QString kZWKernAttributeName;            // "NSKern": number (extra space after each character)
extern const QString kZWShadowAttributeName;          // "NSShadow": ZWShadow object

// Keys of a paragraph style map.
extern const QString kZWParagraphStyleAlignmentKey;   // "alignment": 0 left, 1 right, 2 centre, 3 justified
extern const QString kZWParagraphStyleLineSpacingKey; // "lineSpacing": number
