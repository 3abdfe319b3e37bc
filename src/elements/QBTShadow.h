#pragma once

#include "ZWColor.h"
#include "ZWObject.h"

#include <QPointF>

// A custom shadow as the designer edits it, in points.
class QBTShadow : public ZWObject {
    ZW_OBJECT(QBTShadow, ZWObject)
public:
    QBTShadow(); // black with alpha 0.5, offset (0, 0.3), size 0
    static void defineProperties(ZWClassInfo& info);

    double sizeInPoints() const { return m_sizeInPoints; }
    void setSizeInPoints(double size) { m_sizeInPoints = size; }
    QPointF distanceInPoints() const { return m_distanceInPoints; }
    void setDistanceInPoints(const QPointF& distance) { m_distanceInPoints = distance; }
    // No colour (an invalid ZWColor) is possible and archives as nothing.
    ZWColor color() const { return m_color; }
    void setColor(const ZWColor& color) { m_color = color; }

    QString description() const override;
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    double m_sizeInPoints = 0;
    QPointF m_distanceInPoints;
    ZWColor m_color;
};

using QBTShadowPtr = std::shared_ptr<QBTShadow>;
