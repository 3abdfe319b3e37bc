/*
 * Exercises the plug-in controller against real bundle folders under a temporary directory. Each
 * test writes bundles into a user root, a machine root, the built-in folder or a project folder,
 * then builds a controller, which scans those folders while it is constructed. It then checks the
 * per-kind lists, the package-identifier lookups and the log. The fixture lists the user root
 * before the machine root. postedDuring records each plug-ins-updated notification as the replaced
 * object and the new plug-in, so a test can tell a first load, which replaces nothing, from a
 * reload that replaces one instance.
 */
#include "PluginTestBundles.h"
#include "QBTPluginController.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Host type identifiers written into each test bundle's info; the controller sorts a bundle into a
// kind by this value, not by the folder alone.
const QString kElement = QStringLiteral("com.tavrin.zavira.element");
const QString kNonVisual = QStringLiteral("com.tavrin.zavira.element.nonvisual");
const QString kService = QStringLiteral("com.tavrin.zavira.projectmap.service");
const QString kWebServiceOpen = QStringLiteral("exchange.spx.plugin.webservice");

// One plug-ins-updated notification: the notification's object is the plug-in that was replaced,
// and the user info carries its replacement.
struct Posted {
    // Null when the notification announced a plug-in that replaced nothing.
    const ZWObject* replaced;
    QBTScriptedPluginPtr plugin;
};

class PluginControllerTest : public testing::Test {
protected:
    // Runs after the member initialisers, so m_root already holds the temporary folder that every
    // path below is built on.
    PluginControllerTest()
    {
        m_folders.builtInPluginsPath = m_root->path() + QStringLiteral("/PlugIns");
        m_folders.userRoot = m_root->path() + QStringLiteral("/user/Gorvane Zavira");
        // The user root comes first, and at start-up it is the copy that wins when both roots hold
        // the same package identifier.
        m_folders.roots = {m_folders.userRoot, m_root->path() + QStringLiteral("/machine/Gorvane Zavira")};
        // A folder the test never creates, so start-up installs no default plug-ins into the
        // roots.
        m_services.defaultPluginArchivesPath = m_root->path() + QStringLiteral("/no-archives");
    }

    // roots[0] is the user root and roots[1] the machine root, matching the order set in the
    // constructor.
    QString user(const QString& kindFolder) const { return m_folders.roots[0] + QLatin1Char('/') + kindFolder; }
    QString machine(const QString& kindFolder) const { return m_folders.roots[1] + QLatin1Char('/') + kindFolder; }
    // Writes one bundle and returns its path; a test can overwrite an existing bundle by writing
    // to the same name again.
    static QString write(const QString& folder, const QString& name, const QString& identifier, const QString& typeId,
                         const QByteArray& script = "this.a = 1;")
    {
        return PluginTestWriteBundle(folder, name, {PluginTestInfo(identifier, typeId), script, {}});
    }
    std::unique_ptr<QBTPluginController> make()
    {
        // Every call scans the folders again with the fixture's current settings, so changes to
        // m_folders made before the call take effect.
        return std::make_unique<QBTPluginController>(m_folders, m_services);
    }
    // Every plug-in-updated notification posted while `run` runs.
    template <class F> QList<Posted> postedDuring(F&& run)
    {
        QList<Posted> posted;
        // The token is held only until this function returns, which covers the whole of run.
        const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            kQBTPluginsWereUpdatedNotification, nullptr, [&posted](const ZWNotification& n) {
                // Copies the object pointer and the replacement out of the notification as it
                // arrives, because the list is only read after run returns.
                posted.append({n.objectAs<ZWObject>(),
                               ZWObjectFromVariant<QBTScriptedPlugin>(n.userInfo().value(QStringLiteral("replacedWithPlugin")))});
            });
        run();
        return posted;
    }

    // Declared before m_folders and m_services, so it is initialised first and the constructor
    // body can read its path.
    std::unique_ptr<QTemporaryDir> m_root = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("plugin-roots"));
    QBTPluginFolders m_folders;
    QBTPluginController::Services m_services;
};

TEST_F(PluginControllerTest, StartUpLoadsEveryKindFromEveryFolderOnce)
{
    // Two ids land in one kind folder: the plain element id and the non-visual id both count as
    // clip plug-ins.
    write(user(QStringLiteral("Element Plugins")), QStringLiteral("Gauge.plugin"), QStringLiteral("org.a.gauge"), kElement);
    write(user(QStringLiteral("Element Plugins")), QStringLiteral("Timer.plugin"), QStringLiteral("org.a.timer"), kNonVisual);
    // A service id inside the element folder is not loaded there, so the clip list stays at two.
    write(user(QStringLiteral("Element Plugins")), QStringLiteral("Wrong.plugin"), QStringLiteral("org.a.wrong"), kService);
    write(machine(QStringLiteral("Web Service Plugins")), QStringLiteral("Feed.spxplugin"), QStringLiteral("org.a.feed"), kWebServiceOpen);
    // The built-in folder supplies service nodes; the non-visual bundle written there below is not
    // taken as a clip plug-in.
    write(m_folders.builtInPluginsPath, QStringLiteral("Built.tavrinplugin"), QStringLiteral("org.a.built"), kService);
    // Only folders whose extension is exactly one of the three, and no links.
    write(user(QStringLiteral("Element Plugins")), QStringLiteral("Capital.Plugin"), QStringLiteral("org.a.capital"), kElement);
    const QString target = write(m_root->path() + QStringLiteral("/elsewhere"), QStringLiteral("Linked.plugin"),
                                 QStringLiteral("org.a.linked"), kElement);
    // The link lives in the element folder but points elsewhere; the scan skips it, so
    // org.a.linked never appears.
    ASSERT_TRUE(QFile::link(target, user(QStringLiteral("Element Plugins")) + QStringLiteral("/Linked.plugin")));
    // The non-visual id is read from a root's element folder only.
    write(m_folders.builtInPluginsPath, QStringLiteral("BuiltTimer.plugin"), QStringLiteral("org.a.builttimer"), kNonVisual);

    // The parse counter is global, so only the difference across construction is compared.
    const quint64 parsesBefore = QBTScriptedPlugin::mainScriptParseCount();
    std::unique_ptr<QBTPluginController> controller;
    // Construction happens inside postedDuring because start-up loading posts the notifications
    // being counted.
    const QList<Posted> posted = postedDuring([&] { controller = make(); });

    EXPECT_EQ(PluginTestIdentifiers(controller->clipPlugins()).size(), 2);
    EXPECT_TRUE(PluginTestIdentifiers(controller->clipPlugins()).contains(QStringLiteral("org.a.gauge")));
    EXPECT_TRUE(PluginTestIdentifiers(controller->clipPlugins()).contains(QStringLiteral("org.a.timer")));
    EXPECT_EQ(PluginTestIdentifiers(controller->serviceNodePlugins()), QStringList{QStringLiteral("org.a.built")});
    EXPECT_EQ(PluginTestIdentifiers(controller->webServiceNodePlugins()), QStringList{QStringLiteral("org.a.feed")});
    EXPECT_TRUE(controller->pluginsOfKind(QBTPluginKind::Animation).isEmpty());
    // Each main script of a bundle that loads is parsed once.
    EXPECT_EQ(QBTScriptedPlugin::mainScriptParseCount() - parsesBefore, 4u);
    // One notification per plug-in, replacing nothing.
    ASSERT_EQ(posted.size(), 4);
    for (const Posted& p : posted) {
        EXPECT_EQ(p.replaced, nullptr);
        EXPECT_TRUE(p.plugin);
    }
    // Four ids: one per loaded plug-in across the clip, service and web service kinds.
    EXPECT_EQ(controller->installedPluginPackageIdentifiers().size(), 4);
    EXPECT_EQ(controller->clipPluginNamed(QStringLiteral("Gauge"))->packageIdentifier(), QStringLiteral("org.a.gauge"));
    // Name lookup is case-sensitive: the bundle is named Gauge, so gauge finds nothing.
    EXPECT_FALSE(controller->clipPluginNamed(QStringLiteral("gauge")));
    EXPECT_EQ(controller->pluginWithPackageIdentifier(QStringLiteral("org.a.feed")), ZWObjectPtr(controller->webServiceNodePlugins()[0]));
    // An empty identifier finds no plug-in rather than matching an unset one.
    EXPECT_FALSE(controller->pluginWithPackageIdentifier(QString()));

    // The same folder loaded again registers and posts nothing.
    const QList<Posted> again = postedDuring([&] {
        // Loads an already-scanned folder again: identifiers already registered are neither added
        // a second time nor announced.
        controller->loadPluginsWithHostClassId(kElement, user(QStringLiteral("Element Plugins")), QBTPluginKind::Element, false);
    });
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(controller->clipPlugins().size(), 2);
}

TEST_F(PluginControllerTest, UserRootWinsAtStartUpAndTheMachineRootAfterReloading)
{
    // The same package id sits in both roots, so only one of the two copies can be registered.
    const QString mine = write(user(QStringLiteral("Animation Plugins")), QStringLiteral("Fade.plugin"), QStringLiteral("org.a.fade"),
                               QStringLiteral("com.tavrin.zavira.animation"));
    const QString theirs = write(machine(QStringLiteral("Animation Plugins")), QStringLiteral("Fade.plugin"),
                                 QStringLiteral("org.a.fade"), QStringLiteral("com.tavrin.zavira.animation"));
    ZWLogCapture log;
    const std::unique_ptr<QBTPluginController> controller = make();
    ASSERT_EQ(controller->pluginsOfKind(QBTPluginKind::Animation).size(), 1);
    EXPECT_EQ(controller->pluginsOfKind(QBTPluginKind::Animation)[0]->bundle()->bundlePath(), mine);
    // The machine copy is refused at start-up because the user copy already holds the id, and the
    // log names both paths.
    EXPECT_TRUE(log.contains(QStringLiteral("** can't load plugin: package ID is already in use by another plugin: org.a.fade (tried to "
                                            "load path: ") +
                             theirs + QStringLiteral("; other plugin's path is: ") + mine + QStringLiteral(" (same=0))")));

    const QBTScriptedPluginPtr before = controller->pluginsOfKind(QBTPluginKind::Animation)[0];
    // A full reload walks the roots in order again. The user copy replaces the start-up instance
    // and then the machine copy replaces that one, so the machine copy is what is left.
    const QList<Posted> posted = postedDuring([&] { controller->reloadPlugins(); });
    ASSERT_EQ(controller->pluginsOfKind(QBTPluginKind::Animation).size(), 1);
    EXPECT_EQ(controller->pluginsOfKind(QBTPluginKind::Animation)[0]->bundle()->bundlePath(), theirs);
    // The name lookup finds the plug-in by the bundle's file name without its extension.
    EXPECT_EQ(ZWObjectPtr(controller->animationPluginNamed(QStringLiteral("Fade"))), ZWObjectPtr(controller->pluginsOfKind(QBTPluginKind::Animation)[0]));
    // the registry's view of the same list: the plug-ins in order, with their names
    ASSERT_EQ(controller->animationPlugins(), QList<ZWObjectPtr>{controller->pluginsOfKind(QBTPluginKind::Animation)[0]});
    EXPECT_EQ(controller->pluginName(controller->animationPlugins()[0]), QStringLiteral("Fade"));
    EXPECT_EQ(controller->pluginDisplayName(controller->animationPlugins()[0]), QStringLiteral("Fade"));
    // A null plug-in yields an empty name rather than failing.
    EXPECT_EQ(controller->pluginName(nullptr), QString());
    ASSERT_EQ(posted.size(), 2); // each root's copy replaced the one before
    // The first notification's replaced object is the instance registered at start-up, captured
    // before the reload.
    EXPECT_EQ(posted[0].replaced, before.get());
    EXPECT_EQ(posted[1].plugin, controller->pluginsOfKind(QBTPluginKind::Animation)[0]);
    EXPECT_TRUE(log.contains(QStringLiteral("replacing plugin 'org.a.fade' with new one from path ") + theirs));
}

TEST_F(PluginControllerTest, ReloadingKeepsDeletedBundlesAndReplacesOne)
{
    const QString path = write(user(QStringLiteral("Image Effect Plugins")), QStringLiteral("Blur.plugin"), QStringLiteral("org.a.blur"),
                               QStringLiteral("com.tavrin.zavira.imageeffect"));
    const std::unique_ptr<QBTPluginController> controller = make();
    ASSERT_EQ(controller->pluginsOfKind(QBTPluginKind::ImageEffect).size(), 1);
    const QBTScriptedPluginPtr old = controller->pluginsOfKind(QBTPluginKind::ImageEffect)[0];

    // Overwrites the main script on disk while the old instance stays registered, so the reload
    // has new content to read.
    write(user(QStringLiteral("Image Effect Plugins")), QStringLiteral("Blur.plugin"), QStringLiteral("org.a.blur"),
          QStringLiteral("com.tavrin.zavira.imageeffect"), "this.b = 2;");
    QBTScriptedPluginPtr fresh;
    // reloadPlugin reads the bundle from the old plug-in's path and swaps the result into the kind
    // list.
    const QList<Posted> posted = postedDuring([&] { fresh = controller->reloadPlugin(old); });
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->script(), QStringLiteral("this.b = 2;"));
    EXPECT_EQ(controller->pluginsOfKind(QBTPluginKind::ImageEffect), QList<QBTScriptedPluginPtr>{fresh});
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].replaced, old.get());
    EXPECT_EQ(posted[0].plugin, fresh);

    // A bundle that no longer loads leaves the registered one.
    QFile::remove(path + QStringLiteral("/Contents/Executables/Main.js"));
    EXPECT_FALSE(controller->reloadPlugin(fresh));
    EXPECT_EQ(controller->pluginsOfKind(QBTPluginKind::ImageEffect), QList<QBTScriptedPluginPtr>{fresh});

    ASSERT_TRUE(QDir(path).removeRecursively());
    // With the bundle folder gone a full reload has nothing to replace it with, so the last loaded
    // instance stays registered.
    controller->reloadPlugins();
    EXPECT_EQ(controller->pluginsOfKind(QBTPluginKind::ImageEffect), QList<QBTScriptedPluginPtr>{fresh});

    controller->removePlugin(fresh);
    EXPECT_TRUE(controller->pluginsOfKind(QBTPluginKind::ImageEffect).isEmpty());
    // Removing a plug-in that is no longer registered is a no-op.
    controller->removePlugin(fresh); // not registered: nothing happens
}

TEST_F(PluginControllerTest, ProjectFolderPluginsReplaceRegisteredOnes)
{
    write(user(QStringLiteral("Element Plugins")), QStringLiteral("Gauge.plugin"), QStringLiteral("org.a.gauge"), kElement);
    const std::unique_ptr<QBTPluginController> controller = make();
    const QString project = m_root->path() + QStringLiteral("/project plugins");
    // The project copy carries the same id as the registered Gauge, with a different script.
    const QString override = write(project, QStringLiteral("Gauge.plugin"), QStringLiteral("org.a.gauge"), kElement, "this.c = 3;");
    write(project, QStringLiteral("Timer.plugin"), QStringLiteral("org.a.timer"), kNonVisual);

    ZWError error;
    // Afterwards there is still one clip plug-in, now from the project path: it took the
    // registered Gauge's place, and the project's non-visual bundle was not added to the clip
    // list.
    EXPECT_TRUE(controller->loadOverridePluginsFromProjectSpecificPath(project, &error));
    ASSERT_EQ(controller->clipPlugins().size(), 1);
    EXPECT_EQ(controller->clipPlugins()[0]->bundle()->bundlePath(), override);

    // Both a file path and an empty path fail with the same error, and its description ends with
    // the rejected path.
    for (const QString& notAFolder : {override + QStringLiteral("/Contents/Info.plist"), QString()}) {
        EXPECT_FALSE(controller->loadOverridePluginsFromProjectSpecificPath(notAFolder, &error));
        EXPECT_EQ(error.domain, QStringLiteral("QBTPluginDomain"));
        EXPECT_EQ(error.code, 201);
        EXPECT_EQ(error.description, QStringLiteral("Could not load plugins from path: ") + notAFolder);
    }
}

} // namespace

namespace {

// "<folder>/<name>.zwplugin" holding the module as its executable.
void writeModuleBundle(const QString& folder, const QString& name, const QString& module)
{
    // The executable is looked up under Contents/Linux by the CFBundleExecutable name, with .so
    // appended.
    const QString bundle = folder + QLatin1Char('/') + name + QStringLiteral(".zwplugin");
    QDir().mkpath(bundle + QStringLiteral("/Contents/Linux"));
    ZWPropertyList::writePropertyListToFile(QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.plinthwork.") + name},
                                                        {QStringLiteral("CFBundleExecutable"), name}},
                                            bundle + QStringLiteral("/Contents/Info.plist"), ZWPropertyListFormat::XML);
    ASSERT_TRUE(QFile::copy(module, bundle + QStringLiteral("/Contents/Linux/") + name + QStringLiteral(".so")));
}

TEST_F(PluginControllerTest, LoadsBinaryPluginsFromTheRootsPluginsFolder)
{
    // The gesture identifier checked below comes from the module itself, not from the info list,
    // which is why the twin in the machine root collides with it.
    writeModuleBundle(m_folders.roots[0] + QStringLiteral("/Plugins"), QStringLiteral("Gesture"), QStringLiteral(PLINTH_GESTURE_TEST_MODULE));
    writeModuleBundle(m_folders.roots[1] + QStringLiteral("/Plugins"), QStringLiteral("Twin"), QStringLiteral(PLINTH_GESTURE_TEST_MODULE_TWIN));
    ZWLogCapture log;
    const std::unique_ptr<QBTPluginController> controller = make();
    // Only the user root's module registers; the machine root's twin is refused because the
    // identifier is taken.
    ASSERT_EQ(controller->gestureInputPlugins().size(), 1);
    const auto plugin = std::dynamic_pointer_cast<ZWBinaryPlugin>(controller->gestureInputPlugins()[0]);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->packageIdentifier(), QStringLiteral("org.plinthwork.test.gesture"));
    ASSERT_TRUE(plugin->gestureInput());
    EXPECT_EQ(plugin->gestureInput()->gestureInputType(), QStringLiteral("test"));
    EXPECT_EQ(controller->pluginWithPackageIdentifier(QStringLiteral("org.plinthwork.test.gesture")), ZWObjectPtr(plugin));
    EXPECT_EQ(controller->installedPluginPackageIdentifiers(), QStringList{QStringLiteral("org.plinthwork.test.gesture")});
    EXPECT_TRUE(log.contains(QStringLiteral("*** can't load plugin 'org.plinthwork.test.gesture': package identifier is already in use "
                                            "(attempted to load from path ") +
                             m_folders.roots[1] + QStringLiteral("/Plugins/Twin.zwplugin)")));
    // Reloading a null plug-in returns null.
    EXPECT_FALSE(controller->reloadPlugin(nullptr));
}

} // namespace
