/*
 * Writes an element's React web interaction code: the tap handler and its JSX `onClick` attribute,
 * and the arrow-function method that runs a sequence's steps. `writeActionMethod` moves go-to
 * steps to the end and hands each step to a writer for its kind. That writer appends statements to
 * a per-step `ActionState`, while helper methods gather in a `MethodState` that the exporter
 * receives for the screen being written. A step whose target cannot be resolved is logged and
 * writes no code, except an unresolved go-to, which becomes a go-back.
 */
#include "QBTReactWebInteractionWriter.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotNode.h"
#include "QBTFragment.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTProjectMapWebDataSender.h"
#include "QBTReactWebInteractionWriterPrivate.h"
#include "QBTSwitchNode.h"
#include "QBTWebElementExportHooks.h"
#include "QBTWebExportServices.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

QBTReactWebInteractionWriter::QBTReactWebInteractionWriter(QBTClipBaseElement& clip, QBTAppExporter& exporter,
                                                           QBTWebExportServices& services)
    : m_clip(clip), m_exporter(exporter), m_services(services)
{
}

QString QBTReactWebInteractionWriter::uniqueName() const
{
    // Part of the key under which `writeActionMethod` hands its helper methods to the exporter, so
    // it must be stable for one element within an export.
    return QBTUniqueCodeNameForClip(m_clip, m_exporter);
}

// --- touch

bool QBTReactWebInteractionWriter::writeInteractionMethods(QString* methods, QString* jsxListenerInitializers,
                                                           const QString& varName)
{
    const quint64 enabled = m_clip.enabledInteractions();
    // False means the caller writes no interaction code. When other kinds are enabled but tap is
    // not, the method still answers true, with empty methods and attributes.
    if (enabled == 0 || enabled == QBTTouchInteractionElementSpecific)
        return false;
    QString methodsText;
    QString attributes;
    if (enabled & QBTTouchInteractionTap) {
        // For varName "button1" the method is "onClick_button1" and the attribute is
        // "onClick={this.onClick_button1} ", trailing space included so further attributes can
        // follow.
        const QString methodName = ZWFormat(QStringLiteral("onClick_%@"), varName);
        const QString method = QBTElementExportWriter(m_clip, &m_exporter)
                                   ->writeReactWebActionMethodForInteractEvents(
                                       m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap), methodName,
                                       &m_exporter, varName);
        // An empty method text adds no attribute, so the JSX never points at a method that was not
        // written.
        if (!method.isEmpty()) {
            methodsText += method + QStringLiteral("\n");
            attributes += ZWFormat(QStringLiteral("onClick={this.%@} "), methodName);
        }
    }
    // Both outputs are optional; a null pointer skips that output only.
    if (methods)
        *methods = methodsText;
    if (jsxListenerInitializers)
        *jsxListenerInitializers = attributes;
    return true;
}

// --- the action method

QString QBTReactWebInteractionWriter::writeActionMethod(const QBTInteractEventSequence& sequence,
                                                        const QString& methodName, const QString& varName)
{
    (void)varName; // the element is reached through its state variables, named by the element's writer
    // May be none; then the sequence's text is still returned, but its helper methods are not
    // handed to the exporter.
    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(m_exporter);
    MethodState method;
    QStringList codes;

    // Go-to actions leave the screen: they run after every other action, each group in its order.
    QList<QBTInteractEventDescriptorPtr> ordered;
    QList<QBTInteractEventDescriptorPtr> goTos;
    // Null entries are dropped. Example: [goTo A, show, goTo B, code] becomes [show, code, goTo A,
    // goTo B], so nothing is skipped by leaving the screen early.
    for (const QBTInteractEventDescriptorPtr& event : sequence.interactEvents()) {
        if (event && event->eventAction() == QBTInteractEventActionGoToTarget)
            goTos.append(event);
        else if (event)
            ordered.append(event);
    }
    ordered += goTos;

    for (const QBTInteractEventDescriptorPtr& eventPtr : ordered) {
        const QBTInteractEventDescriptor& event = *eventPtr;
        // A fresh state per step keeps one step's go-back or go-to flags from reaching the next
        // step.
        ActionState action;
        switch (event.eventAction()) {
        case QBTInteractEventActionGoBack:
            action.goBack = true;
            break;
        case QBTInteractEventActionGoToTarget:
            action.goToTarget = event.targetInProject();
            break;
        case QBTInteractEventActionSendData:
            // Only data sheet, web service and data slot targets write code; any other send target
            // leaves the step empty.
            if (event.sendDataTarget() == QBTSendDataTargetDataSheet || event.sendDataTarget() == QBTSendDataTargetWebService)
                writeSendDataToProjectTarget(event, method, action);
            else if (event.sendDataTarget() == QBTSendDataTargetDataSlot)
                writeSendDataToSlot(event, method, action);
            break;
        case QBTInteractEventActionShowHide:
            writeShowHide(event, action);
            break;
        case QBTInteractEventActionScreenLevelAction:
            writeScreenAction(event, action);
            break;
        case QBTInteractEventActionElementAction:
            writePublishedAction(event, action);
            break;
        case QBTInteractEventActionCode: {
            const QString code = event.argumentObject().toString();
            if (!code.isEmpty())
                action.code += code + QStringLiteral("\n");
            break;
        }
        default:
            break; // URLs and the reserved kind write nothing for the web
        }
        // `writeGoTo` may turn an unresolvable go-to into a go-back, so it must run before the
        // go-back check below.
        if (action.goToTarget)
            writeGoTo(event, method, action);
        if (action.goBack)
            action.code += QStringLiteral("// Go back in screen navigation history\nthis.props.appActions.goBack();\n");
        // Every step adds an entry, even an empty one, so each step gets its own line in the
        // method body.
        codes.append(action.code);
    }

    // For "onClick_button1" this yields "onClick_button1 = (ev) => {", a class-property arrow
    // function, so `this` is bound when it is passed as `onClick={this.onClick_button1}`.
    QString text = ZWFormat(QStringLiteral("%@ = (ev) => {\n"), methodName);
    for (const QString& code : codes)
        text += VivuIndentedString(code, 2) + QStringLiteral("\n");
    text += QStringLiteral("}\n");

    if (fragment)
        m_exporter.writeMethods(&method.methods, QString(), QString(),
                                ZWFormat(QStringLiteral("%@::%@::action"), fragment->name(), uniqueName()), fragment.get());
    return text;
}

void QBTReactWebInteractionWriter::writeGoTo(const QBTInteractEventDescriptor& event, MethodState& method,
                                             ActionState& action)
{
    const ZWObjectPtr target = action.goToTarget;
    const auto* switchNode = dynamic_cast<const QBTSwitchNode*>(target.get());
    // A switch has no component: the app picks the screen by the switch's data slot.
    if (!switchNode && m_services.classNameForFragment(dynamic_cast<const TBNNode*>(target.get())).isEmpty()) {
        const QString message =
            ZWFormat(QStringLiteral("** writing clip '%@': no class for interact target %@"), m_clip.name(), target.get());
        ZWLog(QStringLiteral("%@"), message);
        m_exporter.warnings().append(message);
        // The caller sees `goBack` set and writes a go-back in place of the transition.
        action.goBack = true;
        return;
    }
    QString options;
    // With the property linkage, the current props are spread into the transition options first.
    if (event.reactPropertiesLinkage())
        options = QStringLiteral("...this.props");
    const QString animationId = event.animationId();
    if (!animationId.isEmpty()) {
        // The default animation maps to "fadeIn". With direction "left" and linkage, the options
        // become ", { ...this.props, transitionId: 'fadeIn_left' }".
        const QString transitionId = animationId == kQBTAnimateAction_Default ? QStringLiteral("fadeIn") : animationId;
        const QString direction = event.animationProperties().value(kQBTAnimateActionPropertyKey_Direction).toString();
        options += ZWFormat(QStringLiteral("%@transitionId: '%@%@'"), options.isEmpty() ? QString() : QStringLiteral(", "),
                            QBTJavaScriptStringLiteralText(transitionId),
                            direction.isEmpty() ? QString()
                                                : ZWFormat(QStringLiteral("_%@"), QBTJavaScriptStringLiteralText(direction)));
    }
    if (!options.isEmpty())
        options = ZWFormat(QStringLiteral(", { %@ }"), options);

    if (switchNode) {
        const QBTDataSlotNodePtr slot = switchNode->dataSlot();
        action.code += ZWFormat(QStringLiteral("// Go to screen based on value in data slot '%@'\n"),
                                QBTCommentSafeString(slot ? slot->name() : QString()));
    } else {
        action.code += ZWFormat(QStringLiteral("// Go to screen '%@'\n"), QBTInteractTargetNameForComment(target));
    }
    ZWOrderedMap otherMethods;
    // The services answer the JavaScript expression naming the target. Any helper methods it needs
    // are copied into the sequence's methods by name, for the exporter to write with the screen.
    const QString expression = m_services.writeTransitionTargetCodeForProjectObject(target, &otherMethods, false, false);
    for (const QString& name : otherMethods.allKeys())
        method.methods.setValue(otherMethods.valueForKey(name), name);
    // For example: "this.props.appActions.goToScreen(expr, { transitionId: 'fadeIn' });". The
    // options part is empty when there is neither linkage nor animation.
    action.code += ZWFormat(QStringLiteral("this.props.appActions.goToScreen(%@%@);\n"), expression, options);
}

// --- show or hide

void QBTReactWebInteractionWriter::writeShowHide(const QBTInteractEventDescriptor& event, ActionState& action)
{
    const auto container = std::dynamic_pointer_cast<QBTClipContainer>(event.targetInProject());
    // Only a container target is handled; any other target writes nothing for this step.
    if (!container)
        return;
    const QBTClipBaseElementPtr shown = container->firstActualClip();
    const QString shownVarName = shown ? m_exporter.varNameForWrittenClip(shown.get()) : QString();
    // The shown element must have been written in this export; otherwise there is no state key to
    // set, and the step is logged and left empty.
    if (shownVarName.isEmpty()) {
        ZWLog(QStringLiteral("** %s: no varname for clip '%@', cc '%@' referenced in '%@'"), ZW_METHOD_NAME,
              shown ? shown->name() : QString(), container.get(), m_clip.name());
        return;
    }
    // For variable "label1" the key is "label1_visible". Hide sets false, show sets true, and any
    // other mode toggles with "!this.state.label1_visible".
    const QString state = ZWFormat(QStringLiteral("%@_visible"), shownVarName);
    QString value;
    switch (event.changeLayoutMode()) {
    case QBTChangeLayoutModeHide:
        value = QStringLiteral("false");
        break;
    case QBTChangeLayoutModeShow:
        value = QStringLiteral("true");
        break;
    default:
        value = ZWFormat(QStringLiteral("!this.state.%@"), state);
        break;
    }
    action.code += ZWFormat(QStringLiteral("this.setState({%@: %@});\n"), state, value);
}

// --- actions published by screens and elements

void QBTReactWebInteractionWriter::writeScreenAction(const QBTInteractEventDescriptor& event, ActionState& action)
{
    const auto target = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event.targetInProject());
    const ZWObjectPtr owner = target ? target->owner() : nullptr;
    const auto writer = owner ? QBTExportWriterFor<QBTReactWebFragmentActionWriting>(*owner, &m_exporter) : nullptr;
    const QString code = writer ? writer->writeReactWebJSForFragmentSpecificInteractEvent(event, &m_exporter, &m_clip)
                                : QString();
    // A missing target, owner or writer all end in a null text and a log line. A non-null empty
    // text is accepted and adds nothing.
    if (code.isNull())
        ZWLog(QStringLiteral("** writing clip '%@': could not get code for fragment-specific action published from %@"),
              m_clip.name(), owner.get());
    else
        action.code += code;
}

void QBTReactWebInteractionWriter::writePublishedAction(const QBTInteractEventDescriptor& event, ActionState& action)
{
    const auto target = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event.targetInProject());
    if (!target)
        return;
    // The owner must be an element whose variable was written in this export, because its code is
    // reached through "this._<variable>".
    const auto owner = std::dynamic_pointer_cast<QBTClipBaseElement>(target->owner());
    const QString ownerVarName = owner ? m_exporter.varNameForWrittenClip(owner.get()) : QString();
    if (ownerVarName.isEmpty()) {
        // Only this action is left out; the sequence's other actions are written.
        ZWLog(QStringLiteral("** writing clip '%@': no class for interact target %@, owner %@"), m_clip.name(),
              target.get(), target->owner().get());
        return;
    }
    action.code += ZWFormat(QStringLiteral("// Perform action '%@' on element '%@'\n"), QBTCommentSafeString(target->name()),
                            QBTCommentSafeString(owner->name()));
    // The sender passed on to the owner's writer. It is empty when the element is not held by a
    // `std::shared_ptr`, as `weak_from_this` then locks to null.
    const auto self = std::dynamic_pointer_cast<QBTClipBaseElement>(m_clip.weak_from_this().lock());
    const QString code = QBTElementExportWriter(*owner, &m_exporter)
                             ->writeReactWebActionMethodForPublishedCustomInteractEventAction(
                                 target, event.argumentObject(), self, &m_exporter,
                                 ZWFormat(QStringLiteral("this._%@"), ownerVarName));
    if (code.isNull())
        ZWLog(QStringLiteral("** writing clip '%@': could not get code for '%@' published from %@"), m_clip.name(),
              target->name(), ownerVarName);
    else
        action.code += code;
}
