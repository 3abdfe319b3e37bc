#pragma once

#include "ZWGradient.h"
#include "ZWObject.h"

#include <QPointF>

class ZWGradientStyle;
using ZWGradientStylePtr = std::shared_ptr<ZWGradientStyle>;

// The gradient fill of a styled shape: a gradient and the two points that place it, in the shape's
// own coordinates. A linear gradient runs from the origin point (position 0) to the end point
// (position 1); a radial one is centred on the origin point, and the distance to the end point is the
// radius of position 1.
//
// Styles are treated as values: editors copy a style, change the copy and set it on the shape.
// A style made with a gradient shares that gradient with the caller; setGradient keeps a copy.
class ZWGradientStyle : public ZWObject {
    ZW_OBJECT(ZWGradientStyle, ZWObject)
public:
    // The default gradient, both points at (0, 0).
    ZWGradientStyle();
    // The gradient itself (shared, not copied); none is accepted and stays none.
    explicit ZWGradientStyle(ZWGradientPtr gradient);
    static void defineProperties(ZWClassInfo& info);

    // A style with `gradient` (shared), or with the default gradient when none is given.
    static ZWGradientStylePtr gradientStyleWithGradient(const ZWGradientPtr& gradient);
    // A new two-stop gradient from white 0.9 to white 0.3, both opaque.
    static ZWGradientPtr _defaultGradient();

    const ZWGradientPtr& gradient() const { return m_gradient; }
    // Keeps a copy of `gradient`; none is ignored and the current gradient stays.
    void setGradient(const ZWGradientPtr& gradient);

    QPointF originPoint() const { return m_originPoint; }
    void setOriginPoint(const QPointF& point) { m_originPoint = point; }
    QPointF endPoint() const { return m_endPoint; }
    void setEndPoint(const QPointF& point) { m_endPoint = point; }

    // The property-list form: {"gradientType", "colorStops": [{"color": HTML colour text, "position"}…],
    // "originPoint": [x, y], "endPoint": [x, y]}; a style without a gradient writes only the points.
    QVariantMap plistRepresentation() const;
    // Reads that form. A missing or unreadable gradient gives the default gradient; stops whose colour
    // cannot be read are left out. Points may also be {"x", "y"} maps or "{x, y}" strings.
    static ZWGradientStylePtr gradientStyleWithPlist(const QVariantMap& plist);

    QString description() const override;
    // A style of the same class with a copy of the gradient (the default gradient when this style has
    // none) and the same points.
    ZWObjectPtr copyObject() const override;
    bool isEqual(const ZWObject& other) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    ZWGradientPtr m_gradient;
    QPointF m_originPoint;
    QPointF m_endPoint;
};
