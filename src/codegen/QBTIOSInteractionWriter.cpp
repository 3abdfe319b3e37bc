/*
 * Turns an element's interaction sequences into Objective-C text for the screen being written. A
 * writer is bound to one element and the exporter. writeActionMethod walks the sequence's events,
 * and a per-kind helper (go back, go to target, open URL, show/hide, screen or published action,
 * send data) fills one ActionState per event. Extra methods, imports and private declarations
 * gather in a shared MethodState, which goes to the exporter before the method text is returned. A
 * sequence of more than one action, or an asynchronous action on a screen with a progress
 * indicator, is wrapped in blocks run by an action sequencer class; otherwise the action texts are
 * concatenated. The touch helpers write the tap properties and handlers, and the statements that
 * wire a view to its tap method.
 */
#include "QBTIOSInteractionWriter.h"

#include "PlinthResourceDir.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTFragment.h"
#include "QBTIOSInteractionWriterPrivate.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTInteractionNeighbours.h"
#include "QBTMenuFragment.h"
#include "QBTPlatformExporterNames.h"
#include "VivuNumberFormatting.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <QFile>
#include <cmath>

namespace {

const QString kNewline = QStringLiteral("\n");

// Builds one touch method from the given signature. When `condition` holds, its body calls the tap
// target's tapAction through the method's implementation pointer, typed as a function of (id, SEL,
// id), and passes self as the sender.
QString touchHandler(const QString& header, const QString& condition)
{
    return ZWFormat(QStringLiteral("%@\n{\n    if (%@) {\n"
                                   "        void (*impFunc)(id, SEL, id) = (void *)[self.tapTarget methodForSelector:self.tapAction];\n"
                                   "        impFunc(self.tapTarget, self.tapAction, self);\n    }\n}\n\n"),
                    header, condition);
}

// Long-press methods are recognised only by this name suffix. writeActionMethod uses it to choose
// the gesture-recognizer signature and to add ::longPress to the coalescing id, so an element's
// tap and long-press methods register under different keys.
bool isLongPressMethod(const QString& methodName)
{
    return methodName.endsWith(QStringLiteral("LongPressAction:"));
}

} // namespace

// Loads PLINTH_RESOURCE_DIR/templates/ios/<name>.txt as UTF-8. If the file cannot be opened it
// logs and returns a null text, and the callers' placeholder replacements then produce nothing.
QString QBTReadIOSTemplate(const QString& name)
{
    QFile file(QStringLiteral(PLINTH_RESOURCE_DIR "/templates/ios/") + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        ZWLog(QStringLiteral("** %s: can't read template '%@'"), ZW_METHOD_NAME, name);
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// Holds references only, so the element and the exporter must outlive the writer.
QBTIOSInteractionWriter::QBTIOSInteractionWriter(QBTClipBaseElement& clip, QBTAppExporter& exporter)
    : m_clip(clip), m_exporter(exporter)
{
}

// The element's code name as the exporter assigns it. It is part of the send-method names and of
// the keys under which generated methods are coalesced.
QString QBTIOSInteractionWriter::uniqueName() const
{
    return QBTUniqueCodeNameForClip(m_clip, m_exporter);
}

// Empty when the exporter does not implement the iOS names interface. The prefix then drops out of
// generated class names such as <prefix>AppDelegate and <prefix>DataSheet.
QString QBTIOSInteractionWriter::classPrefix() const
{
    const auto* names = dynamic_cast<const QBTIOSExporterNames*>(&m_exporter);
    return names ? names->classPrefix() : QString();
}

// --- touch

void QBTIOSInteractionWriter::writeDefaultTouchActionHeader(const QBTClipBaseElement& clip, QString* header,
                                                            QString* impl)
{
    // Both texts stay empty unless the tap bit is set in the element's enabled interactions.
    // Non-null outputs are overwritten even then, so they come back empty.
    QString headerText;
    QString implText;
    if (clip.enabledInteractions() & QBTTouchInteractionTap) {
        headerText = QStringLiteral("@property (nonatomic, weak) id tapTarget;\n@property (nonatomic) SEL tapAction;\n"
                                    "@property (nonatomic) BOOL sendTapActionOnTouchEnd;\n");
        // touchesBegan sends the tap at once unless sendTapActionOnTouchEnd is set, and
        // touchesEnded sends it only when the flag is set, so the flag decides which handler
        // fires. The moved and cancelled overrides are empty.
        implText = touchHandler(QStringLiteral("- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event"),
                                QStringLiteral(" !self.sendTapActionOnTouchEnd && self.tapTarget && self.tapAction"));
        implText += QStringLiteral("- (void)touchesMoved:(NSSet *)touches withEvent:(UIEvent *)event\n{\n}\n\n");
        implText += touchHandler(QStringLiteral("- (void)touchesEnded:(NSSet *)touches withEvent:(UIEvent *)event"),
                                 QStringLiteral("self.sendTapActionOnTouchEnd && self.tapTarget && self.tapAction"));
        implText += QStringLiteral("- (void)touchesCancelled:(NSSet *)touches withEvent:(UIEvent *)event\n{\n}\n\n");
    }
    if (header)
        *header = headerText;
    if (impl)
        *impl = implText;
}

bool QBTIOSInteractionWriter::writeTouchInteractionMethods(QString* methods, QString* initializers,
                                                           const QString& varName)
{
    // Returns false before touching either output. If only non-tap bits are enabled, it returns
    // true and leaves both texts unchanged.
    if (!m_clip.hasDefaultTouchInteractions() || m_clip.enabledInteractions() == 0)
        return false;
    // Works on copies of the current texts and appends to them, so existing content is kept; a
    // null pointer just discards that part.
    QString methodsText = methods ? *methods : QString();
    QString initText = initializers ? *initializers : QString();
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        const std::shared_ptr<QBTClipBaseElementExport> writer = QBTElementExportWriter(m_clip, &m_exporter);
        const QString methodName = writer->iosTapActionMethodName(&m_exporter);
        const QBTInteractEventSequencePtr sequence = m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap);
        const QString method =
            writer->writeIOSActionMethodForInteractEvents(sequence, methodName, &m_exporter, varName);
        // An empty tap method means the sequence wrote nothing, and then no wiring is written
        // either, so the view gets no tapTarget.
        if (!method.isEmpty()) {
            methodsText += method + kNewline;
            initText += ZWFormat(QStringLiteral("%@.tapTarget = self;\n%@.tapAction = @selector(%@);\n"), varName, varName,
                                 methodName);
            // Stencil elements send taps only at touch end, through the property that
            // writeDefaultTouchActionHeader declares.
            if (QBTFragmentIsStencil(QBTOwnFragmentOfClip(m_clip)))
                initText += ZWFormat(QStringLiteral("\n// This element is in a stencil, so it may be placed in a scrollable list.\n"
                                                    "// Catch tap actions only when the touch ends so that it doesn't interfere with scroll.\n"
                                                    "%@.sendTapActionOnTouchEnd = YES;\n"),
                                     varName);
        }
    }
    if (methods)
        *methods = methodsText;
    if (initializers)
        *initializers = initText;
    return true;
}

// --- the action method

QString QBTIOSInteractionWriter::writeActionMethod(const QBTInteractEventSequence& sequence, const QString& methodName,
                                                   const QString& varName)
{
    MethodState method;
    // sequenced is fixed before the loop from the raw event count, null entries included, because
    // the per-action marker replacement below already depends on it.
    method.sequenced = sequence.interactEvents().size() > 1;
    const QString progressVarName = QBTProgressIndicatorVarName(m_exporter);
    const bool blocksInput = QBTProgressIndicatorBlocksUserInput(m_exporter);

    for (const QBTInteractEventDescriptorPtr& eventPtr : sequence.interactEvents()) {
        ActionState action;
        // A null event still adds an empty record, so the sequencer keeps one block per event.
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
            // With a data-source column, the URL is read at run time from the element's
            // <varName>_dataSheetValue property, trimmed of whitespace and newlines. Otherwise the
            // external target id is written in as an Objective-C string literal.
            if (!event.dataSourceColumnName().isEmpty())
                action.code += ZWFormat(
                    QStringLiteral("NSString *urlStr = [self.%@_dataSheetValue stringByTrimmingCharactersInSet:[NSCharacterSet whitespaceAndNewlineCharacterSet]];\n"
                                   "if ( !urlStr) {\n"
                                   "    NSLog(@\"** %%s: no URL provided from data sheet, can't proceed\", __func__);\n"
                                   "} else {\n"
                                   "    [[UIApplication sharedApplication] openURL:[NSURL URLWithString:urlStr]];\n}\n"),
                    varName);
            else
                action.code += ZWFormat(QStringLiteral("[[UIApplication sharedApplication] openURL:[NSURL URLWithString:@\"%@\"]];\n"),
                                        QBTObjCStringLiteralText(event.externalTargetId()));
            break;
        case QBTInteractEventActionShowHide:
            writeShowHide(event, methodName, method, action);
            break;
        case QBTInteractEventActionScreenLevelAction:
            writeScreenAction(event, method, action);
            break;
        case QBTInteractEventActionElementAction:
            writePublishedAction(event, varName, method, action);
            break;
        default:
            break; // nothing for iOS; the empty record still counts
        }
        // progress is set only when the screen has a progress indicator. On a screen without one,
        // a single asynchronous action stays unsequenced and runs inline.
        if (action.isAsync && !progressVarName.isEmpty())
            method.progress = true;

        // A go-to-target the exporter cannot write a transition for (no services interface, or a
        // null text) is logged and added to the exporter's warnings. It then becomes a go back, so
        // the action falls back to popping or dismissing the current screen.
        if (action.goToTarget) {
            auto* services = dynamic_cast<QBTIOSInteractionExporterServices*>(&m_exporter);
            const QString transition = services ? services->writeIOSTransitionCodeForFragment(
                                                      action.goToTarget, QStringLiteral("viewCtrl"), event)
                                                : QString();
            // Only a null text counts as failure; an empty but non-null transition is accepted and
            // adds nothing.
            if (!transition.isNull()) {
                action.code += transition;
            } else {
                const QString message = ZWFormat(QStringLiteral("** writing clip '%@': no class for interact target %@"),
                                                 m_clip.name(), action.goToTarget.get());
                ZWLog(QStringLiteral("%@"), message);
                m_exporter.warnings().append(message);
                action.goBack = true;
            }
        }
        if (action.goBack)
            writeGoBack(event, action);

        QString callText;
        // For an interactive action on a screen whose progress indicator blocks input, the
        // generated code first lifts the app-wide interaction block. The resume or cancel call
        // then restores the block before the sequencer continues.
        if (action.isInteractive && blocksInput) {
            action.code.prepend(QStringLiteral("BOOL isIgnoringInteractionEvents = [UIApplication sharedApplication].isIgnoringInteractionEvents;\n"
                                               "if (isIgnoringInteractionEvents) { [[UIApplication sharedApplication] endIgnoringInteractionEvents]; }\n\n"));
            callText = QStringLiteral("if (isIgnoringInteractionEvents) { [[UIApplication sharedApplication] beginIgnoringInteractionEvents]; } ");
        }
        // %1 becomes resume or cancel. The helpers leave markers in asynchronous code. These are
        // replaced by sequencer calls only when the method uses the sequencer and this action is
        // asynchronous; otherwise the markers are removed.
        callText += QStringLiteral("[actionSequencer %1];");
        if ((method.sequenced || method.progress) && action.isAsync)
            action.code = QBTReplaceInteractActionMarkers(action.code, callText.arg(QStringLiteral("resume")),
                                                          callText.arg(QStringLiteral("cancel")));
        else
            action.code = QBTReplaceInteractActionMarkers(action.code, QString(), QString());
        // isAsync becomes the block's return value below: NO for asynchronous actions, whose
        // resume or cancel call sits in their own code, and YES otherwise.
        method.records.append(QBTInteractActionRecord{action.code, action.isAsync});
    }

    QString body;
    // Example: a send to a data sheet followed by a go back gives sequenced = true. The body then
    // creates the sequencer and two ^BOOL blocks, the first returning NO. A single go back is
    // written inline with no sequencer.
    if (method.sequenced || method.progress) {
        auto* services = dynamic_cast<QBTIOSInteractionExporterServices*>(&m_exporter);
        const QString sequencer = services ? services->writeActionSequencerUtilityClass() : QString();
        method.imports += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), sequencer);
        body = ZWFormat(QStringLiteral("%@ *actionSequencer = [[%@ alloc] init];\n[actionSequencer run:@[\n"), sequencer,
                        sequencer);
        // With progress, the first block starts the indicator and, when input is blocked, begins
        // ignoring events. It also registers a finish action that stops the indicator and ends
        // ignoring. The begin and end snippets are pre-indented by 8 and 12 spaces to fit inside
        // those blocks.
        if (method.progress) {
            const QString begin = blocksInput ? VivuIndentedString(QStringLiteral("[[UIApplication sharedApplication] beginIgnoringInteractionEvents];\n"), 8)
                                              : QString();
            const QString end = blocksInput ? VivuIndentedString(QStringLiteral("[[UIApplication sharedApplication] endIgnoringInteractionEvents];\n"), 12)
                                            : QString();
            body += ZWFormat(QStringLiteral("    ^BOOL {\n        [self.%@ startAnimating];\n%@        [actionSequencer addFinishAction:^{\n"
                                            "            [self.%@ stopAnimating];\n%@        }];\n        return YES;\n    },\n"),
                             progressVarName, begin, progressVarName, end);
        }
        for (const QBTInteractActionRecord& record : method.records)
            body += ZWFormat(QStringLiteral("    ^BOOL {\n%@        return %@;\n    },\n"), VivuIndentedString(record.code, 8),
                             record.isAsync ? QStringLiteral("NO") : QStringLiteral("YES"));
        body += QStringLiteral("]];\n");
    } else {
        for (const QBTInteractActionRecord& record : method.records)
            body += record.code;
    }

    // The extra methods, imports and declarations are handed to the exporter only while a screen
    // is being written. They are keyed <screen>::<unique name>::action, plus ::longPress for long
    // presses, and empty imports or declarations are passed as null texts. Without a screen only
    // the method text is returned.
    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(m_exporter);
    if (fragment) {
        const QString coalescingId =
            ZWFormat(QStringLiteral("%@::%@::action%@"), fragment->name(), uniqueName(),
                     isLongPressMethod(methodName) ? QStringLiteral("::longPress") : QString());
        m_exporter.writeMethods(&method.methods, method.imports.isEmpty() ? QString() : method.imports,
                                method.privateDecls.isEmpty() ? QString() : method.privateDecls, coalescingId,
                                fragment.get());
    }

    // A long-press method receives the recognizer and runs the body only in the Began state, so
    // the actions fire once per press rather than on every state change.
    if (isLongPressMethod(methodName))
        return ZWFormat(QStringLiteral("- (void)%@(UILongPressGestureRecognizer *)gestureRecognizer\n{\n"
                                       "    if (gestureRecognizer.state == UIGestureRecognizerStateBegan) {\n%@\n    }\n}\n"),
                        methodName, VivuIndentedString(body, 8));
    return ZWFormat(QStringLiteral("- (void)%@(id)sender\n{\n%@\n}\n"), methodName, VivuIndentedString(body, 4));
}

void QBTIOSInteractionWriter::writeGoBack(const QBTInteractEventDescriptor& event, ActionState& action)
{
    // Any non-empty animation id makes the pop or dismiss animated, whatever its value.
    const QString animated = event.animationId().isEmpty() ? QStringLiteral("NO") : QStringLiteral("YES");
    const auto menu = std::dynamic_pointer_cast<QBTMenuFragment>(QBTFragmentBeingWritten(m_exporter));
    // Inside a drawer-format menu screen, going back asks the delegate, if it responds, to dismiss
    // the drawer instead of navigating.
    if (menu && menu->menuFormat() == QBTMenuFormatDrawer) {
        action.code += ZWFormat(QStringLiteral("if ([self.delegate respondsToSelector:@selector(drawer:shouldDismissViewControllerAnimated:)]) {\n"
                                               "    [self.delegate drawer:self shouldDismissViewControllerAnimated:%@];\n}\n"),
                                animated);
        return;
    }
    // Otherwise the generated code pops the parent navigation controller. If that has nothing to
    // pop, it walks up to the next navigation-controller ancestor and pops that one. With no
    // navigation controller at all, it dismisses the presented controller.
    action.code += ZWFormat(QStringLiteral("UINavigationController *nav = [self parentNavigationController];\nif (nav) {\n"
                                           "    if ( ![nav popViewControllerAnimated:%@]) {  // nothing to pop in the parent nav?\n"
                                           "        while ((nav = (id)nav.parentViewController) && ![nav isKindOfClass:[UINavigationController class]]) {}\n"
                                           "        [nav popViewControllerAnimated:%@];\n    }\n} else {\n"
                                           "    [self dismissViewControllerAnimated:%@ completion:NULL];\n}\n"),
                            animated, animated, animated);
}

// --- show or hide

void QBTIOSInteractionWriter::writeShowHide(const QBTInteractEventDescriptor& event, const QString& methodName,
                                            MethodState& method, ActionState& action)
{
    const ZWObjectPtr target = event.targetInProject();
    bool ownContainer = false;
    // When the helper sets ownContainer, last is the clip whose hidden flag is written directly.
    // Otherwise the target is treated as a drawer menu, or rejected.
    const QBTClipBaseElementPtr last = QBTShownOrHiddenClip(m_clip, target, &ownContainer);
    if (ownContainer) {
        const QString lastVarName = last ? m_exporter.varNameForWrittenClip(last.get()) : QString();
        // A clip with no written variable gets only a log line, with no code and no error comment.
        if (lastVarName.isEmpty()) {
            ZWLog(QStringLiteral("** writing clip '%@': no class for interact target %@ (%@)"), m_clip.name(),
                  target.get(), last.get());
            return;
        }
        QString value;
        // Hide writes YES and Show writes NO; any other mode toggles by negating the view's
        // current hidden value.
        switch (event.changeLayoutMode()) {
        case QBTChangeLayoutModeHide:
            value = QStringLiteral("YES");
            break;
        case QBTChangeLayoutModeShow:
            value = QStringLiteral("NO");
            break;
        default:
            value = ZWFormat(QStringLiteral("!self.%@.hidden"), lastVarName);
            break;
        }
        action.code += ZWFormat(QStringLiteral("// Reveal or hide element '%@'\nself.%@.hidden = %@;\n"),
                                QBTCommentSafeString(last->name()), lastVarName, value);
        return;
    }
    // A menu-fragment target is a drawer to toggle. Its class must have been written; otherwise an
    // error comment goes into the generated action.
    if (auto drawer = std::dynamic_pointer_cast<QBTMenuFragment>(target)) {
        const QString className = m_exporter.classNameForWrittenFragment(drawer.get());
        if (className.isEmpty()) {
            ZWLog(QStringLiteral("** %s: invalid target for 'changeLayout', no class: %@"), ZW_METHOD_NAME, target.get());
            action.code += ZWFormat(QStringLiteral("// ERROR: no class exported for action's target: %@\n"),
                                    QBTInteractTargetNameForComment(target));
            return;
        }
        writeDrawerToggle(*drawer, className, methodName, method, action);
        return;
    }
    // Any other target gives a log line and an error comment in the generated code.
    ZWLog(QStringLiteral("** %s: invalid target for 'changeLayout': %@"), ZW_METHOD_NAME, target.get());
    action.code += ZWFormat(QStringLiteral("// ERROR: invalid target for this action: %@\n"), QBTInteractTargetNameForComment(target));
}

void QBTIOSInteractionWriter::writeDrawerToggle(const QBTFragment& drawerFragment, const QString& className,
                                                const QString& methodName, MethodState& method, ActionState& action)
{
    // Reached only from writeShowHide with a QBTMenuFragment, which this static cast relies on.
    const auto& drawer = static_cast<const QBTMenuFragment&>(drawerFragment);
    // Keyed by the method name, so every action toggling the same drawer class shares one
    // toggleVisible_<class> entry in the ordered map.
    const QString toggleName = ZWFormat(QStringLiteral("toggleVisible_%@"), className);
    auto* services = dynamic_cast<QBTIOSInteractionExporterServices*>(&m_exporter);
    const QString tappableView = services ? services->writeTappableViewUtilityClass() : QString();
    method.imports += ZWFormat(QStringLiteral("#import \"%@.h\"\n#import \"%@.h\"\n"), className, tappableView);

    // The drawer width is the content width in points times the pixels per point of screen format
    // 6, halved and rounded. For example, a 300-point drawer with a factor of 2 gives 300, written
    // as 300.0 by %.1f.
    const double width =
        std::round(drawer.contentSizeInPoints().width() * QBTMobileScreenFormatPixelsPerPoint(6) * 0.5);
    // Display styles 0 and 2 set PUSHASIDE to YES; any other style gives NO.
    const bool pushAside = drawer.menuDisplayStyle() == 0 || drawer.menuDisplayStyle() == 2;
    QString toggle = QBTReadIOSTemplate(QStringLiteral("ios_action_reveal_drawer"));
    toggle.replace(QStringLiteral("{{DRAWERCLASSNAME}}"), className);
    toggle.replace(QStringLiteral("{{TAPPABLEVIEWCLASSNAME}}"), tappableView);
    toggle.replace(QStringLiteral("{{DRAWERACTIONNAME}}"), methodName);
    toggle.replace(QStringLiteral("{{DRAWERWIDTH}}"), VivuCodeFormat(QStringLiteral("%.1f"), width));
    toggle.replace(QStringLiteral("{{PUSHASIDE}}"), pushAside ? QStringLiteral("YES") : QStringLiteral("NO"));
    method.methods.setValue(ZWFormat(QStringLiteral("- (void)%@\n{\n%@\n}\n\n"), toggleName, VivuIndentedString(toggle, 4)),
                            toggleName);
    action.code += ZWFormat(QStringLiteral("[self %@];\n"), toggleName);

    // The controller's drawer delegate methods: the drawer asks it to open screens and to close itself.
    const QBTFragment* written = QBTFragmentBeingWritten(m_exporter).get();
    const bool stencil = QBTFragmentIsStencil(written);
    const QBTFragment* own = QBTOwnFragmentOfClip(m_clip);
    QString delegate = QBTReadIOSTemplate(QStringLiteral("ios_drawer_delegate_methods"));
    delegate.replace(QStringLiteral("{{DRAWERCLASSNAME}}"), className);
    delegate.replace(QStringLiteral("{{TOGGLENAME}}"), toggleName);
    // A stencil presents screens through its containerViewController rather than self.
    delegate.replace(QStringLiteral("{{PRESENTER}}"),
                     stencil ? QStringLiteral("self.containerViewController") : QStringLiteral("self"));
    // The data-sheet hand-over is inserted only for stencils, or when the element's own screen
    // generates data-sheet methods.
    delegate.replace(QStringLiteral("{{TAKEVALUESFROMDATASHEET}}"),
                     stencil || (own && own->generatesDataSheetMethods())
                         ? QStringLiteral("        \n        if ([viewCtrl respondsToSelector:@selector(takeValuesFromDataSheet:atRow:)] && _dataSheet) {\n"
                                          "            [(id)viewCtrl takeValuesFromDataSheet:_dataSheet atRow:_dataSheetRowIndex];\n        }\n")
                         : QString());
    // The delegate methods use a fixed key, so every drawer toggled from one action method maps to
    // the same entry.
    method.methods.setValue(delegate, QStringLiteral("drawer:shouldPresentViewController:"));
}

// --- published actions

void QBTIOSInteractionWriter::writePublishedAction(const QBTInteractEventDescriptor& event, const QString& varName,
                                                   MethodState& method, ActionState& action)
{
    // Only custom interact event actions are handled. Any other target writes nothing and leaves
    // the action synchronous.
    const auto target = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event.targetInProject());
    if (!target)
        return;
    const auto owner = std::dynamic_pointer_cast<QBTClipBaseElement>(target->owner());
    const QString ownerVarName = owner ? m_exporter.varNameForWrittenClip(owner.get()) : QString();
    // The action's owner must be an element with a written variable. Otherwise only a log line is
    // written and both flags stay false.
    if (ownerVarName.isEmpty()) {
        ZWLog(QStringLiteral("** writing clip '%@': no class for interact target %@, owner %@"), m_clip.name(),
              target.get(), target->owner().get());
        return;
    }
    action.code += ZWFormat(QStringLiteral("// Perform action '%@' on element '%@'\n"), QBTCommentSafeString(target->name()),
                            QBTCommentSafeString(owner->name()));
    // This element is passed on as a shared pointer taken from its weak self-reference.
    const auto self = std::dynamic_pointer_cast<QBTClipBaseElement>(m_clip.weak_from_this().lock());
    // The owner's own export writer produces the call. It receives the owner's and this element's
    // properties as self.<var> expressions.
    const QString code =
        QBTElementExportWriter(*owner, &m_exporter)
            ->writeIOSActionMethodForPublishedCustomInteractEventAction(
                target, event.argumentObject(), self, &m_exporter, ZWFormat(QStringLiteral("self.%@"), ownerVarName),
                ZWFormat(QStringLiteral("self.%@"), varName));
    if (code.isNull())
        ZWLog(QStringLiteral("** writing clip '%@': could not get code for '%@' published from %@"), m_clip.name(),
              target->name(), ownerVarName);
    else
        action.code += code;
    // The flags come from the action's current definition, not from the target stored in the
    // event. They are set even when no code was produced.
    const QBTCustomInteractEventActionPtr current = QBTCurrentDefinitionOfPublishedAction(target);
    action.isAsync = current->isAsync();
    action.isInteractive = current->isInteractive();
    (void)method;
}

void QBTIOSInteractionWriter::writeScreenAction(const QBTInteractEventDescriptor& event, MethodState& method,
                                                ActionState& action)
{
    // The owning screen's writer, if it supports fragment-specific actions, writes the code and
    // may add imports. A missing target, owner or writer gives a null text, which is only logged.
    const auto target = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event.targetInProject());
    const ZWObjectPtr owner = target ? target->owner() : nullptr;
    const auto writer = (owner ? QBTExportWriterFor<QBTIOSFragmentActionWriting>(*owner, &m_exporter) : nullptr);
    QString imports;
    const QString code =
        writer ? writer->writeIOSActionMethodForFragmentSpecificInteractEvent(event, &m_exporter, &m_clip, &imports)
               : QString();
    if (code.isNull()) {
        ZWLog(QStringLiteral("** writing clip '%@': could not get code for fragment-specific action published from %@"),
              m_clip.name(), owner.get());
    } else {
        action.code += code;
        method.imports += imports;
    }
    // The flags come from the stored target whenever it exists, even if no code was written.
    if (target) {
        action.isAsync = target->isAsync();
        action.isInteractive = target->isInteractive();
    }
}

// --- screens an action opens

std::set<QString> QBTIOSInteractionWriter::collectClassNamesTargetedByEvent(const QBTInteractEventDescriptor& event)
{
    // Collects the classes of screens this event may open: the go-to target if it is a fragment,
    // plus the success and failure post-action targets. Targets that are not nodes or have no
    // class name are skipped, and the set keeps a screen named on both branches once.
    std::set<QString> names;
    const auto addClassOf = [&](const ZWObjectPtr& target) {
        const auto* node = dynamic_cast<const TBNNode*>(target.get());
        if (!node)
            return;
        const QString className = m_exporter.classNameForFragment(node);
        if (!className.isEmpty())
            names.insert(className);
    };
    if (event.eventAction() == QBTInteractEventActionGoToTarget &&
        dynamic_cast<const QBTFragment*>(event.targetInProject().get()))
        addClassOf(event.targetInProject());
    addClassOf(event.postActionTargetInProject_onSuccess());
    addClassOf(event.postActionTargetInProject_onFailure());
    return names;
}
