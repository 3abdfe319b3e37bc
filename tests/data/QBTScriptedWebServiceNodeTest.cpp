/*
 * Tests QBTScriptedWebServiceNode, the block that hosts a web-service plug-in and loads data-sheet
 * rows through its script. The fixture loads one fixture plug-in into a registry that it installs
 * as the shared one, and it cuts the class-wide load timeout to 500 ms; TearDown restores both.
 * Helpers add the block, data sheets and data slots to the document's graph, and run executes
 * scripts with the block's script object as this. Loads are started with readDataSheet against a
 * local HTTP test server, and waitFor turns the Qt event loop until the RecordingDelegate has been
 * called, so rows, errors and the calling thread can be checked. Later tests check that each load
 * reaches its own delegate exactly once and that its proxy object is collected afterwards.
 */
#include "PlinthHttpTestServer.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectTypes.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedWebServiceNode.h"
#include "ZWClassRegistry.h"
#include "ZWJSBridge_ScriptedWebService.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class TestRegistry : public QBTPluginRegistry {
public:
    // Knows a single plug-in and returns it only when the identifier matches; anything else gives
    // null.
    ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const override
    {
        return plugin && plugin->packageIdentifier() == identifier ? plugin : nullptr;
    }
    QBTScriptedPluginPtr plugin;
};

// Records what reached it, and on which thread.
struct RecordingDelegate : QBTDataSheetLoadDelegate {
    // Counts every call but keeps only the last call's service, error and rows, so a second call
    // shows up as calls == 2 even though its data overwrites the first.
    void scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService& service, const std::optional<ZWError>& error,
                                            const std::optional<QBTSheetRows>& rowData) override
    {
        ++calls;
        from = &service;
        this->error = error;
        rows = rowData;
        // True only when the main-queue check and Qt's application thread both say this is the
        // main thread.
        onMainThread = ZWMainQueue::isMainThread() && QThread::currentThread() == qApp->thread();
    }
    int calls = 0;
    QBTDataSheetWebService* from = nullptr;
    std::optional<ZWError> error;
    std::optional<QBTSheetRows> rows;
    bool onMainThread = false;
};

// Runs the event loop until `done` holds (the bound only stops a broken test from hanging).
bool waitFor(const std::function<bool()>& done)
{
    // The bound is 30000 ms, that is 30 seconds.
    QDeadlineTimer bound(30000);
    while (!done()) {
        if (bound.hasExpired())
            return false;
        // Waits up to 20 ms for events on each turn and then checks done again, so the loop
        // neither spins hot nor stalls a quick answer.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Takes the names from a row's name and cell pairs in row order, so a test can see whether the key
// order of the JSON answer was kept.
QStringList columnsOf(const QBTSheetRowRecord& row)
{
    QStringList names;
    for (const auto& cell : row)
        names.append(cell.first);
    return names;
}

class ScriptedWebServiceNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        QBTProjectRegisterTypes();
        registry.plugin = QBTScriptedPlugin::pluginWithURL(
            QUrl::fromLocalFile(PlinthFixturePath(QStringLiteral("plugins/Test Web Service.plugin"))));
        ASSERT_TRUE(registry.plugin);
        QBTPluginRegistry::setShared(&registry);
        // Static setting for the whole class, so TearDown must put kDefaultLoadTimeout back or the
        // 500 ms would carry into other tests.
        QBTScriptedWebServiceNode::setLoadTimeout(std::chrono::milliseconds(500));
    }
    void TearDown() override
    {
        QBTScriptedWebServiceNode::setLoadTimeout(QBTScriptedWebServiceNode::kDefaultLoadTimeout);
        QBTPluginRegistry::setShared(nullptr);
    }

    QBTScriptedWebServiceNodePtr join()
    {
        auto node = QBTScriptedWebServiceNode::makeWithPlugin(QStringLiteral("Feeds"), registry.plugin);
        document.appPatch()->addNode(node);
        return node;
    }
    // Every sheet is named Posts; its path and query may hold $slot(...) templates that are
    // expanded from the graph's slots.
    QBTDataSheetNodePtr sheet(const QString& path, const QString& query = QString())
    {
        auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Posts"));
        sheet->setWebServicePath(path);
        sheet->setWebServiceQuery(query);
        document.appPatch()->addNode(sheet);
        return sheet;
    }
    void slot(const QString& name, const QVariant& value)
    {
        auto slot = std::make_shared<QBTDataSlotNode>(name);
        slot->setObjectValue(value);
        document.appPatch()->addNode(slot);
    }
    // Runs `script` with the block's script object as `this`.
    void run(const QBTScriptedWebServiceNodePtr& node, const QString& script)
    {
        // Fails the test when the block has no object under its root name, which is the case
        // outside a graph.
        const ZWJSValuePtr object = document.appPatch()->rootJSObject()->propertyForKey(node->scriptRootName());
        ASSERT_TRUE(object && object->isObject());
        ZWError error;
        // The block's object is passed as the this value, and a script error fails the expectation
        // with its description.
        EXPECT_TRUE(document.appPatch()->jsInterpreter()->evaluateScript(script, ZWVariant(object), &error))
            << error.description.toStdString();
    }

    // Declared before the document, so the document and its blocks are destroyed while the
    // registry still exists.
    TestRegistry registry;
    QBTDocument document;
};

TEST_F(ScriptedWebServiceNodeTest, ClassAnswersRootNameAndCapabilities)
{
    EXPECT_EQ(QBTScriptedWebServiceNode::pluginHostClassId(), QStringLiteral("com.tavrin.zavira.projectmap.webservice"));
    EXPECT_EQ(QBTScriptedWebServiceNode::pluginHostClassId_openFormat(), QStringLiteral("exchange.spx.plugin.webservice"));
    EXPECT_EQ(QBTScriptedWebServiceNode::classDisplayName(), QStringLiteral("Web Service"));
    EXPECT_TRUE(ZWClassRegistry::shared().classNamed(QStringLiteral("QBTScriptedWebServiceNode")));

    auto node = QBTScriptedWebServiceNode::makeWithPlugin(QStringLiteral("Feeds"), registry.plugin);
    EXPECT_TRUE(node->scriptRootName().startsWith(QStringLiteral("webService_TestWebService0x")))
        << node->scriptRootName().toStdString();
    EXPECT_FALSE(node->hasReadDataSheetCapability()); // no script object outside a graph
    document.appPatch()->addNode(node);
    EXPECT_TRUE(node->hasReadDataSheetCapability());
    EXPECT_TRUE(node->hasLoginCapability());
    EXPECT_TRUE(node->hasSendFormCapability());
    // Turning writeIOSCodeForSend into a string and deleting writeIOSCodeForLogin removes both
    // capabilities, so each capability is judged from the object's current properties.
    run(node, QStringLiteral("this.writeIOSCodeForSend = 'text'; delete this.writeIOSCodeForLogin;"));
    EXPECT_FALSE(node->hasLoginCapability());
    EXPECT_FALSE(node->hasSendFormCapability());
    // With a null source the block still reports that it can send, and it gives an empty reason.
    EXPECT_TRUE(node->canSendDataInActionFrom(nullptr));
    EXPECT_EQ(node->reasonForInabilityToSendDataInActionFrom(nullptr), QString());
}

TEST_F(ScriptedWebServiceNodeTest, LinkedScreensComeFromTheScriptOrNotAtAll)
{
    auto node = join();
    // Until a script defines the hook, there is no answer.
    EXPECT_FALSE(node->linkedScreenNamesForInstanceId(QStringLiteral("a")));
    run(node, QStringLiteral("this.getLinkedScreenNamesForUIContextInstance = function(id) {"
                             " return id === 'bad' ? 'Home' : id === 'err' ? null.x : ['Home', 'Detail ' + id]; };"));
    EXPECT_EQ(node->linkedScreenNamesForInstanceId(QStringLiteral("7")),
              (QVariantList{QStringLiteral("Home"), QStringLiteral("Detail 7")}));
    // An empty id is passed through as it is, so the script builds Detail with nothing after it.
    EXPECT_EQ(node->linkedScreenNamesForInstanceId(QString()),
              (QVariantList{QStringLiteral("Home"), QStringLiteral("Detail ")}));
    ZWLogCapture log;
    // A string where a list is expected is logged as an invalid return object; a hook that throws
    // also gives nothing.
    EXPECT_FALSE(node->linkedScreenNamesForInstanceId(QStringLiteral("bad")));
    EXPECT_TRUE(log.contains(QStringLiteral("invalid return object")));
    EXPECT_FALSE(node->linkedScreenNamesForInstanceId(QStringLiteral("err")));
}

TEST_F(ScriptedWebServiceNodeTest, SlotTemplatesExpand)
{
    const QHash<QString, QString> slotTexts{{QStringLiteral("user"), QStringLiteral("42")},
                                        {QStringLiteral("uid"), QStringLiteral("7")},
                                        {QStringLiteral("a"), QStringLiteral("1")},
                                        {QStringLiteral("b"), QStringLiteral("2")}};
    // Slot names may be bare or in single or double quotes, an unknown name expands to nothing, an
    // unclosed template drops the rest of the text, and the result is trimmed, so '  $slot(a)\n'
    // gives 1.
    const std::pair<const char*, const char*> cases[] = {
        {"items?owner=$slot(user)", "items?owner=42"},
        {"items?owner=$slot('user')", "items?owner=42"},
        {"items?owner=$slot(\"user\")", "items?owner=42"},
        {"a/$slot(nobody)/b", "a//b"},
        {"a$slot()b", "a)b"},
        {"a/$slot(", "a/"},
        {"a/$slot(user", "a/"},
        {"$slot(')", ""},
        {"   ", ""},
        {"", ""},
        {"$slot(a) $slot(b)", "1 2"},
        {"  $slot(a)\n", "1"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(QBTScriptedWebServiceNode::expandSlotTemplateString(QString::fromUtf8(text), slotTexts),
                  QString::fromUtf8(expected))
            << text;
}

TEST_F(ScriptedWebServiceNodeTest, SheetOptionsTakeTheSlotValues)
{
    auto node = join();
    slot(QStringLiteral("uid"), 7);
    slot(QStringLiteral("query"), QStringLiteral("new"));
    // The integer slot expands to users/7, and the query's leading blank is trimmed after
    // expansion, giving order=new.
    auto posts = sheet(QStringLiteral("users/$slot(uid)"), QStringLiteral(" order=$slot(query)"));
    posts->setRuntimeLocalPersistenceEnabled(true);
    // The map must hold exactly these seven keys; path and servicePath both carry the expanded
    // path, and requestedKeyPath is an empty string.
    const QVariantMap options = node->sheetOptionsForDataSheet(*posts);
    const QVariantMap expected{
        {QStringLiteral("query"), QStringLiteral("order=new")},
        {QStringLiteral("path"), QStringLiteral("users/7")},
        {QStringLiteral("servicePath"), QStringLiteral("users/7")},
        {QStringLiteral("requestedKeyPath"), QString()},
        {QStringLiteral("preferredImageWidth"), 800},
        {QStringLiteral("dataSheetName"), QStringLiteral("Posts")},
        {QStringLiteral("runtimeLocalPersistenceEnabled"), true},
    };
    EXPECT_EQ(options, expected);
    // The type is checked on its own, because the value must be held as an int.
    EXPECT_EQ(options.value(QStringLiteral("preferredImageWidth")).typeId(), QMetaType::Int);
}

TEST_F(ScriptedWebServiceNodeTest, DeclaredValuesAreParsedAndBadOnesKeepThePrevious)
{
    auto node = join();
    const QVariantMap keys{{QStringLiteral("userName"), QVariantMap{{QStringLiteral("type"), QStringLiteral("string")},
                                                                    {QStringLiteral("value"), QString()}}}};
    EXPECT_EQ(node->appDataKeysExportedInProject(), keys);
    EXPECT_EQ(node->dataSheetServicePathValues(), (QVariantList{QStringLiteral("feeds"), QStringLiteral("users")}));

    {
        ZWLogCapture log;
        // Values of the wrong kind, a list where a map is expected and a map where a list is
        // expected; parsing still reports success but keeps the previous values and logs the
        // rejected one with its JSON.
        run(node, QStringLiteral("this.appDataKeysInExportedProject = [1, 2]; this.sheetEditorServicePathValues = {a: 1};"));
        EXPECT_TRUE(node->parseAppDataKeysInJS());
        EXPECT_TRUE(node->parseDataSheetServicePathValuesInJS());
        EXPECT_EQ(node->appDataKeysExportedInProject(), keys);
        EXPECT_EQ(node->dataSheetServicePathValues().size(), 2);
        EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("invalid value for 'appDataKeysInExportedProject': array, json was: [1,2]")))
            << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    {
        ZWLogCapture log;
        // A self-referencing object cannot be turned into JSON, so parsing fails, logs, and keeps
        // the previous keys.
        run(node, QStringLiteral("var loop = {}; loop.self = loop; this.appDataKeysInExportedProject = loop;"));
        EXPECT_FALSE(node->parseAppDataKeysInJS());
        EXPECT_EQ(node->appDataKeysExportedInProject(), keys);
        EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("json call failed"))) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    // A valid value takes effect once refreshUIAndInteractActions parses it again.
    run(node, QStringLiteral("this.appDataKeysInExportedProject = {count: {type: 'number'}};"));
    node->refreshUIAndInteractActions();
    EXPECT_EQ(node->appDataKeysExportedInProject().keys(), QStringList{QStringLiteral("count")});
}

TEST_F(ScriptedWebServiceNodeTest, LoadsRowsFromTheServerThroughThePlugin)
{
    PlinthHttpTestServer server;
    struct Case {
        const char* what;
        QByteArray answer;
        std::optional<ZWError> error;
        int rows; // -1: none
    };
    // The err field decides the error and rows decides the rows: a message becomes the error text,
    // an object without one becomes [object Object], a string is used as it is, and false means no
    // error; rows that are not a list give none (-1), while an error can still arrive with zero
    // rows.
    const Case cases[] = {
        {"two rows", R"({"err": null, "rows": [{"zeta": "z", "alpha": 1, "mid": [1]}, {"zeta": "y", "alpha": 2}]})",
         std::nullopt, 2},
        {"message", R"({"err": {"message": "down"}})", ZWError(QStringLiteral("JSErrorDomain"), 1, QStringLiteral("down")), -1},
        {"no message", R"({"err": {"code": 3}, "rows": []})",
         ZWError(QStringLiteral("JSErrorDomain"), 1, QStringLiteral("[object Object]")), 0},
        {"text", R"({"err": "refused", "rows": {"not": "rows"}})",
         ZWError(QStringLiteral("JSErrorDomain"), 1, QStringLiteral("refused")), -1},
        {"false", R"({"err": false, "rows": [{"only": true}]})", std::nullopt, 1},
    };
    auto node = join();
    for (const Case& c : cases) {
        server.enqueue(PlinthHttpTestServer::answer(200, c.answer));
        auto posts = sheet(server.baseURL() + QStringLiteral("/rows"));
        auto delegate = std::make_shared<RecordingDelegate>();
        // readDataSheet returns true once the load has started; the result arrives later through
        // the delegate.
        ASSERT_TRUE(node->readDataSheet(*posts, delegate)) << c.what;
        // Held weakly so the test can watch the load's proxy go away without keeping it alive
        // itself.
        std::weak_ptr<ZWJSBridge_ScriptedWebService> proxy = node->runningLoads().value(0);
        EXPECT_FALSE(proxy.expired()) << c.what;
        ASSERT_TRUE(waitFor([&] { return delegate->calls > 0; }));
        EXPECT_EQ(delegate->calls, 1) << c.what;
        EXPECT_EQ(delegate->from, node.get()) << c.what;
        // The delegate is expected to be called on the main thread.
        EXPECT_TRUE(delegate->onMainThread) << c.what;
        EXPECT_EQ(delegate->error.has_value(), c.error.has_value()) << c.what;
        if (delegate->error && c.error) {
            EXPECT_EQ(delegate->error->domain, c.error->domain) << c.what;
            EXPECT_EQ(delegate->error->code, c.error->code) << c.what;
            EXPECT_EQ(delegate->error->description, c.error->description) << c.what;
        }
        EXPECT_EQ(delegate->rows ? int(delegate->rows->size()) : -1, c.rows) << c.what;
        // By the time the delegate has run, the load is no longer listed as running.
        EXPECT_TRUE(node->runningLoads().isEmpty()) << c.what;
        // Collects garbage and flushes deferred deletions on each turn until the proxy expires; if
        // it never does, its use count is printed.
        ASSERT_TRUE(waitFor([&] {
            // What scripts no longer reach is collected; its host objects go at the next deletion turn.
            document.appPatch()->jsInterpreter()->collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return proxy.expired();
        })) << proxy.use_count();
        if (c.rows == 2) {
            // Columns follow the order of the JSON text, zeta then alpha then mid, and mid's list
            // value is typed json.
            EXPECT_EQ(columnsOf(delegate->rows->at(0)),
                      (QStringList{QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("mid")}));
            EXPECT_EQ(delegate->rows->at(0).at(2).second.type, QStringLiteral("json"));
        }
    }
    // The globals of a start are gone again.
    EXPECT_TRUE(document.appPatch()->jsInterpreter()->globalVariable(QStringLiteral("_webServiceTempProxy")).isNull()
                || !document.appPatch()->jsInterpreter()->globalVariable(QStringLiteral("_webServiceTempProxy")).isValid());
}

// The web-service plug-ins the application ships read their rows below their address through the
// "HttpClient", and report a failed request as an error.
TEST_F(ScriptedWebServiceNodeTest, ShippedPluginsReadRowsFromTheServer)
{
    PlinthHttpTestServer server;
    struct Case {
        const char* plugin;
        int status;
        QByteArray answer;
        int rows; // -1: an error and no rows
    };
    // JSON Feed takes a list as rows or a single object as one row, Text Feed gives one row per
    // non-empty line, so three here, and a 500 status from Table Service is reported as an error.
    const Case cases[] = {
        {"JSON Feed", 200, R"([{"title": "a"}, {"title": "b"}])", 2},
        {"JSON Feed", 200, R"({"title": "only"})", 1},
        {"JSON Feed", 200, "not json", -1},
        {"Text Feed", 200, "first\n\nsecond\nthird", 3},
        {"Table Service", 200, R"({"rows": [{"n": 1}]})", 1},
        {"Table Service", 500, "{}", -1},
    };
    for (const Case& c : cases) {
        // The plug-ins come from the shipped sources under PLINTH_RESOURCE_DIR rather than from
        // the test fixtures.
        const QBTScriptedPluginPtr plugin = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(
            QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/") + QLatin1String(c.plugin) + QStringLiteral(".plugin")));
        ASSERT_TRUE(plugin);
        auto node = QBTScriptedWebServiceNode::makeWithPlugin(QStringLiteral("Shipped"), plugin);
        document.appPatch()->addNode(node);
        // Points the block's servicePath at the test server; the sheet path rows is added after
        // it, as the check on the request path shows.
        run(node, QStringLiteral("this.servicePath = '%1/';").arg(server.baseURL()));
        // Every answer is sent as text/plain, whatever its content.
        server.enqueue(PlinthHttpTestServer::answer(c.status, c.answer, "text/plain"));
        auto posts = sheet(QStringLiteral("rows"));
        auto delegate = std::make_shared<RecordingDelegate>();
        ASSERT_TRUE(node->readDataSheet(*posts, delegate)) << c.plugin;
        ASSERT_TRUE(waitFor([&] { return delegate->calls > 0; })) << c.plugin;
        EXPECT_EQ(delegate->error.has_value(), c.rows < 0) << c.plugin << " " << c.answer.constData();
        EXPECT_EQ(delegate->rows ? int(delegate->rows->size()) : -1, c.rows) << c.plugin << " " << c.answer.constData();
        EXPECT_TRUE(server.requests().last().path.endsWith("/rows")) << c.plugin;
        // Both are removed each round, so the next case starts with only its own block and sheet.
        document.appPatch()->deleteNode(node);
        document.appPatch()->deleteNode(posts);
    }
}

TEST_F(ScriptedWebServiceNodeTest, LoadsStartedTogetherReachTheirOwnDelegates)
{
    PlinthHttpTestServer server;
    server.enqueue(PlinthHttpTestServer::answer(200, R"({"rows": [{"n": 1}]})"));
    server.enqueue(PlinthHttpTestServer::answer(200, R"({"rows": [{"n": 1}, {"n": 2}]})"));
    auto node = join();
    auto first = std::make_shared<RecordingDelegate>();
    auto second = std::make_shared<RecordingDelegate>();
    // Two loads are in flight at the same time, each with its own delegate and sheet path.
    ASSERT_TRUE(node->readDataSheet(*sheet(server.baseURL() + QStringLiteral("/a")), first));
    ASSERT_TRUE(node->readDataSheet(*sheet(server.baseURL() + QStringLiteral("/b")), second));
    EXPECT_EQ(node->runningLoads().size(), 2);
    ASSERT_TRUE(waitFor([&] { return first->calls == 1 && second->calls == 1; }));
    const int total = int(first->rows->size() + second->rows->size());
    EXPECT_EQ(total, 3);
    const QList<PlinthHttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // Each delegate got the answer to its own request.
    const bool firstGotFirst = requests.at(0).path == "/a";
    // Each delegate must get the row count of the answer to its own path, whichever request
    // reached the server first.
    EXPECT_EQ(int(first->rows->size()), firstGotFirst ? 1 : 2);
    EXPECT_TRUE(node->runningLoads().isEmpty());
}

TEST_F(ScriptedWebServiceNodeTest, EveryLoadEndsExactlyOnce)
{
    PlinthHttpTestServer server;
    struct Case {
        const char* query;
        QString domain;
        int code;
        int rows;
    };
    // The query picks a behaviour of the fixture plug-in: throw is reported in the ZWJSRuntime
    // domain, silent ends with a JSErrorDomain error of code 2 and no rows, and twice delivers one
    // row once and logs the second report; a code of -1 means the code is not checked.
    const Case cases[] = {
        {"throw", QStringLiteral("ZWJSRuntime"), -1, -1},
        {"silent", QStringLiteral("JSErrorDomain"), 2, -1},
        {"twice", QString(), 0, 1},
    };
    auto node = join();
    for (const Case& c : cases) {
        server.enqueue(PlinthHttpTestServer::answer(200, R"({"rows": [{"first": 1}]})"));
        auto delegate = std::make_shared<RecordingDelegate>();
        ZWLogCapture log;
        ASSERT_TRUE(node->readDataSheet(*sheet(server.baseURL() + QStringLiteral("/rows"), QString::fromUtf8(c.query)), delegate))
            << c.query;
        std::weak_ptr<ZWJSBridge_ScriptedWebService> proxy = node->runningLoads().value(0);
        ASSERT_TRUE(waitFor([&] { return delegate->calls > 0; }));
        // Waited for separately, because the running list may still hold the load when the
        // delegate is first called.
        ASSERT_TRUE(waitFor([&] { return node->runningLoads().isEmpty(); }));
        if (QString::fromUtf8(c.query) == QStringLiteral("twice")) {
            // For twice, the test waits until the second report has been logged before counting
            // calls.
            ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("called again")); }));
        }
        // One more turn of the event loop lets any late second call reach the delegate before
        // calls is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(delegate->calls, 1) << c.query;
        // An empty domain here stands for no error.
        EXPECT_EQ(delegate->error ? delegate->error->domain : QString(), c.domain) << c.query;
        if (c.code >= 0) {
            EXPECT_EQ(delegate->error ? delegate->error->code : 0, c.code) << c.query;
        }
        EXPECT_EQ(delegate->rows ? int(delegate->rows->size()) : -1, c.rows) << c.query;
        if (delegate->rows) {
            EXPECT_EQ(columnsOf(delegate->rows->at(0)), QStringList{QStringLiteral("first")});
        }
        ASSERT_TRUE(waitFor([&] {
            // What scripts no longer reach is collected; its host objects go at the next deletion turn.
            document.appPatch()->jsInterpreter()->collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return proxy.expired();
        })) << proxy.use_count();
    }
}

TEST_F(ScriptedWebServiceNodeTest, AReaderThatCannotBeCalledStartsNothing)
{
    auto node = join();
    auto posts = sheet(QStringLiteral("feeds"));
    // Replacing the reader with a number leaves nothing to call.
    run(node, QStringLiteral("this.readDataSheetFromServiceAsync = 5;"));
    auto delegate = std::make_shared<RecordingDelegate>();
    ZWLogCapture log;
    // The read refuses to start and logs the plug-in identifier with the name of the invalid
    // function.
    EXPECT_FALSE(node->readDataSheet(*posts, delegate));
    EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("** plugin org.plinthwork.tests.webservice: function "
                                                   "'readDataSheetFromServiceAsync' is invalid type")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(node->runningLoads().isEmpty());
    // A use count of 1 shows that neither the block nor a pending load kept the delegate.
    EXPECT_EQ(delegate.use_count(), 1);
    // Through the sheet's service interface too: the read says it did not start.
    QBTDataSheetWebService& service = *node;
    // Starting through the QBTDataSheetWebService interface refuses in the same way and keeps no
    // reference to the delegate.
    EXPECT_FALSE(service.startReadingDataSheet(*posts, delegate));
    EXPECT_EQ(delegate.use_count(), 1);
}

} // namespace
