#pragma once

#include "QBTClipBaseElement.h"
#include "QBTColorable.h"
#include "QBTProgressIndicating.h"

class VivuShapeLayer;

// The spinning activity indicator a screen shows while it is busy: a ring of twelve dots in its colour on
// the canvas; in the exported apps a platform indicator that the screen's action code starts and stops
// (its writer, QBTProgressIndicatorClipExport, only creates it hidden). Its colour is a QBTColorable
// choice. Layers: QBTShapeElementLayers.
class QBTProgressIndicatorClip : public QBTClipBaseElement, public QBTColorable, public QBTProgressIndicating {
    ZW_OBJECT(QBTProgressIndicatorClip, QBTClipBaseElement)
public:
    QBTProgressIndicatorClip();
    ~QBTProgressIndicatorClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Progress Indicator"); }
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- properties
    bool blocksUserInput() const override { return m_blocksUserInput; }
    void setBlocksUserInput(bool value) { m_blocksUserInput = value; }
    qint64 clipColorType() const override { return qint64(m_clipColorType); }
    quint64 clipColorTypeValue() const { return m_clipColorType; }
    // A changed value asks for a layout.
    void setClipColorType(quint64 type);
    bool useCustomColor() const override { return m_useCustomColor; }
    // A changed value asks for a layout.
    void setUseCustomColor(bool value);
    ZWColor customColor() const override { return m_customColor; }
    void setCustomColor(const ZWColor& color) { m_customColor = color; }
    bool useDataSlotColor() const override { return m_useDataSlotColor; }
    void setUseDataSlotColor(bool value) { m_useDataSlotColor = value; }
    ZWObjectPtr colorSourceDataSlot() const override { return m_colorSourceDataSlot; }
    void setColorSourceDataSlot(const ZWObjectPtr& slot) { m_colorSourceDataSlot = slot; }
    ZWColor appColorForClipColorType(qint64 colorType) const override
    {
        return QBTClipBaseElement::appColorForClipColorType(colorType);
    }

    // The colour of the dots: the custom colour when it is used and set; else, with a data slot's colour,
    // the colour text of a text slot, or `otherSlotKindsColor` for a slot of another kind; else (and for a
    // text slot without a colour text, or no slot) the app colour of the role; black when nothing answers.
    ZWColor resolvedColor(const ZWColor& otherSlotKindsColor) const;
    // The fill colour of the first dot as last drawn (the first starting oval before any layout); an
    // invalid colour when it has none.
    ZWColor firstDotColor() const;

    // --- editing and layout
    bool allowsContentEditing() const override { return false; }
    bool askUserAboutAlignmentsThatWouldStretchLayout() const override { return true; }
    bool needsToCopySubpatch() const override { return false; }
    // The root and content layers; the content starts with a white disc and a light grey one inside it.
    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;
    std::shared_ptr<VivuShapeLayer> contentLayer() const;
    // Twelve squares of side min(0.07 × width, 11) on a circle of radius 0.4 × the smaller side, in the
    // colour resolved with black for other slot kinds, centred in the frame.
    void applyLayoutFrame(const QRectF& frame) override;

private:
    bool m_blocksUserInput = false;
    quint64 m_clipColorType = QBTClipColorTypeHighlight;
    bool m_useCustomColor = false;
    ZWColor m_customColor;
    bool m_useDataSlotColor = false;
    ZWObjectPtr m_colorSourceDataSlot;
};

using QBTProgressIndicatorClipPtr = std::shared_ptr<QBTProgressIndicatorClip>;
