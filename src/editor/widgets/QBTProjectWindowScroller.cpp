/*
 * A QScrollBar that keeps the style's drawing for transient scroll bars. Otherwise it fills the
 * track with one colour, draws only the style's knob into an offscreen image, and adds that image
 * onto the track kKnobPasses times. The track colour is the one set here, else the parent's
 * "backgroundColor" property, else a fixed grey.
 */
#include "QBTProjectWindowScroller.h"

#include "ZWWidgetDrawing.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

QBTProjectWindowScroller::QBTProjectWindowScroller(QWidget* parent) : QScrollBar(parent) {}

QBTProjectWindowScroller::QBTProjectWindowScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

QBTProjectWindowScroller::~QBTProjectWindowScroller() = default;

void QBTProjectWindowScroller::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

QColor QBTProjectWindowScroller::trackFillColor() const
{
    QColor color = m_backgroundColor;
    if (!color.isValid() && parentWidget()) {
        const QVariant inherited = parentWidget()->property("backgroundColor");
        if (inherited.typeId() == QMetaType::QColor)
            color = inherited.value<QColor>();
    }
    // A colour that is invalid or almost fully transparent (alpha below 0.01) falls back to the
    // grey.
    if (!color.isValid() || color.alphaF() < 0.01)
        return ZWGreyColor(0.33, 1.0);
    return color;
}

void QBTProjectWindowScroller::paintEvent(QPaintEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    if (style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this)) {
        QScrollBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), trackFillColor());

    // The image is sized in device pixels and tagged with the ratio, so at ratio 2 a 15×200 bar
    // gives a 30×400 image that is drawn back at 15×200.
    const double ratio = devicePixelRatioF();
    QImage knob(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
                QImage::Format_ARGB32_Premultiplied);
    if (knob.isNull())
        return;
    knob.setDevicePixelRatio(ratio);
    knob.fill(Qt::transparent);
    {
        QPainter knobPainter(&knob);
        option.subControls = QStyle::SC_ScrollBarSlider;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &knobPainter, this);
    }
    // Plus composition adds the knob's premultiplied colour onto what lies below on every pass, so
    // each repeat makes the knob stronger against the track, while transparent areas add nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    for (int pass = 0; pass < kKnobPasses; ++pass)
        painter.drawImage(QPointF(0, 0), knob);
}
