#pragma once

#include "QBTClipBaseElement.h"
#include "QBTColorable.h"

#include <QStringList>

class QBTTextStyleDescriptor;
class VivuShapeLayer;
class VivuTextLayer;

// What a multipart button's selection is in data slots, data sheets and send-data actions.
enum QBTMultipartButtonDataFormat : quint64 {
    QBTMultipartButtonDataFormatIndex = 0, // the part's index, as text
    QBTMultipartButtonDataFormatTitle = 1, // the part's title
};

// A row of mutually exclusive parts, each with a title, of which one is selected. It draws itself at its
// natural size for the screen format laid out: segments between thin dividers inside a stroked border for
// iOS and watch formats, a radio circle before each title for every other format; the titles are 6 points
// whatever the app's action text style says. Its selection can follow and be saved to a data slot, as the
// part's index or title. In the exported apps it is a UISegmentedControl or a RadioGroup (its writer,
// QBTMultipartButtonClipExport). Layers: QBTShapeElementLayers, then one text layer per title in front.
class QBTMultipartButtonClip : public QBTClipBaseElement, public QBTColorable {
    ZW_OBJECT(QBTMultipartButtonClip, QBTClipBaseElement)
public:
    QBTMultipartButtonClip();
    ~QBTMultipartButtonClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Multipart Button"); }
    ZWObjectPtr copyObject() const override { return QBTClipBaseElement::copyObject(); }
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- colour (QBTColorable)
    qint64 clipColorType() const override { return qint64(m_clipColorType); }
    quint64 clipColorTypeValue() const { return m_clipColorType; }
    void setClipColorType(quint64 type);
    bool useCustomColor() const override { return m_useCustomColor; }
    void setUseCustomColor(bool value);
    ZWColor customColor() const override { return m_customColor; }
    void setCustomColor(const ZWColor& color);
    bool useDataSlotColor() const override { return m_useDataSlotColor; }
    void setUseDataSlotColor(bool value);
    ZWObjectPtr colorSourceDataSlot() const override { return m_colorSourceDataSlot; }
    void setColorSourceDataSlot(const ZWObjectPtr& slot);
    ZWColor appColorForClipColorType(qint64 colorType) const override
    {
        return QBTClipBaseElement::appColorForClipColorType(colorType);
    }

    // --- parts and data
    QStringList buttonTitles() const { return m_buttonTitles; }
    // An invalid value (a missing list) changes nothing; otherwise the list's texts become the titles and
    // the title layers are made again.
    void setButtonTitles(const QVariant& titles);
    quint64 dataFormat() const { return m_dataFormat; }
    void setDataFormat(quint64 format) { m_dataFormat = format; }
    bool updatesContentFromDataSlot() const { return m_updatesContentFromDataSlot; }
    void setUpdatesContentFromDataSlot(bool value) { m_updatesContentFromDataSlot = value; }
    bool savesContentToDataSlot() const { return m_savesContentToDataSlot; }
    void setSavesContentToDataSlot(bool value) { m_savesContentToDataSlot = value; }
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
    bool needsToCopySubpatch() const override { return false; }

    // --- layers and layout
    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;
    std::shared_ptr<VivuShapeLayer> contentLayer() const;
    // The layer of title `index`, or none.
    std::shared_ptr<VivuTextLayer> titleLayer(qsizetype index) const;
    // Takes every layer above the root and content layers off and adds one text layer per title.
    void _recreateTextLayersForButtonParts();
    // Whether `format` draws the segmented look (iOS and watch formats) rather than the radio look.
    static bool usesSegmentedLookForScreenFormat(QBTMobileScreenFormat format);
    // Draws the control for the format and takes its natural size instead of the suggested one.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // Centres the drawing in the frame.
    void applyLayoutFrame(const QRectF& frame) override;
    // A title layer's font from a text style: its own font, or the platform's system font, at 6 points.
    void _applyTextStyle(const std::shared_ptr<QBTTextStyleDescriptor>& style, VivuTextLayer& layer) const;

    // --- state of the last layout (neither archived nor copied)
    double pxPerPt() const { return m_pxPerPt; }
    bool isAndroid() const { return m_isAndroid; }
    double baseFontSizeInPoints() const { return m_baseFontSizeInPoints; }

private:
    quint64 m_clipColorType = QBTClipColorTypeHighlight;
    bool m_useCustomColor = false;
    ZWColor m_customColor;
    bool m_useDataSlotColor = false;
    ZWObjectPtr m_colorSourceDataSlot;
    QStringList m_buttonTitles;
    quint64 m_dataFormat = QBTMultipartButtonDataFormatIndex;
    bool m_updatesContentFromDataSlot = false;
    bool m_savesContentToDataSlot = false;
    ZWObjectPtr m_contentUpdateSourceDataSlot;

    double m_pxPerPt = 1;
    bool m_isAndroid = false;
    double m_baseFontSizeInPoints = 6;
};

using QBTMultipartButtonClipPtr = std::shared_ptr<QBTMultipartButtonClip>;
