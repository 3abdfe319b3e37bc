#pragma once

#include "QBTClipBaseElement.h"

#include <QString>
#include <cmath>
#include <memory>

class QBTDataSlotNode;
class VivuBitmapLayer;
class VivuShapeLayer;

// A live map in the generated app (MKMapView on iOS, a Google Maps MapView on Android), centred on a start
// position and showing the user's location; a pin can be dropped on a street address given by the
// published action "setPinAddress", a data slot or a data-sheet row. On the canvas it shows a placeholder
// picture of a street map that fills the frame. Its writer is QBTMapViewClipExport.
class QBTMapViewClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTMapViewClip, QBTClipBaseElement)
public:
    static const QString kSetPinAddressActionId; // "setPinAddress"

    QBTMapViewClip();
    ~QBTMapViewClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Map"); }
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // The start position in degrees (51.341676, 12.374204 for a new map; 0, 0 for an archive without it).
    double defaultMapPositionLat() const { return m_lat; }
    // A position that is no number (a damaged archive) reads as 0: generated code only ever holds numbers.
    void setDefaultMapPositionLat(double lat) { m_lat = std::isfinite(lat) ? lat : 0; }
    double defaultMapPositionLon() const { return m_lon; }
    void setDefaultMapPositionLon(double lon) { m_lon = std::isfinite(lon) ? lon : 0; }
    // An address noted with the start position (only a comment in the generated code).
    QString defaultMapPositionAddress() const { return m_address; }
    void setDefaultMapPositionAddress(const QString& address) { m_address = address; }
    // The key of the Android maps service; none is built in.
    QString googleMapsApiKey() const { return m_apiKey; }
    void setGoogleMapsApiKey(const QString& key) { m_apiKey = key; }
    bool updatesContentFromDataSlot() const { return m_updatesFromSlot; }
    void setUpdatesContentFromDataSlot(bool value) { m_updatesFromSlot = value; }
    std::shared_ptr<QBTDataSlotNode> contentUpdateSourceDataSlot() const { return m_sourceSlot; }
    void setContentUpdateSourceDataSlot(const std::shared_ptr<QBTDataSlotNode>& slot) { m_sourceSlot = slot; }
    QString contentUpdateSourceDataSlotName() const;
    bool isContentUpdateSourceDataSlotEqualTo(const ZWObject* slot) const;

    bool allowsContentEditing() const override { return false; }
    bool canTakeValuesFromDataSheet() const override { return true; }

    // --- layers: "null" (bottom, "rootNull"), "image" (the placeholder, child of "null") and
    // "image crop mask" (top, clips the picture to the frame)
    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;
    std::shared_ptr<VivuShapeLayer> _maskLayer() const;
    std::shared_ptr<VivuBitmapLayer> baseBitmapLayer() const;
    // The picture fills the frame (overflowing on one axis) and the mask cuts it to the frame.
    void applyLayoutFrame(const QRectF& frame) override;

    // --- actions
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;

private:
    double m_lat = 51.341676;
    double m_lon = 12.374204;
    QString m_address;
    QString m_apiKey;
    bool m_updatesFromSlot = false;
    std::shared_ptr<QBTDataSlotNode> m_sourceSlot;
};

using QBTMapViewClipPtr = std::shared_ptr<QBTMapViewClip>;
