/*
 * Helpers for generating source code: indenting text, escaping text for Objective-C, Java and
 * JavaScript string literals and for comments, and turning camel case into underscores. Others
 * write pixel buffers as image files, find a font file by PostScript name through fontconfig, hash
 * a string with SHA-1 and copy a file tree. The Objective-C and Java literal functions share
 * stringLiteralText, and QBTWritePixbufAsPNG builds on QBTWritePixelBufferFile; otherwise the
 * functions share no state.
 */
#include "QBTCodeGenHelpers.h"

#include "QBTAppExporter.h"

#include "KMPixelBuffer.h"
#include "KMUtilities.h"
#include "ZWLog.h"
#include "ZWSHA1.h"

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

// Prefixes every line, blank ones included, with levels spaces. "a\nb\n" with levels 2 gives "
// a\n  b\n", because the indent added after the final break is chopped again.
QString VivuIndentedString(const QString& text, qint64 levels)
{
    if (levels <= 0 || text.isEmpty())
        return text;
    const QString indent(qsizetype(levels), QLatin1Char(' '));
    QString result;
    result.reserve(text.size() + indent.size() * (text.count(QLatin1Char('\n')) + 1));
    result += indent;
    // Line by line: each line with its break, then the next line's indent.
    const QStringView view(text);
    for (qsizetype start = 0; start < view.size();) {
        const qsizetype lineEnd = view.indexOf(QLatin1Char('\n'), start);
        if (lineEnd < 0) {
            result += view.sliced(start);
            break;
        }
        result += view.sliced(start, lineEnd - start + 1);
        result += indent;
        start = lineEnd + 1;
    }
    if (result.endsWith(indent))
        result.chop(indent.size());
    return result;
}

// Sends a request map holding the format id and quality, with the path converted to UTF-16. code
// and message are filled only on failure, and every buffer, map and error made here is released on
// both outcomes.
bool QBTWritePixelBufferFile(KMPixelBufferRef buffer, const QString& path, const char* fileFormatId, double quality,
                             qint32* code, QString* message)
{
    KMMapRef request = KMMapCreateMutable();
    KMMapSetUTF8(request, kKMPixelBufferFormatRequestKey_FileFormatID, fileFormatId);
    KMMapSetDouble(request, kKMPixelBufferFormatRequestKey_CompressionQuality, quality);
    size_t length = 0;
    char16_t* utf16Path = KMStrCopyUTF16FromNSString(path, &length);
    KMError kmError = {0, nullptr, nullptr};
    const bool written = KMPixelBufferWriteAsFileToPath(buffer, utf16Path, length, request, &kmError);
    KMStrUnibufferDestroy(utf16Path);
    KMMapDestroy(request);
    if (!written) {
        if (code)
            *code = kmError.code;
        if (message)
            *message = QString::fromUtf8(kmError.message ? kmError.message : "");
    }
    KMErrorFree(&kmError);
    return written;
}

namespace {
enum class LiteralLanguage { ObjC, Java };

// True only for printable ASCII without a backslash or quote, which can go into a literal
// unchanged.
bool needsNoEscape(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x7f || u == u'\\' || u == u'"')
            return false;
    }
    return true;
}

QString stringLiteralText(const QString& text, LiteralLanguage language)
{
    // A null string is answered as an empty, non-null one.
    if (needsNoEscape(text))
        return text.isNull() ? QStringLiteral("") : text;
    // One pass doing what escapeStringForSourceCode does (backslash, quote, every kind of line break as
    // one "\n", tab), then the escapes of the other characters.
    QString out;
    out.reserve(text.size() + text.size() / 4 + 8);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        const char16_t next = i + 1 < size ? text.at(i + 1).unicode() : 0;
        if (c == u'\\') {
            out += QLatin1String("\\\\");
        } else if (c == u'"') {
            out += QLatin1String("\\\"");
        } else if ((c == u'\r' && next == u'\n') || (c == u'\n' && next == u'\r')) {
            out += QLatin1String("\\n");
            ++i;
        } else if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029) {
            out += QLatin1String("\\n");
        } else if (c == u'\t') {
            out += QLatin1String("\\t");
        } else if (c < 0x20 || c == 0x7f) {
            // Always three octal digits, e.g. 0x01 becomes "\001", so a following digit cannot
            // join the escape.
            out += QString::asprintf("\\%03o", unsigned(c));
        } else if (c < 0x80) {
            out += QChar(c);
        } else if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(next)) {
            ++i;
            if (language == LiteralLanguage::ObjC)
                out += QString::asprintf("\\U%08x", unsigned(QChar::surrogateToUcs4(c, next)));
            else
                out += QString::asprintf("\\u%04x\\u%04x", unsigned(c), unsigned(next));
        } else if (QChar::isSurrogate(c)) {
            // A surrogate without its partner is written as the replacement character U+FFFD.
            out += QLatin1String("\\ufffd");
        } else if (language == LiteralLanguage::ObjC && c < 0xa0) {
            out += QChar(c);
        } else {
            out += QString::asprintf("\\u%04x", unsigned(c));
        }
    }
    return out;
}
} // namespace

QString QBTObjCStringLiteralText(const QString& text)
{
    return stringLiteralText(text, LiteralLanguage::ObjC);
}

QString QBTJavaStringLiteralText(const QString& text)
{
    return stringLiteralText(text, LiteralLanguage::Java);
}

QString QBTJavaScriptStringLiteralText(const QString& text)
{
    QString out = QStringLiteral("");
    out.reserve(text.size() + 8);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        const char16_t next = i + 1 < size ? text.at(i + 1).unicode() : 0;
        switch (c) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\'':
            out += QLatin1String("\\'");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'<':
            out += next == u'/' ? QLatin1String("<\\") : QLatin1String("<");
            break;
        default:
            if (c < 0x20 || c == 0x7f || c == 0x2028 || c == 0x2029 ||
                (QChar::isHighSurrogate(c) && !QChar::isLowSurrogate(next)) ||
                (QChar::isLowSurrogate(c) && !(i > 0 && QChar::isHighSurrogate(text.at(i - 1).unicode()))))
                out += QString::asprintf("\\u%04x", unsigned(c));
            else
                out += QChar(c);
        }
    }
    return out;
}

// Writes at quality 1.0. On failure it logs and fills error in the pixel buffer error domain, with
// a fixed message when the writer gave none.
bool QBTWritePixbufAsPNG(KMPixelBufferRef buffer, const QString& path, ZWError* error)
{
    qint32 code = 0;
    QString message;
    if (QBTWritePixelBufferFile(buffer, path, "public.png", 1.0, &code, &message))
        return true;
    ZWLog(QStringLiteral("*** %s: could not write file (%i, %s)"), "QBTWritePixbufAsPNG", code, message);
    ZWError::set(error, QString::fromLatin1(kKMPixelBufferErrorDomain), code,
                 message.isEmpty() ? QStringLiteral("Unknown error while writing file") : message);
    return false;
}

// Answers the first path in sorted order among fonts whose PostScript name equals postScriptName
// exactly, or an empty string when the name is empty or nothing matches.
QString QBTPathToFontByName(const QString& postScriptName)
{
    if (postScriptName.isEmpty())
        return {};
    const QByteArray name = postScriptName.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    // fontconfig compares names without regard to case; only an exact match counts, and the first file
    // in path order wins so that the answer does not depend on the order of the font cache.
    QStringList files;
    // FcFontList may answer no set at all, which is treated as no fonts.
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* foundName = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &foundName) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        if (QString::fromUtf8(reinterpret_cast<const char*>(foundName)) == postScriptName)
            files.append(QString::fromUtf8(reinterpret_cast<const char*>(file)));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    std::sort(files.begin(), files.end());
    return files.isEmpty() ? QString() : files.first();
}

// Decides by suffix alone, ignoring case: "Font.TTF" passes, "font.woff" does not.
bool QBTFontFileIsExportable(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return !path.isEmpty() && (extension == QLatin1String("ttf") || extension == QLatin1String("otf"));
}

// A null string gives an empty array; an empty but non-null string is still hashed.
QByteArray SHA1DigestFromNSString(const QString& text)
{
    if (text.isNull())
        return {};
    return ZWSHA1OfUTF8(text);
}

// Each capital letter after the first character gets a "_" before it and is lowered, and the first
// character is always lowered. "myHTTPValue" becomes "my_h_t_t_p_value". A surrogate pair is
// treated as one character.
QString QBTConvertCamelCaseToUnderscores(const QString& identifier)
{
    QString result;
    result.reserve(identifier.size() + identifier.size() / 2);
    for (qsizetype i = 0; i < identifier.size();) {
        const qsizetype length =
            identifier.at(i).isHighSurrogate() && i + 1 < identifier.size() && identifier.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString character = identifier.mid(i, length);
        const char32_t codePoint = character.toUcs4().value(0);
        const QChar::Category category = QChar::category(codePoint);
        const bool isCapital = category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase;
        if (i > 0 && isCapital)
            result += QLatin1Char('_');
        result += i == 0 || isCapital ? character.toLower() : character;
        i += length;
    }
    return result;
}

QString QBTCommentSafeString(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t') || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029)
            safe += QLatin1Char(' ');
        else if (u == '\\')
            safe += QLatin1Char('/');
        else
            safe += c;
    }
    safe.replace(QStringLiteral("*/"), QStringLiteral("* /"));
    safe.replace(QStringLiteral("/*"), QStringLiteral("/ *"));
    return safe;
}

// Refuses an existing destination, a dangling link included. Links are copied as links to the same
// target and files with QFile::copy. Folders are made and then filled with all entries, hidden
// ones included, in name order. It stops at the first failure with reason set, leaving what was
// already copied.
bool QBTCopyItemRecursively(const QString& source, const QString& destination, QString* reason)
{
    const auto fail = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    const QFileInfo info(source);
    if (QFileInfo(destination).exists() || QFileInfo(destination).isSymLink())
        return fail(QStringLiteral("'%1' exists already").arg(destination));
    if (info.isSymLink())
        return QFile::link(info.symLinkTarget(), destination) ||
               fail(QStringLiteral("could not make the link '%1'").arg(destination));
    if (info.isFile()) {
        QFile file(source);
        return file.copy(destination) || fail(file.errorString());
    }
    if (!info.isDir())
        return fail(QStringLiteral("'%1' is not a file or folder").arg(source));
    if (!QDir().mkdir(destination))
        return fail(QStringLiteral("could not create the folder '%1'").arg(destination));
    const QDir folder(source);
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Name);
    for (const QString& entry : entries) {
        if (!QBTCopyItemRecursively(folder.filePath(entry), QDir(destination).filePath(entry), reason))
            return false;
    }
    return true;
}
