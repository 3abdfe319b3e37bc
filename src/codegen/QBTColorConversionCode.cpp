/*
 * Writes Objective-C and Java statements, as text, that turn a colour string held at run time into
 * a platform colour and then run the caller's code that uses it. Both templates read the string in
 * the way QBTColorUtils::colorFromString reads it at design time: a leading "#", then hexadecimal
 * digits packed into one number, with red, green, blue and alpha taken from its bytes starting at
 * the high end. The caller's code is indented four spaces and placed inside the if block. So it
 * runs only when the string starts with "#", and it can use the local named color.
 */
#include "QBTColorConversionCode.h"

#include "QBTCodeGenHelpers.h"
#include "ZWStringFormat.h"

// stringExpression becomes the right side of the colorValue assignment, so it must be an
// Objective-C NSString expression. scanHexInt stops at the first character that is not a
// hexadecimal digit. So "#FF0000" gives rgba 0x00FF0000: red 0, green 255, blue 0, alpha 0.
QString QBTColorConversionCode::writeIOSColorConversionCodeFromStringValue(const QString& stringExpression,
                                                                           const QString& colorAssignCode)
{
    // The closing brace follows the indented code directly. It starts a line of its own only when
    // colorAssignCode ends in a line feed, which VivuIndentedString leaves without an indent after
    // it.
    return ZWFormat(QStringLiteral("NSString *colorValue = %@;\n"
                                   "if (colorValue.length > 0 && [[colorValue substringToIndex:1] isEqualToString:@\"#\"]) {\n"
                                   "    unsigned int rgba = 0;\n"
                                   "    NSScanner *scanner = [NSScanner scannerWithString:colorValue];\n"
                                   "    [scanner setScanLocation:1]; // skip '#' character\n"
                                   "    [scanner scanHexInt:&rgba];\n"
                                   "    UIColor *color = [UIColor colorWithRed:(rgba>>24&0xFF)/255.0\n"
                                   "                                     green:(rgba>>16&0xFF)/255.0\n"
                                   "                                      blue:(rgba>>8&0xFF)/255.0\n"
                                   "                                     alpha:(rgba&0xFF)/255.0];\n"
                                   "%@}\n"),
                    stringExpression, VivuIndentedString(colorAssignCode, 4));
}

// stringExpression must be a Java String expression, and a null value skips the block. rgba is a
// long, so eight digits up to 0xFFFFFFFF fit as a positive value. Color.argb takes alpha first, so
// the low byte moves to the front: "#FF000080" reads as 0xFF000080 and gives argb(128, 255, 0, 0).
// The closing brace, as in the iOS template, needs colorAssignCode to end in a line feed to start
// its own line.
QString QBTColorConversionCode::writeAndroidColorConversionCodeFromStringValue(const QString& stringExpression,
                                                                               const QString& colorAssignCode)
{
    // Reads the digits itself rather than with Long.parseLong, which throws on text that is not a number
    // ("#", "#xyz") and reads more digits than a colour has. The loop's names are long so that they do not
    // clash with variables of the code around it (Java forbids shadowing locals).
    return ZWFormat(QStringLiteral("String colorValue = %@;\n"
                                   "if (colorValue != null && colorValue.length() > 0 && colorValue.startsWith(\"#\")) {\n"
                                   "    long rgba = 0;\n"
                                   "    for (int colorDigitIndex = 1; colorDigitIndex < colorValue.length() && colorDigitIndex <= 8; colorDigitIndex++) {\n"
                                   "        char colorDigitChar = colorValue.charAt(colorDigitIndex);\n"
                                   "        int colorDigit = (colorDigitChar >= '0' && colorDigitChar <= '9') ? colorDigitChar - '0'\n"
                                   "                : (colorDigitChar >= 'a' && colorDigitChar <= 'f') ? colorDigitChar - 'a' + 10\n"
                                   "                : (colorDigitChar >= 'A' && colorDigitChar <= 'F') ? colorDigitChar - 'A' + 10 : -1;\n"
                                   "        if (colorDigit < 0) {\n"
                                   "            break;\n"
                                   "        }\n"
                                   "        rgba = (rgba << 4) | colorDigit;\n"
                                   "    }\n"
                                   "    int color = android.graphics.Color.argb(\n"
                                   "            (int)(rgba&0xFF),\n"
                                   "            (int)(rgba>>24&0xFF),\n"
                                   "            (int)(rgba>>16&0xFF),\n"
                                   "            (int)(rgba>>8&0xFF));\n"
                                   "%@}\n"),
                    stringExpression, VivuIndentedString(colorAssignCode, 4));
}
