// Containers from the selection: the selected elements move into a new stencil on the project map and a
// nested block or a list shows it in their place, or they are grouped in place inside a box.

#include "QBTCanvasViewController.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCanvasViewControllerDelegate.h"
#include "QBTCardClip.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTClipTextAccess.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTExpandingBoxClip.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTGridContainerClip.h"
#include "QBTLayoutRule.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenElements.h"
#include "QBTScreenGuide.h"
#include "QBTSheetRow.h"
#include "QBTSingleClipContainer.h"
#include "QBTTrack.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWStyledRect.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Key under which the records of removed containers are handed to addTracksFromUndo, so that undo
// can put each one back.
const QString kContainerInfos = QStringLiteral("clipContainerInfos");

using ElementPtr = std::shared_ptr<QBTClipBaseElement>;

// Null when the element has no clip container or when its container is not a QBTClipContainer.
QBTClipContainerPtr containerOf(const QBTClipBaseElement& element)
{
    return std::dynamic_pointer_cast<QBTClipContainer>(element.clipContainer());
}

// Returns the first group on the screen that places clips in the layout flow, or null when no
// group does.
QBTClipContainerGroupPtr flowGroupOf(const QBTFragment& screen)
{
    for (const QBTClipContainerGroupPtr& group : screen.clipContainerGroups())
        if (group && group->placesClipsInLayoutFlow())
            return group;
    return nullptr;
}

// With lowerCased set, only the group's name is lowered before the comparison, so the caller must
// pass a name that is already lower case, such as "background".
QBTClipContainerGroupPtr groupNamed(const QBTFragment& screen, const QString& name, bool lowerCased)
{
    for (const QBTClipContainerGroupPtr& group : screen.clipContainerGroups())
        if (group && (lowerCased ? group->name().toLower() == name : group->name() == name))
            return group;
    return nullptr;
}

// The guide a rule is on, when it is on one.
QBTScreenGuidePtr guideOf(const QBTLayoutRulePtr& rule)
{
    // Only a rule with the custom constrainer can carry a guide; any other constrainer, or a
    // custom constrainer that is not a screen guide, gives null.
    if (!rule || rule->constrainer() != QBTLayoutConstrainerCustom)
        return nullptr;
    return std::dynamic_pointer_cast<QBTScreenGuide>(rule->customConstrainer());
}

// Builds a new rule for the edge, constrained to the screen (or the stencil, inside one), with the
// offset given in points rather than pixels.
QBTLayoutRulePtr screenRule(quint64 edge, double offsetInPoints)
{
    QBTLayoutRulePtr rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
    rule->setConstrainer(QBTLayoutConstrainerScreen);
    rule->setPointOffsetFromConstrainer(offsetInPoints);
    return rule;
}

// The old rule is taken off first so that the element does not hold two rules for the same edge;
// with no old rule this only adds.
void replaceRule(QBTClipBaseElement& element, const QBTLayoutRulePtr& old, const QBTLayoutRulePtr& rule)
{
    if (old)
        element.removeLayoutRule(old);
    element.addLayoutRule(rule);
}

} // namespace

// A node counts as near when its centre is less than 10 away from the point in x, or less than 8
// away in y; one close axis is enough. With no document or graph, nothing is near.
bool QBTCanvasViewController::_nodesExistNearPoint(const QPointF& point) const
{
    QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    if (!graph)
        return false;
    for (const TBNNodePtr& node : graph->allNodes()) {
        if (!node)
            continue;
        const QPointF centre = node->centerPoint();
        if (std::abs(centre.x() - point.x()) < 10.0 || std::abs(centre.y() - point.y()) < 8.0)
            return true;
    }
    return false;
}

// Children of a box are removed before the box itself by recursion, so their records come ahead of
// the box's record in undoInfos, and nested boxes unfold depth first.
void QBTCanvasViewController::_removeClipContainerAndChildren(const QBTClipContainerPtr& container, QVariantList& undoInfos)
{
    if (!m_fragment || !container)
        return;
    const QBTClipContainerPtr keep = container;
    if (container->isBoxContainer()) {
        for (const QBTClipContainerPtr& child : m_fragment->findChildrenOfBoxContainer(container))
            _removeClipContainerAndChildren(child, undoInfos);
    }
    // The group and index are read before removal, because removeClipContainer takes the container
    // out of its group; the index is -1 when it has no group.
    const QBTClipContainerGroupPtr group = m_fragment->groupForClipContainer(container);
    const qint64 index = group ? group->contents().indexOf(container) : -1;
    m_fragment->removeClipContainer(container);
    // Each record holds the container, its former group and its former index, which is all that
    // re-adding needs.
    undoInfos.append(QVariantMap{{QStringLiteral("clipContainer"), ZWVariant(container)},
                                 {QStringLiteral("group"), ZWVariant(group)},
                                 {QStringLiteral("index"), index}});
}

// Builds a new stencil node on the project map holding a copy of each selected element, with edge
// rules rewritten relative to the selection's bounds; it reports those bounds in pixels and
// whether every copied element was in the layout flow.
std::shared_ptr<QBTNestableFragment> QBTCanvasViewController::_copyLayersIntoNewStencil(
    const QList<ElementPtr>& elements, const QString& proposedName, bool removeCenterAlignment, QRectF* boundsOnScreen,
    bool* inScrollFlow)
{
    QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    const std::shared_ptr<VivuTiledPatch> patch = m_fragment ? m_fragment->tiledPatch() : nullptr;
    if (!graph || !patch)
        return nullptr;
    // The patch's order from the back: the working order of the copies.
    QList<ElementPtr> working;
    const QList<VivuLayerPtr> layers = patch->layers();
    // Layers are walked back to front, and each is matched to a selected element by pointer
    // identity, so working follows the patch's stacking order whatever order the selection came
    // in. An element that is not a layer of this patch is dropped, and a duplicate in the
    // selection is added only once, because of the break.
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        for (const ElementPtr& element : elements) {
            if (element && element.get() == it->get()) {
                working.append(element);
                break;
            }
        }
    }
    // A mismatch is only logged; the copy goes ahead with the filtered list.
    if (working.size() != elements.size())
        ZWLog(QStringLiteral("** %s: invalid count filtering layers array: %@, %@"), ZW_METHOD_NAME,
              qint64(working.size()), qint64(elements.size()));

    // The proposed name is passed through the graph's validateNodeName before the stencil is made.
    auto stencil = std::make_shared<QBTNestableFragment>(graph->validateNodeName(proposedName, 0));
    stencil->makeDefaultClipContainers();
    stencil->setAskUserAboutDefaultElementsOnOpen(false);
    // The first spot is 30 across and -100 in y from the screen's node; each crowded spot moves 30
    // across and -20 in y. Example: a screen at (200, 300) tries (230, 200), then (260, 180), and
    // so on until no node is near.
    QPointF place = m_fragment->centerPoint() + QPointF(30, -100);
    while (_nodesExistNearPoint(place))
        place += QPointF(30, -20);
    stencil->setCenterPoint(place);
    graph->addNode(stencil);
    // Adding to the focused map section is optional; without a delegate or focused section the
    // node is only on the graph.
    if (QBTProjectMapSection* section = m_delegate ? m_delegate->focusedProjectMapSection() : nullptr)
        section->addProjectNode(stencil);

    const QBTMobileScreenFormat format = m_fragment->screenFormatInEditing();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // The bounds are in pixels for the editing format; dividing by ppp turns them into points.
    const QRectF bounds = _calcLayoutBoundsForElements(working, format);
    // Rounded up to whole points; what is left of a pixel's conversion is noise, not a point more.
    const auto wholePoints = [ppp](double pixels) { return std::ceil(pixels / ppp - 1e-6); };
    stencil->setContentSizeInPoints(QSizeF(wholePoints(bounds.width()), wholePoints(bounds.height())));
    // An empty size when the screen has no render size for the format; it then puts right and
    // bottom screen rules at offset zero from the screen edge.
    const QSizeF screenSize = m_fragment->renderSizeForFormat(format).value_or(QSizeF());

    const QBTClipContainerGroupPtr stencilFlow = flowGroupOf(*stencil);
    const QBTClipContainerGroupPtr stencilBackground = groupNamed(*stencil, QStringLiteral("background"), true);
    // This is the edge along which the stencil's flow stacks its clips; only rules on that edge
    // keep the flow constrainer.
    const quint64 flowEdge = stencil->layoutIsHorizontal() ? QBTLayoutEdgeLeft : QBTLayoutEdgeTop;
    // The count grows as the loop runs, so while an element is handled it counts the flow elements
    // up to and including that one. The first flow element therefore sees 1 and its flow offset is
    // dropped to 0, while later ones keep theirs.
    int flowCount = 0;
    for (const ElementPtr& element : working) {
        const QBTClipContainerPtr container = containerOf(*element);
        const QBTClipContainerGroupPtr group = container ? m_fragment->groupForClipContainer(container) : nullptr;
        const bool inFlow = group && group->placesClipsInLayoutFlow();
        if (inFlow)
            ++flowCount;

        // When the stencil cannot make a container, the element is skipped without a copy, but it
        // has already been counted in flowCount.
        const ZWClassInfo* kind = stencil->clipContainerClass();
        const auto copyContainer = kind ? std::dynamic_pointer_cast<QBTClipContainer>(kind->create()) : nullptr;
        if (!copyContainer)
            continue;
        // The copy takes the original container's name and plugin when there is one, and otherwise
        // the element's own name; its class info is always the element's.
        copyContainer->initWithName(container ? container->name() : element->name(), &element->classInfo(),
                                    container ? container->plugin() : nullptr);
        // The copy is of the selected element itself, also when it sits on a track among other items.
        // Element copies carry their rules, which are rewritten for the stencil below.
        const auto copy = std::dynamic_pointer_cast<QBTClipBaseElement>(element->copyObject());
        // Whatever the fresh track already holds is emptied from the end. A null entry is dropped
        // by trimming the list, since there is no clip to ripple-delete; after that the single
        // copy is added.
        if (auto* track = dynamic_cast<QBTTrack*>(copyContainer.get())) {
            while (!track->clipsAndGaps().isEmpty()) {
                const ElementPtr entry = track->clipsAndGaps().constLast();
                if (!entry) {
                    track->_setClipsAndGaps(track->clipsAndGaps().mid(0, track->clipsAndGaps().size() - 1));
                    continue;
                }
                track->rippleDeleteClip(entry);
            }
            if (copy)
                track->addClip(copy);
        } else if (auto* single = dynamic_cast<QBTSingleClipContainer*>(copyContainer.get())) {
            single->setClip(copy);
        }
        stencil->addClipContainer(copyContainer);

        bool cardInBackground = false;
        QBTClipContainerGroupPtr target;
        // A card goes into the background group only when it is the sole element copied and the
        // stencil has such a group. Otherwise an element from the flow goes to the stencil's flow
        // group, and any other element goes to the stencil group with exactly the same name as its
        // old group.
        if (stencilBackground && working.size() == 1 && dynamic_cast<QBTCardClip*>(element.get())) {
            target = stencilBackground;
            cardInBackground = true;
        } else if (inFlow && stencilFlow) {
            target = stencilFlow;
        } else if (group) {
            target = groupNamed(*stencil, group->name(), false);
        }
        // The container is appended to the end of its target group, and only moved when it is not
        // already there; with no target it stays where addClipContainer put it.
        if (target) {
            const QBTClipContainerGroupPtr current = stencil->groupForClipContainer(copyContainer);
            if (current != target) {
                if (current)
                    current->removeClipContainer(copyContainer);
                target->insertClipContainer(copyContainer, target->contents().size());
            }
        }

        // A single-clip container may report no clips and gaps, so its one clip is read directly
        // instead.
        QList<ElementPtr> items = copyContainer->clipsAndGaps();
        if (auto* single = dynamic_cast<QBTSingleClipContainer*>(copyContainer.get()); single && items.isEmpty())
            items = {single->clip()};
        for (const ElementPtr& item : items) {
            if (!item)
                continue;
            // This is called with the stencil before the edges are rewritten.
            item->resetReferencesOutsideContainingFragment(stencil);
            const auto guidePixels = [&](const QBTLayoutRulePtr& rule) {
                const QBTScreenGuidePtr guide = guideOf(rule);
                return guide ? guide->computedPositionForScreenFormat(format) : 0.0;
            };
            // Flow rules keep their flow offset in pixels, except for the first flow element or a
            // lone one. Other left rules become guide position plus offset, less the bounds' left.
            // Example with ppp 2, a guide at 32 px, an offset of 8 pt and bounds.x of 40: 32 + 16
            // - 40 = 8 px, which gives a 4 pt screen rule.
            if (const QBTLayoutRulePtr left = item->priorityRuleForEdge(QBTLayoutEdgeLeft)) {
                const double v = left->constrainer() == QBTLayoutConstrainerLayoutFlow
                                     ? (flowCount > 1 ? left->pointOffsetFromConstrainer() * ppp : 0.0)
                                     : guidePixels(left) + left->pointOffsetFromConstrainer() * ppp - bounds.x();
                // Centring is removed only from items that have a left rule, since that is the
                // only place it is turned off.
                if (removeCenterAlignment)
                    item->setCenterContentOnLeftEdge(false);
                const QBTLayoutRulePtr rule = screenRule(QBTLayoutEdgeLeft, v / ppp);
                if (inFlow && flowEdge == QBTLayoutEdgeLeft)
                    rule->setConstrainer(QBTLayoutConstrainerLayoutFlow);
                replaceRule(*item, left, rule);
            }
            // The right offset is measured from the guide, or from the screen's right edge, to the
            // bounds' right edge. Example with ppp 2, a screen width of 750, an offset of -20 pt
            // and bounds ending at 700: 750 - 40 - 700 = 10 px, which gives 5 pt.
            if (const QBTLayoutRulePtr right = item->priorityRuleForEdge(QBTLayoutEdgeRight)) {
                const QBTScreenGuidePtr guide = guideOf(right);
                const double v = (guide ? guidePixels(right) : screenSize.width()) + right->pointOffsetFromConstrainer() * ppp
                                 - (bounds.x() + bounds.width());
                replaceRule(*item, right, screenRule(QBTLayoutEdgeRight, v / ppp));
            } else if (cardInBackground) {
                item->addLayoutRule(screenRule(QBTLayoutEdgeRight, 0));
            }
            // Same rewrite as for the left edge, measured against bounds.y, with the flow
            // constrainer kept only when the stencil flows vertically.
            if (const QBTLayoutRulePtr top = item->priorityRuleForEdge(QBTLayoutEdgeTop)) {
                const double v = top->constrainer() == QBTLayoutConstrainerLayoutFlow
                                     ? (flowCount > 1 ? top->pointOffsetFromConstrainer() * ppp : 0.0)
                                     : guidePixels(top) + top->pointOffsetFromConstrainer() * ppp - bounds.y();
                const QBTLayoutRulePtr rule = screenRule(QBTLayoutEdgeTop, v / ppp);
                if (inFlow && flowEdge == QBTLayoutEdgeTop)
                    rule->setConstrainer(QBTLayoutConstrainerLayoutFlow);
                replaceRule(*item, top, rule);
            }
            if (const QBTLayoutRulePtr bottom = item->priorityRuleForEdge(QBTLayoutEdgeBottom)) {
                const QBTScreenGuidePtr guide = guideOf(bottom);
                const double v = (guide ? guidePixels(bottom) : screenSize.height())
                                 + bottom->pointOffsetFromConstrainer() * ppp - (bounds.y() + bounds.height());
                replaceRule(*item, bottom, screenRule(QBTLayoutEdgeBottom, v / ppp));
            } else if (cardInBackground) {
                item->addLayoutRule(screenRule(QBTLayoutEdgeBottom, 0));
            }
        }
    }

    // The stencil takes its orientation support from the root node, and the app's default format
    // is applied again to the root and its fragments, which now include the stencil.
    if (const std::shared_ptr<QBTAppPatchRootNode> root = graph->rootNodePtr()) {
        stencil->setSupportsPortraitLayouts(root->supportsPortraitLayouts());
        stencil->setSupportsLandscapeLayouts(root->supportsLandscapeLayouts());
        m_doc->setAppDefaultFormatInRootAndFragments(root->defaultScreenFormat());
    }
    // Laid out as the screen it came from until the editor opens it.
    if (!stencil->supportsPortraitLayouts() && !stencil->supportsLandscapeLayouts()) {
        stencil->setScreenFormatInEditing(format);
        stencil->applyScreenFormat(format);
    }
    stencil->performClipLayoutForFormat(stencil->screenFormatInEditing());
    if (boundsOnScreen)
        *boundsOnScreen = bounds;
    if (inScrollFlow)
        *inScrollFlow = !working.isEmpty() && flowCount == working.size();
    return stencil;
}

// Replaces the selection with a nested-block container that shows a new stencil. When every
// element sits on one keyline, the block is placed on that keyline instead of at a plain screen
// offset.
void QBTCanvasViewController::makeNestedBlockFromSelected(QObject*)
{
    const QList<ElementPtr> selection = selectedElementsForLayout();
    QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    if (selection.isEmpty() || !m_fragment || !graph)
        return;
    const QBTMobileScreenFormat format = m_fragment->screenFormatInEditing();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);

    // The keyline the selection is on, when all of it is on one.
    QBTScreenGuidePtr keyline;
    bool complex = false;
    int attached = 0;
    int centred = 0;
    for (const ElementPtr& element : selection) {
        const QBTScreenGuidePtr guide = guideOf(element->priorityRuleForEdge(QBTLayoutEdgeLeft));
        if (!guide)
            continue;
        if (keyline && guide != keyline) {
            keyline = nullptr;
            complex = true;
            break;
        }
        keyline = guide;
        ++attached;
        if (element->centerContentOnLeftEdge())
            ++centred;
    }
    // It is also complex when some elements are not on the keyline, or when only some are centred.
    // Example: of three selected, two on the same keyline and one free gives complex, but the
    // keyline is kept.
    if (keyline && (attached < selection.size() || (centred > 0 && centred < attached)))
        complex = true;
    // Every selected element must be on the keyline and centred on it, since the count is compared
    // with the whole selection.
    const bool allCentred = keyline && centred == selection.size();

    QRectF bounds;
    bool inScrollFlow = false;
    // With everything centred, centring is taken off the copies because the block itself carries
    // it instead.
    const std::shared_ptr<QBTNestableFragment> stencil =
        _copyLayersIntoNewStencil(selection, QStringLiteral("nested"), allCentred, &bounds, &inScrollFlow);
    if (!stencil)
        return;

    // A nested block has no data sheet, so null is passed for it.
    const QBTClipContainerPtr container = _replaceSelectionWithContainer(
        selection, QStringLiteral("nested"), QBTNestingContainerClip::staticClassInfo(), QStringLiteral("Make Component"), stencil, nullptr);
    if (!container)
        return;

    // A block made from flow elements is moved to the end of the screen's flow group.
    if (inScrollFlow) {
        if (const QBTClipContainerGroupPtr flow = flowGroupOf(*m_fragment)) {
            if (const QBTClipContainerGroupPtr current = m_fragment->groupForClipContainer(container))
                current->removeClipContainer(container);
            flow->insertClipContainer(container, flow->contents().size());
        }
    }
    const ElementPtr block = QBTElementOfClipContainer(container);
    if (!block)
        return;
    if (auto* holder = dynamic_cast<QBTNestedFragmentHolding*>(block.get()))
        holder->setNestedFragment(stencil);
    // The block takes the stencil's content size, which is already rounded to whole points.
    block->setContentSizeInPoints(stencil->contentSizeInPoints());
    if (inScrollFlow && flowGroupOf(*m_fragment))
        block->setContributesToLayoutFlow(true);

    // The bounds' left in points. With a keyline, the rule is rebased onto it. Example with ppp 2,
    // bounds.x 80 and a keyline at 32 px: 40 - 16 = 24 pt from the keyline.
    const QBTLayoutRulePtr left = screenRule(QBTLayoutEdgeLeft, bounds.x() / ppp);
    if (keyline) {
        left->setConstrainer(QBTLayoutConstrainerCustom);
        left->setCustomConstrainer(keyline);
        left->setPointOffsetFromConstrainer(left->pointOffsetFromConstrainer() - keyline->computedPositionForScreenFormat(format) / ppp);
        if (allCentred)
            block->setCenterContentOnLeftEdge(true);
    }
    block->addLayoutRule(left);
    const QBTLayoutRulePtr top = screenRule(QBTLayoutEdgeTop, bounds.y() / ppp);
    // In the flow, the top rule follows the flow, and the offset from bounds.y becomes the flow
    // offset.
    if (inScrollFlow)
        top->setConstrainer(QBTLayoutConstrainerLayoutFlow);
    block->addLayoutRule(top);

    // Links between fragments are rebuilt and the patch change is posted, because a new node was
    // added to the graph.
    graph->recreateConnectionsForFragmentLinks();
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph));
    _updateEntireCompAndNotify();
    // Laid out now, so that the block shows where the elements were.
    _performClipLayoutAndNotifyOfClips(std::nullopt);
    if (m_delegate)
        m_delegate->trackContentsInSequenceDidChange();

    // The controller is guarded by a QPointer and the block by a weak pointer, so the deferred
    // step does nothing if either is gone by then. The alert comes after the block has been
    // selected.
    QPointer<QBTCanvasViewController> canvas(this);
    const std::weak_ptr<QBTClipBaseElement> made = block;
    ZWMainQueue::after(0.001, this, [canvas, made, complex] {
        const ElementPtr element = made.lock();
        if (!canvas || !element)
            return;
        canvas->_notifyOfSelection({element});
        if (complex)
            ZWPrompter::current()->runAlert(
                ZWAlertStyle::Warning, QStringLiteral("Unable to translate alignments. The new layout may be off."),
                QStringLiteral("\nThere were complex alignments that couldn't be fully translated. This could mean e.g. a "
                               "mix of elements where some are centered on a keyline and others are not.\n\nSorry about "
                               "that! You can undo to get back.\n"),
                {QStringLiteral("Ok")});
    });
}

// Registers the undo for the nodes made by a conversion. Each run of the step removes or re-adds
// the stencil and the optional sheet, then registers its own inverse, so undo and redo keep
// alternating.
void QBTCanvasViewController::_registerStencilRemovalUndo(const std::shared_ptr<QBTFragment>& stencil,
                                                          const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr;
    QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    if (!undo || !graph || !stencil)
        return;
    QPointer<QBTCanvasViewController> canvas(this);
    QBTProjectMapSection* section = m_delegate ? m_delegate->focusedProjectMapSection() : nullptr;
    // A shared reference to the section is kept so that later steps can reach it; it stays null
    // when there is no focused section.
    const std::shared_ptr<QBTProjectMapSection> sectionRef =
        section ? std::dynamic_pointer_cast<QBTProjectMapSection>(section->sharedAs<ZWObject>()) : nullptr;
    // Undo takes the made nodes off the project (and the map section); redo puts them back.
    auto step = std::make_shared<std::function<void(bool)>>();
    // The step refers to itself only weakly, to avoid a cycle. It is kept alive by the closure
    // that the undo manager holds.
    const std::weak_ptr<std::function<void(bool)>> self = step;
    *step = [canvas, stencil, sheet, sectionRef, self](bool remove) {
        if (!canvas || !canvas->m_doc)
            return;
        QBTAppPatch* graph = canvas->m_doc->appPatch();
        QList<TBNNodePtr> nodes{stencil};
        if (sheet)
            nodes.append(sheet);
        for (const TBNNodePtr& node : nodes) {
            // Removal takes each node off the section before deleting it from the graph, and
            // re-adding goes the other way round. The stencil is handled before the sheet.
            if (remove) {
                if (sectionRef)
                    sectionRef->removeProjectNode(node);
                graph->deleteNode(node);
            } else {
                graph->addNode(node);
                if (sectionRef)
                    sectionRef->addProjectNode(node);
            }
        }
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph));
        const std::shared_ptr<std::function<void(bool)>> step = self.lock();
        if (ZWUndoManager* undo = canvas->m_doc->undoManager(); undo && step) {
            // Each run registers the opposite action on the same target, so the next undo or redo
            // reverses this one.
            undo->registerUndo(ZWObjectRef(stencil.get()), [step, remove](const QVariant&) { (*step)(!remove); });
        }
    };
    undo->registerUndo(ZWObjectRef(stencil.get()), [step](const QVariant&) { (*step)(true); });
}

// Creates the replacing container first; if that fails, the selection is left untouched. Otherwise
// the selected containers and their box children are removed, the new one is added, and the undo
// records are grouped under actionName.
QBTClipContainerPtr QBTCanvasViewController::_replaceSelectionWithContainer(const QList<ElementPtr>& selection,
                                                                            const QString& name, const ZWClassInfo& kind,
                                                                            const QString& actionName,
                                                                            const std::shared_ptr<QBTFragment>& stencil,
                                                                            const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    const ZWClassInfo* containerKind = m_fragment ? m_fragment->clipContainerClass() : nullptr;
    const auto container = containerKind ? std::dynamic_pointer_cast<QBTClipContainer>(containerKind->create()) : nullptr;
    if (!container)
        return nullptr;
    // The selection is cleared before removal, so that it does not keep layers that are no longer
    // on the screen.
    m_selectedLayers.clear();
    QVariantList removed;
    for (const ElementPtr& element : selection)
        _removeClipContainerAndChildren(containerOf(*element), removed);

    // The name is validated against the screen's other containers, and kind sets the class of its
    // element.
    container->initWithName(m_fragment->validateClipContainerName(name), &kind, nullptr);
    m_fragment->addClipContainer(container);

    // One undo group holds three records: the node removal, deleting the new container, and, when
    // anything was removed, re-adding the old containers.
    if (ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr) {
        undo->beginUndoGrouping();
        undo->setActionName(actionName);
        _registerStencilRemovalUndo(stencil, sheet);
        undo->registerUndo(this, &QBTCanvasViewController::deleteTracksFromUndo, containerUndoRecord({container}));
        if (!removed.isEmpty())
            undo->registerUndo(this, &QBTCanvasViewController::addTracksFromUndo, QVariantMap{{kContainerInfos, removed}});
        undo->endUndoGrouping();
    }
    return container;
}

// Replaces the selection with a list container showing a new stencil, optionally with a generated
// sample data sheet. A flow list goes where the first flow element was.
void QBTCanvasViewController::makeRepeatingListFromSelected(QObject*)
{
    const QList<ElementPtr> selection = selectedElementsForLayout();
    QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    if (selection.isEmpty() || !m_fragment || !graph)
        return;

    const int answer = ZWPrompter::current()->runAlert(
        ZWAlertStyle::Informational, QStringLiteral("Should we create a data sheet for this list?"),
        QStringLiteral("\nTo fill out a list with content, you need a data sheet. It can be created automatically based on "
                       "the elements that were placed in the list.\n\nIf you already have a data sheet that you're "
                       "planning to use for this list, choose \"Don't Create\", then pick your existing data sheet in the "
                       "list element's settings.\n"),
        {QStringLiteral("Create Data Sheet"), QStringLiteral("Don't Create Data Sheet"), QStringLiteral("Cancel (Don't Make List)")});
    // Answer 0 creates a sheet and answer 1 does not; the third button, or any other value,
    // cancels with nothing changed.
    if (answer != 0 && answer != 1)
        return;
    const bool wantsSheet = answer == 0;
    // The answer may have taken a while: the selection is read again.
    const QList<ElementPtr> elements = selectedElementsForLayout();
    if (elements.isEmpty() || !m_fragment)
        return;
    const QBTMobileScreenFormat format = m_fragment->screenFormatInEditing();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);

    // Where the first of the selected elements in the layout flow sits in its group.
    std::optional<qsizetype> flowPosition;
    for (const ElementPtr& element : elements) {
        const QBTClipContainerPtr container = containerOf(*element);
        const QBTClipContainerGroupPtr group = container ? m_fragment->groupForClipContainer(container) : nullptr;
        if (!group || !group->placesClipsInLayoutFlow())
            continue;
        const qsizetype index = group->contents().indexOf(container);
        if (index >= 0 && (!flowPosition || index < *flowPosition))
            flowPosition = index;
    }

    QRectF bounds;
    bool inScrollFlow = false;
    const std::shared_ptr<QBTNestableFragment> stencil =
        _copyLayersIntoNewStencil(elements, QStringLiteral("List item"), false, &bounds, &inScrollFlow);
    if (!stencil)
        return;

    // The sample sheet: a column per element that takes sheet values, five rows.
    std::shared_ptr<QBTDataSheetNode> sheet;
    // A column is made for each element that can take sheet values, named after the element and
    // typed by its data collection type.
    if (wantsSheet) {
        sheet = std::make_shared<QBTDataSheetNode>(graph->validateNodeName(QStringLiteral("List data"), 0));
        QList<ElementPtr> columns;
        for (const ElementPtr& element : elements) {
            if (!element->canTakeValuesFromDataSheet())
                continue;
            columns.append(element);
            sheet->setTypeForColumnNamed(element->dataCollectionTypeId(), element->name());
        }
        // Five sample rows. Text elements get their current text with the row number, and other
        // column types get an empty string. Example: text "Title" in row 3 gives "Title (row 3)";
        // blank text on an element named "label" gives "label, row 3".
        for (qint64 row = 1; row <= 5; ++row) {
            QVariantMap values;
            for (const ElementPtr& element : columns) {
                QString value;
                if (element->dataCollectionTypeId() == QLatin1String("text")) {
                    const auto* access = dynamic_cast<QBTClipTextLayerAccess*>(element.get());
                    const std::shared_ptr<VivuLayer> layer = access ? access->textLayer() : nullptr;
                    const VivuLayerOwnedBaseNodePtr source = layer ? layer->sourceNode() : nullptr;
                    QString text;
                    if (const auto* node = dynamic_cast<VivuTextNode*>(source.get()))
                        text = node->text();
                    else if (const auto* holder = dynamic_cast<QBTTextHolding*>(source.get()))
                        text = holder->text();
                    value = !text.trimmed().isEmpty() ? QStringLiteral("%1 (row %2)").arg(text).arg(row)
                                            : QStringLiteral("%1, row %2").arg(element->name()).arg(row);
                }
                values.insert(element->name(), value);
            }
            // With no usable columns, each row still gets a value under "column 1", so that the
            // sheet is not empty.
            if (values.isEmpty())
                values.insert(QStringLiteral("column 1"), QStringLiteral("Row %1").arg(row));
            sheet->addSheetRow(std::make_shared<QBTSheetRow>(values));
        }
    }

    const QBTClipContainerPtr container = _replaceSelectionWithContainer(
        elements, QStringLiteral("list"), QBTGridContainerClip::staticClassInfo(), QStringLiteral("Make List"), stencil, sheet);
    if (!container)
        return;
    if (inScrollFlow) {
        if (const QBTClipContainerGroupPtr flow = flowGroupOf(*m_fragment)) {
            if (const QBTClipContainerGroupPtr current = m_fragment->groupForClipContainer(container))
                current->removeClipContainer(container);
            const qsizetype count = flow->contents().size();
            // Without a recorded position, the list goes to the end. The clamp keeps the index
            // within the flow's size after the removals.
            flow->insertClipContainer(container, std::clamp<qsizetype>(flowPosition.value_or(count), 0, count));
        }
    }
    const ElementPtr list = QBTElementOfClipContainer(container);
    if (!list)
        return;
    auto* holder = dynamic_cast<QBTNestedFragmentHolding*>(list.get());
    if (holder)
        holder->setNestedFragment(stencil);
    const QSizeF stencilSize = stencil->contentSizeInPoints();
    // The list is as wide as the stencil, and 2.1 stencils tall but at least 150 pt. Example: a
    // stencil 60 pt tall gives 126, so 150 is used; 100 pt gives 210.
    list->setContentSizeInPoints(QSizeF(stencilSize.width(), std::max(2.1 * stencilSize.height(), 150.0)));
    if (inScrollFlow)
        list->setContributesToLayoutFlow(true);
    // The list is placed at the selection's bounds, converted to points; no keyline is carried
    // over here.
    list->addLayoutRule(screenRule(QBTLayoutEdgeLeft, bounds.x() / ppp));
    const QBTLayoutRulePtr top = screenRule(QBTLayoutEdgeTop, bounds.y() / ppp);
    if (inScrollFlow)
        top->setConstrainer(QBTLayoutConstrainerLayoutFlow);
    list->addLayoutRule(top);

    if (sheet) {
        // The sheet is put on the map 190 across and -20 in y from the stencil, then added to the
        // graph and to the focused section.
        sheet->setCenterPoint(stencil->centerPoint() + QPointF(190, -20));
        graph->addNode(sheet);
        if (QBTProjectMapSection* section = m_delegate ? m_delegate->focusedProjectMapSection() : nullptr)
            section->addProjectNode(sheet);
        // When the list element is a nesting container clip, it is set to take its contents from
        // the new sheet.
        if (auto* grid = dynamic_cast<QBTNestingContainerClip*>(list.get())) {
            grid->setTakeContentsFromDataSheet(true);
            grid->setSourceDataSheet(sheet);
        }
        // This posting names the sheet as the modified node and this controller as its sender; a
        // plain modification notice follows below.
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph),
                                                   {{QStringLiteral("modifiedNode"), ZWVariant(std::static_pointer_cast<ZWObject>(sheet))},
                                                    {QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
    }

    graph->recreateConnectionsForFragmentLinks();
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph));
    _updateEntireCompAndNotify();
    _performClipLayoutAndNotifyOfClips(std::nullopt);
    if (m_delegate)
        m_delegate->trackContentsInSequenceDidChange();
    QPointer<QBTCanvasViewController> canvas(this);
    const std::weak_ptr<QBTClipBaseElement> made = list;
    ZWMainQueue::after(0.001, this, [canvas, made] {
        if (const ElementPtr element = made.lock(); canvas && element)
            canvas->_notifyOfSelection({element});
    });
}

// Groups the selection in place inside a transparent expanding box. The children move into the
// box's group right after the box, and their screen offsets become relative to the box's corner,
// with an undo step that can swap between the two states.
void QBTCanvasViewController::makeExpandingBoxFromSelected(QObject*)
{
    const QList<ElementPtr> selection = selectedElementsForLayout();
    if (selection.isEmpty() || !m_fragment)
        return;
    const ZWClassInfo* containerKind = m_fragment->clipContainerClass();
    const auto box = containerKind ? std::dynamic_pointer_cast<QBTClipContainer>(containerKind->create()) : nullptr;
    if (!box)
        return;
    box->initWithName(m_fragment->validateClipContainerName(QStringLiteral("group")),
                      &QBTExpandingBoxClip::staticClassInfo(), nullptr);
    // The container is marked as a box, which is also what makes _removeClipContainerAndChildren
    // remove its children with it.
    box->setIsBoxContainer(true);
    m_fragment->addClipContainer(box);
    const auto boxElement = std::dynamic_pointer_cast<QBTExpandingBoxClip>(QBTElementOfClipContainer(box));
    const QBTClipContainerGroupPtr boxGroup = m_fragment->groupForClipContainer(box);
    // Without an element or a group, the box cannot take children, so it is taken off the screen
    // again and nothing else changes.
    if (!boxElement || !boxGroup) {
        m_fragment->removeClipContainer(box);
        return;
    }
    // No padding, no border and a clear fill: the box only holds its children together.
    boxElement->setLeftPaddingInPoints(0);
    boxElement->setRightPaddingInPoints(0);
    boxElement->setTopPaddingInPoints(0);
    boxElement->setBottomPaddingInPoints(0);
    if (const ZWStyledRectPtr shape = boxElement->boxContentStylingShape()) {
        shape->setStrokeStyle(0);
        shape->setFillStyle(0);
        shape->setFillColor(ZWColor::colorWithWhite(1, 0));
    }

    const QBTMobileScreenFormat format = m_fragment->screenFormatInEditing();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // This is the smallest top-left corner of the selected frames, in points. The selection is not
    // empty, so both infinities are replaced.
    double x0 = std::numeric_limits<double>::infinity();
    double y0 = std::numeric_limits<double>::infinity();
    for (const ElementPtr& element : selection) {
        x0 = std::min(x0, element->layoutFrame().x() / ppp);
        y0 = std::min(y0, element->layoutFrame().y() / ppp);
    }
    boxElement->addLayoutRule(screenRule(QBTLayoutEdgeLeft, x0));
    boxElement->addLayoutRule(screenRule(QBTLayoutEdgeTop, y0));

    // What each child was and becomes, so that undo and redo can swap them.
    struct Move {
        QBTClipContainerPtr container;
        QBTClipContainerGroupPtr oldGroup;
        qsizetype oldIndex = -1;
        QBTClipContainerPtr oldBox;
        qsizetype newIndex = -1;
        QList<std::pair<QBTLayoutRulePtr, std::pair<double, double>>> offsets; // rule, (old, new)
    };
    auto moves = std::make_shared<QList<Move>>();
    // Children are inserted one after another, starting just after the box in the same group.
    qsizetype index = boxGroup->contents().indexOf(box) + 1;
    for (const ElementPtr& element : selection) {
        Move move;
        move.container = containerOf(*element);
        if (!move.container)
            continue;
        move.oldGroup = m_fragment->groupForClipContainer(move.container);
        move.oldIndex = move.oldGroup ? move.oldGroup->contents().indexOf(move.container) : -1;
        move.oldBox = move.container->containingBox();
        if (move.oldGroup)
            move.oldGroup->removeClipContainer(move.container);
        // Taking a child out of the box's own group can shrink that group, so the index is kept
        // within its size.
        index = std::min(index, boxGroup->contents().size());
        move.newIndex = index;
        boxGroup->insertClipContainer(move.container, index++);
        move.container->setContainingBox(box);
        // Only screen-constrained left and top rules are shifted by the box's corner, so the child
        // stays where it was. Example: a child at left 50 pt with x0 at 30 pt becomes 20 pt from
        // the box.
        for (const auto& [edge, shift] : {std::pair{QBTLayoutEdgeLeft, x0}, std::pair{QBTLayoutEdgeTop, y0}}) {
            const QBTLayoutRulePtr rule = element->priorityRuleForEdge(edge);
            if (!rule || rule->constrainer() != QBTLayoutConstrainerScreen)
                continue;
            const double old = rule->pointOffsetFromConstrainer();
            rule->setPointOffsetFromConstrainer(old - shift);
            move.offsets.append({rule, {old, old - shift}});
        }
        moves->append(move);
    }
    // The box's index is read after all the children are in, so redo puts the box back where it
    // ended up.
    const qsizetype boxIndex = boxGroup->contents().indexOf(box);
    m_fragment->contentsDidChangeForClipContainerGroups();

    // Undo takes the box away and puts every child back in its group, box and place; redo groups again.
    if (ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr) {
        QPointer<QBTCanvasViewController> canvas(this);
        const std::weak_ptr<QBTFragment> screenRef = m_fragment->sharedAs<QBTFragment>();
        auto step = std::make_shared<std::function<void(bool)>>();
        const std::weak_ptr<std::function<void(bool)>> self = step;
        *step = [canvas, screenRef, box, boxGroup, boxIndex, moves, self](bool ungroup) {
            const std::shared_ptr<QBTFragment> screen = screenRef.lock();
            if (!canvas || !screen)
                return;
            if (ungroup) {
                for (auto it = moves->crbegin(); it != moves->crend(); ++it) {
                    if (const QBTClipContainerGroupPtr current = screen->groupForClipContainer(it->container))
                        current->removeClipContainer(it->container);
                    if (it->oldGroup)
                        it->oldGroup->insertClipContainer(it->container, std::clamp<qsizetype>(it->oldIndex, 0, it->oldGroup->contents().size()));
                    it->container->setContainingBox(it->oldBox);
                    for (const auto& [rule, values] : it->offsets)
                        rule->setPointOffsetFromConstrainer(values.first);
                }
                screen->removeClipContainer(box);
            } else {
                screen->addClipContainer(box);
                if (const QBTClipContainerGroupPtr current = screen->groupForClipContainer(box); current != boxGroup) {
                    if (current)
                        current->removeClipContainer(box);
                    boxGroup->insertClipContainer(box, std::clamp<qsizetype>(boxIndex, 0, boxGroup->contents().size()));
                }
                for (const Move& move : *moves) {
                    if (const QBTClipContainerGroupPtr current = screen->groupForClipContainer(move.container))
                        current->removeClipContainer(move.container);
                    boxGroup->insertClipContainer(move.container, std::clamp<qsizetype>(move.newIndex, 0, boxGroup->contents().size()));
                    move.container->setContainingBox(box);
                    for (const auto& [rule, values] : move.offsets)
                        rule->setPointOffsetFromConstrainer(values.second);
                }
            }
            // Either way, the selection is cleared and the screen is laid out again. The step then
            // registers its own inverse on the box, so undo and redo alternate.
            screen->contentsDidChangeForClipContainerGroups();
            canvas->m_selectedLayers.clear();
            canvas->_notifyOfSelection({});
            canvas->_updateEntireCompAndNotify();
            canvas->_performClipLayoutAndNotifyOfClips(std::nullopt);
            if (canvas->m_delegate)
                canvas->m_delegate->trackContentsInSequenceDidChange();
            const std::shared_ptr<std::function<void(bool)>> again = self.lock();
            if (ZWUndoManager* manager = canvas->m_doc ? canvas->m_doc->undoManager() : nullptr; manager && again)
                manager->registerUndo(ZWObjectRef(box.get()), [again, ungroup](const QVariant&) { (*again)(!ungroup); });
        };
        undo->beginUndoGrouping();
        undo->setActionName(QStringLiteral("Make Box"));
        // The step keeps itself alive through the undo manager's record.
        undo->registerUndo(ZWObjectRef(box.get()), [step](const QVariant&) { (*step)(true); });
        undo->endUndoGrouping();
    }

    // The screen is laid out before the deferred step selects the new box.
    _updateEntireCompAndNotify();
    _performClipLayoutAndNotifyOfClips(std::nullopt);
    if (m_delegate)
        m_delegate->trackContentsInSequenceDidChange();
    QPointer<QBTCanvasViewController> canvas(this);
    const std::weak_ptr<QBTClipBaseElement> made = boxElement;
    // The box is selected only if both the controller and the box still exist when the queue runs
    // the step.
    ZWMainQueue::after(0.001, this, [canvas, made] {
        if (const ElementPtr element = made.lock(); canvas && element)
            canvas->_notifyOfSelection({element});
    });
}
