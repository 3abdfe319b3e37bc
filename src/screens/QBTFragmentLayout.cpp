// The layout engine of the screens: operations of QBTFragment that place every element for one screen
// format. Coordinates are device pixels of the format, y grows downwards, and right and bottom edges
// stand on the last pixel an element covers (a span from x0 to x1 is x1 - x0 + 1 pixels long).

#include "QBTClipContainer.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTExpandingBoxClip.h"
#include "QBTFragment.h"
#include "QBTLayoutNeighbours.h"
#include "QBTLayoutInputs.h"
#include "QBTLayoutRule.h"
#include "QBTLayoutTable.h"
#include "QBTScreenElements.h"
#include "QBTScreenGuide.h"
#include "ZWLog.h"

#include <cmath>

namespace {

// Lays out the elements of a screen for one format in a single pass over a cached layout table, in
// the table's order. Each element's four edge rules are resolved against the content rectangle,
// the running layout flow or a screen guide, giving a width, a height and an origin. An element
// that contributes moves the flow to its far end along the layout direction: y, or x for a
// horizontal layout. LayoutPass holds the per-format state those steps share. The table is rebuilt
// when the layout inputs' generation moves on, and an edit made during the pass switches just that
// element to a freshly read record. The flow's final position becomes the computed layout extent,
// which is then pushed to the patch.
const QString kPerformLayoutMethodName = QStringLiteral("-[QBTFragment performClipLayoutForFormat:]");

bool isEdgeAlongY(quint64 edge)
{
    // These are the edges measured along y; a guide must be parallel to the x axis to constrain
    // them.
    return edge == QBTLayoutEdgeTop || edge == QBTLayoutEdgeBottom;
}

// The working state of one pass for one format.
struct LayoutPass {
    using Rule = QBTLayoutTable::Rule;
    using Constrainer = QBTLayoutTable::Constrainer;

    const QBTLayoutTable* table = nullptr;
    QBTMobileScreenFormat format = 0;
    // The content rectangle from getLayoutTop; top goes below zero in Android export formats,
    // where the bar height is subtracted.
    double top = 0, bottom = 0, left = 0, right = 0;
    QSizeF area;
    double ppp = 1;
    qint64 gridUnits = 0;
    bool horizontal = false;
    // The running flow ends; only the one matching `horizontal` advances during a pass.
    double flowX = 0, flowY = 0;

    // As QBTLayoutRule::pixelOffsetForScreenFormat with the content rectangle's W x H.
    double offsetOf(const Rule& rule) const
    {
        return table->pixelOffset(rule, format, area, ppp, gridUnits);
    }

    // The base of an edge for the width and height (the screen's edge, the flow or a guide).
    double sizingBase(const Rule& rule, quint64 edge, const QBTClipBaseElement& element) const
    {
        // Screen right and bottom give the last pixel: with right = 320, zero offsets on both
        // sides span 0 to 319, a width of 319 - 0 + 1 = 320. A flow right or bottom edge likewise
        // stands one pixel before the flow.
        switch (rule.kind) {
        case Constrainer::Screen:
            switch (edge) {
            case QBTLayoutEdgeLeft:
                return left;
            case QBTLayoutEdgeRight:
                return right - 1;
            default:
                // For top and bottom edges the rule's constraining edge, not `edge`, picks the
                // screen side: a rule pinned to the screen's top gets top, any other gets bottom -
                // 1.
                return rule.constrainingEdge == QBTLayoutEdgeTop ? top : bottom - 1;
            }
        case Constrainer::Flow:
            switch (edge) {
            case QBTLayoutEdgeLeft:
                return flowX;
            case QBTLayoutEdgeRight:
                return flowX - 1;
            case QBTLayoutEdgeTop:
                return flowY;
            default:
                return flowY - 1;
            }
        case Constrainer::None:
            return 0;
        // A custom constrainer that is not a guide is logged and measured from 0.
        case Constrainer::Other: {
            const ZWObjectPtr constrainer = table->ruleObject(rule)->customConstrainer();
            if (edge == QBTLayoutEdgeTop)
                ZWLog(QStringLiteral("** %s, clip '%@': edgeT unsupported custom constrainer: %@"),
                      kPerformLayoutMethodName, element.name(), constrainer);
            else
                ZWLog(QStringLiteral("** %s, clip '%@': unsupported custom constrainer: %@"), kPerformLayoutMethodName,
                      element.name(), constrainer);
            return 0;
        }
        case Constrainer::Guide:
            break;
        }
        const QBTScreenGuide* guide = table->guide(rule);
        // A mismatched guide direction is logged and yields 0 instead of the guide's position.
        if (guide->isParallelToXAxis() != isEdgeAlongY(edge)) {
            ZWLog(QStringLiteral("** %s, clip '%@': constrainer is screen guide in other direction: %@"),
                  kPerformLayoutMethodName, element.name(), table->ruleObject(rule)->customConstrainer());
            return 0;
        }
        return guide->computedPositionForScreenFormat(format);
    }

    // The base of a positioning edge: the screen's `screenBase`, the flow position, or a guide's
    // position. Answers false for a custom constrainer that is not a guide.
    bool positionBase(const Rule& rule, double screenBase, double flowBase, double* base,
                      double* maxDim = nullptr) const
    {
        // Unlike sizingBase there is no minus one: callers subtract the element's size from a
        // right or bottom base themselves. None and Other reach the default and answer false.
        switch (rule.kind) {
        case Constrainer::Screen:
            *base = screenBase;
            return true;
        case Constrainer::Flow:
            *base = flowBase;
            return true;
        case Constrainer::Guide:
            *base = table->guide(rule)->computedPositionForScreenFormat(format, maxDim);
            return true;
        default:
            return false;
        }
    }
};

bool isFirstChildOfInnermostBox(const QBTClipBaseElement& element)
{
    // Only the last entry of the list is checked; the element must be that box's first subclip.
    const QList<ZWObjectPtr> boxes = element.layoutBoxContainerParents();
    if (boxes.isEmpty())
        return false;
    const auto* box = dynamic_cast<const QBTExpandingBoxClip*>(boxes.last().get());
    return box && !box->subclips().isEmpty() && box->subclips().first().get() == &element;
}

// Exact comparison: a frame that moved by any amount is applied again.
bool sameFrame(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

bool QBTFragment::screenFormatTakesAndroidLayoutAdjustment(QBTMobileScreenFormat format)
{
    // The iPhone, iPad and watch formats keep their full height.
    if ((format >= 3 && format <= 6) || (format >= 15 && format <= 20) || format == 23 || format == 24)
        return false;
    // Every format outside the listed ones, unknown values included, takes the adjustment.
    return !(format >= 0x1000 && format <= 0x2001);
}

void QBTFragment::getRenderAreaTop(double* top, double* bottom, double* left, double* right,
                                   QBTMobileScreenFormat format) const
{
    // A format without a render size gives an empty size, so right and bottom become 0; each out
    // pointer may be null.
    const QSizeF size = renderSizeForFormat(format).value_or(QSizeF());
    if (top)
        *top = 0;
    if (left)
        *left = 0;
    if (right)
        *right = size.width();
    if (bottom)
        *bottom = size.height();
}

bool QBTFragment::getLayoutTop(double* top, double* bottom, double* left, double* right,
                               QBTMobileScreenFormat format) const
{
    getRenderAreaTop(top, bottom, left, right, format);
    // The bar adjustment applies only while exporting, for an adjusting format, and only when top
    // was asked for; the result is always true.
    if (!screenFormatTakesAndroidLayoutAdjustment(format) || !top || !m_inExport)
        return true;
    // The nav bar wins over the status bar; a nav bar that cannot report its height leaves top
    // unchanged, and the status bar height is taken only without a nav bar.
    if (hasNavBar()) {
        const QBTClipBaseElementPtr navBar = QBTElementOfClipContainer(navBarClipContainer());
        if (const auto* bar = dynamic_cast<const QBTNavBarHeightProviding*>(navBar.get()))
            *top -= bar->heightInPixelsForFormat(format);
    } else if (!m_disablesStatusBar) {
        *top -= QBTDeviceStatusBarClip::androidStatusBarHeightInPixelsForFormat(format);
    }
    return true;
}

double QBTFragment::_offsetLayoutFlowStartY(double y, QBTMobileScreenFormat format) const
{
    if (!screenFormatTakesAndroidLayoutAdjustment(format) || !m_inExport)
        return y;
    double top = 0;
    // The top found here is zero or negative, so the flow start moves up by the bar height; a
    // visible status bar that is in the flow adds its height back. Example: no nav bar and a
    // 24-pixel status bar in the flow give top = -24 and y = -24 + 24 = 0.
    getLayoutTop(&top, nullptr, nullptr, nullptr, format);
    y += top;
    const QBTClipBaseElementPtr statusBar = QBTElementOfClipContainer(deviceStatusBarClipContainer());
    if (statusBar && !statusBar->isHidden() && statusBar->contributesToLayoutFlow())
        y += QBTDeviceStatusBarClip::androidStatusBarHeightInPixelsForFormat(format);
    return y;
}

QBTLayoutTable& QBTFragment::layoutTable()
{
    const quint64 generation = QBTLayoutInputs::generation();
    if (!m_layoutTable)
        m_layoutTable = std::make_unique<QBTLayoutTable>();
    // The table is rebuilt when the fragment does not keep tables, when the generation has moved
    // on, or when it has no elements, so an empty table is rebuilt on every call.
    if (!keepsLayoutTable() || m_layoutTable->generation() != generation || m_layoutTable->elements().isEmpty())
        m_layoutTable->build(layoutOrderedClips(), generation);
    return *m_layoutTable;
}

void QBTFragment::dropLayoutTable()
{
    // The next layoutTable call builds a new table.
    m_layoutTable.reset();
}

void QBTFragment::performClipLayoutForFormat(QBTMobileScreenFormat format)
{
    QBTLayoutTable& table = layoutTable();
    // An edit made during the pass (a repaired flow rule, a size an element sets for itself) leaves the
    // table behind: the elements after it are read afresh, each into `fresh`.
    QBTLayoutTable fresh;

    LayoutPass pass;
    pass.table = &table;
    pass.format = format;
    getLayoutTop(&pass.top, &pass.bottom, &pass.left, &pass.right, format);
    // The area grows by the bar height whenever top went below zero.
    pass.area = QSizeF(pass.right - pass.left, pass.bottom - pass.top);
    pass.ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    pass.gridUnits = QBTMobileScreenFormatHorizontalGridUnits(format);
    pass.horizontal = m_layoutIsHorizontal;
    pass.flowY = _offsetLayoutFlowStartY(0, format);
    pass.flowX = 0;
    const bool horizontal = pass.horizontal;
    const double ppp = pass.ppp;

    const QList<QBTClipBaseElementPtr>& clips = table.elements();
    std::vector<QBTLayoutTable::Element>& records = table.records();
    // The flow position at which the pass reached each element, by the element's slot in the table
    // (one per element identity).
    std::vector<double> reached(records.size(), 0.0);

    // How many elements ahead the pass asks for an element's memory: enough to overlap the waits.
    constexpr size_t kPrefetchDistance = 8;
    for (size_t index = 0; index < records.size(); ++index) {
        // Asks for the state of the element eight records ahead, while the current one is still
        // being laid out.
        if (index + kPrefetchDistance < records.size())
            records[index + kPrefetchDistance].element->prefetchLayoutState();
        QBTLayoutTable::Element* record = &records[index];
        // If something earlier in the pass bumped the generation, this element is read afresh into
        // `fresh`; the loop still walks the old table's records.
        if (QBTLayoutInputs::generation() != table.generation()) {
            fresh.clear();
            record = &fresh.append(*record->element, record->slot);
            pass.table = &fresh;
        }
        QBTClipBaseElement& clip = *record->element;
        // A reference into the pass, so assigning it moves the pass's own flow.
        double& flow = horizontal ? pass.flowX : pass.flowY;
        reached[size_t(record->slot)] = flow;

        const bool contributes = pass.table->contributes(*record, format);
        const bool follows = pass.table->follows(*record, format);

        // A box is placed where the flow stood when its first child was placed, and measures its size
        // from there.
        if (record->isBox) {
            auto* box = static_cast<QBTExpandingBoxClip*>(&clip);
            if (follows) {
                const auto* container = dynamic_cast<const QBTClipContainer*>(clip.clipContainer().get());
                if (container && container->isBoxContainer() && !box->subclips().isEmpty()) {
                    const qint32 slot = table.slotOf(box->subclips().first().get());
                    // A first child that is not in the table (slot < 0) rewinds the flow to 0. A
                    // box that does not follow the flow gets a zero flow position.
                    flow = slot < 0 ? 0.0 : reached[size_t(slot)];
                }
            }
            box->setLayoutFlowPosition(!follows ? QPointF() : horizontal ? QPointF(flow, 0) : QPointF(0, flow));
        }

        // An element in the flow must lead with a flow-constrained rule; any other is replaced for good.
        if (follows) {
            const LayoutPass::Rule* leading =
                pass.table->rule(*record, horizontal ? QBTLayoutTable::Left : QBTLayoutTable::Top);
            // A missing or non-flow leading rule is removed from the element and replaced by a
            // flow rule on the left or top edge; the element itself changes, and it is read into
            // `fresh` so the rest of this step sees the new rule.
            if (!leading || leading->kind != LayoutPass::Constrainer::Flow) {
                const QBTLayoutRule* leadingRule = leading ? pass.table->ruleObject(*leading) : nullptr;
                const QString message =
                    horizontal ? QStringLiteral("clip '%@' is in layout flow but left has constrainer %ld (%@), will reset (%@)")
                               : QStringLiteral("clip '%@' is in layout flow but top has constrainer %ld (%@), will reset (%@)");
                ZWLog(message, clip.name(), qint64(leadingRule ? leadingRule->constrainer() : 0),
                      leadingRule ? leadingRule->customConstrainer() : nullptr, clips.at(qsizetype(index)));
                if (leadingRule) {
                    for (const QBTLayoutRulePtr& rule : clip.layoutRules()) {
                        if (rule.get() == leadingRule) {
                            clip.removeLayoutRule(QBTLayoutRulePtr(rule));
                            break;
                        }
                    }
                }
                const QBTLayoutRulePtr repaired =
                    QBTLayoutRule::layoutRuleForEdge(horizontal ? QBTLayoutEdgeLeft : QBTLayoutEdgeTop);
                repaired->setConstrainer(QBTLayoutConstrainerLayoutFlow);
                clip.addLayoutRule(repaired);
                fresh.clear();
                record = &fresh.append(clip, record->slot);
                pass.table = &fresh;
            }
        }

        const LayoutPass::Rule* ruleL = pass.table->rule(*record, QBTLayoutTable::Left);
        const LayoutPass::Rule* ruleR = pass.table->rule(*record, QBTLayoutTable::Right);
        const LayoutPass::Rule* ruleT = pass.table->rule(*record, QBTLayoutTable::Top);
        const LayoutPass::Rule* ruleB = pass.table->rule(*record, QBTLayoutTable::Bottom);
        if (ruleL && record->centersOnLeftEdge)
            ruleR = nullptr;

        // The designed size in points.
        QSizeF points;
        bool sizeOverridden = false;
        // A live record reads the size from the element; otherwise the table's snapshot and its
        // per-format override are used.
        if (record->liveSize) {
            points = clip.contentSizeInPoints();
            const QBTScreenFormatPropertyOverridePtr sizeOverride = clip.contentSizeInPointsOverride();
            sizeOverridden = sizeOverride && sizeOverride->getSize(&points, format);
        } else {
            points = record->contentSize;
            sizeOverridden = pass.table->overriddenContentSize(*record, format, &points);
        }
        // Only a 0 x 0 size falls back to the intrinsic size; a size with a single zero dimension
        // is kept.
        if (points.width() == 0 && points.height() == 0)
            points = clip.recalcContentSizeInPointsFromIntrinsicWithMobileScreenFormat(format);

        const bool keepsAspect = clip.maintainsIntrinsicContentAspectByResizingInLayoutDirection();
        if (keepsAspect) {
            const QRectF intrinsic = clip.intrinsicContentRect();
            if (intrinsic.height() != 0) {
                const double aspect = intrinsic.width() / intrinsic.height();
                if (!horizontal) {
                    double width = points.width();
                    if (ruleL && ruleR)
                        width = (pass.area.width() - pass.offsetOf(*ruleL) + pass.offsetOf(*ruleR)) / ppp;
                    points.setHeight(width / aspect);
                } else {
                    double height = points.height();
                    if (ruleT && ruleB)
                        height = (pass.area.height() - pass.offsetOf(*ruleT) + pass.offsetOf(*ruleB)) / ppp;
                    points.setWidth(height * aspect);
                }
                // The element's size now changes with the format: later passes read it from the element.
                const QBTLayoutInputs::QuietScope quiet;
                if (sizeOverridden)
                    clip.contentSizeInPointsOverride()->setSize(points, format);
                else
                    clip.setContentSizeInPoints(points);
                // From here on this table reads the size from the element, not from its snapshot.
                record->liveSize = true;
            }
        }

        const QSizeF pixels = points * ppp;

        double width = pixels.width();
        // The span decides the width unless a horizontal layout keeps the aspect, since that width
        // came from the height. If the left end passes the right, the width collapses to 1.
        if (ruleL && ruleR && !(horizontal && keepsAspect)) {
            double x0 = pass.offsetOf(*ruleL) + pass.sizingBase(*ruleL, QBTLayoutEdgeLeft, clip);
            const double x1 = pass.offsetOf(*ruleR) + pass.sizingBase(*ruleR, QBTLayoutEdgeRight, clip);
            if (x0 > x1)
                x0 = x1;
            width = x1 - x0 + 1;
        }
        // The top rule's base is evaluated (with its messages) whether or not the height uses it.
        const double topBase = ruleT ? pass.sizingBase(*ruleT, QBTLayoutEdgeTop, clip) : 0;
        double height = pixels.height();
        // As with the width: in a vertical layout that keeps the aspect, the height derived from
        // the width stands.
        if (ruleT && ruleB && !(!horizontal && keepsAspect)) {
            double y0 = pass.offsetOf(*ruleT) + topBase;
            const double y1 = pass.offsetOf(*ruleB) + pass.sizingBase(*ruleB, QBTLayoutEdgeBottom, clip);
            if (y0 > y1)
                y0 = y1;
            height = y1 - y0 + 1;
        }

        const QRectF oldFrame = clip.layoutFrame();
        // The element may adjust the suggested size; positions and the flow use the size it
        // reports back.
        clip.applySuggestedLayoutSize(QSizeF(width, height), format);
        const QSizeF laidOut = clip.sizeAfterLayout();
        const double w = laidOut.width();
        const double h = laidOut.height();

        // The default format keeps the designed size in step with sizes that the rules decide.
        if (format == m_defaultScreenFormat) {
            const QSizeF stored = record->liveSize ? clip.contentSizeInPoints() : record->contentSize;
            QSizeF updated = stored;
            if (ruleL && ruleR)
                updated.setWidth(w / ppp);
            if (ruleT && ruleB)
                updated.setHeight(h / ppp);
            // A 0.01-point tolerance keeps small floating differences from rewriting the designed
            // size.
            if (std::abs(updated.width() - stored.width()) > 0.01 || std::abs(updated.height() - stored.height()) > 0.01) {
                // Kept in step in the record as well.
                const QBTLayoutInputs::QuietScope quiet;
                clip.setContentSizeInPoints(updated);
                record->contentSize = clip.contentSizeInPoints();
            }
        }

        bool alignX = false;
        bool alignY = false;
        double y = 0;
        double base = 0;
        // A top rule pinned to the screen's bottom is not used for position; the bottom rule is
        // used instead, and y stays 0 without one.
        if (ruleT && (ruleT->kind != LayoutPass::Constrainer::Screen || ruleT->constrainingEdge == QBTLayoutEdgeTop)) {
            if (!pass.positionBase(*ruleT, pass.top, pass.flowY, &base))
                base = 0;
            y = base + pass.offsetOf(*ruleT);
            // Vertical alignment with the boxes applies to screen-constrained tops, and to flow
            // tops in a vertical layout only for an element that leads its box.
            alignY = ruleT->kind == LayoutPass::Constrainer::Screen ||
                     (ruleT->kind == LayoutPass::Constrainer::Flow && !horizontal && record->inBox &&
                      isFirstChildOfInnermostBox(clip));
        } else if (ruleB) {
            // A bottom rule places the element so it ends at the base: bottom 1334, h 100 and
            // offset 0 give y = 1234, covering pixels up to 1333. Without a usable base only the
            // offset counts.
            y = pass.positionBase(*ruleB, pass.bottom, pass.flowY, &base) ? base - h + pass.offsetOf(*ruleB)
                                                                          : pass.offsetOf(*ruleB);
        }

        double x = 0;
        if (ruleL) {
            double maxDim = 0;
            if (!pass.positionBase(*ruleL, pass.left, pass.flowX, &base, &maxDim))
                base = 0;
            alignX = ruleL->kind == LayoutPass::Constrainer::Screen;
            x = base + pass.offsetOf(*ruleL);
            if (record->centersOnLeftEdge)
                x -= std::round(0.5 * w);
        } else if (ruleR) {
            x = pass.positionBase(*ruleR, pass.right, pass.flowX, &base) ? base - w + pass.offsetOf(*ruleR)
                                                                         : pass.offsetOf(*ruleR);
        }

        // The origin within the container parents is set before the boxes' child offsets are added
        // below.
        clip.setLayoutFrameOriginWithinContainerParents(QPointF(x, y));

        // For each aligned axis, the child offsets of every box among the element's container
        // parents are added to the frame position.
        if ((alignX || alignY) && record->inBox) {
            QPointF sum;
            for (const ZWObjectPtr& parent : clip.layoutBoxContainerParents()) {
                if (const auto* box = dynamic_cast<const QBTExpandingBoxClip*>(parent.get()))
                    sum += box->computedOffsetForChildrenWithFormat(format);
            }
            if (alignX)
                x += sum.x();
            if (alignY)
                y += sum.y();
        }

        // The offset from the flow is measured along the layout direction only, after any box
        // offsets.
        clip.setLayoutFlowOffset(horizontal ? QPointF(x - pass.flowX, 0) : QPointF(0, y - pass.flowY));

        const QRectF frame(x, y, w, h);
        // The frame is applied when it moved or the element asked for layout, and that request is
        // then cleared.
        if (!sameFrame(frame, oldFrame) || clip.needsLayout()) {
            clip.applyLayoutFrame(frame);
            clip.setNeedsLayout(false);
        }

        // The flow moves to one past the element's last pixel (y + h); an element that does not
        // contribute leaves it where it was.
        if (contributes) {
            if (horizontal)
                pass.flowX = x + w;
            else
                pass.flowY = y + h;
        }
        // The next element starts from the shared table again, so `fresh` serves only the element
        // just laid out.
        pass.table = &table;
    }

    bool changed = false;
    // The extent is recorded even without a patch; the patch steps below are skipped then.
    const double extent = horizontal ? pass.flowX : pass.flowY;
    if (extent != m_computedLayoutExtent) {
        m_computedLayoutExtent = extent;
        changed = true;
    }
    if (!m_patch)
        return;
    if (m_patch->layoutIsHorizontal() != m_layoutIsHorizontal) {
        m_patch->setLayoutIsHorizontal(m_layoutIsHorizontal);
        changed = true;
    }
    // The patch gets the extent rounded to whole pixels, and its caches are invalidated once if
    // any of the three values changed.
    const double roundedExtent = std::round(m_computedLayoutExtent);
    if (roundedExtent != m_patch->maximumLayoutExtent()) {
        m_patch->setMaximumLayoutExtent(roundedExtent);
        changed = true;
    }
    if (changed)
        m_patch->invalidateCaches();
}

void QBTFragment::setDeviceStatusBarInLayoutBasedOnClipContent()
{
    // The first container (past the protected ones) whose first element follows the flow decides; a
    // container without elements ends the walk.
    bool firstFlowingIsMedia = false;
    for (const QBTClipContainerPtr& container : clipContainers()) {
        // A null container ends the walk, just like an empty one.
        if (!container)
            break;
        if (container->isProtectedFromDelete())
            continue;
        const QList<QBTClipBaseElementPtr> entries = container->clipsAndGaps();
        if (entries.isEmpty() || !entries.first())
            break;
        const QBTClipBaseElementPtr& first = entries.first();
        if (first->followsLayoutFlow()) {
            const ZWClassInfo& info = first->classInfo();
            // The class check includes subclasses of the image and video classes.
            firstFlowingIsMedia = info.isSubclassOf(QStringLiteral("QBTImageClip")) ||
                                  info.isSubclassOf(QStringLiteral("QBTVideoClip"));
            break;
        }
    }
    const QBTClipContainerPtr statusBar = deviceStatusBarClipContainer();
    if (!statusBar)
        return;
    for (const QBTClipBaseElementPtr& element : statusBar->clipsAndGaps()) {
        if (element)
            element->setContributesToLayoutFlow(!m_layoutIsHorizontal && !element->isHidden() && !firstFlowingIsMedia);
    }
}

void QBTFragment::clipDidExitFocus(const QBTClipBaseElementPtr& element)
{
    if (!element || !element->needsLayoutResetOnExitFocusEditing())
        return;
    // Only the format being edited has its size reset.
    const QBTMobileScreenFormat format = m_screenFormatInEditing;
    // The next pass sizes the element from its content again.
    const QBTScreenFormatPropertyOverridePtr sizeOverride = element->contentSizeInPointsOverride();
    // Passing null only tests whether this format has a size override: if so, only that override
    // is zeroed; otherwise the base size is. A zero size makes the next pass size the element from
    // its intrinsic content again.
    if (sizeOverride && sizeOverride->getSize(nullptr, format))
        sizeOverride->setSize(QSizeF(0, 0), format);
    else
        element->setContentSizeInPoints(QSizeF(0, 0));
    // The origin is in pixels (intrinsic rectangle plus the device chrome offset) and is divided
    // by ppp to set the left and top rules' point offsets.
    const QPointF origin = element->intrinsicContentRect().topLeft() + deviceChromeOffsetInPixels();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    if (const QBTLayoutRulePtr left = element->priorityRuleForEdge(QBTLayoutEdgeLeft))
        left->setPointOffsetFromConstrainer(origin.x() / ppp);
    if (const QBTLayoutRulePtr top = element->priorityRuleForEdge(QBTLayoutEdgeTop))
        top->setPointOffsetFromConstrainer(origin.y() / ppp);
    // The flag is cleared, so the reset happens once per exit from focus editing.
    element->setNeedsLayoutResetOnExitFocusEditing(false);
}
