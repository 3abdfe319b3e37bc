/*
 * Gives every screen its default export answers: the iOS and Android targets and 0x2000 are
 * accepted, the class hooks refuse with a log line, and the code hooks answer nothing. It also
 * picks the elements an ordinary screen writes and writes the code for the screen's own actions on
 * both platforms. Both action hooks resolve the step's target through targetedAction and branch on
 * its identifier. The refresh code comes from refreshDataSheetCode, and the clearing code comes
 * from dataClearingCode, which walks the screen's data-source elements and filters them with
 * clipIsClearedInExport. Kind writers derive from this class and override the hooks; the gate
 * screen's writer first asks its base before writing its own actions.
 */
#include "QBTFragmentExport.h"

#include "QBTAndroidElementExportHooks.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainerTraits.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTFragment.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTIOSExporterServices.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTScreenElements.h"
#include "QBTScreenExportSupport.h"
#include "ZWLog.h"

namespace {

// Chooses between the Objective-C and the Java form of the refresh statement in
// refreshDataSheetCode.
enum class ActionPlatform { IOS, Android };

// The action the step targets, or none (logged) when its target is no published action.
std::shared_ptr<QBTCustomInteractEventAction> targetedAction(const QBTInteractEventDescriptor& event,
                                                             const QString& method)
{
    // The failure is logged with the caller's method name. The null result leaves the caller with
    // an empty identifier, which matches none of its branches, so no code is written.
    const ZWObjectPtr target = event.targetInProject();
    auto action = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(target);
    if (!action)
        ZWLog(QStringLiteral("** %s: invalid action: %@"), method, target);
    return action;
}

// What "%@" of the step's argument gives: an object's description or the text.
QString argumentDescription(const QBTInteractEventDescriptor& event)
{
    // Only an argument that holds a non-null object gives that object's description; any other
    // argument, including a null object pointer, falls through to argument.toString().
    const QVariant argument = event.argumentObject();
    if (argument.canConvert<ZWObjectPtr>()) {
        if (const ZWObjectPtr object = argument.value<ZWObjectPtr>())
            return object->description();
    }
    return argument.toString();
}

// Answers an empty but non-null string when the argument is not a data sheet or the sheet has no
// web service, so the action hooks still return a non-null result. Otherwise the load method is
// "loadData_" followed by the sanitized service name, and it is called with a query and the
// sheet's variable.
QString refreshDataSheetCode(const QBTInteractEventDescriptor& event, QBTAppExporter* exporter, ActionPlatform platform)
{
    const QVariant argument = event.argumentObject();
    // The canConvert check comes before the cast, so a plain text argument gives a null sheet
    // instead of a failed conversion.
    const auto sheet = argument.canConvert<ZWObjectPtr>()
                           ? std::dynamic_pointer_cast<QBTDataSheetNode>(argument.value<ZWObjectPtr>())
                           : nullptr;
    const QBTProjectNodePtr service = sheet ? sheet->webServiceNode() : nullptr;
    if (!service)
        return QString(QLatin1String(""));

    const QString loadMethod = ZWFormat(QStringLiteral("loadData_%@"), QBTAppExporter::sanitizeNameForSourceCode(service->name()));
    const QString sheetVar = exporter->_varNameForDataSheetNamed(sheet->name());
    const QString appDelegate = ZWFormat(QStringLiteral("%@AppDelegate"), QBTIOSClassPrefixOfExporter(exporter));
    // A content slot is used only while the sheet is set to update from one; otherwise the query
    // is the sheet's web-service path.
    const QBTDataSlotNodePtr slot = sheet->updatesContentFromDataSlot() ? sheet->contentUpdateSourceDataSlot() : nullptr;
    QString query;
    if (slot) {
        const QString slotVar = exporter->_varNameForDataSlotNamed(slot->name());
        // On iOS the slot is read as a property of the app delegate cast to "<prefix>AppDelegate
        // *"; on Android it is read as a static field of AppData.
        query = platform == ActionPlatform::IOS
                    ? ZWFormat(QStringLiteral("((%@ *)UIApplication.sharedApplication.delegate).%@"), appDelegate, slotVar)
                    : ZWFormat(QStringLiteral("AppData.%@"), slotVar);
    } else {
        // The path is a literal like every other text of the generated code.
        const QString path = QBTAppExporter::escapeStringForSourceCode(sheet->webServicePath());
        // iOS needs the "@" prefix for an NSString literal; Java takes the bare quoted path.
        query = ZWFormat(platform == ActionPlatform::IOS ? QStringLiteral("@\"%@\"") : QStringLiteral("\"%@\""), path);
    }
    // The iOS statement sends "<loadMethod>:<query> intoDataSheet:" to the delegate and passes the
    // delegate's sheet property. The Android statement at the end calls
    // AppData.<loadMethod>(<query>, AppData.<sheetVar>).
    if (platform == ActionPlatform::IOS)
        return ZWFormat(QStringLiteral("// Refresh data sheet\n[(%@ *)UIApplication.sharedApplication.delegate %@:%@ "
                                       "intoDataSheet:((%@ *)UIApplication.sharedApplication.delegate).%@];\n"),
                        appDelegate, loadMethod, query, appDelegate, sheetVar);
    return ZWFormat(QStringLiteral("// Refresh data sheet\nAppData.%@(%@, AppData.%@);\n"), loadMethod, query, sheetVar);
}

} // namespace

// Only a reference is kept, so the screen must outlive its writer.
QBTFragmentExport::QBTFragmentExport(QBTFragment& screen) : m_screen(screen) {}

QBTFragmentExport::~QBTFragmentExport() = default;

bool QBTFragmentExport::canExportToTarget(qint64 target, QBTAppExporter*) const
{
    // Answers YES only for these three targets and NO for every other value.
    return target == kQBTExportTargetIOS || target == kQBTExportTargetAndroid || target == 0x2000;
}

bool QBTFragmentExport::validateSettingsWithExporter(QBTAppExporter*, QStringList*)
{
    return true;
}

// The base writer cannot write a screen class: it logs and answers NO, and each kind's writer
// overrides this hook.
bool QBTFragmentExport::exportAsIOSClassNamed(const QString&, QBTAppExporter*, ZWError*)
{
    ZWLog(QStringLiteral("** %s, %@: invalid abstract invocation"), QBT_EXPORT_METHOD_NAME, m_screen.description());
    return false;
}

bool QBTFragmentExport::exportAsAndroidClassNamed(const QString&, QBTAppExporter*, ZWError*)
{
    ZWLog(QStringLiteral("** %s, %@: invalid abstract invocation"), QBT_EXPORT_METHOD_NAME, m_screen.description());
    return false;
}

// This hook and the three code hooks below answer a null string, which means no extra code; the
// gate writer overrides three of them.
QString QBTFragmentExport::customInitForIOSViewWithVarName(const QString&, QBTAppExporter*)
{
    return QString();
}

QString QBTFragmentExport::writeIOSViewDidAppearCodeWithExporter(QBTAppExporter*)
{
    return QString();
}

QString QBTFragmentExport::writeAndroidOnStartCodeWithExporter(QBTAppExporter*)
{
    return QString();
}

QString QBTFragmentExport::writeAndroidAdditionalMethodsCodeWithExporter(QBTAppExporter*)
{
    return QString();
}

// The result keeps the display order of the containers. Null containers and containers the user
// hid are skipped, and so are containers without an element; each remaining element is kept only
// when its own export writer says it should be exported.
QList<QBTClipBaseElementPtr> QBTFragmentExport::clipsToExportWithExporter(QBTAppExporter* exporter) const
{
    QList<QBTClipBaseElementPtr> clips;
    for (const QBTClipContainerPtr& container : m_screen.displayOrderedClipContainers()) {
        if (!container || container->isHiddenByUser())
            continue;
        const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
        if (element && QBTElementExportWriter(*element, exporter)->shouldExportWithExporter(exporter))
            clips.append(element);
    }
    return clips;
}

QString QBTFragmentExport::writeIOSActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                                QBTAppExporter* exporter,
                                                                                QBTClipBaseElement*, QString* imports)
{
    // The code starts empty but non-null, so an unknown action, or a target that is no action,
    // returns "" rather than null.
    QString code(QLatin1String(""));
    const auto action = targetedAction(event, QBT_EXPORT_METHOD_NAME);
    const QString identifier = action ? action->identifier() : QString();
    if (identifier == QLatin1String("refreshDataSheet")) {
        code = refreshDataSheetCode(event, exporter, ActionPlatform::IOS);
    } else if (identifier.startsWith(QLatin1String("showAlertDialog"))) {
        const bool showCancel = !identifier.endsWith(QLatin1String("Simple"));
        const QString prefix = QBTIOSClassPrefixOfExporter(exporter);
        // The completion block runs the finished code when the button id is "ok" and the canceled
        // code for any other id, so the asynchronous action chain goes on either way. The message
        // is the escaped argument description.
        code = ZWFormat(QStringLiteral("// '%@' action\n[[[%@AlertView alloc] initWithMessage:@\"%@\" showCancel:%@ "
                                       "completion:^(NSString *buttonId) {\n    if ([buttonId isEqualToString:@\"ok\"]) "
                                       "{\n        %@    } else {\n        %@    }\n}] show];\n"),
                        action->name(), prefix, QBTAppExporter::escapeStringForSourceCode(argumentDescription(event)),
                        showCancel ? QStringLiteral("YES") : QStringLiteral("NO"),
                        QBTAppExporter::_writeAsyncInteractActionFinishedCode(),
                        QBTAppExporter::_writeAsyncInteractActionCanceledCode());
        // The imports are replaced, not appended, and only in the alert branch; the other branches
        // leave the caller's text alone.
        if (imports)
            *imports = ZWFormat(QStringLiteral("#import \"%@AlertView.h\"\n"), prefix);
        // The alert-view class the code refers to is written only through an exporter that offers
        // the iOS exporter services.
        if (auto* services = dynamic_cast<QBTIOSExporterServices*>(exporter))
            services->writeAlertViewUtilityClass();
    } else if (identifier == QLatin1String("deleteDataSheetEntry")) {
        // Uses the dataSheet and dataSheetRowIndex properties of the screen class being written;
        // the sheet's observers are told after the row is gone.
        code = ZWFormat(QStringLiteral("// '%@' action\n[self.dataSheet deleteRow:self.dataSheetRowIndex];\n"
                                       "[self.dataSheet notifyRowsModified];\n"),
                        action->name());
    } else if (identifier == QLatin1String("clearDataSourceClips")) {
        // The header line is always written. Each cleared element adds the statements of its iOS
        // data-clearing hook, and an element with no hook answers nullopt, so it adds nothing.
        code = ZWFormat(QStringLiteral("// '%@' action\n"), action->name())
            + dataClearingCode(exporter, [exporter](QBTClipBaseElement& element, const QString& varName) {
                   const auto hook = QBTExportWriterFor<QBTIOSDataClearingHook>(element, exporter);
                   return hook ? hook->dataClearingCodeForIOSControlWithExporter(exporter, varName) : std::nullopt;
               });
    }
    return code;
}

QString QBTFragmentExport::writeAndroidActionMethodForFragmentSpecificInteractEvent(
    const QBTInteractEventDescriptor& event, QBTAppExporter* exporter, QBTClipBaseElement*)
{
    // Same branch order and identifiers as the iOS hook, with Java text; this hook has no imports
    // to report.
    QString code(QLatin1String(""));
    const auto action = targetedAction(event, QBT_EXPORT_METHOD_NAME);
    const QString identifier = action ? action->identifier() : QString();
    if (identifier == QLatin1String("refreshDataSheet")) {
        code = refreshDataSheetCode(event, exporter, ActionPlatform::Android);
    } else if (identifier.startsWith(QLatin1String("showAlertDialog"))) {
        // The listener's parameter is written in full, so the code compiles whatever the class imports.
        code = ZWFormat(QStringLiteral("// '%@' action\nnew android.app.AlertDialog.Builder(getActivity())\n"
                                       ".setMessage(\"%@\")\n.setPositiveButton(\"Ok\", new "
                                       "android.content.DialogInterface.OnClickListener() {\n    public void "
                                       "onClick(android.content.DialogInterface dialog, int which) {\n        %@    }\n})\n"),
                        action->name(), QBTAppExporter::escapeStringForSourceCode(argumentDescription(event)),
                        QBTAppExporter::_writeAsyncInteractActionFinishedCode());
        // The negative button is added only for the non-Simple variant, so "showAlertDialogSimple"
        // gets an Ok button alone.
        if (!identifier.endsWith(QLatin1String("Simple")))
            code += ZWFormat(QStringLiteral(".setNegativeButton(\"Cancel\", new android.content.DialogInterface."
                                            "OnClickListener() {\n    public void onClick(android.content.DialogInterface "
                                            "dialog, int which) {\n        %@    }\n})\n"),
                             QBTAppExporter::_writeAsyncInteractActionCanceledCode());
        // Ends the builder chain that starts with "new android.app.AlertDialog.Builder", so the
        // dialog is built and shown in one statement.
        code += QStringLiteral(".show();\n");
    } else if (identifier == QLatin1String("deleteDataSheetEntry")) {
        // The null check lets the statement run on a screen whose data sheet was never set.
        code = ZWFormat(QStringLiteral("// '%@' action\nif (mDataSheet != null) {\n    mDataSheet.deleteRow(mDataSheetRowIndex);\n"
                                       "    mDataSheet.notifyRowsModified();\n}\n"),
                        action->name());
    } else if (identifier == QLatin1String("clearDataSourceClips")) {
        // Uses the Android data-clearing hook of each element; the rest works as the iOS branch
        // does.
        code = ZWFormat(QStringLiteral("// '%@' action\n"), action->name())
            + dataClearingCode(exporter, [exporter](QBTClipBaseElement& element, const QString& varName) {
                   const auto hook = QBTExportWriterFor<QBTAndroidDataClearingHook>(element, exporter);
                   return hook ? hook->dataClearingCodeForAndroidWidgetWithExporter(exporter, varName) : std::nullopt;
               });
    }
    return code;
}

// The statements follow the order of allDataSourceClips. Elements that are not cleared are
// skipped, and when nothing is cleared the result is a null string, which the callers append to
// their header line.
QString QBTFragmentExport::dataClearingCode(
    QBTAppExporter* exporter, const std::function<std::optional<QString>(QBTClipBaseElement&, const QString&)>& clearing) const
{
    QString code;
    for (const QBTClipBaseElementPtr& element : m_screen.allDataSourceClips()) {
        if (!clipIsClearedInExport(*element))
            continue;
        // The variable name passed in is the one the exporter gave the element when it wrote the
        // class, so the statements refer to the generated field.
        if (const std::optional<QString> statements = clearing(*element, exporter->varNameForWrittenClip(element.get())))
            code += *statements;
    }
    return code;
}

// A shown element is always cleared. A hidden one is cleared only when its container offers
// QBTClipContainerTraits and reports exportsAsInvisible; any other container gives NO.
bool QBTFragmentExport::clipIsClearedInExport(const QBTClipBaseElement& element)
{
    if (!element.isHidden())
        return true;
    const ZWObjectPtr container = element.clipContainer();
    const auto* traits = dynamic_cast<const QBTClipContainerTraits*>(container.get());
    return traits && traits->exportsAsInvisible();
}
