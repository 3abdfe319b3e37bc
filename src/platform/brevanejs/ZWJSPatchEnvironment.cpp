/*
 * Keeps a patch's "env" and "scene" script objects in the host's interpreter and pushes their
 * values down the tree of sub-patch environments the host lists. Propagation recurses: each
 * environment sets the value on its own object, then calls the same method on each sub-patch,
 * which asks its own host for its sub-patches in turn. Until recreateJSSandbox has run, m_env and
 * m_sceneRoot are null and writes to them are skipped. Around a sub-patch's evaluation,
 * willEvalSubpatch snapshots its scene root and didEvalSubpatch copies back the plain values that
 * changed, then pushes the whole scene root down again.
 */
#include "ZWJSPatchEnvironment.h"

#include "ZWJSBridge_System.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

#include <algorithm>

namespace {

const QString kEnvGlobal = QStringLiteral("env");
const QString kSceneGlobal = QStringLiteral("scene");
const QString kConsoleGlobal = QStringLiteral("console");

// A value that may travel between patches: neither a host object nor a function.
bool isPlain(const ZWJSValuePtr& value)
{
    // A missing value counts as plain, so undefined travels as an invalid value.
    return !value || value->isPlain();
}

QVariant variantOf(const ZWJSValuePtr& value)
{
    // A null pointer, such as an object the interpreter could not make, becomes an invalid
    // QVariant.
    return value ? ZWVariant(value) : QVariant();
}

} // namespace

ZWJSPatchEnvironment::ZWJSPatchEnvironment(ZWJSPatchEnvironmentHost* host) : m_host(host) {}

ZWJSPatchEnvironment::~ZWJSPatchEnvironment() = default;

void ZWJSPatchEnvironment::recreateJSSandbox(const std::shared_ptr<ZWJSBridgeObject>& console)
{
    ZWJSInterpreter* interpreter = m_host->jsEnvironmentInterpreter();
    if (!interpreter)
        return;
    // Without a console given, a new system object with no owner is made.
    m_console = console ? console : std::make_shared<ZWJSBridge_System>(interpreter->context(), nullptr);
    interpreter->setGlobalVariable(ZWVariant(m_console), kConsoleGlobal, ZWJSPropertyReadOnly);
    m_env = interpreter->emptyProtectedJSObject();
    interpreter->setGlobalVariable(variantOf(m_env), kEnvGlobal, ZWJSPropertyReadOnly);
    // The scene root of the old sandbox goes now: the refresh would pass its stale values down.
    m_sceneRoot.reset();
    // With the scene root null at this point, the refresh writes the env values but
    // propagateJSSceneRootKeys returns at once.
    updateValuesInJSEnv();
    m_sceneRoot = interpreter->emptyProtectedJSObject();
    interpreter->setGlobalVariable(variantOf(m_sceneRoot), kSceneGlobal, ZWJSPropertyReadOnly);
    // m_env is null when the interpreter could not make the object (invalid context or wrong
    // thread).
    if (m_env)
        m_env->setValueForKey(variantOf(m_sceneRoot), kSceneGlobal);
}

void ZWJSPatchEnvironment::updateValuesInJSEnv()
{
    const QSizeF canvas = m_host->jsEnvironmentCanvasSize();
    // The duration is published as a double of at least one frame: 0 or a negative count becomes
    // 1.0.
    propagateJSEnvValue(double(std::max<qint64>(m_host->jsEnvironmentDurationInFrames(), 1)),
                        QStringLiteral("durationInFrames"));
    propagateJSEnvValue(m_host->jsEnvironmentFramesPerSecond(), QStringLiteral("fps"));
    propagateJSEnvValue(canvas.width(), QStringLiteral("documentWidth"));
    propagateJSEnvValue(canvas.height(), QStringLiteral("documentHeight"));
    // currentFrame is only seeded when missing, so a refresh never resets a frame already
    // published.
    if (m_env && !m_env->propertyForKey(QStringLiteral("currentFrame")))
        propagateJSEnvValue(0.0, QStringLiteral("currentFrame"));
    propagateJSSceneRootKeys();
}

void ZWJSPatchEnvironment::propagateJSEnvValue(const QVariant& value, const QString& key)
{
    if (key.isEmpty())
        return;
    if (m_env)
        m_env->setValueForKey(value, key);
    // Skipping itself keeps a host that lists this environment among its sub-patches from
    // recursing into it.
    for (ZWJSPatchEnvironment* subpatch : m_host->jsEnvironmentSubpatchEnvironments())
        if (subpatch && subpatch != this)
            subpatch->propagateJSEnvValue(value, key);
}

void ZWJSPatchEnvironment::propagateJSSceneRootValue(const QVariant& value, const QString& key)
{
    if (key.isEmpty())
        return;
    if (m_sceneRoot)
        m_sceneRoot->setValueForKey(value, key);
    for (ZWJSPatchEnvironment* subpatch : m_host->jsEnvironmentSubpatchEnvironments())
        if (subpatch && subpatch != this)
            subpatch->propagateJSSceneRootValue(value, key);
}

void ZWJSPatchEnvironment::propagateJSSceneRootKeys()
{
    if (!m_sceneRoot)
        return;
    const QList<ZWJSPatchEnvironment*> subpatches = m_host->jsEnvironmentSubpatchEnvironments();
    for (const QString& key : m_sceneRoot->keys()) {
        const ZWJSValuePtr value = m_sceneRoot->propertyForKey(key);
        // Functions are skipped silently and host objects with a log line; an undefined value
        // still travels as an invalid variant.
        if (value && value->isFunction())
            continue;
        if (value && value->isBridgeObject()) {
            ZWLog(QStringLiteral("** can't propagate scene root key '%@', invalid class: %@"), key,
                  value->bridgeObject()->className());
            continue;
        }
        // Only the sub-patches are written, since this scene root already holds the value.
        for (ZWJSPatchEnvironment* subpatch : subpatches)
            if (subpatch && subpatch != this)
                subpatch->propagateJSSceneRootValue(variantOf(value), key);
    }
}

void ZWJSPatchEnvironment::setRootScript(const QString& script)
{
    m_rootScript = script;
    // The script is stored even when it fails to compile or run, and the keys are passed down
    // either way.
    executeScriptOnRoot(m_rootScript);
    propagateJSSceneRootKeys();
}

ZWJSValuePtr ZWJSPatchEnvironment::executeScriptOnRoot(const QString& script)
{
    if (script.isEmpty())
        return nullptr;
    ZWJSInterpreter* interpreter = m_host->jsEnvironmentInterpreter();
    if (!interpreter || !m_sceneRoot)
        return nullptr;
    ZWError error;
    const ZWJSValuePtr function =
        interpreter->compileScript(script, QStringLiteral("_sceneRootExecFunc"), QStringList(), &error);
    if (!function) {
        ZWLog(QStringLiteral("** patch '%@': failed to compile scene root script (%@)"),
              m_host->jsEnvironmentPatchName(), error.description);
        // Type 1 tells the host's script log that this was a compile error; a failed run below
        // reports 3.
        m_host->jsEnvironmentLogJSError(error.description, 1);
        return nullptr;
    }
    // The function is called with the scene root as `this` and no arguments.
    const ZWJSValuePtr result = function->callWithThis(ZWVariant(m_sceneRoot), QVariantList(), &error);
    if (!result) {
        ZWLog(QStringLiteral("** patch '%@': failed to execute scene root script (%@)"),
              m_host->jsEnvironmentPatchName(), error.description);
        m_host->jsEnvironmentLogJSError(error.description, 3);
        return nullptr;
    }
    return result;
}

void ZWJSPatchEnvironment::willEnterJSMethodNamed(const QString&)
{
    // Each method entry puts this patch's scene root back under env's "scene", whatever that key
    // held before.
    if (m_env)
        m_env->setValueForKey(variantOf(m_sceneRoot), kSceneGlobal);
}

ZWJSSceneSnapshot ZWJSPatchEnvironment::willEvalSubpatch(const ZWJSPatchEnvironment* subpatch) const
{
    ZWJSSceneSnapshot snapshot;
    const ZWJSValuePtr root = subpatch ? subpatch->m_sceneRoot : nullptr;
    if (!root)
        return snapshot;
    for (const QString& key : root->keys()) {
        ZWJSValuePtr value = root->propertyForKey(key);
        // Host objects are left out of the snapshot, while undefined values are kept as null
        // entries.
        if (!value || !value->isBridgeObject())
            snapshot.insert(key, std::move(value));
    }
    return snapshot;
}

void ZWJSPatchEnvironment::didEvalSubpatch(const ZWJSPatchEnvironment* subpatch, const ZWJSSceneSnapshot& snapshot)
{
    const ZWJSValuePtr root = subpatch ? subpatch->m_sceneRoot : nullptr;
    if (!root || !m_sceneRoot)
        return;
    QVariantMap changed;
    for (const QString& key : root->keys()) {
        const ZWJSValuePtr value = root->propertyForKey(key);
        // Only plain values are copied back; functions and host objects stay in the sub-patch.
        if (!isPlain(value))
            continue;
        const auto before = snapshot.constFind(key);
        if (before != snapshot.constEnd()) {
            const ZWJSValuePtr& old = before.value();
            // A value is unchanged when both are null, both are the same wrapper, or isEqual
            // holds. Keys missing from the snapshot are new and always copied. For example, a
            // snapshot {x:1} against a root {x:1, y:2} gives {y:2}. Keys the sub-patch removed are
            // not removed here.
            const bool same = old == value || (old && value && old->isEqual(*value));
            if (same)
                continue;
        }
        changed.insert(key, variantOf(value));
    }
    // When nothing changed, there is no write and no propagation.
    if (changed.isEmpty())
        return;
    m_sceneRoot->setValuesForKeysWithDictionary(changed);
    // Then the whole scene root is passed down, not just the changed keys.
    propagateJSSceneRootKeys();
}
