#pragma once

#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <memory>

class ZWJSBridgeObject;
class ZWJSInterpreter;
class ZWJSPatchEnvironment;
class ZWJSValue;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

// What a patch's script environment asks of the patch that holds it.
class ZWJSPatchEnvironmentHost {
public:
    virtual ~ZWJSPatchEnvironmentHost() = default;

    // The patch's name, for log lines.
    virtual QString jsEnvironmentPatchName() const = 0;
    // The interpreter of the patch's script container (shared with its sub-patches), or none.
    virtual ZWJSInterpreter* jsEnvironmentInterpreter() const = 0;
    // The values the environment publishes.
    virtual qint64 jsEnvironmentDurationInFrames() const = 0;
    virtual double jsEnvironmentFramesPerSecond() const = 0;
    virtual QSizeF jsEnvironmentCanvasSize() const = 0;
    // The environments of the sub-patches of the patch's layers (those layers that have one), in
    // stack order from index 0.
    virtual QList<ZWJSPatchEnvironment*> jsEnvironmentSubpatchEnvironments() const = 0;
    // Reports a script error to the patch's script log (type 1: compile, 3: run).
    virtual void jsEnvironmentLogJSError(const QString& error, qint64 type) = 0;
};

// The values of a scene root at the start of a sub-patch's evaluation: every key whose value is not
// a host object, with that value (null for undefined).
using ZWJSSceneSnapshot = QMap<QString, ZWJSValuePtr>;

// The script environment of a render patch: the objects "env" (the patch's timing and canvas values)
// and "scene" (a scene root that scripts write, whose plain values travel between nested patches),
// and the root script run with the scene root as `this`.
//
// The patch holds one and forwards its script hooks to it: sandbox creation (recreateJSSandbox), the
// refresh of the values (updateValuesInJSEnv), entry into a node's script method
// (willEnterJSMethodNamed) and the evaluation of an element's sub-patch (willEvalSubpatch /
// didEvalSubpatch). Patches of one screen share one interpreter, each with its own env and scene
// objects; values set here are passed down to the sub-patches' environments.
//
// Everything runs on the interpreter's thread.
class ZWJSPatchEnvironment {
public:
    explicit ZWJSPatchEnvironment(ZWJSPatchEnvironmentHost* host);
    ~ZWJSPatchEnvironment();
    ZWJSPatchEnvironment(const ZWJSPatchEnvironment&) = delete;
    ZWJSPatchEnvironment& operator=(const ZWJSPatchEnvironment&) = delete;

    ZWJSPatchEnvironmentHost* host() const { return m_host; }

    // Makes the objects anew in the host's interpreter: the global "console" is the given system
    // object (a new one without owner when none is given), a new empty object is the env object
    // and the global "env", the env values are refreshed, a new empty object is the scene root and
    // the global "scene", and env's "scene" is the scene root. The globals are read-only to scripts.
    void recreateJSSandbox(const std::shared_ptr<ZWJSBridgeObject>& console = nullptr);

    // Publishes "durationInFrames" (at least 1), "fps", "documentWidth", "documentHeight", then
    // "currentFrame" 0 when env has no value for it, then passes the scene root's keys down.
    void updateValuesInJSEnv();

    // Sets a value of the env object (or scene root) and passes it to every sub-patch's environment,
    // and from there down. An empty key is ignored.
    void propagateJSEnvValue(const QVariant& value, const QString& key);
    void propagateJSSceneRootValue(const QVariant& value, const QString& key);
    // Passes every plain value of the scene root to the sub-patches. Functions are skipped, host
    // objects skipped with a log line.
    void propagateJSSceneRootKeys();

    ZWJSValuePtr jsEnvObject() const { return m_env; }
    ZWJSValuePtr jsSceneRootObject() const { return m_sceneRoot; }

    // The root script ("" when none is set). Setting one stores it, runs it on the scene root and
    // passes the scene root's keys down.
    QString rootScript() const { return m_rootScript; }
    void setRootScript(const QString& script);
    // Runs `script` as the body of a function called with the scene root as `this`; answers its
    // result. None for an empty script, without interpreter or scene root, or when the script fails
    // (logged and reported to the host).
    ZWJSValuePtr executeScriptOnRoot(const QString& script);

    // Before a node's script method runs: env's "scene" is this patch's scene root again.
    void willEnterJSMethodNamed(const QString& methodName);

    // Around the evaluation of a sub-patch inside this patch's evaluation: the snapshot of the
    // sub-patch's scene root before, and afterwards the plain values the evaluation added or
    // changed copied into this scene root and passed down to every sub-patch.
    ZWJSSceneSnapshot willEvalSubpatch(const ZWJSPatchEnvironment* subpatch) const;
    void didEvalSubpatch(const ZWJSPatchEnvironment* subpatch, const ZWJSSceneSnapshot& snapshot);

private:
    ZWJSPatchEnvironmentHost* m_host;
    std::shared_ptr<ZWJSBridgeObject> m_console;
    ZWJSValuePtr m_env;
    ZWJSValuePtr m_sceneRoot;
    QString m_rootScript;
};
