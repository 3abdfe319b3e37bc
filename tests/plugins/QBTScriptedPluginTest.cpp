/*
 * Tests how QBTScriptedPlugin loads a plugin bundle written into a temporary folder. It covers
 * reading the identifier, type id, name and dependencies from the information list, comparing a
 * required host class id, parsing the main script, refusing files that lead outside the bundle or
 * exceed the size limit, and resolving resource paths. Each test fills a PluginTestBundle, writes
 * it under the fixture's folder with PluginTestWriteBundle, loads it through pluginWithURL, and
 * checks the plugin or, through ZWLogCapture, the log lines written meanwhile.
 */
#include "PluginTestBundles.h"
#include "QBTPluginKinds.h"
#include "QBTScriptedPlugin.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Type id shared by most bundles here; the host class id test also passes it as a required id that
// must not match.
const QString kElement = QStringLiteral("com.tavrin.zavira.element");

// googletest builds a new fixture for each TEST_F, so each test gets its own temporary folder.
class ScriptedPluginTest : public testing::Test {
protected:
    QString folder() const { return m_folder->path(); }
    // Writes the bundle under folder() and loads it from its file URL. The empty default for
    // required lets any type id load, as the "plain" case shows with kElement.
    QBTScriptedPluginPtr load(const PluginTestBundle& bundle, const QString& required = {},
                              const QString& name = QStringLiteral("Sample.plugin"))
    {
        return QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(PluginTestWriteBundle(folder(), name, bundle)), required);
    }

    std::unique_ptr<QTemporaryDir> m_folder = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("bundles"));
};

// What the information list says, and what the plug-in makes of it.
TEST_F(ScriptedPluginTest, ReadsIdentityTypeNameAndDependencies)
{
    // One row of the table: the information list and extra files to write, and what loading should
    // give.
    struct Case {
        const char* what;
        QVariantMap info;
        QMap<QString, QByteArray> files;
        // Whether pluginWithURL should return a plugin; the fields below it are checked only when
        // it does.
        bool loads;
        QString typeId;
        QString name;
        // nullopt expects no dependencies; a list expects each dependency file's contents in
        // order.
        std::optional<QStringList> dependencies;
    };
    // Each case copies this list and changes one or two keys, so packageIdentifier() is
    // "org.example.a" in every case that loads.
    const QVariantMap plain = PluginTestInfo(QStringLiteral("org.example.a"), kElement, QStringLiteral("Gauge"));
    QVariantMap bothTypeKeys = plain;
    // With both type keys present, the case expects kElement, so TavrinPluginTypeId is used and
    // SPXPluginTypeId is not.
    bothTypeKeys.insert(QStringLiteral("SPXPluginTypeId"), QStringLiteral("com.tavrin.zavira.shape"));
    QVariantMap firstTypeKeyNotText = plain;
    // The first key holds a number, so loading fails even though the second key holds valid text;
    // there is no fallback to it.
    firstTypeKeyNotText.insert(QStringLiteral("TavrinPluginTypeId"), 12);
    firstTypeKeyNotText.insert(QStringLiteral("SPXPluginTypeId"), kElement);
    QVariantMap onlySecondTypeKey = plain;
    onlySecondTypeKey.remove(QStringLiteral("TavrinPluginTypeId"));
    onlySecondTypeKey.insert(QStringLiteral("SPXPluginTypeId"), QStringLiteral("exchange.spx.plugin.element"));
    QVariantMap emptyName = plain;
    // An empty CFBundleName makes the name come from the bundle folder without its extension:
    // "Sample.plugin" gives "Sample".
    emptyName.insert(QStringLiteral("CFBundleName"), QString());
    QVariantMap identifierNotText = plain;
    identifierNotText.insert(QStringLiteral("CFBundleIdentifier"), 7);
    QVariantMap noIdentifier = plain;
    noIdentifier.remove(QStringLiteral("CFBundleIdentifier"));
    QVariantMap numberAndFile = plain;
    // The number 5 is skipped and "lib/dep.js" is read from Contents/Resources, giving ["var dep =
    // 1;"]. never.js is never written, yet the load succeeds, so the SPX list is not read while
    // the Tavrin list is present.
    numberAndFile.insert(QStringLiteral("TavrinPluginDependencies"), QVariantList{5, QStringLiteral("lib/dep.js")});
    numberAndFile.insert(QStringLiteral("SPXPluginDependencies"), QVariantList{QStringLiteral("never.js")});
    QVariantMap missingDependency = plain;
    missingDependency.insert(QStringLiteral("TavrinPluginDependencies"), QVariantList{QStringLiteral("missing.js")});
    QVariantMap escapingDependency = plain;
    // From Contents/Resources, "../../outside.js" reaches Sample.plugin/outside.js. That file
    // exists in dependencyFile, so the load fails only because the path leaves the resources
    // folder.
    escapingDependency.insert(QStringLiteral("TavrinPluginDependencies"), QVariantList{QStringLiteral("../../outside.js")});
    QVariantMap absoluteDependency = plain;
    absoluteDependency.insert(QStringLiteral("TavrinPluginDependencies"), QVariantList{QStringLiteral("/etc/hostname")});
    QVariantMap dependenciesNotList = plain;
    // A single text instead of a list is ignored: the plugin loads and reports no dependencies.
    dependenciesNotList.insert(QStringLiteral("TavrinPluginDependencies"), QStringLiteral("dep.js"));
    QVariantMap emptyDependencies = plain;
    // An empty list gives nullopt, not an empty QStringList.
    emptyDependencies.insert(QStringLiteral("TavrinPluginDependencies"), QVariantList{});
    // dep.js sits inside Resources, and outside.js sits at the bundle root beside Contents, so the
    // escaping case has a real file to reach.
    const QMap<QString, QByteArray> dependencyFile{{QStringLiteral("Contents/Resources/lib/dep.js"), "var dep = 1;"},
                                                   {QStringLiteral("outside.js"), "var escaped = 1;"}};

    const Case cases[] = {
        {"plain", plain, {}, true, kElement, QStringLiteral("Gauge"), std::nullopt},
        {"the first type key wins", bothTypeKeys, {}, true, kElement, QStringLiteral("Gauge"), std::nullopt},
        {"a first type key that is not text fails", firstTypeKeyNotText, {}, false, {}, {}, std::nullopt},
        {"the second type key alone", onlySecondTypeKey, {}, true, QStringLiteral("exchange.spx.plugin.element"),
         QStringLiteral("Gauge"), std::nullopt},
        {"an empty name gives the folder's", emptyName, {}, true, kElement, QStringLiteral("Sample"), std::nullopt},
        {"an identifier that is not text", identifierNotText, {}, false, {}, {}, std::nullopt},
        {"no identifier", noIdentifier, {}, false, {}, {}, std::nullopt},
        {"a number and a file", numberAndFile, dependencyFile, true, kElement, QStringLiteral("Gauge"), QStringList{"var dep = 1;"}},
        {"a missing dependency", missingDependency, {}, false, {}, {}, std::nullopt},
        {"a dependency leading out", escapingDependency, dependencyFile, false, {}, {}, std::nullopt},
        {"an absolute dependency", absoluteDependency, {}, false, {}, {}, std::nullopt},
        {"dependencies that are not a list", dependenciesNotList, {}, true, kElement, QStringLiteral("Gauge"), std::nullopt},
        {"an empty dependency list", emptyDependencies, {}, true, kElement, QStringLiteral("Gauge"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing and recreating the folder stops files from an earlier case, such as outside.js,
        // from making a later case load.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        PluginTestBundle bundle;
        bundle.info = c.info;
        bundle.files = c.files;
        const QBTScriptedPluginPtr plugin = load(bundle);
        // ASSERT ends the test on a mismatch, since the checks below would dereference a null
        // plugin.
        ASSERT_EQ(plugin != nullptr, c.loads);
        if (!plugin)
            continue;
        EXPECT_EQ(plugin->packageIdentifier(), QStringLiteral("org.example.a"));
        EXPECT_EQ(plugin->pluginTypeId(), c.typeId);
        // The host class id is expected to equal the type id in every loading case.
        EXPECT_EQ(plugin->hostClassId(), c.typeId);
        EXPECT_EQ(plugin->pluginName(), c.name);
        EXPECT_EQ(plugin->displayName(), c.name);
        // No case sets mainScript, so this is the script PluginTestBundle writes by default.
        EXPECT_EQ(plugin->script(), QStringLiteral("this.describe = function() { return 1; };\n"));
        EXPECT_EQ(plugin->scriptDependencies(), c.dependencies);
    }
}

TEST_F(ScriptedPluginTest, ReadsABinaryInformationListAndLogsTheLoad)
{
    PluginTestBundle bundle;
    // No name is given to PluginTestInfo here, so the name comes from the folder "Fade
    // In.tavrinplugin": "Fade In", with the space kept and another extension dropped.
    bundle.info = PluginTestInfo(QStringLiteral("org.example.binary"), QStringLiteral("com.tavrin.zavira.animation"));
    bundle.format = ZWPropertyListFormat::Binary;
    ZWLogCapture log;
    const QBTScriptedPluginPtr plugin = load(bundle, QString(), QStringLiteral("Fade In.tavrinplugin"));
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->pluginName(), QStringLiteral("Fade In"));
    EXPECT_TRUE(log.contains(QStringLiteral("Plugin 'Fade In' (org.example.binary): loading from ") + folder() +
                             QStringLiteral("/Fade In.tavrinplugin")));
    // The description is built from the class name, the object's address in hex and the package
    // identifier.
    EXPECT_TRUE(plugin->description().startsWith(QStringLiteral("<QBTScriptedPlugin: 0x")));
    EXPECT_TRUE(plugin->description().endsWith(QStringLiteral(", org.example.binary>")));
}

// A required host class id is compared for equality, before the script is read or parsed.
TEST_F(ScriptedPluginTest, RequiredHostClassIdMustEqualTheTypeId)
{
    PluginTestBundle bundle;
    bundle.info = PluginTestInfo(QStringLiteral("org.example.timer"), QStringLiteral("com.tavrin.zavira.element.nonvisual"));
    // The global parse count shows whether loading reached the script at all.
    const quint64 parsesBefore = QBTScriptedPlugin::mainScriptParseCount();
    ZWLogCapture log;
    // "com.tavrin.zavira.element" is a prefix of the bundle's type id but not equal to it, so the
    // load fails. It does so without a parse and without writing any log line.
    EXPECT_FALSE(load(bundle, kElement));
    EXPECT_EQ(QBTScriptedPlugin::mainScriptParseCount(), parsesBefore);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(load(bundle, QStringLiteral("com.tavrin.zavira.element.nonvisual")));
    // A successful load parses the main script exactly once.
    EXPECT_EQ(QBTScriptedPlugin::mainScriptParseCount(), parsesBefore + 1);
    EXPECT_EQ(QBTPluginKindForTypeId(QStringLiteral("com.tavrin.zavira.element.nonvisual")), QBTPluginKind::Element);
}

TEST_F(ScriptedPluginTest, MainScriptFailures)
{
    PluginTestBundle broken;
    broken.info = PluginTestInfo(QStringLiteral("org.example.broken"), kElement);
    broken.mainScript = QByteArray("this.describe = function( {");
    {
        ZWLogCapture log;
        EXPECT_FALSE(load(broken));
        EXPECT_TRUE(log.contains(QStringLiteral("** error loading plugin: could not parse JS top-level objects (path: ") + folder() +
                                 QStringLiteral("/Sample.plugin/Contents/Executables/Main.js)")));
    }
    ZWError error;
    // The broken bundle is still at Sample.plugin from the failed load above. Parsing it directly
    // reports the failure as code 1 in kQBTScriptedPluginErrorDomain.
    EXPECT_FALSE(QBTScriptedPlugin::parseMainScriptForPluginAtURL(QUrl::fromLocalFile(folder() + QStringLiteral("/Sample.plugin")), &error));
    EXPECT_EQ(error.domain, kQBTScriptedPluginErrorDomain);
    EXPECT_EQ(error.code, 1);
    EXPECT_TRUE(error.description.startsWith(QStringLiteral("Could not parse JavaScript definition: ")));

    PluginTestBundle good = broken;
    // Two top-level objects, a and b; the first body is the string's value "text" without its
    // quotes.
    good.mainScript = QByteArray("this.a = 'text';\nfunction b() {}\n");
    const QString path = PluginTestWriteBundle(folder(), QStringLiteral("Good.plugin"), good);
    const auto objects = QBTScriptedPlugin::parseMainScriptForPluginAtURL(QUrl::fromLocalFile(path), &error);
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->size(), 2);
    EXPECT_EQ(objects->at(0).body, QStringLiteral("text"));

    PluginTestBundle missing = broken;
    // reset() leaves Main.js out of the bundle entirely, so loading logs the missing file and "no
    // path".
    missing.mainScript.reset();
    {
        ZWLogCapture log;
        EXPECT_FALSE(load(missing, {}, QStringLiteral("Missing.plugin")));
        EXPECT_TRUE(log.contains(QStringLiteral("bundle is missing file (Contents/Executables/Main.js)")));
        EXPECT_TRUE(log.contains(QStringLiteral("no path")));
    }
    PluginTestBundle notText = broken;
    // Bytes that don't form text, so loading fails with "no script loaded" rather than a parse
    // error.
    notText.mainScript = QByteArray("this.a = '\xff\xfe';");
    {
        ZWLogCapture log;
        EXPECT_FALSE(load(notText, {}, QStringLiteral("NotText.plugin")));
        EXPECT_TRUE(log.contains(QStringLiteral("no script loaded")));
    }
}

// Scripts and the information list are read only inside the bundle and up to their limits.
TEST_F(ScriptedPluginTest, RefusesWhatLeadsOutOfTheBundle)
{
    const QString outside = folder() + QStringLiteral("/outside");
    // A complete bundle outside the tested ones, used only as the target of the links below.
    PluginTestWriteBundle(outside, QStringLiteral("Real.plugin"),
                          {PluginTestInfo(QStringLiteral("org.example.real"), kElement), QByteArray("this.a = 1;"), {}});

    PluginTestBundle linkedMain;
    linkedMain.info = PluginTestInfo(QStringLiteral("org.example.linked"), kElement);
    linkedMain.mainScript.reset();
    const QString linked = PluginTestWriteBundle(folder(), QStringLiteral("Linked.plugin"), linkedMain);
    QDir().mkpath(linked + QStringLiteral("/Contents/Executables"));
    // Main.js is a link to a real script in another bundle; loading refuses it although the linked
    // file is valid.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/Real.plugin/Contents/Executables/Main.js"),
                            linked + QStringLiteral("/Contents/Executables/Main.js")));
    EXPECT_FALSE(QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(linked)));

    QDir().mkpath(folder() + QStringLiteral("/Contents.plugin"));
    // Here the whole Contents folder is a link into the other bundle, and loading fails with
    // "can't load bundle from" and the bundle's URL.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/Real.plugin/Contents"), folder() + QStringLiteral("/Contents.plugin/Contents")));
    ZWLogCapture log;
    EXPECT_FALSE(QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(folder() + QStringLiteral("/Contents.plugin"))));
    EXPECT_TRUE(log.contains(QStringLiteral("can't load bundle from: file://") + folder() + QStringLiteral("/Contents.plugin")));

    PluginTestBundle large;
    large.info = PluginTestInfo(QStringLiteral("org.example.large"), kElement);
    const QString largePath = PluginTestWriteBundle(folder(), QStringLiteral("Large.plugin"), large);
    QFile main(largePath + QStringLiteral("/Contents/Executables/Main.js"));
    // resize() pads the written Main.js to one byte over kMaximumScriptSize, which is enough to
    // refuse the load.
    ASSERT_TRUE(main.resize(QBTScriptedPlugin::kMaximumScriptSize + 1));
    EXPECT_FALSE(QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(largePath)));
}

TEST_F(ScriptedPluginTest, ResourcePathsStayInTheResourcesFolder)
{
    PluginTestBundle bundle;
    bundle.info = PluginTestInfo(QStringLiteral("org.example.res"), kElement);
    const QBTScriptedPluginPtr plugin = load(bundle);
    ASSERT_TRUE(plugin);
    const QString resources = folder() + QStringLiteral("/Sample.plugin/Contents/Resources");
    // Resource names are resolved under Contents/Resources of the loaded bundle.
    EXPECT_EQ(plugin->getPathForResource(QStringLiteral("images/icon.png")), resources + QStringLiteral("/images/icon.png"));
    // Both a ".." path leading up to Info.plist and an absolute path give an empty result and the
    // same log line naming the plugin.
    for (const QString& refused : {QStringLiteral("images/../../Info.plist"), QStringLiteral("/etc/passwd")}) {
        ZWLogCapture log;
        EXPECT_TRUE(plugin->getPathForResource(refused).isEmpty()) << refused.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("** getPathForResource(): relative paths not allowed (plugin org.example.res)")));
    }
    // Resolution looks at the folder when called: once Resources is removed, even a plain name
    // gives an empty path.
    QDir(resources).removeRecursively();
    EXPECT_TRUE(plugin->getPathForResource(QStringLiteral("icon.png")).isEmpty());
}

} // namespace
