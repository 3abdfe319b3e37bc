#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// One help bubble of the project map: up to three texts in white with a dark shadow and, on request, an
// arrow near its top left corner. It draws no background, so the map shows through. The bubble is an
// item of the map's scene above the blocks; its frame is given in map coordinates (y up), like the
// blocks' frames. The texts show at the next drawing; setting them does not redraw by itself.
class QBTProjectGraphHelpView : public QGraphicsObject {
    Q_OBJECT
public:
    // Above the blocks and connectors.
    static constexpr double kZValue = 3;
    // The overall scale of the drawing.
    static constexpr double kScale = 0.9;
    static const QString kArrowImageName;      // "welcome_cornerarrow"
    static const QString kHeadingFontName;     // "Markerfield"
    static const QString kBodyFontName;        // "HelveticaNeue-Light"
    // The left edge of the texts without the arrow; the arrow moves them right by its drawn width.
    static constexpr double kTextLeft = 18;
    static constexpr double kMaxLineHeight = 42 * 0.8;
    static constexpr double kLineGap = 24 * 0.4;
    static constexpr double kKerning = 0.6;

    explicit QBTProjectGraphHelpView(const QRectF& frame);
    ~QBTProjectGraphHelpView() override;

    // The bubble's frame in map coordinates (y up): the scene shows it at (x, −y − height).
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    void setFrameOrigin(const QPointF& origin) { setFrame(QRectF(origin, m_frame.size())); }

    bool hasArrow() const { return m_hasArrow; }
    void setHasArrow(bool hasArrow) { m_hasArrow = hasArrow; }
    QString text1() const { return m_text1; }
    void setText1(const QString& text) { m_text1 = text; }
    QString text2() const { return m_text2; }
    void setText2(const QString& text) { m_text2 = text; }
    QString text3() const { return m_text3; }
    void setText3(const QString& text) { m_text3 = text; }

    // Draws the whole bubble into `painter`, whose origin is the bubble's top left corner (y down).
    void renderWelcomeScreen(QPainter& painter) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    bool m_hasArrow = false;
    QString m_text1;
    QString m_text2;
    QString m_text3;
    QRectF m_frame;
};
