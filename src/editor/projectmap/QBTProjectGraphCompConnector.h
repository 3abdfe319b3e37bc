#pragma once

#include "EDUICompConnector.h"

#include <QString>
#include <QTransform>
#include <array>

// A connector of the project map. It keeps the type key of the input it ends at ("projectMap::goTo",
// "projectMap::nested", "projectMap::dataSource"), which gives its colours: a nested stencil's connector
// draws nothing (the map draws that link behind the blocks), a data source's is thin, and a navigation
// link (the go-to key, "id" or none) carries an arrow head at its output, and a second one at its input
// when the target screen links back. Long connectors fade towards their end.
//
// Points are taken from the ports' bounds measured y up from their bottom left corner; the curve runs
// from the output port (at the top of its block) to the input port (at the bottom of its block).
class QBTProjectGraphCompConnector : public EDUICompConnector {
public:
    // Connectors longer than this fade towards their end.
    static constexpr double kFadeLength = 300;

    QString typeKey() const { return m_typeKey; }
    // Keeps the key and gives the connector the key's colours and gradient setting.
    void setTypeKey(const QString& key);
    // Joins the ports, then applies the type key's colours and gradient setting again.
    void connectFrom(EDUICompOutputView* output, EDUICompInputView* input) override;

    // Both ends are screens and the target screen holds the source among its back-linked screens.
    bool isBacklinked() const;
    bool isGoToConnection() const;

    // One arrow head as painted: the transform placing the chevron (−4.5, 5.5) – (0, 0) – (4.5, 5.5),
    // from the map's y-up coordinates into the scene, and its line width.
    struct Arrow {
        QTransform transform;
        double lineWidth = 0;
        bool softLight = false;
    };
    // The arrow heads the connector draws (none, one at the output, or one at each end).
    QList<Arrow> arrows() const;

    void getStartEndControlPoints(QPointF& start, QPointF& end, QPointF& control1, QPointF& control2) const override;
    double defaultLineWidth() const override;
    QColor shadowBaseColor() const override { return QColor::fromRgbF(0.9f, 0.9f, 0.9f); }
    QFont noteTextAttributes() const override;
    QColor noteTextColor() const override { return QColor::fromRgbF(0.95f, 0.94f, 0.98f, 1.0f); }
    QRectF boundingRect() const override;
    // A nested stencil's connector shows nothing and takes no press.
    QPainterPath shape() const override;

protected:
    void drawInPath(QPainter& painter, const QPainterPath& path, const QRectF& visibleRect, bool noteVisible) override;

private:
    static QTransform arrowTransform(const QPointF& start, const QPointF& farPoint, double startD, double rotateOffset);
    void drawArrow(QPainter& painter, const Arrow& arrow, const QColor& color) const;

    QString m_typeKey;
};
