/*
 * Tests the JavaScript sandbox of a QBTAppPatch graph. The tests cover when a decoded graph builds
 * the sandbox, which globals and host classes it exposes, how scene-object methods run and how
 * their failures become trace notifications, and how print and alert reach the main thread. They
 * also cover how recreating or dropping the sandbox releases the old one, and which files
 * sys.loadData may read. Most tests start from decodedGraph, a new project graph round-tripped
 * through the archive, and check results through executeScript's string value, TraceRecorder's
 * notifications or captured log lines.
 */
#include "PlinthArchiveTestSupport.h"
#include "ProjectTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTScriptFileAccess.h"
#include "PlinthHttpTestServer.h"
#include "ZWBatchPrompter.h"
#include "ZWJSBridge_AppPatch.h"
#include "ZWJSBridge_System.h"
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSTrace.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWRunLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

class AppPatchScripts : public ::testing::Test {
protected:
    // Registration runs before each test so the archive round trip in decodedGraph can find every
    // class it decodes.
    void SetUp() override { RegisterProjectTestTypes(); }
};

// A scene object whose script-side object is `script` (an object literal), kept in the sandbox's root
// object under `key` once made, as plug-in instances keep theirs.
class TestSceneObject : public ZWObject, public QBTJSSceneObject {
    ZW_OBJECT(TestSceneObject, ZWObject)
public:
    // graph may be null; such an object can never produce a script object, which the "no proxy"
    // cases rely on.
    TestSceneObject(QBTAppPatch* graph, QString key, QString script, QString name = QString())
        : m_graph(graph), m_key(std::move(key)), m_script(std::move(script)), m_name(std::move(name))
    {
    }

    // Returns the object already kept under the key, or else evaluates the literal and keeps the
    // result. A second call therefore returns the same object, so properties such as base persist
    // between method runs. A null graph yields null.
    ZWJSValuePtr jsBridgeInAppPatchContext() override
    {
        if (!m_graph)
            return nullptr;
        const ZWJSValuePtr root = m_graph->rootJSObject();
        if (ZWJSValuePtr kept = root->propertyForKey(m_key))
            return kept;
        // The parentheses make the literal parse as an expression; without them a leading brace
        // would be read as a block.
        ZWJSValuePtr made = m_graph->jsInterpreter()->evaluateScript(QStringLiteral("(") + m_script + QStringLiteral(")"));
        if (made)
            root->setValueForKey(ZWVariant(made), m_key);
        return made;
    }
    QString jsSceneObjectName() const override { return m_name; }
    // Used as the object's name in error traces when no name was given, as the unnamed case shows.
    QString description() const override { return QStringLiteral("<scene object %1>").arg(m_key); }

private:
    QBTAppPatch* m_graph;
    QString m_key, m_script, m_name;
};
ZW_DEFINE_CLASS(TestSceneObject, ZWObject)

// The trace notifications of one graph, with the thread each arrived on.
struct TraceRecorder {
    // One notification, with its user info and whether it arrived on the application's thread.
    struct Trace {
        QVariantMap userInfo;
        bool onMainThread = false;
    };
    QList<Trace> traces;
    // The observer callback captures this, so a recorder must stay where it was built while this
    // token is alive.
    ZWNotificationToken token;

    explicit TraceRecorder(QBTAppPatch* graph)
        : token(ZWNotificationCenter::defaultCenter().observe(kZWPatchJSTraceNotification, graph,
                                                              [this](const ZWNotification& note) {
                                                                  // Comparing with qApp's thread lets a test tell a
                                                                  // trace posted directly from one delivered later on
                                                                  // the main thread.
                                                                  traces.append({note.userInfo(),
                                                                                 QThread::currentThread() ==
                                                                                     qApp->thread()});
                                                              }))
    {
    }
    QString lastText() const
    {
        return traces.isEmpty() ? QStringLiteral("<none>")
                                : traces.last().userInfo.value(kZWPatchTraceStringKey).toString();
    }
    // Assumes at least one trace arrived; callers check the count first.
    ZWError lastError() const { return traces.last().userInfo.value(QStringLiteral("error")).value<ZWError>(); }
};

// A document that tells scripts where its package is.
class PackagedTestDocument : public TestProjectDocument, public QBTScriptFileSources {
public:
    QString packagePath;
    QStringList pluginFolders;
    // Gives scripts the document's package folder, one of the places sys.loadData may read.
    QString scriptProjectPackagePath() const override { return packagePath; }
    QStringList scriptProjectPluginFolders() const override { return pluginFolders; }
};

// The maker scope must cover makeNewProjectGraph, which builds the start screen through it. The
// local document is detached before returning, since it goes out of scope. The caller gets the
// decoded copy, which starts without a sandbox.
std::shared_ptr<QBTAppPatch> decodedGraph()
{
    ScopedStartScreenMaker maker;
    TestProjectDocument document;
    auto graph = QBTAppPatch::makeNewProjectGraph(&document);
    graph->setDocument(nullptr);
    return PlinthRoundTrip<QBTAppPatch>(graph);
}

QString text(QBTAppPatch& graph, const QString& script)
{
    const ZWJSValuePtr value = graph.executeScript(script);
    return value ? value->stringValue() : QStringLiteral("<none>");
}

void writeFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A failing ASSERT returns only from this helper, not from the calling test.
    ASSERT_TRUE(file.resize(size)); // sparse: no time spent writing zeros
}

} // namespace

TEST_F(AppPatchScripts, ADecodedGraphBuildsItsSandboxAtTheFirstScriptOperation)
{
    using Trigger = std::function<void(QBTAppPatch&)>;
    // Each entry names one operation expected to build the sandbox on a decoded graph.
    const std::pair<const char*, Trigger> triggers[] = {
        {"jsInterpreter", [](QBTAppPatch& g) { g.jsInterpreter(); }},
        {"rootJSObject", [](QBTAppPatch& g) { g.rootJSObject(); }},
        {"executeScript", [](QBTAppPatch& g) { g.executeScript(QStringLiteral("1")); }},
    };
    for (const auto& [name, trigger] : triggers) {
        // A fresh graph per trigger, since whichever trigger ran first would otherwise have built
        // the sandbox for the rest.
        const auto graph = decodedGraph();
        ASSERT_TRUE(graph);
        EXPECT_FALSE(graph->jsSandbox()) << name;
        EXPECT_FALSE(graph->executeScript(QString())) << name;
        EXPECT_FALSE(graph->jsSandbox()) << name << ": an empty script builds nothing";
        trigger(*graph);
        ASSERT_TRUE(graph->jsSandbox()) << name;
        // The sandbox takes the graph's name.
        EXPECT_EQ(graph->jsSandbox()->name(), graph->name());
    }

    // A new project has one from the start.
    ScopedStartScreenMaker maker;
    TestProjectDocument document;
    // A graph made directly, not decoded, needs no script operation to have a sandbox.
    EXPECT_TRUE(QBTAppPatch::makeNewProjectGraph(&document)->jsSandbox());
}

TEST_F(AppPatchScripts, GlobalsExistAndScriptsCannotReplaceThem)
{
    const auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    // String(project) shows the bridge's constructor name in brackets, the same name checked on
    // jsSingleton_project below.
    EXPECT_EQ(text(*graph, QStringLiteral("[typeof project, typeof app, typeof sys, typeof console, typeof JSON,"
                                          " sys === console, String(project)].join()")),
              QStringLiteral("object,object,object,object,object,true,[object <AppPatch>]"));
    // Each global survives assignment. console is compared with sys, since the first script shows
    // they are one object.
    EXPECT_EQ(text(*graph, QStringLiteral("var before = [project, app, sys, JSON];"
                                          "project = 1; app = 2; sys = 3; console = 4; JSON = 5;"
                                          "[project === before[0], app === before[1], sys === before[2],"
                                          " console === before[2], JSON === before[3]].join()")),
              QStringLiteral("true,true,true,true,true"));
    EXPECT_EQ(text(*graph, QStringLiteral("JSON.stringify({a: [1]})")), QStringLiteral("{\"a\":[1]}"));
    EXPECT_EQ(graph->jsSingleton_project()->constructorName(), QStringLiteral("<AppPatch>"));
    EXPECT_EQ(text(*graph, QStringLiteral("sys.hostID")), QBTAppPatch::hostApplicationIdentifier());

    // The host classes, in the order plug-ins expect them, are constructors of the sandbox.
    QStringList names;
    for (const ZWJSBridgeClass& hostClass : QBTAppPatch::jsSandboxHostClasses())
        names.append(hostClass.constructorName);
    // The list is compared in order, not as a set.
    EXPECT_EQ(names, (QStringList{"Color", "MutableByteBuffer", "Image", "Canvas", "CurveList", "KMTransform",
                                  "KMShader", "KMAccumulator", "KMSurface", "HttpClient"}));
    for (const QString& name : names)
        EXPECT_EQ(text(*graph, QStringLiteral("typeof ") + name), QStringLiteral("function")) << name.toStdString();
}

TEST_F(AppPatchScripts, AProjectScriptGetsItsHttpCallbackBeforeWaitReturns)
{
    PlinthHttpTestServer server;
    // The server answers the first request with this body.
    server.enqueue(PlinthHttpTestServer::answer(200, "{\"rows\": 2}"));
    const auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    const QString script = QStringLiteral(
        "var c = new HttpClient(); var got = null;"
        "c.load('%1/rows', {encoding: 'utf8'}, function(e, s, b) { got = JSON.parse(b).rows; });"
        "var before = got; c.wait(); [before, got].join()").arg(server.baseURL());
    // before is null, which join writes as empty, so ",2" shows that load did not call back at
    // once and wait delivered the callback before returning.
    EXPECT_EQ(text(*graph, script), QStringLiteral(",2"));
}

TEST_F(AppPatchScripts, ExecuteScriptAnswersTheResultWithTheRootObjectAsThis)
{
    const auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    const ZWJSValuePtr three = graph->executeScript(QStringLiteral("1 + 2"));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->doubleValue(), 3.0);
    // At top level this is the root object, so the property lands where rootJSObject can read it.
    graph->executeScript(QStringLiteral("this.kept = 'x'"));
    EXPECT_EQ(graph->rootJSObject()->propertyForKey(QStringLiteral("kept"))->stringValue(), QStringLiteral("x"));
}

TEST_F(AppPatchScripts, ProjectShowsTheDisplayNameReadOnly)
{
    const auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    graph->rootNode()->setAppDisplayName(QStringLiteral("Tide Tables"));
    EXPECT_EQ(text(*graph, QStringLiteral("project.displayName")), QStringLiteral("Tide Tables"));
    // The assignment is ignored without an error, and the host-side name stays unchanged.
    EXPECT_EQ(text(*graph, QStringLiteral("project.displayName = 'Other'; project.displayName")),
              QStringLiteral("Tide Tables"));
    EXPECT_EQ(graph->rootNode()->appDisplayName(), QStringLiteral("Tide Tables"));
    graph->rootNode()->setAppDisplayName(QStringLiteral("Renamed"));
    EXPECT_EQ(text(*graph, QStringLiteral("project.displayName")), QStringLiteral("Renamed"));

    ZWLogCapture log;
    // Creating the bridge without a patch fails and leaves this log line.
    EXPECT_FALSE(ZWJSBridge_AppPatch::createWithAppPatch(nullptr));
    EXPECT_TRUE(log.contains(QStringLiteral("** ZWJSBridge_AppPatch: tried to init without patch object")));
}

TEST_F(AppPatchScripts, SceneObjectMethodsRunWithResultsAndReportedFailures)
{
    const auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    TraceRecorder traces(graph.get());
    TestSceneObject plugin(graph.get(), QStringLiteral("inst1"),
                           QStringLiteral("{ base: 10, add: function(a, b) { return a + b + this.base; },"
                                          "  boom: function() { null.f(); }, notAFunction: 5 }"),
                           QStringLiteral("Name"));
    ZWJSValuePtr result;
    // 1 + 2 + this.base (10) gives 13, which shows the method runs with the scene object as this;
    // a successful run posts no trace.
    EXPECT_TRUE(graph->runMethodNamed(QStringLiteral("add"), &plugin, {1, 2}, &result));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->doubleValue(), 13.0);
    EXPECT_TRUE(traces.traces.isEmpty());

    // A failure inside the method names the object it ran on.
    EXPECT_FALSE(graph->runMethodNamed(QStringLiteral("boom"), &plugin, {}, &result));
    EXPECT_FALSE(result);
    ASSERT_EQ(traces.traces.size(), 1);
    const ZWError error = traces.lastError();
    EXPECT_TRUE(error.description.startsWith(QStringLiteral("TypeError"))) << error.description.toStdString();
    // The text is "Runtime error:" and two spaces, then the description, then the object's name in
    // quotes.
    EXPECT_EQ(traces.lastText(), QStringLiteral("Runtime error:  ") + error.description + QStringLiteral(" (in object 'Name')"));
    EXPECT_EQ(traces.traces.last().userInfo.value(kZWPatchTraceIsErrorKey), QVariant(true));
    // An object without a name is named by its description.
    TestSceneObject unnamed(graph.get(), QStringLiteral("inst2"), QStringLiteral("{ boom: function() { throw 'x'; } }"));
    // With no name given, the description "<scene object inst2>" names the object instead.
    graph->runMethodNamed(QStringLiteral("boom"), &unnamed, {});
    EXPECT_TRUE(traces.lastText().endsWith(QStringLiteral(" (in object '<scene object inst2>')")));
    // Errors outside a method's run carry no object.
    graph->logJSError(ZWError(QStringLiteral("d"), 1, QStringLiteral("late")), 2);
    EXPECT_EQ(traces.lastText(), QStringLiteral("Runtime error:  late"));

    // Missing object or function: logged, NO, result cleared; an empty name touches nothing.
    ZWLogCapture log;
    // Built with no graph, so it has no script object.
    TestSceneObject orphan(nullptr, QStringLiteral("inst3"), QStringLiteral("{}"));
    struct Row {
        QString method;
        ZWObject* object;
        QString logged;
    };
    // Rows: an object with no script object, the graph itself (also "no proxy"), a function that
    // does not exist, and a property that exists but holds 5 rather than a function.
    const Row rows[] = {
        {QStringLiteral("add"), &orphan, QStringLiteral("** can't run JS method 'add' on <scene object inst3>, no proxy")},
        {QStringLiteral("add"), graph.get(), QStringLiteral("no proxy")},
        {QStringLiteral("missing"), &plugin,
         QStringLiteral("** can't run JS method 'missing' on <scene object inst1>, no such function (")},
        {QStringLiteral("notAFunction"), &plugin, QStringLiteral("no such function")},
    };
    for (const Row& row : rows) {
        log.clear();
        // result is set to a non-null value first so the check below proves the failure cleared
        // it.
        result = graph->rootJSObject();
        EXPECT_FALSE(graph->runMethodNamed(row.method, row.object, {}, &result)) << row.method.toStdString();
        EXPECT_FALSE(result) << row.method.toStdString();
        EXPECT_TRUE(log.contains(row.logged)) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    result = graph->rootJSObject();
    // An empty method name fails before anything is looked up, leaving result as it was.
    EXPECT_FALSE(graph->runMethodNamed(QString(), &plugin, {}, &result));
    EXPECT_TRUE(result);

    // The lenient form is silent about a missing function but not about a missing object.
    log.clear();
    // A missing function is ignored without logging, but a missing script object is still logged.
    graph->runMethodIgnoringIfNotExists(QStringLiteral("missing"), &plugin, {});
    EXPECT_TRUE(log.lines().isEmpty());
    graph->runMethodIgnoringIfNotExists(QStringLiteral("missing"), &orphan, {});
    EXPECT_TRUE(log.contains(QStringLiteral("no proxy")));
    // The traces are the two thrown errors and the one logJSError call; none of the missing-object
    // or missing-function failures posted a trace.
    EXPECT_EQ(traces.traces.size(), 3);
}

TEST_F(AppPatchScripts, ErrorTextsByKind)
{
    const auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    TraceRecorder traces(graph.get());
    ZWLogCapture log;

    // A console line that fails loses its line information.
    EXPECT_FALSE(graph->executeScript(QStringLiteral("\n\nthrow new Error('bad')")));
    ASSERT_EQ(traces.traces.size(), 1);
    EXPECT_TRUE(traces.lastError().description.contains(QStringLiteral("(on line 3)")));
    EXPECT_EQ(traces.lastText(), QStringLiteral("Error: bad "));
    EXPECT_TRUE(log.contains(QStringLiteral("JavaScript error / Error: bad ")));

    ZWError compileError;
    // The unclosed parenthesis makes compileScript fail and fill compileError; logged with kind 1,
    // it gets the "Compile error:" prefix and two spaces.
    EXPECT_FALSE(graph->jsInterpreter()->compileScript(QStringLiteral("return ("), QStringLiteral("f"), {}, &compileError));
    graph->logJSError(compileError, 1);
    EXPECT_EQ(traces.lastText(), QStringLiteral("Compile error:  ") + compileError.description);

    struct Row {
        unsigned kind;
        const char* description;
        const char* text;
    };
    const Row rows[] = {
        {0, "plain (on line 2)", "plain (on line 2)"},
        {3, "x (On LINE 4) and more (on line 5)", "x "},
        {3, "no line", "no line"},
        {7, "unknown kind", ""},
    };
    for (const Row& row : rows) {
        graph->logJSError(ZWError(QStringLiteral("d"), 1, QString::fromLatin1(row.description)), row.kind);
        EXPECT_EQ(traces.lastText(), QString::fromLatin1(row.text)) << row.description;
        EXPECT_TRUE(traces.traces.last().userInfo.value(kZWPatchTraceIsErrorKey).toBool());
    }
}

TEST_F(AppPatchScripts, PrintAndAlertReachTheMainThread)
{
    const auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // Alerts go to the batch prompter for this scope, which records them instead of showing them.
    ZWPrompter::Scope scope(prompter);
    TraceRecorder traces(graph.get());

    // sys.print() with no arguments posts a trace whose user info holds only an empty string;
    // console.log joins its arguments with a space, so 'a', 1 gives "a 1".
    graph->executeScript(QStringLiteral("sys.print(); console.log('a', 1)"));
    ASSERT_EQ(traces.traces.size(), 2);
    EXPECT_EQ(traces.traces[0].userInfo, (QVariantMap{{kZWPatchTraceStringKey, QString()}}));
    EXPECT_EQ(traces.traces[1].userInfo.value(kZWPatchTraceStringKey), QStringLiteral("a 1"));
    graph->jsSystemCallPrintTraceString(nullptr, QString());
    EXPECT_TRUE(traces.traces.last().userInfo.value(kZWPatchTraceStringKey).toString().isEmpty());

    // The second alert has no argument and shows "(Null)".
    graph->executeScript(QStringLiteral("sys.alert('Tide is high'); sys.alert()"));
    ASSERT_EQ(prompter->records().size(), 2);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
    EXPECT_EQ(alert.messageText, QStringLiteral("Script says:"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("Tide is high"));
    EXPECT_EQ(alert.effectiveButtons(), QStringList{QStringLiteral("OK")});
    EXPECT_EQ(prompter->records()[1].alert.informativeText, QStringLiteral("(Null)"));

    // From a worker: nothing happens on that thread; both arrive later on the main thread.
    traces.traces.clear();
    // Both calls are made from a thread other than the main one.
    std::thread worker([&] {
        graph->jsSystemCallPrintTraceString(nullptr, QStringLiteral("from a worker"));
        graph->jsSystemCallShowAlertWithString(nullptr, QStringLiteral("worker alert"));
    });
    worker.join();
    // Nothing has arrived when the worker ends, so both calls were queued for the main thread and
    // not run on the worker.
    EXPECT_TRUE(traces.traces.isEmpty());
    EXPECT_EQ(prompter->records().size(), 2);
    // Runs the event loop for up to five seconds until the trace and the third alert arrive.
    const QDeadlineTimer limit(5000);
    while ((traces.traces.isEmpty() || prompter->records().size() < 3) && !limit.hasExpired())
        ZWRunLoop::runFor(0.01);
    ASSERT_EQ(traces.traces.size(), 1);
    // The trace is delivered on the main thread even though the worker posted it.
    EXPECT_TRUE(traces.traces[0].onMainThread);
    EXPECT_EQ(traces.lastText(), QStringLiteral("from a worker"));
    ASSERT_EQ(prompter->records().size(), 3);
    EXPECT_EQ(prompter->records()[2].alert.informativeText, QStringLiteral("worker alert"));
}

namespace {

// Runs the event loop until `old` is gone (or five seconds have passed).
bool releasedLater(const std::weak_ptr<ZWJSContainer>& old)
{
    // Returns true only when the container outlives one short pass of the loop and is then gone
    // within five seconds.
    ZWRunLoop::runFor(0.01);
    if (old.expired())
        return false; // released at once, not a second later
    const QDeadlineTimer limit(5000);
    while (!old.expired() && !limit.hasExpired())
        ZWRunLoop::runFor(0.05);
    return old.expired();
}

} // namespace

TEST_F(AppPatchScripts, RecreatingTheSandboxDropsTheOldStateAndReleasesItLater)
{
    auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    // Sets state in both the global object and the root object, so the check after recreation
    // shows that both are gone.
    graph->executeScript(QStringLiteral("globalThis.g = 1; this.kept = 2"));
    std::weak_ptr<ZWJSContainer> old = graph->jsSandbox();
    ZWJSInterpreter* oldInterpreter = graph->jsInterpreter();

    // After recreation, g and kept are undefined while project is defined again in the new
    // sandbox.
    graph->_recreateJSSandbox();
    EXPECT_EQ(text(*graph, QStringLiteral("typeof g + ' ' + typeof this.kept + ' ' + typeof project")),
              QStringLiteral("undefined undefined object"));
    // Right after recreation the old container is still alive, but its interpreter is already
    // cleared.
    ASSERT_FALSE(old.expired());
    EXPECT_TRUE(oldInterpreter->isCleared());
    EXPECT_TRUE(releasedLater(old));

    // A graph that goes clears its sandbox and lets go of it the same way; the objects scripts held
    // no longer reach the graph.
    std::weak_ptr<ZWJSContainer> last = graph->jsSandbox();
    ZWJSInterpreter* lastInterpreter = graph->jsInterpreter();
    const std::shared_ptr<ZWJSBridge_AppPatch> project = graph->jsSingleton_project();
    // Dropping the graph clears its interpreter at once, but the container stays alive until the
    // event loop runs.
    graph.reset();
    ASSERT_FALSE(last.expired());
    EXPECT_TRUE(lastInterpreter->isCleared());
    // The project bridge a script could still hold loses its patch and reports an empty display
    // name.
    EXPECT_FALSE(project->patch());
    EXPECT_TRUE(project->displayName().isEmpty());
    EXPECT_TRUE(releasedLater(last));
}

TEST_F(AppPatchScripts, FileLoadsStopAtTheSizeLimitWhateverTheFileSystemSays)
{
    QTemporaryDir package;
    PackagedTestDocument document;
    document.packagePath = package.path();
    const auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    // With the document attached, its package folder is one scripts may read.
    graph->setDocument(&document);

    const QString atLimit = package.filePath(QStringLiteral("at-limit.bin"));
    const QString overLimit = package.filePath(QStringLiteral("over-limit.bin"));
    // Files exactly at the limit and one byte over it, made without writing their contents.
    writeFile(atLimit, QBTScriptFileAccess::kMaximumFileSize);
    writeFile(overLimit, QBTScriptFileAccess::kMaximumFileSize + 1);
    ZWError error;
    const std::optional<QByteArray> read = graph->jsSystemCallShouldLoadDataFromPath(nullptr, atLimit, &error);
    ASSERT_TRUE(read);
    // The whole file at the limit is read.
    EXPECT_EQ(read->size(), 33554432);
    EXPECT_FALSE(graph->jsSystemCallShouldLoadDataFromPath(nullptr, overLimit, &error));
    EXPECT_EQ(error.domain, QStringLiteral("ZWPatchErrorDomain"));
    EXPECT_EQ(error.code, 132000);
    EXPECT_EQ(error.description, QStringLiteral("File is too large to be loaded into memory"));
    // The same error reaches a script as a thrown Error carrying the description.
    EXPECT_EQ(text(*graph, QStringLiteral("try { sys.loadData('") + overLimit + QStringLiteral("') } catch (e) { String(e) }")),
              QStringLiteral("Error: File is too large to be loaded into memory"));
    // The document is a local, so the graph is detached from it before the test ends.
    graph->setDocument(nullptr);
}

TEST_F(AppPatchScripts, FileLoadsStayInsideThePlacesScriptsMayRead)
{
    QTemporaryDir root;
    const QString package = root.filePath(QStringLiteral("Project.pkg"));
    const QString projectPlugin = root.filePath(QStringLiteral("project-plugin"));
    const QString installedPlugin = root.filePath(QStringLiteral("installed-plugin"));
    const QString outside = root.filePath(QStringLiteral("home"));
    for (const QString& folder : {package, projectPlugin, installedPlugin, outside, outside + QStringLiteral("/picked")})
        ASSERT_TRUE(QDir().mkpath(folder));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(package + QStringLiteral("/data.json"), "package");
    write(projectPlugin + QStringLiteral("/p.js"), "project plug-in");
    write(installedPlugin + QStringLiteral("/i.js"), "installed plug-in");
    write(outside + QStringLiteral("/secret.txt"), "secret");
    write(outside + QStringLiteral("/chosen.txt"), "chosen");
    write(outside + QStringLiteral("/picked/inside.txt"), "in a chosen folder");
    // link-out points outside the package, and link-in points, by a relative path, to a file
    // inside it.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), package + QStringLiteral("/link-out")));
    ASSERT_TRUE(QFile::link(QStringLiteral("data.json"), package + QStringLiteral("/link-in")));

    PackagedTestDocument document;
    document.packagePath = package;
    document.pluginFolders = {projectPlugin};
    const auto graph = decodedGraph();
    ASSERT_TRUE(graph);
    graph->setDocument(&document);
    // The installed folders are saved here and restored at the end, so the setting does not
    // outlast this test.
    const QStringList installedBefore = QBTScriptFileAccess::installedPluginFolders();
    QBTScriptFileAccess::setInstalledPluginFolders({installedPlugin});
    // No remembered open-panel picks at the start or the end, so only the two picks made here
    // count.
    ZWPrompter::forgetPathsPickedInOpenPanels();
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // A file picked in a plain open panel and a folder picked in a directory panel become
    // readable, as the chosen.txt and picked/inside.txt rows show, while secret.txt next to them
    // is not.
    prompter->answerPath(outside + QStringLiteral("/chosen.txt"));
    ZWOpenPanelOptions folders;
    folders.canChooseFiles = false;
    folders.canChooseDirectories = true;
    ZWPrompter::current()->runOpenPanel({});
    prompter->answerPath(outside + QStringLiteral("/picked"));
    ZWPrompter::current()->runOpenPanel(folders);

    struct Row {
        QString path;
        QByteArray expected; // empty: refused
    };
    // Refused rows include a link that leads outside, a ".." path, and a "./" path that names an
    // allowed file. They also include a sibling folder whose name starts with the package's, a
    // relative path and a system file.
    const Row rows[] = {
        {package + QStringLiteral("/data.json"), "package"},
        {package + QStringLiteral("/link-in"), "package"},
        {projectPlugin + QStringLiteral("/p.js"), "project plug-in"},
        {installedPlugin + QStringLiteral("/i.js"), "installed plug-in"},
        {QBTScriptFileAccess::applicationResourcesPath() + QStringLiteral("/fonts/fonts.conf"), "<fontconfig>"},
        {outside + QStringLiteral("/chosen.txt"), "chosen"},
        {outside + QStringLiteral("/picked/inside.txt"), "in a chosen folder"},
        {outside + QStringLiteral("/secret.txt"), {}},
        {package + QStringLiteral("/link-out"), {}},
        {package + QStringLiteral("/../home/secret.txt"), {}},
        {package + QStringLiteral("/./data.json"), {}},
        {package + QStringLiteral("2/data.json"), {}},
        {QStringLiteral("data.json"), {}},
        {QStringLiteral("/etc/passwd"), {}},
    };
    for (const Row& row : rows) {
        ZWLogCapture log;
        ZWError error;
        const std::optional<QByteArray> read = graph->jsSystemCallShouldLoadDataFromPath(nullptr, row.path, &error);
        // A refusal gives no bytes, the not-allowed error code and a log line.
        if (row.expected.isEmpty()) {
            EXPECT_FALSE(read) << row.path.toStdString();
            EXPECT_EQ(error.code, kQBTScriptFileNotAllowedError) << row.path.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("a script may not read"))) << row.path.toStdString();
        } else if (row.expected == "<fontconfig>") {
            EXPECT_TRUE(read && read->contains("fontconfig")) << row.path.toStdString();
        } else {
            // value_or turns an unexpected refusal into "<refused>" in the failure message.
            EXPECT_EQ(read.value_or("<refused>"), row.expected) << row.path.toStdString();
        }
    }
    // Through the script: the bytes arrive, a refusal is a script error.
    EXPECT_EQ(text(*graph, QStringLiteral("sys.loadData('") + package + QStringLiteral("/data.json').length")),
              QStringLiteral("7"));
    EXPECT_TRUE(text(*graph, QStringLiteral("try { sys.loadData('/etc/passwd') } catch (e) { String(e) }"))
                    .startsWith(QStringLiteral("Error: Scripts may read files only")));
    // A missing file inside is reported as such, not as a refusal.
    ZWError missing;
    // A missing file inside an allowed folder gets the unreadable-file code, not the not-allowed
    // one.
    EXPECT_FALSE(graph->jsSystemCallShouldLoadDataFromPath(nullptr, package + QStringLiteral("/none"), &missing));
    EXPECT_EQ(missing.code, kZWConfinedFileUnreadableError);

    // Without the document only the application's own folders are open.
    graph->setDocument(nullptr);
    // Without the document the package is closed, but installed plug-in folders stay readable.
    EXPECT_FALSE(graph->jsSystemCallShouldLoadDataFromPath(nullptr, package + QStringLiteral("/data.json"), nullptr));
    EXPECT_TRUE(graph->jsSystemCallShouldLoadDataFromPath(nullptr, installedPlugin + QStringLiteral("/i.js"), nullptr));
    QBTScriptFileAccess::setInstalledPluginFolders(installedBefore);
    ZWPrompter::forgetPathsPickedInOpenPanels();
}

TEST_F(AppPatchScripts, CreationDelegateHearsOfEveryNewSandbox)
{
    struct Delegate : QBTAppPatchJSCreationDelegate {
        QList<QBTAppPatch*> told;
        void patchDidCreateJSInterpreter(QBTAppPatch* patch) override { told.append(patch); }
    };
    // own is set on the graph and classWide on QBTAppPatch as a whole.
    Delegate own, classWide;
    const auto graph = decodedGraph();
    // The class-wide delegate is installed before the first sandbox is built and removed only
    // after the recreation.
    QBTAppPatch::setClassJSCreationDelegate(&classWide);
    graph->jsInterpreter();
    graph->setJSCreationDelegate(&own);
    graph->_recreateJSSandbox();
    QBTAppPatch::setClassJSCreationDelegate(nullptr);
    // classWide hears only the first creation and own only the recreation, so once a graph has its
    // own delegate the class-wide one is not told.
    EXPECT_EQ(classWide.told, QList<QBTAppPatch*>{graph.get()});
    EXPECT_EQ(own.told, QList<QBTAppPatch*>{graph.get()});
}
