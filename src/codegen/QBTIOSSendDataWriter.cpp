// The send-data steps of QBTIOSInteractionWriter: sends to data sheets and web-service nodes with their
// send methods, and values written into data slots.
#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotValue.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTIOSInteractionWriterPrivate.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTInteractionNeighbours.h"
#include "QBTPlatformExporterNames.h"
#include "QBTProjectMapWebDataSender.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

// nullopt when the element's writer lacks the iOS data-collection hook. Otherwise it is the hook's
// expression for the control at self.<varName>, which may still be empty.
std::optional<QString> dataCollectionExpression(QBTClipBaseElement& clip, QBTAppExporter& exporter,
                                                const QString& varName)
{
    const auto hook = QBTExportWriterFor<QBTIOSDataCollectionHook>(clip, &exporter);
    if (!hook)
        return std::nullopt;
    return hook->dataCollectionExpressionForIOSControlWithExporter(&exporter, ZWFormat(QStringLiteral("self.%@"), varName));
}

} // namespace

void QBTIOSInteractionWriter::writeSendData(const QBTInteractEventDescriptor& event,
                                            const QBTInteractEventSequence& sequence, MethodState& method,
                                            ActionState& action)
{
    // Data-sheet and web-service targets share one path and data slots another; any other target
    // writes nothing.
    switch (event.sendDataTarget()) {
    case QBTSendDataTargetDataSheet:
    case QBTSendDataTargetWebService:
        writeSendDataToProjectTarget(event, sequence, method, action);
        break;
    case QBTSendDataTargetDataSlot:
        writeSendDataToSlot(event, action);
        break;
    default:
        break;
    }
}

void QBTIOSInteractionWriter::writeSendDataToProjectTarget(const QBTInteractEventDescriptor& event,
                                                           const QBTInteractEventSequence& sequence,
                                                           MethodState& method, ActionState& action)
{
    const ZWObjectPtr target = event.targetInProject();
    if (!target)
        return;
    // The target must have either a web data sender or an iOS data-action writer. Otherwise there
    // is a log line and no code.
    if (!(target ? QBTExportWriterFor<QBTProjectMapWebDataSender>(*target, &m_exporter) : nullptr)
        && !(target ? QBTExportWriterFor<QBTIOSDataActionWriting>(*target, &m_exporter) : nullptr)) {
        ZWLog(QStringLiteral("** %s: invalid target for 'sendData': %@"), ZW_METHOD_NAME, target.get());
        return;
    }
    // For example, element code name button1 sending to a node gives
    // sendData_button1_to_<sanitized node name>.
    const QString sendMethodName = ZWFormat(QStringLiteral("sendData_%@_to_%@"), uniqueName(),
                                            QBTAppExporter::sanitizeNameForSourceCode(QBTProjectNodeName(target)));

    QString clearing;
    // When clearing is requested, the generated main-queue block sets to nil the content-update
    // data slot of each source the send reads. Sources without a content hook, not updating from a
    // slot, or whose slot has no accessor are skipped.
    if (event.clearDynamicDataOnCollection()) {
        const bool leavesScreen = QBTSequenceLeavesScreen(sequence);
        clearing = QStringLiteral("\ndispatch_async(dispatch_get_main_queue(), ^{\n    // clear dynamic data\n");
        for (const QBTClipBaseElementPtr& source : QBTSendDataSourceClips(event, QBTOwnFragmentOfClip(m_clip))) {
            const auto contentSource =
                (source ? QBTExportWriterFor<QBTContentUpdateSourceHook>(*source, &m_exporter) : nullptr);
            if (!QBTSendDataReadsSource(*source) || !contentSource || !contentSource->updatesContentFromDataSlot())
                continue;
            const QString slotName = contentSource->contentUpdateSourceDataSlotName();
            const QString access = m_exporter._writeDataAccessForDataSlotNamed(slotName);
            if (access.isEmpty())
                continue;
            // When the sequence leaves the screen, the slot's variable name is also queued in
            // deferredDataSlotUpdates before the slot is cleared.
            if (leavesScreen)
                clearing += ZWFormat(QStringLiteral("    [self.deferredDataSlotUpdates addObject:@\"%@\"];\n"),
                                     QBTObjCStringLiteralText(m_exporter._varNameForDataSlotNamed(slotName)));
            clearing += ZWFormat(QStringLiteral("    %@ = nil;\n"), access);
        }
        clearing += QStringLiteral("});\n");
    }

    // Sends to a data sheet run the send method on a global queue, followed by the clearing block
    // and the exporter's async-finished code. They mark the action async so writeActionMethod can
    // sequence it. Web-service sends call the method directly and stay synchronous here.
    if (dynamic_cast<QBTDataSheetNode*>(target.get())) {
        action.code += ZWFormat(QStringLiteral("dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), ^{\n"
                                               "    [self %@];\n%@    \n    %@});\n"),
                                sendMethodName, clearing.isEmpty() ? QString() : VivuIndentedString(clearing, 4),
                                QBTAppExporter::_writeAsyncInteractActionFinishedCode());
        action.isAsync = true;
    } else {
        action.code += ZWFormat(QStringLiteral("[self %@];\n"), sendMethodName);
    }

    QString imports;
    QString privateProperties;
    const QString sendMethod = writeSendDataMethod(event, sendMethodName, &imports, &privateProperties);
    // A null send method is only logged, and the method map, imports and declarations are left
    // unchanged.
    if (sendMethod.isNull()) {
        ZWLog(QStringLiteral("could not write send data action for ios: %@"), m_clip.name());
        return;
    }
    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(m_exporter);
    // Keyed <screen>::<unique name>::sendToCloud::<method>, so repeated sends from one element to
    // one target register a single method.
    method.methods.setValue(sendMethod, ZWFormat(QStringLiteral("%@::%@::sendToCloud::%@"),
                                                 fragment ? fragment->name() : QString(), uniqueName(), sendMethodName));
    method.imports += imports;
    method.privateDecls += privateProperties;
}

// Builds the statements that fill the generated values dictionary: one per source the send reads,
// keyed by that source's value key. Lists and grids send their data sheet's rows as a JSON array.
// A source with no variable, or no usable expression, yields a CODEGEN ERROR comment instead.
QString QBTIOSInteractionWriter::collectDataLines(const QBTInteractEventDescriptor& event)
{
    QString lines;
    for (const QBTClipBaseElementPtr& source : QBTSendDataSourceClips(event, QBTOwnFragmentOfClip(m_clip))) {
        if (!QBTSendDataReadsSource(*source))
            continue;
        const QString sourceVarName = m_exporter.varNameForWrittenClip(source.get());
        const QString key = QBTObjCStringLiteralText(QBTSendDataValueKey(*source));
        if (sourceVarName.isEmpty()) {
            ZWLog(QStringLiteral("** could not collect data for clip '%@', does not have varname"), source->name());
            lines += ZWFormat(QStringLiteral("// CODEGEN ERROR: should collect data from '%@', but its ivar is not available\n"),
                              QBTCommentSafeString(source->name()));
        } else if (QBTClipIsListOrGrid(*source)) {
            lines += ZWFormat(QStringLiteral("{\n    %@DataSheet *sheet = self.%@DataSheet;\n    NSArray *jsonArr = sheet.JSONArrayFromRows;\n"
                                             "    if (jsonArr) {\n        [values setObject:jsonArr forKey:@\"%@\"];\n    }\n}\n"),
                              classPrefix(), sourceVarName, key);
        } else if (const std::optional<QString> expression = dataCollectionExpression(*source, m_exporter, sourceVarName);
                   expression && !expression->isEmpty()) {
            lines += ZWFormat(QStringLiteral("[values setObject:%@ forKey:@\"%@\"];\n"), *expression, key);
        } else {
            lines += ZWFormat(QStringLiteral("// CODEGEN ERROR: should collect data from '%@', but its datatype is unsupported\n"),
                              sourceVarName);
        }
    }
    // The trailing newline separates the collection code from whatever follows it.
    return lines + QStringLiteral("\n");
}

QString QBTIOSInteractionWriter::writeSendDataMethod(const QBTInteractEventDescriptor& event, const QString& methodName,
                                                     QString* imports, QString* privateProperties)
{
    const ZWObjectPtr target = event.targetInProject();
    const QString collection = collectDataLines(event);

    // Presents a new instance of the screen's class with a cross-dissolve after the send. A target
    // without a class gets a warning and no code; no target gives no code and no warning.
    const auto postSendCode = [&](const ZWObjectPtr& screen, bool leadingBreak) {
        const auto* node = dynamic_cast<const TBNNode*>(screen.get());
        const QString className = node ? m_exporter.classNameForFragment(node) : QString();
        if (screen && className.isEmpty())
            QBTWarnOfPostSendTargetWithoutClass(m_exporter, m_clip, screen);
        if (className.isEmpty())
            return QString();
        return ZWFormat(QStringLiteral("%@%@ *vc = [[%@ alloc] init];\nvc.modalTransitionStyle = %@;\n"
                                       "[self presentViewController:vc animated:YES completion:NULL];\n"),
                        leadingBreak ? QStringLiteral("\n") : QString(), className, className,
                        QStringLiteral("UIModalTransitionStyleCrossDissolve"));
    };
    // Only the success code starts with a newline; the sheet-only path strips it with mid(1) when
    // it inlines that code.
    const QString success = postSendCode(event.postActionTargetInProject_onSuccess(), true);
    const QString failure = postSendCode(event.postActionTargetInProject_onFailure(), false);
    ZWLog(QStringLiteral("%s: target in project is %@"), ZW_METHOD_NAME, target.get());

    const QString progressVarName = QBTProgressIndicatorVarName(m_exporter);
    // Disabling the UI ends editing and, when the screen has a progress indicator, starts it;
    // enabling only stops the indicator.
    QString disable = QStringLiteral("[self.view endEditing:YES];\n");
    QString enable;
    if (!progressVarName.isEmpty()) {
        disable += ZWFormat(QStringLiteral("[self.%@ startAnimating];\n"), progressVarName);
        enable = ZWFormat(QStringLiteral("[self.%@ stopAnimating];\n"), progressVarName);
    }
    // The instance id is the action's UUID in upper case, without braces.
    const QString instanceId = event.actionInstanceId().toString(QUuid::WithoutBraces).toUpper();

    auto* sheet = dynamic_cast<QBTDataSheetNode*>(target.get());
    // A target that is not a data sheet must have an iOS data-action writer, which writes the
    // whole send method from the request with every snippet indented by 4. Without one the result
    // is a null text, which the caller logs.
    if (!sheet) {
        const auto service = (target ? QBTExportWriterFor<QBTIOSDataActionWriting>(*target, &m_exporter) : nullptr);
        if (!service)
            return QString();
        QBTIOSDataActionRequest request;
        request.methodName = methodName;
        request.instanceId = instanceId;
        request.postSendSuccessCode = VivuIndentedString(success, 4);
        request.postSendFailedCode = VivuIndentedString(failure, 4);
        request.disableUICode = VivuIndentedString(disable, 4);
        request.enableUICode = VivuIndentedString(enable, 4);
        request.collectDataCode = VivuIndentedString(collection, 4);
        return service->writeIOSCodeForDataAction(request, &m_exporter, imports, privateProperties);
    }

    // A sheet's web-service path is passed as the request's servicePath option.
    QVariantMap options;
    if (!sheet->webServicePath().isEmpty())
        options.insert(QStringLiteral("servicePath"), sheet->webServicePath());
    QString serviceAnswer;
    const QString serviceMethodName =
        ZWFormat(QStringLiteral("sendDataToWebService_%@"), QBTAppExporter::sanitizeNameForSourceCode(sheet->name()));
    const ZWObjectPtr serviceNode = sheet->webServiceNode();
    // If the sheet's web-service node has a writer, a separate sendDataToWebService_<sheet> method
    // taking the values dictionary is written. Its collection code is empty because the values are
    // passed in.
    if (const auto service =
            (serviceNode ? QBTExportWriterFor<QBTIOSDataActionWriting>(*serviceNode, &m_exporter) : nullptr)) {
        QBTIOSDataActionRequest request;
        request.options = options;
        request.methodName = ZWFormat(QStringLiteral("%@:(NSDictionary *)values"), serviceMethodName);
        request.instanceId = instanceId;
        request.postSendSuccessCode = VivuIndentedString(success, 4);
        request.postSendFailedCode = VivuIndentedString(failure, 4);
        request.disableUICode = VivuIndentedString(disable, 4);
        request.enableUICode = VivuIndentedString(enable, 4);
        request.collectDataCode = QStringLiteral("");
        serviceAnswer = service->writeIOSCodeForDataAction(request, &m_exporter, imports, privateProperties);
    }

    const QBTFragment* written = QBTFragmentBeingWritten(m_exporter).get();
    const bool sheetMethods = written && written->generatesDataSheetMethods();
    QString text = ZWFormat(QStringLiteral("- (void)%@\n{\n%@"), methodName,
                            VivuIndentedString(QStringLiteral("// 'values' contains the data collected from the UI\n"
                                                              "NSMutableDictionary *values = [NSMutableDictionary dictionary];\n"),
                                               4));
    // Collection runs synchronously on the main queue, because it reads UI controls, and it
    // fetches the sheet from the app delegate.
    text += ZWFormat(QStringLiteral("    __block id dataSheet;\n    dispatch_sync(dispatch_get_main_queue(), ^{\n"
                                    "        dataSheet = [(id)[[UIApplication sharedApplication] delegate] %@];\n"),
                     m_exporter.varNameForDataSheet(sheet));
    text += VivuIndentedString(collection, 8) + QStringLiteral("    });\n\n");
    // When the written screen has data-sheet methods and is bound to this same sheet, its current
    // row is updated; otherwise a new row is saved.
    if (sheetMethods)
        text += QStringLiteral("    if (self.dataSheet == dataSheet) {\n        [self.dataSheet updateRow:self.dataSheetRowIndex withValues:values];\n"
                               "    } else {\n        [dataSheet saveRowWithValues:values];\n    }\n");
    else
        text += QStringLiteral("    [dataSheet saveRowWithValues:values];\n");
    // The notified index is the screen's own row when it is bound to this sheet, and 0 otherwise.
    text += ZWFormat(QStringLiteral("    \n    dispatch_async(dispatch_get_main_queue(), ^{\n        [dataSheet notifyRowModifiedAtIndex:%@0];\n"),
                     sheetMethods ? QStringLiteral("(self.dataSheet == dataSheet) ? self.dataSheetRowIndex : ") : QString());
    // Without a web service the stored row is the whole send, and it has succeeded.
    if (!sheet->webServiceNode() && !success.isEmpty())
        text += VivuIndentedString(success.mid(1), 8);
    text += QStringLiteral("    });\n");
    // The web-service call comes after the row is stored, and the service method's text is
    // appended after the send method.
    if (!serviceAnswer.isEmpty())
        text += ZWFormat(QStringLiteral("\n    [self %@:values];\n"), serviceMethodName);
    text += QStringLiteral("}\n\n");
    if (!serviceAnswer.isEmpty())
        text += serviceAnswer;
    return text;
}

void QBTIOSInteractionWriter::writeSendDataToSlot(const QBTInteractEventDescriptor& event, ActionState& action)
{
    // With clearing targets, each slot that has an accessor is set to an empty string. Nothing
    // else is written in that case, not even the sheet reloads below.
    if (event.hasDataClearingTargets()) {
        for (const ZWObjectPtr& slot : event.dataClearingTargets()) {
            const QString access = m_exporter._writeDataAccessForDataSlotNamed(QBTProjectNodeName(slot));
            if (!access.isEmpty())
                action.code += ZWFormat(QStringLiteral("%@ = @\"\";\n"), access);
        }
        return;
    }
    const QString access = m_exporter._writeDataAccessForDataSlotNamed(event.targetDataSlotName());
    // A target slot with no accessor gets a comment in the generated code instead of an
    // assignment.
    if (access.isEmpty()) {
        action.code += ZWFormat(QStringLiteral("// codegen: target not set for '%@'\n"), QBTCommentSafeString(m_clip.name()));
    } else {
        QString value;
        switch (event.dataSlotSourceFromElement()) {
        // The sheet-column code assigns the slot itself, so value stays null and the shared
        // assignment at the end is skipped.
        case QBTDataSlotValueSourceSheetColumn: {
            const QBTFragment* written = QBTFragmentBeingWritten(m_exporter).get();
            if (written && written->generatesDataSheetMethods())
                // The row index is checked first: the sheet may have fewer rows by the time the action runs.
                action.code += ZWFormat(QStringLiteral("if (_dataSheetRowIndex >= 0 && _dataSheetRowIndex < (NSInteger)[[_dataSheet rows] count]) {\n"
                                                       "    NSDictionary *rowDesc = [[_dataSheet rows] objectAtIndex:_dataSheetRowIndex];\n"
                                                       "    id val = rowDesc[@\"%@\"];\n    %@ = [val[@\"value\"] description];\n}\n"),
                                        QBTObjCStringLiteralText(event.dataSlotValue()), access);
            else
                action.code += QStringLiteral("// CODEGEN WARNING: can't get data slot value from runtime linkage (no datasheet methods)\n");
            break;
        }
        case QBTDataSlotValueSourceElementName:
            value = ZWFormat(QStringLiteral("@\"%@\""), QBTObjCStringLiteralText(m_clip.name()));
            break;
        // Only the last of the collection sources is used.
        case QBTDataSlotValueSourceElementValue: {
            const QList<ZWObjectPtr> sources = event.dataCollectionSources();
            auto source = sources.isEmpty() ? nullptr : std::dynamic_pointer_cast<QBTClipBaseElement>(sources.last());
            const QString sourceVarName = source ? m_exporter.varNameForWrittenClip(source.get()) : QString();
            const std::optional<QString> expression =
                source ? dataCollectionExpression(*source, m_exporter, sourceVarName) : std::nullopt;
            // Any expression, even an empty one, is cast to id. A missing source or hook falls
            // back to an empty string plus a warning comment.
            if (expression) {
                ZWLog(QStringLiteral("... writing send data action for '%@', source: %@"), m_clip.name(), source.get());
                value = ZWFormat(QStringLiteral("(id)%@"), *expression);
            } else {
                action.code += ZWFormat(QStringLiteral("// Warning: data source element not set or doesn't provide data (%@)\n"),
                                        QBTCommentSafeString(source ? source->name() : QStringLiteral("(null)")));
                value = QStringLiteral("@\"\"");
                ZWLog(QStringLiteral("** writing send data action for '%@': no suitable data collection source for 'contentsFromElement: %@"),
                      m_clip.name(), source.get());
            }
            break;
        }
        default: {
            const auto* slot = dynamic_cast<const QBTDataSlotValue*>(event.targetDataSlot().get());
            // For image slots, a value made only of spaces and tabs means no image and is written
            // as nil. For example, three spaces give nil for an image slot but a three-space
            // string literal for any other slot type.
            QString blank = event.dataSlotValue();
            blank.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
            if (slot && slot->slotType() == QBTDataSlotValue::kQBTDataSlotTypeImage && blank.isEmpty())
                value = QStringLiteral("nil");
            else
                value = ZWFormat(QStringLiteral("@\"%@\""), QBTObjCStringLiteralText(event.dataSlotValue()));
            break;
        }
        }
        if (!value.isNull())
            action.code += ZWFormat(QStringLiteral("%@ = %@;\n"), access, value);
    }

    // Each sheet reloaded by the target slot is emptied first, then reloaded through the app
    // delegate's loadData_<service node> method, with the slot's app-delegate property as the
    // service path.
    for (const std::shared_ptr<QBTDataSheetNode>& sheet : QBTDataSheetsReloadedByTargetSlot(event, m_clip)) {
        const QString appDelegate = ZWFormat(QStringLiteral("%@AppDelegate"), classPrefix());
        const QString sheetVar = m_exporter._varNameForDataSheetNamed(sheet->name());
        // A slot the export has no variable for loads without a service path, rather than naming nothing.
        const QString slotVar = m_exporter._varNameForDataSlotNamed(event.targetDataSlotName());
        const QString servicePath = slotVar.isEmpty() ? QStringLiteral("nil") : QStringLiteral("appDelegate.") + slotVar;
        action.code += ZWFormat(QStringLiteral("\n{\n    %@ *appDelegate = (%@ *)[UIApplication sharedApplication].delegate;\n"),
                                appDelegate, appDelegate);
        action.code += ZWFormat(QStringLiteral("    appDelegate.%@.rows = @[];  // Empty old data before load\n"
                                               "    [appDelegate %@:%@ intoDataSheet:appDelegate.%@];\n}\n\n"),
                                sheetVar,
                                ZWFormat(QStringLiteral("loadData_%@"),
                                         QBTAppExporter::sanitizeNameForSourceCode(QBTProjectNodeName(sheet->webServiceNode()))),
                                servicePath, sheetVar);
    }
}
