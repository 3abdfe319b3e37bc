#pragma once

#include "QBTElementFilterNode.h"
#include "ZWColor.h"

#include <functional>
#include <memory>

class ZWCairoBitmap;

// A coloured background shape behind an element's content: a rectangle, optionally with rounded
// corners, the content frame grown by a padding on every side. For every tile the node fills the
// background colour into a surface of the padded frame's whole-pixel size, draws the content that lies
// under the content frame centred on it (unless the content is transparent), cuts the corners round
// with a mask when a radius is set, and places the result at the padded frame, relative to the tile.
//
// Padding and point radii are in points: the pixels per point come from a provider that the element
// layer installs (the device pixels per point of the reference screen format); 1 until then.
class QBTBackgroundShapeFilterNode : public QBTElementFilterNode {
    ZW_OBJECT(QBTBackgroundShapeFilterNode, QBTElementFilterNode)
public:
    using PixelsPerPointProvider = std::function<double()>;

    explicit QBTBackgroundShapeFilterNode(const QString& name = QString());
    ~QBTBackgroundShapeFilterNode() override;
    static void defineProperties(ZWClassInfo& info);

    static void setPixelsPerPointProvider(PixelsPerPointProvider provider);
    static PixelsPerPointProvider pixelsPerPointProvider();
    static double pixelsPerPoint();

    // Plain accessors: setting marks nothing for render (the element does that).
    ZWColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ZWColor& color) { m_backgroundColor = color; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    // YES: the radius is in points; NO: a fraction of the background's height.
    bool cornerRadiusUnitIsPoints() const { return m_cornerRadiusUnitIsPoints; }
    void setCornerRadiusUnitIsPoints(bool points) { m_cornerRadiusUnitIsPoints = points; }
    double paddingSize() const { return m_paddingSize; }
    void setPaddingSize(double points) { m_paddingSize = points; }
    // Where the content lies in the sub-patch's canvas, in pixels.
    QRectF contentFrame() const { return m_contentFrame; }
    void setContentFrame(const QRectF& frame) { m_contentFrame = frame; }
    bool contentIsTransparent() const { return m_contentIsTransparent; }
    void setContentIsTransparent(bool transparent) { m_contentIsTransparent = transparent; }
    ZWColor outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const ZWColor& color) { m_outlineColor = color; }
    double outlineStrokeWidth() const { return m_outlineStrokeWidth; }
    void setOutlineStrokeWidth(double width) { m_outlineStrokeWidth = width; }

    // The content's region grown by the padding in pixels.
    QRectF regionOfDefinition() const override;
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;
    // The rectangle grown by the padding in pixels on every side.
    QRectF _transformContentROD(const QRectF& rect) const;
    // The rounded-rectangle mask of the size: white inside the shape, transparent outside; kept while
    // its size holds.
    std::shared_ptr<ZWCairoBitmap> _renderMaskWithSize(const QSizeF& size);

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    std::shared_ptr<ZWCairoBitmap> m_maskBitmap;
    bool m_cornerRadiusUnitIsPoints = true;
    bool m_contentIsTransparent = false;
    double m_paddingSize = 0;
    ZWColor m_backgroundColor = ZWColor::colorWithRGBA(0, 0, 0, 0);
    double m_cornerRadius = 0;
    QRectF m_contentFrame;
    ZWColor m_outlineColor;
    double m_outlineStrokeWidth = 0;
};
