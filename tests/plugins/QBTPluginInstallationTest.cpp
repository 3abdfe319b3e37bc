/*
 * Covers the ways the controller puts bundles into a user root. It installs default plug-ins from
 * zip archives at start-up and copies opened plug-ins into the kind folder their type id selects.
 * The copy is retried with granted rights when the root lies outside the home folder, and stale
 * half-finished install folders are cleaned up. FakePrivilegedCopier answers rights requests from
 * a scripted list and runs the privileged tools as ordinary processes, recording both. The fixture
 * clears stored default-plug-in versions and uses a root under the real home folder, which it
 * removes afterwards, together with any fault hook a test set on the bundle copy.
 */
#include "PluginTestBundles.h"
#include "PlinthTestZip.h"
#include "QBTPluginBundleCopy.h"
#include "QBTPluginController.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kElement = QStringLiteral("com.tavrin.zavira.element");

// Answers the rights as told (a list, one answer per request) and runs the tools as plain processes.
class FakePrivilegedCopier : public QBTPrivilegedCopier {
public:
    // Consumed from the front, one per request; once empty, every further request is granted.
    QList<Rights> answers;
    // Each prompt shown, so a test can count requests and check the text.
    QStringList prompts;
    // Only the file name of each tool run with rights, in call order.
    QStringList tools;
    // The reason is built from the plain copy's failure, so a failed request can be traced back to
    // that failure through the underlying error.
    Rights requestRights(const QString& prompt, const QString& plainCopyFailure, QString* reason) override
    {
        prompts << prompt;
        if (reason)
            *reason = QStringLiteral("no rights here: ") + plainCopyFailure;
        return answers.isEmpty() ? Rights::Granted : answers.takeFirst();
    }
    bool runWithRights(const QString& tool, const QStringList& arguments) override
    {
        tools << QFileInfo(tool).fileName();
        // Success is an exit code of zero; a tool that cannot be started does not count as
        // success.
        return QProcess::execute(tool, arguments) == 0;
    }
};

class PluginInstallationTest : public testing::Test {
protected:
    PluginInstallationTest()
    {
        // The stored versions live in shared user defaults, so they are cleared first; otherwise
        // one test's install would stop the next from reinstalling.
        for (const QBTDefaultPluginEntry& entry : QBTPluginController::defaultPlugins())
            ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QBTPluginController::defaultPluginVersionKey(entry.bundleFileName));
        m_folders.builtInPluginsPath = m_root->path() + QStringLiteral("/PlugIns");
        m_services.defaultPluginArchivesPath = m_root->path() + QStringLiteral("/archives");
        // The controller reaches the fake through this shared pointer, and the tests read the same
        // instance's recorded prompts and tools.
        m_services.privilegedCopier = m_copier;
        // The default root lies under the home folder, where copies need no rights.
        useUserRoot(m_homeRoot);
    }
    ~PluginInstallationTest() override
    {
        // The root is under the real home folder rather than a temporary one, so it has to be
        // removed by hand.
        QDir(m_homeRoot).removeRecursively();
        // The fault hook is global to the bundle copy, so it is reset here to keep it from
        // reaching later tests.
        QBTPluginBundleCopy::setFaultHookForTesting({});
    }
    void useUserRoot(const QString& root)
    {
        m_folders.userRoot = root;
        // The user root becomes the only root, so no machine root is scanned or installed into.
        m_folders.roots = {root};
    }
    std::unique_ptr<QBTPluginController> make() { return std::make_unique<QBTPluginController>(m_folders, m_services); }
    QBTScriptedPluginPtr source(const QString& name, const QString& identifier, const QString& typeId,
                                const QByteArray& script = "this.a = 1;")
    {
        const QString path = PluginTestWriteBundle(m_root->path() + QStringLiteral("/sources"), name,
                                                   {PluginTestInfo(identifier, typeId), script, {}});
        // Installation takes plug-ins opened where they are, whatever their kind.
        auto plugin = std::make_shared<QBTScriptedPlugin>();
        // Opened where it was written and not registered with any controller; install is what
        // copies it into a root.
        plugin->initWithURL(QUrl::fromLocalFile(path));
        return plugin;
    }
    // A zip of a bundle with that name, as the default archives hold.
    void writeDefaultArchive(const QString& bundleName, const QString& typeId, int marker, const QList<PlinthZipEntry>& extra = {})
    {
        // The marker sets both the package id and the main script's content, so a test can tell
        // which archive a loaded bundle came from.
        QVariantMap info = PluginTestInfo(QStringLiteral("org.default.") + QString::number(marker), typeId);
        QList<PlinthZipEntry> entries{
            {bundleName + QStringLiteral("/"), {}},
            {bundleName + QStringLiteral("/Contents/"), {}},
            {bundleName + QStringLiteral("/Contents/Info.plist"), ZWPropertyList::dataFromPropertyList(info, ZWPropertyListFormat::XML)},
            {bundleName + QStringLiteral("/Contents/Executables/"), {}},
            {bundleName + QStringLiteral("/Contents/Executables/Main.js"), "this.marker = " + QByteArray::number(marker) + ";"},
        };
        // Extra entries go after the bundle's own, which lets a test add a path that leads out of
        // the bundle.
        entries << extra;
        QDir().mkpath(m_services.defaultPluginArchivesPath);
        ASSERT_TRUE(PlinthWriteZip(m_services.defaultPluginArchivesPath + QLatin1Char('/') + bundleName + QStringLiteral(".zip"), entries));
    }

    const QString m_homeRoot = ZWPlatformFolders::homePath() + QStringLiteral("/.local/share/Plinthwork/Gorvane Zavira");
    std::unique_ptr<QTemporaryDir> m_root = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("install"));
    std::shared_ptr<FakePrivilegedCopier> m_copier = std::make_shared<FakePrivilegedCopier>();
    QBTPluginFolders m_folders;
    QBTPluginController::Services m_services;
};

TEST_F(PluginInstallationTest, DefaultPluginsAreInstalledWhenMissingOrOlder)
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    writeDefaultArchive(QStringLiteral("Dial Gauge.plugin"), kElement, 1);
    // The extra entry climbs out of the bundle folder, so the whole archive is refused and nothing
    // of it is unpacked.
    writeDefaultArchive(QStringLiteral("Vignette.plugin"), QStringLiteral("com.tavrin.zavira.imageeffect"), 2,
                        {{QStringLiteral("Vignette.plugin/../escaped.txt"), "x"}});
    const QString gauge = m_folders.userRoot + QStringLiteral("/Element Plugins/Dial Gauge.plugin");
    {
        ZWLogCapture log;
        const std::unique_ptr<QBTPluginController> controller = make();
        EXPECT_TRUE(log.contains(QStringLiteral("...installing default plugin 'Dial Gauge.plugin'...")));
        // No archive was written for this default entry, so it is logged as missing and skipped.
        EXPECT_TRUE(log.contains(QStringLiteral("** default plugin archive is missing: ") + m_services.defaultPluginArchivesPath +
                                 QStringLiteral("/Star Rating.plugin.zip")));
        EXPECT_EQ(PluginTestIdentifiers(controller->clipPlugins()), QStringList{QStringLiteral("org.default.1")});
        // An archive with an entry leading out is not unpacked at all.
        EXPECT_TRUE(controller->pluginsOfKind(QBTPluginKind::ImageEffect).isEmpty());
    }
    // A version is stored only for the default that was unpacked; the refused and the missing ones
    // leave no key.
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("standardPluginInstalledVersion::Dial Gauge.plugin")), 7);
    EXPECT_FALSE(defaults->objectForKey(QStringLiteral("standardPluginInstalledVersion::Vignette.plugin")).isValid());
    EXPECT_FALSE(defaults->objectForKey(QStringLiteral("standardPluginInstalledVersion::Star Rating.plugin")).isValid());
    EXPECT_FALSE(QFileInfo::exists(m_folders.userRoot + QStringLiteral("/Image Effect Plugins/Vignette.plugin")));
    EXPECT_FALSE(QFileInfo::exists(m_folders.userRoot + QStringLiteral("/Image Effect Plugins/escaped.txt")));

    // Current and present: the user's changes stay.
    QFile main(gauge + QStringLiteral("/Contents/Executables/Main.js"));
    ASSERT_TRUE(main.open(QIODevice::WriteOnly | QIODevice::Truncate));
    main.write("this.changed = 1;");
    main.close();
    // The temporary controller is destroyed at once; only its start-up install step matters here.
    make();
    ASSERT_TRUE(main.open(QIODevice::ReadOnly));
    // The version is stored and the bundle is present, so start-up does not overwrite the user's
    // edited script.
    EXPECT_EQ(main.readAll(), QByteArray("this.changed = 1;"));
    main.close();

    // Deleted: installed again, its version stored again.
    defaults->removeObjectForKey(QStringLiteral("standardPluginInstalledVersion::Dial Gauge.plugin"));
    ASSERT_TRUE(QDir(gauge).removeRecursively());
    make();
    ASSERT_TRUE(main.open(QIODevice::ReadOnly));
    EXPECT_EQ(main.readAll(), QByteArray("this.marker = 1;"));
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("standardPluginInstalledVersion::Dial Gauge.plugin")), 7);
}

TEST_F(PluginInstallationTest, InstallsByKindAndReportsUnknownTypes)
{
    const std::unique_ptr<QBTPluginController> controller = make();
    // Three sources: a non-visual element, an unknown type and a web service.
    const QList<QBTScriptedPluginPtr> given{
        source(QStringLiteral("Timer.plugin"), QStringLiteral("org.a.timer"), QStringLiteral("com.tavrin.zavira.element.nonvisual")),
        source(QStringLiteral("Odd.plugin"), QStringLiteral("org.a.odd"), QStringLiteral("com.example.unknown")),
        source(QStringLiteral("Feed.plugin"), QStringLiteral("org.a.feed"), QStringLiteral("exchange.spx.plugin.webservice")),
    };
    // Links inside a bundle are not copied.
    const QString timerSource = given[0]->bundle()->bundlePath();
    // A link inside the source bundle that points at the test root.
    ASSERT_TRUE(QFile::link(m_root->path(), timerSource + QStringLiteral("/Contents/Resources/elsewhere")));
    ZWError error;
    ZWLogCapture log;
    // An unknown type does not stop the rest: the other two are installed and the error reports
    // the skipped one.
    const auto installed = controller->installPluginsIntoAppSupportDir(given, &error);
    ASSERT_TRUE(installed);
    // The returned list keeps the order given, minus the skipped plug-in.
    EXPECT_EQ(PluginTestIdentifiers(*installed), (QStringList{QStringLiteral("org.a.timer"), QStringLiteral("org.a.feed")}));
    EXPECT_EQ(error.domain, QStringLiteral("QBTPluginDomain"));
    EXPECT_EQ(error.code, 71);
    EXPECT_EQ(error.description, QStringLiteral("Plugin's internal type is not recognized by this application."));
    EXPECT_TRUE(log.contains(QStringLiteral("installed 2 plugins (from 3 paths)")));
    // The non-visual id installs into the element kind folder.
    EXPECT_EQ(installed->at(0)->bundle()->bundlePath(), m_folders.userRoot + QStringLiteral("/Element Plugins/Timer.plugin"));
    EXPECT_EQ(installed->at(1)->bundle()->bundlePath(), m_folders.userRoot + QStringLiteral("/Web Service Plugins/Feed.plugin"));
    // The clip list gains only the timer; the feed goes to the web service kind.
    EXPECT_EQ(controller->clipPlugins(), QList<QBTScriptedPluginPtr>{installed->at(0)});
    // The root is under the home folder, so no rights were requested.
    EXPECT_TRUE(m_copier->prompts.isEmpty());
    EXPECT_FALSE(QFileInfo(m_folders.userRoot + QStringLiteral("/Element Plugins/Timer.plugin/Contents/Resources/elsewhere")).exists());
    EXPECT_TRUE(log.contains(QStringLiteral("** plugin copy: 'Contents/Resources/elsewhere' is a link or a special file, not copied")));
}

TEST_F(PluginInstallationTest, NoRootOrABundleThatNoLongerLoads)
{
    const QBTScriptedPluginPtr broken = source(QStringLiteral("Broken.plugin"), QStringLiteral("org.a.broken"), kElement);
    ASSERT_TRUE(QFile::remove(broken->bundle()->bundlePath() + QStringLiteral("/Contents/Executables/Main.js")));
    const std::unique_ptr<QBTPluginController> controller = make();
    ZWError error;
    // A bundle that no longer loads is reported with error 73, but the call still returns a list,
    // here an empty one.
    const auto installed = controller->installPluginsIntoAppSupportDir({broken}, &error);
    ASSERT_TRUE(installed);
    EXPECT_TRUE(installed->isEmpty());
    EXPECT_EQ(error.code, 73);
    EXPECT_EQ(error.description, QStringLiteral("Plugin could not be recognized (org.a.broken, host com.tavrin.zavira.element)"));
    EXPECT_TRUE(controller->clipPlugins().isEmpty());

    // With no user root the call fails outright and returns no list.
    m_folders.userRoot.clear();
    const std::unique_ptr<QBTPluginController> rootless = make();
    EXPECT_FALSE(rootless->installPluginsIntoAppSupportDir({broken}, &error));
    EXPECT_EQ(error.code, 70);
    EXPECT_EQ(error.description, QStringLiteral("No destination path"));
}

TEST_F(PluginInstallationTest, SavedInPlaceCopiesNothingAndRegistersAgain)
{
    // Writes a bundle straight into the destination folder, so the registered plug-in's path
    // already is the install target.
    const QString path = PluginTestWriteBundle(m_folders.userRoot + QStringLiteral("/Element Plugins"), QStringLiteral("Gauge.plugin"),
                                               {PluginTestInfo(QStringLiteral("org.a.gauge"), kElement), QByteArray("this.a = 1;"), {}});
    const std::unique_ptr<QBTPluginController> controller = make();
    ASSERT_EQ(controller->clipPlugins().size(), 1);
    const QBTScriptedPluginPtr registered = controller->clipPlugins()[0];
    QFile::remove(path + QStringLiteral("/Contents/Executables/Main.js"));
    // Changes the script in place after registration, as a save into the same folder would.
    PluginTestWriteBundle(m_folders.userRoot + QStringLiteral("/Element Plugins"), QStringLiteral("Gauge.plugin"),
                          {PluginTestInfo(QStringLiteral("org.a.gauge"), kElement), QByteArray("this.saved = 2;"), {}});
    int copiedFiles = 0;
    // The hook is asked once for each file the bundle copy handles, so a count still at zero after
    // install shows that nothing was copied.
    QBTPluginBundleCopy::setFaultHookForTesting([&copiedFiles](const QString&) { return ++copiedFiles > 0; });
    ZWError error;
    const auto installed = controller->installPluginsIntoAppSupportDir({registered}, &error);
    ASSERT_TRUE(installed);
    ASSERT_EQ(installed->size(), 1);
    // Install reads the bundle again from its place and registers a new instance with the saved
    // script.
    EXPECT_NE(installed->at(0), registered);
    EXPECT_EQ(installed->at(0)->script(), QStringLiteral("this.saved = 2;"));
    EXPECT_EQ(controller->clipPlugins(), *installed);
    EXPECT_EQ(copiedFiles, 0);
    EXPECT_TRUE(error.isNull());
}

TEST_F(PluginInstallationTest, AFailedCopyLeavesTheOldBundle)
{
    const std::unique_ptr<QBTPluginController> controller = make();
    const QBTScriptedPluginPtr first = source(QStringLiteral("Gauge.plugin"), QStringLiteral("org.a.gauge"), kElement, "this.v = 1;");
    // The first install succeeds; a null error pointer is accepted.
    ASSERT_TRUE(controller->installPluginsIntoAppSupportDir({first}, nullptr));
    const QBTScriptedPluginPtr second = source(QStringLiteral("Gauge.plugin"), QStringLiteral("org.a.gauge"), kElement, "this.v = 2;");
    // The fault hook makes the plain copy fail partway, and the single Refused answer turns down
    // the retry with rights, giving error 2918.
    QBTPluginBundleCopy::setFaultHookForTesting([](const QString& relative) { return !relative.endsWith(QStringLiteral("Main.js")); });
    // Also consumed by the privileged retry that follows the failed plain copy.
    m_copier->answers = {QBTPrivilegedCopier::Rights::Refused};
    ZWError error;
    const auto installed = controller->installPluginsIntoAppSupportDir({second}, &error);
    ASSERT_TRUE(installed);
    EXPECT_TRUE(installed->isEmpty());
    EXPECT_EQ(error.code, 2918);
    QFile main(m_folders.userRoot + QStringLiteral("/Element Plugins/Gauge.plugin/Contents/Executables/Main.js"));
    ASSERT_TRUE(main.open(QIODevice::ReadOnly));
    EXPECT_EQ(main.readAll(), QByteArray("this.v = 1;"));
    // Nothing half-copied is left beside it.
    EXPECT_EQ(QDir(m_folders.userRoot + QStringLiteral("/Element Plugins")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Gauge.plugin")});
    // The registered instance is still the first install's, since the failed copy registered
    // nothing.
    EXPECT_EQ(controller->clipPlugins()[0]->script(), QStringLiteral("this.v = 1;"));
}

// An install killed midway leaves its hidden folder beside the bundle; the next install of that bundle
// removes it (and only folders that an install marked as its own).
TEST_F(PluginInstallationTest, AKilledInstallLeavesNothingAfterTheNextInstall)
{
    const QString kindFolder = m_folders.userRoot + QStringLiteral("/Element Plugins");
    // Both leftovers are hidden folders named after the bundle, but only this one holds the marker
    // file written below.
    const QString killed = kindFolder + QStringLiteral("/.Gauge.plugin.saving-k1ll3d");
    const QString stranger = kindFolder + QStringLiteral("/.Gauge.plugin.saving-nomark");
    ASSERT_TRUE(QDir().mkpath(killed + QStringLiteral("/Contents")));
    ASSERT_TRUE(QDir().mkpath(stranger));
    // The marker file names this machine's host name; the unmarked folder beside it has no marker
    // and stays after the install.
    for (const auto& [file, bytes] : {std::pair{killed + QStringLiteral("/.plinth-unfinished-save"),
                                                "999999999 " + QSysInfo::machineHostName().toUtf8() + "\n"},
                                      std::pair{killed + QStringLiteral("/Contents/Info.plist"), QByteArray("half")}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const std::unique_ptr<QBTPluginController> controller = make();
    const QBTScriptedPluginPtr plugin = source(QStringLiteral("Gauge.plugin"), QStringLiteral("org.a.gauge"), kElement, "this.v = 3;");
    const auto installed = controller->installPluginsIntoAppSupportDir({plugin}, nullptr);
    ASSERT_TRUE(installed);
    ASSERT_EQ(installed->size(), 1);
    EXPECT_EQ(installed->at(0)->script(), QStringLiteral("this.v = 3;"));
    QStringList left = QDir(kindFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    // Sorted because the directory order is not fixed.
    EXPECT_EQ(left, (QStringList{QStringLiteral(".Gauge.plugin.saving-nomark"), QStringLiteral("Gauge.plugin")}));
}

// Outside the home folder every copy needs administrator rights.
TEST_F(PluginInstallationTest, CopiesWithAdministratorRights)
{
    // A root outside the home folder, so each copy asks for rights first.
    useUserRoot(m_root->path() + QStringLiteral("/shared/Gorvane Zavira"));
    const std::unique_ptr<QBTPluginController> controller = make();
    const QBTScriptedPluginPtr plugin = source(QStringLiteral("Ring.plugin"), QStringLiteral("org.a.ring"), kElement);
    struct Case {
        const char* what;
        QList<QBTPrivilegedCopier::Rights> answers;
        int code;
        QString description;
        int prompts;
    };
    using Rights = QBTPrivilegedCopier::Rights;
    // Each case reuses one controller and plug-in. Only the last case succeeds, which is why the
    // tool list checked afterwards holds a single run.
    const Case cases[] = {
        {"refused", {Rights::Refused}, 2918, QStringLiteral("User did not give permission to copy plugin into place."), 1},
        {"failed", {Rights::Failed}, 72, QStringLiteral("Plugin could not be copied into shared Library folder."), 1},
        {"granted after a wrong password", {Rights::WrongPassword, Rights::Granted}, 0, QString(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_copier->answers = c.answers;
        m_copier->prompts.clear();
        ZWError error;
        const auto installed = controller->installPluginsIntoAppSupportDir({plugin}, &error);
        // Even on refusal or failure a list comes back, with that kind skipped.
        ASSERT_TRUE(installed); // the kind is skipped, the others would go on
        EXPECT_EQ(installed->size(), c.code == 0 ? 1 : 0);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.description, c.description);
        ASSERT_EQ(m_copier->prompts.size(), c.prompts);
        EXPECT_EQ(m_copier->prompts[0],
                  QStringLiteral("Plugins will be installed for all users on this computer. This requires your Mac password.\n\n"));
        if (c.code == 72) {
            // The failure from the rights request is nested under the underlying-error key, with
            // the reason built by the fake copier.
            const ZWError underlying = error.userInfo.value(kZWUnderlyingErrorKey).value<ZWError>();
            EXPECT_TRUE(underlying.description.startsWith(QStringLiteral("no rights here"))) << underlying.description.toStdString();
        }
    }
    EXPECT_EQ(PluginTestIdentifiers(controller->clipPlugins()), QStringList{QStringLiteral("org.a.ring")});
    EXPECT_TRUE(QFileInfo(m_folders.userRoot + QStringLiteral("/Element Plugins/Ring.plugin/Contents/Executables/Main.js")).isFile());
    // The tools run by the single granted case: make the folder, change ownership, copy, then
    // change ownership again.
    EXPECT_EQ(m_copier->tools, (QStringList{QStringLiteral("mkdir"), QStringLiteral("chown"), QStringLiteral("cp"), QStringLiteral("chown")}));

    // The application's own copier never gets the rights and names the plain copy's failure.
    QBTUnavailablePrivilegedCopier unavailable;
    QString reason;
    EXPECT_EQ(unavailable.requestRights(QString(), QStringLiteral("disk full"), &reason), QBTPrivilegedCopier::Rights::Failed);
    EXPECT_EQ(reason, QStringLiteral("disk full"));
}

TEST_F(PluginInstallationTest, ADestinationThatIsAFileIsRefused)
{
    const std::unique_ptr<QBTPluginController> controller = make();
    QDir().mkpath(m_folders.userRoot);
    // A plain file stands where the element kind folder should be.
    QFile file(m_folders.userRoot + QStringLiteral("/Element Plugins"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ZWError error;
    // The target is rejected as not a folder before any rights are requested.
    EXPECT_FALSE(controller->copyPathsWithAuthentication({m_root->path()}, file.fileName(), QString(), &error));
    EXPECT_EQ(error.domain, QStringLiteral("NSFileManagerAdditionsAuthorizationErrorDomain"));
    EXPECT_EQ(error.code, 2920);
    EXPECT_EQ(error.description, QStringLiteral("Could not copy, target is not a folder."));
    EXPECT_TRUE(m_copier->prompts.isEmpty());
}

} // namespace

// A plug-in installed under an identifier registered in another kind replaces the registered one there
// too: never two plug-ins with one identifier.
TEST_F(PluginInstallationTest, AnIdentifierOfAnotherKindIsReplacedNotDoubled)
{
    // Registers org.a.same as a clip plug-in before installing a web service bundle with the same
    // id.
    PluginTestWriteBundle(m_folders.userRoot + QStringLiteral("/Element Plugins"), QStringLiteral("Same.plugin"),
                          {PluginTestInfo(QStringLiteral("org.a.same"), kElement), QByteArray("this.a = 1;"), {}});
    const std::unique_ptr<QBTPluginController> controller = make();
    ASSERT_EQ(controller->clipPlugins().size(), 1);
    const QBTScriptedPluginPtr feed =
        source(QStringLiteral("Same.plugin"), QStringLiteral("org.a.same"), QStringLiteral("exchange.spx.plugin.webservice"));
    ZWError error;
    ZWLogCapture log;
    // Install replaces the clip registration. It still reports error 73, yet returns the new
    // plug-in.
    const auto installed = controller->installPluginsIntoAppSupportDir({feed}, &error);
    ASSERT_TRUE(installed);
    ASSERT_EQ(installed->size(), 1);
    EXPECT_EQ(error.code, 73);
    EXPECT_EQ(error.description, QStringLiteral("Old plugin is missing in manager."));
    // The element kind loses the plug-in, and the id is now registered once, under the web service
    // kind.
    EXPECT_TRUE(controller->clipPlugins().isEmpty());
    EXPECT_EQ(controller->installedPluginPackageIdentifiers().count(QStringLiteral("org.a.same")), 1);
    EXPECT_EQ(ZWObjectPtr(installed->at(0)), controller->pluginWithPackageIdentifier(QStringLiteral("org.a.same")));
}
