/*
 * Wraps one service plug-in instance as a project-map block and turns every exporter question into
 * a call on the instance's script object. setUpInstance names the instance's root, attaches it to
 * the holder and reads its published actions. Those actions only appear after the block joins a
 * project graph, because scriptObject() answers nothing until the instance has a graph. Every hook
 * goes through callScriptHook, which builds the argument list, inserts the exporter object,
 * brackets the call and reports errors. The result helpers then turn the raw JS value into a map,
 * a list, lines or code text. Archiving writes the instance under one key, and copying gives the
 * copy its own instance and a new root name.
 */
#include "QBTScriptedServiceBaseNode.h"

#include "QBTAppPatch.h"
#include "QBTCleanStringForID.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTPluginScriptServices.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWImageNamed.h"
#include "ZWJSBridgeObject.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSContext.h"
#include "ZWJSConversion.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <atomic>

ZW_DEFINE_CLASS(QBTScriptedServiceBaseNode, QBTProjectNode)

namespace {

// The archive key of the instance; encodeWithCoder leaves it out when the block has no instance,
// and initWithCoder then reports the plug-in as missing.
const QString kPluginInstanceKey = QStringLiteral("QBT::pluginInstance");
const QString kPublishedActionIcon = QStringLiteral("ui_button_sendtocloud");

// Each instance a block sets up takes the next number; the numbers, not addresses, make root names
// unique in a run and alike from one run to the next.
quint64 nextInstanceSerial()
{
    // Pre-increment makes the first serial 1, so the first root name ends in "0x1"; the 26th ends
    // in "0x1a".
    static std::atomic<quint64> serial{0};
    return ++serial;
}

// Tests run in this order, so a function is named "function" even if it would also pass a later
// test; anything not matched is "object".
QString kindNameOf(const ZWJSValue* value)
{
    if (!value)
        return QStringLiteral("(null)");
    if (value->isUndefined())
        return QStringLiteral("undefined");
    if (value->isNull())
        return QStringLiteral("null");
    if (value->isString())
        return QStringLiteral("string");
    if (value->isNumber())
        return QStringLiteral("number");
    if (value->isBoolean())
        return QStringLiteral("boolean");
    if (value->isFunction())
        return QStringLiteral("function");
    if (value->isArray())
        return QStringLiteral("array");
    return QStringLiteral("object");
}

} // namespace

QBTScriptedServiceBaseNode::QBTScriptedServiceBaseNode(const QString& name) : QBTProjectNode(name) {}

QBTScriptedServiceBaseNode::~QBTScriptedServiceBaseNode() = default;

void QBTScriptedServiceBaseNode::initWithPlugin(const QBTScriptedPluginPtr& plugin)
{
    setUpInstance(QBTScriptedPluginInstanceContainer::makeWithPlugin(plugin));
}

// The root name must exist before attach, which takes it. The refresh does nothing until the
// instance is bound to a project graph. Each call takes a new serial, so decoding and copying also
// give new names.
void QBTScriptedServiceBaseNode::setUpInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance)
{
    m_scriptRootName = makeScriptRootName(*instance);
    m_pluginInstance.attach(instance, m_scriptRootName);
    refreshUIAndInteractActions();
}

QString QBTScriptedServiceBaseNode::makeScriptRootName(const QBTScriptedPluginInstanceContainer& instance) const
{
    const QBTScriptedPluginPtr plug = instance.plugin();
    QString base = plug ? plug->displayName() : QString();
    // Example: "Cloud Sync (beta)" is cut to "Cloud Sync " before cleaning; a name starting with
    // "(" becomes empty here.
    if (const qsizetype cut = base.indexOf(QLatin1Char('(')); cut >= 0)
        base = base.left(cut);
    QString stem;
    // The fallback is chosen only when the cut name is empty, either because no plug-in or display
    // name exists or because the name starts with "(".
    if (!base.isEmpty()) {
        stem = scriptRootNamePrefix() + QBTCleanStringForID(base, QString(""));
    } else {
        ZWLog(QStringLiteral("** %s: could not get displayname for plugin: %@, instance %@"), ZW_METHOD_NAME,
              plug ? plug->description() : QStringLiteral("(null)"),
              instance.description());
        stem = scriptRootNameFallback();
    }
    // Example: prefix "service_", a cleaned stem S and serial 26 give "service_S0x1a".
    return stem + QStringLiteral("0x") + QString::number(nextInstanceSerial(), 16);
}

QBTScriptedPluginPtr QBTScriptedServiceBaseNode::plugin() const
{
    return m_pluginInstance ? m_pluginInstance->plugin() : nullptr;
}

// --- answers of the instance and the script

QString QBTScriptedServiceBaseNode::displayName() const
{
    return m_pluginInstance ? m_pluginInstance->displayName() : QString();
}

QString QBTScriptedServiceBaseNode::displayDescription() const
{
    return m_pluginInstance ? m_pluginInstance->displayDescription() : QString();
}

QString QBTScriptedServiceBaseNode::defaultNameForNewInstance() const
{
    return m_pluginInstance ? m_pluginInstance->defaultNameForNewInstance() : QString();
}

QVariantMap QBTScriptedServiceBaseNode::localizedUITexts() const
{
    return m_pluginInstance ? m_pluginInstance->localizedUITexts() : QVariantMap();
}

std::shared_ptr<ZWJSValue> QBTScriptedServiceBaseNode::scriptObject() const
{
    // Without an instance or its project graph there is no script object, so every hook and script
    // property answers nothing.
    if (!m_pluginInstance || !m_pluginInstance->appPatch())
        return nullptr;
    return m_pluginInstance->jsBridgeInAppPatchContext();
}

bool QBTScriptedServiceBaseNode::booleanScriptProperty(const QString& key) const
{
    const ZWJSValuePtr object = scriptObject();
    const ZWJSValuePtr value = object ? object->propertyForKey(key) : nullptr;
    // Only a real JS boolean true counts; truthy values such as 1 or "yes" read as false.
    return value && value->isBoolean() && value->boolValue();
}

bool QBTScriptedServiceBaseNode::allowsMultipleInstances() const
{
    return booleanScriptProperty(QStringLiteral("pluginAllowsMultipleInstances"));
}

bool QBTScriptedServiceBaseNode::hiddenFromUser() const
{
    return booleanScriptProperty(QStringLiteral("pluginIsHiddenFromUser"));
}

// --- life

void QBTScriptedServiceBaseNode::setOwner(TBNMutablePatch* owner)
{
    TBNMutablePatch* const old = this->owner();
    // Re-setting the same owner would otherwise tear down and rebuild the script bridge for
    // nothing.
    if (owner == old)
        return;
    // The bridge is destroyed while the old owner is still set, before the base class changes it.
    if (old && m_pluginInstance)
        m_pluginInstance->destroyJSBridgeInAppPatchContext();
    QBTProjectNode::setOwner(owner);
    // Joining a graph binds and refreshes the instance; leaving one clears the instance's graph,
    // so scriptObject() then answers nothing.
    if (owner)
        didJoinAppPatch();
    else if (m_pluginInstance)
        m_pluginInstance->setAppPatch(nullptr);
}

void QBTScriptedServiceBaseNode::didJoinAppPatch()
{
    TBNMutablePatch* const owner = this->owner();
    auto* patch = dynamic_cast<QBTAppPatch*>(owner);
    // An owner of another class is logged, and the instance is bound to no graph.
    if (owner && !patch)
        ZWLog(QStringLiteral("** %s: app patch not expected class: %@"), ZW_METHOD_NAME, owner->className());
    if (!m_pluginInstance)
        return;
    // Binding runs the instance again (its scripts, once the graph has its document).
    m_pluginInstance->setAppPatch(patch);
    // The refresh needs a graph; with a null patch it would return at once anyway.
    if (patch)
        refreshUIAndInteractActions();
}

void QBTScriptedServiceBaseNode::refreshUIAndInteractActions()
{
    if (!m_pluginInstance || !m_pluginInstance->appPatch())
        return;
    // Cleared first, so a missing member or a non-array answer leaves no actions rather than stale
    // ones.
    m_eventInteractions.clear();
    const QString function = QStringLiteral("publishedInteractActions");
    const ZWJSValuePtr object = scriptObject();
    const ZWJSValuePtr member = object ? object->propertyForKey(function) : nullptr;
    if (!member)
        return;
    ZWJSValuePtr list;
    // "publishedInteractActions" may be a function, which is called with error alerts, or a plain
    // array property, which is used as it is.
    if (member->isFunction()) {
        HookCall call;
        call.function = function;
        call.alertsOnError = true;
        list = callScriptHook(call).value;
    } else {
        list = member;
    }
    if (!list || !list->isArray())
        return;
    const QVariant plain = ZWJSConvertKeyedItemsRecursively(ZWVariant(list));
    m_eventInteractions = ZWArrayByConvertingKeyedItemsToDictionariesInArray(plain.toList());
}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTScriptedServiceBaseNode::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions = QBTProjectNode::publishedCustomInteractEventActions();
    // Stays null when the block is not held by a shared pointer; each action then gets a null
    // owner.
    const ZWObjectPtr self = std::const_pointer_cast<ZWObject>(weak_from_this().lock());
    for (const QVariant& item : m_eventInteractions) {
        const QVariantMap description = item.toMap();
        const QString identifier = description.value(QStringLiteral("id")).toString();
        if (identifier.isEmpty())
            continue;
        auto action = std::make_shared<QBTCustomInteractEventAction>(identifier, self);
        action->setName(description.value(QStringLiteral("displayName")).toString());
        action->setDisplayDescription(description.value(QStringLiteral("shortDisplayText")).toString());
        // Only the presence of "takesArgument" is tested, whatever its value, and the argument
        // type is always text.
        if (description.contains(QStringLiteral("takesArgument"))) {
            action->setTakesArgument(true);
            action->setArgumentDataType(QBTActionArgumentTypeText);
            action->setArgumentLabel(description.value(QStringLiteral("argumentLabel")).toString());
            const QVariant values = description.value(QStringLiteral("argumentValues"));
            // "argumentValues" is used only when it is a list; each element becomes its text form.
            if (ZWVariantKind(values) == ZWValueKind::List) {
                QStringList texts;
                for (const QVariant& value : values.toList())
                    texts.append(value.toString());
                action->setArgumentValues(texts);
            }
        }
        action->setProjectLevelVisibility(QBTCustomActionVisibleEverywhere);
        action->setIcon(ZWImageNamed(kPublishedActionIcon));
        actions.append(action);
    }
    return actions;
}

std::shared_ptr<ZWCairoBitmap> QBTScriptedServiceBaseNode::renderIconUsingJS()
{
    QBTAppPatch* patch = m_pluginInstance ? m_pluginInstance->appPatch() : nullptr;
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    const ZWJSValuePtr object = interpreter ? scriptObject() : nullptr;
    if (!object)
        return nullptr;
    // The canvas is always 128 × 128, and it is cleared before the script draws.
    const std::shared_ptr<ZWCairoBitmap> bitmap = ZWCairoBitmap::create(QSizeF(128, 128));
    if (!bitmap)
        return nullptr;
    bitmap->clear();
    const ZWJSValuePtr member = object->propertyForKey(QStringLiteral("renderIcon"));
    // A missing or non-function "renderIcon" is logged here, before any canvas is made.
    if (!member || !member->isFunction()) {
        ZWLog(QStringLiteral("** invalid renderIcon JS object: %@"),
              member ? member->description() : QStringLiteral("(null)"));
        return nullptr;
    }
    auto canvas = std::make_shared<ZWJSBridge_2DCanvas>(interpreter->context(), this, bitmap, QStringLiteral("iconCanvas"));
    HookCall call;
    call.function = QStringLiteral("renderIcon");
    call.arguments = {ZWVariant(canvas)};
    const HookResult result = callScriptHook(call);
    // The canvas context is finished whether the call succeeded or not, so the script cannot keep
    // drawing into the returned bitmap.
    canvas->finishContext();
    // On failure the partly drawn bitmap is dropped.
    if (result.failed || !result.value)
        return nullptr;
    return bitmap;
}

// --- archive and copy

void QBTScriptedServiceBaseNode::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    // A block without an instance writes only its base fields.
    if (m_pluginInstance)
        coder.encodeObject(m_pluginInstance.instance(), kPluginInstanceKey);
}

bool QBTScriptedServiceBaseNode::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder))
        return false;
    // A decoded instance goes through the same set-up as a new one, so it also gets a fresh root
    // name.
    if (auto instance = coder.decodeObjectOfClass<QBTScriptedPluginInstanceContainer>(kPluginInstanceKey)) {
        setUpInstance(instance);
        return true;
    }
    ZWLog(QStringLiteral("** %s: plugin '%@', class %@: no instance"), ZW_METHOD_NAME, TBNNode::name(), className());
    // Only a keyed unarchiver can record the missing plug-in, under the name "node::<block name>".
    if (auto* unarchiver = dynamic_cast<VivuKeyedUnarchiver*>(&coder))
        unarchiver->pluginMissingForProjectObject(weak_from_this().lock(),
                                                  ZWFormat(QStringLiteral("node::%@"), TBNNode::name()), false);
    // Decoding still succeeds, so the block stays in the project without an instance, and all its
    // answers are empty.
    return true;
}

ZWObjectPtr QBTScriptedServiceBaseNode::copyObject() const
{
    const ZWObjectPtr copy = QBTProjectNode::copyObject();
    auto* node = dynamic_cast<QBTScriptedServiceBaseNode*>(copy.get());
    if (node && m_pluginInstance) {
        // The copy gets its own copied instance and, through setUpInstance, a new serial in its
        // root name.
        node->setUpInstance(m_pluginInstance.copiedInstance());
    }
    return copy;
}

QString QBTScriptedServiceBaseNode::savedPluginScript() const
{
    return m_pluginInstance ? m_pluginInstance->savedPluginScript() : QString();
}

QString QBTScriptedServiceBaseNode::pluginDescription() const
{
    // "(null)" rather than an empty text, so it reads clearly in missing-plug-in messages.
    return m_pluginInstance ? m_pluginInstance->pluginDescription() : QStringLiteral("(null)");
}

// --- the hook-call protocol

QBTScriptedServiceBaseNode::HookResult QBTScriptedServiceBaseNode::callScriptHook(const HookCall& call)
{
    HookResult result;
    const ZWJSValuePtr object = scriptObject();
    const ZWJSValuePtr function = object ? object->propertyForKey(call.function) : nullptr;
    // An absent or undefined member gives an empty result with failed false, so a hook the script
    // does not define is not an error.
    if (!function || function->isUndefined())
        return result;
    // A member that is not a function, such as a string, is logged only when the call asks for it,
    // and it is never marked failed.
    if (!function->isFunction()) {
        if (call.reportsNotCallable)
            ZWLog(QStringLiteral("** %s, %@: could not call '%@', func %p (%@), my obj is %@"), ZW_METHOD_NAME,
                  TBNNode::name(), call.function, static_cast<const void*>(function.get()), kindNameOf(function.get()),
                  object->description());
        return result;
    }
    // A non-null object means scriptObject() found an instance, so m_pluginInstance can be
    // dereferenced here.
    QBTAppPatch* patch = m_pluginInstance->appPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    if (!interpreter)
        return result;

    // The bracket is made before the exporter object, so it is destroyed after Release and the
    // instance exits only after the exporter object is released.
    QBTScriptedPluginInstanceContainer::JSCall bracket(*m_pluginInstance, call.function);
    std::shared_ptr<ZWJSBridgeObject> exporterObject;
    // The exporter object is made only when the call has both a factory and a position for it.
    if (call.exporter && call.exporterArgumentIndex >= 0)
        exporterObject = call.exporter->makeExporterObject(this, *interpreter->context());
    // The exporter object is cut loose when the call ends, whatever the script kept of it.
    struct Release {
        QBTPluginExporterObjectFactory* exporter;
        const std::shared_ptr<ZWJSBridgeObject>& object;
        // Holds a reference to exporterObject, which is declared earlier and so outlives this
        // guard.
        ~Release()
        {
            if (object)
                exporter->releaseExporterObject(object);
        }
    } release{call.exporter, exporterObject};

    QVariantList arguments = call.arguments;
    // The index is clamped to the list's end. For a published action, {identifier, null, arg} with
    // index 1 becomes [identifier, exporter, null, arg]; with no arguments and index 0 the list is
    // [exporter]. Without an exporter object an invalid QVariant still takes the slot, so the
    // other positions stay the same.
    if (call.exporterArgumentIndex >= 0) {
        const QVariant exporterArgument = exporterObject ? ZWVariant(exporterObject) : QVariant();
        arguments.insert(qMin<qsizetype>(call.exporterArgumentIndex, arguments.size()), exporterArgument);
    }
    ZWError error;
    // The script object is passed as `this`, so the hook can reach its own members.
    result.value = function->callWithThis(ZWVariant(object), arguments, &error);
    if (!result.value) {
        result.failed = true;
        // silentOnError skips both the graph log and the alert; alertsOnError adds a log line and
        // a prompter alert on top of the graph log.
        if (!call.silentOnError) {
            patch->logJSError(error, 2);
            if (call.alertsOnError) {
                ZWLog(QStringLiteral("** %s: %@"), call.function, error.description);
                QBTPluginScriptAlerts::show(QStringLiteral("A service plugin script failed"), error.description);
            }
        }
    }
    return result;
}

std::optional<QVariantMap> QBTScriptedServiceBaseNode::dictionaryResult(const HookResult& result, const QString& function) const
{
    // No value covers an absent member, one that is not callable and a thrown error alike.
    if (!result.value)
        return std::nullopt;
    const QVariant plain = ZWJSConvertKeyedItemsRecursively(ZWVariant(result.value));
    // The kind is tested after conversion, but the log names the kind of the raw JS value.
    if (ZWVariantKind(plain) != ZWValueKind::Map) {
        ZWLog(QStringLiteral("** %s, %@: expected dictionary for '%@' (received: %@)"), ZW_METHOD_NAME, TBNNode::name(),
              function, kindNameOf(result.value.get()));
        return std::nullopt;
    }
    return plain.toMap();
}

std::optional<QVariantList> QBTScriptedServiceBaseNode::arrayResult(const HookResult& result, const QString& function) const
{
    if (!result.value)
        return std::nullopt;
    // The array test runs on the JS value before conversion; the log line does not name the hook.
    if (!result.value->isArray()) {
        ZWLog(QStringLiteral("** %s, %@: expected array (received: %@)"), ZW_METHOD_NAME, TBNNode::name(),
              kindNameOf(result.value.get()));
        return std::nullopt;
    }
    Q_UNUSED(function);
    return ZWJSConvertKeyedItemsRecursively(ZWVariant(result.value)).toList();
}

std::optional<QStringList> QBTScriptedServiceBaseNode::textList(const HookResult& result, const QString& function) const
{
    const std::optional<QVariantList> list = arrayResult(result, function);
    if (!list)
        return std::nullopt;
    QStringList texts;
    // Each element becomes its text form; elements that have none, such as maps, become empty
    // strings.
    for (const QVariant& item : *list)
        texts.append(item.toString());
    return texts;
}

QString QBTScriptedServiceBaseNode::codeResult(const HookResult& result)
{
    // Undefined and null give a null QString, and any other value gives its text form, so a number
    // comes back as its digits.
    if (!result.value || result.value->isUndefined() || result.value->isNull())
        return QString();
    return result.value->stringValue();
}

// --- export hooks

namespace {

// Unlike HookCall's own default, hooks made here log members that are not callable unless told
// otherwise.
QBTScriptedServiceBaseNode::HookCall hook(const QString& function, bool reportsNotCallable = true)
{
    QBTScriptedServiceBaseNode::HookCall call;
    call.function = function;
    call.reportsNotCallable = reportsNotCallable;
    return call;
}

// With the default index 0, the exporter object is the first argument, ahead of any given
// arguments.
QBTScriptedServiceBaseNode::HookCall hookWithExporter(const QString& function, QBTPluginExporterObjectFactory& exporter,
                                                      QVariantList arguments = {}, int exporterIndex = 0,
                                                      bool reportsNotCallable = true)
{
    QBTScriptedServiceBaseNode::HookCall call = hook(function, reportsNotCallable);
    call.exporter = &exporter;
    call.arguments = std::move(arguments);
    call.exporterArgumentIndex = exporterIndex;
    return call;
}

QString linesOf(const std::optional<QVariantList>& list, const QString& format)
{
    if (!list)
        return QString();
    // Starts as empty but not null, so an empty array gives "" while no array gives a null
    // QString; callers can tell the two apart. Example: ["\"Sync.h\""] with "#import %@\n" gives
    // "#import \"Sync.h\"\n".
    QString text(QLatin1String(""));
    for (const QVariant& item : *list)
        text += ZWFormat(format, item.toString());
    return text;
}

} // namespace

std::optional<QVariantMap> QBTScriptedServiceBaseNode::getIOSInfoPlistProperties()
{
    const QString function = QStringLiteral("getIOSInfoPlistProperties");
    return dictionaryResult(callScriptHook(hook(function)), function);
}

std::optional<QVariantMap> QBTScriptedServiceBaseNode::getIOSEntitlementsProperties()
{
    const QString function = QStringLiteral("getIOSEntitlementsProperties");
    return dictionaryResult(callScriptHook(hook(function)), function);
}

std::optional<QVariantMap> QBTScriptedServiceBaseNode::getIOSCapabilities()
{
    const QString function = QStringLiteral("getIOSCapabilities");
    return dictionaryResult(callScriptHook(hook(function)), function);
}

QString QBTScriptedServiceBaseNode::getIOSAppDelegateImports()
{
    const QString function = QStringLiteral("getIOSAppDelegateImports");
    HookCall call = hook(function);
    // A throwing script gives a null text with no report; a non-array answer is still logged by
    // arrayResult.
    call.silentOnError = true;
    return linesOf(arrayResult(callScriptHook(call), function), QStringLiteral("#import %@\n"));
}

std::optional<QStringList> QBTScriptedServiceBaseNode::getIOSAppDelegateProtocols()
{
    const QString function = QStringLiteral("getIOSAppDelegateProtocols");
    return textList(callScriptHook(hook(function)), function);
}

void QBTScriptedServiceBaseNode::writeIOSClasses(QBTPluginExporterObjectFactory& exporter)
{
    // Not-callable members are not logged, because a plug-in may have no classes. The script
    // writes through the exporter object, so the returned value is ignored.
    HookCall call = hookWithExporter(QStringLiteral("writeIOSClasses"), exporter, {}, 0, false);
    call.alertsOnError = true;
    callScriptHook(call);
}

std::optional<QStringList> QBTScriptedServiceBaseNode::getIOSCustomAppDelegateMethodDeclarations()
{
    const QString function = QStringLiteral("getIOSCustomAppDelegateMethodDeclarations");
    return textList(callScriptHook(hook(function)), function);
}

QString QBTScriptedServiceBaseNode::writeIOSCodeForAppDelegateMethod(const QString& method,
                                                                     QBTPluginExporterObjectFactory& exporter)
{
    // The script receives [method, exporter].
    return codeResult(callScriptHook(hookWithExporter(QStringLiteral("writeIOSCodeForAppDelegateMethod"), exporter, {method}, 1)));
}

QString QBTScriptedServiceBaseNode::writeIOSCustomAppDelegateInterfaceCode(QBTPluginExporterObjectFactory& exporter)
{
    return codeResult(callScriptHook(hookWithExporter(QStringLiteral("writeIOSCustomAppDelegateInterfaceCode"), exporter)));
}

QString QBTScriptedServiceBaseNode::writeIOSCustomAppDelegateImplementationCode(QBTPluginExporterObjectFactory& exporter)
{
    return codeResult(callScriptHook(hookWithExporter(QStringLiteral("writeIOSCustomAppDelegateImplementationCode"), exporter)));
}

QString QBTScriptedServiceBaseNode::publishedActionCode(const QString& function, const QBTInteractEventDescriptor& event,
                                                        QBTPluginExporterObjectFactory& exporter, bool logsResult)
{
    // A target that is not a custom action gives an empty identifier, and the script is still
    // called with it.
    const ZWObjectPtr target = event.targetInProject();
    const auto* action = dynamic_cast<const QBTCustomInteractEventAction*>(target.get());
    const QString identifier = action ? action->identifier() : QString();
    const QVariant argument = event.argumentObject();
    ZWLog(QStringLiteral("%s, action is %@ (%@), arg %@"), function, identifier,
          target ? target->description() : QStringLiteral("(null)"),
          argument.isValid() ? argument.toString() : QStringLiteral("(null)"));
    const QVariant null = ZWNullValue();
    HookCall call = hookWithExporter(function, exporter, {identifier, null, argument.isValid() ? argument : null}, 1, false);
    call.alertsOnError = true;
    const HookResult result = callScriptHook(call);
    // A failed call gives empty code, while an undefined return becomes the value's text form,
    // unlike codeResult.
    const QString code = result.failed || !result.value ? QString() : result.value->stringValue();
    if (logsResult)
        ZWLog(QStringLiteral("%s finished: %@"), function, code);
    return code;
}

QString QBTScriptedServiceBaseNode::writeIOSCodeForPublishedInteractAction(const QBTInteractEventDescriptor& event,
                                                                           QBTPluginExporterObjectFactory& exporter)
{
    return publishedActionCode(QStringLiteral("writeIOSCodeForPublishedInteractAction"), event, exporter, true);
}

QString QBTScriptedServiceBaseNode::getAndroidApplicationImports(QBTPluginExporterObjectFactory& exporter)
{
    const QString function = QStringLiteral("getAndroidApplicationImports");
    HookCall call = hookWithExporter(function, exporter);
    // The exporter object is the only argument, and errors are silent, as with the iOS imports.
    call.silentOnError = true;
    return linesOf(arrayResult(callScriptHook(call), function), QStringLiteral("import %@;\n"));
}

std::optional<QStringList> QBTScriptedServiceBaseNode::getAndroidApplicationInterfaces()
{
    const QString function = QStringLiteral("getAndroidApplicationInterfaces");
    return textList(callScriptHook(hook(function)), function);
}

void QBTScriptedServiceBaseNode::writeAndroidClasses(QBTPluginExporterObjectFactory& exporter)
{
    HookCall call = hookWithExporter(QStringLiteral("writeAndroidClasses"), exporter, {}, 0, false);
    call.alertsOnError = true;
    callScriptHook(call);
}

QString QBTScriptedServiceBaseNode::writeAndroidCodeForApplicationMethod(const QString& method,
                                                                         QBTPluginExporterObjectFactory& exporter)
{
    // The script receives [method, exporter], as on iOS.
    return codeResult(callScriptHook(hookWithExporter(QStringLiteral("writeAndroidCodeForApplicationMethod"), exporter, {method}, 1)));
}

QString QBTScriptedServiceBaseNode::writeAndroidCodeForPublishedInteractAction(const QBTInteractEventDescriptor& event,
                                                                               QBTPluginExporterObjectFactory& exporter)
{
    return publishedActionCode(QStringLiteral("writeAndroidCodeForPublishedInteractAction"), event, exporter, false);
}

QString QBTScriptedServiceBaseNode::writeAndroidCustomApplicationVariables(QBTPluginExporterObjectFactory& exporter)
{
    return codeResult(callScriptHook(hookWithExporter(QStringLiteral("writeAndroidCustomApplicationVariables"), exporter)));
}

QString QBTScriptedServiceBaseNode::writeAndroidCustomApplicationMethods(QBTPluginExporterObjectFactory& exporter)
{
    return codeResult(callScriptHook(hookWithExporter(QStringLiteral("writeAndroidCustomApplicationMethods"), exporter)));
}
