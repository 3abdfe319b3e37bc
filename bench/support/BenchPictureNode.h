#pragma once

#include "KMTypes.h"
#include "VivuNode.h"

#include <QSizeF>

// A picture source like the bitmap layers': a gradient picture whose requested region is copied into a
// new pixel buffer (the node caches its tiles as render nodes do).
class BenchPictureNode : public VivuNode {
    ZW_OBJECT(BenchPictureNode, VivuNode)
public:
    explicit BenchPictureNode(const QString& name = QString());
    ~BenchPictureNode() override;

    // A picture of the size, a gradient whose colours `seed` shifts.
    void setGradient(int width, int height, uint32_t seed);

    QRectF regionOfDefinition() const override { return QRectF(QPointF(0, 0), m_size); }
    std::optional<QRectF> contentBounds() const override { return regionOfDefinition(); }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

private:
    KMPixelBufferRef m_picture = nullptr;
    QSizeF m_size;
};
