/*
 * Tests how QBTAppExporter tracks the objects it is exporting, using a stack of export contexts.
 * Entering pushes a context for a project object and sets the object's inExport flag. Exiting
 * clears the flag and pops the context only if the object matches the innermost one. Several
 * lookups read this stack: element variable names, the innermost object of a class, and the
 * methods, imports and header declarations written for an object. These are checked before, during
 * and after nesting. The last test fills the exporter's project with _initExportStateWithAppPatch
 * and looks up screens by name, which needs no context at all.
 */
#include "CodegenTestDoubles.h"
#include "QBTAppExporter.h"
#include "QBTExportContext.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"

#include <gtest/gtest.h>

namespace {

// An element stand-in: the context tables hold any object by identity.
class TestClip : public ZWObject {
};

// Builds a names table for enterContentsExportForProjectObject. Each key is a variable name and
// each value is the element wrapped in a ZWVariant, so the exporter can answer
// varNameForWrittenClip by element identity. Note that setValue takes the value first and the key
// second.
std::shared_ptr<ZWOrderedMap> namesFor(const QList<std::pair<QString, ZWObjectPtr>>& clips)
{
    auto table = std::make_shared<ZWOrderedMap>();
    for (const auto& [name, clip] : clips)
        table->setValue(ZWVariant(clip), name);
    return table;
}

// Builds a key-to-text table in the shape writeMethods takes. Entries keep the order they are
// given in, and later assertions compare that order.
std::shared_ptr<ZWOrderedMap> texts(const QList<std::pair<QString, QString>>& entries)
{
    auto table = std::make_shared<ZWOrderedMap>();
    for (const auto& [key, text] : entries)
        table->setValue(text, key);
    return table;
}

// Flattens a table to "key=value" strings in its key order, so one EXPECT_EQ compares a whole
// table. The table is dereferenced, so callers check for null before calling this.
QStringList valuesOf(const std::shared_ptr<ZWOrderedMap>& table)
{
    QStringList values;
    for (const QString& key : table->allKeys())
        values.append(key + QLatin1Char('=') + table->valueForKey(key).toString());
    return values;
}

} // namespace

// Exiting with the wrong object must leave the stack as it was, while still clearing that object's
// flag. The two properly nested exits that follow then find both contexts and pop them without a
// log line.
TEST(QBTExportContexts, AMismatchedExitIsLoggedAndKeepsBothContexts)
{
    QBTAppExporter exporter;
    const auto screen = std::make_shared<TestFragment>(QStringLiteral("A"));
    const auto sheet = std::make_shared<TestDataSheetNode>(QStringLiteral("B"));

    exporter.enterContentsExportForProjectObject(screen);
    EXPECT_TRUE(screen->inExport);
    exporter.enterContentsExportForProjectObject(sheet);
    {
        ZWLogCapture log;
        // The sheet is innermost here. The log line names the expected object, which is the sheet,
        // not the one passed in.
        exporter.exitContentsExportForProjectObject(screen);
        EXPECT_EQ(log.count(QStringLiteral("mismatched, expected {projectObject = <TestDataSheetNode")), 1)
            << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_FALSE(screen->inExport);
    // The mismatched exit did not pop anything: the screen is still first and the sheet last.
    ASSERT_EQ(exporter.exportContextStack().size(), 2);
    EXPECT_EQ(exporter.exportContextStack().first()->projectObject(), screen);
    EXPECT_EQ(exporter.exportContextStack().last()->projectObject(), sheet);

    // A fresh capture, so the assertion at its end covers only the correctly ordered exits.
    ZWLogCapture log;
    exporter.exitContentsExportForProjectObject(sheet);
    exporter.exitContentsExportForProjectObject(screen);
    EXPECT_TRUE(exporter.exportContextStack().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());

    // Leaving with nothing entered changes nothing and says so; entering nothing does nothing.
    exporter.exitContentsExportForProjectObject(screen);
    // With an empty stack there is no expected object, and the message prints "(null)" in its
    // place.
    EXPECT_EQ(log.count(QStringLiteral("mismatched, expected (null)")), 1);
    exporter.enterContentsExportForProjectObject(nullptr);
    EXPECT_TRUE(exporter.exportContextStack().isEmpty());
}

// What a screen met while in export joins the run's warnings when the exporter leaves it, once.
TEST(QBTExportContexts, LeavingAScreenTakesWhatItMetIntoTheWarnings)
{
    QBTAppExporter exporter;
    const auto screen = std::make_shared<TestFragment>(QStringLiteral("A"));
    exporter.enterContentsExportForProjectObject(screen);
    screen->pendingWarnings = {QStringLiteral("column \"Data\" is not JSON")};
    // The warning waits on the screen until the exit. Entering does not collect it.
    EXPECT_TRUE(exporter.warningsDuringWrite().isEmpty());
    exporter.exitContentsExportForProjectObject(screen);
    EXPECT_EQ(exporter.warningsDuringWrite(), QStringList{QStringLiteral("column \"Data\" is not JSON")});
    EXPECT_TRUE(screen->pendingWarnings.isEmpty());
    EXPECT_FALSE(screen->inExport);

    // The second round finds pendingWarnings already emptied by the first exit, so the total stays
    // at one warning.
    exporter.enterContentsExportForProjectObject(screen);
    exporter.exitContentsExportForProjectObject(screen);
    EXPECT_EQ(exporter.warningsDuringWrite().size(), 1);
}

// Lookups by class walk the stack from the innermost context outward. Names come only from the
// innermost context.
TEST(QBTExportContexts, TheInnermostScreenAndElementNamesComeFromTheInnermostContext)
{
    QBTAppExporter exporter;
    const auto outer = std::make_shared<TestFragment>(QStringLiteral("Home"));
    const auto sheet = std::make_shared<TestDataSheetNode>(QStringLiteral("Rows"));
    const auto nested = std::make_shared<TestNestedFragment>(QStringLiteral("Card"));
    const auto outerClip = std::make_shared<TestClip>();
    const auto nestedClip = std::make_shared<TestClip>();

    exporter.enterContentsExportForProjectObject(outer, namesFor({{QStringLiteral("elemTitle"), outerClip}}));
    EXPECT_EQ(exporter.varNameForWrittenClip(outerClip.get()), QStringLiteral("elemTitle"));
    // The sheet is pushed without a names table.
    exporter.enterContentsExportForProjectObject(sheet);
    EXPECT_EQ(exporter.topmostExportingProjectObjectOfClass<TestFragment>(), outer);
    EXPECT_EQ(exporter.topmostExportingProjectObjectOfClass<TestDataSheetNode>(), sheet);
    // A context without names names nothing, not even elements of the contexts around it.
    EXPECT_TRUE(exporter.varNameForWrittenClip(outerClip.get()).isNull());

    exporter.enterContentsExportForProjectObject(nested, namesFor({{QStringLiteral("elemPrice"), nestedClip}}));
    EXPECT_EQ(exporter.topmostExportingProjectObjectOfClass<TestFragment>(), nested);
    // Asked with the base TBNNode class info, the nested screen matches first because it is
    // innermost.
    EXPECT_EQ(exporter.topmostExportingProjectObjectOfClass(TBNNode::staticClassInfo()), nested);
    EXPECT_EQ(exporter.varNameForWrittenClip(nestedClip.get()), QStringLiteral("elemPrice"));
    // The outer element's name is only in the outer context's table, and that context is not
    // innermost.
    EXPECT_TRUE(exporter.varNameForWrittenClip(outerClip.get()).isNull());
    // Unlike the name lookup, finding a context by its object reaches any depth of the stack.
    EXPECT_EQ(exporter._contextForExportingProjectObject(outer.get()), exporter.exportContextStack().first());

    // Exiting in reverse order makes the outer screen innermost again, and its names answer again.
    exporter.exitContentsExportForProjectObject(nested);
    exporter.exitContentsExportForProjectObject(sheet);
    EXPECT_EQ(exporter.topmostExportingProjectObjectOfClass<TestFragment>(), outer);
    EXPECT_EQ(exporter.varNameForWrittenClip(outerClip.get()), QStringLiteral("elemTitle"));
    EXPECT_EQ(exporter.topmostExportingProjectObjectOfClass<TestNestedFragment>(), nullptr);
    // A popped object has no context anymore.
    EXPECT_EQ(exporter._contextForExportingProjectObject(nested.get()), nullptr);
}

TEST(QBTExportContexts, CoalescedCodeIsKeptOncePerIdInFirstWrittenOrder)
{
    QBTAppExporter exporter;
    const auto screen = std::make_shared<TestFragment>(QStringLiteral("Login"));
    exporter.enterContentsExportForProjectObject(screen);

    // Nothing written yet: the readers answer nothing, without a log line.
    ZWLogCapture log;
    // No writeMethods call has reached this screen yet, so there is no methods table.
    EXPECT_EQ(exporter._methodsWrittenInExportForProjectObject(screen.get()), nullptr);
    // Without a coalescing id not even the methods are kept.
    exporter.writeMethods(texts({{QStringLiteral("close:"), QStringLiteral("- (void)close:")}}).get(),
                          QStringLiteral("#import <UIKit/UIKit.h>\n"), QStringLiteral("@property id x;\n"), QString(),
                          screen.get());
    EXPECT_EQ(exporter._methodsWrittenInExportForProjectObject(screen.get()), nullptr);
    EXPECT_TRUE(log.lines().isEmpty());

    // Two text fields hand over the same keyboard handling; a button adds its own method in between.
    const QString keyboardId = QStringLiteral("UITextField::keyboard");
    // The same table object is written twice under one id. Between the two writes its show text
    // changes, to show which write's text is kept.
    const auto keyboardMethods = texts({{QStringLiteral("keyboardWillShow:"), QStringLiteral("- (void)show {}\n")},
                                        {QStringLiteral("keyboardWillHide:"), QStringLiteral("- (void)hide {}\n")}});
    exporter.writeMethods(keyboardMethods.get(), QStringLiteral("#import \"Keyboard.h\"\n"),
                          QStringLiteral("@property CGFloat keyboardHeight;\n"), keyboardId, screen.get());
    exporter.writeMethods(texts({{QStringLiteral("okTapAction:"), QStringLiteral("- (void)ok {}\n")}}).get(), QString(),
                          QString(), QStringLiteral("elemOk::tap"), screen.get());
    // The later text replaces the earlier one under the same method key.
    keyboardMethods->setValue(QStringLiteral("- (void)show { /* again */ }\n"), QStringLiteral("keyboardWillShow:"));
    exporter.writeMethods(keyboardMethods.get(), QStringLiteral("#import \"Keyboard.h\"\n"),
                          QStringLiteral("@property CGFloat keyboardHeight;\n"), keyboardId, screen.get());

    // The expected order is show and hide from the first keyboard write, then the button's method.
    // The replaced show text keeps its first position but carries the later text.
    EXPECT_EQ(valuesOf(exporter._methodsWrittenInExportForProjectObject(screen.get())),
              QStringList({QStringLiteral("keyboardWillShow:=- (void)show { /* again */ }\n"),
                           QStringLiteral("keyboardWillHide:=- (void)hide {}\n"),
                           QStringLiteral("okTapAction:=- (void)ok {}\n")}));
    // Imports and private declarations are kept one per coalescing id. The button's write passed
    // null texts, so no entry appears under "elemOk::tap".
    EXPECT_EQ(valuesOf(exporter._importsWrittenInExportForProjectObject(screen.get())),
              QStringList({keyboardId + QStringLiteral("=#import \"Keyboard.h\"\n")}));
    EXPECT_EQ(valuesOf(exporter._privateHeaderDeclsWrittenInExportForProjectObject(screen.get())),
              QStringList({keyboardId + QStringLiteral("=@property CGFloat keyboardHeight;\n")}));

    // Code for an object that is not being written goes nowhere, with a log line; so do its readers.
    const auto other = std::make_shared<TestFragment>(QStringLiteral("Other"));
    // The other screen was never entered, so this write finds no context.
    exporter.writeMethods(keyboardMethods.get(), QString(), QString(), keyboardId, other.get());
    EXPECT_EQ(exporter._importsWrittenInExportForProjectObject(other.get()), nullptr);
    // Two log lines: one from this writeMethods call and one from the imports reader just above.
    EXPECT_EQ(log.count(QStringLiteral("could not find context for: <TestFragment")), 2);
}

TEST(QBTExportContexts, ScreensAreFoundByTheirTrimmedNameInProjectOrder)
{
    // An exporter whose screen classes are "<name>ViewController".
    class NamingExporter : public QBTAppExporter {
    public:
        // Names each screen class after its node name, so the class name lookup below has a
        // non-empty answer.
        QString classNameForFragment(const TBNNode* fragment) override
        {
            return fragment->name() + QStringLiteral("ViewController");
        }
    };

    TestAppPatch patch(QStringLiteral("Shop"));
    const auto home = std::make_shared<TestFragment>(QStringLiteral("Home"));
    const auto secondHome = std::make_shared<TestFragment>(QStringLiteral("Home"));
    // A data sheet named Home comes first in the project. Because it is not a fragment, the lookup
    // passes over it.
    patch.addNode(std::make_shared<TestDataSheetNode>(QStringLiteral("Home")));
    patch.addNode(home);
    patch.addNode(secondHome);
    patch.addNode(std::make_shared<TestFragment>(QStringLiteral("Sale Items")));

    NamingExporter exporter;
    // Before _initExportStateWithAppPatch the exporter has no project to search.
    EXPECT_EQ(exporter._fragmentByScreenName(QStringLiteral("Home")), nullptr); // no run, no project
    exporter._initExportStateWithAppPatch(patch, QStringLiteral("/tmp/unused"), {}, false);
    // The query's surrounding space and tab are dropped. Of the two Home screens, the one added
    // first is returned.
    EXPECT_EQ(exporter._fragmentByScreenName(QStringLiteral(" Home\t")), home);
    EXPECT_EQ(exporter._fragmentByScreenName(QStringLiteral("Sale Items"))->name(), QStringLiteral("Sale Items"));
    // The name match is case-sensitive.
    EXPECT_EQ(exporter._fragmentByScreenName(QStringLiteral("home")), nullptr);
    EXPECT_EQ(exporter._fragmentByScreenName(QStringLiteral("Home\n")), nullptr);
    // Finds the screen first, then asks classNameForFragment: "Home" plus "ViewController".
    EXPECT_EQ(exporter._classNameForFragmentByScreenName(QStringLiteral("\tHome ")), QStringLiteral("HomeViewController"));
    // No matching screen gives a null string.
    EXPECT_TRUE(exporter._classNameForFragmentByScreenName(QStringLiteral("Nowhere")).isNull());

    QBTAppExporter base;
    base._initExportStateWithAppPatch(patch, QStringLiteral("/tmp/unused"), {}, false);
    // The base classNameForFragment answers an empty but non-null string. This tells a found
    // screen without a class name apart from no screen at all.
    EXPECT_EQ(base._classNameForFragmentByScreenName(QStringLiteral("Home")), QStringLiteral(""));
    EXPECT_FALSE(base._classNameForFragmentByScreenName(QStringLiteral("Home")).isNull());
}
