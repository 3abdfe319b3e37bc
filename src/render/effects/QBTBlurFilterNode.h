#pragma once

#include "QBTTreeFilterNode.h"

// Blurs the whole picture of an element's sub-patch (the effect "blur_slider1", slider 1 = the blur
// size in pixels). Whatever tile is asked for, the input is evaluated for its whole region of
// definition, and the blurred picture is placed at that region, relative to the tile.
//
// The element sets the size at layout and marks the node; setting it marks nothing.
class QBTBlurFilterNode : public QBTTreeFilterNode {
    ZW_OBJECT(QBTBlurFilterNode, QBTTreeFilterNode)
public:
    explicit QBTBlurFilterNode(const QString& name = QString());
    static void defineProperties(ZWClassInfo& info);

    QString templateResourceName() const override { return QStringLiteral("blur_slider1"); }

    double blurSize() const { return m_blurSize; }
    void setBlurSize(double size) { m_blurSize = size; }

    // The input is evaluated with a copy of the context that asks for the input's whole region (an
    // unbounded input: the owner's canvas); the caller's context keeps its tile region.
    void willEvaluateWithContext(QVariantMap& context) override;
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    // "QBT::blurSize", always; 0 when missing.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    double m_blurSize = 10.0;
    QRectF m_upstreamRegion;
};
