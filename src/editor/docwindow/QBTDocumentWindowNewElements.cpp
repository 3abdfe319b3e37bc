// The project window's ways of putting new things into the project: the two name prompts, the default
// elements of a new screen and the one operation that adds an element to the screen in editing.

#include "QBTAdditionUndo.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTDocumentWindow.h"
#include "QBTDocumentWindowController.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "QBTSequencePane.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextNode.h"
#include "ZWClassRegistry.h"
#include "ZWColor.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"
#include "ZWStyledOval.h"
#include "ZWUndoManager.h"

namespace {

// Each action name is set on the undo group that inUndoGroup closes, so the user sees one undoable
// step per command.
const QString kNewDataSlotActionName = QStringLiteral("New Data Slot");
const QString kNewPropertyActionName = QStringLiteral("New Property");
const QString kAddButtonsActionName = QStringLiteral("Add Buttons");
// Run on new elements that implement QBTPluginScriptFunctionRunning, as the last step of
// addClipContainerWithClipClass. It is skipped when the element has no such function.
const QString kOnCreatePluginFunction = QStringLiteral("onCreatePlugin");

// Empty until setDefaultBackgroundShapeMaker is called. While it is empty,
// makeDefaultBackgroundShape and the "Yes, Add Background" answer do nothing.
QBTDocumentWindowController::DefaultBackgroundShapeMaker& defaultBackgroundShapeMaker()
{
    static QBTDocumentWindowController::DefaultBackgroundShapeMaker maker;
    return maker;
}

// A name the user confirmed counts only when it holds more than blanks.
std::optional<QString> confirmedName(const std::optional<QString>& name)
{
    // "   " counts as no name. " Score " passes, and the untrimmed text is what gets returned.
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    return name;
}

void postGraphModified(QBTAppPatch& graph, const QVariantMap& info)
{
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(&graph), info);
}

// Runs `add` inside one named undo group of the document (the document counts one change).
template <class Add> void inUndoGroup(QBTDocument& document, const QString& actionName, Add add)
{
    // Without an undo manager, add still runs, but it receives null and nothing is grouped or
    // named. The callers therefore test undo before registering.
    ZWUndoManager* undo = document.undoManager();
    if (undo)
        undo->beginUndoGrouping();
    add(undo);
    if (undo) {
        // The name is set while the group is still open, just before it is closed.
        undo->setActionName(actionName);
        undo->endUndoGrouping();
    }
}

} // namespace

// --- name prompts

void QBTDocumentWindowController::showCreateDataSlotPromptWithCompletionHandler(DataSlotPromptCompletion completion)
{
    // Storing a new prompt releases any earlier one still held. Its handler is replaced as well
    // and will never be called.
    m_createDataSlotPrompt = std::make_unique<QBTCreateDataSlotPromptWindowController>();
    m_createDataSlotPromptCompletion = std::move(completion);
    m_createDataSlotPrompt->runWithDelegate(this, m_window.get());
}

void QBTDocumentWindowController::showCreatePropertyPromptWithCompletionHandler(PropertyPromptCompletion completion)
{
    m_createPropertyPrompt = std::make_unique<QBTCreatePropertyPromptWindowController>();
    m_createPropertyPromptCompletion = std::move(completion);
    m_createPropertyPrompt->runWithDelegate(this, m_window.get());
}

std::shared_ptr<QBTDataSlotNode> QBTDocumentWindowController::createDataSlotNamed(const QString& name)
{
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    if (!graph)
        return nullptr;
    // The name is first formatted as a data slot name and then made unique among the graph's
    // nodes. Every new slot starts at the point (100, 100) with an empty comment.
    auto slot = std::make_shared<QBTDataSlotNode>(graph->validateNodeName(graph->formatDataSlotName(name), 0));
    slot->setCenterPoint(QPointF(100, 100));
    slot->setUserComment(QString());
    inUndoGroup(m_document, kNewDataSlotActionName, [&](ZWUndoManager* undo) {
        graph->addNode(slot);
        if (undo)
            QBTAdditionUndo::registerNodeAddition(*undo, graph, slot);
    });
    // The modification notice is posted after the undo group closes, so observers see the finished
    // change.
    postGraphModified(*graph, {{QStringLiteral("modifiedNode"), ZWVariant(slot)}});
    return slot;
}

void QBTDocumentWindowController::createaDataSlotPromptEndedWithSlotName(const std::optional<QString>& name)
{
    // Released at once; the prompt does nothing after this call, and its dialog goes later.
    m_createDataSlotPrompt.reset();
    // The handler is moved out and the field cleared before it runs. A handler that opens another
    // prompt can therefore store its own handler without that handler being cleared afterwards.
    const DataSlotPromptCompletion completion = std::move(m_createDataSlotPromptCompletion);
    m_createDataSlotPromptCompletion = nullptr;
    const std::optional<QString> slotName = confirmedName(name);
    // A cancelled or blank name, or a failed creation, reaches the handler as nullptr.
    const std::shared_ptr<QBTDataSlotNode> slot = slotName ? createDataSlotNamed(*slotName) : nullptr;
    if (completion)
        completion(slot);
}

void QBTDocumentWindowController::createPropertyPromptEndedWithPropertyName(const std::optional<QString>& name,
                                                                            bool createDataSlot)
{
    m_createPropertyPrompt.reset();
    const PropertyPromptCompletion completion = std::move(m_createPropertyPromptCompletion);
    m_createPropertyPromptCompletion = nullptr;
    // The result stays default-constructed when the name is blank or cancelled, when no slot could
    // be made, or when no graph exists. Otherwise it holds either the new slot or the property
    // name.
    PropertyPromptResult result;
    const std::optional<QString> propertyName = confirmedName(name);
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    // When a data slot is asked for, only the slot is made and no property is created.
    // createDataSlotNamed runs its own undo group and notification.
    if (propertyName && createDataSlot) {
        if (std::shared_ptr<QBTDataSlotNode> slot = createDataSlotNamed(*propertyName))
            result = slot;
    } else if (propertyName && graph) {
        inUndoGroup(m_document, kNewPropertyActionName, [&](ZWUndoManager* undo) {
            graph->createReactPropertyWithName(*propertyName);
            if (undo)
                QBTAdditionUndo::registerReactPropertyAddition(*undo, graph, *propertyName);
        });
        result = *propertyName;
    }
    if (completion)
        completion(result);
}

// --- default elements of a new screen

void QBTDocumentWindowController::setDefaultBackgroundShapeMaker(DefaultBackgroundShapeMaker maker)
{
    defaultBackgroundShapeMaker() = std::move(maker);
}

void QBTDocumentWindowController::makeDefaultBackgroundShape(QObject* sender)
{
    if (const DefaultBackgroundShapeMaker& maker = defaultBackgroundShapeMaker())
        maker(*this, sender);
}

// Tab-bar menu screens are offered buttons; every other screen is offered a background shape. A
// null fragment gets no prompt.
void QBTDocumentWindowController::_promptForDefaultElements(QBTFragment* fragment)
{
    if (!fragment)
        return;
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.window = m_window.get();
    const auto* menu = dynamic_cast<const QBTMenuFragment*>(fragment);
    if (menu && menu->menuFormat() == QBTMenuFormatTabBar) {
        alert.messageText = QStringLiteral("Should we add some buttons into the tab bar?");
        alert.informativeText = QStringLiteral(
            "\nYou can add and remove buttons later too. Just drag Button elements into the canvas and they will be "
            "placed automatically in the bar.\n\nNote that a tab bar can't fit more than 5 buttons on most devices.\n");
        alert.buttons = {QStringLiteral("Add 3 Buttons"), QStringLiteral("Add 2 Buttons"), QStringLiteral("No, Don't Add")};
        const int answer = ZWPrompter::current()->runAlert(alert).buttonIndex;
        // Answer 0 adds 3 buttons and answer 1 adds 2. Answer 2 or any other index adds nothing.
        if (answer == 0 || answer == 1)
            addDefaultTabBarButtons(*fragment, answer == 0 ? 3 : 2);
        return;
    }
    alert.messageText = QStringLiteral("Would you like to add a default background element in this screen?\n\nThis "
                                       "will be a solid color shape. To edit the color, double-click on the element.");
    alert.informativeText = QStringLiteral(
        "\nYou can also do this later:\nIn the Design menu, look for \"Add Default Background Element\".\n");
    alert.buttons = {QStringLiteral("Yes, Add Background"), QStringLiteral("No, Don't Add")};
    // Only answer 0 adds the background. The maker receives a null sender.
    if (ZWPrompter::current()->runAlert(alert).buttonIndex == 0)
        makeDefaultBackgroundShape(nullptr);
}

// The follow-up runs after undo or redo of an addition. It holds the controller and screen weakly,
// so the undo stack keeps neither alive. If the screen is the one in editing, the sequence is
// refreshed; if it still exists but is not in editing, it is only laid out again; if it is gone,
// nothing happens.
std::function<void()> QBTDocumentWindowController::containerUndoFollowUp(QBTFragment& screen)
{
    std::weak_ptr<QBTDocumentWindowController> window = weak_from_this();
    std::weak_ptr<QBTFragment> changed = screen.sharedAs<QBTFragment>();
    return [window, changed] {
        const std::shared_ptr<QBTDocumentWindowController> controller = window.lock();
        const std::shared_ptr<QBTFragment> held = changed.lock();
        if (controller && held && controller->projectDocument().fragmentInEditing() == held.get())
            controller->trackContentsInSequenceDidChange();
        else if (held)
            held->performClipLayoutForFormat(held->screenFormatInEditing());
    };
}

// The buttons are named "Button 1" up to "Button count" as given, without a uniqueness check. If a
// container cannot be made, the loop stops, and only the earlier buttons are kept and registered.
void QBTDocumentWindowController::addDefaultTabBarButtons(QBTFragment& screen, int count)
{
    const ZWClassInfo* containerClass = screen.clipContainerClass();
    const std::shared_ptr<QBTAppPatch> graph = m_document.appPatchPtr();
    QList<QBTClipContainerPtr> added;
    inUndoGroup(m_document, kAddButtonsActionName, [&](ZWUndoManager* undo) {
        for (int i = 1; i <= count; ++i) {
            const auto container = std::dynamic_pointer_cast<QBTClipContainer>(containerClass ? containerClass->create() : nullptr);
            if (!container)
                break;
            const QString name = ZWFormat(QStringLiteral("Button %ld"), qint64(i));
            container->initWithName(name, &QBTButtonClip::staticClassInfo(), nullptr);
            screen.addClipContainer(container);
            added.append(container);
            // Removing and reinserting at contents().size() moves the container to the end of its
            // group. In a group of two others plus the new one, removal leaves size 2, so it goes
            // back in at index 2, the last place.
            if (const QBTClipContainerGroupPtr group = screen.groupForClipContainer(container)) {
                group->removeClipContainer(container);
                group->insertClipContainer(container, group->contents().size());
            }
            const auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(container));
            if (!button)
                continue;
            button->setButtonStyle(2);
            button->setIconPosition(2);
            button->setContentSizeInPoints(QSizeF(50, 20));
            button->setDefaultLayoutRules();
            // The title is what layout shows; the sheet takes it at once, as the focus pair below
            // rebuilds the title from the sheet.
            if (const std::shared_ptr<VivuTextNode> text = button->textNode())
                text->setText(name);
            button->setCachedText(name);
            button->saveTextsToLocalizationSheet();
            // Each button with an icon layer gets one 50 × 50 oval as its icon shape.
            if (button->iconLayer()) {
                const std::shared_ptr<VivuShapeLayer> iconShapes = button->innerIconShapeLayer();
                if (const std::shared_ptr<VivuShapesNode> shapes = iconShapes ? iconShapes->shapesNode() : nullptr) {
                    auto oval = std::make_shared<ZWStyledOval>();
                    oval->setKMRect(KMRectMake(0, 0, 50, 50));
                    oval->setFillColor(ZWColor::colorWithWhite(0, 1));
                    oval->setFillStyle(ZWStyledShape::FillColor);
                    shapes->setShapes({oval});
                }
            }
            button->clipWillEnterFocus();
            button->clipWillExitFocus();
            button->setNeedsLayout(true);
        }
        // One registration covers all the added containers, even when the loop stopped early. If
        // the first container failed, the list is empty.
        if (undo)
            QBTAdditionUndo::registerClipContainerAddition(*undo, screen.sharedAs<QBTFragment>(), added,
                                                           containerUndoFollowUp(screen));
    });
    // These updates run once after the group closes, not once per button. The graph notice flags
    // the change as app-wide and visual.
    screen.contentsDidChangeForClipContainerGroups();
    trackContentsInSequenceDidChange();
    if (graph)
        postGraphModified(*graph, {{QStringLiteral("modifiedNode"), ZWVariant(screen.sharedAs<ZWObject>())},
                                   {QStringLiteral("isAppWideVisualPropertyChange"), true}});
}

// --- one new element

std::shared_ptr<QBTClipContainer> QBTDocumentWindowController::addClipContainerWithClipClass(const QString& clipClass,
                                                                                            const QString& plugin,
                                                                                            const QString& name,
                                                                                            bool takeLayoutFromUserPreferences)
{
    // The class is looked up by name. A non-empty plug-in identifier must name a loaded plug-in,
    // and an unknown class or plug-in is logged and adds nothing.
    const ZWClassInfo* info = ZWClassRegistry::shared().classNamed(clipClass);
    if (!info) {
        ZWLog(QStringLiteral("** %s: unknown element class '%@'"), ZW_METHOD_NAME, clipClass);
        return nullptr;
    }
    ZWObjectPtr loaded;
    if (!plugin.isEmpty()) {
        QBTPluginRegistry* registry = QBTPluginRegistry::shared();
        loaded = registry ? registry->pluginWithPackageIdentifier(plugin) : nullptr;
        if (!loaded) {
            ZWLog(QStringLiteral("** %s: no loaded plug-in '%@'"), ZW_METHOD_NAME, plugin);
            return nullptr;
        }
    }
    return addClipContainerWithClipClass(info, loaded, name, takeLayoutFromUserPreferences);
}

std::shared_ptr<QBTClipContainer> QBTDocumentWindowController::addClipContainerWithClipClass(const ZWClassInfo* clipClass,
                                                                                            const ZWObjectPtr& plugin,
                                                                                            const QString& name, bool)
{
    QBTFragment* screen = m_document.fragmentInEditing();
    if (!screen) {
        ZWLog(QStringLiteral("** %s: no screen in editing"), ZW_METHOD_NAME);
        return nullptr;
    }
    // The name is made unique before the container exists, so the element never appears in the
    // screen under a clashing name.
    const QString uniqueName = screen->validateClipContainerName(name);
    const ZWClassInfo* containerClass = screen->clipContainerClass();
    const auto container = std::dynamic_pointer_cast<QBTClipContainer>(containerClass ? containerClass->create() : nullptr);
    if (!container)
        return nullptr;
    container->initWithName(uniqueName, clipClass, plugin);
    const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
    if (!element) {
        ZWLog(QStringLiteral("** %s: no element of class '%@' could be made"), ZW_METHOD_NAME,
              clipClass ? clipClass->name() : QString());
        return nullptr;
    }
    // On a sequence fragment, the new element takes the fragment's duration.
    if (const auto* pages = dynamic_cast<const QBTSequenceFragment*>(screen))
        element->setDurationInClipPoints(pages->durationInClipPoints());
    // The element is marked new before it enters the screen. Its group is looked up only after the
    // addition, because the group is chosen when the container is added.
    element->setNewlyCreated(true);
    screen->addClipContainer(container);
    const QBTClipContainerGroupPtr group = screen->groupForClipContainer(container);
    if (!group)
        ZWLog(QStringLiteral("** %s: no clip container group for new element (this is a bug)"), ZW_METHOD_NAME);
    element->setDefaultLayoutRules();
    // In a group that places clips in a layout flow, the element follows the flow. Its top edge is
    // tied to the bottom edge of the flow, and it also adds to the flow for the elements after it.
    if (group && group->placesClipsInLayoutFlow()) {
        element->setFollowsLayoutFlow(true);
        if (const QBTLayoutRulePtr top = element->priorityRuleForEdge(QBTLayoutEdgeTop)) {
            top->setConstrainer(QBTLayoutConstrainerLayoutFlow);
            top->setConstrainingEdge(QBTLayoutEdgeBottom);
        }
        element->setContributesToLayoutFlow(true);
    }
    // The story point is applied again and the sequence pane is reset to this screen so that the
    // new element shows in both.
    _applyCurrentStorypointToFragmentInEditing();
    if (QBTSequencePane* sequence = sequencePane())
        sequence->setFragment(screen);
    if (auto* scripted = dynamic_cast<QBTPluginScriptFunctionRunning*>(element.get()))
        scripted->runScriptFunctionIgnoringIfNotExists(kOnCreatePluginFunction);
    // The container is returned even when no group was found. That case is only logged.
    return container;
}
