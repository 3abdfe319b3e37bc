// The sequence editor's merge of vector graphics: the shapes of the selected graphics move into the
// bottom-most one, whose box grows over them, and the other containers leave the screen; one undo step
// ("Merge Elements") with its redo.

#include "KMTransform3D.h"
#include "QBTClipBaseElement.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTSequenceViewController.h"
#include "QBTSingleClipContainer.h"
#include "QBTTrack.h"
#include "VivuDocumentServices.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWAffineTransformConversions.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWStyledShape.h"
#include "ZWUndoManager.h"

#include <algorithm>

namespace {

// Name that mergeSelectedElements gives to the undo step it registers; the undo and redo replays
// do not set a name again.
const QString kMergeActionName = QStringLiteral("Merge Elements");
constexpr quint64 kLeftEdge = 1;
constexpr quint64 kTopEdge = 3;

// The 2D transform a layer inherits from its parent; the identity without a parent.
QTransform parentTransformOf(const VivuLayer& layer)
{
    // The transform from the parent is created for this call and has to be released; a null
    // reference is converted but not released.
    const KMTransform3DRef transform = layer.createTransform3DFromParent();
    const QTransform affine = NSAffineTransformFromKMTransform3D(transform);
    // The affine value is taken before the release, so it does not depend on the 3D transform
    // after it is freed.
    if (transform)
        KMTransform3DRelease(transform);
    return affine;
}

// The inverse of the transform the target's base shape layer inherits; none when it has no inverse.
std::optional<QTransform> inverseParentTransformOf(const QBTGraphicClip& target)
{
    const std::shared_ptr<VivuShapeLayer> base = target.baseShapeLayer();
    if (!base)
        return std::nullopt;
    bool invertible = false;
    // inverted() reports through the flag whether an inverse exists; a singular matrix, such as a
    // scale of 0, gives no result, and the merge is then refused.
    const QTransform inverse = parentTransformOf(*base).inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    return inverse;
}

// The element class a container holds: its preferred class, or its element's.
const ZWClassInfo* elementClassOf(const QBTClipContainer& container)
{
    // A preferred class wins even when the container holds an element of another class.
    if (const ZWClassInfo* preferred = container.preferredClipClass())
        return preferred;
    const auto* single = dynamic_cast<const QBTSingleClipContainer*>(&container);
    // A container with neither a preferred class nor a single element gives null, which the merge
    // logs as "(null)" and refuses.
    return single && single->clip() ? &single->clip()->classInfo() : nullptr;
}

// The graphic of a source container at page `page`: a track's element in effect there, a single-page
// container's element.
QBTGraphicClipPtr graphicAt(const QBTClipContainer& container, qint64 page)
{
    // On a track, the element may span several pages; the one covering `page` is taken, and it is
    // null when it is not a graphic.
    if (const auto* track = dynamic_cast<const QBTTrack*>(&container))
        return std::dynamic_pointer_cast<QBTGraphicClip>(track->clipInEffectAtSequencePosition(page));
    const QList<QBTClipBaseElementPtr> entries = container.clipsAndGaps();
    // For other containers the page is ignored: the last entry is used, and an empty container or
    // a non-graphic entry gives null.
    return entries.isEmpty() ? nullptr : std::dynamic_pointer_cast<QBTGraphicClip>(entries.constLast());
}

// Snapshot of the target as it is now, kept so the undo can hand it to applyMergeTargetState; a
// missing layer, node or rule leaves that field at its default.
QBTSequenceMergeTargetState stateOf(const QBTGraphicClipPtr& target)
{
    QBTSequenceMergeTargetState state;
    state.target = target;
    if (const std::shared_ptr<VivuShapeLayer> base = target->baseShapeLayer()) {
        if (const std::shared_ptr<VivuShapesNode> node = base->shapesNode())
            state.shapes = node->shapes();
    }
    state.contentSize = target->contentSizeInPoints();
    if (const QBTLayoutRulePtr left = target->priorityRuleForEdge(kLeftEdge))
        state.left = left->pointOffsetFromConstrainer();
    if (const QBTLayoutRulePtr top = target->priorityRuleForEdge(kTopEdge))
        state.top = top->pointOffsetFromConstrainer();
    return state;
}

} // namespace

void QBTSequenceViewController::mergeSelectedElements()
{
    if (!m_fragment)
        return;
    const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current();
    // The bottom-most container receives the merge; group rows hold no element of their own.
    QBTClipContainerPtr target;
    QList<QBTClipContainerPtr> sources;
    const QList<ZWObjectPtr> selected = _selectedTracks();
    // Walking the selection from its end makes its last container the target; the rest become
    // sources, each only once.
    for (auto object = selected.crbegin(); object != selected.crend(); ++object) {
        const QBTClipContainerPtr container = std::dynamic_pointer_cast<QBTClipContainer>(*object);
        if (!container)
            continue;
        const ZWClassInfo* kind = elementClassOf(*container);
        // One non-graphic container stops the whole merge, even after others were accepted;
        // nothing has been changed yet at this point.
        if (kind != &QBTGraphicClip::staticClassInfo()) {
            ZWLog(QStringLiteral("** can't merge: %@, %@"), kind ? kind->name() : QStringLiteral("(null)"),
                  container->name());
            prompter->runAlert(ZWAlertStyle::Informational, QStringLiteral("Can't merge this type of element"),
                               QStringLiteral("Only vector graphics elements can be merged."), {QStringLiteral("OK")},
                               m_root);
            return;
        }
        if (!target)
            target = container;
        else if (!sources.contains(container))
            sources.append(container);
    }
    // A single selected graphic gives a target but no sources, so it ends here too.
    if (!target || sources.isEmpty()) {
        ZWLog(QStringLiteral("nothing to merge"));
        prompter->runAlert(ZWAlertStyle::Informational, QStringLiteral("Nothing to merge"),
                           QStringLiteral("Select two or more elements to be merged.\n\nTo select an element, click on "
                                          "the left-hand side of the track display (where the element's name is)."),
                           {QStringLiteral("OK")}, m_root);
        return;
    }
    QStringList sourceNames;
    for (const QBTClipContainerPtr& source : std::as_const(sources))
        sourceNames.append(source->name());
    ZWLog(QStringLiteral("merging, target: %@, sources: %@"), target->name(), sourceNames.join(QStringLiteral(", ")));

    // Which graphic receives which: on a track, page by page, each target element takes the sources'
    // graphics at its first page.
    QList<std::pair<QBTGraphicClipPtr, QList<QBTGraphicClipPtr>>> plan;
    bool asks = false;
    if (const auto* track = dynamic_cast<const QBTTrack*>(target.get())) {
        const qint64 pages = track->durationInClipPoints();
        // Confirmation is asked only when the target or any source spans more than one page; a
        // one-page merge runs without the dialog.
        asks = pages > 1;
        for (const QBTClipContainerPtr& source : std::as_const(sources))
            asks = asks || source->durationInClipPoints() > 1;
        QBTClipBaseElementPtr mergedInto;
        // Example: target element A on pages 0–1 and B on pages 2–3. Page 0 plans A with the
        // sources' graphics at page 0, page 1 is skipped because A was just planned, and page 2
        // plans B; the sources' graphics at pages 1 and 3 are not merged.
        for (qint64 page = 0; page < pages; ++page) {
            const QBTClipBaseElementPtr element = track->clipInEffectAtSequencePosition(page);
            const QBTGraphicClipPtr graphic = std::dynamic_pointer_cast<QBTGraphicClip>(element);
            if (!graphic || element == mergedInto)
                continue;
            QList<QBTGraphicClipPtr> found;
            for (const QBTClipContainerPtr& source : std::as_const(sources)) {
                if (const QBTGraphicClipPtr other = graphicAt(*source, page))
                    found.append(other);
            }
            plan.append({graphic, found});
            // Only the previous page's element is remembered, so a repeat is caught only when the
            // element spans consecutive pages.
            mergedInto = element;
        }
    } else if (const QBTGraphicClipPtr graphic = graphicAt(*target, 0)) {
        QList<QBTGraphicClipPtr> found;
        for (const QBTClipContainerPtr& source : std::as_const(sources)) {
            if (const QBTGraphicClipPtr other = graphicAt(*source, 0))
                found.append(other);
        }
        plan.append({graphic, found});
    }
    // Shapes can only be carried into a target whose inherited transform can be undone.
    for (const auto& entry : std::as_const(plan)) {
        if (!inverseParentTransformOf(*entry.first)) {
            ZWLog(QStringLiteral("** can't merge into '%@': it has no shape layer or its parent transform can't be "
                                 "inverted"),
                  entry.first->name());
            return;
        }
    }
    if (asks) {
        const int answer = prompter->runAlert(
            ZWAlertStyle::Informational, QStringLiteral("Merge these elements into one?"),
            QStringLiteral("The elements will be merged into the bottom-most track. Any pages on the other elements "
                           "will be lost if they don't align with the track that receives the merge."),
            {QStringLiteral("Yes, Merge"), QStringLiteral("Cancel")}, m_root);
        // Index 0 is the first button, "Yes, Merge"; any other answer cancels before anything
        // changes.
        if (answer != 0)
            return;
    }

    QBTSequenceMergeRecord record;
    for (const auto& entry : std::as_const(plan)) {
        // A target with no source graphic at its page is left alone and is not recorded.
        if (entry.second.isEmpty())
            continue;
        // The state is captured before _mergeShapeClips changes the target, which is what undo
        // restores.
        const QBTSequenceMergeTargetState before = stateOf(entry.first);
        // Only successful merges are recorded, so before and after stay aligned entry by entry.
        if (const auto after = _mergeShapeClips(entry.second, entry.first)) {
            record.before.append(before);
            record.after.append(*after);
        }
    }
    // Every source container leaves the screen, even one that contributed no graphic; its group
    // and position are recorded so undo can reinsert it, with index 0 when it has no group.
    for (const QBTClipContainerPtr& source : std::as_const(sources)) {
        const QBTClipContainerGroupPtr group = m_fragment->groupForClipContainer(source);
        const qint64 index = group ? group->contents().indexOf(source) : 0;
        m_fragment->removeClipContainer(source);
        record.removed.append({source, group, index});
    }
    postContainerChange();
    _didModifyTracks();
    if (ZWUndoManager* undo = undoManager()) {
        // The closure holds its own copy of the record; unmergeFromUndo replays it and registers
        // the redo.
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                           [this, record](const QVariant&) { unmergeFromUndo(record); });
        undo->setActionName(kMergeActionName);
    }
}

// Copies the shapes of every source's shape layers into the target's node, carried into the
// target's space, and widens the target's box over sources that share its constrainers; it applies
// the new state and returns it, or returns nothing when there is no node or no invertible
// transform.
std::optional<QBTSequenceMergeTargetState>
QBTSequenceViewController::_mergeShapeClips(const QList<QBTGraphicClipPtr>& sources, const QBTGraphicClipPtr& target)
{
    const std::shared_ptr<VivuShapeLayer> base = target ? target->baseShapeLayer() : nullptr;
    const std::shared_ptr<VivuShapesNode> node = base ? base->shapesNode() : nullptr;
    const std::optional<QTransform> intoTarget = target ? inverseParentTransformOf(*target) : std::nullopt;
    if (!node || !intoTarget) {
        ZWLog(QStringLiteral("** %s: can't merge into '%@': no shape layer or a parent transform without inverse"),
              ZW_METHOD_NAME, target ? target->name() : QStringLiteral("(null)"));
        return std::nullopt;
    }
    const QBTLayoutRulePtr left = target->priorityRuleForEdge(kLeftEdge);
    const QBTLayoutRulePtr top = target->priorityRuleForEdge(kTopEdge);
    // The box is held as offsets from the constrainers. Example: target left 10 and width 100
    // gives x0 10 and x1 110; a source on the same constrainer at left 150 with width 50 raises x1
    // to 200, so the result has width 190 and left 10.
    double x0 = left ? left->pointOffsetFromConstrainer() : 0;
    double y0 = top ? top->pointOffsetFromConstrainer() : 0;
    double x1 = x0 + target->contentSizeInPoints().width();
    double y1 = y0 + target->contentSizeInPoints().height();

    // The target's current shapes come first; the copies are appended after them.
    QList<ZWStyledShapePtr> shapes = node->shapes();
    for (const QBTGraphicClipPtr& source : sources) {
        for (const VivuLayerPtr& layer : source->contentShapeLayers()) {
            const auto shapeLayer = std::dynamic_pointer_cast<VivuShapeLayer>(layer);
            // Only shape layers with a shapes node are taken; layers flagged as clip layers are
            // skipped.
            if (!shapeLayer || shapeLayer->isClipLayer() || !shapeLayer->shapesNode())
                continue;
            ZWLog(QStringLiteral("should merge: %@, is clip: %d"), shapeLayer->name(), int(shapeLayer->isClipLayer()));
            // Out of the source layer's parent space first, then into the target layer's.
            const QTransform carry = parentTransformOf(*shapeLayer) * *intoTarget;
            for (const ZWStyledShapePtr& shape : shapeLayer->shapesNode()->shapes()) {
                // Each shape is copied before it is transformed, so the source layers keep their
                // own shapes; a null shape, or a copy that is not a styled shape, is dropped.
                const auto copy = shape ? std::dynamic_pointer_cast<ZWStyledShape>(shape->copyObject()) : nullptr;
                if (!copy)
                    continue;
                copy->transformUsingAffineTransform(&carry);
                shapes.append(copy);
            }
        }
        // The node is given the growing list after each source; the final list is set again
        // through applyMergeTargetState.
        node->setShapes(shapes);
        // A source placed against another constrainer does not widen the box.
        const QBTLayoutRulePtr sourceLeft = source->priorityRuleForEdge(kLeftEdge);
        const QBTLayoutRulePtr sourceTop = source->priorityRuleForEdge(kTopEdge);
        const QSizeF size = source->contentSizeInPoints();
        // The box grows on an edge only when both the target and the source have a rule there
        // against the same constrainer.
        if (left && sourceLeft && sourceLeft->constrainer() == left->constrainer()) {
            x0 = std::min(x0, sourceLeft->pointOffsetFromConstrainer());
            x1 = std::max(x1, sourceLeft->pointOffsetFromConstrainer() + size.width());
        }
        if (top && sourceTop && sourceTop->constrainer() == top->constrainer()) {
            y0 = std::min(y0, sourceTop->pointOffsetFromConstrainer());
            y1 = std::max(y1, sourceTop->pointOffsetFromConstrainer() + size.height());
        }
    }
    QBTSequenceMergeTargetState after;
    after.target = target;
    after.shapes = shapes;
    after.contentSize = QSizeF(x1 - x0, y1 - y0);
    after.left = x0;
    after.top = y0;
    // The forward merge goes through the same routine as the redo replay, so both leave the target
    // in the same state.
    applyMergeTargetState(after);
    return after;
}

// Writes a recorded state onto its target: shapes, which the node is told were updated, edge
// offsets where rules exist, and size; it then posts a patch change with this controller as sender
// when the target has a subpatch.
void QBTSequenceViewController::applyMergeTargetState(const QBTSequenceMergeTargetState& state)
{
    const QBTGraphicClipPtr& target = state.target;
    if (const std::shared_ptr<VivuShapeLayer> base = target->baseShapeLayer()) {
        if (const std::shared_ptr<VivuShapesNode> node = base->shapesNode()) {
            node->setShapes(state.shapes);
            node->shapesWereUpdated();
        }
    }
    if (const QBTLayoutRulePtr left = target->priorityRuleForEdge(kLeftEdge))
        left->setPointOffsetFromConstrainer(state.left);
    if (const QBTLayoutRulePtr top = target->priorityRuleForEdge(kTopEdge))
        top->setPointOffsetFromConstrainer(state.top);
    target->setContentSizeInPoints(state.contentSize);
    if (const std::shared_ptr<VivuPatch> patch = target->subpatch())
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch.get()),
                                                   {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
}

void QBTSequenceViewController::unmergeFromUndo(const QBTSequenceMergeRecord& record)
{
    if (!m_fragment)
        return;
    // The removed sources return first, in reverse order of their removal, before the targets get
    // their earlier shapes and boxes back.
    putContainersBack(record.removed);
    for (const QBTSequenceMergeTargetState& state : record.before)
        applyMergeTargetState(state);
    postContainerChange();
    _didModifyTracks();
    // Registers mergeFromUndo so the step can be redone.
    if (ZWUndoManager* undo = undoManager())
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                           [this, record](const QVariant&) { mergeFromUndo(record); });
}

// Redo: applies the merged states, removes the same source containers again, and registers
// unmergeFromUndo so the step can be undone again.
void QBTSequenceViewController::mergeFromUndo(const QBTSequenceMergeRecord& record)
{
    if (!m_fragment)
        return;
    for (const QBTSequenceMergeTargetState& state : record.after)
        applyMergeTargetState(state);
    for (const QBTSequenceContainerRecordEntry& entry : record.removed)
        m_fragment->removeClipContainer(entry.clipContainer);
    postContainerChange();
    _didModifyTracks();
    if (ZWUndoManager* undo = undoManager())
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                           [this, record](const QVariant&) { unmergeFromUndo(record); });
}
