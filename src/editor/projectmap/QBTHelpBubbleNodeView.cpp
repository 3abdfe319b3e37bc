/*
 * Draws a help bubble block: no name field, the compact sizes of QBTUserNodeView, and a rounded
 * translucent bubble with a shadowed fill and an unshadowed outline.
 */
#include "QBTHelpBubbleNodeView.h"

#include "EDUIShadowedPath.h"
#include "QBTMapGeometry.h"
#include "QBTUserNodeView.h"
#include "ZWColor.h"

#include <QPainter>
#include <QPainterPath>

const QString QBTHelpBubbleNodeView::kClassName = QStringLiteral("QBTHelpBubbleNodeView");

QBTHelpBubbleNodeView::QBTHelpBubbleNodeView(const TBNNodePtr& node) : QBTProjectGraphNodeView(node)
{
    removeNodeNameField();
    // The base sized the block by its own rules: again by these.
    nodeDisplayShapeDidChange();
}

QSizeF QBTHelpBubbleNodeView::contentSizeForEmbeddedViewSize(const QSizeF& viewSize) const
{
    return QBTUserNodeView::compactContentSizeForViewSize(viewSize);
}

// The parameter count is ignored; the frame follows the content size alone.
QSizeF QBTHelpBubbleNodeView::calcFrameSizeForParamCount(int) const
{
    return QBTUserNodeView::compactFrameSizeForContentSize(contentSize());
}

QColor QBTHelpBubbleNodeView::fillColor(bool selected)
{
    // A selected bubble gets a lighter, more opaque blue fill.
    if (selected)
        return QColor::fromRgbF(0.3168f, 0.4224f, 0.589f, 0.4f);
    return QColor::fromRgbF(0.02f, 0.12f, 0.25f, 0.25f);
}

QRectF QBTHelpBubbleNodeView::bubbleFrameFor(const QSizeF& blockSize)
{
    // E.g. a 200×100 block gives a bubble at (12.5, 13.5) sized 176×80, measured y up.
    return QRectF(12.5, 13.5, blockSize.width() - 24, blockSize.height() - 20);
}

void QBTHelpBubbleNodeView::drawContents(QPainter& painter)
{
    const QRectF bubble = QBTMapRectFromYUp(bubbleFrameFor(frameSize()), frameSize().height());
    QPainterPath path;
    path.addRoundedRect(bubble, 12.5, 12.5);
    // The shadow falls from the fill only: the stroke goes on top without one.
    const auto shadow = ZWShadow::create(ZWColor::colorWithWhite(0, 0.33), QSizeF(0, 3), 7);
    EDUIDrawPathWithShadow(painter, path, fillColor(isSelected()), Qt::NoPen, shadow.get());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The outline width is 0.6 divided by the zoom factor, e.g. 0.3 at zoom 2; a factor of zero or
    // less counts as 1.
    painter.setPen(QPen(QColor::fromRgbF(0.05f, 0.07f, 0.13f, 0.6f), 0.6 / (zoomFactor() > 0 ? zoomFactor() : 1)));
    painter.drawPath(path);
    painter.restore();
}
