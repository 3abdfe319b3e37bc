#pragma once

#include "QBTElementFilterNode.h"
#include "QBTScriptedImageEffectBase.h"

// Hands the element's picture to a scripted image effect (a plug-in) and shows what the effect draws,
// placed at the content frame (canvas pixels of the sub-patch, relative to the tile). The image element
// keeps the content frame up to date at layout; setting it marks nothing.
class QBTScriptedFilterNode : public QBTElementFilterNode {
    ZW_OBJECT(QBTScriptedFilterNode, QBTElementFilterNode)
public:
    explicit QBTScriptedFilterNode(const QString& name = QString());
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
    QBTScriptedImageEffectBasePtr m_scriptedImageEffect;
    QRectF m_contentFrame;
};
