#include "QBTYUpDrawing.h"

#include "ZWGradient.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QIODevice>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

QBTYUpDrawing::QBTYUpDrawing(QPainter& painter, double height) : m_painter(painter)
{
    m_painter.save();
    m_painter.translate(0, height);
    m_painter.scale(1, -1);
}

QBTYUpDrawing::~QBTYUpDrawing()
{
    m_painter.restore();
}

namespace yupdrawing {

// A text's line box and its shadow picture as ZWDrawText would cast it, at the origin of the box.
struct ShadowedText {
    double lineHeight = 0;
    QRectF box;
    QImage shadow;
    QPointF shadowOrigin;
};

constexpr int kTextFlags = int(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine);

// Rows of an outline draw the same few texts again and again: their line boxes and blurred shadows are
// kept, by everything that shapes them (the texts are short labels, so the store stays small).
const ShadowedText& shadowedText(const QString& text, const ZWTextStyle& style, double scale, QPainter::RenderHints hints)
{
    static QHash<QByteArray, ShadowedText> kept;
    // The font's key is worked out once for a run of texts in one font.
    static QFont lastFont;
    static QString lastFontKey;
    if (lastFontKey.isEmpty() || !(style.font == lastFont)) {
        lastFont = style.font;
        lastFontKey = style.font.key();
    }
    const ZWDrawingShadow& shadow = *style.shadow;
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << text << lastFontKey << quint64(style.color.rgba64()) << quint64(shadow.color.rgba64()) << shadow.offset
            << shadow.blurRadius << scale << qint32(int(hints));
    }
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return *found;
    if (kept.size() >= 256)
        kept.clear();
    const QFontMetricsF metrics(style.font);
    ShadowedText made;
    made.lineHeight = metrics.height();
    made.box = QRectF(0, 0, metrics.horizontalAdvance(text) + 1, made.lineHeight);
    // As ZWDrawText casts it: the inked box of the line, with room for glyphs reaching past it.
    const QRectF inked = metrics.boundingRect(made.box, kTextFlags, text).adjusted(-2, -2, 2, 2);
    made.shadow = ZWCastShadow(shadow, inked, scale, hints, [&](QPainter& p) {
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(made.box, kTextFlags, text);
    }, &made.shadowOrigin);
    return *kept.insert(key, made);
}

} // namespace yupdrawing

void QBTYUpDrawing::drawText(QPainter& painter, const QString& text, const QPointF& origin, const ZWTextStyle& style)
{
    if (style.shadow && !text.isEmpty() && style.color.isValid() && !style.truncatesTail) {
        const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const yupdrawing::ShadowedText& kept = yupdrawing::shadowedText(text, style, scale, painter.renderHints());
        painter.save();
        // Upright again, with the top of the line box at 0.
        painter.translate(origin.x(), origin.y() + kept.lineHeight);
        painter.scale(1, -1);
        // The kept shadow, and the text over it as ZWDrawText draws it.
        if (!kept.shadow.isNull())
            painter.drawImage(kept.shadowOrigin, kept.shadow);
        ZWTextStyle plain = style;
        plain.shadow.reset();
        ZWDrawText(painter, text, kept.box, yupdrawing::kTextFlags, plain);
        painter.restore();
        return;
    }
    const QFontMetricsF metrics(style.font);
    const double lineHeight = metrics.height();
    painter.save();
    painter.translate(origin.x(), origin.y() + lineHeight);
    painter.scale(1, -1);
    ZWDrawText(painter, text, QRectF(0, 0, metrics.horizontalAdvance(text) + 1, lineHeight), yupdrawing::kTextFlags, style);
    painter.restore();
}

double QBTYUpDrawing::textWidth(const QString& text, const ZWTextStyle& style)
{
    return QFontMetricsF(style.font).horizontalAdvance(text);
}

void QBTYUpDrawing::drawImage(QPainter& painter, const QRectF& rect, const QImage& image)
{
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.translate(rect.x(), rect.y() + rect.height());
    painter.scale(1, -1);
    painter.drawImage(QRectF(0, 0, rect.width(), rect.height()), image);
    painter.restore();
}

void QBTYUpDrawing::drawImage(QPainter& painter, const QPointF& origin, const QImage& image)
{
    drawImage(painter, QRectF(origin, QSizeF(image.size()) / image.devicePixelRatio()), image);
}

void QBTYUpDrawing::fillPath(QPainter& painter, const QPainterPath& path, const ZWGradient& gradient, double angle)
{
    // The gradient takes its angle on a screen whose y grows downward; here y grows upward.
    gradient.fillBezierPath(painter, path, -angle);
}
