/*
 * Paints the play button from two background pictures loaded once in the constructor and a picture
 * given through setImage, which repaints. paintEvent picks the darker background while the button
 * is checked or held down and stretches it over the whole button with a blue glow. It then draws
 * the picture over it, scaled by button height over background height and inset by a rounded
 * margin.
 */
#include "VivuPlayButton.h"

#include "ZWImageNamed.h"
#include "ZWWidgetDrawing.h"

#include <QPainter>
#include <cmath>

VivuPlayButton::VivuPlayButton(QWidget* parent)
    : QAbstractButton(parent), m_bg(ZWImageNamed(QStringLiteral("ui_playbutton_bg"))),
      m_bgPressed(ZWImageNamed(QStringLiteral("ui_playbutton_bg_darker")))
{
}

VivuPlayButton::~VivuPlayButton() = default;

void VivuPlayButton::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void VivuPlayButton::paintEvent(QPaintEvent*)
{
    const QImage& background = (isChecked() || isDown()) ? m_bgPressed : m_bg;
    // With a null background nothing is drawn, not even the picture, and the scale below is never
    // divided by a zero height.
    if (background.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Sizes in points: a picture's pixels over its pixel ratio.
    const double bgHeight = background.deviceIndependentSize().height();
    const double scale = double(height()) / bgHeight;
    const QRectF bounds(rect());
    ZWDrawWithShadow(painter, ZWDrawingShadow{ZWRGBColor(0.6, 0.75, 0.93, 0.8), QPointF(), 2}, bounds,
                     [&](QPainter& p) { p.drawImage(bounds, background); });
    if (m_image.isNull())
        return;
    const QSizeF imageSize = m_image.deviceIndependentSize();
    // Example: a 40-point background, a 24-point picture and a button 60 high give scale 1.5 and
    // margin round(0.5 * 1.5 * 16) = 12.
    const double margin = std::round(0.5 * scale * (bgHeight - imageSize.height()));
    // The left inset is the same as the top inset, whatever the picture's width.
    const QRectF imageRect(margin, margin, imageSize.width() * scale, imageSize.height() * scale);
    ZWDrawWithShadow(painter, ZWDrawingShadow{ZWRGBColor(0.1, 0.1, 0.15, 0.8), QPointF(), 0}, imageRect,
                     [&](QPainter& p) { p.drawImage(imageRect, m_image); });
}
