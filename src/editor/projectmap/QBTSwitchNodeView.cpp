/*
 * Draws a switch block as an oval with a shadow and a thin dark outline, sized like the compact
 * user block through QBTUserNodeView's helpers. The oval's fill depends on selection and on
 * reachFactor. reachFactor asks the graph's root node whether it has an upstream connection to
 * this switch. While unselected, an unreached switch is therefore drawn fainter.
 */
#include "QBTSwitchNodeView.h"

#include "EDUIShadowedPath.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTMapGeometry.h"
#include "QBTUserNodeView.h"

#include <QPainter>
#include <QPainterPath>

const QString QBTSwitchNodeView::kClassName = QStringLiteral("QBTSwitchNodeView");

QBTSwitchNodeView::QBTSwitchNodeView(const TBNNodePtr& node) : QBTProjectGraphNodeView(node)
{
    removeNodeNameField();
    // The base sized the block by its own rules: again by these.
    nodeDisplayShapeDidChange();
}

QSizeF QBTSwitchNodeView::contentSizeForEmbeddedViewSize(const QSizeF& viewSize) const
{
    // Both sizes defer to the compact user block, so the two kinds have the same size for the same
    // content; the port count is ignored.
    return QBTUserNodeView::compactContentSizeForViewSize(viewSize);
}

QSizeF QBTSwitchNodeView::calcFrameSizeForParamCount(int) const
{
    return QBTUserNodeView::compactFrameSizeForContentSize(contentSize());
}

QColor QBTSwitchNodeView::fillColor(bool selected, double reach)
{
    if (selected)
        return QColor::fromRgbF(0.85f, 0.89f, 0.92f, 1.0f);
    // The alpha is 0.78 scaled by reach: 0.78 when reached, and about 0.35 at a reach of 0.45.
    return QColor::fromRgbF(0.78f, 0.79f, 0.81f, float(0.78 * reach));
}

QRectF QBTSwitchNodeView::ovalFrameFor(const QSizeF& blockSize)
{
    // The inset is 12.5 on the left, 11.5 on the right, 13.5 at the y-up bottom and 6.5 at the
    // top; a 110 by 60 block gives (12.5, 13.5, 86, 40).
    return QRectF(12.5, 13.5, blockSize.width() - 24, blockSize.height() - 20);
}

double QBTSwitchNodeView::reachFactor() const
{
    const auto* graph = m_node ? dynamic_cast<const QBTAppPatch*>(m_node->owner()) : nullptr;
    const QBTAppPatchRootNode* root = graph ? graph->rootNode() : nullptr;
    // A node not owned by a QBTAppPatch, or a graph without a root node, counts as unreached.
    return root && root->hasUpstreamConnectionToNode(m_node.get()) ? 1.0 : 0.45;
}

void QBTSwitchNodeView::drawContents(QPainter& painter)
{
    const QRectF oval = QBTMapRectFromYUp(ovalFrameFor(frameSize()), frameSize().height());
    QPainterPath path;
    path.addEllipse(oval);
    // The shadow falls from the fill only: the stroke goes on top without one.
    const auto shadow = ZWShadow::create(ZWColor::colorWithWhite(0, 0.33), QSizeF(0, 3), 7);
    // The shadow above is created anew on every draw, unlike the satellite block's shared one.
    EDUIDrawPathWithShadow(painter, path, fillColor(isSelected(), reachFactor()), Qt::NoPen, shadow.get());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The outline is 0.6 wide divided by the zoom factor, so 0.3 at zoom 2; a zoom of zero or less
    // counts as 1.
    painter.setPen(QPen(QColor::fromRgbF(0.05f, 0.07f, 0.13f, 0.6f), 0.6 / (zoomFactor() > 0 ? zoomFactor() : 1)));
    painter.drawEllipse(oval);
    painter.restore();
}
