/*
 * Checks that a scripted service plug-in's iOS app delegate contributions reach the exported
 * sources. The script data passes a switches map that marks three app delegate hooks "absent" and
 * gives the imports hook a single Foundation import to return. After export, the app delegate
 * header is searched for that import and the plug-in's property, the implementation for its launch
 * log placed after didFinishLaunchingWithOptions, and the implementation is then compiled with the
 * sources folder on the quote include path. Finally every exported plist is searched for the
 * plug-in's usage description.
 */
#include "IOSExportTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTExportRegistration.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedServiceNode.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using IOSServiceExport = IOSExportTest;

// A project with a block of the test service plug-in: the app delegate imports what the plug-in names,
// declares its property, runs its launch code and still compiles; the Info.plist carries its entry.
TEST_F(IOSServiceExport, TheServicePluginsAppDelegateCodeCompiles)
{
    // Export writers are registered before the project is built and exported.
    QBTExportRegisterWriters();
    ExportTestProject project;
    auto home = project.addScreen(QStringLiteral("Home"));
    project.root->primeInput()->connectToOutput(home->primeOutput());
    const QBTScriptedPluginPtr plugin =
        QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(PlinthFixturePath(QStringLiteral("plugins/Test Service.plugin"))));
    ASSERT_TRUE(plugin);
    auto service = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Push"), plugin);
    const QVariantMap absent{{QStringLiteral("getIOSCustomAppDelegateMethodDeclarations"), QStringLiteral("absent")},
                             {QStringLiteral("getIOSAppDelegateProtocols"), QStringLiteral("absent")},
                             {QStringLiteral("writeIOSCustomAppDelegateImplementationCode"), QStringLiteral("absent")},
                             {QStringLiteral("getIOSAppDelegateImports"),
                              QVariantMap{{QStringLiteral("returns"), QVariantList{QStringLiteral("<Foundation/Foundation.h>")}}}}};
    service->pluginInstance()->setScriptData(QVariantMap{{QStringLiteral("switches"), absent}});
    project.add(service);

    QTemporaryDir folder;
    QBTAppExporter_iOS7 exporter;
    ZWError error;
    ASSERT_TRUE(exporter.writeAppPatch(*project.graph, folder.path(), {}, false, {}, &error)) << error.description.toStdString();
    // Sources are written into a folder named after the default app display name.
    const QString sources = folder.filePath(QStringLiteral("Zebra Shop"));
    const QString header = QString::fromUtf8(readAll(sources + QStringLiteral("/ZEBAppDelegate.h")));
    const QString implementation = QString::fromUtf8(readAll(sources + QStringLiteral("/ZEBAppDelegate.m")));
    EXPECT_TRUE(header.contains(QStringLiteral("#import <Foundation/Foundation.h>\n"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("@property (nonatomic) int testServiceCount;")));
    const qsizetype launch = implementation.indexOf(QStringLiteral("didFinishLaunchingWithOptions"));
    ASSERT_GE(launch, 0);
    // The plug-in's launch code must appear after the launch method name, not merely somewhere in
    // the file.
    EXPECT_GT(implementation.indexOf(QStringLiteral("NSLog(@\"test service started\");")), launch) << implementation.toStdString();
    const QStringList includes = {QStringLiteral("-iquote"), sources};
    EXPECT_TRUE(PlinthObjectiveCCompiles(implementation, includes));

    QString plists;
    // Every plist under the export folder is concatenated, so the expected entry may sit in any of
    // them.
    for (QDirIterator it(folder.path(), {QStringLiteral("*.plist")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        plists += QString::fromUtf8(readAll(it.next()));
    // The plug-in's entry replaces the default one of the same key.
    EXPECT_TRUE(plists.contains(QRegularExpression(QStringLiteral("<key>NSCameraUsageDescription</key>\\s*<string>Scans codes</string>"))))
        << plists.toStdString();
    project.graph->deleteNode(service);
}

} // namespace
