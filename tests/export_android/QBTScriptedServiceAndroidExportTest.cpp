/*
 * Checks that exporting a graph with a scripted service node built from the fixture "Test Service"
 * plug-in carries the plug-in's contributions into the Android project: Java code in the
 * Application class, entries in the manifest and a dependency in build.gradle. The document is
 * attached before any node is added and the export is run once. Beyond text matching, the
 * generated Java is compiled and the manifest is packaged with aapt, so real tools check the
 * output. Node and document are detached at the end.
 */
#include "AndroidExportTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTDocument.h"
#include "QBTExportRegistration.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedServiceNode.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A project with a block of the test service plug-in: the Application class carries the plug-in's
// import, field, method and onCreate line, the manifest its permission and the build its dependency.
TEST(AndroidExportService, TheServicePluginsCodeAndDeclarationsReachTheProject)
{
    AndroidExportFixture fixture;
    QBTExportRegisterWriters();
    // The script runs in a graph that has a document.
    QBTDocument document;
    fixture.graph->setDocument(&document);
    fixture.addScreen(QStringLiteral("Start"));
    const QBTScriptedPluginPtr plugin =
        QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(PlinthFixturePath(QStringLiteral("plugins/Test Service.plugin"))));
    ASSERT_TRUE(plugin);
    auto service = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Push"), plugin);
    // The script data is set before the node joins the graph, so this switch is in place when the
    // export runs; what "absent" means is decided by the fixture plug-in's script.
    service->pluginInstance()->setScriptData(QVariantMap{
        {QStringLiteral("switches"), QVariantMap{{QStringLiteral("getAndroidApplicationInterfaces"), QStringLiteral("absent")}}}});
    fixture.graph->addNode(service);
    ASSERT_TRUE(fixture.run());

    const QString application = fixture.text(fixture.javaFolder() + "MyAppApplication.java");
    EXPECT_TRUE(application.contains("import android.util.Log;\n")) << application.toStdString();
    EXPECT_TRUE(application.contains("private int testServiceCount;"));
    EXPECT_TRUE(application.contains("public int testServiceCount() { return testServiceCount; }"));
    const qsizetype onCreate = application.indexOf("void onCreate()");
    ASSERT_GE(onCreate, 0);
    // Comparing offsets checks that the log call lands after the onCreate signature, not just
    // anywhere in the class.
    EXPECT_GT(application.indexOf("Log.d(\"TestService\", \"started\");"), onCreate);
    QTemporaryDir work;
    // Compiling catches broken syntax around the inserted field, method and import that the
    // substring checks above cannot see.
    EXPECT_TRUE(PlinthJavaCompiles(work.path(), fixture.javaSources()));

    const QString manifest = fixture.text("app/src/main/AndroidManifest.xml");
    EXPECT_TRUE(manifest.contains("android.permission.INTERNET"));
    EXPECT_TRUE(manifest.contains("android.hardware.camera"));
    const QString apk = work.filePath(QStringLiteral("app.apk"));
    // aapt packages the generated manifest against the project's res folder plus stub resources;
    // the permissions dump below then confirms that aapt actually parsed the permission.
    ASSERT_TRUE(PlinthAaptPackages(fixture.manifestForAapt(work.path()),
                                   {fixture.projectPath + QStringLiteral("/app/src/main/res"), PlinthStubPath("android-res")},
                                   {}, apk));
    const PlinthToolRun permissions = PlinthRunTool(QStringLiteral("aapt"), {"dump", "permissions", apk});
    EXPECT_TRUE(QString::fromUtf8(permissions.output).contains("android.permission.INTERNET"))
        << permissions.output.toStdString();
    EXPECT_TRUE(fixture.text("app/build.gradle").contains("org.example:testservice:1.0"));
    // document is declared after fixture, so it is destroyed first; clearing the graph's pointer
    // here keeps the graph from holding a dangling document.
    fixture.graph->deleteNode(service);
    fixture.graph->setDocument(nullptr);
}

} // namespace
