/*
 * Tests the exporter's text helpers against fixed expectations and then against real tools,
 * through the Plinth helpers. Escaped literals are compiled as Objective-C and Java, and a Java
 * probe prints each string's UTF-16 units so they can be compared with the expected read-back.
 * Comment-safe text is placed before declarations that must survive compilation. The XML escapers
 * must give well-formed XML, and aapt must package resources built from them and dump the texts
 * back. The shared literalCases table feeds the Java literal test and the XML test, which copies
 * it and appends more cases.
 */
#include "PlinthOracles.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the parent folder, then writes the bytes. Neither the open nor the write is checked. It
// returns the path so a caller can use it inline, as the manifest call does.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    // section(…, 0, -2) keeps everything before the last slash, so "tmp/res/values/strings.xml"
    // gives "tmp/res/values".
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Every UTF-16 unit of the text as hexadecimal, space-separated (what the Java probe prints).
QString unitsInHex(const QString& text)
{
    // QString::number in base 16 gives lower-case digits with no leading zeros, the same form as
    // Integer.toHexString. For example, "a\n" becomes "61 a".
    QStringList units;
    for (const QChar c : text)
        units.append(QString::number(c.unicode(), 16));
    return units.join(QLatin1Char(' '));
}

// The texts the escapers are tried on, each with what it reads as afterwards.
struct LiteralCase {
    // attributeReadBack is left null unless a case needs it; the aapt check then falls back to
    // readBack.
    LiteralCase(const char* label, const QString& text, const QString& readBack, const QString& attributeReadBack = {})
        : label(label), text(text), readBack(readBack), attributeReadBack(attributeReadBack)
    {
    }
    const char* label;
    QString text;
    QString readBack;          // line breaks as LF
    QString attributeReadBack; // where an attribute keeps what a string resource trims
};

const QList<LiteralCase>& literalCases()
{
    // The static is built once and handed out by reference, so a test that needs extra cases
    // copies it first. Every kind of line break is expected to read back as one LF per break. The
    // look-alike case must survive unchanged, because Java turns backslash-u sequences into
    // characters before it parses the source.
    static const QList<LiteralCase> cases = {
        {"CR LF", QStringLiteral("one\r\ntwo"), QStringLiteral("one\ntwo")},
        {"LF CR", QStringLiteral("one\n\rtwo"), QStringLiteral("one\ntwo")},
        {"lone CR", QStringLiteral("one\rtwo\r"), QStringLiteral("one\ntwo\n")},
        {"line separators", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029),
         QStringLiteral("a\nb\n")},
        {"tab", QStringLiteral("name\tprice"), QStringLiteral("name\tprice")},
        {"quote", QStringLiteral("say \"hi\""), QStringLiteral("say \"hi\"")},
        {"backslash", QStringLiteral("C:\\users\\new\\"), QStringLiteral("C:\\users\\new\\")},
        {"unicode escape look-alike", QStringLiteral("\\u0022 and \\u000a"), QStringLiteral("\\u0022 and \\u000a")},
    };
    return cases;
}

} // namespace

TEST(QBTSourceText, IdentifiersFromDisplayNames)
{
    // A null identifier means the function is expected to return a null QString, not an empty one.
    const struct {
        QString name;
        QString identifier; // null: none
    } cases[] = {
        {QStringLiteral("my button"), QStringLiteral("myButton")},
        {QStringLiteral("Main Screen"), QStringLiteral("mainScreen")},
        {QStringLiteral("URL field"), QStringLiteral("URLField")},
        {QStringLiteral("2 d"), QStringLiteral("v2d")},
        {QStringLiteral("3D view"), QStringLiteral("n3DView")},
        {QStringLiteral("!!!"), QStringLiteral("n")},
        {QStringLiteral("a  b"), QStringLiteral("ab")},     // the letter after a blank is upper-cased unless it ends the name
        {QStringLiteral("a\t bc"), QStringLiteral("aBc")},
        {QStringLiteral("x y"), QStringLiteral("xy")},
        {QStringLiteral("Éclair"), QStringLiteral("veclair")}, // lower-cased "é" lies outside 65 to 154
        {QStringLiteral("_hidden"), QStringLiteral("_hidden")},
        {QStringLiteral("Café crème"), QStringLiteral("cafeCreme")},
        {QStringLiteral("   "), QString()},
        {QString(QChar(0x3000)) + QStringLiteral("\t"), QString()},
        {QStringLiteral(""), QString()},
    };
    // The table loop must leave log.lines() empty. Only the null call afterwards is expected to
    // add exactly one matching line.
    ZWLogCapture log;
    for (const auto& c : cases) {
        const QString identifier = QBTAppExporter::sanitizeNameForSourceCode(c.name);
        EXPECT_EQ(identifier, c.identifier) << c.name.toStdString();
        // QString equality treats null and empty as equal, so nullness is compared separately.
        EXPECT_EQ(identifier.isNull(), c.identifier.isNull()) << c.name.toStdString();
    }
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(QBTAppExporter::sanitizeNameForSourceCode(QString()).isNull());
    EXPECT_EQ(log.count(QStringLiteral("sanitizeNameForSourceCode]: called with nil argument")), 1);
}

TEST(QBTSourceText, CamelCaseToUnderscores)
{
    // The cases expect every capital after the first to get an underscore and be lower-cased,
    // including accented letters, while digits do not split. So "URLField" gives "u_r_l_field" and
    // "mTitle2" gives "m_title2".
    EXPECT_EQ(QBTConvertCamelCaseToUnderscores(QStringLiteral("MyButtonLabel")), QStringLiteral("my_button_label"));
    EXPECT_EQ(QBTConvertCamelCaseToUnderscores(QStringLiteral("URLField")), QStringLiteral("u_r_l_field"));
    EXPECT_EQ(QBTConvertCamelCaseToUnderscores(QStringLiteral("mTitle2")), QStringLiteral("m_title2"));
    EXPECT_EQ(QBTConvertCamelCaseToUnderscores(QStringLiteral("ÉtéÀ")), QStringLiteral("été_à"));
    EXPECT_EQ(QBTConvertCamelCaseToUnderscores(QStringLiteral("")), QStringLiteral(""));
}

TEST(QBTSourceText, EscapedLiteralsCompileAndReadBackInJavaAndObjectiveC)
{
    // A CR LF pair must become a single \n escape, and a null input must give an empty but
    // non-null result.
    EXPECT_EQ(QBTAppExporter::escapeStringForSourceCode(QStringLiteral("a\r\nb")), QStringLiteral("a\\nb"));
    EXPECT_EQ(QBTAppExporter::escapeStringForSourceCode(QString()), QStringLiteral(""));
    EXPECT_FALSE(QBTAppExporter::escapeStringForSourceCode(QString()).isNull());

    QString javaTexts;
    QString objcTexts;
    for (const LiteralCase& c : literalCases()) {
        const QString literal = QBTAppExporter::escapeStringForSourceCode(c.text);
        javaTexts += QStringLiteral("        \"%1\",\n").arg(literal);
        objcTexts += QStringLiteral("    @\"%1\",\n").arg(literal);
    }
    // The Objective-C array only has to compile; the read-back is checked only through Java.
    EXPECT_TRUE(PlinthObjectiveCCompiles(QStringLiteral("#import <Foundation/Foundation.h>\n\n"
                                                        "NSString *const texts[] = {\n%1};\n")
                                             .arg(objcTexts)));

    QTemporaryDir folder;
    // The probe prints one line per text, in table order, with each char in hex. Output line i is
    // therefore compared with unitsInHex of case i's readBack.
    const QString probe = QStringLiteral("package generated;\n\n"
                                         "public class Literals {\n"
                                         "    static final String[] TEXTS = {\n%1    };\n\n"
                                         "    public static void main(String[] args) {\n"
                                         "        for (String text : TEXTS) {\n"
                                         "            StringBuilder units = new StringBuilder();\n"
                                         "            for (char c : text.toCharArray())\n"
                                         "                units.append(units.length() > 0 ? \" \" : \"\").append(Integer.toHexString(c));\n"
                                         "            System.out.println(units);\n"
                                         "        }\n"
                                         "    }\n"
                                         "}\n")
                              .arg(javaTexts);
    ASSERT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/Literals.java"), probe}}));
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("generated.Literals"));
    ASSERT_TRUE(run.succeeded()) << run.describe().toStdString();
    const QStringList lines = QString::fromUtf8(run.output).split(QLatin1Char('\n'));
    // lines.value(i) yields an empty string past the end, so missing output fails the comparison
    // instead of indexing out of range.
    for (qsizetype i = 0; i < literalCases().size(); ++i)
        EXPECT_EQ(lines.value(i), unitsInHex(literalCases()[i].readBack)) << literalCases()[i].label;
}

TEST(QBTSourceText, CommentSafeTextCannotEndACommentEarly)
{
    const QString hostile[] = {
        QStringLiteral("Title\nint broken = ;"),
        QStringLiteral("Title\rint broken = ;"),
        QStringLiteral("Title") + QChar(0x2028) + QStringLiteral("int broken = ;"),
        QStringLiteral("Title */ int broken = ; /*"),
        QStringLiteral("Title \\u000a int broken = ;"), // Java reads unicode escapes in comments too
        QStringLiteral("C:\\Photos\\"),                 // a trailing backslash carries the next line into the comment
        QStringLiteral("C:\\Photos\\  "),
    };
    // After every comment stands a declaration that the end uses: a comment that swallows it breaks the build.
    QString objc;
    // Each variable is declared as 1 and all of them are summed. With 7 texts, two declarations
    // each, both builds need all 14 names, and the Java run must print 14.
    QString java;
    QStringList kept;
    for (qsizetype i = 0; i < qsizetype(std::size(hostile)); ++i) {
        const QString safe = QBTCommentSafeString(hostile[i]);
        // The chained arg calls fill both %1 with the safe text first, then %2 with the index.
        const QString line = QStringLiteral("// target: %1\nint line%2 = 1;\n/* target: %1 */\nint block%2 = 1;\n")
                                 .arg(safe)
                                 .arg(i);
        // The indentation only places the lines inside the function body of each generated source.
        objc += VivuIndentedString(line, 4);
        java += VivuIndentedString(line, 8);
        kept += {QStringLiteral("line%1").arg(i), QStringLiteral("block%1").arg(i)};
    }
    EXPECT_TRUE(PlinthObjectiveCCompiles(QStringLiteral("#import <Foundation/Foundation.h>\n\n"
                                                        "int countDeclarations(void)\n{\n%1    return %2;\n}\n")
                                             .arg(objc, kept.join(QStringLiteral(" + ")))));
    QTemporaryDir folder;
    ASSERT_TRUE(PlinthJavaCompiles(
        folder.path(), {{QStringLiteral("generated/Comments.java"),
                         QStringLiteral("package generated;\n\npublic class Comments {\n"
                                        "    public static void main(String[] args) {\n%1"
                                        "        System.out.println(%2);\n    }\n}\n")
                             .arg(java, kept.join(QStringLiteral(" + ")))}}));
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("generated.Comments"));
    EXPECT_EQ(QString::fromUtf8(run.output).trimmed(), QString::number(kept.size())) << run.describe().toStdString();
    // Harmless text, including "**" and a tab, must pass through unchanged.
    EXPECT_EQ(QBTCommentSafeString(QStringLiteral("Sale ** Items\t(new)")), QStringLiteral("Sale ** Items\t(new)"));
}

TEST(QBTSourceText, XMLEscapesGiveWellFormedXMLThatAaptReadsBack)
{
    // According to awkwardReadBack, the 0x01 control, U+FFFE and the lone high surrogate must not
    // appear after the round trip. CR LF becomes LF, and the literal backslash-n stays as two
    // characters.
    const QString awkward = QStringLiteral("@home \"quoted\" & it's <b>\tx") + QChar(0x01) + QStringLiteral("y\r\nz") +
                            QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("\\n");
    const QString awkwardReadBack = QStringLiteral("@home \"quoted\" & it's <b>\txy\nz\\n");

    // Every case, both escapers: well-formed as attribute values and as element text.
    QByteArray plain = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<texts>\n";
    QByteArray android = plain;
    QList<LiteralCase> cases = literalCases();
    cases.append({"awkward", awkward, awkwardReadBack});
    cases.append({"reference look-alikes", QStringLiteral("?attr/colorAccent"), QStringLiteral("?attr/colorAccent")});
    // A string resource drops the leading spaces while a layout attribute keeps them, so this case
    // sets its own attributeReadBack.
    cases.append({"reference look-alike after spaces", QStringLiteral("  @string/missing"),
                  QStringLiteral("@string/missing"), QStringLiteral("  @string/missing")});
    for (const LiteralCase& c : cases) {
        // Each escaper fills its own document, and every escaped text goes in both as an attribute
        // value and as element text, so both contexts must stay well-formed.
        for (const auto& [escape, xml] : {std::pair{&QBTAppExporter::escapeStringForPlainXML, &plain},
                                          std::pair{&QBTAppExporter::escapeStringForXML, &android}}) {
            const QByteArray escaped = escape(c.text).toUtf8();
            *xml += "<text value=\"" + escaped + "\">" + escaped + "</text>\n";
        }
    }
    EXPECT_TRUE(PlinthXMLIsWellFormed(plain + "</texts>\n"));
    EXPECT_TRUE(PlinthXMLIsWellFormed(android + "</texts>\n"));

    // The plain escaper leaves the apostrophe alone and writes a line feed as a character
    // reference. The Android escaper instead backslash-escapes a leading @ and the apostrophe.
    EXPECT_EQ(QBTAppExporter::escapeStringForPlainXML(QStringLiteral("it's \"x\" & <y>\n")),
              QStringLiteral("it's &quot;x&quot; &amp; &lt;y&gt;&#xA;"));
    EXPECT_EQ(QBTAppExporter::escapeStringForXML(QStringLiteral("@x it's")), QStringLiteral("\\@x it\\'s"));
    EXPECT_EQ(QBTAppExporter::escapeStringForXML(QString()), QStringLiteral(""));

    // aapt compiles the Android escapes in a string resource and a layout attribute, and reads the text back.
    QTemporaryDir folder;
    // The minimal manifest gives aapt the package it needs to compile the resource folder.
    const QString manifest = writeFile(folder.filePath(QStringLiteral("AndroidManifest.xml")),
                                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
                                       "package=\"com.example.escapes\"/>\n");
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
    QByteArray layout = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LinearLayout "
                        "xmlns:android=\"http://schemas.android.com/apk/res/android\" "
                        "android:layout_width=\"match_parent\" android:layout_height=\"match_parent\">\n";
    // Case i becomes string "text<i>" and the i-th TextView, so both dumps are expected to list
    // the texts in case order.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QByteArray escaped = QBTAppExporter::escapeStringForXML(cases[i].text).toUtf8();
        strings += "<string name=\"text" + QByteArray::number(i) + "\">" + escaped + "</string>\n";
        layout += "<TextView android:layout_width=\"wrap_content\" android:layout_height=\"wrap_content\" "
                  "android:text=\"" + escaped + "\"/>\n";
    }
    writeFile(folder.filePath(QStringLiteral("res/values/strings.xml")), strings + "</resources>\n");
    writeFile(folder.filePath(QStringLiteral("res/layout/texts.xml")), layout + "</LinearLayout>\n");
    const QString package = folder.filePath(QStringLiteral("texts.apk"));
    ASSERT_TRUE(PlinthAaptPackages(manifest, {folder.filePath(QStringLiteral("res"))}, {}, package));

    // aapt prints compiled strings with backslash escapes for quotes, backslashes and line feeds.
    const auto unescapeDump = [](const QString& dumped) {
        // The lambda undoes the dump's escapes: \n becomes LF, \t becomes a tab, and any other
        // escaped char is kept as itself. So x\\n reads back as a backslash followed by n. A lone
        // trailing backslash is kept.
        QString text;
        for (qsizetype i = 0; i < dumped.size(); ++i) {
            if (dumped[i] == QLatin1Char('\\') && i + 1 < dumped.size()) {
                const QChar next = dumped[++i];
                text += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('t') ? QChar(u'\t') : next;
            } else {
                text += dumped[i];
            }
        }
        return text;
    };
    const PlinthToolRun values =
        PlinthRunTool(QStringLiteral("aapt"), {QStringLiteral("dump"), QStringLiteral("--values"),
                                               QStringLiteral("resources"), package});
    const PlinthToolRun tree = PlinthRunTool(
        QStringLiteral("aapt"), {QStringLiteral("dump"), QStringLiteral("xmltree"), package, QStringLiteral("res/layout/texts.xml")});
    ASSERT_TRUE(values.succeeded() && tree.succeeded()) << values.describe().toStdString() << tree.describe().toStdString();
    QStringList resourceTexts;
    // The regex captures the quoted value at the end of each string16 line. Values starting with
    // "res/" are skipped so that only the texts are collected.
    const QRegularExpression resourceLine(QString::fromLatin1(R"re(\(string16\) "(.*)"$)re"));
    for (const QString& line : QString::fromUtf8(values.output).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = resourceLine.match(line);
        if (match.hasMatch() && !match.captured(1).startsWith(QLatin1String("res/")))
            resourceTexts.append(unescapeDump(match.captured(1)));
    }
    QStringList attributeTexts;
    // The regex captures the quoted android:text value that comes before the " (Raw: " part of
    // each attribute line.
    const QRegularExpression attributeLine(QString::fromLatin1(R"re(A: android:text\([^)]*\)="(.*)" \(Raw: )re"));
    for (const QString& line : QString::fromUtf8(tree.output).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = attributeLine.match(line);
        if (match.hasMatch())
            attributeTexts.append(unescapeDump(match.captured(1)));
    }
    // Both counts are asserted before the loop, so indexing resourceTexts and attributeTexts by
    // case stays in range.
    ASSERT_EQ(resourceTexts.size(), cases.size()) << values.describe().toStdString();
    ASSERT_EQ(attributeTexts.size(), cases.size()) << tree.describe().toStdString();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(resourceTexts[i], cases[i].readBack) << cases[i].label;
        // A null attributeReadBack means the attribute is expected to read back the same as the
        // string resource.
        EXPECT_EQ(attributeTexts[i], cases[i].attributeReadBack.isNull() ? cases[i].readBack : cases[i].attributeReadBack)
            << cases[i].label;
    }
}
