#pragma once

#include "ZWColor.h"
#include "ZWFont.h"

#include <QImage>
#include <QList>
#include <QString>
#include <memory>

class QPainter;
class QRectF;
class QTextDocument;

// One run of an attributed text: its characters, font, colour and background.
struct ZWAttributedTextRun {
    QString text;
    ZWFontPtr font;         // none: the system font of 12 points
    ZWColor color;          // invalid: black
    ZWColor backgroundColor; // invalid: none
};

// Text in runs of their own font and colours, laid out as left-aligned paragraphs whose lines are at
// most `maximumLineHeight` points tall (0: as tall as their fonts make them), drawn with QTextDocument.
// Sizes are points, one point to one device-independent pixel.
class ZWAttributedText {
public:
    ZWAttributedText() = default;
    explicit ZWAttributedText(const ZWAttributedTextRun& run) { appendRun(run); }

    void appendRun(const ZWAttributedTextRun& run) { m_runs.append(run); }
    const QList<ZWAttributedTextRun>& runs() const { return m_runs; }
    // The characters of every run.
    QString string() const;

    double maximumLineHeight() const { return m_maximumLineHeight; }
    void setMaximumLineHeight(double points) { m_maximumLineHeight = points; }

    // A new document of the runs (the caller owns it).
    std::unique_ptr<QTextDocument> newTextDocument() const;
    // Draws the text from the top left of `rect`, clipped to it.
    void drawInRect(QPainter& painter, const QRectF& rect) const;
    // The text drawn on a clear picture of `size` points at `devicePixelRatio`.
    QImage image(const QSize& size, qreal devicePixelRatio = 1.0) const;

private:
    QList<ZWAttributedTextRun> m_runs;
    double m_maximumLineHeight = 0;
};
