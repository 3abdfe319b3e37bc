#pragma once

#include "QBTElementFilterNode.h"
#include "QBTScriptedImageEffectBase.h"

// Hands the element's picture to a scripted image effect (a plug-in) and shows what the effect draws,
// placed at the content frame (canvas pixels of the sub-patch, relative to the tile). The image element
// keeps the content frame up to date at layout; setting it marks nothing.
//
// A tile shows only part of the effect's picture: an effect that can limit its drawing to that part
// (QBTTilePartImageEffect) is asked for it alone, and only that part is drawn into the tile. The copy of
// the input is one buffer, reused while the input keeps its size.
class QBTScriptedFilterNode : public QBTElementFilterNode {
    ZW_OBJECT(QBTScriptedFilterNode, QBTElementFilterNode)
public:
    explicit QBTScriptedFilterNode(const QString& name = QString());
    ~QBTScriptedFilterNode() override;
    static void defineProperties(ZWClassInfo& info);

    QBTScriptedImageEffectBasePtr scriptedImageEffect() const { return m_scriptedImageEffect; }
    void setScriptedImageEffect(const QBTScriptedImageEffectBasePtr& effect) { m_scriptedImageEffect = effect; }
    QRectF contentFrame() const { return m_contentFrame; }
    void setContentFrame(const QRectF& frame) { m_contentFrame = frame; }

    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    // "QBT::scriptedImageEffect", always (also when there is none).
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // Copies the input texture into the buffer; a seam for tests of failed read-backs.
    virtual bool readBackTexture(KMTextureRef texture, KMPixelBufferRef buffer, KMError* error) const;

private:
    // A buffer of the size for the input's copy (the kept one when it has that size).
    KMPixelBufferRef inputBufferOfSize(uint32_t width, uint32_t height, KMError* error);

    QBTScriptedImageEffectBasePtr m_scriptedImageEffect;
    KMPixelBufferRef m_inputBuffer = nullptr;
    QRectF m_contentFrame;
};
