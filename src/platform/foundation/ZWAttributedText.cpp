/*
 * Builds a QTextDocument from the runs and paints it. Each run becomes character formatting over
 * its text and newlines become blocks; one block format, applied afterwards, aligns every
 * paragraph left and caps the line height. drawInRect lays the document out at the rectangle's
 * width, and image paints through drawInRect onto a transparent picture.
 */
#include "ZWAttributedText.h"

#include "ZWColorHelpers.h"
#include "ZWFontConfiguration.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// Qt turns a font's point size into pixels at the screen's logical resolution; our points are pixels.
double pointsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // At 96 dots per inch this is 0.75: a 12-point font becomes 9 Qt points, which Qt draws 12
    // pixels tall. A screen that reports no positive resolution gets the same 0.75.
    return dpi > 0 ? 72.0 / dpi : 0.75;
}

// The Qt font that draws `given` at its size in pixels.
QFont qFontOf(const ZWFontPtr& given)
{
    const ZWFontPtr font = given ? given : ZWFont::systemFontOfSize(12);
    QFont qfont;
    qfont.setFamily(font->familyName());
    if (const std::optional<ZWFontFace>& face = font->face()) {
        // The weight is clamped to 1–1000, the range QFont::Weight accepts; any non-zero style is
        // drawn italic.
        qfont.setWeight(QFont::Weight(std::clamp(face->pangoWeight, 1, 1000)));
        qfont.setItalic(face->pangoStyle != 0);
        qfont.setStretch(QFont::Unstretched);
    }
    // Sizes below half a point are raised to 0.5 before the conversion.
    qfont.setPointSizeF(std::max(0.5, font->pointSize()) * pointsPerPixel());
    return qfont;
}

} // namespace

QString ZWAttributedText::string() const
{
    QString joined;
    for (const ZWAttributedTextRun& run : m_runs)
        joined += run.text;
    return joined;
}

std::unique_ptr<QTextDocument> ZWAttributedText::newTextDocument() const
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    QTextCursor cursor(document.get());
    double tallest = 0;
    for (const ZWAttributedTextRun& run : m_runs) {
        QTextCharFormat format;
        const QFont qfont = qFontOf(run.font);
        format.setFont(qfont);
        format.setForeground(run.color.isValid() ? ZWQColorFromColor(run.color) : QColor(Qt::black));
        if (run.backgroundColor.isValid())
            format.setBackground(ZWQColorFromColor(run.backgroundColor));
        tallest = std::max(tallest, QFontMetricsF(qfont).lineSpacing());
        // Paragraph breaks of the text become blocks of the document.
        const QStringList paragraphs = run.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            // The text "a", a newline, "b" splits into two pieces with a block between them; a run
            // that ends in a newline leaves an empty last piece, so the next run starts a new
            // paragraph.
            if (i > 0)
                cursor.insertBlock();
            cursor.insertText(paragraphs[i], format);
        }
    }
    QTextBlockFormat paragraph;
    paragraph.setAlignment(Qt::AlignLeft);
    // The cap applies only when some run's line spacing exceeds it: a limit of 14 with a tallest
    // spacing of 18 fixes every line at 14.
    if (m_maximumLineHeight > 0 && tallest > m_maximumLineHeight)
        paragraph.setLineHeight(m_maximumLineHeight, QTextBlockFormat::FixedHeight);
    QTextCursor all(document.get());
    all.select(QTextCursor::Document);
    // The format is merged after all text is inserted, so the blocks created by insertBlock get it
    // too.
    all.mergeBlockFormat(paragraph);
    return document;
}

void ZWAttributedText::drawInRect(QPainter& painter, const QRectF& rect) const
{
    const std::unique_ptr<QTextDocument> document = newTextDocument();
    // Lines wrap at the rectangle's width; the height is bounded only by the clip.
    document->setTextWidth(rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(QPointF(0, 0), rect.size());
    painter.setClipRect(context.clip);
    document->documentLayout()->draw(&painter, context);
    painter.restore();
}

QImage ZWAttributedText::image(const QSize& size, qreal devicePixelRatio) const
{
    // The image is sized in device pixels: 100×20 points at ratio 2 gives 200×40 pixels, while
    // painting still uses points.
    QImage picture(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawInRect(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return picture;
}
