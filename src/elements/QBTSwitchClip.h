#pragma once

#include "QBTClipBaseElement.h"

class VivuShapeLayer;

// The on/off switch: a toggle with the platform's native look whose state travels as the texts "true" and
// "false". Its size is fixed per screen format (the 102 × 62 pixels of the 4-inch landscape iPhone carried
// over by physical size) and the canvas always shows it on. It can follow a data slot, write its state
// back to that slot, and is a source of send-data actions. In the exported apps it is a UISwitch, a
// SwitchCompat or a watch switch (its writer, QBTSwitchClipExport). Layers: QBTShapeElementLayers.
class QBTSwitchClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTSwitchClip, QBTClipBaseElement)
public:
    QBTSwitchClip();
    ~QBTSwitchClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Switch"); }
    ZWObjectPtr copyObject() const override { return QBTClipBaseElement::copyObject(); }
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- properties
    bool updatesContentFromDataSlot() const { return m_updatesContentFromDataSlot; }
    void setUpdatesContentFromDataSlot(bool value) { m_updatesContentFromDataSlot = value; }
    bool savesContentToDataSlot() const { return m_savesContentToDataSlot; }
    void setSavesContentToDataSlot(bool value) { m_savesContentToDataSlot = value; }
    // The data slot node read and written, shared with the project graph; or none.
    ZWObjectPtr contentUpdateSourceDataSlot() const { return m_contentUpdateSourceDataSlot; }
    void setContentUpdateSourceDataSlot(const ZWObjectPtr& slot) { m_contentUpdateSourceDataSlot = slot; }
    // The slot's name, or a null text without a slot.
    QString contentUpdateSourceDataSlotName() const;
    bool isContentUpdateSourceDataSlotEqualTo(const ZWObjectPtr& slot) const
    {
        return slot && slot == m_contentUpdateSourceDataSlot;
    }

    // --- fixed answers
    bool allowsContentEditing() const override { return false; }
    bool isDataCollectionSource() const override { return true; }
    bool canProvideContentAtRuntime() const override { return true; }
    QString dataCollectionTypeId() const override { return QStringLiteral("text"); }
    bool hasDefaultTouchInteractions() const override { return true; }
    bool askUserAboutAlignmentsThatWouldStretchLayout() const override { return true; }
    bool needsToCopySubpatch() const override { return false; }

    // --- layers and layout
    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;
    std::shared_ptr<VivuShapeLayer> contentLayer() const;
    // The switch's size in pixels of `format`: 102 × 62 pixels of format 5 carried over by physical size,
    // each side rounded up.
    static QSizeF sizeForScreenFormat(QBTMobileScreenFormat format);
    // The suggested size is ignored: the element takes sizeForScreenFormat.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // Two caps and a bar in the "on" green with a white knob at the right end, centred in the frame.
    void applyLayoutFrame(const QRectF& frame) override;

private:
    bool m_updatesContentFromDataSlot = false;
    bool m_savesContentToDataSlot = false;
    ZWObjectPtr m_contentUpdateSourceDataSlot;
};

using QBTSwitchClipPtr = std::shared_ptr<QBTSwitchClip>;
