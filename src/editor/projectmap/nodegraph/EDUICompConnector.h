#pragma once

#include "ZWShadow.h"

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QString>

class EDUICompInputView;
class EDUICompOutputView;

// `color` with every component clamped to 0 … 1, as a painter takes it.
QColor EDUIPaintableColor(const QColor& color);

// A connection drawn from an output port to an input port: a cubic curve leaving the output to the
// right and entering the input from the left, in one colour or a gradient from the start colour to the
// end colour, over a soft shadow, with an optional note written along it at a place between 0 (the
// output) and 1 (the input). Connectors stack above the blocks. Colours may hold components beyond
// 0 … 1 (extended RGB); they are clamped only where they are painted (EDUIPaintableColor).
class EDUICompConnector : public QGraphicsItem {
public:
    static constexpr double kZValue = 1;

    EDUICompConnector();
    ~EDUICompConnector() override;

    virtual void connectFrom(EDUICompOutputView* output, EDUICompInputView* input);
    EDUICompOutputView* fromOutput() const { return m_fromOutput; }
    EDUICompInputView* toInput() const { return m_toInput; }

    QColor startColor() const { return m_startColor; }
    void setStartColor(const QColor& color);
    QColor endColor() const { return m_endColor; }
    void setEndColor(const QColor& color);
    bool usesGradient() const { return m_useGradient; }
    void setUseConnectorGradientStroke(bool gradient);
    QString note() const { return m_note; }
    void setNote(const QString& note);
    double notePosition() const { return m_notePosition; }
    void setNotePosition(double position);

    // Follows the ports after a block moved.
    void updateGeometry();

    // --- hooks
    // The curve's ends and control points, in scene coordinates.
    virtual void getStartEndControlPoints(QPointF& start, QPointF& end, QPointF& control1, QPointF& control2) const;
    virtual double defaultLineWidth() const { return 2; }
    virtual QColor shadowBaseColor() const { return QColor::fromRgbF(0, 0, 0.1f); }
    virtual double proposedShadowOpacity() const { return 0.3; }
    virtual QFont noteTextAttributes() const;
    virtual QColor noteTextColor() const { return Qt::white; }

    QRectF boundingRect() const override;
    // The stroked curve: a press beside it is not on it.
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // Draws the curve and, when asked, the note. `visibleRect` is the part of the scene the view shows.
    virtual void drawInPath(QPainter& painter, const QPainterPath& path, const QRectF& visibleRect, bool noteVisible);

    EDUICompOutputView* m_fromOutput = nullptr;
    EDUICompInputView* m_toInput = nullptr;
    QColor m_startColor;
    QColor m_endColor;
    bool m_useGradient = false;

private:
    QPainterPath m_path;
    QString m_note;
    double m_notePosition = 0.5;
    ZWShadowPtr m_shadow;
};
