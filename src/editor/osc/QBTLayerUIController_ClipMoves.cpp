// The element control's moves: snap targets (guides, screen edges, grid columns), the offset write rule,
// the keyline snap with Alt, the drag itself with its read-out, the layout undo record and its replay,
// and the arrow-key nudge.

#include "QBTLayerUIController_Clip.h"

#include "KMTransform3D.h"
#include "QBTButtonClip.h"
#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTExpandingBoxClip.h"
#include "QBTFragment.h"
#include "QBTFragmentGridDescriptor.h"
#include "QBTMobileScreenFormat.h"
#include "QBTOSCPositioningHelperView.h"
#include "QBTOSCPositioningHelperWindowController.h"
#include "QBTScreenGuide.h"
#include "QBTSnapPositionProviding.h"
#include "QBTTextClipBase.h"
#include "VivuCanvasOSCHost.h"
#include "VivuLayerUIGeometry.h"
#include "ZWEvent.h"
#include "ZWLog.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QObject>
#include <QPointer>
#include <cmath>

// The snap-position interface's destructor is defined out of line here; snapTargetPosition reaches
// guide controls through that interface with dynamic_cast.
QBTSnapPositionProviding::~QBTSnapPositionProviding() = default;

namespace {

// The canvas a layout record names: followed while it lives when it is a QObject.
struct ClipOSCControllerRef {
    VivuCanvasOSCHost* host = nullptr;
    QPointer<QObject> object;
    bool tracked = false;

    // A canvas that is also a QObject is followed through a QPointer, so get() gives null once
    // that object is destroyed. Any other canvas is kept as a raw pointer and given back as
    // stored.
    static ClipOSCControllerRef of(VivuCanvasOSCHost* controller)
    {
        ClipOSCControllerRef ref;
        ref.host = controller;
        if (auto* object = dynamic_cast<QObject*>(controller)) {
            ref.object = object;
            ref.tracked = true;
        }
        return ref;
    }
    // Null only for a tracked canvas whose QPointer has cleared; an untracked host is returned
    // unchanged.
    VivuCanvasOSCHost* get() const { return tracked && !object ? nullptr : host; }
};

} // namespace

// Lets the canvas reference sit in a QVariant inside the undo record map.
Q_DECLARE_METATYPE(ClipOSCControllerRef)

namespace {

const QString kControllerKey = QStringLiteral("OSCController");
// The order left, right, top, bottom matches m_dragStartRules, the rule arrays handed to
// layoutUndoRecord and kEdges in setLayoutRulesFromUndo.
const QString kRuleKeys[4] = {QStringLiteral("rule_L"), QStringLiteral("rule_R"), QStringLiteral("rule_T"),
                              QStringLiteral("rule_B")};
const QString kContentSizeKey = QStringLiteral("contentSize");
const QString kContentSizeOverrideKey = QStringLiteral("contentSizeOverride");
const QString kBoxPaddingsKey = QStringLiteral("boxPaddings");
// An edge within this many image pixels of a target lands on it.
constexpr double kSnapDistance = 8.0;

// A null rule gives null; a copy that is not a QBTLayoutRule also gives null through the cast.
QBTLayoutRulePtr copyOfRule(const QBTLayoutRulePtr& rule)
{
    return rule ? std::dynamic_pointer_cast<QBTLayoutRule>(rule->copyObject()) : nullptr;
}

// Null when the canvas has no active document; callers then register no undo.
ZWUndoManager* documentUndoManager(VivuCanvasOSCHost& controller)
{
    QBTDocument* document = controller.oscActiveDocument();
    return document ? document->undoManager() : nullptr;
}

// Null for plain-position targets (their control is null) and for controls whose represented
// object is not a screen guide.
std::shared_ptr<QBTScreenGuide> guideOfControl(const ZWObjectPtr& control)
{
    const auto osc = std::dynamic_pointer_cast<VivuCanvasEditingOSC>(control);
    return osc ? std::dynamic_pointer_cast<QBTScreenGuide>(osc->representedObject()) : nullptr;
}

} // namespace

// --- snap targets

std::vector<QBTLayerUIController_Clip::SnapTarget>
QBTLayerUIController_Clip::_collectSnapTargetsForDirectionIsHorizontal(bool horizontal)
{
    std::vector<SnapTarget> targets;
    // Without a screen the list stays empty, so a move snaps to nothing.
    QBTFragment* screen = fragment();
    if (!screen) {
        ZWLog(QStringLiteral("** %s: fragment missing"), ZW_METHOD_NAME);
        return targets;
    }
    const QBTMobileScreenFormat format = screen->screenFormatInEditing();
    if (m_snapToGuides) {
        for (const QBTScreenGuidePtr& guide : screen->screenGuidesIncludingMaster()) {
            // A guide parallel to the x axis fixes y, so it is kept only for y targets, and the
            // other guides only for x targets.
            if (!guide || guide->isParallelToXAxis() == horizontal)
                continue;
            // A guide without a canvas control gives no target; the stored position stays 0
            // because the control is asked at each step.
            if (ZWObjectPtr control = guide->canvasEditingUIController())
                targets.push_back(SnapTarget{0, control});
        }
    }
    const QSizeF pixels = QBTMobileScreenFormatResolutionInPixels(format);
    // Screen edges come after the guides, so a guide wins when both are within reach.
    targets.push_back(SnapTarget{0, nullptr});
    targets.push_back(SnapTarget{horizontal ? pixels.width() : pixels.height(), nullptr});
    // Grid columns snap only along x. Each column adds its left and right edge: columns at 16 and
    // 200 that are 160 wide add 16, 176, 200 and 360.
    if (horizontal && m_snapToGrid) {
        if (const QBTFragmentGridDescriptorPtr grid = screen->gridForScreenFormat(format)) {
            const double columnWidth = grid->columnWidthForScreenFormat(format);
            for (qint64 i = 0; i < grid->numberOfColumns(); ++i) {
                const double left = grid->positionOfColumnAtIndex(i, format);
                targets.push_back(SnapTarget{left, nullptr});
                targets.push_back(SnapTarget{left + columnWidth, nullptr});
            }
        }
    }
    // The aggregate initializers above left the default true, so the real direction is set here.
    for (SnapTarget& target : targets)
        target.horizontal = horizontal;
    return targets;
}

bool QBTLayerUIController_Clip::snapTargetPosition(const SnapTarget& target, bool horizontal,
                                                   VivuCanvasOSCHost& controller, double* position,
                                                   quint64 edge) const
{
    // A plain target reports its stored position.
    if (!target.guideControl) {
        *position = target.position;
        return true;
    }
    // A guide control that does not provide snap positions gives false, and the pass skips that
    // target.
    auto* provider = dynamic_cast<QBTSnapPositionProviding*>(target.guideControl.get());
    return provider &&
           provider->getSnapPosition(position, edge ? edge : (horizontal ? QBTLayoutEdgeLeft : QBTLayoutEdgeTop), controller);
}

// --- offsets

QBTLayoutRulePtr& QBTLayerUIController_Clip::capturedRule(quint64 edge)
{
    // Any value other than left, right or top maps to the bottom rule, including 0 and corner
    // sums.
    switch (edge) {
    case QBTLayoutEdgeLeft:
        return m_origRule_L;
    case QBTLayoutEdgeRight:
        return m_origRule_R;
    case QBTLayoutEdgeTop:
        return m_origRule_T;
    default:
        return m_origRule_B;
    }
}

// The base offset, replaced by the override table's value when the table holds one for the format
// in editing.
double QBTLayerUIController_Clip::pointOffsetInEffect(const QBTLayoutRule& rule, bool* fromOverride) const
{
    double points = rule.pointOffsetFromConstrainer();
    *fromOverride = false;
    QBTFragment* screen = fragment();
    double overridden = 0;
    if (screen && rule.pointOffsetFromConstrainerOverride()
        && rule.pointOffsetFromConstrainerOverride()->getDouble(&overridden, screen->screenFormatInEditing())) {
        points = overridden;
        *fromOverride = true;
    }
    return points;
}

// The base is the rule captured when the drag began, so delta is the total since then and repeated
// steps do not add up. With 10 pt captured, 2 px/pt and a delta of 30 px, 10 + 15 = 25 pt is
// written.
double QBTLayerUIController_Clip::writeOffset(quint64 edge, double delta, double extra)
{
    const QBTLayoutRulePtr& captured = capturedRule(edge);
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    QBTFragment* screen = fragment();
    if (!captured || !clip || !screen)
        return 0;
    const QBTMobileScreenFormat format = screen->screenFormatInEditing();
    bool toOverride = false;
    const double o = pointOffsetInEffect(*captured, &toOverride);
    // The override is written when the captured value came from it, or when autocreation is on and
    // the format in editing is not the default.
    if (m_autocreateLayoutOverrides && format != screen->defaultScreenFormat())
        toOverride = true;
    // A pixels-per-point value of zero or below is taken as 1 so the division stays finite.
    const double ppp = m_pxPerPt > 0 ? m_pxPerPt : 1.0;
    const double v = o + delta / ppp + extra / ppp;
    // The write goes to the element's live rule for the edge, not to the captured copy.
    const QBTLayoutRulePtr current = clip->priorityRuleForEdge(edge);
    // Without a live rule the value is computed and answered but nothing is written.
    if (!current)
        return v;
    if (toOverride) {
        QBTScreenFormatPropertyOverridePtr table = current->pointOffsetFromConstrainerOverride();
        // The first override write creates the table.
        if (!table) {
            table = std::make_shared<QBTScreenFormatPropertyOverride>();
            current->setPointOffsetFromConstrainerOverride(table);
        }
        table->setDouble(v, format);
    } else {
        current->setPointOffsetFromConstrainer(v);
    }
    return v;
}

bool QBTLayerUIController_Clip::currentEdgePosition(quint64 edge, double* position) const
{
    // The const_cast only serves the non-const accessor; the rule is read, never changed.
    const QBTLayoutRulePtr& rule = const_cast<QBTLayerUIController_Clip*>(this)->capturedRule(edge);
    QBTFragment* screen = fragment();
    // A rule in the layout flow has no fixed position to snap from.
    if (!rule || !screen || rule->constrainer() == QBTLayoutConstrainerLayoutFlow)
        return false;
    const QBTMobileScreenFormat format = screen->screenFormatInEditing();
    bool fromOverride = false;
    double x = pointOffsetInEffect(*rule, &fromOverride) * m_pxPerPt;
    // A guide-bound offset is measured from the guide. A right edge pinned to the screen is
    // measured from the screen width: -20 pt at 2 px/pt on a 750 px format gives 710. Any other
    // constrainer uses the offset as the position.
    if (rule->constrainer() == QBTLayoutConstrainerCustom) {
        const auto guide = std::dynamic_pointer_cast<QBTScreenGuide>(rule->customConstrainer());
        if (!guide)
            return false;
        x += guide->computedPositionForScreenFormat(format);
    } else if (edge == QBTLayoutEdgeRight && rule->constrainer() == QBTLayoutConstrainerScreen) {
        x += QBTMobileScreenFormatResolutionInPixels(format).width();
    }
    *position = x;
    return true;
}

bool QBTLayerUIController_Clip::keylineSnap(quint64 edge, const std::shared_ptr<ZWObject>& guide, double delta)
{
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    const auto screenGuide = std::dynamic_pointer_cast<QBTScreenGuide>(guide);
    const QBTLayoutRulePtr current = clip ? clip->priorityRuleForEdge(edge) : nullptr;
    // An edge already bound to this guide is not rebound, so later steps near the same guide leave
    // it alone.
    if (!current || !screenGuide || current->customConstrainer() == guide)
        return false;
    // The live rule is replaced by a new rule bound to the guide.
    clip->removeLayoutRule(QBTLayoutRulePtr(current));
    const QBTLayoutRulePtr bound = QBTLayoutRule::layoutRuleForEdge(edge);
    bound->setConstrainer(QBTLayoutConstrainerCustom);
    bound->setCustomConstrainer(guide);
    clip->addLayoutRule(bound);
    // The captured copy follows the new binding, so later steps compute from the guide.
    capturedRule(edge) = copyOfRule(bound);
    // Storing -delta makes later writes move by what the pointer travelled since the snap: snapped
    // at 40 px, a later delta of 50 px moves the edge 10 px off the guide.
    if (edge == QBTLayoutEdgeLeft || edge == QBTLayoutEdgeRight)
        m_snapExtraOffset.setX(-delta);
    else
        m_snapExtraOffset.setY(-delta);
    m_snapInfo = QStringLiteral("KEYLINE SNAP: Aligned to \"%1\"").arg(screenGuide->name());
    return true;
}

// --- the move

void QBTLayerUIController_Clip::beginTranslateDragAtImagePosition(QPointF, const ZWEvent* event)
{
    m_isInTranslateDrag = true;
    m_didPerformFirstDrag = false;
    // The captured pointers are kept here because keylineSnap may swap a captured rule mid-drag,
    // and the undo must get the rules from before that swap.
    _captureOriginalLayoutRules();
    m_dragStartRules[0] = m_origRule_L;
    m_dragStartRules[1] = m_origRule_R;
    m_dragStartRules[2] = m_origRule_T;
    m_dragStartRules[3] = m_origRule_B;
    // Clears the correction and the message a keyline snap left from an earlier drag.
    m_snapExtraOffset = QPointF();
    m_snapInfo.clear();
    // Targets are gathered once per drag; guide positions are still asked at each step.
    m_snapTargetsX = _collectSnapTargetsForDirectionIsHorizontal(true);
    m_snapTargetsY = _collectSnapTargetsForDirectionIsHorizontal(false);
    QBTOSCPositioningHelperWindowController& floater = _setupPositioningFloaterWithEvent(event);
    floater.oscPositioningView()->setDisplayedOffsetLine1String(QString::asprintf("Left offset: %.1f pts", 0.0),
                                                                QString::asprintf("Top offset: %.1f pts", 0.0));
    floater.orderFront();
}

void QBTLayerUIController_Clip::translateDragContinuesAtImagePosition(QPointF position, const ZWEvent*,
                                                                      VivuCanvasOSCHost& controller)
{
    // After a cancel, steps are ignored until the drag ends and clears the flag.
    if (m_dragCancelled || !m_isInTranslateDrag)
        return;
    QBTFragment* screen = fragment();
    if (!screen) {
        // Nothing can be written without the screen's format.
        ZWLog(QStringLiteral("** %s: no fragment"), ZW_METHOD_NAME);
        return;
    }
    // The total offset since the press, matching writeOffset's base in the captured rules.
    QPointF delta = position - controller.oscDragStartPointInImage();
    ZWUndoManager* manager = documentUndoManager(controller);
    // An element with no captured rules cannot move: the alert shows once and the rest of the drag
    // is cancelled.
    if (!m_origRule_L && !m_origRule_R && !m_origRule_T && !m_origRule_B) {
        m_dragCancelled = true;
        ZWAlert alert;
        alert.style = ZWAlertStyle::Informational;
        alert.messageText = QObject::tr("This element does not have any alignments.");
        alert.informativeText = QObject::tr(
            "The element cannot be moved because it's not aligned by any of its edges. To fix this, go to the Layout "
            "tab and check the 'Top' and 'Left' alignments.");
        alert.buttons = {QObject::tr("Ok")};
        ZWPrompter::current()->runAlert(alert);
        return;
    }
    const bool alt = controller.oscIsAltPressed();
    // Shift straightens the delta before snapping, so a snap can still shift it afterwards.
    if (controller.oscIsShiftPressed())
        delta = VivuSnapOffsetToStraightLines(delta);

    // Snapping: the first target in list order within reach wins; x tries the left edge, then the right.
    bool keylineX = false, keylineY = false;
    const auto snapPass = [&](const std::vector<SnapTarget>& targets, bool horizontal,
                              std::initializer_list<quint64> edges, bool* keyline) {
        // A plain snap rewrites this axis of delta in place, so both edges of the axis get the
        // snapped value.
        double& d = horizontal ? delta.rx() : delta.ry();
        for (const SnapTarget& target : targets) {
            double at = 0;
            if (!snapTargetPosition(target, horizontal, controller, &at))
                continue;
            bool skip = false;
            for (const quint64 edge : edges) {
                const QBTLayoutRulePtr& rule = capturedRule(edge);
                // Missing rules and rules in the layout flow are not snap candidates.
                if (!rule || rule->constrainer() == QBTLayoutConstrainerLayoutFlow)
                    continue;
                double edgeAt = 0;
                // An edge whose position cannot be known drops the whole target, not just that
                // edge.
                if (!currentEdgePosition(edge, &edgeAt)) {
                    skip = true;
                    break;
                }
                // With the edge at 100, d at 45 and a target at 150, the gap is 5 px, so d becomes
                // 50 and the edge lands on 150.
                if (std::fabs(edgeAt + d - at) < kSnapDistance) {
                    const std::shared_ptr<QBTScreenGuide> guide = guideOfControl(target.guideControl);
                    // With Alt only a guide binds. Alt near a screen edge or grid column ends the
                    // pass with delta unchanged.
                    if (alt && guide)
                        *keyline = keylineSnap(edge, guide, d);
                    else if (!alt)
                        d = at - edgeAt;
                    return;
                }
            }
            if (skip)
                continue;
        }
    };
    snapPass(m_snapTargetsX, true, {QBTLayoutEdgeLeft, QBTLayoutEdgeRight}, &keylineX);
    // Along y only the top edge is tried against targets.
    snapPass(m_snapTargetsY, false, {QBTLayoutEdgeTop}, &keylineY);

    QString line1, line2;
    // In a step that binds an axis to a guide, no offsets are written on that axis, so the new
    // rule keeps offset 0.
    if (!keylineX) {
        if (m_origRule_L)
            line1 = QString::asprintf("Left offset: %.1f pts",
                                      writeOffset(QBTLayoutEdgeLeft, delta.x(), m_snapExtraOffset.x()));
        // The right edge moves by the same delta so a width held by both edges stays; only the
        // left offset is shown.
        if (m_origRule_R)
            writeOffset(QBTLayoutEdgeRight, delta.x(), m_snapExtraOffset.x());
    }
    if (!keylineY) {
        if (m_origRule_T)
            line2 = QString::asprintf("Top offset: %.1f pts",
                                      writeOffset(QBTLayoutEdgeTop, delta.y(), m_snapExtraOffset.y()));
        if (m_origRule_B)
            writeOffset(QBTLayoutEdgeBottom, delta.y(), m_snapExtraOffset.y());
    }
    // Once a keyline snap has happened, its message stays for the rest of the drag and moves the
    // offsets to the second line.
    if (!m_snapInfo.isEmpty()) {
        line2 = line2.isEmpty() ? line1 : QStringLiteral("%1, %2").arg(line1, line2);
        line1 = m_snapInfo;
    }

    // Only the first step that gets this far opens the action and registers the undo, so the whole
    // drag is one undo step.
    if (!m_didPerformFirstDrag) {
        setUndoManager(manager);
        startUIAction();
        m_didPerformFirstDrag = true;
        setInLiveResize(true);
        // The rules as the drag found them, so a keyline snap of the first step is undone with it.
        if (manager) {
            registerLayoutUndo(manager, layoutUndoRecord(controller, m_dragStartRules));
            manager->setActionName(QStringLiteral("Element Position Drag"));
        }
    }
    // The screen is laid out at each step so the canvas shows the new position.
    _performClipLayoutAndNotify(&controller);

    QBTOSCPositioningHelperWindowController& floater = QBTOSCPositioningHelperWindowController::sharedController();
    floater.oscPositioningView()->setDisplayedOffsetLine1String(line1, line2);
    // The image delta is turned into view distance and divided by the backing scale factor (1 when
    // not positive) for the read-out to follow.
    double dx = delta.x(), dy = delta.y(), dz = 0;
    KMTransform3DTransformDistance(controller.imageToViewKMTransform(), &dx, &dy, &dz);
    const double s = controller.oscViewBackingScaleFactor() > 0 ? controller.oscViewBackingScaleFactor() : 1.0;
    floater.followDragOffset(QPointF(dx / s, dy / s));
}

void QBTLayerUIController_Clip::endTranslateDragAtImagePosition(QPointF, const ZWEvent*)
{
    setInLiveResize(false);
    m_isInTranslateDrag = false;
    m_dragCancelled = false;
    // A press with no effective step opened no action, so none is closed.
    if (m_didPerformFirstDrag) {
        const std::shared_ptr<QBTClipBaseElement> clip = element();
        if (clip && clip->wantsLayoutAfterResize()) {
            clip->setNeedsLayout(true);
            // A null canvas makes the layout use the control's own screen.
            _performClipLayoutAndNotify(nullptr);
        }
        endUIAction();
        m_didPerformFirstDrag = false;
    }
    // The read-out is hidden whether or not anything moved.
    QBTOSCPositioningHelperWindowController::sharedController().orderOut();
}

// --- undo

QVariantMap QBTLayerUIController_Clip::layoutUndoRecord(VivuCanvasOSCHost& controller,
                                                        const QBTLayoutRulePtr rules[4]) const
{
    // Only non-null rules get a key, so a replay leaves edges without a key alone.
    QVariantMap record{{kControllerKey, QVariant::fromValue(ClipOSCControllerRef::of(&controller))}};
    for (int i = 0; i < 4; ++i) {
        if (rules[i])
            record.insert(kRuleKeys[i], ZWVariant(copyOfRule(rules[i])));
    }
    return record;
}

void QBTLayerUIController_Clip::registerLayoutUndo(ZWUndoManager* manager, const QVariantMap& record)
{
    manager->registerUndo(this, &QBTLayerUIController_Clip::setLayoutRulesFromUndo, QVariant(record));
}

void QBTLayerUIController_Clip::setLayoutRulesFromUndo(const QVariantMap& record)
{
    // An undo whose tracked canvas is gone does nothing.
    VivuCanvasOSCHost* controller = record.value(kControllerKey).value<ClipOSCControllerRef>().get();
    if (!controller) {
        ZWLog(QStringLiteral("** %s: controller missing"), ZW_METHOD_NAME);
        return;
    }
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    if (!clip)
        return;
    static constexpr quint64 kEdges[4] = {QBTLayoutEdgeLeft, QBTLayoutEdgeRight, QBTLayoutEdgeTop, QBTLayoutEdgeBottom};
    // The element's rules before the replay become the reverse record, which makes this replay
    // reversible in turn.
    QBTLayoutRulePtr current[4];
    for (int i = 0; i < 4; ++i)
        current[i] = clip->priorityRuleForEdge(kEdges[i]);
    QVariantMap reverse = layoutUndoRecord(*controller, current);
    for (int i = 0; i < 4; ++i) {
        // An edge without a key in the record keeps its current rule.
        if (!record.contains(kRuleKeys[i]))
            continue;
        const auto recorded = ZWObjectFromVariant<QBTLayoutRule>(record.value(kRuleKeys[i]));
        if (current[i])
            clip->removeLayoutRule(QBTLayoutRulePtr(current[i]));
        if (recorded)
            clip->addLayoutRule(recorded);
    }
    // Only resize records carry a content size; the reverse records the current size and override
    // before they are replaced.
    if (record.contains(kContentSizeKey)) {
        reverse.insert(kContentSizeKey, clip->contentSizeInPoints());
        const QBTScreenFormatPropertyOverridePtr sizeOverride = clip->contentSizeInPointsOverride();
        reverse.insert(kContentSizeOverrideKey, ZWVariant(sizeOverride ? sizeOverride->copyObject() : ZWObjectPtr()));
        clip->setContentSizeInPoints(record.value(kContentSizeKey).toSizeF());
        clip->setContentSizeInPointsOverride(
            ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(record.value(kContentSizeOverrideKey)));
    }
    // A box element's paddings, left, top, right and bottom, as a resize of one of its edges found them.
    if (record.contains(kBoxPaddingsKey)) {
        if (auto* box = dynamic_cast<QBTExpandingBoxClip*>(clip.get())) {
            reverse.insert(kBoxPaddingsKey, QRectF(box->leftPaddingInPoints(), box->topPaddingInPoints(),
                                                   box->rightPaddingInPoints(), box->bottomPaddingInPoints()));
            const QRectF paddings = record.value(kBoxPaddingsKey).toRectF();
            box->setLeftPaddingInPoints(paddings.x());
            box->setTopPaddingInPoints(paddings.y());
            box->setRightPaddingInPoints(paddings.width());
            box->setBottomPaddingInPoints(paddings.height());
        }
    }
    // Text and button elements have their content flagged for rebuilding at the next layout.
    if (auto* text = dynamic_cast<QBTTextClipBase*>(clip.get()))
        text->setContentNeedsUpdateInLayout(true);
    else if (auto* button = dynamic_cast<QBTButtonClip*>(clip.get()))
        button->setContentNeedsUpdateInLayout(true);
    _performClipLayoutAndNotify(controller);
    if (ZWUndoManager* manager = documentUndoManager(*controller))
        registerLayoutUndo(manager, reverse);
}

// --- the nudge

void QBTLayerUIController_Clip::translateLayerBy(QPointF offset, VivuCanvasOSCHost& controller)
{
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    if (!clip)
        return;
    QBTDocument* document = controller.oscActiveDocument();
    // Takes the screen the document is editing, which also refreshes the pixels per point before
    // the points are converted.
    if (QBTFragment* screen = document ? document->fragmentInEditing() : nullptr)
        setFragment(screen);
    if (!fragment())
        return;
    // Points become image pixels here and writeOffset divides them back: 1 pt at 3 px/pt gives 3
    // px, so each rule moves by 1 pt from its captured value.
    const QPointF d = offset * m_pxPerPt;
    // The capture makes the rules as they are now the base for the writes and the content of the
    // undo record.
    _captureOriginalLayoutRules();
    // Every rule of an axis moves by the same amount, so an element held by both edges keeps its size.
    // A nudge moves by its own offset only: the correction a keyline snap left for the rest of its drag
    // does not carry over into it.
    bool written = false;
    for (const auto& [edge, delta] :
         {std::pair{quint64(QBTLayoutEdgeLeft), d.x()}, std::pair{quint64(QBTLayoutEdgeRight), d.x()},
          std::pair{quint64(QBTLayoutEdgeTop), d.y()}, std::pair{quint64(QBTLayoutEdgeBottom), d.y()}}) {
        if (!capturedRule(edge))
            continue;
        writeOffset(edge, delta, 0.0);
        written = true;
    }
    // An element with no rules gets no undo entry and no layout.
    if (!written)
        return;
    if (ZWUndoManager* manager = documentUndoManager(controller)) {
        // The captured rules are the state before the nudge, which is what the undo puts back.
        const QBTLayoutRulePtr captured[4] = {m_origRule_L, m_origRule_R, m_origRule_T, m_origRule_B};
        manager->beginUndoGrouping();
        registerLayoutUndo(manager, layoutUndoRecord(controller, captured));
        manager->setActionName(QStringLiteral("Element Position Nudge"));
        manager->endUndoGrouping();
    }
    _performClipLayoutAndNotify(&controller);
}
