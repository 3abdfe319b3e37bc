/*
 * Checks that ZWJSTopLevelObjectParser reads a script's top-level definitions without running it.
 * parseObjectBodiesFromString turns the text into a list of entries, each with an identifier, a
 * body, a type and a line, or it fails with an error. inParsedObjectBodies then looks up one
 * identifier in that list. The tests cover a plugin fixture file, the rules for repeated
 * assignments and statements that run across lines, and the errors given for invalid script.
 */
#include "PlinthTestSupport.h"
#include "ZWJSTopLevelObjectParser.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads a fixture as UTF-8. A missing or unreadable file gives an empty string, which the caller
// rejects with ASSERT_FALSE so it cannot pass as a script with no definitions.
QString fixture(const QString& name)
{
    QFile file(PlinthFixturePath(QStringLiteral("brevanejs/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(ZWJSTopLevelObjectParser, FindsTheDefinitionsOfAPluginScript)
{
    const QString text = fixture(QStringLiteral("PluginMain.js"));
    ASSERT_FALSE(text.isEmpty());
    ZWError error;
    const auto bodies = ZWJSTopLevelObjectParser::parseObjectBodiesFromString(text, &error);
    // The result tests false on failure, and the error's description is then printed to show why.
    ASSERT_TRUE(bodies) << error.description.toStdString();

    QString type, body;
    // inParsedObjectBodies returns whether the identifier was found and fills type and body. For a
    // string definition the body is the value without its quotes.
    ASSERT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &body, QStringLiteral("this.__pluginPackageId")));
    EXPECT_EQ(type, QStringLiteral("string"));
    EXPECT_EQ(body, QStringLiteral("com.example.plugins.weather-card"));

    // Each row gives the left-hand side as written, the type the parser assigns and the expected
    // body. Names without "this." are bare top-level names, such as the renderIcon function
    // declaration. A regular expression literal and an expression spread over two lines are both
    // typed "expression".
    const struct {
        const char* identifier;
        const char* type;
        const char* body; // the whole body, or its start followed by "…"
    } rows[] = {
        {"this.__pluginHostId", "string", "com.example.host.element"},
        {"this.describePlugin", "function", "function (id, lang) {…"},
        {"this.defaultSize", "object", "{ width: 320, height: 240 }"},
        {"this.libraryDependenciesInExportedProject_iOS", "array", "[\"WeatherKit\", \"CoreLocation\"]"},
        {"temperatureFormat", "expression", "/^-?\\d+(\\.\\d+)?\\u00b0$/"},
        {"maxDays", "number", "7"},
        {"minDays", "number", "1"},
        {"escaped", "string", "line\nbreak \"quoted\" \u00e9"},
        {"renderIcon", "function", "function renderIcon(canvas, size) {…"},
        {"this.init", "function", "() => {…"},
        {"this.persist", "function", "function () {…"},
        {"this.scale", "expression", "2\n    * maxDays"},
        {"this.ratio", "number", "-0.5"},
        {"this.enabled", "boolean", "true"},
    };
    for (const auto& row : rows) {
        // Adds the identifier to any failure inside this iteration, so a failing row can be told
        // apart.
        SCOPED_TRACE(row.identifier);
        ASSERT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &body, QString::fromUtf8(row.identifier)));
        EXPECT_EQ(type, QString::fromUtf8(row.type));
        const QString expected = QString::fromUtf8(row.body);
        // A trailing U+2026 marks a prefix row: chopped(1) drops the ellipsis and only the start
        // is compared, so "() => {…" passes for any body that begins "() => {".
        if (expected.endsWith(QChar(0x2026)))
            EXPECT_TRUE(body.startsWith(expected.chopped(1))) << body.toStdString();
        else
            EXPECT_EQ(body, expected);
    }
    // Function bodies run to their closing brace, whatever the braces inside strings.
    ASSERT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &body, QStringLiteral("renderIcon")));
    // The expected tail holds a quoted '}' and then the real closing brace, which shows the quoted
    // brace did not end the body.
    EXPECT_TRUE(body.endsWith(QStringLiteral("label: '}' };\n}")));
    ASSERT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &body, QStringLiteral("this.describePlugin")));
    // An indented closing brace followed by the outer one shows that a nested block inside
    // describePlugin did not end its body early.
    EXPECT_TRUE(body.endsWith(QStringLiteral("    }\n}")));

    // Nothing is taken from comments or from code that is not a top-level definition.
    for (const auto& object : *bodies)
        EXPECT_FALSE(object.body == QStringLiteral("wrong") || object.identifier.startsWith(QStringLiteral("sys")))
            << object.identifier.toStdString();
    // A lookup of an identifier with no entry returns false.
    EXPECT_FALSE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &body, QStringLiteral("this.count")));
    // Lookups compare the left-hand side whatever its spacing or bracket form.
    EXPECT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, nullptr, nullptr, QStringLiteral("this [ 'init' ]")));
}

TEST(ZWJSTopLevelObjectParser, LaterAssignmentsWinAndStatementsEndWithTheirLines)
{
    // Only the last line uses a semicolon; it splits two statements, one with a bracketed key and
    // one with a template literal that contains a substitution.
    const QString text = QStringLiteral(
        "this.a = 'first'\n"
        "this.b = function () { return 1 }\n"
        "(function () {})()\n" // continues the line before, as scripts read it
        "this.a = \"second\"\n"
        "this['x-y'] = 1; this.c = `no ${'substitution'} here`");
    ZWError error;
    const auto bodies = ZWJSTopLevelObjectParser::parseObjectBodiesFromString(text, &error);
    ASSERT_TRUE(bodies) << error.description.toStdString();
    QString type, body;
    ASSERT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &body, QStringLiteral("this.a")));
    EXPECT_EQ(body, QStringLiteral("second"));
    ASSERT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &body, QStringLiteral("this.b")));
    // The call on the next line continues the statement, so this.b's body ends with that call.
    EXPECT_EQ(body, QStringLiteral("function () { return 1 }\n(function () {})()"));
    // Because of that call the type is "expression" rather than "function".
    EXPECT_EQ(type, QStringLiteral("expression"));
    // Written as this['x-y'] but found by this["x-y"], so the quote style of a bracketed key does
    // not affect lookups.
    ASSERT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &body, QStringLiteral("this[\"x-y\"]")));
    EXPECT_EQ(body, QStringLiteral("1"));
    ASSERT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &body, QStringLiteral("this.c")));
    // A template literal with a substitution is typed "expression", not "string".
    EXPECT_EQ(type, QStringLiteral("expression"));
    // Entries keep every assignment in source order, the earlier this.a included, so index 2 is
    // the repeated this.a. Its line counts from 1 and is 4 here.
    EXPECT_EQ(bodies->at(2).identifier, QStringLiteral("this.a"));
    EXPECT_EQ(bodies->at(2).line, 4);
}

TEST(ZWJSTopLevelObjectParser, RejectsInvalidScriptWithoutRunningIt)
{
    // Each script fails to parse: an unclosed function body, an unterminated string, a binary
    // operator with no right operand, and a stray closing brace after a statement.
    const char* invalid[] = {
        "this.__pluginPackageId = \"com.example.x\";\nthis.init = function () {\n",
        "this.a = 'unterminated;",
        "this.a = 1 +;",
        "this.ran = true; }",
    };
    for (const char* text : invalid) {
        ZWError error;
        EXPECT_FALSE(ZWJSTopLevelObjectParser::parseObjectBodiesFromString(QString::fromUtf8(text), &error)) << text;
        // Each of these failures carries the same domain and code 1.
        EXPECT_EQ(error.domain, kQBTScriptedPluginErrorDomain) << text;
        EXPECT_EQ(error.code, 1) << text;
        EXPECT_TRUE(error.description.startsWith(QStringLiteral("Could not parse JavaScript definition: SyntaxError")))
            << error.description.toStdString();
    }
    ZWError error;
    // The bad statement is on the second line, so the error reports 2 both in userInfo under
    // "line" and at the end of its description.
    ZWJSTopLevelObjectParser::parseObjectBodiesFromString(QStringLiteral("this.a = 1;\nthis.b = ;"), &error);
    EXPECT_EQ(error.userInfo.value(QStringLiteral("line")).toInt(), 2);
    EXPECT_TRUE(error.description.endsWith(QStringLiteral("(on line 2)")));

    // Valid scripts are only read: a loop at the top level does not hang the parser.
    const auto bodies = ZWJSTopLevelObjectParser::parseObjectBodiesFromString(
        QStringLiteral("while (true) {}\nthis.after = 'x'"), &error);
    ASSERT_TRUE(bodies);
    EXPECT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, nullptr, nullptr, QStringLiteral("this.after")));
    // Empty text is valid and gives an empty list, not a failure, which is why the result is
    // dereferenced directly.
    EXPECT_TRUE(ZWJSTopLevelObjectParser::parseObjectBodiesFromString(QString(), &error)->isEmpty());
}
