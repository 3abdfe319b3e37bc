// The send-data steps of QBTAndroidInteractionWriter: sends to data sheets and web-service nodes with
// their send methods, and values written into data slots.
#include "QBTAndroidElementExportHooks.h"
#include "QBTAndroidInteractionWriterPrivate.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTElementExportHooks.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTInteractionNeighbours.h"
#include "QBTProjectMapWebDataSender.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

// Returns the Java expression that reads a widget's current value, taken from the element's
// Android data-collection hook. It gives nullopt when the element has no such hook, and otherwise
// whatever the hook returns, which may be an empty text.
std::optional<QString> dataCollectionExpression(QBTClipBaseElement& clip, QBTAppExporter& exporter,
                                                const QString& varName)
{
    const auto hook = QBTExportWriterFor<QBTAndroidDataCollectionHook>(clip, &exporter);
    if (!hook)
        return std::nullopt;
    return hook->dataCollectionExpressionForAndroidWidgetWithExporter(&exporter, varName);
}

} // namespace

// Dispatches one send-data step by its target kind. Any other target kind writes nothing and
// leaves the step's state untouched.
void QBTAndroidInteractionWriter::writeSendData(const QBTInteractEventDescriptor& event,
                                                const QBTInteractEventSequence& sequence, MethodState& method,
                                                ActionState& action)
{
    switch (event.sendDataTarget()) {
    case QBTSendDataTargetDataSheet:
    case QBTSendDataTargetWebService:
        // Data sheets and web services share one path: each gets a send method on the screen
        // class, and the step's code calls it.
        writeSendDataToProjectTarget(event, sequence, method, action);
        break;
    case QBTSendDataTargetDataSlot:
        writeSendDataToSlot(event, action);
        break;
    default:
        break;
    }
}

// Adds a call to a generated send method to the step's code, registers that method in the
// sequence's methods, and may then clear the data slots that feed the sources. It writes nothing
// at all when the target is missing, has neither writer kind, or its send method comes back null.
void QBTAndroidInteractionWriter::writeSendDataToProjectTarget(const QBTInteractEventDescriptor& event,
                                                               const QBTInteractEventSequence& sequence,
                                                               MethodState& method, ActionState& action)
{
    const ZWObjectPtr target = event.targetInProject();
    if (!target)
        return;
    // The target needs either a web-data sender or an Android data-action writer; a target with
    // neither is logged and the step is dropped.
    if (!(target ? QBTExportWriterFor<QBTProjectMapWebDataSender>(*target, &m_exporter) : nullptr) &&
        !(target ? QBTExportWriterFor<QBTAndroidDataActionWriting>(*target, &m_exporter) : nullptr)) {
        ZWLog(QStringLiteral("** %s: invalid target for 'sendData': %@"), ZW_METHOD_NAME, target.get());
        return;
    }
    // The method name joins the unique name with the sanitized project node name, giving
    // "sendData_<unique>_to_<node>".
    const QString sendMethodName = ZWFormat(QStringLiteral("sendData_%@_to_%@"), uniqueName(),
                                            QBTAppExporter::sanitizeNameForSourceCode(QBTProjectNodeName(target)));
    QString imports;
    const QString sendMethod = writeSendDataMethod(event, sendMethodName, &imports);
    if (sendMethod.isNull()) {
        ZWLog(QStringLiteral("could not write send data action for android: %@"), m_clip.name());
        return;
    }
    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(m_exporter);
    // The method text is stored under the key "screen::unique::sendToCloud::method". The screen
    // part is empty when no screen is being written.
    method.methods.setValue(sendMethod, ZWFormat(QStringLiteral("%@::%@::sendToCloud::%@"),
                                                 fragment ? fragment->name() : QString(), uniqueName(), sendMethodName));
    method.imports += imports;
    // The call passes the listener's `view` argument, which matches the `(View view)` signature of
    // the send method.
    action.code += ZWFormat(QStringLiteral("%@(view);\n\n"), sendMethodName);

    QString clearing;
    // Only sources that are read and whose content comes from a data slot take part; each such
    // slot is set to null.
    if (event.clearDynamicDataOnCollection()) {
        clearing = QStringLiteral("\n// clear dynamic data\n");
        // When the sequence leaves the screen, each cleared slot's name is also queued in
        // mDeferredDataSlotUpdates, ahead of its set statement.
        const bool deferred = QBTSequenceLeavesScreen(sequence);
        for (const QBTClipBaseElementPtr& source : QBTSendDataSourceClips(event, QBTOwnFragmentOfClip(m_clip))) {
            const auto contentSource =
                (source ? QBTExportWriterFor<QBTContentUpdateSourceHook>(*source, &m_exporter) : nullptr);
            if (!QBTSendDataReadsSource(*source) || !contentSource || !contentSource->updatesContentFromDataSlot())
                continue;
            const QString slotName = contentSource->contentUpdateSourceDataSlotName();
            const QString statement = m_exporter._writeSetValueCodeForDataSlotNamed(slotName, QStringLiteral("null"));
            // A slot that the exporter writes no set statement for is skipped entirely, and its
            // deferred entry is skipped with it.
            if (statement.isEmpty())
                continue;
            if (deferred)
                clearing += ZWFormat(QStringLiteral("mDeferredDataSlotUpdates.add(\"%@\");\n"), QBTJavaStringLiteralText(slotName));
            clearing += statement;
        }
    }
    // The clearing text, which is empty when clearing is off, is followed by the exporter's
    // async-finished statement, so completion is reported after the send call.
    action.code += ZWFormat(QStringLiteral("%@\n%@"), clearing, QBTAppExporter::_writeAsyncInteractActionFinishedCode());
    // Only a data-sheet target marks the step as async; for a web-service target isAsync keeps
    // whatever value it had.
    if (dynamic_cast<QBTDataSheetNode*>(target.get()))
        action.isAsync = true;
}

// Builds the Java that declares `values` and puts one entry for each read source, keyed by the
// source's value key as string-literal text. A source without a variable, a list or grid without
// an adapter class, or an element without a collection expression adds a CODEGEN ERROR comment
// line instead of a put.
QString QBTAndroidInteractionWriter::collectDataLines(const QBTInteractEventDescriptor& event)
{
    QString lines = QStringLiteral("// 'values' stores the data collected from the UI\nHashMap<String, Object> values = new HashMap<>();\n");
    for (const QBTClipBaseElementPtr& source : QBTSendDataSourceClips(event, QBTOwnFragmentOfClip(m_clip))) {
        if (!QBTSendDataReadsSource(*source))
            continue;
        const QString sourceVarName = m_exporter.varNameForWrittenClip(source.get());
        const QString key = QBTJavaStringLiteralText(QBTSendDataValueKey(*source));
        if (sourceVarName.isEmpty()) {
            ZWLog(QStringLiteral("** could not collect data for clip '%@', does not have varname"), source->name());
            lines += ZWFormat(QStringLiteral("// CODEGEN ERROR: should collect data from '%@', but its ivar is not available\n"),
                              QBTCommentSafeString(source->name()));
        } else if (QBTClipIsListOrGrid(*source)) {
            // A list or grid contributes its adapter's data sheet as a JSON array, which is put
            // only when the array is non-null at runtime.
            const auto adapterHook =
                (source ? QBTExportWriterFor<QBTAndroidAdapterClassNameHook>(*source, &m_exporter) : nullptr);
            const std::optional<QString> adapter = adapterHook ? adapterHook->androidAdapterClassNameWithExporter(&m_exporter)
                                                               : std::nullopt;
            // An adapter class name that is absent or empty yields an error comment instead of a
            // cast to an unknown class.
            if (adapter && !adapter->isEmpty())
                lines += ZWFormat(QStringLiteral("{\n    DataSheet sheet = ((%@) %@.getAdapter()).getDataSheet();\n"
                                                 "    org.json.JSONArray jsonArr = sheet.JSONArrayFromRows();\n"
                                                 "    if (jsonArr != null) {\n        values.put(\"%@\", jsonArr);\n    }\n}\n\n"),
                                  *adapter, sourceVarName, key);
            else
                lines += ZWFormat(QStringLiteral("// CODEGEN ERROR: should collect data from '%@', but its adapter is not available\n"),
                                  sourceVarName);
        } else if (const std::optional<QString> expression = dataCollectionExpression(*source, m_exporter, sourceVarName);
                   expression && !expression->isEmpty()) {
            lines += ZWFormat(QStringLiteral("values.put(\"%@\", %@);\n"), key, *expression);
        } else {
            lines += ZWFormat(QStringLiteral("// CODEGEN ERROR: should collect data from '%@', but its datatype is unsupported\n"),
                              sourceVarName);
        }
    }
    return lines;
}

// Writes the send method for a data-sheet or web-service target. A web service on its own gets the
// whole method from its writer. A data sheet gets a method written here that stores the row and
// then calls the sheet's web-service method, whose text is appended after it. Service writers add
// their imports through `imports`.
QString QBTAndroidInteractionWriter::writeSendDataMethod(const QBTInteractEventDescriptor& event,
                                                         const QString& methodName, QString* imports)
{
    const ZWObjectPtr target = event.targetInProject();
    auto* sheet = dynamic_cast<QBTDataSheetNode*>(target.get());
    const auto service = (target ? QBTExportWriterFor<QBTAndroidDataActionWriting>(*target, &m_exporter) : nullptr);
    // A target with neither a data sheet nor a data-action writer returns the null text that the
    // caller treats as a failure.
    if (!sheet && !service)
        return QString();
    const QString collection = collectDataLines(event);

    auto* services = dynamic_cast<QBTAndroidInteractionExporterServices*>(&m_exporter);
    // Writes statements that start the post-send screen's activity with CLEAR_TOP. The text is
    // empty when there is no screen or no activity class, and a screen without a class also raises
    // a warning. leadingBreak prefixes a newline, which is used only for the success code.
    const auto postSendCode = [&](const ZWObjectPtr& screen, bool leadingBreak) {
        const QString activity = services && screen ? services->activityClassNameForFragment(screen.get()) : QString();
        if (screen && activity.isEmpty())
            QBTWarnOfPostSendTargetWithoutClass(m_exporter, m_clip, screen);
        if (activity.isEmpty())
            return QString();
        return ZWFormat(QStringLiteral("%@Intent intent = new Intent(getActivity(), %@.class);\n"
                                       "intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);\ngetActivity().startActivity(intent);\n"),
                        leadingBreak ? QStringLiteral("\n") : QString(), activity);
    };
    // A non-empty success text starts with "\n"; the stored-row branch below strips it with
    // mid(1).
    const QString success = postSendCode(event.postActionTargetInProject_onSuccess(), true);
    const QString failure = postSendCode(event.postActionTargetInProject_onFailure(), false);

    // With a progress indicator, disabling the UI shows the indicator and enabling hides it;
    // without one, both texts are empty.
    const QString progress = QBTProgressIndicatorVarName(m_exporter);
    const QString disable = progress.isEmpty() ? QString() : ZWFormat(QStringLiteral("%@.setVisibility(View.VISIBLE);\n"), progress);
    const QString enable = progress.isEmpty() ? QString() : ZWFormat(QStringLiteral("%@.setVisibility(View.INVISIBLE);\n"), progress);

    QBTDataActionRequest request;
    // The instance id is the action's UUID without braces, upper-cased, or an empty text when the
    // id is null.
    request.instanceId = event.actionInstanceId().isNull() ? QString()
                                                           : event.actionInstanceId().toString(QUuid::WithoutBraces).toUpper();
    request.postSendSuccessCode = VivuIndentedString(success, 4);
    request.postSendFailedCode = VivuIndentedString(failure, 4);
    request.disableUICode = VivuIndentedString(disable, 4);
    request.enableUICode = VivuIndentedString(enable, 4);
    request.returnToLoginCode = QStringLiteral("");

    // Web-service target: the service writes the complete method under the caller's name, and the
    // collection lines form the start of its body.
    if (!sheet) {
        request.methodName = methodName;
        request.collectDataCode = VivuIndentedString(collection, 4);
        return service->writeAndroidCodeForDataAction(request, &m_exporter, imports);
    }

    // A data sheet stores the values as a row; a web service that feeds it gets them after that.
    const QString serviceMethodName =
        ZWFormat(QStringLiteral("sendDataToWebService_%@"), QBTAppExporter::sanitizeNameForSourceCode(sheet->name()));
    // Stays empty when the sheet has no web service, or when that service has no data-action
    // writer.
    QString serviceCode;
    const ZWObjectPtr serviceNode = sheet->webServiceNode();
    if (const auto sheetService =
            (serviceNode ? QBTExportWriterFor<QBTAndroidDataActionWriting>(*serviceNode, &m_exporter) : nullptr)) {
        // The sheet's service path is passed as the "servicePath" option only when it is set.
        if (!sheet->webServicePath().isEmpty())
            request.options.insert(QStringLiteral("servicePath"), sheet->webServicePath());
        // The service's method takes the values map; it gets the bare name the stored row calls.
        request.methodName = serviceMethodName;
        // The service method gets no collection code, because it receives the `values` map the
        // sheet method has already filled.
        request.collectDataCode = QStringLiteral("");
        serviceCode = sheetService->writeAndroidCodeForDataAction(request, &m_exporter, imports);
    }

    const QBTFragment* written = QBTFragmentBeingWritten(m_exporter).get();
    const QString sheetVar = m_exporter.varNameForDataSheet(sheet);
    QString text = ZWFormat(QStringLiteral("private void %@(View view) {\n%@"), methodName, VivuIndentedString(collection, 4));
    // When the screen has data-sheet methods, a send to the screen's own sheet updates the row at
    // mDataSheetRowIndex; a send to any other sheet saves a new row.
    if (written && written->generatesDataSheetMethods())
        text += ZWFormat(QStringLiteral("    final DataSheet dataSheet = AppData.%@;\n    if (dataSheet == mDataSheet) {\n"
                                        "        mDataSheet.updateRow(mDataSheetRowIndex, values);\n    } else {\n"
                                        "        dataSheet.saveRowWithValues(values);\n    }\n"),
                         sheetVar);
    else
        text += ZWFormat(QStringLiteral("    final DataSheet dataSheet = AppData.%@;\n    dataSheet.saveRowWithValues(values);\n"), sheetVar);
    // The rows-modified notification, and the success code when there is no web service, run
    // inside a Runnable on the UI thread.
    text += QStringLiteral("    \n    getActivity().runOnUiThread(new Runnable() {\n        @Override\n        public void run() {\n"
                           "            dataSheet.notifyRowsModified();\n");
    // Without a web service the stored row is the whole send, and it has succeeded.
    if (!serviceNode && !success.isEmpty())
        text += VivuIndentedString(success.mid(1), 12);
    text += QStringLiteral("        }\n    });\n");
    // With service code present, the sheet method ends by passing `values` to the service method.
    // A service that wrote nothing gets a log line and an error comment in the method instead.
    if (!serviceCode.isEmpty()) {
        text += ZWFormat(QStringLiteral("\n    %@(values);\n"), serviceMethodName);
    } else if (serviceNode) {
        ZWLog(QStringLiteral("** writing clip '%@': the web service of data sheet '%@' wrote no send code"), m_clip.name(),
              sheet->name());
        text += ZWFormat(QStringLiteral("\n    // CODEGEN ERROR: the web service '%@' wrote no code to send the values\n"),
                         QBTInteractTargetNameForComment(serviceNode));
    }
    // The service method's text follows the sheet method's closing brace, so the single returned
    // text holds both methods.
    text += QStringLiteral("}\n\n") + serviceCode;
    return text;
}

// Appends statements that set data slots. Clearing targets take precedence: each one is set to ""
// and nothing else is written.
void QBTAndroidInteractionWriter::writeSendDataToSlot(const QBTInteractEventDescriptor& event, ActionState& action)
{
    if (event.hasDataClearingTargets()) {
        for (const ZWObjectPtr& slot : event.dataClearingTargets())
            action.code += m_exporter._writeSetValueCodeForDataSlotNamed(QBTProjectNodeName(slot), QStringLiteral("\"\""));
        return;
    }
    const QString slotName = event.targetDataSlotName();
    // A trial set statement with "" detects a slot that the exporter cannot write; in that case
    // the step writes nothing.
    if (m_exporter._writeSetValueCodeForDataSlotNamed(slotName, QStringLiteral("\"\"")).isEmpty())
        return; // a slot without a variable
    QString value;
    // The value is the element's own name, another element's collected value, a column of the
    // current sheet row, or, by default, the literal dataSlotValue.
    switch (event.dataSlotSourceFromElement()) {
    case QBTDataSlotValueSourceElementName:
        value = ZWFormat(QStringLiteral("\"%@\""), QBTJavaStringLiteralText(m_clip.name()));
        break;
    case QBTDataSlotValueSourceElementValue: {
        const QList<ZWObjectPtr> sources = event.dataCollectionSources();
        // Only the last collection source is used; an empty list, or a last source that is not a
        // clip, counts as having no source.
        auto source = sources.isEmpty() ? nullptr : std::dynamic_pointer_cast<QBTClipBaseElement>(sources.last());
        const QString sourceVarName = source ? m_exporter.varNameForWrittenClip(source.get()) : QString();
        const std::optional<QString> expression =
            source ? dataCollectionExpression(*source, m_exporter, sourceVarName) : std::nullopt;
        if (expression && !expression->isEmpty()) {
            ZWLog(QStringLiteral("... writing send data action for '%@', source: %@"), m_clip.name(), source.get());
            value = *expression;
        } else {
            // With no usable source the slot is still written, set to "", after a warning comment
            // in the generated code.
            action.code += ZWFormat(QStringLiteral("// Warning: data source element not set or doesn't provide data (%@)\n"),
                                    QBTCommentSafeString(source ? source->name() : QStringLiteral("(null)")));
            value = QStringLiteral("\"\"");
            ZWLog(QStringLiteral("** writing send data action for '%@': no suitable data collection source for 'contentsFromElement: %@"),
                  m_clip.name(), source.get());
        }
        break;
    }
    // Here dataSlotValue names the column to read, and the set statement is written inside the
    // block so that columnValue stays local to it.
    case QBTDataSlotValueSourceSheetColumn: {
        const QBTFragment* written = QBTFragmentBeingWritten(m_exporter).get();
        // Reading a column needs the screen's mDataSheet and mDataSheetRowIndex fields, so without
        // data-sheet methods only a warning comment is written.
        if (!written || !written->generatesDataSheetMethods()) {
            action.code += QStringLiteral("// CODEGEN WARNING: can't get data slot value from runtime linkage (no datasheet methods)\n");
            return;
        }
        // The current row's value of the column; "" when the sheet, the row or the column is missing.
        action.code += ZWFormat(QStringLiteral("{\n    String columnValue = \"\";\n"
                                               "    if (mDataSheet != null && mDataSheetRowIndex >= 0 && mDataSheetRowIndex < mDataSheet.getRows().size()) {\n"
                                               "        HashMap<String, Object> cell = mDataSheet.getRows().get(mDataSheetRowIndex).get(\"%@\");\n"
                                               "        if (cell != null && cell.get(\"value\") != null) {\n"
                                               "            columnValue = cell.get(\"value\").toString();\n        }\n    }\n%@}\n"),
                                QBTJavaStringLiteralText(event.dataSlotValue()),
                                VivuIndentedString(m_exporter._writeSetValueCodeForDataSlotNamed(slotName, QStringLiteral("columnValue")), 4));
        return;
    }
    default:
        // By default the slot gets dataSlotValue as a quoted Java string.
        value = ZWFormat(QStringLiteral("\"%@\""), QBTJavaStringLiteralText(event.dataSlotValue()));
        break;
    }
    action.code += m_exporter._writeSetValueCodeForDataSlotNamed(slotName, value);
}
