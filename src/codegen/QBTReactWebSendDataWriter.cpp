// The send-data steps of QBTReactWebInteractionWriter: sends to web-service nodes and data sheets with their
// send methods, and values written into data slots.
#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDataSourceLinkage.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTProjectMapWebDataSender.h"
#include "QBTReactWebInteractionWriterPrivate.h"
#include "QBTWebElementExportHooks.h"
#include "QBTWebExportServices.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

// A transformer script shorter than this is no script (an empty function body at most).
constexpr qsizetype kMinimumTransformerScriptLength = 7;

// The JavaScript expression that reads the element's value in the web component, or nullopt when
// the element has no web data-collection writer for this exporter; callers put "''" in its place.
std::optional<QString> dataCollectionExpression(QBTClipBaseElement& clip, QBTAppExporter& exporter)
{
    const auto hook = QBTExportWriterFor<QBTWebDataCollectionHook>(clip, &exporter);
    if (!hook)
        return std::nullopt;
    return hook->dataCollectionExpressionForReactWebWithExporter(&exporter);
}

// "let " for the first declaration of a local name in the method, "" afterwards; the name counts as
// declared from then on.
QString declaration(std::set<QString>& declaredNames, const QString& name)
{
    // std::set::insert reports true only the first time a name goes in, so within one action
    // method two slot writes give "let newVal = …;" and then "newVal = …;", and a let is not
    // declared twice in the same arrow function body.
    return declaredNames.insert(name).second ? QStringLiteral("let ") : QString();
}

// The action instance id in upper case without braces, or an empty text when the event has no id;
// it is handed to the service's data-action writer as the instance id.
QString instanceIdText(const QBTInteractEventDescriptor& event)
{
    return event.actionInstanceId().isNull() ? QStringLiteral("")
                                             : event.actionInstanceId().toString(QUuid::WithoutBraces).toUpper();
}

// The name of a data source that is neither a slot nor a linkage: an element's or a node's.
QString sourceName(const ZWObjectPtr& source)
{
    // Elements give their own name; every other object falls back to its project node name, which
    // may be empty and is then rejected by the caller.
    if (const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(source))
        return element->name();
    return QBTProjectNodeName(source);
}

// A key of an object literal: the text as a double-quoted string, so that any text is one key.
QString quotedKey(const QString& key)
{
    // Used for object keys taken from project text, so a name with spaces or dashes such as "first
    // name" stays one valid key.
    return ZWFormat(QStringLiteral("\"%@\""), QBTJavaScriptStringLiteralText(key));
}

} // namespace

// A target without a web data sender writer logs and adds nothing to the action. The method is
// named from uniqueName() plus the sanitized target name, and its text comes from the element's
// export writer.
void QBTReactWebInteractionWriter::writeSendDataToProjectTarget(const QBTInteractEventDescriptor& event,
                                                                MethodState& method, ActionState& action)
{
    const ZWObjectPtr target = event.targetInProject();
    if (!target || !QBTExportWriterFor<QBTProjectMapWebDataSender>(*target, &m_exporter)) {
        ZWLog(QStringLiteral("** %s: invalid target for 'sendData': %@"), ZW_METHOD_NAME, target.get());
        return;
    }
    const QString methodName = ZWFormat(QStringLiteral("sendData_%@_to_%@"), uniqueName(),
                                        QBTAppExporter::sanitizeNameForSourceCode(QBTProjectNodeName(target)));
    const QString sendMethod = QBTElementExportWriter(m_clip, &m_exporter)
                                   ->_writeReactWebActionMethodForSendData(event, methodName, &m_exporter);
    // A null text means no send method exists, so no call is written either; the action never
    // calls a method that is not there.
    if (sendMethod.isNull()) {
        ZWLog(QStringLiteral("** could not write 'send data' interaction for '%@', target %@"), m_clip.name(), target.get());
        return;
    }
    // The action only calls the method; its text is kept in method.methods under its name and is
    // added to the component with the other methods.
    action.code += ZWFormat(QStringLiteral("this.%@();\n"), methodName);
    method.methods.setValue(sendMethod, methodName);
}

void QBTReactWebInteractionWriter::writeSendDataToSlot(const QBTInteractEventDescriptor& event, MethodState& method,
                                                       ActionState& action)
{
    // Clearing takes precedence: each listed slot is set to an empty string and the value,
    // transformer and target slot of the event are ignored.
    if (event.hasDataClearingTargets()) {
        for (const ZWObjectPtr& slot : event.dataClearingTargets())
            action.code += ZWFormat(QStringLiteral("this.props.appActions.updateDataSlot('%@', \"\");\n"),
                                    QBTJavaScriptStringLiteralText(QBTProjectNodeName(slot)));
        return;
    }
    // A JavaScript expression, chosen by the kind of value source, that becomes the new slot
    // value.
    QString value;
    switch (event.dataSlotSourceFromElement()) {
    case QBTDataSlotValueSourceElementName:
        value = ZWFormat(QStringLiteral("\"%@\""), QBTJavaScriptStringLiteralText(m_clip.name()));
        break;
    case QBTDataSlotValueSourceElementValue: {
        const QList<ZWObjectPtr> sources = event.dataCollectionSources();
        // Only the last listed source is used, and only when it is an element; anything else takes
        // the fallback below.
        const auto source = sources.isEmpty() ? nullptr : std::dynamic_pointer_cast<QBTClipBaseElement>(sources.last());
        const std::optional<QString> expression = source ? dataCollectionExpression(*source, m_exporter) : std::nullopt;
        if (expression) {
            value = *expression;
        } else {
            // The fallback leaves a warning comment in the generated code, assigns an empty string
            // so the statements stay valid, and logs.
            action.code += ZWFormat(QStringLiteral("// Warning: data source element not set or doesn't provide data (%@)\n"),
                                    QBTCommentSafeString(source ? source->name() : QStringLiteral("(null)")));
            value = QStringLiteral("''");
            ZWLog(QStringLiteral("** writing send data action for '%@': no suitable data collection source for 'contentsFromElement: %@"),
                  m_clip.name(), source.get());
        }
        break;
    }
    case QBTDataSlotValueSourceSheetColumn:
        // A sheet column is read from this.props through the property access the services build
        // for the trimmed column name.
        value = ZWFormat(QStringLiteral("this.props%@"), m_services.propertyAccessForPropName(event.dataSlotValue().trimmed()));
        break;
    default:
        // Any other kind writes the stored value text as a double-quoted literal.
        value = ZWFormat(QStringLiteral("\"%@\""), QBTJavaScriptStringLiteralText(event.dataSlotValue()));
        break;
    }
    action.code += ZWFormat(QStringLiteral("%@%@ = %@;\n"), declaration(method.declaredNames, QStringLiteral("newVal")),
                            QStringLiteral("newVal"), value);
    const QString script = event.sendDataValueTransformerScript();
    // Scripts shorter than seven characters are skipped: "{}" (2) writes nothing. A longer script
    // becomes the body of an arrow function transformValue whose result replaces newVal.
    if (script.size() >= kMinimumTransformerScriptLength)
        action.code += ZWFormat(QStringLiteral("\n%@transformValue = (input) => {\n%@}\n%@ = transformValue(%@);\n\n"),
                                declaration(method.declaredNames, QStringLiteral("transformValue")),
                                VivuIndentedString(script, 2), QStringLiteral("newVal"), QStringLiteral("newVal"));
    // The slot receives newVal after any transform.
    action.code += ZWFormat(QStringLiteral("this.props.appActions.updateDataSlot('%@', %@);\n"),
                            QBTJavaScriptStringLiteralText(event.targetDataSlotName()), QStringLiteral("newVal"));
}

// --- send methods

QString QBTReactWebInteractionWriter::writeSendDataMethod(const QBTInteractEventDescriptor& event, const QString& methodName)
{
    // The fragment being written gives the screen context for inferred properties and data-sheet
    // methods; it may be null.
    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(m_exporter);
    const ZWObjectPtr target = event.targetInProject();
    ZWLog(QStringLiteral("%s: target in project is %@"), ZW_METHOD_NAME, target.get());
    // Data sheets are checked first, so a sheet is always written as a sheet send even when it has
    // a web-service node; that node's code is appended by writeSendToDataSheet.
    if (dynamic_cast<QBTDataSheetNode*>(target.get()))
        return writeSendToDataSheet(event, methodName, fragment.get());
    if (target && QBTExportWriterFor<QBTReactWebDataActionWriting>(*target, &m_exporter))
        return writeSendToWebService(event, methodName, fragment.get());
    // A null text tells the caller that the target is neither kind.
    return QString();
}

QString QBTReactWebInteractionWriter::writeSendToWebService(const QBTInteractEventDescriptor& event,
                                                            const QString& methodName, const QBTFragment* fragment)
{
    QString collection = QStringLiteral("// This object contains the data collected from the UI\nlet dataFromElements = {\n");
    // Each source that is read and has a web data-collection writer adds one field keyed by its
    // sanitized name; a source whose sanitized name is empty is logged and left out.
    for (const QBTClipBaseElementPtr& source : QBTSendDataSourceClips(event, fragment)) {
        if (!QBTSendDataReadsSource(*source) || !QBTExportWriterFor<QBTWebDataCollectionHook>(*source, &m_exporter))
            continue;
        const QString key = QBTAppExporter::sanitizeNameForSourceCode(source->name());
        if (key.isEmpty()) {
            ZWLog(QStringLiteral("** %s: unable to determine name for data collection source %@"), ZW_METHOD_NAME, source.get());
            continue;
        }
        const std::optional<QString> expression = dataCollectionExpression(*source, m_exporter);
        collection += ZWFormat(QStringLiteral("  %@: %@,\n"), key, expression ? *expression : QStringLiteral("''"));
    }
    collection += QStringLiteral("};\n");
    // The transformer gets the whole collected object and its result replaces it.
    const QString script = event.sendDataValueTransformerScript();
    if (script.size() >= kMinimumTransformerScriptLength)
        collection += ZWFormat(QStringLiteral("\nlet transformData = (input) => {\n%@}\ndataFromElements = transformData(dataFromElements);\n\n"),
                               VivuIndentedString(script, 2));
    collection += QStringLiteral("\n");

    // Dereferences the target without a check; writeSendDataMethod only comes here after finding
    // this writer on a non-null target.
    const auto service = QBTExportWriterFor<QBTReactWebDataActionWriting>(*event.targetInProject(), &m_exporter);
    const QString code =
        service->writeReactWebCodeForDataAction(1, QVariantMap(), methodName, instanceIdText(event), &m_exporter, nullptr);
    // The method is "name = () => {", a no-op endCb, the collection indented by two, then the
    // service code indented by two, or nothing when that code is null.
    return ZWFormat(QStringLiteral("%@ = () => {\n  let endCb = () => {}\n\n%@%@}\n\n"), methodName,
                    VivuIndentedString(collection, 2), code.isNull() ? QString() : VivuIndentedString(code, 2));
}

QString QBTReactWebInteractionWriter::writeSendToDataSheet(const QBTInteractEventDescriptor& event,
                                                           const QString& methodName, const QBTFragment* fragment)
{
    // Non-null here because writeSendDataMethod took this path only after the same cast succeeded.
    auto* sheet = dynamic_cast<QBTDataSheetNode*>(event.targetInProject().get());
    // The sanitized, escaped sheet name goes into the single-quoted literals of addToDataSheet and
    // updateInDataSheet.
    const QString sheetId = QBTJavaScriptStringLiteralText(QBTAppExporter::sanitizeNameForSourceCode(sheet->name()));

    QString serviceCode;
    const ZWObjectPtr serviceNode = sheet->webServiceNode();
    // With a service node that has a writer, its data-action code "sendDataToWebService_<sheet>"
    // is written, with a servicePath option only when the sheet sets one; it is appended after the
    // send method.
    if (const auto service = serviceNode ? QBTExportWriterFor<QBTReactWebDataActionWriting>(*serviceNode, &m_exporter) : nullptr) {
        QVariantMap options;
        if (!sheet->webServicePath().isEmpty())
            options.insert(QStringLiteral("servicePath"), sheet->webServicePath());
        serviceCode = service->writeReactWebCodeForDataAction(
            1, options,
            ZWFormat(QStringLiteral("sendDataToWebService_%@"), QBTAppExporter::sanitizeNameForSourceCode(sheet->name())),
            instanceIdText(event), &m_exporter, nullptr);
    }

    QString text = ZWFormat(QStringLiteral("%@ = () => {\n"), methodName);
    text += ZWFormat(QStringLiteral("  const dataSheet = %@;\n\n"), m_services._writeDataAccessForDataSheetNamed(sheet->name()));
    // The row starts from this.props.dataSheetRow, or else from the screen's inferred properties
    // without the "ds_" ones: properties "title" and "ds_id" give only "title": this.props….
    text += QStringLiteral("  let row = this.props.dataSheetRow || {\n");
    if (fragment) {
        for (const QVariant& property : fragment->inferredPropertiesFromClips()) {
            const QString name = property.toString();
            if (!name.startsWith(QLatin1String("ds_")))
                text += ZWFormat(QStringLiteral("    %@: this.props%@,\n"), quotedKey(name), m_services.propertyAccessForPropName(name));
        }
    }
    // The spread keeps the base row, and each linkage key below overrides or adds a field.
    text += QStringLiteral("  };\n  row = { ...row, \n");
    const QVariantMap linkages = event.dataCollectionSourceLinkages();
    for (auto it = linkages.begin(); it != linkages.end(); ++it) {
        const ZWObjectPtr source = ZWObjectFromVariant<ZWObject>(it.value());
        if (const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(source)) {
            // A data slot is read from the app's data slot access.
            text += ZWFormat(QStringLiteral("    %@: %@,\n"), quotedKey(it.key()), m_services._writeDataAccessForDataSlotNamed(slot->name()));
        } else if (const auto linkage = std::dynamic_pointer_cast<QBTDataSourceLinkage>(source);
                   linkage && !QBTAppExporter::sanitizeNameForSourceCode(linkage->name()).isEmpty()) {
            // A named linkage reads the state of its container's component: container var "form1"
            // and linkage "email" give this._form1.state.email, or this.state.email when the
            // container has no var name.
            const ZWObjectPtr container = linkage->container();
            const QString containerVarName = container ? m_exporter.varNameForWrittenClip(container.get()) : QString();
            text += ZWFormat(QStringLiteral("    %@: this%@.state.%@,\n"), quotedKey(it.key()),
                             containerVarName.isEmpty() ? QString() : ZWFormat(QStringLiteral("._%@"), containerVarName),
                             QBTAppExporter::sanitizeNameForSourceCode(linkage->name()));
        } else if (const QString name = QBTAppExporter::sanitizeNameForSourceCode(sourceName(source)); !linkage && !name.isEmpty()) {
            text += ZWFormat(QStringLiteral("    %@: this.state.%@,\n"), quotedKey(it.key()), name);
        } else {
            ZWLog(QStringLiteral("** %s: unable to determine name for data collection source, target: %@"), ZW_METHOD_NAME,
                  it.key());
        }
    }
    text += QStringLiteral("  };\n");
    const QString script = event.sendDataValueTransformerScript();
    // Same seven-character rule; here the script is indented by four to sit inside the method.
    if (script.size() >= kMinimumTransformerScriptLength)
        text += ZWFormat(QStringLiteral("\n  const transformData = (input) => {\n  %@  }\n  row = transformData(row);\n\n"),
                         VivuIndentedString(script, 4));
    // Screens that generate data-sheet methods update the row in place when their dataSheetId is
    // this sheet's id and add it otherwise; other screens always add.
    if (fragment && fragment->generatesDataSheetMethods())
        text += ZWFormat(QStringLiteral("  if (this.props.dataSheetId === dataSheet.id) {\n    this.props.appActions.updateInDataSheet('%@', row);\n"
                                        "  } else {\n    this.props.appActions.addToDataSheet('%@', row);\n  }\n"),
                         sheetId, sheetId);
    else
        text += ZWFormat(QStringLiteral("  this.props.appActions.addToDataSheet('%@', row);\n"), sheetId);
    text += QStringLiteral("}\n\n");
    // The service method follows the send method's closing brace as a separate member of the
    // component.
    if (!serviceCode.isEmpty())
        text += serviceCode;
    return text;
}
