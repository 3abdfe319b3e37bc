/*
 * Checks the default plug-ins shipped as archives in the resource folder. One test rebuilds each
 * archive from its source folder with the deterministic zip writer and compares the bytes. A
 * second does the same starting from a relative source path. A third lets a controller install the
 * archives into an empty temporary user folder, then checks each plug-in's kind folder, name and
 * stored version. The last parses each source bundle's main script for the hooks that its kind
 * folder requires.
 */
#include "PlinthDeterministicZip.h"
#include "PlinthResourceDir.h"
#include "QBTPluginController.h"
#include "ZWPlatformFolders.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// This folder holds the shipped .zip archives and, under src/, the folder each archive is built
// from.
const QString kArchives = QStringLiteral(PLINTH_RESOURCE_DIR "/plugins");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing archive shows up as a byte
    // mismatch.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each shipped archive is the archive tool's output for its source folder (PLINTH_UPDATE_GOLDEN=1 makes
// them again).
TEST(DefaultPlugins, ArchivesAreBuiltFromTheirSources)
{
    const std::unique_ptr<QTemporaryDir> scratch = ZWPlatformFolders::makeTemporaryFolder();
    for (const QBTDefaultPluginEntry& entry : QBTPluginController::defaultPlugins()) {
        SCOPED_TRACE(entry.bundleFileName.toStdString());
        const QString source = kArchives + QStringLiteral("/src/") + entry.bundleFileName;
        const QString shipped = kArchives + QLatin1Char('/') + entry.bundleFileName + QStringLiteral(".zip");
        const QString rebuilt = scratch->filePath(entry.bundleFileName + QStringLiteral(".zip"));
        QString error;
        ASSERT_TRUE(PlinthWriteDeterministicZip(source, rebuilt, &error, true)) << error.toStdString();
        // With the variable set to 1, the fresh archive replaces the shipped one before the
        // comparison, so the check then passes. Without it, a mismatch means the shipped archive
        // no longer matches what its sources produce.
        if (qEnvironmentVariableIntValue("PLINTH_UPDATE_GOLDEN") == 1) {
            QFile::remove(shipped);
            ASSERT_TRUE(QFile::copy(rebuilt, shipped));
        }
        EXPECT_EQ(readFile(rebuilt), readFile(shipped)) << "run the test with PLINTH_UPDATE_GOLDEN=1 to make the archives again";
    }
}

// The archive tool takes a folder given relative to the working folder as the folder it names.
TEST(DefaultPlugins, TheArchiveToolTakesARelativeFolder)
{
    const std::unique_ptr<QTemporaryDir> scratch = ZWPlatformFolders::makeTemporaryFolder();
    const QString shipped = kArchives + QStringLiteral("/Vignette.plugin.zip");
    const QString rebuilt = scratch->filePath(QStringLiteral("Vignette.plugin.zip"));
    const QString working = QDir::currentPath();
    // The working folder is switched so that the relative source path resolves under the archives
    // folder. It is restored before the first assertion, so a failure cannot leave the process in
    // the wrong folder.
    ASSERT_TRUE(QDir::setCurrent(kArchives));
    QString error;
    const bool written = PlinthWriteDeterministicZip(QStringLiteral("src/Vignette.plugin"), rebuilt, &error, true);
    QDir::setCurrent(working);
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(readFile(rebuilt), readFile(shipped));
    // Once writing succeeds, no file named after the output plus '.part' may remain beside it.
    EXPECT_FALSE(QFile::exists(rebuilt + QStringLiteral(".part")));
}

// A first start installs every default plug-in from its archive, each of its row's kind, with its version.
TEST(DefaultPlugins, EveryArchiveInstallsAndLoadsAsItsKind)
{
    const std::unique_ptr<QTemporaryDir> root = ZWPlatformFolders::makeTemporaryFolder();
    QBTPluginFolders folders;
    folders.userRoot = root->filePath(QStringLiteral("Gorvane Zavira"));
    // The temporary user folder is the only root, and the archive path points at the shipped
    // defaults. Building the controller below therefore performs the first-start install into that
    // empty folder.
    folders.roots = {folders.userRoot};
    QBTPluginController::Services services;
    services.defaultPluginArchivesPath = kArchives;
    const QBTPluginController controller(folders, services);

    QStringList identifiers;
    for (const QBTDefaultPluginEntry& entry : QBTPluginController::defaultPlugins()) {
        SCOPED_TRACE(entry.bundleFileName.toStdString());
        const QString path = folders.userRoot + QLatin1Char('/') + entry.kindFolder + QLatin1Char('/') + entry.bundleFileName;
        QBTScriptedPluginPtr loaded;
        // The expected path lies under the entry's kind folder. Every kind's list is scanned so
        // the test learns which kind actually loaded that bundle, and can compare that kind's
        // folder name.
        for (const QBTPluginKindInfo& info : QBTPluginKinds()) {
            for (const QBTScriptedPluginPtr& plugin : controller.pluginsOfKind(info.kind)) {
                if (plugin->bundle()->bundlePath() == path) {
                    EXPECT_EQ(info.folderName, entry.kindFolder);
                    loaded = plugin;
                }
            }
        }
        ASSERT_TRUE(loaded);
        // The plug-in name plus '.plugin' must give back the bundle file name.
        EXPECT_EQ(loaded->pluginName() + QStringLiteral(".plugin"), entry.bundleFileName);
        // The installed version of each default is read from user defaults, under a key the
        // controller derives from the bundle file name.
        EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->integerForKey(QBTPluginController::defaultPluginVersionKey(entry.bundleFileName)),
                  entry.version);
        identifiers << loaded->packageIdentifier();
    }
    // Duplicates are dropped first, so 11 is the number of distinct package identifiers across all
    // entries.
    identifiers.removeDuplicates();
    EXPECT_EQ(identifiers.size(), 11);
    // A plug-in can also be looked up by name; 'Interval Timer' must carry the non-visual element
    // type id.
    EXPECT_EQ(controller.clipPluginNamed(QStringLiteral("Interval Timer"))->pluginTypeId(),
              QStringLiteral("com.tavrin.zavira.element.nonvisual"));
}

// The defaults define the hooks their kinds call.
TEST(DefaultPlugins, DefineTheHooksOfTheirKinds)
{
    // Maps each kind folder to the top-level assignments its main script must define. A kind
    // folder missing from this map gets an empty list from value(), so its plug-ins are only
    // checked to parse.
    const QMap<QString, QStringList> hooksOfKind{
        {QStringLiteral("Element Plugins"), {QStringLiteral("this.describePlugin"), QStringLiteral("this.renderIcon"),
                                             QStringLiteral("this.inspectorUIDefinition"), QStringLiteral("this.persist")}},
        {QStringLiteral("Image Effect Plugins"), {QStringLiteral("this.renderEditingCanvasPreview"), QStringLiteral("this.writeIOSCodeForImageFilter")}},
        {QStringLiteral("Shape Painter Plugins"), {QStringLiteral("this.renderEditingCanvasPreview"), QStringLiteral("this.writeIOSDrawRectMethod"),
                                                   QStringLiteral("this.writeAndroidOnDrawMethod")}},
        {QStringLiteral("Service Plugins"), {QStringLiteral("this.describePlugin"), QStringLiteral("this.renderIcon"),
                                             QStringLiteral("this.writeIOSCodeForAppDelegateMethod")}},
        {QStringLiteral("Web Service Plugins"), {QStringLiteral("this.describePlugin"), QStringLiteral("this.readDataSheetFromServiceAsync"),
                                                 QStringLiteral("this.writeIOSCodeForDataSheetLoad")}},
    };
    for (const QBTDefaultPluginEntry& entry : QBTPluginController::defaultPlugins()) {
        SCOPED_TRACE(entry.bundleFileName.toStdString());
        ZWError error;
        // The source folder is parsed, not the archive. When nothing is returned, error carries
        // the reason.
        const auto objects = QBTScriptedPlugin::parseMainScriptForPluginAtURL(
            QUrl::fromLocalFile(kArchives + QStringLiteral("/src/") + entry.bundleFileName), &error);
        ASSERT_TRUE(objects) << error.description.toStdString();
        for (const QString& hook : hooksOfKind.value(entry.kindFolder)) {
            QString type, body;
            EXPECT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*objects, &type, &body, hook)) << hook.toStdString();
        }
    }
    ZWError error;
    const auto gauge = QBTScriptedPlugin::parseMainScriptForPluginAtURL(QUrl::fromLocalFile(kArchives + QStringLiteral("/src/Dial Gauge.plugin")), &error);
    ASSERT_TRUE(gauge);
    QString type, body;
    // The Dial Gauge inspector definition must offer both a screen picker and a data slot picker.
    // This is checked as text in the hook's body.
    ASSERT_TRUE(ZWJSTopLevelObjectParser::inParsedObjectBodies(*gauge, &type, &body, QStringLiteral("this.inspectorUIDefinition")));
    EXPECT_TRUE(body.contains(QStringLiteral("'screen-picker'")));
    EXPECT_TRUE(body.contains(QStringLiteral("'dataslot-picker'")));
}

} // namespace
