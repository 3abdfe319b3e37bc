/*
 * Implements the web service block. It checks which plug-in script functions exist and, on
 * refresh, re-reads two declared values by serialising them through the interpreter. It expands
 * "$slot(...)" templates from data slot values into the options of a sheet, and starts design-time
 * sheet loads. A load publishes a temporary proxy global and builds a callback closure that
 * captures it. It then calls the reader with an HTTP client, the options and that callback, and
 * clears the globals again. Each running load stays in m_runningLoads with a notification
 * observation until serviceProxyFinished removes it.
 */
#include "QBTScriptedWebServiceNode.h"

#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTGorvaneLocalData.h"
#include "QBTPluginKinds.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "ZWJSBridge_HttpClient.h"
#include "ZWJSBridge_ScriptedWebService.h"
#include "ZWJSConversion.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStringFormat.h"

#include <QJsonDocument>
#include <atomic>

ZW_DEFINE_CLASS(QBTScriptedWebServiceNode, QBTScriptedServiceBaseNode)

namespace {
const QString kReaderFunction = QStringLiteral("readDataSheetFromServiceAsync");
const QString kTempProxyGlobal = QStringLiteral("_webServiceTempProxy");
const QString kTempCallbackGlobal = QStringLiteral("_webServiceReadDataCallback");
// The immediately-invoked wrapper copies the proxy global into a closure variable when it runs, so
// the callback keeps reaching its proxy after readDataSheet clears both globals.
const QString kCallbackScript = QStringLiteral(
    "_webServiceReadDataCallback = (function() {\n"
    "var proxy = _webServiceTempProxy;\n"
    "return function(err, parsedRows) {\n"
    "  console.log('calling web service read data cb, proxy: '+proxy);\n"
    "  proxy.readDataCallback(err, parsedRows);\n"
    "}\n"
    "})();\n");

// A function-local static, so it is initialised with the default on first use and shared by all
// blocks; it is atomic, so reads and writes of the timeout do not race.
std::atomic<qint64>& loadTimeoutMilliseconds()
{
    static std::atomic<qint64> value{QBTScriptedWebServiceNode::kDefaultLoadTimeout.count()};
    return value;
}

// Names the JSON kind of a parsed value for the mismatch log line. Every type not listed, such as
// integers and doubles, is reported as "number"; an invalid variant reads as "null".
QString kindName(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return QStringLiteral("dictionary");
    case QMetaType::QVariantList:
        return QStringLiteral("array");
    case QMetaType::QString:
        return QStringLiteral("string");
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::Nullptr:
    case QMetaType::UnknownType:
        return QStringLiteral("null");
    default:
        return QStringLiteral("number");
    }
}
} // namespace

QBTScriptedWebServiceNode::QBTScriptedWebServiceNode(const QString& name)
    : QBTScriptedServiceBaseNode(name)
{
}

QBTScriptedWebServiceNode::~QBTScriptedWebServiceNode() = default;

QString QBTScriptedWebServiceNode::pluginHostClassId()
{
    return kQBTWebServicePluginHostClassId;
}

QString QBTScriptedWebServiceNode::pluginHostClassId_openFormat()
{
    return kQBTWebServicePluginHostClassId_openFormat;
}

// --- capabilities

bool QBTScriptedWebServiceNode::hasScriptFunction(const QString& name) const
{
    const ZWJSValuePtr object = scriptObject();
    // False when there is no script object, the member is absent, or it is not callable.
    const ZWJSValuePtr member = object ? object->propertyForKey(name) : nullptr;
    return member && member->isFunction();
}

bool QBTScriptedWebServiceNode::hasReadDataSheetCapability() const
{
    return hasScriptFunction(kReaderFunction);
}

bool QBTScriptedWebServiceNode::hasLoginCapability() const
{
    return hasScriptFunction(QStringLiteral("writeIOSCodeForLogin"));
}

bool QBTScriptedWebServiceNode::hasSendFormCapability() const
{
    return hasScriptFunction(QStringLiteral("writeIOSCodeForSend"));
}

// --- declared values

void QBTScriptedWebServiceNode::refreshUIAndInteractActions()
{
    // The base refresh runs first; the declared values need the interpreter reached through the
    // instance's app patch, and without one the stored values stay as they were.
    QBTScriptedServiceBaseNode::refreshUIAndInteractActions();
    if (!pluginInstance() || !pluginInstance()->appPatch())
        return;
    parseAppDataKeysInJS();
    parseDataSheetServicePathValuesInJS();
}

bool QBTScriptedWebServiceNode::parseAppDataKeysInJS()
{
    // Starts from the current value because parseDeclaredValue only overwrites it on a kind match;
    // false asks for a dictionary.
    QVariant stored = m_appDataKeysExportedInProject;
    const bool ok = parseDeclaredValue(QStringLiteral("appDataKeysInExportedProject"), false, stored);
    m_appDataKeysExportedInProject = stored.toMap();
    return ok;
}

bool QBTScriptedWebServiceNode::parseDataSheetServicePathValuesInJS()
{
    QVariant stored = m_dataSheetServicePathValues;
    // true asks for an array; a mismatch leaves the previous list in place.
    const bool ok = parseDeclaredValue(QStringLiteral("sheetEditorServicePathValues"), true, stored);
    m_dataSheetServicePathValues = stored.toList();
    return ok;
}

bool QBTScriptedWebServiceNode::parseDeclaredValue(const QString& member, bool wantsArray, QVariant& stored)
{
    const ZWJSValuePtr object = scriptObject();
    const ZWJSValuePtr value = object ? object->propertyForKey(member) : nullptr;
    // A missing, non-object or function member counts as success and leaves `stored` untouched.
    if (!value || !value->isObject() || value->isFunction())
        return true;
    QBTAppPatch* patch = pluginInstance() ? pluginInstance()->appPatch() : nullptr;
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    if (!interpreter)
        return true;
    ZWError error;
    // The value is passed as `this`, so the script engine serialises nested script objects itself;
    // the text is parsed back with QJsonDocument.
    const ZWJSValuePtr text = interpreter->evaluateScript(QStringLiteral("JSON.stringify(this)"), ZWVariant(value), &error);
    if (!text || !text->isString()) {
        ZWLog(QStringLiteral("*** %s: json call failed: %@"), ZW_METHOD_NAME,
              error.isNull() ? QStringLiteral("no text") : error.description);
        return false;
    }
    const QString json = text->stringValue();
    const QVariant parsed = QJsonDocument::fromJson(json.toUtf8()).toVariant();
    // Example: wantsArray true and the script declares {"a": 1}; the parse gives a map, so
    // "dictionary" is logged and `stored` keeps its old list.
    const bool kindMatches = wantsArray ? parsed.typeId() == QMetaType::QVariantList
                                        : parsed.typeId() == QMetaType::QVariantMap;
    if (kindMatches)
        stored = parsed;
    else
        ZWLog(QStringLiteral("** JS script (%@): invalid value for '%@': %@, json was: %@"), TBNNode::name(), member,
              kindName(parsed), json);
    // A kind mismatch is only logged; false comes solely from a failed stringify call.
    return true;
}

// --- linked screens

std::optional<QVariantList> QBTScriptedWebServiceNode::linkedScreenNamesForInstanceId(const QString& instanceId)
{
    static const QString kFunction = QStringLiteral("getLinkedScreenNamesForUIContextInstance");
    if (!hasScriptFunction(kFunction))
        return std::nullopt;
    HookCall call;
    call.function = kFunction;
    // A null identifier is replaced by an empty string, so the script always receives a string.
    call.arguments = {instanceId.isNull() ? QString(QLatin1String("")) : instanceId};
    call.silentOnError = true;
    const HookResult result = callScriptHook(call);
    // No value from the hook (failed call or nothing answered) yields no list.
    if (!result.value)
        return std::nullopt;
    if (!result.value->isArray()) {
        ZWLog(QStringLiteral("plugin '%@', JS func %@: invalid return object %@"), TBNNode::name(), kFunction,
              result.value->description());
        return std::nullopt;
    }
    return ZWArrayByConvertingKeyedItemsToDictionariesInArray(
        ZWJSConvertKeyedItemsRecursively(ZWVariant(result.value)).toList());
}

// --- sheet options

QString QBTScriptedWebServiceNode::webServicePluginPackageIdentifier() const
{
    const QBTScriptedPluginPtr plugin = webServicePlugin();
    return plugin ? plugin->packageIdentifier() : QString();
}

QHash<QString, QString> QBTScriptedWebServiceNode::slotValues() const
{
    QHash<QString, QString> values;
    // Slots come only from an owner that is an app patch; any other owner gives an empty map.
    auto* patch = dynamic_cast<QBTAppPatch*>(owner());
    if (!patch)
        return values;
    for (const QBTDataSlotNodePtr& slot : patch->dataSlots()) {
        const QVariant value = slot->objectValue();
        // Slots without a usable value are left out, so their "$slot(...)" expands to nothing.
        if (!value.isValid() || value.isNull())
            continue;
        // With duplicate slot names the later slot's text replaces the earlier one.
        values.insert(slot->name(), ZWFormat(QStringLiteral("%@"), value));
    }
    return values;
}

QString QBTScriptedWebServiceNode::expandSlotTemplateString(const QString& templateText, const QHash<QString, QString>& slotTexts)
{
    // Example: "  /users/$slot('id')/posts " with id → "7" trims to "/users/$slot('id')/posts" and
    // expands to "/users/7/posts".
    static const QString kOpen = QStringLiteral("$slot(");
    // Blanks before the first and after the last significant character are not part of the template.
    const QString text = templateText.trimmed();
    QString result;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(kOpen, position);
        if (open < 0) {
            result += text.mid(position);
            break;
        }
        result += text.mid(position, open - position);
        const qsizetype nameStart = open + kOpen.size();
        // The first ")" after the opening ends the name, so a name cannot contain ")".
        const qsizetype close = text.indexOf(QLatin1Char(')'), nameStart);
        // Example: "a$slot(b" gives "a"; everything from the unclosed "$slot(" on is dropped.
        if (close < 0)
            break; // a name running to the end ends the expansion
        // Example: "x$slot()y": position moves past "$slot(", and the next pass copies ")y",
        // giving "x)y".
        if (close == nameStart) {
            position = nameStart; // "$slot()": the ")" stays in the text
            continue;
        }
        QString name = text.mid(nameStart, close - nameStart);
        // A name beginning with a quote loses its first and last character; a lone quote becomes
        // the empty name.
        if (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('\'')))
            name = name.size() < 2 ? QString() : name.mid(1, name.size() - 2);
        // value() returns an empty string for an unknown name, so unknown slots vanish from the
        // result.
        result += slotTexts.value(name);
        position = close + 1;
    }
    return result;
}

QVariantMap QBTScriptedWebServiceNode::sheetOptionsForDataSheet(const QBTDataSheetNode& sheet)
{
    // Slot values are gathered once and shared by the path and query expansions.
    const QHash<QString, QString> slotTexts = slotValues();
    // Expanded once and stored under both "path" and "servicePath".
    const QString path = expandSlotTemplateString(sheet.webServicePath(), slotTexts);
    return QVariantMap{
        {QStringLiteral("query"), expandSlotTemplateString(sheet.webServiceQuery(), slotTexts)},
        {QStringLiteral("path"), path},
        {QStringLiteral("servicePath"), path},
        {QStringLiteral("requestedKeyPath"), sheet.webServiceResultPickedKeyPath()},
        {QStringLiteral("preferredImageWidth"), 800},
        {QStringLiteral("dataSheetName"), sheet.name()},
        {QStringLiteral("runtimeLocalPersistenceEnabled"), sheet.runtimeLocalPersistenceEnabled()},
    };
}

QVariant QBTScriptedWebServiceNode::_createSheetOptionsForDataSheet(QBTDataSheetNode* sheet)
{
    // A null sheet gives an invalid QVariant rather than an empty map.
    return sheet ? QVariant(sheetOptionsForDataSheet(*sheet)) : QVariant();
}

// --- design-time loading

std::chrono::milliseconds QBTScriptedWebServiceNode::loadTimeout()
{
    return std::chrono::milliseconds(loadTimeoutMilliseconds().load());
}

void QBTScriptedWebServiceNode::setLoadTimeout(std::chrono::milliseconds timeout)
{
    loadTimeoutMilliseconds().store(timeout.count());
}

QList<std::weak_ptr<ZWJSBridge_ScriptedWebService>> QBTScriptedWebServiceNode::runningLoads() const
{
    QList<std::weak_ptr<ZWJSBridge_ScriptedWebService>> loads;
    // Callers get weak references; only the entries own the proxies.
    for (const RunningLoad& load : m_runningLoads)
        loads.append(load.proxy);
    return loads;
}

bool QBTScriptedWebServiceNode::readDataSheet(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate)
{
    // The project cache is deleted on every call, even when the read fails below.
    QBTGorvaneLocalData::sharedInstance().deleteProjectCache();

    QBTAppPatch* patch = pluginInstance() ? pluginInstance()->appPatch() : nullptr;
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    // Without an interpreter the read fails without logging.
    if (!interpreter)
        return false;
    const ZWJSValuePtr object = scriptObject();
    const ZWJSValuePtr reader = object ? object->propertyForKey(kReaderFunction) : nullptr;
    if (!reader || !reader->isFunction()) {
        ZWLog(QStringLiteral("** plugin %@: function '%@' is invalid type: %@"), webServicePluginPackageIdentifier(),
              kReaderFunction, reader ? reader->description() : QStringLiteral("(null)"));
        return false;
    }

    ZWJSContext* context = interpreter->context();
    auto client = std::make_shared<ZWJSBridge_HttpClient>(context, this);
    client->setJsInterpreter(interpreter);
    auto proxy = std::make_shared<ZWJSBridge_ScriptedWebService>(context, this);
    proxy->setDelegate(std::move(delegate));

    // Published as a global only so that kCallbackScript can capture it.
    interpreter->setGlobalVariable(ZWVariant(proxy), kTempProxyGlobal);
    RunningLoad load;
    load.proxy = proxy;
    ZWJSBridge_ScriptedWebService* const key = proxy.get();
    // The observation is filtered on the proxy object. The lambda captures a raw pointer rather
    // than the shared_ptr, so it does not keep the proxy alive.
    load.finished = ZWNotificationCenter::defaultCenter().observe(
        kQBTScriptedWebServiceBridgeFinishedReadDataCallbackNotification, ZWObjectRef(key),
        [this, key](const ZWNotification&) { serviceProxyFinished(key); });
    // Registered before the callback is built, so the failure path can remove it through
    // serviceProxyFinished like a finished load.
    m_runningLoads.push_back(std::move(load));

    // Used on both exits after the proxy global has been set, so neither global outlives this
    // call.
    const auto clearGlobals = [&] {
        interpreter->setGlobalVariable(QVariant(), kTempProxyGlobal);
        interpreter->setGlobalVariable(QVariant(), kTempCallbackGlobal);
    };
    ZWError error;
    const ZWJSValuePtr made = interpreter->evaluateScript(kCallbackScript, &error);
    const ZWJSValuePtr callback = made ? interpreter->globalValue(kTempCallbackGlobal) : nullptr;
    if (!callback || !callback->isFunction()) {
        ZWLog(QStringLiteral("** %s: could not make temp callback func: error %@, cb %@"), ZW_METHOD_NAME,
              error.description, callback ? callback->description() : QStringLiteral("(null)"));
        clearGlobals();
        // Removes the entry just added, releasing the proxy and ending its observation.
        serviceProxyFinished(key);
        return false;
    }

    const QVariantMap options = sheetOptionsForDataSheet(sheet);
    ZWError readerError;
    ZWJSValuePtr result;
    {
        QBTScriptedPluginInstanceContainer::JSCall bracket(*pluginInstance(), kReaderFunction);
        // Called with the script object as `this` and the arguments client, options, callback.
        result = reader->callWithThis(ZWVariant(object), QVariantList{ZWVariant(client), options, ZWVariant(callback)},
                                      &readerError);
    }
    // Safe to clear now because the callback already holds the proxy in its closure; later answers
    // still reach it.
    clearGlobals();
    // The time-out starts only when the reader returned a value.
    if (!result) {
        // A reader that threw before answering ends its load with that error.
        patch->logJSError(readerError, 2);
        proxy->handOverError(readerError);
    } else {
        proxy->startTimeout(loadTimeout());
    }
    // True even when the reader threw, because that load has already ended through the proxy.
    return true;
}

void QBTScriptedWebServiceNode::serviceProxyFinished(ZWJSBridge_ScriptedWebService* proxy)
{
    // Searches by raw pointer; an unknown proxy, such as one already removed, is ignored.
    const auto found = std::find_if(m_runningLoads.begin(), m_runningLoads.end(),
                                    [proxy](const RunningLoad& load) { return load.proxy.get() == proxy; });
    if (found == m_runningLoads.end())
        return;
    // The token's observation ends with the entry; keep the proxy until the entry is gone.
    const std::shared_ptr<ZWJSBridge_ScriptedWebService> keep = found->proxy;
    // Erasing destroys the entry's token; `keep` holds the proxy, whose last owner may have been
    // the entry, until this function returns.
    m_runningLoads.erase(found);
}
