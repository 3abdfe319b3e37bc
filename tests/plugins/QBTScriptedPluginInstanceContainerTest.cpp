/*
 * Tests of QBTScriptedPluginInstanceContainer. The fixture writes small plug-in bundles into a
 * temporary folder, loads them, and binds each instance container to a test owner and to the
 * document's app patch. Each test then calls hooks or posts notifications, and reads script-side
 * state back through eval as JSON text. The test doubles (owner, registry, exporter-object
 * factory, backend store and credentials window) record what they are asked, so tests can count
 * refreshes, exporter objects made and released, and stored properties. Shared singletons are
 * pointed at locals or fixture members and reset to null before those objects die.
 */
#include "PlinthArchiveTestSupport.h"
#include "PluginTestBundles.h"
#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTGorvaneStore.h"
#include "QBTPluginController.h"
#include "QBTPluginKinds.h"
#include "QBTPluginRegistry.h"
#include "QBTPluginScriptServices.h"
#include "QBTProjectNotifications.h"
#include "QBTProjectTypes.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "QBTSheetRow.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWBatchPrompter.h"
#include "ZWJSBridgeObject.h"
#include "ZWJSContext.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWKeyedArchiver.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The plug-in kind that plugin() writes into every test bundle's info.
const QString kElementKind = QStringLiteral("com.tavrin.zavira.element");

// The project object that owns an instance: named, and counting the refreshes it is told of.
class TestInstanceOwner : public ZWObject,
                          public QBTScriptedPluginInstanceOwner,
                          public QBTScriptedPluginInstanceOwnerNaming,
                          public QBTScriptedPluginInstanceOwnerRefreshing {
    ZW_OBJECT(TestInstanceOwner, ZWObject)
public:
    // The default name is what the sheets test expects getElementName() to return.
    explicit TestInstanceOwner(QString name = QStringLiteral("Gauge 1")) : ownerName(std::move(name)) {}
    // Non-owning: bind() or the test sets this pointer, while the test's shared pointer keeps the
    // container alive.
    QBTScriptedPluginInstanceContainer* scriptedPluginInstanceContainer() override { return container; }
    QString name() const override { return ownerName; }
    // Tests compare this count before and after a notification to see which instances asked their
    // owner to refresh. Binding alone does not raise it: the document test sees 1 only after one
    // document-loaded post.
    void refreshUIAndInteractActions() override { ++refreshes; }

    QString ownerName;
    QBTScriptedPluginInstanceContainer* container = nullptr;
    int refreshes = 0;
};
ZW_DEFINE_CLASS(TestInstanceOwner, ZWObject)

// The registry the archive reader looks plug-ins up in.
class TestRegistry : public QBTPluginRegistry {
public:
    // Linear search in list order, so the first plug-in with the identifier wins. It returns null
    // when none matches, which is how the archive tests make a plug-in "missing".
    ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const override
    {
        for (const auto& plugin : plugins) {
            if (plugin->packageIdentifier() == identifier)
                return plugin;
        }
        return nullptr;
    }
    // Empty by default, so every lookup misses until a test assigns plug-ins.
    QList<QBTScriptedPluginPtr> plugins;
};

// The exporter object of a hook call, and whether the container let go of it.
class RecordingExporterObjects : public QBTPluginExporterObjectFactory {
public:
    // A fresh bridge object for each hook call, together with the project object it was made for.
    // The bracket test expects exactly one per call and expects the project object to be the
    // container itself.
    std::shared_ptr<ZWJSBridgeObject> makeExporterObject(ZWObject* projectObject, ZWJSContext& context) override
    {
        auto object = std::make_shared<ZWJSBridgeObject>(&context, nullptr);
        made.append(object);
        projectObjects.append(projectObject);
        return object;
    }
    // Recording the raw pointer at release lets the test compare released.size() with made.size().
    // Equal counts mean every hook let go of its object, including the one whose script threw.
    void releaseExporterObject(const std::shared_ptr<ZWJSBridgeObject>& object) override { released.append(object.get()); }

    // Weak pointers, so recording a made object does not keep it alive.
    QList<std::weak_ptr<ZWJSBridgeObject>> made;
    QList<ZWObject*> projectObjects;
    QList<ZWJSBridgeObject*> released;
};

// The backend configuration store, recording what scripts set.
class TestGorvaneStore : public QBTGorvaneStore {
public:
    // The bracket test expects binding to hand over the document's app patch.
    void setPatch(QBTAppPatch* patch) override { lastPatch = patch; }
    void reloadAppSupportConf() override { ++reloads; }
    // Served as the account configuration; the bracket test expects Gorvane.Global.accountName to
    // show its "accountName" entry.
    QVariantMap appSupportConf() const override { return account; }
    // Note the argument order: value first, then key.
    void setProperty(const QVariant& value, const QString& key) override { stored.insert(key, value); }
    // An absent key gives an invalid QVariant. The credentials test controls which keys exist by
    // replacing the stored map.
    QVariant propertyForKey(const QString& key) const override { return stored.value(key); }

    QBTAppPatch* lastPatch = nullptr;
    int reloads = 0;
    QVariantMap account;
    QVariantMap stored;
};

// An instance archive written by hand: older archives and ones whose plug-in is gone.
class RawInstanceArchive : public ZWObject {
    ZW_OBJECT(RawInstanceArchive, ZWObject)
public:
    std::function<void(ZWCoder&)> writer;
    // Naming the container's class makes the unarchiver decode this object as a
    // QBTScriptedPluginInstanceContainer, while writer decides exactly which keys the archive
    // holds.
    QString classNameForCoder() const override { return QStringLiteral("QBTScriptedPluginInstanceContainer"); }
    void encodeWithCoder(ZWCoder& coder) const override
    {
        // The superclass's keys are written first; writer then adds only what a case needs, for
        // example an identifier with no plug-in, or only a legacy script.
        SuperClass::encodeWithCoder(coder);
        writer(coder);
    }
};
ZW_DEFINE_CLASS(RawInstanceArchive, ZWObject)

class InstanceContainerTest : public testing::Test {
protected:
    // Types are registered before any archive is read. The shared registry points at the fixture's
    // member, so decoding resolves package ids from registry.plugins.
    void SetUp() override
    {
        QBTProjectRegisterTypes();
        QBTPluginRegistry::setShared(&registry);
    }
    // Cleared because the registry member is destroyed with the fixture.
    void TearDown() override { QBTPluginRegistry::setShared(nullptr); }

    QBTScriptedPluginPtr plugin(const QString& identifier, const QByteArray& script,
                                const QMap<QString, QByteArray>& resources = {}, const QStringList& dependencies = {})
    {
        PluginTestBundle bundle;
        bundle.info = PluginTestInfo(identifier, kElementKind, QStringLiteral("Gauge"));
        if (!dependencies.isEmpty())
            bundle.info.insert(QStringLiteral("TavrinPluginDependencies"), dependencies);
        bundle.mainScript = script;
        for (auto it = resources.cbegin(); it != resources.cend(); ++it)
            bundle.files.insert(QStringLiteral("Contents/Resources/") + it.key(), it.value());
        // Each bundle goes into its own numbered subfolder (1, 2, …). Two bundles with the same
        // identifier, as in the update test, therefore do not overwrite each other.
        const QString path = PluginTestWriteBundle(m_folder->path() + QStringLiteral("/") + QString::number(++m_bundles),
                                                   identifier + QStringLiteral(".plugin"), bundle);
        // EXPECT rather than ASSERT: a load failure is reported with the identifier and a null
        // pointer is returned, so the calling test goes on.
        QBTScriptedPluginPtr loaded = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(path));
        EXPECT_TRUE(loaded) << identifier.toStdString();
        return loaded;
    }

    // An instance of `plugin` owned by `owner`, bound to the document's graph (which refreshes it).
    QBTScriptedPluginInstanceContainerPtr bind(const QBTScriptedPluginPtr& plugin, TestInstanceOwner& owner,
                                               const QString& name = QStringLiteral("instance1"))
    {
        auto container = QBTScriptedPluginInstanceContainer::makeWithPlugin(plugin);
        // The owner's pointer and the container's owner link are set in both directions before the
        // name and the app patch.
        owner.container = container.get();
        container->setOwner(&owner);
        container->setNameInJSRoot(name);
        // The app patch is set last. Tests expect the script to be loaded and init to have run as
        // soon as bind() returns.
        container->setAppPatch(document.appPatch());
        return container;
    }

    // A script value of the project's sandbox, as JSON text ("undefined" when there is none).
    QString eval(const QString& script)
    {
        // The script is wrapped in a function that returns 'undefined' for undefined and JSON text
        // otherwise. Strings therefore come back quoted, for example \"object\", and numbers bare,
        // for example 12.
        const ZWJSValuePtr value = document.appPatch()->executeScript(
            QStringLiteral("(function(v){ return v === undefined ? 'undefined' : JSON.stringify(v); })(") + script +
            QStringLiteral(")"));
        // "<error>" marks that executeScript gave no value at all.
        return value ? value->stringValue() : QStringLiteral("<error>");
    }

    QString pathIn(const QString& name) const { return m_folder->path() + QStringLiteral("/") + name; }

    // A temporary folder per fixture. It holds every bundle and, through pathIn(), files kept
    // outside the bundles.
    std::unique_ptr<QTemporaryDir> m_folder = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("instances"));
    int m_bundles = 0;
    TestRegistry registry;
    QBTDocument document;
};

// --- refresh

TEST_F(InstanceContainerTest, RefreshRunsDependenciesThenTheScriptAndInitOnce)
{
    // dep.js resets app.order to ['dep']. The main script then appends 'main:' + typeof dep, which
    // is 'undefined' because dep.js defines no global named dep. First run: ['dep',
    // 'main:undefined'].
    const QByteArray script = "app.order = (app.order || []).concat(['main:' + typeof dep]);\n"
                              "this.init = function() { app.inits = (app.inits || 0) + 1; };\n"
                              "this.unpersist = function(d) { app.unpersisted = (app.unpersisted || []).concat([d]); };\n"
                              "this.persist = function() { return {count: 3, tags: ['a', 'b'], nested: {x: 'y'}}; };\n";
    auto gauge = plugin(QStringLiteral("com.x.gauge"), script, {{QStringLiteral("dep.js"), "app.order = ['dep'];"}},
                        {QStringLiteral("dep.js")});
    TestInstanceOwner owner;
    auto container = bind(gauge, owner);
    // The dependency, the main script and init have all run by the time bind() returns.
    EXPECT_TRUE(container->scriptLoaded());
    EXPECT_EQ(eval(QStringLiteral("app.order")), QStringLiteral("[\"dep\",\"main:undefined\"]"));
    EXPECT_EQ(eval(QStringLiteral("app.inits")), QStringLiteral("1"));
    // The container starts with empty script data, so unpersist is not called on the first
    // refresh.
    EXPECT_EQ(eval(QStringLiteral("app.unpersisted")), QStringLiteral("undefined")) << "no data: no unpersist";
    // Without describePlugin the defaults show.
    EXPECT_EQ(container->displayName(), QStringLiteral("Untitled plugin"));
    EXPECT_EQ(container->displayDescription(), QString());
    EXPECT_EQ(container->defaultNameForNewInstance(), QStringLiteral("plugin"));

    // A second refresh runs the scripts again and unpersist with the data persist answered, not init.
    container->_runPersist();
    container->refresh();
    // init ran only on the first load; a refresh does not call it again.
    EXPECT_EQ(eval(QStringLiteral("app.inits")), QStringLiteral("1"));
    // Because dep.js sets app.order afresh, the same two entries show that both scripts ran again
    // in order. Had only the main script run, a third entry would follow.
    EXPECT_EQ(eval(QStringLiteral("app.order")), QStringLiteral("[\"dep\",\"main:undefined\"]"));
    // The keys come back as count, nested, tags, not in the script's order. That is the ordering a
    // QVariantMap gives, the type scriptData() returns.
    EXPECT_EQ(eval(QStringLiteral("app.unpersisted")), QStringLiteral("[{\"count\":3,\"nested\":{\"x\":\"y\"},\"tags\":[\"a\",\"b\"]}]"));
    // The instance is reachable at the sandbox root under the name bind() gave it.
    EXPECT_EQ(eval(QStringLiteral("this.instance1 !== undefined")), QStringLiteral("true"));
}

TEST_F(InstanceContainerTest, DescribesItselfAndReadsItsExportValues)
{
    // describePlugin echoes key + '/' + locale, which shows which key and locale each accessor
    // asks for.
    const QByteArray script =
        "this.describePlugin = function(key, locale) {\n"
        "  if (key == 'uiTexts') return {title: 'T', list: [1, 2]};\n"
        "  return key + '/' + locale; };\n"
        "this.getAndroidManifestCustomActivities = function() { return {'.Main': {exported: true}}; };\n"
        "this.libraryDependenciesInExportedProject_Android = ['lib-a', 'lib-b'];\n"
        "this.libraryDependenciesInExportedProject_iOS = {not: 'a list'};\n"
        "this.getIOSEmbeddedBinaries = ['Bin.framework'];\n";
    TestInstanceOwner owner;
    ZWLogCapture log;
    auto container = bind(plugin(QStringLiteral("com.x.describe"), script), owner);
    // The display name asks for "displayName", the description for "shortDisplayText" and the
    // default name for "defaultNameForNewInstance", each with locale en_US.
    EXPECT_EQ(container->displayName(), QStringLiteral("displayName/en_US"));
    EXPECT_EQ(container->displayDescription(), QStringLiteral("shortDisplayText/en_US"));
    EXPECT_EQ(container->defaultNameForNewInstance(), QStringLiteral("defaultNameForNewInstance/en_US"));
    // The 'uiTexts' answer is converted to a QVariantMap, with its nested array as a QVariantList.
    EXPECT_EQ(container->localizedUITexts(),
              (QVariantMap{{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("list"), QVariantList{1, 2}}}));
    EXPECT_EQ(container->androidManifestCustomActivities().value(QStringLiteral(".Main")).toMap().value(QStringLiteral("exported")),
              QVariant(true));
    // The Android dependency array becomes a set of strings.
    EXPECT_EQ(container->androidLibraryDependencies(), (QSet<QString>{QStringLiteral("lib-a"), QStringLiteral("lib-b")}));
    // The iOS value is an object, not an array. The result is an empty set plus a logged warning
    // naming the property.
    EXPECT_TRUE(container->iOSLibraryDependencies().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("invalid value for 'libraryDependenciesInExportedProject_iOS'")));
    // getIOSEmbeddedBinaries is read even though the script gives a plain array rather than a
    // function.
    EXPECT_EQ(container->iOSEmbeddedBinaries(), QVariantList{QStringLiteral("Bin.framework")});
}

// --- the enter/exit bracket

TEST_F(InstanceContainerTest, EveryCallLeavesThePluginAndBackendGlobalsUnsetAndLetsGoOfTheExporterObject)
{
    TestGorvaneStore store;
    // The account map is what Gorvane.Global is expected to show as accountName.
    store.account = {{QStringLiteral("accountName"), QStringLiteral("ann")}};
    QBTGorvaneStore::setShared(&store);
    // The project configuration mixes scalars with a map and a list. The expectations below show
    // appKey and port reachable on Gorvane, Gorvane.Project and Gorvane.Global, while the map and
    // list entries read as undefined.
    document.setGorvaneConf({{QStringLiteral("appKey"), QStringLiteral("k1")},
                             {QStringLiteral("port"), 8080},
                             {QStringLiteral("nested"), QVariantMap{{QStringLiteral("a"), 1}}},
                             {QStringLiteral("flags"), QVariantList{1, 2}}});
    // seen() records the globals visible inside a hook and keeps the exporter argument. The five
    // hooks cover a valid list, a throw, a string where a list is wanted, a self-referencing
    // object that cannot convert, and a number from a text hook.
    const QByteArray script =
        "this.seen = function(x) { app.seen = {plugin: Plugin.name, appKey: Gorvane.appKey, port: Gorvane.Project.port,\n"
        "  nested: typeof Gorvane.nested, flags: typeof Gorvane.Project.flags, account: Gorvane.Global.accountName,\n"
        "  globalKey: Gorvane.Global.appKey}; app.keptExporter = x; };\n"
        "this.getAndroidGradleProperties = function(x) { this.seen(x); return ['a=1']; };\n"
        "this.getAndroidManifestPermissions = function(x) { this.seen(x); throw new Error('no'); };\n"
        "this.getAndroidManifestFeatures = function(x) { this.seen(x); return 'text'; };\n"
        "this.getAndroidGradleModuleDependencies = function(x) { this.seen(x); var o = {}; o.self = o; return o; };\n"
        "this.writeAndroidProjectGradleTemplate = function(x) { this.seen(x); return 12; };\n";
    TestInstanceOwner owner;
    auto container = bind(plugin(QStringLiteral("com.x.calls"), script), owner);
    // Binding gave the store the document's patch and reloaded it at least once.
    EXPECT_EQ(store.lastPatch, document.appPatch());
    EXPECT_GE(store.reloads, 1);

    // The batch prompter collects the alert of the throwing hook instead of showing it; the scope
    // restores the previous prompter at the end of the test.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope quiet(prompter);
    RecordingExporterObjects exporter;
    ZWLogCapture log;
    using Call = std::function<void()>;
    const std::pair<const char*, Call> calls[] = {
        {"passing", [&] { EXPECT_EQ(container->getAndroidGradleProperties(exporter), QVariantList{QStringLiteral("a=1")}); }},
        {"throwing", [&] { EXPECT_FALSE(container->getAndroidManifestPermissions(exporter)); }},
        {"wrong result", [&] { EXPECT_FALSE(container->getAndroidManifestFeatures(exporter)); }},
        {"failed conversion", [&] { EXPECT_FALSE(container->getAndroidGradleModuleDependencies(exporter)); }},
        {"text hook", [&] { EXPECT_EQ(container->writeAndroidProjectGradleTemplate(exporter), QStringLiteral("12")); }},
    };
    for (const auto& [what, call] : calls) {
        // The count is taken before each call so the check can require exactly one exporter object
        // per hook, whatever the outcome.
        const qsizetype before = exporter.made.size();
        // Clearing app.seen proves that this call ran seen() rather than an earlier one.
        document.appPatch()->executeScript(QStringLiteral("app.seen = undefined;"));
        call();
        ASSERT_EQ(exporter.made.size(), before + 1) << what;
        EXPECT_EQ(exporter.projectObjects.last(), container.get()) << what;
        // Every exporter object made so far has been released, even after a throw or a failed
        // conversion.
        EXPECT_EQ(exporter.released.size(), exporter.made.size()) << what;
        EXPECT_EQ(eval(QStringLiteral("app.seen")),
                  QStringLiteral("{\"plugin\":\"Gauge\",\"appKey\":\"k1\",\"port\":8080,\"nested\":\"undefined\","
                                 "\"flags\":\"undefined\",\"account\":\"ann\",\"globalKey\":\"k1\"}"))
            << what;
        // Plugin and Gorvane exist only while a hook runs. After the call, success or failure,
        // both are undefined again.
        EXPECT_EQ(eval(QStringLiteral("typeof Plugin + ' ' + typeof Gorvane")), QStringLiteral("\"undefined undefined\"")) << what;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("getAndroidManifestFeatures")));
    EXPECT_TRUE(log.contains(QStringLiteral("invalid return value for 'getAndroidManifestFeatures'")));
    // Reset because store is a local that is about to go out of scope.
    QBTGorvaneStore::setShared(nullptr);
}

TEST_F(InstanceContainerTest, ADescribeErrorOfAPaletteInstanceNamesThePlugin)
{
    // An owner named like a palette's temporary instance; the logged error must carry this name
    // and the plug-in id.
    TestInstanceOwner owner(QStringLiteral("<tempInstance: com.x.y>"));
    ZWLogCapture log;
    auto container =
        bind(plugin(QStringLiteral("com.x.y"), "this.describePlugin = function() { throw new Error('bad'); };"), owner);
    EXPECT_EQ(container->displayName(), QStringLiteral("Untitled plugin"));
    bool found = false;
    // Lines are scanned because the error text sits between ":  " and the " - plugin id:" suffix,
    // so no fixed whole line can be matched.
    for (const QString& line : log.lines()) {
        if (line.contains(QStringLiteral("runtime error calling JavaScript method describePlugin() for plugin instance "
                                         "<tempInstance: com.x.y>:  ")))
            found = found || line.endsWith(QStringLiteral(" - plugin id: com.x.y"));
    }
    EXPECT_TRUE(found) << log.lines().join(QLatin1Char('\n')).toStdString();
}

// --- results of the wrong kind

TEST_F(InstanceContainerTest, ResultsOfTheWrongKindGiveNoneOrKeepTheStoredValue)
{
    // Each hook gives a value of the wrong kind, to show which accessors yield empty, which yield
    // failure, and which keep an earlier value.
    const QByteArray script = "this.getIOSModuleImports = function() { return 'UIKit'; };\n"
                              "this.getAndroidManifestPermissions = function() { return 'CAMERA'; };\n"
                              "this.inspectorUIDefinition = [{type: 'label', text: 'first'}];\n"
                              "this.getInspectorUIDefinitionForContext = function(c) { return [{type: c}, 'skipped', {type: 'b'}]; };\n"
                              "this.persist = function() { return ['not', 'a', 'map']; };\n";
    TestInstanceOwner owner;
    auto container = bind(plugin(QStringLiteral("com.x.kinds"), script), owner);
    RecordingExporterObjects exporter;
    ZWLogCapture log;
    // For imports, a string answer yields an empty list without failing.
    EXPECT_EQ(container->getIOSModuleImports(exporter), QVariantList());
    // For permissions, the same kind of string answer fails, and the log quotes the bad value as
    // JSON.
    EXPECT_FALSE(container->getAndroidManifestPermissions(exporter));
    EXPECT_TRUE(log.contains(QStringLiteral("invalid return value for 'getAndroidManifestPermissions': \"CAMERA\"")));

    // The definition property, a one-item array, is read once and kept for comparison.
    const QVariantList first = container->inspectorUIDefinitionPlist();
    ASSERT_EQ(first.size(), 1);
    document.appPatch()->executeScript(QStringLiteral("this.instance1.inspectorUIDefinition = {type: 'not a list'};"));
    // Once the property is no longer an array, the previously read definition is still returned.
    EXPECT_EQ(container->inspectorUIDefinitionPlist(), first);
    // The rejected definition is logged. For a context, only the map items of the script's answer
    // are kept. For 'row', [{type:'row'}, 'skipped', {type:'b'}] loses its string and leaves two
    // maps.
    EXPECT_TRUE(log.contains(QStringLiteral("invalid interface def")));

    // For a context: the maps of the list the script answers.
    EXPECT_EQ(container->inspectorUIDefinitionPlistForContext(QStringLiteral("row")),
              (QVariantList{QVariantMap{{QStringLiteral("type"), QStringLiteral("row")}},
                            QVariantMap{{QStringLiteral("type"), QStringLiteral("b")}}}));

    // A persist answer that is not a map keeps the data there was.
    container->setScriptData(QVariantMap{{QStringLiteral("kept"), 1}});
    // persist answers an array, not a map, so the data set just before stays as it was.
    container->_runPersist();
    EXPECT_EQ(container->scriptData(), (QVariantMap{{QStringLiteral("kept"), 1}}));
}

TEST_F(InstanceContainerTest, DataLinkageAndFunctionsByName)
{
    // The take-values hook joins its second and third parameters. The linkage hook throws only for
    // type 'bad'. onCreatePlugin reports whether Plugin exists while it runs.
    const QByteArray script = "this.writeIOSTakeValuesFromDataSheetCode = function(x, clip, column) { return clip + '.' + column; };\n"
                              "this.takeContentsFromDataLinkageValue = function(v, type) {\n"
                              "  if (type == 'bad') throw new Error('cannot take ' + v); app.taken = [v, type]; };\n"
                              "this.onCreatePlugin = function() { app.created = typeof Plugin; return 5; };\n";
    TestInstanceOwner owner;
    auto container = bind(plugin(QStringLiteral("com.x.link"), script), owner);
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope quiet(prompter);
    // Expected true for this script, which defines the take-values hook.
    EXPECT_TRUE(container->canTakeValuesFromDataSheet());
    RecordingExporterObjects exporter;
    // The script's clip and column parameters receive "elem1" and the last argument, "title", and
    // the hook returns "elem1.title".
    EXPECT_EQ(container->writeIOSTakeValuesFromDataSheetCode(exporter, QStringLiteral("elem1"), QStringLiteral("v"),
                                                             QStringLiteral("t"), QStringLiteral("title")),
              QStringLiteral("elem1.title"));
    EXPECT_TRUE(container->takeContentsFromDataLinkageValue(QStringLiteral("Ann"), QStringLiteral("text")));
    EXPECT_EQ(eval(QStringLiteral("app.taken")), QStringLiteral("[\"Ann\",\"text\"]"));
    // A throwing linkage hook makes the call return false.
    EXPECT_FALSE(container->takeContentsFromDataLinkageValue(QStringLiteral("Bob"), QStringLiteral("bad")));
    // Exactly one alert is collected, and its informative text carries the script's error message.
    ASSERT_EQ(prompter->records().size(), 1) << "the error is shown";
    EXPECT_TRUE(prompter->records()[0].alert.informativeText.contains(QStringLiteral("cannot take Bob")));

    // The script's return value comes back as a JS value (5), and Plugin is an object during the
    // call.
    const ZWJSValuePtr result = container->runScriptFunctionNamed(QStringLiteral("onCreatePlugin"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stringValue(), QStringLiteral("5"));
    EXPECT_EQ(eval(QStringLiteral("app.created")), QStringLiteral("\"object\""));
    // An empty function name yields no value.
    EXPECT_FALSE(container->runScriptFunctionNamed(QString()));
    ZWLogCapture log;
    // The "ignoring" variant leaves no log line for an absent function.
    container->runScriptFunctionIgnoringIfNotExists(QStringLiteral("noSuchFunction"));
    EXPECT_FALSE(log.contains(QStringLiteral("noSuchFunction")));
}

// --- archive, copy, updates

TEST_F(InstanceContainerTest, ArchivesTheFourKeysAndReadsThemBack)
{
    // One dependency file and a persist answer, so that all four archive keys have content.
    auto gauge = plugin(QStringLiteral("com.x.archived"), "this.persist = function() { return {level: 7}; };",
                        {{QStringLiteral("dep.js"), "var d = 1;"}}, {QStringLiteral("dep.js")});
    registry.plugins = {gauge};
    TestInstanceOwner owner;
    auto container = bind(gauge, owner);
    const QByteArray archive = PlinthArchive(container);
    // Each key name appears literally in the archived bytes.
    for (const char* key : {"QBT::pluginPackageId", "QBT::scriptDependencies", "QBT::script", "QBT::persistentScriptData"})
        EXPECT_TRUE(archive.contains(key)) << key;
    // The registry lets decoding resolve the package id back to the same plug-in object.
    auto read = PlinthUnarchiveAs<QBTScriptedPluginInstanceContainer>(archive);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plugin(), gauge);
    EXPECT_EQ(read->script(), gauge->script());
    // The dependencies hold the file's script text, not its name.
    EXPECT_EQ(read->scriptDependencies(), QStringList{QStringLiteral("var d = 1;")});
    EXPECT_EQ(read->scriptData(), (QVariantMap{{QStringLiteral("level"), 7}}));
    // A decoded instance does not follow plug-in updates; compare the copy below and the update
    // test.
    EXPECT_FALSE(read->followsPluginUpdates());
}

TEST_F(InstanceContainerTest, AnArchiveWhosePluginIsMissingIsToldToTheUnarchiver)
{
    // A legacy archive carries only a script. Its package id sits on the script's first line, as
    // this.__pluginPackageId.
    const QString legacyScript = QStringLiteral("this.__pluginPackageId = \"com.x.legacy\";\nthis.a = 1;\n");
    struct Case {
        const char* what;
        std::function<void(ZWCoder&)> write;
        QString loggedFragment;
        QString expectedScript;
    };
    // Case one writes only an identifier that the empty registry cannot resolve: the script stays
    // empty and com.x.gone is reported missing. Case two writes only a legacy script: the script
    // is kept, the log gives its length, and com.x.legacy is reported missing.
    const Case cases[] = {
        {"with an identifier, no plug-in",
         [](ZWCoder& coder) { coder.encodeString(QStringLiteral("com.x.gone"), QStringLiteral("QBT::pluginPackageId")); },
         QStringLiteral("warning: plugin missing: decoded id was 'com.x.gone'"), QString()},
        {"legacy form with its script",
         [&](ZWCoder& coder) { coder.encodeString(legacyScript, QStringLiteral("QBT::script")); },
         QStringLiteral("warning: plugin 'com.x.legacy' not available, setting script from decoded data (len: %1)")
             .arg(legacyScript.size()),
         legacyScript},
    };
    for (const Case& c : cases) {
        auto raw = std::make_shared<RawInstanceArchive>();
        raw->writer = c.write;
        const QByteArray bytes = PlinthArchive(raw);
        ZWLogCapture log;
        // The unarchiver is built directly so that knownMissingPluginIds() can be read after
        // decoding.
        VivuKeyedUnarchiver unarchiver(bytes, nullptr, QString());
        auto read = std::dynamic_pointer_cast<QBTScriptedPluginInstanceContainer>(unarchiver.decodeObject(QStringLiteral("root")));
        ASSERT_TRUE(read) << c.what;
        EXPECT_TRUE(log.contains(c.loggedFragment)) << c.what << "\n" << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(read->script(), c.expectedScript) << c.what;
        EXPECT_FALSE(read->plugin()) << c.what;
        // The case with a script is the legacy one; the other expects the identifier written under
        // QBT::pluginPackageId.
        const QString expectedId = c.expectedScript.isEmpty() ? QStringLiteral("com.x.gone") : QStringLiteral("com.x.legacy");
        EXPECT_EQ(unarchiver.knownMissingPluginIds(), QStringList{expectedId}) << c.what;
    }
}

TEST_F(InstanceContainerTest, TheLegacyFormFindsItsPluginInTheScript)
{
    // The installed plug-in and the archived script name the same id but set different properties
    // (fresh and old).
    auto legacy = plugin(QStringLiteral("com.x.legacy"), "this.__pluginPackageId = \"com.x.legacy\";\nthis.fresh = 1;\n");
    registry.plugins = {legacy};
    // The archive holds only a legacy script, so the plug-in must be found through the id in that
    // script.
    auto read = PlinthReadArchiveWrittenAs<QBTScriptedPluginInstanceContainer>(
        QStringLiteral("QBTScriptedPluginInstanceContainer"), [](ZWCoder& coder) {
            coder.encodeString(QStringLiteral("this.__pluginPackageId = \"com.x.legacy\";\nthis.old = 1;\n"),
                               QStringLiteral("QBT::script"));
        });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plugin(), legacy);
    EXPECT_EQ(read->script(), legacy->script()) << "the installed plug-in's script, not the archived one";
}

TEST_F(InstanceContainerTest, ACopyCarriesWhatPersistAnswersAtThatMoment)
{
    TestInstanceOwner owner;
    auto container = bind(plugin(QStringLiteral("com.x.copy"),
                                 "this.level = 1; this.persist = function() { return {level: this.level}; };"),
                          owner);
    // level is changed after binding, so the copy shows whether persist ran at copy time (5) or at
    // bind time (1).
    document.appPatch()->executeScript(QStringLiteral("this.instance1.level = 5;"));
    // The copy's script data is what persist answers now: {level: 5}.
    auto copy = std::dynamic_pointer_cast<QBTScriptedPluginInstanceContainer>(container->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->scriptData(), (QVariantMap{{QStringLiteral("level"), 5}}));
    EXPECT_EQ(copy->plugin(), container->plugin());
    // A copy starts without an owner; the update test binds one by hand.
    EXPECT_FALSE(copy->owner());
    // Unlike a decoded instance, a copy follows plug-in updates.
    EXPECT_TRUE(copy->followsPluginUpdates());
}

TEST_F(InstanceContainerTest, AReplacedPluginRefreshesMadeAndCopiedInstancesButNotDecodedOnes)
{
    // Two bundles with one identifier stand for an installed plug-in and its replacement.
    auto first = plugin(QStringLiteral("com.x.update"), "this.version = 1;");
    auto second = plugin(QStringLiteral("com.x.update"), "this.version = 2;");
    registry.plugins = {first};
    TestInstanceOwner madeOwner, copyOwner, decodedOwner(QStringLiteral("decoded"));
    auto made = bind(first, madeOwner, QStringLiteral("made"));
    // The copy is bound by hand under its own name so that its script state can be read
    // separately.
    auto copy = std::dynamic_pointer_cast<QBTScriptedPluginInstanceContainer>(made->copyObject());
    copyOwner.container = copy.get();
    copy->setOwner(&copyOwner);
    copy->setNameInJSRoot(QStringLiteral("copied"));
    copy->setAppPatch(document.appPatch());
    // The round trip gives a decoded instance, which does not follow updates.
    auto decoded = PlinthRoundTrip<QBTScriptedPluginInstanceContainer>(made);
    decodedOwner.container = decoded.get();
    decoded->setOwner(&decodedOwner);
    decoded->setNameInJSRoot(QStringLiteral("decoded"));
    decoded->setAppPatch(document.appPatch());
    // The made instance's count is taken here so that only the notification's effect is measured.
    const int madeRefreshes = madeOwner.refreshes;

    // The notification's object is the old plug-in, and its "replacedWithPlugin" entry is the new
    // one.
    ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification, ZWObjectRef(first),
                                               {{QStringLiteral("replacedWithPlugin"), ZWVariant(second)}});
    EXPECT_EQ(made->plugin(), second);
    EXPECT_EQ(copy->plugin(), second);
    // The decoded instance keeps the old plug-in, and its script still reports version 1.
    EXPECT_EQ(decoded->plugin(), first);
    EXPECT_EQ(eval(QStringLiteral("[this.made.version, this.copied.version, this.decoded.version]")), QStringLiteral("[2,2,1]"));
    EXPECT_EQ(madeOwner.refreshes, madeRefreshes + 1);
    // Made and copy each refresh once, with the new script, which is why both report version 2.
    // The decoded owner is never told.
    EXPECT_EQ(copyOwner.refreshes, 1);
    EXPECT_EQ(decodedOwner.refreshes, 0);
}

TEST_F(InstanceContainerTest, DocumentNotificationsRefreshAndUnbind)
{
    TestInstanceOwner owner;
    auto container = bind(plugin(QStringLiteral("com.x.doc"), "app.runs = (app.runs || 0) + 1;"), owner);
    // Loading the document runs the script again, so app.runs goes from 1 at bind to 2, and the
    // owner is refreshed once.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentWasLoadedNotification, ZWObjectRef(&document));
    EXPECT_EQ(eval(QStringLiteral("app.runs")), QStringLiteral("2"));
    EXPECT_EQ(owner.refreshes, 1);
    // Closing the document unbinds the instance: both document and app patch become null.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentWillCloseNotification, ZWObjectRef(&document));
    EXPECT_FALSE(container->document());
    EXPECT_FALSE(container->appPatch());
}

// The credentials window of the backend plug-ins.
class TestFirstLaunchWindow : public QBTGorvaneCredentialsPrompt {
public:
    // Whether the window is shown; tests flip shows to choose the waiting or the immediate path.
    bool showWindowIfNeeded() override { return shows; }
    bool loginSuccessfuly() const override { return loggedIn; }
    // Counts calls; the first case expects one even though no window is shown.
    void window() override { ++windowCalls; }
    bool shows = false;
    bool loggedIn = false;
    int windowCalls = 0;
};

TEST_F(InstanceContainerTest, ABackendPluginWaitsForCredentialsUntilItUnbinds)
{
    // The prompt is registered for this test only and reset to null at the end.
    TestFirstLaunchWindow window;
    QBTGorvaneCredentialsPrompt::setSharedController(&window);
    const QByteArray script = "this.describePlugin = function(key) { return key == 'defaultNameForNewInstance' ? 'gvrserv' : undefined; };";
    int posted = 0;
    // The token is kept for the whole test so the observer stays registered while posted counts
    // metadata-load posts.
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTLoadMetadataAfterOpenProjectNotification, nullptr, [&](const ZWNotification&) { ++posted; });

    // Logged in and nothing to ask: the metadata loads at once.
    window.loggedIn = true;
    TestInstanceOwner first;
    auto ready = bind(plugin(QStringLiteral("com.x.ready"), script), first);
    EXPECT_FALSE(ready->waitsForCredentials());
    EXPECT_EQ(posted, 1);
    // Logged in with nothing to show: the metadata loads at once, with exactly one post and one
    // window() call.
    EXPECT_EQ(window.windowCalls, 1);

    // The window shows: the instance waits, and stops waiting when it unbinds.
    window.shows = true;
    window.loggedIn = false;
    TestInstanceOwner second;
    auto waiting = bind(plugin(QStringLiteral("com.x.wait"), script), second, QStringLiteral("instance2"));
    // A shown window leaves the instance waiting for credentials.
    EXPECT_TRUE(waiting->waitsForCredentials());
    // Unbinding from the app patch ends the wait.
    waiting->setAppPatch(nullptr);
    EXPECT_FALSE(waiting->waitsForCredentials());
    QBTGorvaneCredentialsPrompt::setSharedController(nullptr);
}

TEST_F(InstanceContainerTest, WithoutAWindowTheMetadataLoadsExactlyWhenAPasswordIsStored)
{
    // No credentials window is registered here, so only the stored account values decide.
    const QByteArray script = "this.describePlugin = function(key) { return key == 'defaultNameForNewInstance' ? 'gvrconnector' : undefined; };";
    int posted = 0;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTLoadMetadataAfterOpenProjectNotification, nullptr, [&](const ZWNotification&) { ++posted; });
    TestGorvaneStore store;
    QBTGorvaneStore::setShared(&store);
    // Empty store: no post. Account name only: no post. Password present: exactly one post.
    const std::pair<QVariantMap, int> cases[] = {
        {{}, 0},
        {{{QStringLiteral("accountName"), QStringLiteral("ann")}}, 0},
        {{{QStringLiteral("accountPassword"), QStringLiteral("pw")}}, 1},
    };
    int index = 0;
    for (const auto& [stored, expected] : cases) {
        store.stored = stored;
        posted = 0;
        TestInstanceOwner owner;
        // Each case uses its own plug-in id and root name so instances from earlier cases cannot
        // collide.
        auto container = bind(plugin(QStringLiteral("com.x.batch%1").arg(index), script), owner,
                              QStringLiteral("batch%1").arg(index));
        // posted was reset before binding, so it counts only this case's posts.
        EXPECT_EQ(posted, expected) << index;
        EXPECT_FALSE(container->waitsForCredentials()) << index;
        ++index;
    }
    QBTGorvaneStore::setShared(nullptr);
}

// --- host objects

TEST_F(InstanceContainerTest, TheScriptedObjectReadsSheetsAndSlotsByName)
{
    // Two sheets, each with one row titled with the sheet's name, and a data slot "score" holding
    // 12.
    QBTAppPatch* graph = document.appPatch();
    for (const char* name : {"Products", "People"}) {
        auto sheet = std::make_shared<QBTDataSheetNode>(QString::fromLatin1(name));
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{QStringLiteral("title"), QString::fromLatin1(name)}}));
        graph->addNode(sheet);
    }
    // The slot is named after creation and found by that name from the script.
    auto slot = std::make_shared<QBTDataSlotNode>();
    slot->setName(QStringLiteral("score"));
    slot->setObjectValue(12);
    graph->addNode(slot);
    TestInstanceOwner owner;
    auto container = bind(plugin(QStringLiteral("com.x.sheets"), "this.x = 1;"), owner);
    // Rows are looked up by sheet name; an unknown name gives undefined.
    EXPECT_EQ(eval(QStringLiteral("this.instance1.getDataSheetRows('People')")), QStringLiteral("[{\"title\":\"People\"}]"));
    EXPECT_EQ(eval(QStringLiteral("this.instance1.getDataSheetRows('Nobody')")), QStringLiteral("undefined"));
    // The sheets come back keyed by name. Each entry is checked with contains() so that key order
    // does not matter.
    const QString sheets = eval(QStringLiteral("this.instance1.getDataSheets()"));
    EXPECT_TRUE(sheets.contains(QStringLiteral("\"Products\":[{\"title\":\"Products\"}]"))) << sheets.toStdString();
    EXPECT_TRUE(sheets.contains(QStringLiteral("\"People\":[{\"title\":\"People\"}]"))) << sheets.toStdString();
    EXPECT_EQ(eval(QStringLiteral("this.instance1.getDataSlotValue('score')")), QStringLiteral("12"));
    EXPECT_TRUE(eval(QStringLiteral("this.instance1.getDataSlots()")).contains(QStringLiteral("\"score\":12")));
    EXPECT_EQ(eval(QStringLiteral("this.instance1.getElementName()")), QStringLiteral("\"Gauge 1\""));
    // The element name comes from the owner's default name; the node utils are an empty object.
    EXPECT_EQ(eval(QStringLiteral("this.instance1.getNodeUtils()")), QStringLiteral("{}"));
    // The owner is not a web-service node, so there are no options.
    EXPECT_EQ(eval(QStringLiteral("this.instance1.getDataSheetOptions()")), QStringLiteral("undefined")) << "not a web service";
    // Calling getDataSheetRows with no name throws inside the script rather than returning a
    // value.
    EXPECT_EQ(eval(QStringLiteral("(function(o){ try { o.getDataSheetRows(); return 'ran'; } catch (e) { return 'threw'; } })(this.instance1)")),
              QStringLiteral("\"threw\""));
}

// A web-service block whose sheets get options from its plug-in.
class TestScriptedWebService : public QBTProjectNode, public QBTScriptedWebServiceNodeServices {
    ZW_OBJECT(TestScriptedWebService, QBTProjectNode)
public:
    // A node named "service" that reports com.x.web as its web-service plug-in.
    TestScriptedWebService() : QBTProjectNode(QStringLiteral("service")) {}
    QString webServicePluginPackageIdentifier() const override { return QStringLiteral("com.x.web"); }
    // Options for a sheet are a map naming that sheet, so tests can see which sheet was chosen.
    QVariant _createSheetOptionsForDataSheet(QBTDataSheetNode* sheet) override
    {
        return QVariantMap{{QStringLiteral("sheet"), sheet->name()}};
    }
};
ZW_DEFINE_CLASS(TestScriptedWebService, QBTProjectNode)

class TestServiceOwner : public TestScriptedWebService, public QBTScriptedPluginInstanceOwner {
    ZW_OBJECT(TestServiceOwner, TestScriptedWebService)
public:
    // The owner is also the web-service node the sheets link to.
    QBTScriptedPluginInstanceContainer* scriptedPluginInstanceContainer() override { return container; }
    QBTScriptedPluginInstanceContainer* container = nullptr;
};
ZW_DEFINE_CLASS(TestServiceOwner, TestScriptedWebService)

TEST_F(InstanceContainerTest, AWebServiceGetsTheOptionsOfItsSheets)
{
    QBTAppPatch* graph = document.appPatch();
    auto service = std::make_shared<TestServiceOwner>();
    graph->addNode(service);
    // A sheet with no link to the service, used as the negative case.
    auto unrelated = std::make_shared<QBTDataSheetNode>(QStringLiteral("Unrelated"));
    graph->addNode(unrelated);
    // Two sheets linked to the service, added in order First, Second.
    for (const char* name : {"First", "Second"}) {
        auto sheet = std::make_shared<QBTDataSheetNode>(QString::fromLatin1(name));
        sheet->setWebServiceNode(service);
        graph->addNode(sheet);
    }
    // Bound by hand because the owner is the service node, not a TestInstanceOwner.
    auto container = QBTScriptedPluginInstanceContainer::makeWithPlugin(plugin(QStringLiteral("com.x.web"), "this.x = 1;"));
    service->container = container.get();
    container->setOwner(service.get());
    container->setNameInJSRoot(QStringLiteral("web"));
    container->setAppPatch(graph);
    // With no argument, the options of the first linked sheet come back.
    EXPECT_EQ(eval(QStringLiteral("this.web.getDataSheetOptions()")), QStringLiteral("{\"sheet\":\"First\"}"));
    EXPECT_EQ(eval(QStringLiteral("this.web.getDataSheetOptions('Second')")), QStringLiteral("{\"sheet\":\"Second\"}"));
    // A sheet not linked to this service gives undefined.
    EXPECT_EQ(eval(QStringLiteral("this.web.getDataSheetOptions('Unrelated')")), QStringLiteral("undefined"));
    // The project info lists the plug-in id of the graph's web-service node.
    EXPECT_EQ(eval(QStringLiteral("this.web.getProjectInfo()")), QStringLiteral("{\"webServicePlugins\":[\"com.x.web\"]}"));
}

TEST_F(InstanceContainerTest, PluginResourcesAreReadInsideTheBundleOnly)
{
    // read() returns 'none' for undefined, 'text:' plus the string, or 'bytes:' plus the length.
    // run() stores that in app.read.
    const QByteArray script = "this.read = function(path, encoding) {\n"
                              "  var r = encoding === undefined ? Plugin.readResourceFile(path) : Plugin.readResourceFile(path, encoding);\n"
                              "  return r === undefined ? 'none' : (typeof r == 'string' ? 'text:' + r : 'bytes:' + r.length); };\n"
                              "this.run = function(path, encoding) { app.read = this.read(path, encoding); };\n";
    // "héllo" is 6 bytes in UTF-8: h, l, l and o take one byte each and é takes two.
    auto bundle = plugin(QStringLiteral("com.x.res"), script, {{QStringLiteral("notes.txt"), "héllo"}});
    const QString outside = pathIn(QStringLiteral("secret.txt"));
    QFile secret(outside);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    const QString resources = bundle->bundle()->resourcePath();
    // A symbolic link inside the resources that points to a file outside the bundle.
    ASSERT_TRUE(QFile::link(outside, resources + QStringLiteral("/link.txt")));
    TestInstanceOwner owner;
    auto container = bind(bundle, owner);
    struct Case {
        QString path;
        QString encoding;
        QString expected;
    };
    // UTF-8 and utf8 decode to text. latin1 and no encoding both give 6 bytes. A parent-relative
    // path, the link and an absolute outside path all give undefined.
    const Case cases[] = {
        {QStringLiteral("notes.txt"), QStringLiteral("UTF-8"), QStringLiteral("\"text:héllo\"")},
        {QStringLiteral("notes.txt"), QStringLiteral("utf8"), QStringLiteral("\"text:héllo\"")},
        {QStringLiteral("notes.txt"), QStringLiteral("latin1"), QStringLiteral("\"bytes:6\"")},
        {QStringLiteral("notes.txt"), QString(), QStringLiteral("\"bytes:6\"")},
        {QStringLiteral("../Info.plist"), QString(), QStringLiteral("\"none\"")},
        {QStringLiteral("link.txt"), QStringLiteral("UTF-8"), QStringLiteral("\"none\"")},
        {outside, QStringLiteral("UTF-8"), QStringLiteral("\"none\"")},
    };
    for (const Case& c : cases) {
        // With no encoding the call passes one argument, so the script takes its one-parameter
        // branch.
        const QString call = c.encoding.isNull() ? QStringLiteral("this.run('%1')").arg(c.path)
                                                 : QStringLiteral("this.run('%1', '%2')").arg(c.path, c.encoding);
        document.appPatch()->executeScript(QStringLiteral("app.read = undefined;"));
        container->executeScript(call); // Plugin is set only inside the instance's calls
        EXPECT_EQ(eval(QStringLiteral("app.read")), c.expected) << c.path.toStdString() << " " << c.encoding.toStdString();
    }
    // A resource path that climbs out of the bundle gives undefined.
    container->executeScript(QStringLiteral("app.path = Plugin.getPathForResource('../x');"));
    EXPECT_EQ(eval(QStringLiteral("app.path")), QStringLiteral("undefined"));
}

TEST_F(InstanceContainerTest, SetPropertyReachesTheBackendObjectAndTheStore)
{
    TestInstanceOwner owner;
    // The script sets a backend property and reads it back through the getter in the same call.
    auto container = bind(plugin(QStringLiteral("com.x.store"), "this.x = 1;"), owner);
    const QString script = QStringLiteral("Gorvane.Global.setProperty('accountName', 'bob'); app.after = Gorvane.Global.accountName;");
    {
        // The store lives only in this block and is unset inside it, before its destruction.
        TestGorvaneStore store;
        QBTGorvaneStore::setShared(&store);
        container->executeScript(script);
        // The value reached the store under its key, and the script's getter saw it.
        QBTGorvaneStore::setShared(nullptr);
        EXPECT_EQ(store.stored.value(QStringLiteral("accountName")), QVariant(QStringLiteral("bob")));
        EXPECT_EQ(eval(QStringLiteral("app.after")), QStringLiteral("\"bob\""));
    }
    // Without a store the project's configuration takes the value.
    container->executeScript(QStringLiteral("Gorvane.Global.setProperty('region', 'eu');"));
    // Without a shared store, setProperty writes into the document's backend configuration
    // instead.
    EXPECT_EQ(document.gorvaneConf().value(QStringLiteral("region")), QVariant(QStringLiteral("eu")));
}

} // namespace
