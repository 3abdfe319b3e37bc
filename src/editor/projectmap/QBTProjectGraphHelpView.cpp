/*
 * Paints a help bubble of the project map as a scene item. setFrame turns the map frame into the
 * item's scene position, and paint hands the painter to renderWelcomeScreen. That first draws the
 * optional corner arrow in a flipped and slightly turned context, then measures the three texts
 * into line blocks and draws them from the top down, each with a dark shadow. The arrow image's
 * scaled width moves every text right; without an arrow or its image the texts start at kTextLeft.
 * The texts are measured anew at every paint.
 */
#include "QBTProjectGraphHelpView.h"

#include "QBTMapGeometry.h"
#include "ZWImageNamed.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

const QString QBTProjectGraphHelpView::kArrowImageName = QStringLiteral("welcome_cornerarrow");
const QString QBTProjectGraphHelpView::kHeadingFontName = QStringLiteral("Markerfield");
const QString QBTProjectGraphHelpView::kBodyFontName = QStringLiteral("HelveticaNeue-Light");

namespace projectgraphhelpview {

// The arrow is drawn at this fraction of its image's size.
constexpr double kArrowScale = 0.75 * QBTProjectGraphHelpView::kScale;
constexpr double kArrowOpacity = 0.9;
// The arrow's context: moved right and turned a little (radians, counter-clockwise with y up).
constexpr double kArrowShiftX = 12;
// 0.032 rad is about 1.83°, converted to degrees where the painter turns.
constexpr double kArrowTurn = 0.032;
// Wider bubbles take the larger heading, 10 points lower.
constexpr double kWideBubble = 1000;

// The size is truncated to whole pixels; the callers round up first, so 42 × 0.9 = 37.8 gives 38
// px, 44 × 0.9 = 39.6 gives 40 px and 15 × 0.9 = 13.5 gives 14 px.
QFont fontOf(const QString& family, double size)
{
    QFont font(family);
    font.setPixelSize(int(size));
    font.setLetterSpacing(QFont::AbsoluteSpacing, QBTProjectGraphHelpView::kKerning);
    font.setKerning(true);
    return font;
}

// A text's lines, each at most the paragraph's line height apart.
struct TextBlock {
    QStringList lines;
    double lineHeight = 0;
    QSizeF size;
};

TextBlock measure(const QString& text, const QFont& font)
{
    TextBlock block;
    // An empty text yields no lines and zero size, which drawBlock skips.
    if (text.isEmpty())
        return block;
    const QFontMetricsF metrics(font);
    block.lines = text.split(QLatin1Char('\n'));
    // Lines are spaced by the font's line spacing but never more than kMaxLineHeight (33.6); the
    // block's width is that of its widest line.
    block.lineHeight = std::min(metrics.lineSpacing(), QBTProjectGraphHelpView::kMaxLineHeight);
    double width = 0;
    for (const QString& line : block.lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    block.size = QSizeF(width, block.lineHeight * double(block.lines.size()));
    return block;
}

// Draws `block` with its top left corner at `topLeft` (y down), white with a dark shadow.
void drawBlock(QPainter& painter, const TextBlock& block, const QFont& font, const QPointF& topLeft)
{
    if (block.lines.isEmpty())
        return;
    const QRectF rect(topLeft, QSizeF(std::ceil(block.size.width()), block.size.height()));
    const QFontMetricsF metrics(font);
    const auto draw = [&](QPainter& on) {
        on.setRenderHint(QPainter::TextAntialiasing);
        on.setFont(font);
        on.setPen(ZWGreyColor(0.97, 0.95));
        // The first baseline sits one ascent below the top, and each further line one block line
        // height lower.
        double baseline = rect.top() + metrics.ascent();
        for (const QString& line : block.lines) {
            on.drawText(QPointF(rect.left(), baseline), line);
            baseline += block.lineHeight;
        }
    };
    const ZWDrawingShadow shadow{QColor::fromRgbF(0, 0, 0, 1), QPointF(), 2};
    // The rectangle handed to the shadow drawing is widened by 2 on each side and by the descent
    // above and below, so it covers descenders under the last baseline.
    ZWDrawWithShadow(painter, shadow, rect.adjusted(-2, -metrics.descent(), 2, metrics.descent()), draw);
}

} // namespace projectgraphhelpview

QBTProjectGraphHelpView::QBTProjectGraphHelpView(const QRectF& frame)
{
    setZValue(kZValue);
    setFrame(frame);
}

QBTProjectGraphHelpView::~QBTProjectGraphHelpView() = default;

void QBTProjectGraphHelpView::setFrame(const QRectF& frame)
{
    // The bounds depend only on the size, so a pure move needs no geometry change.
    if (frame.size() != m_frame.size())
        prepareGeometryChange();
    m_frame = frame;
    // The map frame's top left, converted to the scene, becomes the item's position; all painting
    // is relative to it.
    setPos(QBTMapSceneRectFromMapRect(frame).topLeft());
}

QRectF QBTProjectGraphHelpView::boundingRect() const
{
    return QRectF(QPointF(), m_frame.size());
}

void QBTProjectGraphHelpView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    renderWelcomeScreen(*painter);
}

void QBTProjectGraphHelpView::renderWelcomeScreen(QPainter& painter) const
{
    using namespace projectgraphhelpview;
    const double width = m_frame.width();
    const double height = m_frame.height();

    double arrowWidth = 0;
    // arrowWidth stays 0 without an arrow or when the image is missing.
    if (m_hasArrow) {
        const QImage arrow = ZWImageNamed(kArrowImageName);
        if (!arrow.isNull()) {
            const double aw = arrow.width();
            const double ah = arrow.height();
            arrowWidth = aw;
            // Measured y up from the bubble's bottom left corner, in the moved and turned context.
            const QRectF yUp(10, std::round(height - 2 * ah * kArrowScale), aw * kArrowScale, ah * kArrowScale);
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Flips to y up from the bubble's bottom left, then shifts right and turns; rotate
            // takes degrees.
            painter.translate(0, height);
            painter.scale(1, -1);
            painter.translate(kArrowShiftX, 0);
            painter.rotate(kArrowTurn * 180 / std::numbers::pi);
            // Upright again inside the image's rectangle.
            painter.translate(yUp.left(), yUp.bottom());
            painter.scale(1, -1);
            const QRectF target(0, 0, yUp.width(), yUp.height());
            const ZWDrawingShadow shadow{QColor::fromRgbF(0, 0, 0, 0.75f), QPointF(), 2};
            ZWDrawWithShadow(painter, shadow, target, [&](QPainter& on) {
                on.setOpacity(kArrowOpacity);
                on.setCompositionMode(QPainter::CompositionMode_SourceOver);
                on.drawImage(target, arrow);
            });
            painter.restore();
        }
    }

    // The texts run downward from the top, neither moved nor turned.
    const bool wide = width > kWideBubble;
    const QFont headingFont = fontOf(kHeadingFontName, std::ceil((wide ? 44 : 42) * kScale));
    const QFont bodyFont = fontOf(kBodyFontName, std::ceil(15 * kScale));
    // y is measured up from the bubble's bottom and drawn at height − y. For a bubble 300 high
    // that is not wide: top 293.7, y 281.7, so the heading's top sits 18.3 below the bubble's top.
    double top = height - 7 * kScale;
    if (wide)
        top -= 10;
    double y = top - 12;
    // With an arrow image 80 wide, the texts start at 18 + 80 × 0.675 = 72.
    double x = kTextLeft + arrowWidth * kArrowScale;

    const TextBlock first = measure(m_text1, headingFont);
    drawBlock(painter, first, headingFont, QPointF(x, height - y));
    // The first body text starts one heading height plus kLineGap lower, less 8.
    y = y - (first.size.height() + kLineGap) + 8;

    x += 4;
    for (const QString* text : {&m_text2, &m_text3}) {
        const TextBlock block = measure(*text, bodyFont);
        drawBlock(painter, block, bodyFont, QPointF(x, height - y));
        // An empty text still moves the next one down by kLineGap.
        y = y - (block.size.height() + kLineGap);
    }
}
