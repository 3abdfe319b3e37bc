/*
 * Builds the interaction helpers used by the codegen tests. A registration call installs the
 * standard export writers, then adds writers for the test clips, lists, screens, web-service nodes
 * and scripted animations. Small builders make event descriptors, sequences, open-URL steps and
 * animation steps with their triggers. The exporter, screen and web-service classes here return
 * fixed iOS or Android code built from maps and requests the tests fill in, and the web-service
 * node records the last request it was given. ScriptedAnimationRunning loads the shipped Vignette
 * plug-in and swaps in the test's script.
 */
#include "InteractionTestDoubles.h"

#include "PlinthExportWriters.h"
#include "PlinthResourceDir.h"
#include "QBTExportRegistration.h"
#include "QBTScriptedAnimation.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTTrigger.h"
#include "ZWStringFormat.h"

#include <QUrl>

ZW_DEFINE_CLASS(ActionTestClip, QBTClipBaseElement)
ZW_DEFINE_CLASS(ActionTestScreen, QBTFragment)
ZW_DEFINE_CLASS(StencilTestScreen, ActionTestScreen)
ZW_DEFINE_CLASS(WebServiceTestNode, QBTProjectNode)
ZW_DEFINE_CLASS(ScriptedAnimationTestDouble, ZWObject)

void RegisterInteractionTestWriters()
{
    // Standard writers go in first, then the test writers on the same shared registry. Tests call
    // this before exporting so test classes resolve to these writers.
    QBTExportRegisterWriters();
    auto& registry = QBTExportWriterRegistry::shared();
    registry.registerWriter<ActionTestClipExport>();
    registry.registerWriter<ListTestWriter>();
    registry.registerWriter<ActionTestScreenExport>();
    // These node classes act as their own writers.
    PlinthRegisterSelfWriter<WebServiceTestNode>();
    PlinthRegisterSelfWriter<ScriptedAnimationTestDouble>();
}

// A null target leaves the descriptor's target unset, for steps such as open-URL that point
// outside the project.
QBTInteractEventDescriptorPtr InteractionTestStep(quint64 kind, const ZWObjectPtr& target)
{
    auto event = std::make_shared<QBTInteractEventDescriptor>();
    event->setEventAction(kind);
    if (target)
        event->setTargetInProject(target);
    return event;
}

QBTInteractEventSequencePtr InteractionTestSequence(const QList<QBTInteractEventDescriptorPtr>& steps)
{
    return std::make_shared<QBTInteractEventSequence>(steps);
}

QBTInteractEventDescriptorPtr InteractionTestOpenURL(const QString& url)
{
    // The URL is kept as the external target id, not as a project target.
    auto event = InteractionTestStep(QBTInteractEventActionOpenURL);
    event->setExternalTargetId(url);
    return event;
}

QBTInteractEventDescriptorPtr InteractionTestAnimation(const QString& id, const QVariantMap& properties, qint64 guideTag)
{
    auto event = InteractionTestStep(QBTInteractEventActionTriggerAnimation);
    event->setAnimationId(id);
    event->setAnimationProperties(properties);
    // A negative guideTag means an enter-screen trigger with triggerer tag 0; otherwise a scroll
    // trigger on that tag. For example, -1 gives EnterScreen/0 and 7 gives Scroll/7.
    auto trigger = QBTTrigger::triggerWithType(guideTag < 0 ? QBTTriggerTypeEnterScreen : QBTTriggerTypeScrollTrigger);
    trigger->setTriggererSceneTag(guideTag < 0 ? 0 : guideTag);
    event->setAssociatedTrigger(trigger);
    return event;
}


QString InteractionTestExporter::writeIOSTransitionCodeForFragment(const ZWObjectPtr& target, const QString& varName,
                                                                   const QBTInteractEventDescriptor& event)
{
    // The class comes from the test-filled screenClasses map, keyed by node. A target that is not
    // a node, or a screen left out of the map, yields an empty string and no transition code.
    const auto* node = dynamic_cast<const TBNNode*>(target.get());
    const QString className = node ? screenClasses.value(node) : QString();
    if (className.isEmpty())
        return QString();
    // For example, class "MainVC", variable "vc" and animation "fade" give "MainVC *vc = [[MainVC
    // alloc] init];" plus a present call with animated:YES. With no animation id, the call uses
    // animated:NO.
    return ZWFormat(QStringLiteral("%@ *%@ = [[%@ alloc] init];\n[self presentViewController:%@ animated:%@ completion:NULL];\n"),
                    className, varName, className, varName,
                    event.animationId().isEmpty() ? QStringLiteral("NO") : QStringLiteral("YES"));
}

QString InteractionTestExporter::_writeDataAccessForDataSlotNamed(const QString& slotName)
{
    // A slot with no variable name yields empty text rather than a broken property access.
    const QString var = _varNameForDataSlotNamed(slotName);
    if (var.isEmpty())
        return QString();
    // The slot is read as a property of the app delegate cast to ZEBAppDelegate.
    return ZWFormat(QStringLiteral("((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).%@"), var);
}

QString ActionTestScreenExport::writeIOSActionMethodForFragmentSpecificInteractEvent(
    const QBTInteractEventDescriptor& event, QBTAppExporter*, QBTClipBaseElement*, QString* imports)
{
    // Only custom actions whose identifier the screen has code for produce output; any other event
    // gives empty text and adds no import.
    const auto action = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event.targetInProject());
    if (!action || !m_screen.actionCode.contains(action->identifier()))
        return QString();
    // The data-sheet import is appended only when the caller passes a buffer, and only alongside
    // returned code.
    if (imports)
        *imports += QStringLiteral("#import \"ZEBDataSheet.h\"\n");
    return m_screen.actionCode.value(action->identifier());
}

QBTSingleClipContainerPtr ActionTestScreen::place(const QBTClipBaseElementPtr& element)
{
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(element->name());
    container->setClip(element);
    // shared_from_this requires the screen to already be owned by a shared_ptr before place() is
    // called.
    container->setOwner(shared_from_this());
    containers.append(container);
    return container;
}

QString WebServiceTestNode::writeIOSCodeForDataAction(const QBTIOSDataActionRequest& request, QBTAppExporter*,
                                                      QString* imports, QString* privateProperties)
{
    // Recorded first, so tests can inspect the request the exporter built.
    lastRequest = request;
    if (imports)
        *imports += QStringLiteral("#import \"ZEBDataSheet.h\"\n");
    if (privateProperties)
        *privateProperties += QStringLiteral("@property (nonatomic, strong) NSDictionary *lastSentValues;\n");
    // A method name with a colon takes `values` as its parameter. Without one, the body declares
    // its own empty NSMutableDictionary. For example, "send" declares it and "send:" does not.
    const bool takesValues = request.methodName.contains(QLatin1Char(':'));
    // The body order is: optional dictionary, data collection, disable-UI, enable-UI, the
    // lastSentValues assignment, then success and failure code.
    return ZWFormat(QStringLiteral("- (void)%@\n{\n%@%@%@    self.lastSentValues = values;\n%@%@%@}\n\n"), request.methodName,
                    takesValues ? QString() : QStringLiteral("    NSMutableDictionary *values = [NSMutableDictionary dictionary];\n"),
                    request.collectDataCode, request.disableUICode, request.enableUICode, request.postSendSuccessCode,
                    request.postSendFailedCode);
}

QString ActionTestScreenExport::writeAndroidActionMethodForFragmentSpecificInteractEvent(
    const QBTInteractEventDescriptor& event, QBTAppExporter*, QBTClipBaseElement*)
{
    const auto action = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event.targetInProject());
    if (!action || !m_screen.actionCode.contains(action->identifier()))
        return QString();
    return m_screen.actionCode.value(action->identifier());
}

QString WebServiceTestNode::writeAndroidCodeForDataAction(const QBTDataActionRequest& request, QBTAppExporter*,
                                                          QString* imports)
{
    // Recorded before the writesAndroidCode check, so the request is visible even when this node
    // writes no Android code.
    lastRequest = request;
    if (!writesAndroidCode)
        return QString();
    if (imports)
        *imports += QStringLiteral("import java.util.Map;\n");
    // With no collect code, the method takes the values map as a parameter. Otherwise it takes a
    // View and the collect code builds `values` inside the body.
    const bool takesValues = request.collectDataCode.isEmpty();
    return ZWFormat(QStringLiteral("private void %@(%@) {\n%@%@    lastSentValues = values;\n%@%@%@}\n\n"), request.methodName,
                    takesValues ? QStringLiteral("final Map<String, Object> values") : QStringLiteral("View view"),
                    request.collectDataCode, request.disableUICode, request.enableUICode, request.postSendSuccessCode,
                    request.postSendFailedCode);
}

QString AndroidInteractionTestExporter::_writeSetValueCodeForDataSlotNamed(const QString& slotName,
                                                                           const QString& expression)
{
    const QString var = _varNameForDataSlotNamed(slotName);
    if (var.isEmpty())
        return QString();
    // Sets the AppData field to the expression, then notifies with the slot name escaped as a Java
    // string literal; an unknown slot yields empty text.
    return ZWFormat(QStringLiteral("AppData.%@ = %@;  AppData.notifyDataSlotModified(\"%@\");\n"), var, expression,
                    escapeStringForSourceCode(slotName));
}

std::shared_ptr<QBTScriptedAnimation> ScriptedAnimationRunning(QBTAppPatch* graph, const QString& script)
{
    auto animation = std::make_shared<QBTScriptedAnimation>();
    // The animation is named empty and bound to the shipped Vignette plug-in. Its script is then
    // replaced by the test's script before it is attached to the graph.
    animation->initWithNameAndPlugin(QString(), QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(
                                                    QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Vignette.plugin"))));
    animation->scriptedPluginInstanceContainer()->setScript(script);
    animation->setAppPatch(graph);
    return animation;
}
