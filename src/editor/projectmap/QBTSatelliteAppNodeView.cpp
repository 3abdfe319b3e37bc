/*
 * Draws a satellite app's block as a rounded shape over a shadow, with a thin border on top. The
 * constructor drops the name field and measures the block again, so its size comes from
 * calcFrameSizeForParamCount: the content plus a fixed margin, whatever the port count.
 * drawContents takes the shape from shapeFrameFor at the block's current size. It fills the shape
 * in the selection colour or in the grey-blue unselected fill, then strokes it in borderColor.
 */
#include "QBTSatelliteAppNodeView.h"

#include "EDUICompViewDelegate.h"
#include "EDUIShadowedPath.h"
#include "QBTMapGeometry.h"
#include "QBTProjectNodeViewController.h"
#include "ZWColor.h"

#include <QPainter>
#include <QPainterPath>

const QString QBTSatelliteAppNodeView::kClassName = QStringLiteral("QBTSatelliteAppNodeView");

namespace {
constexpr double kSatelliteShapeRadius = 20;
} // namespace

QBTSatelliteAppNodeView::QBTSatelliteAppNodeView(const TBNNodePtr& node) : QBTProjectGraphNodeView(node)
{
    // Removing the field first means the new measurement that follows no longer counts it.
    removeNodeNameField();
    // The base sized the block by its own rules: again by these.
    nodeDisplayShapeDidChange();
}

QSizeF QBTSatelliteAppNodeView::calcFrameSizeForParamCount(int) const
{
    // Example: content of 150 by 60 gives a block of 167 by 72; the port count argument is
    // ignored.
    return contentSize() + QSizeF(17, 12);
}

ZWShadowPtr QBTSatelliteAppNodeView::_defaultShadowForQBT()
{
    // A function-local static, built once on the first call and then shared by every satellite
    // block.
    static const ZWShadowPtr shadow =
        ZWShadow::create(ZWColor::colorWithRGBA(0, 0, 0.1, 0.35, ZWColor::Space::DeviceRGB), QSizeF(1, 2), 5);
    return shadow;
}

QColor QBTSatelliteAppNodeView::unselectedFillColor()
{
    return QColor::fromRgbF(0.66f, 0.68f, 0.74f, 0.95f);
}

QRectF QBTSatelliteAppNodeView::shapeFrameFor(const QSizeF& blockSize)
{
    // The inset is 10 on each side, 14 at the y-up bottom and 6 at the top; a 167 by 72 block
    // gives (10, 14, 147, 52).
    return QRectF(10, 14, blockSize.width() - 20, blockSize.height() - 20);
}

QColor QBTSatelliteAppNodeView::borderColor() const
{
    // No delegate, no node, or an invalid colour from the delegate all fall back to black.
    if (EDUICompViewDelegate* delegate = appearanceDelegate(); delegate && m_node) {
        const QColor colour = delegate->borderLineColorForNode(*m_node);
        if (colour.isValid())
            return colour;
    }
    return Qt::black;
}

void QBTSatelliteAppNodeView::drawContents(QPainter& painter)
{
    const QRectF shape = QBTMapRectFromYUp(shapeFrameFor(frameSize()), frameSize().height());
    QPainterPath path;
    path.addRoundedRect(shape, kSatelliteShapeRadius, kSatelliteShapeRadius);
    // The selection colour counts only when it is valid; otherwise a selected block keeps the
    // unselected fill.
    const QColor fill = isSelected() && m_selColor.isValid() ? m_selColor : unselectedFillColor();
    // The shadow falls from the fill only: the border goes on top without one.
    EDUIDrawPathWithShadow(painter, path, fill, Qt::NoPen, _defaultShadowForQBT().get());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The pen width is divided by the zoom factor, so at zoom 2 the pen is 0.35 wide; a zoom of
    // zero or less counts as 1.
    painter.setPen(QPen(borderColor(), 0.7 / (zoomFactor() > 0 ? zoomFactor() : 1)));
    painter.drawPath(path);
    painter.restore();
}
