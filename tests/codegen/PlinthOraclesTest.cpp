/*
 * Checks the oracles that the code-generation tests use to judge generated code. Each oracle gets
 * inputs it must accept and inputs it must reject: the compilers and the Java runner, the XML,
 * property-list and Xcode-project parsers, aapt packaging, and the JavaScript and CSS parsers. A
 * tool that cannot be run must report that it never started. writeFile puts fixture bytes into
 * temporary folders so that the file-based oracles have something on disk to read.
 */
#include "PlinthOracles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The oracles that judge generated code must reject what the real tools reject: each is shown one good
// and one bad input.

namespace {

// Creates the parent folders first, so nested paths such as "good/values/strings.xml" can be
// written in one call. If the file cannot be opened, nothing is written and the path is still
// returned, so the oracle that follows judges whatever is on disk.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile::open does not create directories, so the absolute parent path is made here before the
    // file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    // Returning the path lets each call sit inline as the argument of the oracle that reads it.
    return path;
}

} // namespace

TEST(PlinthOracles, CompilersAcceptValidAndRejectBrokenCode)
{
    // The good snippet calls a real UIColor factory. The bad one sends a selector that UIKit does
    // not declare, so the oracle must fail on an unknown method and not just on a syntax error.
    EXPECT_TRUE(PlinthObjectiveCCompiles(QStringLiteral("#import <UIKit/UIKit.h>\n"
                                                        "UIColor *red(void) { return [UIColor colorWithRed:1 green:0 blue:0 alpha:1]; }\n")));
    EXPECT_FALSE(PlinthObjectiveCCompiles(QStringLiteral("#import <UIKit/UIKit.h>\n"
                                                         "void f(void) { [UIColor colorWithHue:1]; }\n")));
    EXPECT_TRUE(PlinthCCompiles(QStringLiteral("int add(int a, int b) { return a + b; }\n")));
    // The broken C parses but uses an undeclared name, so the check has to go past parsing into
    // name lookup.
    EXPECT_FALSE(PlinthCCompiles(QStringLiteral("int add(int a, int b) { return a + c; }\n")));

    // The temporary folder and every class compiled into it are removed when the test ends.
    QTemporaryDir folder;
    // The source calls android.graphics.Color.argb, so compiling it proves the Android classes are
    // on the class path.
    EXPECT_TRUE(PlinthJavaCompiles(folder.filePath(QStringLiteral("good")),
                                   {{QStringLiteral("p/Hello.java"),
                                     QStringLiteral("package p;\npublic class Hello { public static void main(String[] a) "
                                                    "{ System.out.print(android.graphics.Color.argb(1, 2, 3, 4)); } }\n")}}));
    const PlinthToolRun run = PlinthRunJava(folder.filePath(QStringLiteral("good")), QStringLiteral("p.Hello"));
    EXPECT_TRUE(run.succeeded()) << run.describe().toStdString();
    // Worked value: argb(1, 2, 3, 4) puts alpha in the top byte, so (1<<24)|(2<<16)|(3<<8)|4 =
    // 16777216 + 131072 + 768 + 4 = 16909060, printed as decimal text. A match proves the class
    // actually ran and did not merely compile.
    EXPECT_EQ(run.output, QByteArray::number((1 << 24) | (2 << 16) | (3 << 8) | 4));
    // Assigning a String literal to an int field is a type error that javac must report.
    EXPECT_FALSE(PlinthJavaCompiles(folder.filePath(QStringLiteral("bad")),
                                    {{QStringLiteral("p/Bad.java"), QStringLiteral("package p;\nclass Bad { int x = \"s\"; }\n")}}));

    // A tool that is not installed comes back as not started. Its description must name
    // install-deps.sh, so the failure message says how to set up the machine.
    const PlinthToolRun missing = PlinthRunTool(QStringLiteral("plinth-no-such-tool"), {});
    EXPECT_FALSE(missing.started);
    EXPECT_TRUE(missing.describe().contains(QStringLiteral("install-deps.sh")));
}

TEST(PlinthOracles, XMLAndPropertyListsAreCheckedForStructure)
{
    EXPECT_TRUE(PlinthXMLIsWellFormed("<a x=\"1\"><b/></a>"));
    // The closing tag does not match the open <b>, so the document is not well-formed.
    EXPECT_FALSE(PlinthXMLIsWellFormed("<a><b></a>"));

    QTemporaryDir folder;
    // The XML prologue and DOCTYPE are shared by the good and the bad property lists, so only the
    // plist body differs between them.
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
                              "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    // The good list is a dict whose one key is followed by its value, an array holding a string
    // and a boolean.
    EXPECT_TRUE(PlinthPropertyListParses(writeFile(
        folder.filePath(QStringLiteral("good.plist")),
        header + "<plist version=\"1.0\"><dict><key>a</key><array><string>b</string><true/></array></dict></plist>\n")));
    // plistutil alone takes both of these.
    EXPECT_FALSE(PlinthPropertyListParses(writeFile(folder.filePath(QStringLiteral("key-without-value.plist")),
                                                    header + "<plist version=\"1.0\"><dict><key>a</key></dict></plist>\n")));
    // Text with no XML at all must be rejected.
    EXPECT_FALSE(PlinthPropertyListParses(writeFile(folder.filePath(QStringLiteral("garbage.plist")), "garbage")));
    // The bytes start with the binary plist magic "bplist00" but the rest is not a valid binary
    // list, so a malformed binary must be rejected too.
    EXPECT_FALSE(PlinthPropertyListParses(writeFile(folder.filePath(QStringLiteral("bad.bplist")), "bplist00garbage")));
}

TEST(PlinthOracles, AaptPackagesResourcesAgainstTheFramework)
{
    QTemporaryDir folder;
    // The manifest's label refers to @string/app_name, so packaging only succeeds when the
    // resource folder defines that string. Its theme comes from the Android framework.
    const QString manifest = writeFile(folder.filePath(QStringLiteral("AndroidManifest.xml")),
                                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
                                       "package=\"com.example.oracle\">\n"
                                       "  <application android:label=\"@string/app_name\" "
                                       "android:theme=\"@android:style/Theme.Material.Light\"/>\n</manifest>\n");
    // aapt rejects an unescaped apostrophe in a string resource. The escaped "It\'s" must
    // therefore package and the raw "It's" must not.
    writeFile(folder.filePath(QStringLiteral("good/values/strings.xml")),
              "<resources><string name=\"app_name\">It\\'s mine</string></resources>\n");
    writeFile(folder.filePath(QStringLiteral("bad/values/strings.xml")),
              "<resources><string name=\"app_name\">It's mine</string></resources>\n");
    EXPECT_TRUE(PlinthAaptPackages(manifest, {folder.filePath(QStringLiteral("good"))}));
    EXPECT_FALSE(PlinthAaptPackages(manifest, {folder.filePath(QStringLiteral("bad"))}));
}

TEST(PlinthOracles, XcodeProjectFilesAreParsed)
{
    QTemporaryDir folder;
    // A minimal old-style project: one file reference A1, which is also named as the root object.
    const QByteArray project = "// !$*UTF8*$!\n{\n\tarchiveVersion = 1;\n\tclasses = {\n\t};\n\tobjectVersion = 46;\n"
                               "\tobjects = {\n\t\tA1 /* Foo.m */ = {isa = PBXFileReference; path = Foo.m; "
                               "sourceTree = \"<group>\"; };\n\t};\n\trootObject = A1;\n}\n";
    QJsonObject parsed;
    // This is an ASSERT because the lookups below read the parsed tree. The project dictionary
    // sits under the "project" key of that tree.
    ASSERT_TRUE(PlinthPbxprojParses(writeFile(folder.filePath(QStringLiteral("good.pbxproj")), project), &parsed));
    const QJsonObject root = parsed.value(QStringLiteral("project")).toObject();
    EXPECT_EQ(root.value(QStringLiteral("rootObject")).toString(), QStringLiteral("A1"));
    EXPECT_EQ(root.value(QStringLiteral("objects")).toObject().value(QStringLiteral("A1")).toObject().value(
                  QStringLiteral("path")).toString(),
              QStringLiteral("Foo.m"));
    // Removing rootObject's value leaves "rootObject = ;", which must not parse.
    EXPECT_FALSE(PlinthPbxprojParses(
        writeFile(folder.filePath(QStringLiteral("bad.pbxproj")), QByteArray(project).replace("rootObject = A1;", "rootObject = ;"))));
}

TEST(PlinthOracles, JavaScriptIsParsedInItsHarness)
{
    // Each case gives the text, the wrapper it is parsed inside, and whether it must parse.
    struct Case {
        QString text;
        PlinthJavaScriptHarness harness;
        bool parses;
    };
    // In ClassMethods a bare let statement fails. JSXAttributes needs the brace closed, and
    // Expression rejects a trailing operator. In Statements a second let of the same name fails
    // while a plain reassignment passes.
    const QList<Case> cases = {
        {QStringLiteral("onClick_a = (ev) => {\n  let x = 'it\\'s';\n}\n"), PlinthJavaScriptHarness::ClassMethods, true},
        {QStringLiteral("onClick_a = (ev) => {\n  let x = 'open;\n}\n"), PlinthJavaScriptHarness::ClassMethods, false},
        {QStringLiteral("let x = 1;"), PlinthJavaScriptHarness::ClassMethods, false},
        {QStringLiteral("onClick={this.onClick_a} "), PlinthJavaScriptHarness::JSXAttributes, true},
        {QStringLiteral("onClick={this.onClick_a "), PlinthJavaScriptHarness::JSXAttributes, false},
        {QStringLiteral("this.state.a + \"b\""), PlinthJavaScriptHarness::Expression, true},
        {QStringLiteral("this.state.a +"), PlinthJavaScriptHarness::Expression, false},
        {QStringLiteral("let a = 1;\nlet a = 2;\n"), PlinthJavaScriptHarness::Statements, false},
        {QStringLiteral("let a = 1;\na = 2;\n"), PlinthJavaScriptHarness::Statements, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(PlinthJavaScriptParses(c.text, c.harness)), c.parses) << c.text.toStdString();

    QStringList strings;
    ASSERT_TRUE(PlinthJavaScriptParses(QStringLiteral("f('a\\nb', \"c\\u2028\", 3);"), PlinthJavaScriptHarness::Statements,
                                       &strings));
    EXPECT_EQ(strings, QStringList({QStringLiteral("a\nb"), QStringLiteral("c") + QChar(0x2028)}));
}

TEST(PlinthOracles, StyleSheetsAreParsedAndMatched)
{
    // A keyframes rule together with an animation shorthand that uses it must parse.
    EXPECT_TRUE(PlinthCSSParses(QStringLiteral("@keyframes a_B {\n  from { opacity: 0.0; }\n  to   { opacity: 1.0; }\n}\n"
                                               "#b { animation: 0.25s a_B; }\n")));
    // Each broken text fails for its own reason: an unclosed block, an empty value, a missing
    // colon, a two-word keyframes name, and a stray closing brace.
    for (const QString& broken : {QStringLiteral("#b { animation: 0.25s a_B;\n"), QStringLiteral("#b { opacity: ; }"),
                                  QStringLiteral("#b { opacity 1; }"), QStringLiteral("@keyframes a b { }"),
                                  QStringLiteral("#b { opacity: 1; } }")})
        EXPECT_FALSE(PlinthCSSParses(broken)) << broken.toStdString();
}
