#pragma once

#include "KMTypes.h"
#include "QBTCleanStringForID.h"
#include "ZWError.h"

#include <QByteArray>
#include <QString>

// Small functions that every code writer uses to format generated text and to write the files an
// export needs. Numbers for generated code are in VivuNumberFormatting.h; QBTCleanStringForID, which the
// model uses too, is in src/elements.

// The text with every line indented by `levels` spaces: each line, empty lines included, starts with
// the indent, and a final line feed stays the last character with no indent after it. Text without
// levels (0 or fewer) or empty text is answered unchanged. Spaces at the very end of the text as long
// as the indent are taken for that final indent and dropped.
QString VivuIndentedString(const QString& text, qint64 levels);

// A camel-case identifier in lower case with an underscore before each later capital (upper- and
// title-case letters): MyButtonLabel → my_button_label, URLField → u_r_l_field; "" → "".
QString QBTConvertCamelCaseToUnderscores(const QString& identifier);

// Text that can stand inside a "//" or "/* */" comment of generated Objective-C, Java or C without
// ending it early: line breaks and other control characters but tab (U+2028 and U+2029 too) become
// spaces, "*/" becomes "* /" (and "/*" "/ *", which compilers warn of inside a block comment), and
// backslashes become "/" (a backslash at the end of a line would carry the next line into the comment in
// C, and "\u000a" ends a line anywhere in Java). Every code writer puts names and targets into comments
// through it.
QString QBTCommentSafeString(const QString& text);

// The text for a string literal of generated Objective-C (inside @"…") and of Java: backslashes, double
// quotes, line breaks and tabs escaped as QBTAppExporter::escapeStringForSourceCode does, the other
// control characters as octal escapes ("\001"), and every character beyond ASCII as a Unicode escape
// (Objective-C "\u00e9" and "\U0001f600", characters U+0080 to U+009F left as they are, which C does not
// allow to escape; Java "\u00e9", a character beyond the BMP as its two halves). An unpaired surrogate
// becomes U+FFFD. So a literal reads back the text on any source encoding and never ends early.
QString QBTObjCStringLiteralText(const QString& text);
QString QBTJavaStringLiteralText(const QString& text);
// The text for a JavaScript string literal in single or double quotes, which reads back exactly the text
// given: backslashes, both quotes, line feeds ("\n"), carriage returns ("\r"), tabs, U+2028 and U+2029
// (which end a line in older engines) and the other control characters escaped, an unpaired surrogate as
// its "\u" escape, and "</" as "<\/" so the text never closes a script element. Null: "".
QString QBTJavaScriptStringLiteralText(const QString& text);

// Writes the buffer as a PNG file (atomically). On failure logs "*** %s: could not write file (%i, %s)"
// and fills `error` (domain "KMPixelBufferErrorDomain", the rendering framework's code and text).
bool QBTWritePixbufAsPNG(KMPixelBufferRef buffer, const QString& path, ZWError* error = nullptr);

// Writes the buffer as an image file of the type `fileFormatId` ("public.png", "public.jpeg") with the
// compression quality (ignored by PNG). On failure answers false with the framework's code and text in
// `code` and `message`, logs nothing.
bool QBTWritePixelBufferFile(KMPixelBufferRef buffer, const QString& path, const char* fileFormatId, double quality,
                             qint32* code, QString* message);

// The file of the installed font whose PostScript name is exactly `postScriptName`, found through
// fontconfig; empty when no installed face has that name (a face fontconfig would substitute for it does
// not count).
QString QBTPathToFontByName(const QString& postScriptName);

// Whether a font file may go into an exported project: its extension, lower-cased, is "ttf" or "otf".
bool QBTFontFileIsExportable(const QString& path);

// The 20-byte SHA-1 digest of the text's UTF-8 bytes; empty for a null text.
QByteArray SHA1DigestFromNSString(const QString& text);

// Copies a file or a folder with everything below it to `destination`, which must not exist yet. Symbolic
// links are copied as links (never followed). On failure answers false with the reason in `reason` (when
// given); what was copied before the failure stays.
bool QBTCopyItemRecursively(const QString& source, const QString& destination, QString* reason = nullptr);
