// The project window's commands that add guides and empty elements to the screen in editing, and the
// placement of a new element: the pending element, the placement sheet and the element joining its screen.

#include "QBTAdditionUndo.h"
#include "QBTAppPatch.h"
#include "QBTCanvasPane.h"
#include "QBTClipContainer.h"
#include "QBTClipPlacementChooserWindowController.h"
#include "QBTDocument.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentWindow.h"
#include "QBTDocumentWindowController.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenElements.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTSequenceFragment.h"
#include "VivuDocumentServices.h"
#include "VivuLayerOwnedBaseNode.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"
#include "ZWUndoManager.h"

namespace {

// Action names that the undo manager shows for each kind of addition step.
const QString kAddKeylineActionName = QStringLiteral("Add Keyline");
const QString kAddScrollTriggerActionName = QStringLiteral("Add Scroll Trigger");
const QString kAddElementActionName = QStringLiteral("Add Element");
const QString kPlaceElementActionName = QStringLiteral("Place Element");
// Seconds that setPendingNewTrack waits before it opens the placement sheet; elements that become
// pending within that time share one sheet.
constexpr double kPlacementSheetDelay = 0.5;

// The controller wrapped as the `sender` value of notifications, so listeners can tell which
// changes this window made.
QVariant senderValue(const QBTDocumentWindowController* controller)
{
    return QVariant::fromValue(ZWObjectRef(controller));
}

void postPatchModified(ZWObjectRef patch, const QVariantMap& info = {})
{
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, patch, info);
}

} // namespace

// Answers the screen in editing, or shows the alert and answers null. With needsCanvas, a
// collapsed canvas-and-timeline area, or no layout at all, counts as nothing in editing even while
// a screen is open.
QBTFragment* QBTDocumentWindowController::fragmentForAddition(bool needsCanvas)
{
    QBTFragment* screen = m_document.fragmentInEditing();
    const bool collapsed = !m_layout || m_layout->canvasAndTimelineCollapsed();
    if (!screen || (needsCanvas && collapsed)) {
        _showNoFragmentInEditingAlert();
        return nullptr;
    }
    return screen;
}

void QBTDocumentWindowController::_showNoFragmentInEditingAlert()
{
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = QStringLiteral("Nothing in editing");
    alert.informativeText =
        QStringLiteral("This command must apply to a block.\n\nFirst create a screen and open it for editing, then try again.");
    alert.buttons = {QStringLiteral("OK")};
    // The alert is attached to this project window.
    alert.window = m_window.get();
    ZWPrompter::current()->runAlert(alert);
}

// --- guides

namespace {

// Adds the guide as one named undo step. `announce` tells the project of the change: before the step
// closes (which counts the document's change), and again after undo or redo.
void addGuideWithUndo(QBTDocument& document, QBTFragment& screen, const QBTScreenGuidePtr& guide,
                      const QString& actionName, const std::function<void()>& announce)
{
    // Without an undo manager the guide is still added and announced, and the change count is
    // bumped directly instead of through the closing group.
    ZWUndoManager* undo = document.undoManager();
    if (undo)
        undo->beginUndoGrouping();
    screen.addScreenGuide(guide);
    announce();
    if (!undo) {
        document.updateChangeCount(ZWDocumentChangeType::Done);
        return;
    }
    // announce is handed to the undo registration, so that undo and redo repeat the same
    // notifications.
    QBTAdditionUndo::registerScreenGuideAddition(*undo, screen.sharedAs<QBTFragment>(), guide, announce);
    undo->setActionName(actionName);
    undo->endUndoGrouping();
}

void postGraphModified(QBTDocument& document)
{
    // Nothing is posted when the document has no app patch.
    if (QBTAppPatch* graph = document.appPatch())
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph));
}

} // namespace

void QBTDocumentWindowController::addScreenGuide(QObject*)
{
    QBTFragment* screen = fragmentForAddition(true);
    if (!screen)
        return;
    // The new keyline is numbered one past the count of existing guides, the master's included;
    // for example, two existing guides give Keyline 3.
    const qsizetype count = screen->screenGuidesIncludingMaster().size();
    // The guide starts at position 0 in the screen's default format.
    const QBTScreenGuidePtr guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(0, screen->defaultScreenFormat());
    guide->setName(ZWFormat(QStringLiteral("Keyline %ld"), qint64(count + 1)));
    // Guides are switched on in the canvas so that the new keyline can be seen at once.
    if (QBTCanvasPane* canvas = canvasPane())
        canvas->setScreenGuidesVisible(true);
    // The closure holds the screen weakly. If the screen is gone by the time undo or redo runs the
    // closure, only the graph notification is posted.
    const std::weak_ptr<QBTFragment> held = screen->sharedAs<QBTFragment>();
    QBTDocument* document = &m_document;
    const QVariant sender = senderValue(this);
    addGuideWithUndo(m_document, *screen, guide, kAddKeylineActionName, [held, document, sender] {
        if (const std::shared_ptr<QBTFragment> changed = held.lock())
            postPatchModified(ZWObjectRef(changed->tiledPatch()),
                              {{QStringLiteral("sender"), sender}, {QStringLiteral("screenGuidesWereModified"), true}});
        postGraphModified(*document);
    });
    // Posted once after the addition step; undo and redo do not repeat it.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&m_document));
}

void QBTDocumentWindowController::addScrollTrigger(QObject*)
{
    // Unlike a keyline, a scroll trigger can be added while the canvas is collapsed.
    QBTFragment* screen = fragmentForAddition(false);
    if (!screen)
        return;
    const qsizetype count = screen->screenGuidesIncludingMaster().size();
    // Scroll triggers run parallel to the X axis and keylines to the Y axis; both start at
    // position 0.
    const QBTScreenGuidePtr guide =
        QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(0, screen->defaultScreenFormat());
    guide->setName(ZWFormat(QStringLiteral("Scroll trigger %ld"), qint64(count + 1)));
    QBTDocument* document = &m_document;
    // This announcement posts only the graph change, without the patch notification that carries
    // screenGuidesWereModified.
    addGuideWithUndo(m_document, *screen, guide, kAddScrollTriggerActionName, [document] { postGraphModified(*document); });
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&m_document));
}

// --- empty elements

std::shared_ptr<QBTClipContainer> QBTDocumentWindowController::makeClipContainer(QBTFragment& screen, const QString& name,
                                                                                const ZWClassInfo* clipClass,
                                                                                bool spanPages)
{
    // The container class comes from the screen, so each kind of screen decides which container it
    // uses. A screen without one, or a class that does not create a QBTClipContainer, gives null.
    const ZWClassInfo* containerClass = screen.clipContainerClass();
    const auto container = std::dynamic_pointer_cast<QBTClipContainer>(containerClass ? containerClass->create() : nullptr);
    if (!container)
        return nullptr;
    // initWithName makes the container's element of clipClass; if no element comes out, the next
    // check logs it and drops the container.
    container->initWithName(name, clipClass, nullptr);
    const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
    if (!element) {
        ZWLog(QStringLiteral("** %s: no element of class '%@' could be made"), ZW_METHOD_NAME,
              clipClass ? clipClass->name() : QString());
        return nullptr;
    }
    // On a paged screen with spanPages, the element lasts as long as the whole sequence; on any
    // other screen its duration stays as it was made.
    if (const auto* pages = dynamic_cast<const QBTSequenceFragment*>(&screen); pages && spanPages)
        element->setDurationInClipPoints(pages->durationInClipPoints());
    return container;
}

void QBTDocumentWindowController::registerContainerAdditionUndo(QBTFragment& screen,
                                                                const std::shared_ptr<QBTClipContainer>& container,
                                                                const QString& actionName)
{
    ZWUndoManager* undo = m_document.undoManager();
    // Without an undo manager the addition cannot be undone, and the change is only counted.
    if (!undo) {
        m_document.updateChangeCount(ZWDocumentChangeType::Done);
        return;
    }
    undo->beginUndoGrouping();
    // containerUndoFollowUp supplies what runs after an undo or redo of the addition.
    QBTAdditionUndo::registerClipContainerAddition(*undo, screen.sharedAs<QBTFragment>(), {container},
                                                   containerUndoFollowUp(screen));
    undo->setActionName(actionName);
    undo->endUndoGrouping();
}

void QBTDocumentWindowController::addEmptyElement(const QString& name, const ZWClassInfo* clipClass,
                                                  const std::function<void(QBTClipBaseElement&)>& addRules)
{
    // needsCanvas is false, so empty elements can be added while the canvas is collapsed.
    QBTFragment* screen = fragmentForAddition(false);
    if (!screen)
        return;
    // spanPages is true, so an empty element covers every page of a paged screen.
    const std::shared_ptr<QBTClipContainer> container = makeClipContainer(*screen, name, clipClass, true);
    if (!container)
        return;
    // The container joins the screen before addRules runs and before the undo step is registered,
    // so the rules apply to an element that is already on its screen.
    screen->addClipContainer(container);
    const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
    // element is not null here, because makeClipContainer answers no container without one.
    addRules(*element);
    registerContainerAdditionUndo(*screen, container, kAddElementActionName);
    trackContentsInSequenceDidChange();
    postPatchModified(ZWObjectRef(screen->tiledPatch()));
}

void QBTDocumentWindowController::addScriptedClipToFragment(QObject*)
{
    // The plug-in element class comes with the plug-in elements; until it is registered nothing is made.
    const ZWClassInfo* scripted = ZWClassRegistry::shared().classNamed(QStringLiteral("QBTScriptedClip"));
    // With the class missing, the log is written only when a screen is in editing; otherwise
    // fragmentForAddition has already shown its alert.
    if (!scripted) {
        if (fragmentForAddition(false))
            ZWLog(QStringLiteral("** %s: no element class QBTScriptedClip"), ZW_METHOD_NAME);
        return;
    }
    addEmptyElement(QStringLiteral("scripted"), scripted, [](QBTClipBaseElement& element) {
        // Pinned to the left and top edges, so it keeps its corner as the screen grows.
        QBTPinClipToScreenEdges(element, {QBTLayoutEdgeLeft, QBTLayoutEdgeTop});
    });
}

void QBTDocumentWindowController::addTextBlock(QObject*)
{
    addEmptyElement(QStringLiteral("text block"), &QBTExpandingTextClip::staticClassInfo(), [](QBTClipBaseElement& element) {
        // The text block spans the width between the left and right edges; its top edge is
        // constrained through the layout flow against a bottom edge rather than pinned.
        QBTPinClipToScreenEdges(element, {QBTLayoutEdgeLeft, QBTLayoutEdgeRight});
        const QBTLayoutRulePtr top = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop);
        top->setConstrainer(QBTLayoutConstrainerLayoutFlow);
        top->setConstrainingEdge(QBTLayoutEdgeBottom);
        element.addLayoutRule(top);
    });
}

void QBTDocumentWindowController::addGraphic(QObject*)
{
    addEmptyElement(QStringLiteral("graphic"), &QBTGraphicClip::staticClassInfo(), [](QBTClipBaseElement& element) {
        // Pinned to the left and top edges like the plug-in element.
        QBTPinClipToScreenEdges(element, {QBTLayoutEdgeLeft, QBTLayoutEdgeTop});
    });
}

// --- placement

void QBTDocumentWindowController::setPendingNewTrack(const std::shared_ptr<QBTClipContainer>& container,
                                                     PendingTrackFinisher finisher)
{
    // A later call before the sheet ends replaces the pending element and finisher. The screen
    // recorded is the one in editing at that moment, and it is held weakly.
    m_pendingNewTrack = container;
    m_pendingNewTrackFinisher = std::move(finisher);
    QBTFragment* screen = m_document.fragmentInEditing();
    m_pendingNewTrackScreen = screen ? screen->sharedAs<QBTFragment>() : std::shared_ptr<QBTFragment>();
    // One sheet for whatever is pending when it opens: a later import only replaces the element.
    if (m_placementChooserScheduled || m_clipPlacementWinCtrl)
        return;
    // The flag marks a sheet that is scheduled but not yet open. While it or an open chooser is
    // set, the early return above leaves only the pending element changed.
    m_placementChooserScheduled = true;
    std::weak_ptr<QBTDocumentWindowController> self = weak_from_this();
    // The callback holds the controller weakly, so a window closed within the delay opens no
    // sheet. If the pending element was cleared in the meantime, no sheet opens either.
    ZWMainQueue::after(kPlacementSheetDelay, [self] {
        if (const std::shared_ptr<QBTDocumentWindowController> controller = self.lock()) {
            controller->m_placementChooserScheduled = false;
            if (controller->m_pendingNewTrack)
                controller->_runClipPlacementChooserForPendingNewTrack();
        }
    });
}

void QBTDocumentWindowController::_runClipPlacementChooserForPendingNewTrack()
{
    // This member keeps the chooser alive until it reports its selection.
    m_clipPlacementWinCtrl = std::make_unique<QBTClipPlacementChooserWindowController>();
    m_clipPlacementWinCtrl->runWithDelegate(this, m_window.get());
}

void QBTDocumentWindowController::clipPlacementChooserEndedWithSelection(qint64 selection)
{
    // The chooser may still be returning into its own code: it goes on a later turn.
    if (m_clipPlacementWinCtrl)
        m_clipPlacementWinCtrl.release()->deleteLater();
    // The pending state is taken out and cleared before anything else, so every outcome, cancel
    // included, leaves nothing pending for the next addition.
    std::shared_ptr<QBTClipContainer> container = std::move(m_pendingNewTrack);
    m_pendingNewTrack.reset();
    PendingTrackFinisher finisher = std::move(m_pendingNewTrackFinisher);
    m_pendingNewTrackFinisher = nullptr;
    // A screen deleted since the element became pending locks to null and is caught by the check
    // below.
    const std::shared_ptr<QBTFragment> screen = m_pendingNewTrackScreen.lock();
    m_pendingNewTrackScreen.reset();
    if (selection == QBTClipPlacementChooserWindowController::kPlacementCancelled || !container)
        return;
    const QBTAppPatch* graph = m_document.appPatch();
    // The element is placed only while its recorded screen is still a node of the app graph;
    // otherwise it is logged and dropped.
    if (!screen || !graph || !graph->allNodes().contains(TBNNodePtr(screen))) {
        ZWLog(QStringLiteral("** %s: the screen of the new element '%@' is no longer in the project; it is dropped"),
              ZW_METHOD_NAME, container->name());
        return;
    }
    screen->addClipContainer(container);
    const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
    if (!element)
        return;
    // Fill screen pins all four edges. Draw frame pins left and top with a 0.1 by 0.1 size that
    // the boxing session below then draws out. Any other selection adds no rules.
    if (selection == QBTClipPlacementChooserWindowController::kPlacementFillScreen) {
        QBTPinClipToScreenEdges(*element, {QBTLayoutEdgeLeft, QBTLayoutEdgeRight, QBTLayoutEdgeTop, QBTLayoutEdgeBottom});
    } else if (selection == QBTClipPlacementChooserWindowController::kPlacementDrawFrame) {
        QBTPinClipToScreenEdges(*element, {QBTLayoutEdgeLeft, QBTLayoutEdgeTop});
        element->setContentSizeInPoints(QSizeF(0.1, 0.1));
    }
    // The undo step is registered on the recorded screen, which may no longer be the one in
    // editing.
    registerContainerAdditionUndo(*screen, container, kPlaceElementActionName);
    const bool inEditing = m_document.fragmentInEditing() == screen.get();
    // When the screen is in editing, the finisher runs between two track-change notices. The
    // element's caches are dropped after it, so what the finisher changed shows up.
    if (finisher) {
        if (inEditing)
            trackContentsInSequenceDidChange();
        finisher();
        element->invalidateCaches();
        if (inEditing)
            trackContentsInSequenceDidChange();
    }
    element->setNeedsLayout(true);
    element->ownedNodeWasModified(element->sourceNode());
    postPatchModified(ZWObjectRef(element->subpatch()));
    // For a frame drawn on the screen in editing, the canvas starts a boxing session on the
    // element, and the layout pass and its notification below are skipped.
    if (selection == QBTClipPlacementChooserWindowController::kPlacementDrawFrame && inEditing) {
        if (QBTCanvasPane* canvas = canvasPane())
            canvas->startLayoutBoxingSessionWithClip(element);
        return;
    }
    if (inEditing)
        trackContentsInSequenceDidChange();
    // Otherwise the screen lays out its elements for the format in editing, and the notification
    // names the new element as the one whose layout changed.
    screen->performClipLayoutForFormat(screen->screenFormatInEditing());
    postPatchModified(ZWObjectRef(screen->tiledPatch()), {{QStringLiteral("sender"), senderValue(this)},
                                             {QStringLiteral("layoutModifiedForClips"), QVariantList{ZWVariant(element)}}});
}
