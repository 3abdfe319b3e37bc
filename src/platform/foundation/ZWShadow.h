#pragma once

#include "ZWColor.h"
#include "ZWObject.h"

#include <QSizeF>

// A shadow drawn behind text and shapes: a colour, an offset and a blur radius, in the pixels (or
// points) of what it is drawn with. The offset follows the drawing's y axis, which grows downwards:
// (0, 3) puts the shadow 3 below what casts it. The blur reaches `blurRadius` beyond the shape.
//
// A new shadow is black with alpha 1/3, offset (0, 0), blur 0.
class ZWShadow : public ZWObject {
    ZW_OBJECT(ZWShadow, ZWObject)
public:
    ZWShadow();
    static void defineProperties(ZWClassInfo& info);
    static std::shared_ptr<ZWShadow> create(const ZWColor& color, const QSizeF& offset, double blurRadius);

    ZWColor shadowColor() const { return m_color; }
    // No colour (an invalid ZWColor) stores the new shadow's colour.
    void setShadowColor(const ZWColor& color);
    QSizeF shadowOffset() const { return m_offset; }
    void setShadowOffset(const QSizeF& offset) { m_offset = offset; }
    double shadowBlurRadius() const { return m_blurRadius; }
    void setShadowBlurRadius(double radius) { m_blurRadius = radius; }

    // Equal blur radius, equal offset and equal colour.
    bool isEqual(const ZWObject& other) const override;
    // Two missing shadows are equal too.
    static bool shadowsAreEqual(const ZWShadow* a, const ZWShadow* b);

    QString description() const override;
    ZWObjectPtr copyObject() const override;
    // "NSShadowHoriz", "NSShadowVert", "NSShadowBlurRadius", "NSShadowColor".
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void encodeOffset(ZWCoder& coder, const QString& key) const;
    void decodeOffset(ZWCoder& coder, const QString& key);

    ZWColor m_color;
    QSizeF m_offset{0, 0};
    double m_blurRadius = 0;
};

using ZWShadowPtr = std::shared_ptr<ZWShadow>;
