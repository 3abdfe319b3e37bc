/*
 * Implements a plug-in instance's default script object. Every operation reads through three
 * pointers that the creating instance sets: the project patch, the project object and the
 * inspector controller. Any of them may be null; the operation then returns an invalid value or an
 * empty collection. Data sheets and slots are found by exact name in the patch's own order.
 * Operations that need an argument throw a TypeError through requireArgument when none is given.
 */
#include "ZWJSBridge_ScriptedObject.h"

#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTPluginScriptServices.h"
#include "QBTSheetRow.h"
#include "ZWJSBridge_Plugin.h"
#include "ZWJSContext.h"
#include "ZWCoder.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS(ZWJSBridge_ScriptedObject, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_ScriptedObject,
    {"getElementName", &ZWJSBridge_ScriptedObject::zwjsCallGetElementName},
    {"getUI", &ZWJSBridge_ScriptedObject::zwjsCallGetUI},
    {"getDataSheetRows", &ZWJSBridge_ScriptedObject::zwjsCallGetDataSheetRows},
    {"getDataSheets", &ZWJSBridge_ScriptedObject::zwjsCallGetDataSheets},
    {"getDataSlotValue", &ZWJSBridge_ScriptedObject::zwjsCallGetDataSlotValue},
    {"getDataSlots", &ZWJSBridge_ScriptedObject::zwjsCallGetDataSlots},
    {"loadImage", &ZWJSBridge_ScriptedObject::zwjsCallLoadImage},
    {"getDataSheetOptions", &ZWJSBridge_ScriptedObject::zwjsCallGetDataSheetOptions},
    {"getNodeUtils", &ZWJSBridge_ScriptedObject::zwjsCallGetNodeUtils},
    {"showMessage", &ZWJSBridge_ScriptedObject::zwjsCallShowMessage},
    {"getProjectInfo", &ZWJSBridge_ScriptedObject::zwjsCallGetProjectInfo},
)

namespace {

// Converts each row to its dictionary. A null row pointer keeps its place as an invalid value, so
// list indices match the sheet's row order.
QVariantList rowsOf(const QBTDataSheetNode& sheet)
{
    QVariantList rows;
    for (const QBTSheetRowPtr& row : sheet.sheetRows())
        rows.append(row ? QVariant(row->dictionary()) : QVariant());
    return rows;
}

// Returns true when at least one argument is present. Otherwise it throws a TypeError that names
// `function`, e.g. "getDataSheetRows() needs an argument", and returns false.
bool requireArgument(const ZWJSArguments& arguments, ZWJSContext& context, const char* function)
{
    if (!arguments.isEmpty())
        return true;
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("%1() needs an argument").arg(QLatin1String(function)));
    return false;
}

} // namespace

ZWJSBridge_ScriptedObject::ZWJSBridge_ScriptedObject(ZWJSContext* context, ZWObject* owner)
    : ZWJSBridgeObject(context, owner)
{
}

bool ZWJSBridge_ScriptedObject::initWithScriptArguments(const ZWJSArguments&, ZWJSContext& context)
{
    // Scripts cannot construct this object; the application sets it up through the setters.
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("the scripted object is made by the application"));
    return false;
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallGetElementName(const ZWJSArguments&, ZWJSContext&)
{
    return m_projectObject ? QVariant(QBTPluginProjectObjectName(m_projectObject)) : QVariant();
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallGetUI(const ZWJSArguments&, ZWJSContext&)
{
    // Only a controller that implements QBTScriptedInspectorUIProviding supplies a UI bridge. Any
    // other controller, or none, gives an invalid value.
    auto* inspector = dynamic_cast<QBTScriptedInspectorUIProviding*>(m_inspectorUIController);
    return inspector ? inspector->jsBridgeForCustomUI() : QVariant();
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallGetDataSheetRows(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // A missing argument throws an error, while a missing patch returns quietly with no error.
    if (!requireArgument(arguments, context, "getDataSheetRows") || !m_appPatch)
        return {};
    const QString name = arguments.textAt(0);
    // The first sheet with that exact name wins, so later sheets of the same name are never
    // reached. An unknown name gives an invalid value.
    for (const QBTDataSheetNodePtr& sheet : m_appPatch->dataSheets()) {
        if (sheet->name() == name)
            return rowsOf(*sheet);
    }
    return {};
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallGetDataSheets(const ZWJSArguments&, ZWJSContext&)
{
    // QVariantMap keeps one entry per name. With duplicate sheet names, the later sheet in the
    // patch's order replaces the rows of the earlier one.
    QVariantMap sheets;
    if (m_appPatch) {
        for (const QBTDataSheetNodePtr& sheet : m_appPatch->dataSheets())
            sheets.insert(sheet->name(), rowsOf(*sheet));
    }
    return sheets;
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallGetDataSlotValue(const ZWJSArguments& arguments, ZWJSContext& context)
{
    if (!requireArgument(arguments, context, "getDataSlotValue") || !m_appPatch)
        return {};
    const QString name = arguments.textAt(0);
    // The slot's value is returned as it is, so an unset slot gives an invalid value here, unlike
    // getDataSlots, which maps it to null.
    for (const QBTDataSlotNodePtr& slot : m_appPatch->dataSlots()) {
        if (slot->name() == name)
            return slot->objectValue();
    }
    return {};
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallGetDataSlots(const ZWJSArguments&, ZWJSContext&)
{
    // A slot whose value is unset maps to null.
    QVariantMap values;
    if (m_appPatch) {
        // As with sheets, a later slot of a duplicate name overwrites the earlier one's value.
        for (const QBTDataSlotNodePtr& slot : m_appPatch->dataSlots()) {
            const QVariant value = slot->objectValue();
            values.insert(slot->name(), value.isValid() ? value : ZWNullValue());
        }
    }
    return values;
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallLoadImage(const ZWJSArguments& arguments, ZWJSContext& context)
{
    if (!requireArgument(arguments, context, "loadImage"))
        return {};
    // The patch is passed as the file owner, so paths are read under the project's script file
    // rules. Unlike Plugin.loadImage, a failure here is not logged.
    return QBTPluginScriptLoadImage(arguments.at(0), m_appPatch, context);
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallGetDataSheetOptions(const ZWJSArguments& arguments, ZWJSContext&)
{
    // Works only when the project object is a scripted web service node; otherwise the result is
    // invalid.
    auto* service = dynamic_cast<QBTScriptedWebServiceNodeServices*>(m_projectObject);
    if (!service || !m_appPatch)
        return {};
    // A null or undefined first argument, or none at all, means no name is given, and the first
    // sheet attached to this node is used. With a name, the sheet must be attached to this node
    // and have that exact name.
    const bool byName = !arguments.isEmpty() && !arguments.isNullOrUndefinedAt(0);
    const QString name = byName ? arguments.textAt(0) : QString();
    for (const QBTDataSheetNodePtr& sheet : m_appPatch->dataSheets()) {
        // Skips sheets whose web service node is some other object.
        if (sheet->webServiceNode().get() != m_projectObject)
            continue;
        if (!byName || sheet->name() == name)
            return service->_createSheetOptionsForDataSheet(sheet.get());
    }
    return {};
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallGetNodeUtils(const ZWJSArguments&, ZWJSContext&)
{
    // Logs only for web service objects; the result is an empty map whatever the project object
    // is.
    if (dynamic_cast<QBTScriptedWebServiceNodeServices*>(m_projectObject))
        ZWLog(QStringLiteral("getNodeUtils called for '%@' (%@), utils path: %@"),
              QBTPluginProjectObjectName(m_projectObject), m_projectObject, QString());
    return QVariantMap();
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallShowMessage(const ZWJSArguments& arguments, ZWJSContext&)
{
    // Without a message nothing is shown and no error is thrown. A second argument, when present,
    // is passed on as the second text.
    if (arguments.isEmpty())
        return {};
    QBTPluginScriptAlerts::show(arguments.textAt(0), arguments.count() > 1 ? arguments.textAt(1) : QString());
    return {};
}

QVariant ZWJSBridge_ScriptedObject::zwjsCallGetProjectInfo(const ZWJSArguments&, ZWJSContext&)
{
    QStringList identifiers;
    if (m_appPatch) {
        // Walks every node of the graph, not only data nodes, and collects the package identifier
        // of each web service node in graph order. Duplicates are kept, one per node.
        for (const TBNNodePtr& node : m_appPatch->allNodes()) {
            if (auto* service = dynamic_cast<QBTScriptedWebServiceNodeServices*>(node.get()))
                identifiers.append(service->webServicePluginPackageIdentifier());
        }
    }
    // Without a patch the list is empty but is still returned under "webServicePlugins".
    return QVariantMap{{QStringLiteral("webServicePlugins"), identifiers}};
}
