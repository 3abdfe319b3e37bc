/*
 * A group box that paints only its title and a thin rule under it, with the text style and offsets
 * fixed in this file. setTitlePosition only stores the value and repaints; NoTitle is the only
 * value that changes what paintEvent draws.
 */
#include "QBTInspectorTopBox.h"

#include "ZWWidgetDrawing.h"

#include <QPainter>

namespace {

ZWTextStyle titleStyle()
{
    ZWTextStyle style;
    style.font = ZWSystemFontOfSize(11, QFont::Bold);
    style.color = ZWRGBColor(0.08, 0.12, 0.28, 0.82);
    return style;
}

constexpr double kTitleX = 14;
constexpr double kTitleMargin = 2; // from the top edge
constexpr double kRuleGap = 3;     // from the title's lines

} // namespace

QBTInspectorTopBox::QBTInspectorTopBox(QWidget* parent) : QGroupBox(parent) {}

QBTInspectorTopBox::QBTInspectorTopBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

QBTInspectorTopBox::~QBTInspectorTopBox() = default;

void QBTInspectorTopBox::setTitlePosition(TitlePosition position)
{
    m_titlePosition = position;
    update();
}

void QBTInspectorTopBox::paintEvent(QPaintEvent*)
{
    // The base paint is never called, so the group box's frame and its own title are never drawn.
    if (title().isEmpty() || m_titlePosition == NoTitle)
        return;
    const ZWTextStyle style = titleStyle();
    const QSizeF size = ZWTextSize(title(), style);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ZWDrawText(painter, title(), QRectF(QPointF(kTitleX, kTitleMargin), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, style);
    // The title's y-up origin is height − title height − 2; the rule lies 3 below it.
    const double y = kTitleMargin + size.height() + kRuleGap;
    // For a title 13 high, the rule lies at y = 2 + 13 + 3 = 18 and is drawn 0.9 wide with flat
    // caps across the whole width.
    painter.setPen(QPen(ZWGreyColor(0.1, 0.3), 0.9, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}
