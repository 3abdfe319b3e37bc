#pragma once

#include "KMCurves.h"
#include "QBTClipBaseElement.h"
#include "QBTScriptedShapePainterBase.h"
#include "QBTShadow.h"

#include <QHash>
#include <array>
#include <functional>
#include <QTransform>
#include <memory>

class VivuBitmapLayer;
class VivuShapeLayer;
class ZWGradientStyle;
class ZWStyledRect;

// A vector graphic: shape layers inside the element's sub-patch, scaled and centred into the layout frame
// through a root null layer, cropped by a mask layer, optionally drawn by a shape painter instead.
//
// Sub-patch, top to bottom: the crop mask ("mask shape"), the content shape layers, the painter's bitmap
// layer ("shape painter") and the root null ("element root"), the parent of every content layer.
class QBTGraphicClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTGraphicClip, QBTClipBaseElement)
public:
    static const QString kBaseShapeLayerRole;    // "baseShape"
    static const QString kShapePainterLayerRole; // "shapePainter"

    // Bit set: 1 the shapes may be cropped at top and bottom, 2 at left and right (3: they fill).
    enum CropMode : quint64 { CropFit = 0, CropTopBottom = 1, CropLeftRight = 2, CropFill = 3 };

    QBTGraphicClip();
    ~QBTGraphicClip() override;
    static void defineProperties(ZWClassInfo& info);

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    void setOwner(VivuPatch* owner) override;

    // --- stored state
    quint64 cropMode() const { return m_cropMode; }
    void setCropMode(quint64 mode) { m_cropMode = mode; }
    bool maintainsAbsoluteImageHeight() const { return m_maintainsAbsoluteImageHeight; }
    void setMaintainsAbsoluteImageHeight(bool value) { m_maintainsAbsoluteImageHeight = value; }
    bool maintainsRelativeImageHeight() const { return m_maintainsRelativeImageHeight; }
    void setMaintainsRelativeImageHeight(bool value) { m_maintainsRelativeImageHeight = value; }
    // A QBTClipShadowType; a change turns the shadow filter on for any type but 0, off for 0.
    quint64 elementShadowType() const { return m_elementShadowType; }
    void setElementShadowType(quint64 type);
    QBTShadowPtr elementShadow() const { return m_elementShadow; }
    void setElementShadow(const QBTShadowPtr& shadow) { m_elementShadow = shadow; }
    QBTScriptedShapePainterBasePtr scriptedShapePainter() const { return m_painter; }
    // Swaps the painter's owner, registers the owned layers again and marks the element for layout.
    void setScriptedShapePainter(const QBTScriptedShapePainterBasePtr& painter);
    bool userCanChangeMaintainsRelativeImageHeight() const { return true; }

    // --- layers
    std::shared_ptr<VivuShapeLayer> baseShapeLayer() const;
    // The painter's layer while it is still one of the sublayers (a stray registration is logged).
    std::shared_ptr<VivuBitmapLayer> shapePainterBitmapLayer() const;
    // The layers holding the shapes, top to bottom.
    QList<VivuLayerPtr> contentShapeLayers() const;
    // Sublayer 0; none (logged) while in focus.
    VivuLayerPtr _maskLayer() const;
    void _addLayerForShapePainter();
    bool isInFocus() const { return m_inFocus; }

    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;

    // --- hooks
    QString displayableTypeString() const override { return QStringLiteral("Vector Shapes"); }
    QImage iconForTrackDisplay() const override;
    bool supportsShadowFilter() const override { return true; }
    bool supportsBackgroundShape() const override { return true; }
    bool hasDefaultTouchInteractions() const override { return true; }
    bool maintainsIntrinsicContentAspectByResizingInLayoutDirection() const override
    {
        return m_maintainsRelativeImageHeight;
    }
    QRectF intrinsicContentRect() const override;
    QRectF contentBounds() const override;
    bool isVisibleInRender() const override;
    QImage thumbnailImage() const override;
    // The size a thumbnail of a picture of `size` pixels is scaled to (the size itself when it fits).
    static QSize thumbnailTargetSize(const QSize& size);
    void shapeStylesWereEdited();

    bool updatesContentFromDataSlot() const;
    QString contentUpdateSourceDataSlotName() const { return QString(); }
    std::optional<QMap<QString, QString>> linkedDataSlotsByIOSPropertyName() const;
    std::optional<QMap<QString, QString>> linkedDataSlotsByAndroidMethodName() const;
    bool canTakeValuesFromDataSheet() const override;

    // --- focus editing
    void clipWillEnterFocus() override;
    void clipWillExitFocus() override;
    void sublayersWereUpdated() override;

    // --- layout
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    void applyLayoutFrame(const QRectF& frame) override;
    // The only content layer whose single shape can be resized to the frame (a rectangle, an oval or a
    // one-segment line), or none.
    std::shared_ptr<VivuShapeLayer> _shapeLayerThatCanBeStretchedToFillLayout() const;
    // Puts the ends (first and fifth point) of a straight line onto the box of `width` × `height`;
    // answers the new first point.
    static QPointF applyLayoutSizeToFixedLineSegment(KMCurveSegment& segment, double width, double height);
    // The pixels per point of the last suggested size (0 before).
    double pxPerPt() const { return m_pxPerPt; }

    // --- gradient pinning: each gradient's end points kept in points relative to the frame
    void _collectGradientStylesMapWithTransform(const QTransform& transform, double scale);
    void _applyGradientStylesMapWithTransform(const QTransform& transform, double scale);
    void _collectGradientStylesUsingParentScale();
    bool hasGradientStylesMap() const { return m_gradientMapCollected; }

    // --- what its writer (QBTGraphicClipExport) reads of the layout
    // How the laid-out content sits in the frame: the root null layer's anchor, its centre's offset from
    // the frame's origin and its scale, the base shape layer's scale and the frame.
    struct ExportPlacement {
        QPointF anchor;
        QPointF offset;
        double scale = 1;
        QPointF baseLayerScale{1, 1};
        QRectF frame;
    };
    ExportPlacement exportPlacement() const;
    // The base shape layer's content pixels to the exported view's units (`unitsPerPixel` per canvas pixel):
    // the content's anchor at the view's centre, as the layout placed it.
    QTransform exportContentTransform(double unitsPerPixel) const;
    // The fill colour of the base shape layer's first shape in sRGB; zeros without one.
    std::array<double, 4> firstShapeFillColorSRGB() const;
    // The opacity of a layer's output (1 when it has none).
    static double layerOpacityForExport(const VivuLayerPtr& layer);

private:
    void forEachGradientShape(const std::function<void(ZWStyledShape&)>& visit) const;

    quint64 m_cropMode = 0;
    bool m_maintainsAbsoluteImageHeight = false;
    bool m_maintainsRelativeImageHeight = false;
    quint64 m_elementShadowType = 0;
    QBTShadowPtr m_elementShadow = std::make_shared<QBTShadow>();
    QBTScriptedShapePainterBasePtr m_painter;

    bool m_inFocus = false;
    // Whether the screen last wired this element in as drawn: the answer of isVisibleInRender follows
    // the content layers, so the screen is told to wire its layers again when that answer turns.
    bool m_wiredAsVisible = false;
    void screenWiringFollowsRenderVisibility();
    VivuLayerPtr m_disabledMaskLayer;
    VivuLayerPtr m_disabledShapePainterLayer;
    double m_pxPerPt = 0;
    // Keyed by the live gradient style object.
    QHash<const ZWGradientStyle*, std::shared_ptr<ZWGradientStyle>> m_gradientStylesInPtsMap;
    bool m_gradientMapCollected = false;
};

using QBTGraphicClipPtr = std::shared_ptr<QBTGraphicClip>;
