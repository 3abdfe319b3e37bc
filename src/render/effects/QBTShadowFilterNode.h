#pragma once

#include "QBTTreeFilterNode.h"
#include "ZWShadow.h"

#include <array>
#include <memory>

class ZWXSurfacePool;

// Draws a drop shadow under an element's picture: the picture of the tile coloured and blurred by the
// effect "colorize_and_blur_for_shadow" (colour 1, slider 1 = the blur radius rounded up), offset, and
// the picture drawn over it. The working surfaces are the tile grown by the blur on every side.
//
// The shadow is in pixels; the element sets it at layout and marks the node (setting it marks nothing).
// It is not archived. A node without a shadow, or with a colour of alpha 0.001 or less, shows its input
// alone.
//
// The blurred shadow is kept with the framed input and the settings it was made of: a tile whose input and
// shadow are the same (another element changed, the screen drew again) is composited without blurring
// again (the tile caches of a sub-patch's own nodes are dropped after every render).
class QBTShadowFilterNode : public QBTTreeFilterNode {
    ZW_OBJECT(QBTShadowFilterNode, QBTTreeFilterNode)
public:
    explicit QBTShadowFilterNode(const QString& name = QString());
    ~QBTShadowFilterNode() override;

    QString templateResourceName() const override { return QStringLiteral("colorize_and_blur_for_shadow"); }

    ZWShadowPtr shadow() const { return m_shadow; }
    // Keeps a copy.
    void setShadow(const ZWShadowPtr& shadow);

    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

private:
    struct BlurredShadow {
        // The surface the effect read: the input's pixels framed by the cleared margin.
        KMSurfaceRef shape = nullptr;
        QSizeF tile;
        double blur = 0;
        std::array<double, 4> colour{};
        KMSurfaceRef surface = nullptr; // of the padded size
        // Both surfaces are lent by this pool and retained, so a purge of the pool leaves them valid.
        std::weak_ptr<ZWXSurfacePool> pool;
    };
    // Whether the input under the tile has the pixels the kept shadow was made of.
    bool inputIsKeptInput(KMTextureRef input, int width, int height) const;
    // The blurred shadow of the input for the tile, from the kept one when it was made of the same.
    KMSurfaceRef blurredShadow(KMTextureRef input, const QSizeF& tile, double blur, const std::array<double, 4>& colour,
                               const QSizeF& padded);
    void dropBlurredShadow();

    ZWShadowPtr m_shadow;
    BlurredShadow m_blurred;
};

using QBTShadowFilterNodePtr = std::shared_ptr<QBTShadowFilterNode>;
