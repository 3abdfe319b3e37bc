#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_System.h"
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSPatchEnvironment.h"
#include "ZWJSSystemBridgeOwner.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWStreamPatch.h"

#include <gtest/gtest.h>

namespace {

// A render patch as far as its script environment sees it: a stream patch sharing the screen's script
// container, with timing, canvas, the sub-patches of its layers and a script log, that forwards its
// script hooks to the environment it holds.
class FakePatch : public ZWStreamPatch, public ZWJSPatchEnvironmentHost {
    ZW_OBJECT(FakePatch, ZWStreamPatch)
public:
    FakePatch(const QString& name, std::shared_ptr<ZWJSContainer> container)
        : ZWStreamPatch(nullptr, std::move(container)), environment(this)
    {
        setName(name);
    }

    QString jsEnvironmentPatchName() const override { return name(); }
    ZWJSInterpreter* jsEnvironmentInterpreter() const override { return jsInterpreter(); }
    qint64 jsEnvironmentDurationInFrames() const override { return duration; }
    double jsEnvironmentFramesPerSecond() const override { return fps; }
    QSizeF jsEnvironmentCanvasSize() const override { return canvas; }
    QList<ZWJSPatchEnvironment*> jsEnvironmentSubpatchEnvironments() const override
    {
        QList<ZWJSPatchEnvironment*> list;
        for (FakePatch* subpatch : subpatches)
            list << &subpatch->environment;
        return list;
    }
    void jsEnvironmentLogJSError(const QString& error, qint64 type) override { _logJSError(error, type); }

    void _recreateJSSandbox() override
    {
        ZWStreamPatch::_recreateJSSandbox();
        environment.recreateJSSandbox();
    }
    void willEnterJSMethodNamed(const QString& methodName, ZWStreamNode* node) override
    {
        ZWStreamPatch::willEnterJSMethodNamed(methodName, node);
        environment.willEnterJSMethodNamed(methodName);
    }
    void _logJSError(const QString& error, qint64 type) override { errors << QStringLiteral("%1: %2").arg(type).arg(error); }

    // A script run with this patch's scene root as `this`, its result as text.
    QString onRoot(const QString& script)
    {
        ZWJSValuePtr result = environment.executeScriptOnRoot(script);
        return result ? result->stringValue() : QStringLiteral("(none)");
    }

    qint64 duration = 100;
    double fps = 24;
    QSizeF canvas{640, 480};
    QList<FakePatch*> subpatches;
    QStringList errors;
    ZWJSPatchEnvironment environment;
};

// A screen patch with two element sub-patches, the first holding a nested element of its own; all
// share one interpreter. Sandboxes are made from the inside out, so the screen's objects are the
// globals.
struct Screen {
    std::shared_ptr<ZWJSContainer> container = std::make_shared<ZWJSContainer>(QStringLiteral("screen"));
    ZWJSInterpreter* interpreter = container->interpreter();
    FakePatch screen{QStringLiteral("screen"), container};
    FakePatch first{QStringLiteral("first"), container};
    FakePatch second{QStringLiteral("second"), container};
    FakePatch nested{QStringLiteral("nested"), container};

    Screen()
    {
        container->loadBridgeClass<ZWJSBridge_2DCanvas>();
        screen.subpatches = {&first, &second};
        first.subpatches = {&nested};
        first.canvas = second.canvas = nested.canvas = QSizeF(100, 50);
        for (FakePatch* patch : {&nested, &first, &second, &screen})
            patch->_recreateJSSandbox();
    }
    QString run(const QString& script)
    {
        ZWError error;
        ZWJSValuePtr value = interpreter->evaluateScript(script, &error);
        return value ? value->stringValue() : QStringLiteral("error: ") + error.description;
    }
};

// The owner of a system object, collecting its print lines.
class TraceOwner : public ZWObject, public ZWJSSystemBridgeOwner {
    ZW_OBJECT(TraceOwner, ZWObject)
public:
    void jsSystemCallPrintTraceString(ZWJSBridge_System*, const QString& text) override { lines << text; }
    void jsSystemCallShowAlertWithString(ZWJSBridge_System*, const QString&) override {}
    std::optional<QByteArray> jsSystemCallShouldLoadDataFromPath(ZWJSBridge_System*, const QString&, ZWError*) override
    {
        return std::nullopt;
    }
    QStringList lines;
};
ZW_DEFINE_CLASS(TraceOwner, ZWObject)

ZW_DEFINE_CLASS(FakePatch, ZWStreamPatch)

} // namespace

TEST(ZWJSPatchEnvironment, EnvHoldsThePatchValuesAndPassesThemDown)
{
    Screen s;
    const QString values = QStringLiteral("[env.durationInFrames, env.fps, env.documentWidth, env.documentHeight, env.currentFrame].join()");
    EXPECT_EQ(s.run(values), QStringLiteral("100,24,640,480,0"));
    EXPECT_EQ(s.run(QStringLiteral("env.scene === scene && typeof console.log")), QStringLiteral("function"));
    // The screen's refresh reaches the element environments at every depth (the canvas size too:
    // the last refresh wins).
    auto envValue = [](FakePatch& patch, const char* key) {
        ZWJSValuePtr value = patch.environment.jsEnvObject()->propertyForKey(QString::fromLatin1(key));
        return value ? value->stringValue() : QStringLiteral("undefined");
    };
    EXPECT_EQ(envValue(s.nested, "documentWidth"), QStringLiteral("640"));
    s.screen.environment.propagateJSEnvValue(12.0, QStringLiteral("currentFrame"));
    for (FakePatch* patch : {&s.screen, &s.first, &s.second, &s.nested})
        EXPECT_EQ(envValue(*patch, "currentFrame"), QStringLiteral("12")) << patch->name().toStdString();
    // A value set on an element's patch goes down, not up.
    s.first.environment.propagateJSEnvValue(true, QStringLiteral("isTimeInvariant"));
    EXPECT_EQ(envValue(s.nested, "isTimeInvariant"), QStringLiteral("true"));
    EXPECT_EQ(envValue(s.screen, "isTimeInvariant"), QStringLiteral("undefined"));
    EXPECT_EQ(envValue(s.second, "isTimeInvariant"), QStringLiteral("undefined"));
    s.screen.environment.propagateJSEnvValue(1.0, QString()); // a missing key is ignored

    // The frame-rate setter's key and the refresh's key are kept apart.
    s.screen.fps = 30;
    s.screen.environment.propagateJSEnvValue(30.0, QStringLiteral("frameRate"));
    EXPECT_EQ(s.run(QStringLiteral("env.frameRate + ' ' + env.fps")), QStringLiteral("30 24"));
    // A patch decoded with duration 0 shows 1; a refresh keeps the current frame.
    s.screen.duration = 0;
    s.screen.environment.updateValuesInJSEnv();
    EXPECT_EQ(s.run(values), QStringLiteral("1,30,640,480,12"));

    // The globals are read-only to scripts.
    EXPECT_EQ(s.run(QStringLiteral("env = 1; scene = 2; console = 3; typeof env + typeof scene + typeof console")),
              QStringLiteral("objectobjectobject"));
    // Entering a node's script method gives env's "scene" back to this patch's scene root.
    s.run(QStringLiteral("env.scene = 'lost'"));
    s.screen.willEnterJSMethodNamed(QStringLiteral("generateInCanvas"), nullptr);
    EXPECT_EQ(s.run(QStringLiteral("env.scene === scene")), QStringLiteral("true"));
}

TEST(ZWJSPatchEnvironment, SandboxUsesTheGivenConsoleAndReplacesBothObjects)
{
    TraceOwner owner;
    Screen s;
    const ZWJSValuePtr oldEnv = s.screen.environment.jsEnvObject();
    const ZWJSValuePtr oldScene = s.screen.environment.jsSceneRootObject();
    s.screen.environment.recreateJSSandbox(std::make_shared<ZWJSBridge_System>(s.interpreter->context(), &owner));
    EXPECT_FALSE(s.screen.environment.jsEnvObject()->isEqual(*oldEnv));
    EXPECT_FALSE(s.screen.environment.jsSceneRootObject()->isEqual(*oldScene));
    s.run(QStringLiteral("console.log('frame', env.currentFrame)"));
    EXPECT_EQ(owner.lines, QStringList{QStringLiteral("frame 0")});
}

TEST(ZWJSPatchEnvironment, SceneValuesAnElementChangesReachTheScreenAndEverySibling)
{
    Screen s;
    s.screen.onRoot(QStringLiteral("this.count = 7; this.keep = 'screen'"));
    s.first.onRoot(QStringLiteral("this.count = 3; this.same = 'x'"));

    // The screen evaluates the first element; during its render a script changes its scene.
    const ZWJSSceneSnapshot snapshot = s.screen.environment.willEvalSubpatch(&s.first.environment);
    ZWLogCapture log;
    s.first.onRoot(QStringLiteral("this.colour = 'red'; this.list = [1, 2]; this.same = 'x'; this.count = 3;"
                                  "this.f = function () {}; this.c = new Canvas(1, 1);"));
    s.screen.environment.didEvalSubpatch(&s.first.environment, snapshot);

    EXPECT_EQ(s.screen.onRoot(QStringLiteral("return [this.colour, this.list.join('+'), this.count, this.keep, typeof this.f, typeof this.c].join()")),
              QStringLiteral("red,1+2,7,screen,undefined,undefined"));
    // Passed down to every element, the evaluated one and the nested one included.
    for (FakePatch* patch : {&s.first, &s.second, &s.nested})
        EXPECT_EQ(patch->onRoot(QStringLiteral("return this.colour + ' ' + this.keep")), QStringLiteral("red screen"))
            << patch->name().toStdString();
    // Values equal to the snapshot were not copied up: the screen's count stays, and the elements
    // received the screen's value when its keys went down.
    EXPECT_EQ(s.second.onRoot(QStringLiteral("return this.count")), QStringLiteral("7"));
    // Functions never travel and are not reported; host objects are skipped without a copy.
    EXPECT_FALSE(log.contains(QStringLiteral("can't propagate")));
    EXPECT_EQ(s.second.onRoot(QStringLiteral("return typeof this.f + typeof this.c")), QStringLiteral("undefinedundefined"));

    // A render that changes nothing publishes nothing.
    const ZWJSSceneSnapshot again = s.screen.environment.willEvalSubpatch(&s.second.environment);
    s.screen.onRoot(QStringLiteral("this.colour = 'blue'"));
    s.screen.environment.didEvalSubpatch(&s.second.environment, again);
    EXPECT_EQ(s.screen.onRoot(QStringLiteral("return this.colour")), QStringLiteral("blue"));

    // A host object stored in the screen's own scene root is reported when its keys go down.
    s.screen.onRoot(QStringLiteral("this.canvas = new Canvas(1, 1); this.g = function () {}"));
    s.screen.environment.propagateJSSceneRootKeys();
    EXPECT_EQ(log.count(QStringLiteral("** can't propagate scene root key 'canvas', invalid class: ZWJSBridge_2DCanvas")), 1);
    EXPECT_EQ(log.count(QStringLiteral("can't propagate")), 1);
    EXPECT_EQ(s.first.onRoot(QStringLiteral("return typeof this.canvas + typeof this.g")), QStringLiteral("undefinedundefined"));
}

TEST(ZWJSPatchEnvironment, RootScriptRunsOnTheSceneRootAndReportsFailures)
{
    Screen s;
    s.screen.environment.setRootScript(QStringLiteral("this.theme = { tint: 'teal' }; this.scale = 2;"));
    EXPECT_EQ(s.screen.environment.rootScript(), QStringLiteral("this.theme = { tint: 'teal' }; this.scale = 2;"));
    EXPECT_EQ(s.run(QStringLiteral("scene.theme.tint + scene.scale")), QStringLiteral("teal2"));
    EXPECT_EQ(s.nested.onRoot(QStringLiteral("return this.theme.tint")), QStringLiteral("teal"));
    EXPECT_EQ(s.screen.onRoot(QStringLiteral("return this.scale * 21")), QStringLiteral("42"));

    ZWLogCapture log;
    struct Row {
        const char* script;
        const char* logLine;
        const char* reportPrefix;
    };
    const Row rows[] = {
        {"this.x = ", "** patch 'screen': failed to compile scene root script (", "1: "},
        {"throw new Error('no scene today')", "** patch 'screen': failed to execute scene root script (Error: no scene today", "3: Error: no scene today"},
    };
    for (const Row& row : rows) {
        s.screen.errors.clear();
        log.clear();
        EXPECT_EQ(s.screen.onRoot(QString::fromLatin1(row.script)), QStringLiteral("(none)"));
        EXPECT_TRUE(log.contains(QString::fromLatin1(row.logLine))) << log.lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(s.screen.errors.size(), 1) << row.script;
        EXPECT_TRUE(s.screen.errors.first().startsWith(QString::fromLatin1(row.reportPrefix))) << s.screen.errors.first().toStdString();
    }

    // The empty script is stored and nothing runs.
    s.screen.errors.clear();
    log.clear();
    s.screen.environment.setRootScript(QString());
    EXPECT_EQ(s.screen.environment.rootScript(), QString());
    EXPECT_TRUE(s.screen.errors.isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("scene root script")));

    // Without a sandbox nothing runs.
    FakePatch bare(QStringLiteral("bare"), nullptr);
    EXPECT_EQ(bare.onRoot(QStringLiteral("return 1")), QStringLiteral("(none)"));
    bare.environment.setRootScript(QStringLiteral("this.a = 1"));
    EXPECT_EQ(bare.environment.rootScript(), QStringLiteral("this.a = 1"));
    bare.environment.updateValuesInJSEnv();
    EXPECT_TRUE(bare.errors.isEmpty());
}
