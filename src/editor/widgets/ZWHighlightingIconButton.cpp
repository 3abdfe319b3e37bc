/*
 * Paints an icon button with a title strip below the icon. setImage and setContentHighlighted
 * store state and schedule a repaint, and paintEvent reads that state. When highlighted, the icon
 * is drawn from a tinted copy of the image; that copy is built on first need, cached, and dropped
 * again by setImage. The title takes its colour from the pressed, highlighted and enabled states,
 * in that order of precedence.
 */
#include "ZWHighlightingIconButton.h"

#include "ZWWidgetDrawing.h"

#include <QPainter>

namespace {

QColor pressedTextColor()
{
    return ZWRGBColor(0.3, 0.43, 0.9, 0.95);
}

QColor highlightColor()
{
    return ZWRGBColor(0.05, 0.35, 0.97, 1.0);
}

ZWDrawingShadow highlightShadow()
{
    // Shared by the highlighted icon and the highlighted title, so both carry the same shadow.
    return ZWDrawingShadow{ZWRGBColor(0.82, 0.9, 1.0, 0.3), QPointF(0, 1), 0};
}

} // namespace

ZWHighlightingIconButton::ZWHighlightingIconButton(QWidget* parent) : QAbstractButton(parent) {}

ZWHighlightingIconButton::~ZWHighlightingIconButton() = default;

void ZWHighlightingIconButton::setImage(const QImage& image)
{
    m_image = image;
    // Clearing the cached tint makes tintedIconMadeOnce rebuild it from the new image on the next
    // highlighted paint.
    m_tintedIcon = QImage();
    update();
}

void ZWHighlightingIconButton::setContentHighlighted(bool highlighted)
{
    m_contentHighlighted = highlighted;
    update();
}

const QImage& ZWHighlightingIconButton::tintedIconMadeOnce()
{
    // Builds only when no tint is cached and there is an image; a null image yields the null
    // cache.
    if (m_tintedIcon.isNull() && !m_image.isNull()) {
        // Premultiplied ARGB gives the painter an alpha channel to composite against, whatever the
        // source format is.
        QImage tinted = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&tinted);
        // SourceAtop lays the colour only where the image has alpha, weighted by it, so
        // transparent pixels stay transparent and the icon keeps its shape.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(tinted.rect(), highlightColor());
        painter.end();
        m_tintedIcon = tinted;
    }
    return m_tintedIcon;
}

void ZWHighlightingIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double w = width();
    const double h = height();
    const bool enabled = isEnabled();

    const QImage& icon = m_contentHighlighted ? tintedIconMadeOnce() : m_image;
    // The height check guards the aspect-ratio division below.
    if (!icon.isNull() && icon.height() > 0) {
        const double iconHeight = h - kTitleStripHeight;
        // Example: a 60-point-high button leaves a 47-point icon; a 32x16 image is then 94 points
        // wide and is placed at x = (w - 94) / 2.
        const double iconWidth = iconHeight * double(icon.width()) / double(icon.height());
        const QRectF iconRect((w - iconWidth) * 0.5, 0, iconWidth, iconHeight);
        const auto drawIcon = [&](QPainter& p) {
            p.setOpacity(enabled ? 1.0 : 0.45);
            p.drawImage(iconRect, icon);
        };
        if (m_contentHighlighted)
            ZWDrawWithShadow(painter, highlightShadow(), iconRect, drawIcon);
        else
            drawIcon(painter);
        // Resets the opacity so that a disabled button's title is not also drawn at 0.45.
        painter.setOpacity(1.0);
    }

    if (!text().isEmpty()) {
        ZWTextStyle style;
        // A font set explicitly on the widget wins; otherwise the title uses the 11-point system
        // font.
        style.font = testAttribute(Qt::WA_SetFont) ? font() : ZWSystemFontOfSize(11);
        if (isDown()) {
            style.color = pressedTextColor();
            style.shadow = ZWDrawingShadow{ZWGreyColor(1.0, 0.3), QPointF(0, 1), 1};
        } else if (m_contentHighlighted) {
            style.color = highlightColor();
            style.shadow = highlightShadow();
        } else {
            style.color = Qt::black;
        }
        // Disabled overrides any colour chosen above, including pressed and highlighted.
        if (!enabled)
            style.color = ZWGreyColor(0.0, 0.5);
        // The strip starts one point below the icon's bottom edge and takes the remaining 12
        // points.
        const QRectF strip(0, h - kTitleStripHeight + 1, w, kTitleStripHeight - 1);
        ZWDrawText(painter, text(), strip, Qt::AlignHCenter | Qt::AlignTop, style);
    }
}
