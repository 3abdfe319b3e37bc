/*
 * Runs one script instance of a scripted plug-in for an owning project object, keeping its scripts
 * and the data the script persisted. Once a patch with a document is reachable, set directly or
 * through the owner's callback, refresh puts a new script object into the patch's root object,
 * runs the dependency scripts and then the main script, calls init once and unpersist, and reads
 * the script's self-description. Each call into the script goes through a JSCall, which installs
 * the Plugin and Gorvane globals and removes them afterwards. Notifications re-run scripts or
 * refresh the owner; persist runs before archiving, copying and removal.
 */
#include "QBTScriptedPluginInstanceContainer.h"

#include <algorithm>

#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTGorvaneStore.h"
#include "QBTPluginController.h"
#include "QBTPluginScriptServices.h"
#include "QBTProjectNotifications.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWCoder.h"
#include "ZWJSBridge_Gorvane.h"
#include "ZWJSBridge_Plugin.h"
#include "ZWJSBridge_ScriptedObject.h"
#include "ZWJSContext.h"
#include "ZWJSErrors.h"
#include "ZWJSInterpreter.h"
#include "ZWJSTopLevelObjectParser.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QTimer>

ZW_DEFINE_CLASS(QBTScriptedPluginInstanceContainer, ZWObject)

namespace {

const QString kPackageIdKey = QStringLiteral("QBT::pluginPackageId");
const QString kScriptDependenciesKey = QStringLiteral("QBT::scriptDependencies");
const QString kScriptKey = QStringLiteral("QBT::script");
const QString kScriptDataKey = QStringLiteral("QBT::persistentScriptData");
const QString kTempInstancePrefix = QStringLiteral("<tempInstance: ");
const QString kDescribeLocale = QStringLiteral("en_US");

// QJsonDocument serializes only arrays and objects, so the value is wrapped in a one-element list
// and the outer brackets are cut off: 5 becomes "[5]" and then "5", and a map becomes its object
// text.
QString jsonTextOf(const QVariant& value)
{
    const QJsonDocument document = QJsonDocument::fromVariant(QVariantList{value});
    const QByteArray text = document.toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

} // namespace

// --- creation, archive, copy

QBTScriptedPluginInstanceContainer::QBTScriptedPluginInstanceContainer() = default;

QBTScriptedPluginInstanceContainer::~QBTScriptedPluginInstanceContainer()
{
    // A running credentials timer would otherwise keep ticking; stopCredentialsTimer stops it and
    // defers its deletion.
    stopCredentialsTimer();
}

std::shared_ptr<QBTScriptedPluginInstanceContainer>
QBTScriptedPluginInstanceContainer::makeWithPlugin(const QBTScriptedPluginPtr& plugin)
{
    // registerForPluginUpdates needs weak_from_this, which is empty until a shared_ptr owns the
    // object, so it runs here and not in the constructor; the scripts are copied first so the
    // container is complete before any notification can arrive.
    auto container = std::make_shared<QBTScriptedPluginInstanceContainer>();
    container->takeScriptsOf(plugin);
    container->m_plugin = plugin;
    container->registerForPluginUpdates();
    return container;
}

void QBTScriptedPluginInstanceContainer::takeScriptsOf(const QBTScriptedPluginPtr& plugin)
{
    // A null plug-in leaves the current scripts untouched.
    if (!plugin)
        return;
    m_scriptDependencies = plugin->scriptDependencies();
    m_script = plugin->script();
}

void QBTScriptedPluginInstanceContainer::registerForPluginUpdates()
{
    // The observer holds only a weak pointer, so the notification center does not keep the
    // container alive, and a notification arriving after destruction finds nothing to lock.
    std::weak_ptr<ZWObject> self = weak_from_this();
    m_pluginUpdatesToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTPluginsWereUpdatedNotification, nullptr, [self](const ZWNotification& notification) {
            if (auto container = std::static_pointer_cast<QBTScriptedPluginInstanceContainer>(self.lock()))
                container->pluginsWereUpdated(notification);
        });
}

void QBTScriptedPluginInstanceContainer::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    // The archived data is what the script answers now.
    const_cast<QBTScriptedPluginInstanceContainer*>(this)->_runPersist();
    // Each key is written only when it has a value, so a decoder sees missing rather than empty; a
    // non-null empty script is still written.
    if (m_plugin)
        coder.encodeString(m_plugin->packageIdentifier(), kPackageIdKey);
    if (m_scriptDependencies)
        coder.encodeValue(*m_scriptDependencies, kScriptDependenciesKey);
    if (!m_script.isNull())
        coder.encodeString(m_script, kScriptKey);
    if (!m_scriptData.isEmpty())
        coder.encodeValue(m_scriptData, kScriptDataKey);
}

bool QBTScriptedPluginInstanceContainer::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder))
        return false;
    QString packageId = coder.decodeCheckedString(kPackageIdKey);
    bool readScript = false;
    if (packageId.isEmpty()) {
        // Older archives name their plug-in only inside the script.
        ZWCoder::Outcome outcome = ZWCoder::Outcome::Missing;
        const QList<QString> dependencies = coder.decodeListOf<QString>(kScriptDependenciesKey, &outcome);
        if (outcome == ZWCoder::Outcome::Found)
            m_scriptDependencies = QStringList(dependencies);
        m_script = coder.decodeCheckedString(kScriptKey, &outcome);
        readScript = outcome == ZWCoder::Outcome::Found;
        if (readScript) {
            // Older archives give the package id through legacyPackageIdAssignment over the
            // script's top-level definitions; an unparsable script leaves the id empty.
            if (std::optional<QList<ZWJSTopLevelObject>> bodies =
                    ZWJSTopLevelObjectParser::parseObjectBodiesFromString(m_script, nullptr)) {
                QString type;
                ZWJSTopLevelObjectParser::inParsedObjectBodies(*bodies, &type, &packageId, legacyPackageIdAssignment());
            }
        }
    }
    // The registry is asked only with a package id and only when a shared registry exists; a found
    // plug-in replaces any decoded script and dependencies with its current ones.
    QBTScriptedPluginPtr plugin;
    if (!packageId.isEmpty() && QBTPluginRegistry::shared())
        plugin = std::dynamic_pointer_cast<QBTScriptedPlugin>(QBTPluginRegistry::shared()->pluginWithPackageIdentifier(packageId));
    auto* unarchiver = dynamic_cast<VivuKeyedUnarchiver*>(&coder);
    if (plugin) {
        m_plugin = plugin;
        takeScriptsOf(plugin);
    } else if (readScript) {
        ZWLog(QStringLiteral("%s: warning: plugin '%@' not available, setting script from decoded data (len: %ld)"),
              ZW_METHOD_NAME, packageId, qint64(m_script.size()));
        if (unarchiver)
            unarchiver->pluginMissingForProjectObject(weak_from_this().lock(), packageId, true);
    } else {
        ZWLog(QStringLiteral("%s: warning: plugin missing: decoded id was '%@'"), ZW_METHOD_NAME, packageId);
        if (unarchiver)
            unarchiver->pluginMissingForProjectObject(weak_from_this().lock(), packageId, false);
    }
    // Once the super class succeeded, decoding never fails: a missing plug-in only logs and
    // reports.
    m_scriptData = coder.decodeStringMap(kScriptDataKey);
    return true;
}

ZWObjectPtr QBTScriptedPluginInstanceContainer::copyObject() const
{
    auto copy = std::make_shared<QBTScriptedPluginInstanceContainer>();
    copy->m_plugin = m_plugin;
    copy->m_script = m_script;
    copy->m_scriptDependencies = m_scriptDependencies;
    // persist runs before the data is copied, so the copy starts from what the script holds now
    // rather than from the last archive.
    const_cast<QBTScriptedPluginInstanceContainer*>(this)->_runPersist();
    copy->m_scriptData = m_scriptData;
    // The copy is bound to no owner and no patch; it only listens for plug-in updates until it is
    // bound.
    copy->registerForPluginUpdates();
    return copy;
}

// --- binding

void QBTScriptedPluginInstanceContainer::setOwner(ZWObject* owner)
{
    const bool changed = owner != m_owner;
    m_owner = owner;
    // Scripts are re-run only when the owner really changes and can name a patch through its
    // callback; refresh still returns at once while no patch with a document is reachable.
    if (changed && owner && dynamic_cast<QBTScriptedPluginInstanceOwnerAppPatchCallback*>(owner))
        setScript(m_script);
}

QBTAppPatch* QBTScriptedPluginInstanceContainer::appPatch() const
{
    // An explicitly set patch wins over the owner's callback.
    if (m_appPatch) {
        // When the patch was held by a shared_ptr at binding time and that pointer has expired,
        // the raw pointer is no longer handed out; a patch not owned that way is returned as set.
        if (m_appPatchIsShared && m_appPatchRef.expired())
            return nullptr;
        return m_appPatch;
    }
    if (auto* callback = dynamic_cast<QBTScriptedPluginInstanceOwnerAppPatchCallback*>(m_owner))
        return callback->appPatchCallback();
    return nullptr;
}

void QBTScriptedPluginInstanceContainer::setAppPatch(QBTAppPatch* patch)
{
    // Every observer of the previous document and patch is dropped first, so rebinding leaves no
    // handlers for the old patch.
    m_documentLoadedToken.reset();
    m_documentWillCloseToken.reset();
    m_appPatchModifiedToken.reset();
    m_document = nullptr;
    m_appPatch = patch;
    m_appPatchRef = patch ? patch->weak_from_this() : std::weak_ptr<ZWObject>();
    m_appPatchIsShared = patch && !m_appPatchRef.expired();
    // Unbinding also stops a credentials wait; nothing is observed until a patch is set again.
    if (!patch) {
        stopCredentialsTimer();
        return;
    }
    m_document = dynamic_cast<QBTDocument*>(patch->document());
    std::weak_ptr<ZWObject> self = weak_from_this();
    auto& center = ZWNotificationCenter::defaultCenter();
    // Wraps a member function in a handler that holds the container weakly and does nothing once
    // it is gone.
    auto withSelf = [self](void (QBTScriptedPluginInstanceContainer::*handler)()) {
        return [self, handler](const ZWNotification&) {
            if (auto container = std::static_pointer_cast<QBTScriptedPluginInstanceContainer>(self.lock()))
                (container.get()->*handler)();
        };
    };
    if (m_document) {
        // A document load re-runs the scripts and refreshes the owner's UI; a close unbinds the
        // container from its patch, which also drops these observers.
        m_documentLoadedToken = center.observe(kQBTDocumentWasLoadedNotification, m_document, [self](const ZWNotification&) {
            if (auto container = std::static_pointer_cast<QBTScriptedPluginInstanceContainer>(self.lock())) {
                container->refresh();
                container->tellOwnerToRefresh();
            }
        });
        m_documentWillCloseToken = center.observe(kQBTDocumentWillCloseNotification, m_document, [self](const ZWNotification&) {
            if (auto container = std::static_pointer_cast<QBTScriptedPluginInstanceContainer>(self.lock()))
                container->setAppPatch(nullptr);
        });
    }
    m_appPatchModifiedToken = center.observe(kQBTDocumentAppPatchWasModifiedNotification, patch,
                                             withSelf(&QBTScriptedPluginInstanceContainer::tellOwnerToRefresh));
    // Binding runs the current script at once when there is one; an empty script waits for
    // setScript.
    if (!m_script.isEmpty())
        setScript(m_script);
}

QString QBTScriptedPluginInstanceContainer::nameInJSRoot() const
{
    // An explicitly set name wins, then the owner's callback, then the fixed key "Undefined".
    if (!m_nameInJSRoot.isEmpty())
        return m_nameInJSRoot;
    if (auto* callback = dynamic_cast<QBTScriptedPluginInstanceOwnerNameInJSRootCallback*>(m_owner))
        return callback->nameInJSRootCallback();
    return QStringLiteral("Undefined");
}

QBTDocument* QBTScriptedPluginInstanceContainer::documentOfBoundPatch() const
{
    QBTAppPatch* patch = appPatch();
    return patch ? dynamic_cast<QBTDocument*>(patch->document()) : nullptr;
}

void QBTScriptedPluginInstanceContainer::tellOwnerToRefresh()
{
    if (auto* owner = dynamic_cast<QBTScriptedPluginInstanceOwnerRefreshing*>(m_owner))
        owner->refreshUIAndInteractActions();
}

// --- the script object

ZWJSValuePtr QBTScriptedPluginInstanceContainer::jsBridgeInAppPatchContext()
{
    QBTAppPatch* patch = appPatch();
    if (!patch)
        return nullptr;
    const ZWJSValuePtr root = patch->rootJSObject();
    if (!root)
        return nullptr;
    ZWJSValuePtr object = root->propertyForKey(nameInJSRoot());
    // A missing or null property is rebuilt once and read again; the result may still be null when
    // no object could be made.
    if (!object || object->isNull()) {
        recreateJSBridgeInAppPatchContext();
        object = root->propertyForKey(nameInJSRoot());
    }
    return object;
}

void QBTScriptedPluginInstanceContainer::recreateJSBridgeInAppPatchContext()
{
    QBTAppPatch* patch = appPatch();
    const ZWJSValuePtr root = patch ? patch->rootJSObject() : nullptr;
    const ZWJSValuePtr object = root ? createJSBridgeObject() : nullptr;
    if (!object)
        return;
    // The inspector showing the instance stays registered with the new script object, so that getUI
    // keeps answering after a refresh (a plug-in update makes the object anew).
    if (const ZWJSValuePtr previous = root->propertyForKey(nameInJSRoot())) {
        // Only a scripted-object bridge carries an inspector controller, and the new object keeps
        // one it already has.
        auto before = std::dynamic_pointer_cast<ZWJSBridge_ScriptedObject>(previous->bridgeObject());
        auto after = std::dynamic_pointer_cast<ZWJSBridge_ScriptedObject>(object->bridgeObject());
        if (before && after && !after->inspectorUIController())
            after->setInspectorUIController(before->inspectorUIController());
    }
    // Setting the key replaces the old object, so state the script kept on it is gone; refresh
    // re-runs the scripts on the new object.
    root->setValueForKey(ZWVariant(object), nameInJSRoot());
}

ZWJSValuePtr QBTScriptedPluginInstanceContainer::createJSBridgeObject()
{
    // An owner that builds its own bridge object takes precedence; otherwise a generic scripted
    // object is bound to the patch and to the owner as its project object.
    if (auto* callback = dynamic_cast<QBTScriptedPluginInstanceOwnerJSBridgeCallback*>(m_owner))
        return callback->createJSBridgeObjectCallback();
    QBTAppPatch* patch = appPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    if (!interpreter)
        return nullptr;
    auto object = std::make_shared<ZWJSBridge_ScriptedObject>(interpreter->context(), nullptr);
    object->setAppPatch(patch);
    object->setProjectObject(m_owner);
    return object->scriptValue();
}

void QBTScriptedPluginInstanceContainer::destroyJSBridgeInAppPatchContext()
{
    // Data is persisted before the object leaves the root, since persist is looked up on that
    // object.
    _runPersist();
    QBTAppPatch* patch = appPatch();
    if (const ZWJSValuePtr root = patch ? patch->rootJSObject() : nullptr)
        root->removeValueForKey(nameInJSRoot());
}

// --- running scripts

void QBTScriptedPluginInstanceContainer::setScript(const QString& script)
{
    m_script = script;
    // Storing and running are one step: any script change re-runs all scripts in the bound patch.
    refresh();
}

void QBTScriptedPluginInstanceContainer::refresh()
{
    QBTAppPatch* patch = appPatch();
    // Without a patch, or a patch without a document, nothing runs; setAppPatch or a document load
    // starts the scripts later.
    if (!patch || !patch->document())
        return;
    // Each refresh begins on a new script object; dependencies then run in list order before the
    // main script, so the main script can use what they define.
    recreateJSBridgeInAppPatchContext();
    for (const QString& dependency : m_scriptDependencies.value_or(QStringList()))
        executeScript(dependency);
    // The configuration is reloaded before the main script runs, so the Global object that JSCall
    // installs is built from current values.
    m_gorvaneConfDict = QBTGorvaneStore::reloadedAppSupportConf();
    executeScript(m_script);

    // init runs once per container: m_scriptLoaded stays set through every later refresh, even
    // though each refresh makes a new script object.
    if (!m_scriptLoaded) {
        if (const ZWJSValuePtr init = functionNamed(QStringLiteral("init"))) {
            JSCall call(*this, QStringLiteral("init"));
            ZWError error;
            if (!init->callWithThis(ZWVariant(jsBridgeInAppPatchContext()), QVariantList(), &error))
                patch->logJSError(error, 2);
        }
        m_scriptLoaded = true;
    }

    // Stored data is handed back on every refresh, so the script's state survives its object being
    // rebuilt.
    if (!m_scriptData.isEmpty()) {
        if (const ZWJSValuePtr unpersist = functionNamed(QStringLiteral("unpersist"))) {
            JSCall call(*this, QStringLiteral("unpersist"));
            QList<ZWJSValuePtr> made;
            const ZWJSValuePtr data = buildUnpersistObject(m_scriptData, made);
            ZWError error;
            if (data && !unpersist->callWithThis(ZWVariant(jsBridgeInAppPatchContext()), QVariantList{ZWVariant(data)}, &error))
                patch->logJSError(error, 2);
            // Each object built for unpersist was made protected; all are released after the call
            // whether or not it succeeded.
            for (const ZWJSValuePtr& value : std::as_const(made))
                value->setProtected(false);
        }
    }

    // A missing, invalid or null answer gives the fallback; a JS value gives its string value,
    // anything else its variant text.
    const auto textOr = [](const std::optional<QVariant>& answer, const QString& fallback) {
        if (!answer || !answer->isValid() || ZWVariantKind(*answer) == ZWValueKind::Null)
            return fallback;
        if (const ZWJSValuePtr value = ZWObjectFromVariant<ZWJSValue>(*answer))
            return value->stringValue();
        return answer->toString();
    };
    m_displayName = textOr(describePlugin(QStringLiteral("displayName")), QStringLiteral("Untitled plugin"));
    m_displayDescription = textOr(describePlugin(QStringLiteral("shortDisplayText")), QString());
    m_defaultNameForNewInstance = textOr(describePlugin(QStringLiteral("defaultNameForNewInstance")), QStringLiteral("plugin"));
    // uiTexts replaces the stored texts only when the script answers with a value; an answer that
    // is not a map gives an empty map.
    if (std::optional<QVariant> uiTexts = describePlugin(QStringLiteral("uiTexts"));
        uiTexts && uiTexts->isValid() && ZWVariantKind(*uiTexts) != ZWValueKind::Null) {
        QVariant plain = *uiTexts;
        if (const ZWJSValuePtr value = ZWObjectFromVariant<ZWJSValue>(*uiTexts))
            plain = value->toPlainValue();
        m_localizedUITexts = plain.toMap();
    }

    readAndroidCustomActivities();
    readDependencyValues();

    // Only these two default names start the credentials wait.
    if (m_defaultNameForNewInstance == QLatin1String("gvrserv") || m_defaultNameForNewInstance == QLatin1String("gvrconnector"))
        runCredentialsWait();
}

ZWJSValuePtr QBTScriptedPluginInstanceContainer::executeScript(const QString& script)
{
    // An empty script, such as an unset main script, is skipped without logging.
    if (script.isEmpty())
        return nullptr;
    QBTAppPatch* patch = appPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    const ZWJSValuePtr object = interpreter ? jsBridgeInAppPatchContext() : nullptr;
    if (!interpreter || !object) {
        ZWLog(QStringLiteral("%s, %@: can't exec: interp %p, jsobj %p"), ZW_METHOD_NAME, ownerName(),
              static_cast<const void*>(interpreter), static_cast<const void*>(object.get()));
        return nullptr;
    }
    ZWError error;
    // The script is compiled as a function body and called with the instance's script object as
    // this; compile errors go to the patch log at level 1, runtime errors at level 2.
    const ZWJSValuePtr function = interpreter->compileScript(script, QStringLiteral("_execFunc"), {}, &error);
    if (!function) {
        ZWLog(QStringLiteral("** %@: failed to compile script on node (%@)"), ownerName(), error.description);
        patch->logJSError(error, 1);
        return nullptr;
    }
    JSCall call(*this, QStringLiteral("(exec)"));
    ZWJSValuePtr result = function->callWithThis(ZWVariant(object), QVariantList(), &error);
    if (!result) {
        ZWLog(QStringLiteral("** %@: failed to execute JS func (%@)"), ownerName(), error.description);
        patch->logJSError(error, 2);
    }
    return result;
}

ZWJSValuePtr QBTScriptedPluginInstanceContainer::runScriptFunctionNamed(const QString& name)
{
    QBTAppPatch* patch = appPatch();
    if (name.isEmpty() || !patch)
        return nullptr;
    ZWJSValuePtr result;
    // An empty method name installs the globals but reports no method to the patch.
    JSCall call(*this, QString());
    patch->runMethodNamed(name, this, QVariantList(), &result);
    return result;
}

void QBTScriptedPluginInstanceContainer::runScriptFunctionIgnoringIfNotExists(const QString& name)
{
    QBTAppPatch* patch = appPatch();
    if (name.isEmpty() || !patch)
        return;
    JSCall call(*this, QString());
    patch->runMethodIgnoringIfNotExists(name, this, QVariantList());
}

void QBTScriptedPluginInstanceContainer::willEnterJS(const QString& methodName)
{
    QBTAppPatch* patch = appPatch();
    // The shared store is pointed at this patch even when it is null.
    QBTGorvaneStore::setPatchOfShared(patch);
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    if (!interpreter)
        return;

    // A new Plugin object is made for every call into the script, bound to this container's
    // plug-in.
    auto pluginObject = std::make_shared<ZWJSBridge_Plugin>(interpreter->context(), patch);
    pluginObject->setPlugin(m_plugin);
    interpreter->setGlobalVariable(ZWVariant(pluginObject), QStringLiteral("Plugin"));

    const QBTDocument* document = documentOfBoundPatch();
    const QVariantMap projectConf = document ? document->gorvaneConf() : QVariantMap();
    const ZWJSValuePtr outer = interpreter->emptyProtectedJSObject();
    const ZWJSValuePtr project = interpreter->emptyProtectedJSObject();
    // Only values that isScriptConfigurationValue accepts reach the script; each one appears both
    // at the top of Gorvane and under Gorvane.Project.
    for (auto it = projectConf.cbegin(); it != projectConf.cend(); ++it) {
        if (!ZWJSBridge_Gorvane::isScriptConfigurationValue(it.value()))
            continue;
        outer->setValueForKey(it.value(), it.key());
        project->setValueForKey(it.value(), it.key());
    }
    outer->setValueForKey(ZWVariant(project), QStringLiteral("Project"));

    // Project values override the stored configuration key by key: {a:1} merged with project {a:2,
    // b:3} gives {a:2, b:3}; the merge is stored, so later calls start from it.
    if (!m_gorvaneConfDict.isEmpty()) {
        QVariantMap merged = m_gorvaneConfDict;
        for (auto it = projectConf.cbegin(); it != projectConf.cend(); ++it)
            merged.insert(it.key(), it.value());
        m_gorvaneConfDict = merged;
    } else {
        m_gorvaneConfDict = projectConf;
    }
    const auto global = ZWJSBridge_Gorvane::create(interpreter->context(), nullptr, m_gorvaneConfDict, patch);
    outer->setValueForKey(ZWVariant(global), QStringLiteral("Global"));
    interpreter->setGlobalVariable(ZWVariant(outer), QStringLiteral("Gorvane"));
    // Once reachable from the global, the two objects are unprotected so the interpreter can
    // collect them later.
    outer->setProtected(false);
    project->setProtected(false);

    if (!methodName.isEmpty())
        patch->willEnterJSMethodNamed(methodName, this);
}

void QBTScriptedPluginInstanceContainer::didExitJS(const QString& methodName)
{
    QBTAppPatch* patch = appPatch();
    // Without a sandbox the globals are left alone, but the patch is still told that the method
    // ended.
    ZWJSInterpreter* interpreter = patch && patch->jsSandbox() ? patch->jsInterpreter() : nullptr;
    if (interpreter) {
        interpreter->setGlobalVariable(QVariant(), QStringLiteral("Plugin"));
        interpreter->setGlobalVariable(QVariant(), QStringLiteral("Gorvane"));
    }
    if (patch && !methodName.isEmpty())
        patch->didExitJSMethod();
}

// Pairs willEnterJS with didExitJS over the scope's lifetime, so the globals are removed even on
// early returns.
QBTScriptedPluginInstanceContainer::JSCall::JSCall(QBTScriptedPluginInstanceContainer& container, QString methodName)
    : m_container(container), m_methodName(std::move(methodName))
{
    m_container.willEnterJS(m_methodName);
}

QBTScriptedPluginInstanceContainer::JSCall::~JSCall()
{
    m_container.didExitJS(m_methodName);
}

ZWJSValuePtr QBTScriptedPluginInstanceContainer::functionNamed(const QString& name)
{
    const ZWJSValuePtr object = appPatch() ? jsBridgeInAppPatchContext() : nullptr;
    const ZWJSValuePtr function = object ? object->propertyForKey(name) : nullptr;
    // A property that is not a function, such as a data value under that name, counts as no
    // function.
    return function && function->isFunction() ? function : nullptr;
}

void QBTScriptedPluginInstanceContainer::_runPersist()
{
    const ZWJSValuePtr persist = functionNamed(QStringLiteral("persist"));
    if (!persist)
        return;
    JSCall call(*this, QStringLiteral("persist"));
    ZWError error;
    const ZWJSValuePtr result = persist->callWithThis(ZWVariant(jsBridgeInAppPatchContext()), QVariantList(), &error);
    if (!result) {
        appPatch()->logJSError(error, 2);
        return;
    }
    // An undefined or null answer keeps the stored data, as does a failed call above.
    if (result->isUndefined() || result->isNull())
        return;
    setScriptData(result->toPlainValue());
}

void QBTScriptedPluginInstanceContainer::setScriptData(const QVariant& data)
{
    QVariant plain = data;
    // A JS value is first made plain; only a map is accepted, anything else is logged and the
    // stored data kept.
    if (const ZWJSValuePtr value = ZWObjectFromVariant<ZWJSValue>(data))
        plain = value->toPlainValue();
    if (ZWVariantKind(plain) != ZWValueKind::Map) {
        ZWLog(QStringLiteral("** %s: script data is not a map (%@), keeping the stored data"), ZW_METHOD_NAME,
              ZWVariantKindDescription(plain));
        return;
    }
    m_scriptData = plain.toMap();
}

ZWJSValuePtr QBTScriptedPluginInstanceContainer::buildUnpersistObject(const QVariantMap& data, QList<ZWJSValuePtr>& made)
{
    QBTAppPatch* patch = appPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    if (!interpreter)
        return nullptr;
    // Every object and array made here is appended to made, so the caller can unprotect all of
    // them after the call.
    const ZWJSValuePtr object = interpreter->emptyProtectedJSObject();
    made.append(object);
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        const QVariant& value = it.value();
        switch (ZWVariantKind(value)) {
        case ZWValueKind::List: {
            const ZWJSValuePtr array = interpreter->emptyProtectedJSArray();
            made.append(array);
            // List elements are appended as they are, without the kind filtering applied to map
            // values.
            for (const QVariant& element : value.toList())
                array->appendElement(element);
            object->setValueForKey(ZWVariant(array), it.key());
            break;
        }
        case ZWValueKind::Map:
            if (const ZWJSValuePtr nested = buildUnpersistObject(value.toMap(), made))
                object->setValueForKey(ZWVariant(nested), it.key());
            break;
        case ZWValueKind::Text:
            object->setValueForKey(value, it.key());
            break;
        // Values of any other kind, null among them, are dropped unless ZWVariantIsNumber accepts
        // them.
        default:
            if (ZWVariantIsNumber(value))
                object->setValueForKey(value, it.key());
            break;
        }
    }
    return object;
}

// --- self-description

std::optional<QVariant> QBTScriptedPluginInstanceContainer::describePlugin(const QString& key)
{
    // Asks the script's describePlugin(key, locale) with the fixed locale "en_US"; none when the
    // function is missing or the call fails.
    const ZWJSValuePtr describe = functionNamed(QStringLiteral("describePlugin"));
    if (!describe)
        return std::nullopt;
    ZWError error;
    ZWJSValuePtr result;
    {
        JSCall call(*this, QStringLiteral("describePlugin"));
        result = describe->callWithThis(ZWVariant(jsBridgeInAppPatchContext()), QVariantList{key, kDescribeLocale}, &error);
    }
    if (result)
        return result->toVariant();
    const QString name = ownerName();
    // For a temporary instance named like "<tempInstance: p.q>", the text up to '>' is appended to
    // the error as the plug-in id, here "p.q".
    if (name.startsWith(kTempInstancePrefix)) {
        const QString rest = name.mid(kTempInstancePrefix.size());
        const QString identifier = rest.left(rest.indexOf(QLatin1Char('>')));
        error.description += ZWFormat(QStringLiteral(" - plugin id: %@"), identifier);
    }
    ZWLog(QStringLiteral("** runtime error calling JavaScript method %@() for plugin instance %@:  %@"),
          QStringLiteral("describePlugin"), ownerName(), error.description);
    if (QBTAppPatch* patch = appPatch())
        patch->logJSError(error, 2);
    return std::nullopt;
}

std::optional<QVariant> QBTScriptedPluginInstanceContainer::convertThroughJSON(const ZWJSValuePtr& value,
                                                                               const QString& operation, QString* json)
{
    QBTAppPatch* patch = appPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    if (!interpreter || !value)
        return std::nullopt;
    // Bound as `this`, these would stand for the global object.
    if (value->isUndefined() || value->isNull()) {
        if (json)
            *json = value->isNull() ? QStringLiteral("null") : QString();
        return value->isNull() ? ZWNullValue() : QVariant();
    }
    ZWError error;
    // The value is stringified inside the interpreter and bound as this, so only what
    // JSON.stringify keeps crosses over: functions and undefined members are lost.
    const ZWJSValuePtr text = interpreter->evaluateScript(QStringLiteral("JSON.stringify(this)"), ZWVariant(value), &error);
    if (!text || !text->isString()) {
        ZWLog(QStringLiteral("*** %s: json call failed: %@"), operation,
              text ? QStringLiteral("not convertible") : error.description);
        return std::nullopt;
    }
    const QString jsonText = text->stringValue();
    if (json)
        *json = jsonText;
    QJsonParseError parseError;
    // Brackets let QJsonDocument parse a scalar: the text "7" becomes "[7]", whose first element
    // is 7.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + jsonText.toUtf8() + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        ZWLog(QStringLiteral("*** %s: json call failed: %@"), operation, parseError.errorString());
        return std::nullopt;
    }
    return document.array().at(0).toVariant();
}

QVariantList QBTScriptedPluginInstanceContainer::inspectorUIDefinitionPlist()
{
    const ZWJSValuePtr object = appPatch() ? jsBridgeInAppPatchContext() : nullptr;
    // The definition may be a function, which is then called with the script object as this, or a
    // plain value.
    ZWJSValuePtr value = object ? object->propertyForKey(QStringLiteral("inspectorUIDefinition")) : nullptr;
    if (value && value->isFunction()) {
        JSCall call(*this, QStringLiteral("inspectorUIDefinition"));
        ZWError error;
        const ZWJSValuePtr function = value;
        value = function->callWithThis(ZWVariant(object), QVariantList(), &error);
        if (!value)
            appPatch()->logJSError(error, 2);
    }
    // A non-object answer clears the cached definition; a conversion failure or a non-list answer
    // keeps the previous one.
    if (!value || !value->isObject()) {
        m_inspectorUIDef.clear();
        return m_inspectorUIDef;
    }
    QString json;
    const std::optional<QVariant> converted = convertThroughJSON(value, QStringLiteral("inspectorUIDefinitionPlist"), &json);
    if (!converted)
        return m_inspectorUIDef;
    if (ZWVariantKind(*converted) == ZWValueKind::List) {
        m_inspectorUIDef = converted->toList();
    } else {
        ZWLog(QStringLiteral("** JS script (%@): invalid interface def (%@): %@, json was: %@"), this,
              ZWVariantKindDescription(*converted), jsonTextOf(*converted), json);
    }
    return m_inspectorUIDef;
}

std::optional<QVariantList> QBTScriptedPluginInstanceContainer::inspectorUIDefinitionPlistForContext(const QVariant& context)
{
    const ZWJSValuePtr function = functionNamed(QStringLiteral("getInspectorUIDefinitionForContext"));
    if (!function)
        return std::nullopt;
    ZWJSValuePtr result;
    {
        JSCall call(*this, QStringLiteral("getInspectorUIDefinitionForContext"));
        ZWError error;
        result = function->callWithThis(ZWVariant(jsBridgeInAppPatchContext()), QVariantList{context}, &error);
        if (!result)
            appPatch()->logJSError(error, 2);
    }
    if (!result || !result->isArray())
        return std::nullopt;
    QVariantList items;
    // Only map items are kept; other elements are dropped without logging.
    for (const QVariant& item : result->toPlainValue().toList()) {
        if (ZWVariantKind(item) == ZWValueKind::Map)
            items.append(item);
    }
    return items;
}

void QBTScriptedPluginInstanceContainer::readAndroidCustomActivities()
{
    const QString name = QStringLiteral("getAndroidManifestCustomActivities");
    const ZWJSValuePtr function = functionNamed(name);
    if (!function)
        return;
    ZWJSValuePtr result;
    ZWError error;
    {
        JSCall call(*this, name);
        result = function->callWithThis(ZWVariant(jsBridgeInAppPatchContext()), QVariantList(), &error);
    }
    if (!result) {
        ZWLog(QStringLiteral("*** %s: json call failed: %@"), name, error.description);
        return;
    }
    QString json;
    // A failed conversion or an answer that is not a map keeps the previously read activities.
    const std::optional<QVariant> converted = convertThroughJSON(result, name, &json);
    if (!converted)
        return;
    if (ZWVariantKind(*converted) == ZWValueKind::Map)
        m_androidManifestCustomActivities = converted->toMap();
    else
        ZWLog(QStringLiteral("** JS script (%@): invalid return value for '%@': %@, json was: %@"), this, name,
              jsonTextOf(*converted), json);
}

void QBTScriptedPluginInstanceContainer::readDependencyValues()
{
    const ZWJSValuePtr object = appPatch() ? jsBridgeInAppPatchContext() : nullptr;
    if (!object)
        return;
    // These three are read as properties, not called; a missing or non-object value, or one that
    // is not a list, leaves the stored list as it was.
    const std::pair<QString, QVariantList*> values[] = {
        {QStringLiteral("libraryDependenciesInExportedProject_Android"), &m_libDependenciesAndroid},
        {QStringLiteral("libraryDependenciesInExportedProject_iOS"), &m_libDependenciesIOS},
        {QStringLiteral("getIOSEmbeddedBinaries"), &m_iOSEmbeddedBinaries},
    };
    for (const auto& [name, stored] : values) {
        const ZWJSValuePtr value = object->propertyForKey(name);
        if (!value || !value->isObject())
            continue;
        QString json;
        const std::optional<QVariant> converted = convertThroughJSON(value, name, &json);
        if (!converted)
            continue;
        if (ZWVariantKind(*converted) == ZWValueKind::List)
            *stored = converted->toList();
        else
            ZWLog(QStringLiteral("** JS script (%@): invalid value for '%@': %@, json was: %@"), this, name,
                  jsonTextOf(*converted), json);
    }
}

QSet<QString> QBTScriptedPluginInstanceContainer::textSet(const QVariantList& list)
{
    QSet<QString> set;
    // Each value's text form is used, so duplicates collapse: 1 and "1" become one entry.
    for (const QVariant& value : list)
        set.insert(value.toString());
    return set;
}

// --- data linkage

bool QBTScriptedPluginInstanceContainer::canTakeValuesFromDataSheet()
{
    // Only the presence of the iOS hook is checked.
    return functionNamed(QStringLiteral("writeIOSTakeValuesFromDataSheetCode")) != nullptr;
}

bool QBTScriptedPluginInstanceContainer::takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId)
{
    const QString name = QStringLiteral("takeContentsFromDataLinkageValue");
    const ZWJSValuePtr function = functionNamed(name);
    if (!function)
        return false;
    JSCall call(*this, name);
    ZWError error;
    // Any returned value counts as success; a failed call alerts the user, logs, and gives false.
    if (function->callWithThis(ZWVariant(jsBridgeInAppPatchContext()), QVariantList{value, typeId}, &error))
        return true;
    reportScriptError(name, error, true);
    return false;
}

void QBTScriptedPluginInstanceContainer::reportScriptError(const QString& operation, const ZWError& error, bool alerts)
{
    ZWLog(QStringLiteral("** %s: %@"), operation, error.description);
    // Alerts only on request; every error also goes to the patch log at level 2 when a patch is
    // bound.
    if (alerts)
        QBTPluginScriptAlerts::show(QStringLiteral("A plugin script failed"), error.description);
    if (QBTAppPatch* patch = appPatch())
        patch->logJSError(error, 2);
}

// --- export hooks

ZWJSValuePtr QBTScriptedPluginInstanceContainer::callExportHook(const QString& function,
                                                                QBTPluginExporterObjectFactory& exporter,
                                                                const QVariantList& arguments, bool alertsOnError,
                                                                bool* failed)
{
    // The exporter object is passed as the first argument.
    return callExportFunction(function, exporter, arguments, 0, alertsOnError, failed);
}

bool QBTScriptedPluginInstanceContainer::hasScriptFunction(const QString& name)
{
    return functionNamed(name) != nullptr;
}

ZWJSValuePtr QBTScriptedPluginInstanceContainer::callExportFunction(const QString& function,
                                                                    QBTPluginExporterObjectFactory& exporter,
                                                                    const QVariantList& arguments,
                                                                    qsizetype exporterIndex, bool alertsOnError,
                                                                    bool* failed)
{
    *failed = false;
    // A missing hook or interpreter returns none with failed left false, so callers can tell a
    // missing hook from a failing one.
    const ZWJSValuePtr hook = functionNamed(function);
    ZWJSInterpreter* interpreter = appPatch() ? appPatch()->jsInterpreter() : nullptr;
    if (!hook || !interpreter)
        return nullptr;
    JSCall call(*this, function);
    // The script exports its owner (a scripted element's plug-in object and linked elements are asked of it).
    ZWObject* exported = m_owner ? m_owner : static_cast<ZWObject*>(this);
    const std::shared_ptr<ZWJSBridgeObject> exporterObject = exporter.makeExporterObject(exported, *interpreter->context());
    // The exporter object is cut loose when the call ends, whatever the script kept of it.
    struct Release {
        QBTPluginExporterObjectFactory& exporter;
        const std::shared_ptr<ZWJSBridgeObject>& object;
        // Declared after the JSCall, this is destroyed first, so the exporter object is released
        // while the globals are still installed.
        ~Release()
        {
            if (object)
                exporter.releaseExporterObject(object);
        }
    } release{exporter, exporterObject};
    QVariantList parameters = arguments;
    // The exporter object goes in at exporterIndex clamped to the list: with arguments {clip,
    // column}, index 0 gives {exporter, clip, column} and index 5 puts it last. A null exporter
    // object still takes its place as an invalid variant.
    parameters.insert(std::clamp<qsizetype>(exporterIndex, 0, parameters.size()),
                      exporterObject ? ZWVariant(exporterObject) : QVariant());
    ZWError error;
    ZWJSValuePtr result = hook->callWithThis(ZWVariant(jsBridgeInAppPatchContext()), parameters, &error);
    if (!result) {
        *failed = true;
        // With alerts the user sees the error; without, it is only logged.
        if (alertsOnError)
            reportScriptError(function, error, true);
        else
            ZWLog(QStringLiteral("*** %s: json call failed: %@"), function, error.description);
    }
    return result;
}

std::optional<QString> QBTScriptedPluginInstanceContainer::textExportHook(const QString& function,
                                                                          QBTPluginExporterObjectFactory& exporter,
                                                                          const QVariantList& arguments)
{
    bool failed = false;
    const ZWJSValuePtr result = callExportHook(function, exporter, arguments, true, &failed);
    if (!result)
        return std::nullopt;
    // Any result is turned into text; a failed call or a missing hook gives none.
    return result->stringValue();
}

std::optional<QVariantList> QBTScriptedPluginInstanceContainer::listExportHook(const QString& function,
                                                                               QBTPluginExporterObjectFactory& exporter)
{
    bool failed = false;
    // List hooks never alert; a failed call, a failed conversion or a non-list answer gives none.
    const ZWJSValuePtr result = callExportHook(function, exporter, QVariantList(), false, &failed);
    if (!result)
        return std::nullopt;
    QString json;
    const std::optional<QVariant> converted = convertThroughJSON(result, function, &json);
    if (!converted)
        return std::nullopt;
    if (ZWVariantKind(*converted) != ZWValueKind::List) {
        ZWLog(QStringLiteral("** JS script (%@): invalid return value for '%@': %@, json was: %@"), this, function,
              jsonTextOf(*converted), json);
        return std::nullopt;
    }
    return converted->toList();
}

std::optional<QString> QBTScriptedPluginInstanceContainer::writeIOSTakeValuesFromDataSheetCode(
    QBTPluginExporterObjectFactory& exporter, const QString& clipVarName, const QString&, const QString&,
    const QString& columnName)
{
    // The two unnamed arguments are not passed on; the script gets the exporter, the clip variable
    // name and the column name.
    return textExportHook(QStringLiteral("writeIOSTakeValuesFromDataSheetCode"), exporter, {clipVarName, columnName});
}

std::optional<QString> QBTScriptedPluginInstanceContainer::writeAndroidTakeValuesFromDataSheetCode(
    QBTPluginExporterObjectFactory& exporter, const QString& clipVarName, const QString&, const QString&,
    const QString& columnName)
{
    return textExportHook(QStringLiteral("writeAndroidTakeValuesFromDataSheetCode"), exporter, {clipVarName, columnName});
}

std::optional<QVariantList> QBTScriptedPluginInstanceContainer::getIOSModuleImports(QBTPluginExporterObjectFactory& exporter)
{
    bool failed = false;
    const ZWJSValuePtr result = callExportHook(QStringLiteral("getIOSModuleImports"), exporter, {}, true, &failed);
    if (!result)
        return std::nullopt;
    // An answer that is not an array gives an empty list, unlike a failed call, which gives none.
    if (!result->isArray())
        return QVariantList();
    return result->toPlainValue().toList();
}

std::optional<QString> QBTScriptedPluginInstanceContainer::writeAndroidProjectGradleTemplate(QBTPluginExporterObjectFactory& exporter)
{
    return textExportHook(QStringLiteral("writeAndroidProjectGradleTemplate"), exporter, {});
}

std::optional<QString> QBTScriptedPluginInstanceContainer::writeAndroidAppModuleGradleTemplate(QBTPluginExporterObjectFactory& exporter)
{
    return textExportHook(QStringLiteral("writeAndroidAppModuleGradleTemplate"), exporter, {});
}

std::optional<QString>
QBTScriptedPluginInstanceContainer::writeAndroidManifestCustomApplicationElements(QBTPluginExporterObjectFactory& exporter)
{
    return textExportHook(QStringLiteral("writeAndroidManifestCustomApplicationElements"), exporter, {});
}

std::optional<QVariantList> QBTScriptedPluginInstanceContainer::getAndroidGradleProperties(QBTPluginExporterObjectFactory& exporter)
{
    return listExportHook(QStringLiteral("getAndroidGradleProperties"), exporter);
}

std::optional<QVariantList>
QBTScriptedPluginInstanceContainer::getAndroidGradleModuleDependencies(QBTPluginExporterObjectFactory& exporter)
{
    return listExportHook(QStringLiteral("getAndroidGradleModuleDependencies"), exporter);
}

std::optional<QVariantList>
QBTScriptedPluginInstanceContainer::getAndroidGradleProjectDependencies(QBTPluginExporterObjectFactory& exporter)
{
    return listExportHook(QStringLiteral("getAndroidGradleProjectDependencies"), exporter);
}

std::optional<QVariantList>
QBTScriptedPluginInstanceContainer::getAndroidGradleProjectRepositories(QBTPluginExporterObjectFactory& exporter)
{
    return listExportHook(QStringLiteral("getAndroidGradleProjectRepositories"), exporter);
}

std::optional<QVariantList> QBTScriptedPluginInstanceContainer::getAndroidManifestPermissions(QBTPluginExporterObjectFactory& exporter)
{
    return listExportHook(QStringLiteral("getAndroidManifestPermissions"), exporter);
}

std::optional<QVariantList> QBTScriptedPluginInstanceContainer::getAndroidManifestFeatures(QBTPluginExporterObjectFactory& exporter)
{
    return listExportHook(QStringLiteral("getAndroidManifestFeatures"), exporter);
}

// --- plug-in updates and the credentials wait

void QBTScriptedPluginInstanceContainer::pluginsWereUpdated(const ZWNotification& notification)
{
    // Only notifications about this container's own plug-in count, compared by object identity.
    if (!m_plugin || notification.object().identity() != dynamic_cast<const void*>(m_plugin.get()))
        return;
    // When the update names a replacement plug-in the container switches to it; otherwise it
    // rereads the same plug-in object.
    if (const auto replacement =
            std::dynamic_pointer_cast<QBTScriptedPlugin>(ZWObjectFromVariant(notification.userInfo().value(QStringLiteral("replacedWithPlugin")))))
        m_plugin = replacement;
    m_scriptDependencies = m_plugin->scriptDependencies();
    // setScript refreshes with the new script; refresh then runs the scripts once more, and the
    // owner is told to update its UI last.
    setScript(m_plugin->script());
    refresh();
    tellOwnerToRefresh();
}

void QBTScriptedPluginInstanceContainer::runCredentialsWait()
{
    QBTGorvaneCredentialsPrompt* window = QBTGorvaneCredentialsPrompt::sharedController();
    if (!window) {
        // No window to ask with (batch runs): the login is done exactly when a password is stored.
        if (QBTGorvaneStore::sharedStoreHasPassword())
            ZWNotificationCenter::defaultCenter().post(kQBTLoadMetadataAfterOpenProjectNotification);
        return;
    }
    // A prompt that did not need showing and a completed login leave nothing to wait for, so
    // metadata loading starts at once.
    if (!window->showWindowIfNeeded() && window->loginSuccessfuly()) {
        ZWNotificationCenter::defaultCenter().post(kQBTLoadMetadataAfterOpenProjectNotification);
        window->window();
        return;
    }
    // Any earlier wait is stopped first, so only one timer polls.
    stopCredentialsTimer();
    m_credentialsTimer = std::make_unique<QTimer>();
    m_credentialsTimer->setInterval(1000);
    std::weak_ptr<ZWObject> self = weak_from_this();
    // Polls once a second while holding the container weakly; a completed login (which also
    // refreshes the scripts) or a stored account password posts the notification once and stops
    // the wait.
    QObject::connect(m_credentialsTimer.get(), &QTimer::timeout, m_credentialsTimer.get(), [self] {
        auto container = std::static_pointer_cast<QBTScriptedPluginInstanceContainer>(self.lock());
        QBTGorvaneCredentialsPrompt* controller = QBTGorvaneCredentialsPrompt::sharedController();
        if (!container || !controller)
            return;
        bool stop = false;
        if (controller->loginSuccessfuly()) {
            container->refresh();
            ZWNotificationCenter::defaultCenter().post(kQBTLoadMetadataAfterOpenProjectNotification);
            stop = true;
        }
        const QBTGorvaneStore* store = QBTGorvaneStore::shared();
        if (!stop && store && store->propertyForKey(QStringLiteral("accountPassword")).isValid()) {
            ZWNotificationCenter::defaultCenter().post(kQBTLoadMetadataAfterOpenProjectNotification);
            stop = true;
        }
        if (stop)
            container->stopCredentialsTimer();
    });
    m_credentialsTimer->start();
}

void QBTScriptedPluginInstanceContainer::stopCredentialsTimer()
{
    // Stopping twice, or with no wait running, does nothing.
    if (!m_credentialsTimer)
        return;
    m_credentialsTimer->stop();
    // Not deleted from inside its own tick.
    m_credentialsTimer.release()->deleteLater();
}

// --- descriptions

QString QBTScriptedPluginInstanceContainer::ownerName() const
{
    if (!m_owner)
        return QStringLiteral("(null)");
    // A naming owner gives its name, any other owner its description, and no owner "(null)".
    if (const auto* naming = dynamic_cast<const QBTScriptedPluginInstanceOwnerNaming*>(m_owner))
        return naming->name();
    return m_owner->description();
}

QString QBTScriptedPluginInstanceContainer::pluginDescription() const
{
    return m_plugin ? m_plugin->description() : QStringLiteral("(null)");
}

QString QBTScriptedPluginInstanceContainer::description() const
{
    // The name in the root object is resolved as nameInJSRoot does, so it may come from the
    // owner's callback or be "Undefined".
    return ZWFormat(QStringLiteral("<%@: %p, plugin %@, name in root '%@'>"), className(), static_cast<const void*>(this),
                    m_plugin ? m_plugin->packageIdentifier() : QStringLiteral("(null)"), nameInJSRoot());
}
