/*
 * Checks that a scripted service block built from the fixture plug-in answers the export run's iOS
 * and Android writer interfaces, and that its Android class writer calls the plug-in's build hooks
 * in a fixed order. The fixture's join() loads the plug-in, makes a node and adds it to the
 * document's app patch. It can first hand the plug-in a map of switches as script data.
 * takeCalls() reads and empties the app.serviceCalls list that the plug-in script fills, so each
 * test calls it once before the step under test to drop earlier records. Writers must be
 * registered in SetUp before any QBTExportWriterFor lookup.
 */
#include "PlinthTestSupport.h"
#include "QBTAndroidExportHooks.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTIOSExportHooks.h"
#include "QBTInteractionNeighbours.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedServiceBaseNodeExport.h"
#include "QBTScriptedServiceNode.h"
#include "ZWJSValue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class ScriptedServiceExportTest : public testing::Test {
protected:
    // Every QBTExportWriterFor lookup below depends on the writers being registered first, so this
    // runs before each test.
    void SetUp() override { QBTExportRegisterWriters(); }

    // The switches reach the plug-in as script data under the key "switches"; with the empty
    // default the script data is left as the plug-in made it.
    QBTScriptedServiceNodePtr join(const QVariantMap& switches = {})
    {
        const QBTScriptedPluginPtr plugin =
            QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(PlinthFixturePath(QStringLiteral("plugins/Test Service.plugin"))));
        // EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
        // that return void.
        EXPECT_TRUE(plugin);
        auto node = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Push"), plugin);
        // Only a non-empty map replaces the script data, so the default case exercises the
        // plug-in's own behaviour.
        if (!switches.isEmpty())
            node->pluginInstance()->setScriptData(QVariantMap{{QStringLiteral("switches"), switches}});
        document.appPatch()->addNode(node);
        return node;
    }

    // The hooks the script saw since the last call, in order.
    QStringList takeCalls()
    {
        // The script returns the recorded hook names joined by commas and resets the list in the
        // same evaluation, so each record is reported once.
        const ZWJSValuePtr value = document.appPatch()->executeScript(
            QStringLiteral("(function(){ var c = app.serviceCalls || []; app.serviceCalls = []; return c.join(','); })()"));
        const QString text = value ? value->stringValue() : QString();
        // Splitting an empty QString gives one empty element, so the empty case is handled first;
        // "a,b" becomes {"a","b"} and "" becomes an empty list.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
    }

    // A fresh document per test, so nodes and script state do not carry over between tests.
    QBTDocument document;
};

// The nine Android build hooks in the order the class writer is expected to call them; the cases
// below compare against this list as a whole, so order matters.
const QStringList kBuildDeclarationHooks{
    QStringLiteral("writeAndroidProjectGradleTemplate"),   QStringLiteral("writeAndroidAppModuleGradleTemplate"),
    QStringLiteral("getAndroidGradleProperties"),          QStringLiteral("getAndroidGradleModuleDependencies"),
    QStringLiteral("getAndroidGradleProjectDependencies"), QStringLiteral("getAndroidGradleProjectRepositories"),
    QStringLiteral("getAndroidManifestPermissions"),       QStringLiteral("getAndroidManifestFeatures"),
    QStringLiteral("writeAndroidManifestCustomApplicationElements"),
};

// The iOS and Android interfaces are all looked up against the same Android exporter, and each
// lookup is expected to succeed.
TEST_F(ScriptedServiceExportTest, TheBlockAnswersTheExportRunsInterfaces)
{
    auto node = join();
    QBTAppExporter_AndroidZavira exporter;
    EXPECT_TRUE(QBTExportWriterFor<QBTIOSServiceExportHooks>(*node, &exporter));
    EXPECT_TRUE(QBTExportWriterFor<QBTIOSClassesWriting>(*node, &exporter));
    EXPECT_TRUE(QBTExportWriterFor<QBTIOSModuleImporting>(*node, &exporter));
    EXPECT_TRUE(QBTExportWriterFor<QBTIOSPluginLibraries>(*node, &exporter));
    EXPECT_TRUE(QBTExportWriterFor<QBTIOSFragmentActionWriting>(*node, &exporter));
    EXPECT_TRUE(QBTExportWriterFor<QBTAndroidLibraryDependent>(*node, &exporter));
    EXPECT_TRUE(QBTExportWriterFor<QBTAndroidFragmentActionWriting>(*node, &exporter));
    const auto delegate = QBTExportWriterFor<QBTIOSAppDelegateParticipant>(*node, &exporter);
    ASSERT_TRUE(delegate);
    // The expected text is what the fixture plug-in's script returns for this app-delegate method.
    EXPECT_EQ(delegate->writeIOSCodeForAppDelegateMethod(QStringLiteral("didFinishLaunchingWithOptions"), &exporter),
              QStringLiteral("NSLog(@\"test service started\");\n"));
    EXPECT_EQ(delegate->getIOSAppDelegateProtocolsWithExporter(&exporter), QStringList{QStringLiteral("UNUserNotificationCenterDelegate")});
    const auto application = QBTExportWriterFor<QBTAndroidApplicationParticipant>(*node, &exporter);
    ASSERT_TRUE(application);
    EXPECT_EQ(application->writeAndroidCodeForApplicationMethod(QStringLiteral("onCreate"), exporter),
              QStringLiteral("Log.d(\"TestService\", \"started\");\n"));
    const auto libraries = QBTExportWriterFor<QBTIOSPluginLibraries>(*node, &exporter);
    // canonicalPath resolves relative parts and links on both sides, so a bundle path spelled
    // differently from the fixture path still compares equal.
    EXPECT_EQ(QDir(libraries->iosPluginBundlePath()).canonicalPath(),
              QDir(PlinthFixturePath(QStringLiteral("plugins/Test Service.plugin"))).canonicalPath());
}

TEST_F(ScriptedServiceExportTest, AndroidBuildDeclarationsAreRegisteredInOrderWithOrWithoutTheClassWriter)
{
    struct Case {
        const char* what;
        QVariantMap switches;
        QStringList expectedCalls;
    };
    const QVariantMap customTemplate{{QStringLiteral("returns"), QStringLiteral("// the plug-in's project build script\n")}};
    // The first case keeps the default switches, so writeAndroidClasses is recorded first and then
    // the nine hooks. The second marks writeAndroidClasses "absent" and gives a template, so only
    // the nine hooks are recorded.
    const Case cases[] = {
        {"with writeAndroidClasses", {}, QStringList{QStringLiteral("writeAndroidClasses")} + kBuildDeclarationHooks},
        {"without writeAndroidClasses",
         {{QStringLiteral("writeAndroidClasses"), QStringLiteral("absent")}, {QStringLiteral("writeAndroidProjectGradleTemplate"), customTemplate}},
         kBuildDeclarationHooks},
    };
    for (const Case& c : cases) {
        // Each case adds a new node to the same document, so the second iteration runs with two
        // nodes in the patch.
        auto node = join(c.switches);
        QBTAppExporter_AndroidZavira exporter;
        const auto application = QBTExportWriterFor<QBTAndroidApplicationParticipant>(*node, &exporter);
        ASSERT_TRUE(application) << c.what;
        // Drops the records left by join, so only calls made by writeAndroidClassesWithExporter
        // are compared.
        takeCalls();
        application->writeAndroidClassesWithExporter(exporter);
        EXPECT_EQ(takeCalls(), c.expectedCalls) << c.what;
        // The dependency is expected whether or not the class writer exists.
        EXPECT_TRUE(exporter.gradleCompileDependencies().count(QStringLiteral("'org.example:testservice:1.0'"))) << c.what;
        // With no switches the template override stays a null QString; only the second case sets
        // it to the plug-in's text.
        EXPECT_EQ(exporter.overrideAndroidProjectGradleScriptTemplate(),
                  c.switches.isEmpty() ? QString() : QStringLiteral("// the plug-in's project build script\n"))
            << c.what << ": an empty template replaces nothing";
    }
}

// The iOS exporter, noting which project object each source file was written for.
class NotingIOSExporter : public QBTAppExporter_iOS7 {
public:
    // Records the project object for each file name before forwarding to the iOS exporter, so the
    // file is still written; a second write of the same name replaces the hash entry.
    void writeSourceCode(const QString& text, const QString& fileName, const ZWObject* projectObject) override
    {
        writtenFor.insert(fileName, projectObject);
        QBTAppExporter_iOS7::writeSourceCode(text, fileName, projectObject);
    }
    QHash<QString, const ZWObject*> writtenFor;
};

// The script's class writer writes its files through the "<AppExporter>" object it is handed: they land
// in the export's sources, written for the block.
TEST_F(ScriptedServiceExportTest, TheScriptsClassWriterWritesThroughTheExporterObject)
{
    // The "writesSource" switch gives the file name and text the script's class writer should
    // write through the exporter object.
    const QString code = QStringLiteral("@interface TestServiceHelper : NSObject\n@end\n");
    auto node = join({{QStringLiteral("writeIOSClasses"),
                       QVariantMap{{QStringLiteral("writesSource"),
                                    QVariantList{QStringLiteral("TestServiceHelper.h"), code}}}}});
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    NotingIOSExporter exporter;
    // Sources go to a temporary directory that is removed when the test ends, so the written file
    // can be read back without leaving anything behind.
    exporter.setSourcesPath(sources.path());
    const auto classes = QBTExportWriterFor<QBTIOSClassesWriting>(*node, &exporter);
    ASSERT_TRUE(classes);
    takeCalls();
    classes->writeIOSClassesWithExporter(&exporter);
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("writeIOSClasses")});
    QFile written(sources.filePath(QStringLiteral("TestServiceHelper.h")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), code);
    // The file must be recorded as written for the block node itself, compared by pointer.
    EXPECT_EQ(exporter.writtenFor.value(QStringLiteral("TestServiceHelper.h")), node.get());
}

} // namespace
