/*
 * Turns an element's interaction sequences into Java for an Android fragment.
 * writeTouchInteractionListeners wraps the tap sequence's action code in a click listener;
 * writeActionCode walks a sequence, hands each event to one of the write helpers through a
 * per-event ActionState, and joins the results either as plain statements or as steps of an
 * ActionSequencer. Helper methods collected in the MethodState are written into the fragment being
 * exported after the sequence is done. Android-only lookups go through the exporter's
 * QBTAndroidInteractionExporterServices side, which may be absent.
 */
#include "QBTAndroidInteractionWriter.h"

#include "QBTAndroidInteractionWriterPrivate.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTFragment.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionNeighbours.h"
#include "QBTMenuFragment.h"
#include "QBTSwitchNode.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

// The exporter may not implement the Android services; every caller checks for null and then falls
// back or reports the target as unresolved.
QBTAndroidInteractionExporterServices* androidServices(QBTAppExporter& exporter)
{
    return dynamic_cast<QBTAndroidInteractionExporterServices*>(&exporter);
}

// One step of the sequencer: its statements, and whether the sequencer waits for it to finish.
QString sequencerAction(const QString& body, bool waits)
{
    // The generated execute() returns "false" for a waiting step and "true" otherwise, so an async
    // step's code must itself call the resume or cancel statement that writeActionCode puts in
    // place of its markers.
    return ZWFormat(QStringLiteral("        new ActionSequencer.Action() {\n            @Override\n            public boolean execute() {\n"
                                   "%@                return %@;\n            }\n        },\n"),
                    body, waits ? QStringLiteral("false") : QStringLiteral("true"));
}

} // namespace

// Both are kept by reference, so the clip and the exporter must outlive the writer.
QBTAndroidInteractionWriter::QBTAndroidInteractionWriter(QBTClipBaseElement& clip, QBTAppExporter& exporter)
    : m_clip(clip), m_exporter(exporter)
{
}

QString QBTAndroidInteractionWriter::uniqueName() const
{
    // Used to name the helper methods of this clip's actions inside the fragment
    // ("Fragment::name::action").
    return QBTUniqueCodeNameForClip(m_clip, m_exporter);
}

// --- touch

bool QBTAndroidInteractionWriter::writeTouchInteractionListeners(QString* listeners, const QString& varName,
                                                                 const QString& fragmentVarName)
{
    // No interactions at all: false and `listeners` is left untouched. Interactions other than tap
    // still give true, with an empty text.
    if (m_clip.enabledInteractions() == 0)
        return false;
    QString text;
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        const QBTInteractEventSequencePtr sequence = m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap);
        QString code = QBTElementExportWriter(m_clip, &m_exporter)
                           ->writeAndroidActionMethodForInteractEvents(sequence, &m_exporter, varName, fragmentVarName);
        // A failed sequence still gets a listener, holding only an error comment, so the generated
        // file stays compilable and the failure shows in the output.
        if (code.isNull())
            code = ZWFormat(QStringLiteral("// CODEGEN ERROR: the tap actions of '%@' could not be written\n"),
                            QBTCommentSafeString(m_clip.name()));
        text += ZWFormat(QStringLiteral("%@.setOnClickListener(new View.OnClickListener() {\n   public void onClick(final View view) {\n%@\n   }\n});\n"),
                         varName, VivuIndentedString(code, 8));
    }
    // `listeners` may be null when the caller only wants to know whether any interaction is
    // enabled.
    if (listeners)
        *listeners = text;
    return true;
}

// --- the action code

QString QBTAndroidInteractionWriter::writeActionCode(const QBTInteractEventSequence& sequence, const QString& varName)
{
    MethodState method;
    // Counted over all events, null ones included, so two events with one null still need the
    // sequencer.
    const bool several = sequence.interactEvents().size() > 1;
    bool anyAsync = false;

    for (const QBTInteractEventDescriptorPtr& eventPtr : sequence.interactEvents()) {
        ActionState action;
        // A null event keeps its place as an empty, non-async step.
        if (!eventPtr) {
            method.records.append(QBTInteractActionRecord());
            continue;
        }
        const QBTInteractEventDescriptor& event = *eventPtr;
        switch (event.eventAction()) {
        case QBTInteractEventActionGoBack:
            action.goBack = true;
            break;
        case QBTInteractEventActionGoToTarget:
            action.goToTarget = event.targetInProject();
            break;
        case QBTInteractEventActionSendData:
            writeSendData(event, sequence, method, action);
            break;
        case QBTInteractEventActionOpenURL:
            writeOpenURL(event, varName, action);
            break;
        case QBTInteractEventActionShowHide:
            writeShowHide(event, action);
            break;
        case QBTInteractEventActionScreenLevelAction:
            writeScreenAction(event, action);
            break;
        case QBTInteractEventActionElementAction:
            // An unresolved element action makes the method return a null string before any helper
            // methods reach the fragment.
            if (!writePublishedAction(event, action))
                return QString(); // the whole sequence is given up
            break;
        default:
            break; // nothing for Android; the empty record still counts
        }
        // Must run before the goBack check: writeGoTo turns an unresolvable target into goBack,
        // which then adds finish().
        if (action.goToTarget)
            writeGoTo(event, action);
        if (action.goBack)
            action.code += QStringLiteral("getActivity().finish();\n");

        // Async steps get resume/cancel calls at their markers; synchronous ones have the markers
        // removed, since they finish as soon as execute() returns.
        if (action.isAsync)
            action.code = QBTReplaceInteractActionMarkers(action.code, QStringLiteral("actionSequencer.resume();"),
                                                          QStringLiteral("actionSequencer.cancel();"));
        else
            action.code = QBTReplaceInteractActionMarkers(action.code, QString(), QString());
        anyAsync = anyAsync || action.isAsync;
        method.records.append(QBTInteractActionRecord{action.code, action.isAsync});
    }

    QString result;
    // Example: one non-async event gives its statements bare; two events, or one async event, give
    // a sequencer with one Action per record.
    if (!several && !anyAsync) {
        for (const QBTInteractActionRecord& record : method.records)
            result += record.code;
    } else {
        result = QStringLiteral("final ActionSequencer actionSequencer = new ActionSequencer();\n"
                                "actionSequencer.run(getActivity(), new ActionSequencer.Action []{\n");
        const QString progress = QBTProgressIndicatorVarName(m_exporter);
        // The progress step goes first so the indicator is visible while async steps run; its
        // finish action hides it again once the sequencer ends.
        if (anyAsync && !progress.isEmpty()) {
            const bool blocks = QBTProgressIndicatorBlocksUserInput(m_exporter);
            // The indentation (16, and 24 for the dismiss line) matches the position inside the
            // generated Action and FinishAction bodies.
            const QString block =
                blocks ? VivuIndentedString(QStringLiteral("// Hide soft keyboard, overlay dialog has problems with it\ntry {\n"
                                                           "    ((android.view.inputmethod.InputMethodManager) getActivity().getSystemService(Activity.INPUT_METHOD_SERVICE)).hideSoftInputFromWindow(getActivity().getCurrentFocus().getWindowToken(), 0);\n"
                                                           "}\ncatch (Exception e) {}\n// Block any input.\n"
                                                           "final Dialog overlayDialog = new Dialog(getActivity(), android.R.style.Theme_Panel);\n"
                                                           "overlayDialog.setCancelable(false);\noverlayDialog.show();\n"),
                                            16)
                       : QString();
            const QString unblock = blocks ? VivuIndentedString(QStringLiteral("overlayDialog.dismiss();\n"), 24) : QString();
            result += ZWFormat(QStringLiteral("        new ActionSequencer.Action() {\n            @Override\n            public boolean execute() {\n"
                                              "                %@.setVisibility(View.VISIBLE);\n%@"
                                              "                actionSequencer.addFinishAction(new ActionSequencer.FinishAction() {\n"
                                              "                    @Override\n                    public void execute() {\n"
                                              "                        %@.setVisibility(View.INVISIBLE);\n%@                    }\n"
                                              "                });\n                return true;\n            }\n        },\n"),
                               progress, block, progress, unblock);
        }
        for (const QBTInteractActionRecord& record : method.records)
            result += sequencerAction(VivuIndentedString(record.code, 16), record.isAsync);
        result += QStringLiteral("});\n");
        // The generated code uses the ActionSequencer utility class, so the exporter is told to
        // include it; without services the dependency is not recorded.
        if (auto* services = androidServices(m_exporter))
            services->addAndroidUtilClassDependency(QStringLiteral("ActionSequencer"));
    }

    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(m_exporter);
    // Helper methods gathered by writeSendData are only written when a fragment is being exported;
    // empty imports are passed as a null string.
    if (fragment)
        m_exporter.writeMethods(&method.methods, method.imports.isEmpty() ? QString() : method.imports, QString(),
                                ZWFormat(QStringLiteral("%@::%@::action"), fragment->name(), uniqueName()),
                                fragment.get());
    return result;
}

void QBTAndroidInteractionWriter::writeGoTo(const QBTInteractEventDescriptor& event, ActionState& action)
{
    const ZWObjectPtr target = action.goToTarget;
    auto* services = androidServices(m_exporter);
    const auto* switchNode = dynamic_cast<const QBTSwitchNode*>(target.get());
    // A switch has no activity of its own: the app picks the screen by the switch's data slot.
    const QString activity = services && !switchNode ? services->activityClassNameForFragment(target.get()) : QString();
    // Unresolved target: a warning is recorded and goBack is set, so the step closes the current
    // activity instead of starting one.
    if (!services || (!switchNode && activity.isEmpty())) {
        const QString message =
            ZWFormat(QStringLiteral("** writing clip '%@': no class for interact target %@"), m_clip.name(), target.get());
        ZWLog(QStringLiteral("%@"), message);
        m_exporter.warnings().append(message);
        action.goBack = true;
        return;
    }
    if (switchNode) {
        const QBTDataSlotNodePtr slot = switchNode->dataSlot();
        const QString slotVar = slot ? m_exporter._varNameForDataSlotNamed(slot->name()) : QString();
        // A switch without a usable data slot gets only an error comment and no navigation, and
        // goBack stays as it was.
        if (slotVar.isEmpty()) {
            const QString message = ZWFormat(QStringLiteral("** writing clip '%@': the switch %@ has no data slot to choose by"),
                                             m_clip.name(), target.get());
            ZWLog(QStringLiteral("%@"), message);
            m_exporter.warnings().append(message);
            action.code += ZWFormat(QStringLiteral("// CODEGEN ERROR: the switch '%@' has no data slot to choose the screen by\n"),
                                    QBTInteractTargetNameForComment(target));
            return;
        }
        // The screen is picked at run time from the slot's current value; a value with no activity
        // throws in the app.
        action.code += ZWFormat(QStringLiteral("Class cls = AppData.activityClassByScreenName(AppData.%@);\nif (cls == null) {\n"
                                               "    throw new RuntimeException(\"Unable to determine Go to target\");\n}\n"
                                               "Intent intent = new Intent(getActivity(), cls);\n"),
                                slotVar);
    } else {
        action.code += ZWFormat(QStringLiteral("Intent intent = new Intent(getActivity(), %@.class);\n"), activity);
    }
    // Replace clears the activities above the target, Push brings an existing one to the front;
    // other operations add no flag.
    if (event.screenStackOperation() == QBTScreenStackOperationReplace)
        action.code += QStringLiteral("intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);\n");
    else if (event.screenStackOperation() == QBTScreenStackOperationPush)
        action.code += QStringLiteral("intent.addFlags(Intent.FLAG_ACTIVITY_REORDER_TO_FRONT);\n");
    const std::shared_ptr<QBTFragment> written = QBTFragmentBeingWritten(m_exporter);
    // Stencils and fragments with data-sheet methods pass their sheet name and row on, and only
    // when a sheet is actually set at run time.
    if (written && (QBTFragmentIsStencil(written.get()) || written->generatesDataSheetMethods()))
        action.code += QStringLiteral("if (mDataSheet != null) {\n    intent.putExtra(\"dataSheetName\", mDataSheet.getName());\n"
                                      "    intent.putExtra(\"dataSheetRowIndex\", mDataSheetRowIndex);\n}\n");
    const auto* menu = dynamic_cast<const QBTMenuFragment*>(target.get());
    const QVariant tabIndex = event.subtargetInfo().value(kQBTInteractEventSubtarget_TabIndex);
    // The stored tab index is one-based and the extra zero-based: a stored 3 becomes
    // putExtra("tabIndex", 2). It applies only to tab-bar menus.
    if (menu && menu->menuFormat() == QBTMenuFormatTabBar && tabIndex.isValid())
        action.code += ZWFormat(QStringLiteral("intent.putExtra(\"tabIndex\", %ld);"), tabIndex.toLongLong() - 1);
    action.code += QStringLiteral("getActivity().startActivity(intent);\n");
}

void QBTAndroidInteractionWriter::writeOpenURL(const QBTInteractEventDescriptor& event, const QString& varName,
                                               ActionState& action)
{
    auto* services = androidServices(m_exporter);
    // The "getActivity()." prefix is used when services report that the topmost object being
    // exported is an Android view.
    const QString prefix = services && services->topmostExportingProjectObjectIsAndroidView()
                               ? QStringLiteral("getActivity().")
                               : QString();
    // A bound column reads the URL at run time from the "<varName>_dataSheetValue" local and only
    // logs when it is null or empty; otherwise the target id is written as an escaped Java string
    // literal.
    if (!event.dataSourceColumnName().isEmpty())
        action.code += ZWFormat(QStringLiteral("String urlStr = %@_dataSheetValue;\nif (urlStr == null || urlStr.length() < 1) {\n"
                                               "    Log.e(\"\", \"no URL, can't proceed\");\n} else {\n"
                                               "    Intent browserIntent = new Intent(Intent.ACTION_VIEW, Uri.parse(urlStr));\n"
                                               "    %@startActivity(browserIntent);\n}\n"),
                                varName, prefix);
    else
        action.code += ZWFormat(QStringLiteral("Intent browserIntent = new Intent(Intent.ACTION_VIEW, Uri.parse(\"%@\"));\n%@startActivity(browserIntent);\n"),
                                QBTJavaStringLiteralText(event.externalTargetId()), prefix);
}

// --- show or hide

void QBTAndroidInteractionWriter::writeShowHide(const QBTInteractEventDescriptor& event, ActionState& action)
{
    const ZWObjectPtr target = event.targetInProject();
    bool ownContainer = false;
    // QBTShownOrHiddenClip resolves the element to show or hide and reports whether it lies in
    // this clip's own container.
    const QBTClipBaseElementPtr last = QBTShownOrHiddenClip(m_clip, target, &ownContainer);
    if (ownContainer) {
        const QString lastVarName = last ? m_exporter.varNameForWrittenClip(last.get()) : QString();
        // An element without a written variable is only logged; the step gets no code.
        if (lastVarName.isEmpty()) {
            ZWLog(QStringLiteral("** writing clip '%@': no class for interact target %@ (%@)"), m_clip.name(),
                  target.get(), last.get());
            return;
        }
        QString value;
        switch (event.changeLayoutMode()) {
        case QBTChangeLayoutModeHide:
            value = QStringLiteral("View.INVISIBLE");
            break;
        case QBTChangeLayoutModeShow:
            value = QStringLiteral("View.VISIBLE");
            break;
        // Any other mode toggles, reading the view's visibility at run time.
        default:
            value = ZWFormat(QStringLiteral("%@.getVisibility() == View.VISIBLE ? View.INVISIBLE : View.VISIBLE"),
                             lastVarName);
            break;
        }
        action.code += ZWFormat(QStringLiteral("// Reveal or hide element '%@'\n%@.setVisibility(%@);\n"),
                                QBTCommentSafeString(last->name()), lastVarName, value);
        return;
    }
    // A menu-fragment target opens its drawer whatever the layout mode; the view id is "drawer_"
    // plus the cleaned, lower-cased fragment name.
    if (auto drawer = std::dynamic_pointer_cast<QBTMenuFragment>(target)) {
        if (m_exporter.classNameForWrittenFragment(drawer.get()).isEmpty()) {
            ZWLog(QStringLiteral("** %s: invalid target for 'changeLayout', no class: %@"), ZW_METHOD_NAME, target.get());
            action.code += ZWFormat(QStringLiteral("// ERROR: no class exported for action's target: %@\n"),
                                    QBTInteractTargetNameForComment(target));
            return;
        }
        action.code += ZWFormat(QStringLiteral("Activity activity = getActivity();\nView drawer = activity.findViewById(R.id.drawer_%@);\n"
                                               "((android.support.v4.widget.DrawerLayout) activity.findViewById(R.id.drawer_layout)).openDrawer(drawer);\n"),
                                QBTCleanStringForID(drawer->name(), QStringLiteral("_")).toLower());
        return;
    }
    // Neither an element of this container nor a menu: an error comment is written and logged.
    ZWLog(QStringLiteral("** %s: invalid target for 'changeLayout': %@"), ZW_METHOD_NAME, target.get());
    action.code += ZWFormat(QStringLiteral("// ERROR: invalid target for this action: %@\n"), QBTInteractTargetNameForComment(target));
}

// --- published actions

bool QBTAndroidInteractionWriter::writePublishedAction(const QBTInteractEventDescriptor& event, ActionState& action)
{
    const auto target = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event.targetInProject());
    // A target that is not a published action writes nothing and is not a failure.
    if (!target)
        return true;
    const auto owner = std::dynamic_pointer_cast<QBTClipBaseElement>(target->owner());
    const QString ownerVarName = owner ? m_exporter.varNameForWrittenClip(owner.get()) : QString();
    // Unlike other failures, a published action whose owner has no written variable aborts the
    // whole sequence through the false result.
    if (ownerVarName.isEmpty()) {
        ZWLog(QStringLiteral("** writing clip '%@': no class for interact target %@, owner %@"), m_clip.name(),
              target.get(), target->owner().get());
        return false;
    }
    action.code += ZWFormat(QStringLiteral("// Perform action '%@' on element '%@'\n"), QBTCommentSafeString(target->name()),
                            QBTCommentSafeString(owner->name()));
    const QString code = QBTElementExportWriter(*owner, &m_exporter)
                             ->writeAndroidActionMethodForPublishedCustomInteractEventAction(
                                 target, event.argumentObject(), &m_exporter, ownerVarName);
    // A null result is only logged; the leading comment has already been added, so the step keeps
    // it without code.
    if (code.isNull())
        ZWLog(QStringLiteral("** writing clip '%@': could not get code for '%@' published from %@"), m_clip.name(),
              target->name(), ownerVarName);
    else
        action.code += code;
    // Sequencing follows the current definition of the published action, not the target object
    // held by the event.
    action.isAsync = QBTCurrentDefinitionOfPublishedAction(target)->isAsync();
    return true;
}

void QBTAndroidInteractionWriter::writeScreenAction(const QBTInteractEventDescriptor& event, ActionState& action)
{
    const auto target = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event.targetInProject());
    const ZWObjectPtr owner = target ? target->owner() : nullptr;
    // The code comes from the owner's fragment-action writer; with no target, owner or writer the
    // code is null and only logged, and the sequence continues.
    const auto writer = (owner ? QBTExportWriterFor<QBTAndroidFragmentActionWriting>(*owner, &m_exporter) : nullptr);
    const QString code =
        writer ? writer->writeAndroidActionMethodForFragmentSpecificInteractEvent(event, &m_exporter, &m_clip) : QString();
    if (code.isNull())
        ZWLog(QStringLiteral("** writing clip '%@': could not get code for fragment-specific action published from %@"),
              m_clip.name(), owner.get());
    else
        action.code += code;
    // Without a target the step stays synchronous.
    if (target)
        action.isAsync = target->isAsync();
}
