/*
 * Tests QBTScriptedServiceNode, the block that hosts a scripted service plug-in in a project graph
 * and calls its JavaScript hooks for export. The fixture copies a fixture plug-in bundle into a
 * temporary folder under a chosen display name, loads the copy, and records it in a registry that
 * is installed as the shared one for the length of the test. join makes a block of such a plug-in
 * and adds it to the document's graph, where its script runs. Tests change how each hook behaves
 * by setting a switches map as script data. RecordingExporterObjects replaces the exporter factory
 * so tests can check that every per-call exporter object is made for the block and then released.
 */
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDocument.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectTypes.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedServiceNode.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWBatchPrompter.h"
#include "ZWCairoBitmap.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWJSBridgeObject.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString kFixtureBundle = QStringLiteral("plugins/Test Service.plugin");

// The "<AppExporter>" objects handed to hooks: what they were made for, and which were let go.
class RecordingExporterObjects : public QBTPluginExporterObjectFactory {
public:
    // Stands in for the exporter factory: it makes a bare bridge object on the given context and
    // records it together with the block it was made for, in call order.
    std::shared_ptr<ZWJSBridgeObject> makeExporterObject(ZWObject* projectObject, ZWJSContext& context) override
    {
        auto object = std::make_shared<ZWJSBridgeObject>(&context, nullptr);
        made.append(object.get());
        projectObjects.append(projectObject);
        return object;
    }
    // Only the raw pointer is recorded; comparing released with made checks that every object was
    // let go, in the order it was created.
    void releaseExporterObject(const std::shared_ptr<ZWJSBridgeObject>& object) override { released.append(object.get()); }

    // Parallel lists: entry i of projectObjects is the block passed when made[i] was created.
    QList<ZWJSBridgeObject*> made;
    QList<ZWObject*> projectObjects;
    QList<ZWJSBridgeObject*> released;
};

class TestRegistry : public QBTPluginRegistry {
public:
    // Searches the plug-ins the fixture loaded; when two share an identifier, the first appended
    // wins, and an unknown identifier gives null.
    ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const override
    {
        for (const auto& plugin : plugins) {
            if (plugin->packageIdentifier() == identifier)
                return plugin;
        }
        return nullptr;
    }
    QList<QBTScriptedPluginPtr> plugins;
};

// A non-graph owner for the owner check.
class OtherPatch : public TBNMutablePatch {
    // A patch class other than the project's app patch, used to check that the block refuses an
    // owner of the wrong class.
    ZW_OBJECT(OtherPatch, TBNMutablePatch)
};
// Registers the class, whose name appears in the refusal line checked in
// TheScriptRunsWhenTheBlockJoinsAndInitRunsOnce.
ZW_DEFINE_CLASS(OtherPatch, TBNMutablePatch)

class ScriptedServiceNodeTest : public testing::Test {
protected:
    // Registers project and archive test types, then installs this test's registry as the shared
    // one so plug-in lookups by identifier find the fixture's copies.
    void SetUp() override
    {
        QBTProjectRegisterTypes();
        PlinthRegisterArchiveTestTypes();
        QBTPluginRegistry::setShared(&registry);
    }
    // Clears the shared pointer before the registry member is destroyed, so no later lookup
    // reaches it.
    void TearDown() override { QBTPluginRegistry::setShared(nullptr); }

    // The test plug-in, displayed as `name` (a copy of the fixture with that bundle name).
    QBTScriptedPluginPtr plugin(const QString& name = QStringLiteral("Test Service"))
    {
        // Each call copies into a new folder numbered by m_bundles; the third call, for example,
        // writes <temp>/3/Test.plugin, so copies with different names never overwrite each other.
        const QString source = PlinthFixturePath(kFixtureBundle);
        const QString bundle = m_folder->path() + QStringLiteral("/%1/Test.plugin").arg(++m_bundles);
        for (const QString& file : {QStringLiteral("Contents/Info.plist"), QStringLiteral("Contents/Executables/Main.js")}) {
            QFile in(source + QStringLiteral("/") + file);
            EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
            QByteArray bytes = in.readAll();
            // Only the display-name string in Info.plist is replaced, and the new name is
            // HTML-escaped first so characters such as & or < keep the plist well formed.
            if (file.endsWith(QLatin1String("Info.plist")))
                bytes.replace("<string>Test Service</string>", "<string>" + name.toHtmlEscaped().toUtf8() + "</string>");
            QDir().mkpath(QFileInfo(bundle + QStringLiteral("/") + file).path());
            QFile out(bundle + QStringLiteral("/") + file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        // Loaded from the copy, so the block sees the new display name.
        QBTScriptedPluginPtr loaded = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(bundle));
        EXPECT_TRUE(loaded) << name.toStdString();
        // Appended only when loading succeeds, so registry.plugins.value(0) is the first plug-in
        // this test loaded.
        if (loaded)
            registry.plugins.append(loaded);
        return loaded;
    }

    // A block of the test plug-in with the hooks switched as given, in the document's graph.
    QBTScriptedServiceNodePtr join(const QVariantMap& switches = {}, const QBTScriptedPluginPtr& from = nullptr)
    {
        // With no plug-in given, each call loads a fresh copy of the fixture, so every block has
        // its own plug-in object.
        auto node = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Push"), from ? from : plugin());
        // Skipped when empty, so the block uses the fixture's own answers.
        if (!switches.isEmpty())
            node->pluginInstance()->setScriptData(QVariantMap{{QStringLiteral("switches"), switches}});
        // Adding the block to the graph is what gives it a script object; m_nodes then keeps it
        // alive until the fixture is destroyed.
        document.appPatch()->addNode(node);
        m_nodes.append(node);
        return node;
    }

    // Wraps the script in a function that JSON-encodes its value, so results compare as text: a
    // string iconCanvas comes back with its quotes, undefined comes back as the bare word
    // undefined, and a failed run gives <error>.
    QString eval(const QString& script)
    {
        const ZWJSValuePtr value = document.appPatch()->executeScript(
            QStringLiteral("(function(v){ return v === undefined ? 'undefined' : JSON.stringify(v); })(") + script +
            QStringLiteral(")"));
        return value ? value->stringValue() : QStringLiteral("<error>");
    }

    // returns gives a hook as a function result and value gives it as a plain value; asFunction
    // and asArray in PublishedActionsFollowTheDescriptions compare the two forms.
    static QVariantMap returns(const QVariant& value) { return {{QStringLiteral("returns"), value}}; }
    static QVariantMap value(const QVariant& value) { return {{QStringLiteral("value"), value}}; }

    // Created for each test; the bundles written by plugin() live under it.
    std::unique_ptr<QTemporaryDir> m_folder = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("services"));
    int m_bundles = 0;
    TestRegistry registry;
    QBTDocument document;
    // Declared after the document, so these blocks are destroyed before it.
    QList<QBTScriptedServiceNodePtr> m_nodes;
};

// --- identity

TEST_F(ScriptedServiceNodeTest, ClassAnswers)
{
    // The expected host class identifier and display name are fixed strings.
    EXPECT_EQ(QBTScriptedServiceNode::pluginHostClassId(), QStringLiteral("com.tavrin.zavira.projectmap.service"));
    EXPECT_EQ(QBTScriptedServiceNode::classDisplayName(), QStringLiteral("Service"));
    // servicePlugin must be the very object plugin() appended, compared by pointer.
    auto node = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Push"), plugin());
    EXPECT_EQ(node->servicePlugin(), registry.plugins.value(0));
    EXPECT_TRUE(ZWClassRegistry::shared().classNamed(QStringLiteral("QBTScriptedServiceNode")));
}

TEST_F(ScriptedServiceNodeTest, RootNamesAreCleanedPrefixedAndNumbered)
{
    struct Case {
        const char* displayName;
        const char* stem;
        bool logs;
    };
    // Each expected stem shows how a display name is cleaned: text in parentheses is dropped, a
    // leading digit gets an n in front, accented letters lose their marks, and a name that is
    // nothing but parentheses falls back to servicePluginInstance and logs.
    const Case cases[] = {
        {"Push Notices (beta)", "service_PushNotices", false},
        {"(Internal)", "servicePluginInstance", true},
        {"9 Lives", "service_n9Lives", false},
        {"Caf\u00e9 M\u00f6bel", "service_CafeMobel", false},
    };
    for (const Case& c : cases) {
        ZWLogCapture log;
        auto node = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Block"), plugin(QString::fromUtf8(c.displayName)));
        // The root name must be exactly the stem followed by 0x and lower-case hex digits; the
        // stem is escaped because it is matched as a regular expression.
        const QRegularExpression form(QStringLiteral("^%1(0x[0-9a-f]+)$").arg(QRegularExpression::escape(QString::fromLatin1(c.stem))));
        EXPECT_TRUE(form.match(node->scriptRootName()).hasMatch()) << c.displayName << " → " << node->scriptRootName().toStdString();
        // The instance is registered in the script root under the same name as the block's root
        // name.
        EXPECT_EQ(node->pluginInstance()->nameInJSRoot(), node->scriptRootName());
        EXPECT_EQ(log.contains(QStringLiteral("could not get displayname for plugin")), c.logs) << c.displayName;
    }

    // Two blocks of one plug-in and a copy all differ; the numbers follow each other, so a run that
    // makes the same blocks in the same order names them alike.
    const QBTScriptedPluginPtr push = plugin(QStringLiteral("Push Notices (beta)"));
    auto first = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("A"), push);
    auto second = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("B"), push);
    auto copy = std::dynamic_pointer_cast<QBTScriptedServiceNode>(first->copyObject());
    ASSERT_TRUE(copy);
    // Reads the hex digits after the last 0x; a name ending in 0x1f, for example, gives 31.
    const auto serial = [](const QString& name) { return name.mid(name.lastIndexOf(QStringLiteral("0x")) + 2).toULongLong(nullptr, 16); };
    // Each new block, the copy included, takes the next serial: second is first plus one, and the
    // copy is second plus one.
    EXPECT_EQ(serial(second->scriptRootName()), serial(first->scriptRootName()) + 1);
    EXPECT_EQ(serial(copy->scriptRootName()), serial(second->scriptRootName()) + 1);
    // The copy gets its own plug-in instance instead of sharing the original's.
    EXPECT_NE(copy->pluginInstance(), first->pluginInstance());
}

// --- the hook-call protocol

TEST_F(ScriptedServiceNodeTest, HookResultsOfTheWrongKindGiveNothing)
{
    // The fixture's own answers.
    {
        // A block with no switches returns the fixture's own answers for each hook.
        auto node = join();
        EXPECT_EQ(node->getIOSAppDelegateImports(),
                  QStringLiteral("#import <UserNotifications/UserNotifications.h>\n#import \"TSPushClient.h\"\n"));
        EXPECT_EQ(node->getIOSInfoPlistProperties()->value(QStringLiteral("NSCameraUsageDescription")).toMap(),
                  (QVariantMap{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("value"), QStringLiteral("Scans codes")}}));
        EXPECT_EQ(node->getIOSAppDelegateProtocols(), QStringList{QStringLiteral("UNUserNotificationCenterDelegate")});
        EXPECT_EQ(node->getAndroidApplicationInterfaces(), QStringList{QStringLiteral("android.content.ComponentCallbacks2")});
    }
    ZWLogCapture log;
    {
        // Each hook is made to misbehave in a different way: a list where a map is expected, a
        // string where a list is expected, an empty list where text is expected, the wrong and
        // absent switches, and a throwing hook.
        auto node = join({{QStringLiteral("getIOSInfoPlistProperties"), returns(QVariantList{1, 2})},
                          {QStringLiteral("getIOSAppDelegateProtocols"), returns(QStringLiteral("UIApplicationDelegate"))},
                          {QStringLiteral("getIOSAppDelegateImports"), returns(QVariantList())},
                          {QStringLiteral("getIOSCapabilities"), QStringLiteral("wrong")},
                          {QStringLiteral("getIOSEntitlementsProperties"), QStringLiteral("absent")},
                          {QStringLiteral("getAndroidApplicationInterfaces"), QStringLiteral("throw")}});
        // Cleared after join, so lines logged while the block joined the graph are not counted.
        log.clear();
        EXPECT_FALSE(node->getIOSInfoPlistProperties());
        // A single string where a list is expected gives nothing, and the log names both the
        // expected and the received kind.
        EXPECT_FALSE(node->getIOSAppDelegateProtocols());
        EXPECT_TRUE(log.contains(QStringLiteral("expected array (received: string)")));
        // An empty list from the imports hook gives an empty string that is not null, while the
        // throwing imports hook below gives a null string, so callers can tell the two apart.
        const QString none = node->getIOSAppDelegateImports();
        EXPECT_FALSE(none.isNull());
        EXPECT_EQ(none, QString());
        log.clear();
        EXPECT_FALSE(node->getIOSCapabilities());
        EXPECT_TRUE(log.contains(QStringLiteral("could not call 'getIOSCapabilities'")));
        log.clear();
        // An absent hook is normal: it gives no result and logs nothing.
        EXPECT_FALSE(node->getIOSEntitlementsProperties());
        EXPECT_TRUE(log.lines().isEmpty()) << "an absent hook is normal";
        EXPECT_FALSE(node->getAndroidApplicationInterfaces());
        // A throwing hook gives no result and logs the JavaScript runtime error.
        EXPECT_TRUE(log.contains(QStringLiteral("JavaScript error / Runtime error:")));
    }
    {
        // The import hooks report nothing when they throw, and answer nothing.
        auto node = join({{QStringLiteral("getIOSAppDelegateImports"), QStringLiteral("throw")}});
        log.clear();
        // Unlike other hooks, a throwing imports hook is not logged as a JavaScript error.
        EXPECT_TRUE(node->getIOSAppDelegateImports().isNull());
        EXPECT_FALSE(log.contains(QStringLiteral("JavaScript error")));
    }
}

TEST_F(ScriptedServiceNodeTest, EachCallHasItsOwnExporterObjectInItsPlace)
{
    auto node = join();
    RecordingExporterObjects exporter;
    EXPECT_EQ(node->writeIOSCodeForAppDelegateMethod(QStringLiteral("didFinishLaunchingWithOptions"), exporter),
              QStringLiteral("NSLog(@\"test service started\");\n"));
    EXPECT_EQ(node->getAndroidApplicationImports(exporter), QStringLiteral("import android.util.Log;\n"));
    EXPECT_EQ(node->writeAndroidCodeForApplicationMethod(QStringLiteral("onTrimMemory"), exporter), QString());
    // One exporter object is made for each of the three calls that take an exporter.
    ASSERT_EQ(exporter.made.size(), 3);
    // Every object made is released, in the order made, so none outlives its call.
    EXPECT_EQ(exporter.released, exporter.made);
    // Each of the three objects was made for this block.
    EXPECT_EQ(exporter.projectObjects, (QList<ZWObject*>{node.get(), node.get(), node.get()}));
    // The method came first and the exporter second; the hooks without one get no exporter object.
    EXPECT_EQ(eval(QStringLiteral("app.serviceCalls.slice(-3)")),
              QStringLiteral("[\"writeIOSCodeForAppDelegateMethod\",\"getAndroidApplicationImports\",\"writeAndroidCodeForApplicationMethod\"]"));
    // getIOSInfoPlistProperties takes no exporter, so no object is made and the count stays at
    // three.
    node->getIOSInfoPlistProperties();
    EXPECT_EQ(exporter.made.size(), 3);
}

TEST_F(ScriptedServiceNodeTest, PublishedActionCodeGetsTheActionItsArgumentAndTwoNulls)
{
    auto node = join();
    const QList<QBTCustomInteractEventActionPtr> actions = node->publishedCustomInteractEventActions();
    ASSERT_EQ(actions.size(), 2);
    RecordingExporterObjects exporter;
    QBTInteractEventDescriptor event;
    // actions[1] takes an argument, so the descriptor carries the argument hello for the iOS hook
    // to write.
    event.setTargetInProject(actions[1]);
    event.setArgumentObject(QStringLiteral("hello"));
    EXPECT_EQ(node->writeIOSCodeForPublishedInteractAction(event, exporter), QStringLiteral("// ios send hello true\n"));
    // No argument is set here, and the Android hook writes null in its place after the action
    // identifier ping.
    QBTInteractEventDescriptor plain;
    plain.setTargetInProject(actions[0]);
    EXPECT_EQ(node->writeAndroidCodeForPublishedInteractAction(plain, exporter), QStringLiteral("// android ping null\n"));
}

// --- published actions

TEST_F(ScriptedServiceNodeTest, PublishedActionsFollowTheDescriptions)
{
    auto node = join();
    const QList<QBTCustomInteractEventActionPtr> actions = node->publishedCustomInteractEventActions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->identifier(), QStringLiteral("ping"));
    EXPECT_EQ(actions[0]->name(), QStringLiteral("Ping the service"));
    EXPECT_EQ(actions[0]->displayDescription(), QStringLiteral("Sends a ping"));
    EXPECT_FALSE(actions[0]->takesArgument());
    // The action's owner is the block itself, compared as a shared pointer.
    EXPECT_EQ(actions[0]->owner(), node);
    // The icon only has to be a non-null image.
    EXPECT_FALSE(actions[0]->icon().isNull()) << "the action icon is a picture of the resources";
    EXPECT_TRUE(actions[1]->takesArgument());
    EXPECT_EQ(actions[1]->argumentLabel(), QStringLiteral("Message"));
    EXPECT_EQ(actions[1]->argumentValues(), (QStringList{QStringLiteral("hello"), QStringLiteral("bye")}));
    // Both values are expected to be zero for this fixture action.
    EXPECT_EQ(actions[1]->argumentDataType(), 0u);
    EXPECT_EQ(actions[1]->projectLevelVisibility(), 0u);

    // Three descriptions: an empty id and a missing id are both dropped, so only the one with id
    // flag remains.
    const QVariantList descriptions{
        QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("displayName"), QStringLiteral("Nameless")}},
        QVariantMap{{QStringLiteral("displayName"), QStringLiteral("No id")}},
        QVariantMap{{QStringLiteral("id"), QStringLiteral("flag")}, {QStringLiteral("takesArgument"), false}},
    };
    // Lists each action's identifier, with (arg) appended when it takes an argument, for example
    // flag(arg).
    const auto summary = [](const QBTScriptedServiceNodePtr& block) {
        QStringList texts;
        for (const QBTCustomInteractEventActionPtr& action : block->publishedCustomInteractEventActions())
            texts.append(action->identifier() + (action->takesArgument() ? QStringLiteral("(arg)") : QString()));
        return texts;
    };
    auto asFunction = join({{QStringLiteral("publishedInteractActions"), returns(descriptions)}});
    auto asArray = join({{QStringLiteral("publishedInteractActions"), value(descriptions)}});
    EXPECT_EQ(summary(asFunction), QStringList{QStringLiteral("flag(arg)")});
    // A list given as a function result and the same list given as a plain value must give the
    // same actions and the same event interactions.
    EXPECT_EQ(summary(asArray), summary(asFunction));
    EXPECT_EQ(asArray->eventInteractions(), asFunction->eventInteractions());

    // While the scope lasts, prompts are collected by the batch prompter instead of being shown,
    // so the test can count them.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope quiet(prompter);
    auto throwing = join({{QStringLiteral("publishedInteractActions"), QStringLiteral("throw")}});
    // A throwing action list gives no actions and produces at least one prompt.
    EXPECT_TRUE(throwing->publishedCustomInteractEventActions().isEmpty());
    EXPECT_FALSE(prompter->records().isEmpty()) << "a failing action list is shown to the user";
}

// --- icon and flags

TEST_F(ScriptedServiceNodeTest, IconIsDrawnByTheScript)
{
    auto node = join();
    // The script draws the icon into a canvas; the bitmap is expected to be 128 by 128 pixels and
    // red at its centre, pixel (64, 64).
    const std::shared_ptr<ZWCairoBitmap> icon = node->renderIconUsingJS();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixelsWide(), 128u);
    EXPECT_EQ(icon->pixelsHigh(), 128u);
    const QImage image = icon->imageWithPointSize(QSizeF(128, 128));
    EXPECT_EQ(image.pixelColor(64, 64), QColor(Qt::red));
    // eval returns JSON text, so the expected canvas name keeps its quotes.
    EXPECT_EQ(eval(QStringLiteral("app.iconCanvasName")), QStringLiteral("\"iconCanvas\""));

    ZWLogCapture log;
    // An absent renderIcon is logged as invalid, a throwing one gives no bitmap, and a block
    // outside any graph has no script object to call.
    auto plain = join({{QStringLiteral("renderIcon"), QStringLiteral("absent")}});
    EXPECT_FALSE(plain->renderIconUsingJS());
    EXPECT_TRUE(log.contains(QStringLiteral("** invalid renderIcon JS object:")));
    auto throwing = join({{QStringLiteral("renderIcon"), QStringLiteral("throw")}});
    EXPECT_FALSE(throwing->renderIconUsingJS());
    auto unbound = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Loose"), plugin());
    EXPECT_FALSE(unbound->renderIconUsingJS());
}

TEST_F(ScriptedServiceNodeTest, FlagsAreReadWithoutACall)
{
    struct Case {
        const char* what;
        QVariantMap switches;
        bool multiple;
        bool hidden;
    };
    // Only real booleans set the flags: 1 and the string yes leave both false, as does leaving
    // them out.
    const Case cases[] = {
        {"absent", {}, false, false},
        {"true", {{QStringLiteral("pluginAllowsMultipleInstances"), value(true)}, {QStringLiteral("pluginIsHiddenFromUser"), value(true)}}, true, true},
        {"not booleans", {{QStringLiteral("pluginAllowsMultipleInstances"), value(1)}, {QStringLiteral("pluginIsHiddenFromUser"), value(QStringLiteral("yes"))}}, false, false},
    };
    for (const Case& c : cases) {
        auto node = join(c.switches);
        EXPECT_EQ(node->allowsMultipleInstances(), c.multiple) << c.what;
        EXPECT_EQ(node->hiddenFromUser(), c.hidden) << c.what;
    }
}

// --- life

TEST_F(ScriptedServiceNodeTest, TheScriptRunsWhenTheBlockJoinsAndInitRunsOnce)
{
    // The block is made but not yet added, so no script has run and it has no interactions.
    auto node = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Push"), plugin());
    // eval gives undefined because app.serviceInits has never been set.
    EXPECT_EQ(eval(QStringLiteral("app.serviceInits")), QStringLiteral("undefined")) << "no graph, no script";
    EXPECT_TRUE(node->eventInteractions().isEmpty());
    // Adding the block runs init; setting the same patch as owner afterwards must not run it
    // again, so serviceInits stays at 1.
    document.appPatch()->addNode(node);
    node->setOwner(document.appPatch());
    EXPECT_EQ(eval(QStringLiteral("app.serviceInits")), QStringLiteral("1"));
    EXPECT_EQ(node->eventInteractions().size(), 2);
    // The block's script object is published on the global object under its root name.
    EXPECT_EQ(eval(QStringLiteral("typeof this['") + node->scriptRootName() + QStringLiteral("']")), QStringLiteral("\"object\""));

    // Leaving the graph removes the script object; an owner that is not a project graph is none.
    node->setOwner(nullptr);
    EXPECT_EQ(eval(QStringLiteral("typeof this['") + node->scriptRootName() + QStringLiteral("']")), QStringLiteral("\"undefined\""));
    ZWLogCapture log;
    OtherPatch other;
    // A patch of another class is refused with a log line that names the class, and the instance
    // is left with no app patch.
    node->setOwner(&other);
    EXPECT_TRUE(log.contains(QStringLiteral("app patch not expected class: OtherPatch")));
    EXPECT_FALSE(node->pluginInstance()->appPatch());
    // Detached and deleted so the block leaves the graph before the document is destroyed.
    node->setOwner(nullptr);
    document.appPatch()->deleteNode(node);
}

TEST_F(ScriptedServiceNodeTest, AFailingClassWriterIsLoggedAndShownOnceAndTheCallReturns)
{
    auto node = join({{QStringLiteral("writeIOSClasses"), QStringLiteral("throw")}});
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope quiet(prompter);
    RecordingExporterObjects exporter;
    ZWLogCapture log;
    // A single throwing call must produce exactly one runtime error line, one failure line naming
    // the plug-in, one writeIOSClasses summary line and one prompt, and the call still returns.
    node->writeIOSClasses(exporter);
    EXPECT_EQ(log.count(QStringLiteral("JavaScript error / Runtime error:")), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("test service: writeIOSClasses failed")));
    EXPECT_EQ(log.count(QStringLiteral("** writeIOSClasses: ")), 1);
    EXPECT_EQ(prompter->records().size(), 1);
    // Even when the hook fails, every exporter object made is released.
    EXPECT_EQ(exporter.released, exporter.made);
}

// --- archive

TEST_F(ScriptedServiceNodeTest, ArchiveKeepsTheInstance)
{
    auto node = join({{QStringLiteral("pluginIsHiddenFromUser"), value(true)}});
    // The block read back keeps its name and plug-in but gets a new root name, because each new
    // block takes the next serial.
    auto read = PlinthRoundTrip<QBTScriptedServiceNode>(node);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->pluginInstance());
    EXPECT_EQ(read->name(), QStringLiteral("Push"));
    EXPECT_EQ(read->plugin(), node->plugin());
    EXPECT_NE(read->scriptRootName(), node->scriptRootName());
    // Added to the graph so its script runs and the hidden flag kept in the archived switches can
    // be read.
    document.appPatch()->addNode(read);
    m_nodes.append(read);
    EXPECT_TRUE(read->hiddenFromUser()) << "the persisted switches came back";
}

TEST_F(ScriptedServiceNodeTest, ABlockReadWithoutItsInstanceIsReportedAndSavedBackUnchanged)
{
    // Built with only a name and no plug-in, so the archive holds a block without an instance.
    auto bare = std::make_shared<QBTScriptedServiceNode>(QStringLiteral("Lost Service"));
    const QByteArray bytes = PlinthArchive(bare);
    ZWLogCapture log;
    VivuKeyedUnarchiver unarchiver(bytes, nullptr, QString());
    auto read = std::dynamic_pointer_cast<QBTScriptedServiceNode>(unarchiver.decodeObject(QStringLiteral("root")));
    ASSERT_TRUE(read);
    // The missing plug-in is reported as node:: followed by the block's name.
    EXPECT_EQ(unarchiver.knownMissingPluginIds(), QStringList{QStringLiteral("node::Lost Service")});
    EXPECT_TRUE(log.contains(QStringLiteral("plugin 'Lost Service', class QBTScriptedServiceNode: no instance")));
    EXPECT_FALSE(read->pluginInstance());
    // A block with no instance gives empty answers: no display name, no flags, no actions, and
    // null strings from hooks that write code.
    EXPECT_EQ(read->displayName(), QString());
    EXPECT_FALSE(read->allowsMultipleInstances());
    EXPECT_TRUE(read->publishedCustomInteractEventActions().isEmpty());
    RecordingExporterObjects exporter;
    EXPECT_TRUE(read->getIOSAppDelegateImports().isNull());
    EXPECT_TRUE(read->writeIOSCodeForAppDelegateMethod(QStringLiteral("didFinishLaunchingWithOptions"), exporter).isNull());
    // Archiving the block again gives the same bytes it was read from, so saving it loses nothing
    // from the archive.
    EXPECT_EQ(PlinthArchive(read), bytes);
}

} // namespace
