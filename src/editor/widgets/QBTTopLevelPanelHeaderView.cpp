/*
 * Paints a panel header: a gradient from the start colour at the top to the end colour at the
 * bottom, then the title in 11-point semibold at alpha 0.6 with a soft dark shadow. paintEvent
 * calls recreateColors only while the start colour is invalid, so colours an owner set before the
 * first drawing are kept. setTitle stores the text and repaints.
 */
#include "QBTTopLevelPanelHeaderView.h"

#include "ZWColorHelpers.h"
#include "ZWGradient.h"
#include "ZWWidgetDrawing.h"

#include <QPainter>

QBTTopLevelPanelHeaderView::QBTTopLevelPanelHeaderView(QWidget* parent) : QWidget(parent) {}

QBTTopLevelPanelHeaderView::~QBTTopLevelPanelHeaderView() = default;

void QBTTopLevelPanelHeaderView::setTitle(const QString& title)
{
    m_title = title;
    update();
}

// Sets both colours from the dark-style flag. This also replaces an end colour an owner set while
// the start colour was still invalid.
void QBTTopLevelPanelHeaderView::recreateColors()
{
    if (m_usesDarkStyle) {
        m_startColor = ZWGreyColor(0.88, 0.12);
        m_endColor = ZWGreyColor(0.4, 0.1);
    } else {
        m_startColor = ZWGreyColor(1.0, 0.15);
        m_endColor = ZWGreyColor(0.73, 0.05);
    }
}

void QBTTopLevelPanelHeaderView::paintEvent(QPaintEvent*)
{
    // Checks only the start colour, so an owner that sets just the end colour still gets both
    // colours made for the style.
    if (!m_startColor.isValid())
        recreateColors();
    QPainter painter(this);
    // -90 degrees: from the top edge down to the bottom edge.
    ZWGradient::gradientWithBeginningColor(ZWColorFromQColor(m_startColor), ZWColorFromQColor(m_endColor))
        ->fillRect(painter, QRectF(rect()), -90);

    ZWTextStyle style;
    style.font = ZWSystemFontOfSize(11, QFont::DemiBold);
    style.color = ZWGreyColor(1.0, 0.6);
    style.shadow = ZWDrawingShadow{ZWGreyColor(0.0, 0.35), QPointF(), 2};
    // The title's lines stand on (7, 5) of the y-up frame.
    const QSizeF size = ZWTextSize(m_title, style);
    const QPointF bottomLeft = ZWPointFromYUp(QPointF(7, 5), height());
    // The box's top-left lies the text height above the converted point, so the box ends at that
    // point and the title's last line stands on it.
    const QRectF titleRect(QPointF(bottomLeft.x(), bottomLeft.y() - size.height()), size);
    // TextDontClip lets the shadow and a title wider than the measured size spill past the box.
    ZWDrawText(painter, m_title, titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, style);
}
