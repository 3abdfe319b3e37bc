#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElement.h"
#include "QBTShadow.h"

#include <QString>
#include <memory>

class VivuShapeLayer;

// A decorative surface: one shape layer whose rectangle fills the element's frame with a vertical grey
// gradient, and an optional drop shadow around the element (a preset or the element's own shadow). At
// export it is rendered once into a picture: iOS shows it through a small generated view class, Android
// through an ImageView.
class QBTPatternClip : public QBTClipBaseElement, public QBTAndroidStandardWidgetHook {
    ZW_OBJECT(QBTPatternClip, QBTClipBaseElement)
public:
    static const QString kBaseShapeLayerRole; // "baseShape"

    QBTPatternClip();
    ~QBTPatternClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Pattern"); }
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // A QBTClipShadowType. A change turns the shadow filter on for any type but 0, off for 0.
    quint64 elementShadowType() const { return m_elementShadowType; }
    void setElementShadowType(quint64 type);
    std::shared_ptr<QBTShadow> elementShadow() const { return m_elementShadow; }
    void setElementShadow(const std::shared_ptr<QBTShadow>& shadow) { m_elementShadow = shadow; }
    // The shape layer the layout shapes: the owned layer of the "baseShape" role.
    virtual std::shared_ptr<VivuShapeLayer> shapeLayer() const;

    bool supportsShadowFilter() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }

    // A "shape" layer with a gradient rectangle of the owner's canvas size.
    void didCreateSubpatch() override;
    // Registers the bottom layer as "baseShape" when it is a shape layer (logged otherwise).
    void setupOwnedLayersIfNeeded() override;
    // The base's, then the shadow filter gets the preset's shadow at the format's pixels per point.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // The rectangle becomes the frame and a gradient runs from its top to its bottom edge. Nothing is
    // stored while the shape layer holds no rectangle.
    void applyLayoutFrame(const QRectF& frame) override;

    // --- export
    // The region of the sub-patch the exported picture shows: the whole layout frame (rendered tile by
    // tile when it is larger than a render tile).
    QRectF _renderRegionForExport() const;
    // Writes the picture asset (named after the class name less a final "View") and the class files.
    // Refused render access: "VivuErrorDomain" 62000 and nothing written. True only when the picture was
    // written.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // An ImageView showing the picture asset "<screen>_<element>" (xhdpi and a 0.75 hdpi copy); without a
    // written picture the view gets no source and the run a warning. Nothing when render access is refused.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;

    // The picture of the render region written as a PNG file of the exporter's run (its path), or a null
    // text when none could be made or written (`error` filled when the file could not be written).
    // `accessRefused` tells a refused render access apart.
    QString _renderExportPicture(QBTAppExporter* exporter, std::shared_ptr<ZWKMPixelBuffer>* picture,
                                 bool* accessRefused, ZWError* error);

protected:
    // The rectangle of the shape layer's node searched from the end, or none.
    static std::shared_ptr<class ZWStyledRect> lastRectShape(const class VivuShapesNode& node);
    // Puts the shape (none: no shapes) into the layer's node and centres the layer on the frame.
    void placeShapeInFrame(VivuShapeLayer& layer, const std::shared_ptr<class ZWStyledShape>& shape,
                           const QRectF& frame);

private:
    quint64 m_elementShadowType = 0;
    std::shared_ptr<QBTShadow> m_elementShadow = std::make_shared<QBTShadow>();
};

using QBTPatternClipPtr = std::shared_ptr<QBTPatternClip>;
