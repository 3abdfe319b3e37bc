#pragma once

#include "VivuContentPose.h"

class VivuShapePose;
using VivuShapePosePtr = std::shared_ptr<VivuShapePose>;

// The pose of shape layers from before content poses: the same fields with the shapes in place of the
// content. Kept only to read old documents — a content layer turns the shape poses it decodes into
// content poses at once (contentPoseFromShapePoses), so no shape pose ever reaches a layer's pose list.
class VivuShapePose : public ZWObject {
    ZW_OBJECT(VivuShapePose, ZWObject)
public:
    VivuShapePose() = default;
    static VivuShapePosePtr create() { return std::make_shared<VivuShapePose>(); }
    // initAsAliasOfShapePose:
    static VivuShapePosePtr createAliasOf(const VivuShapePosePtr& original);

    bool isAlias() const { return m_aliasOriginal != nullptr; }
    VivuShapePosePtr aliasedOriginal() const { return m_aliasOriginal; }
    qint64 frameIndex() const { return m_frame; }
    void setFrameIndex(qint64 frame) { m_frame = frame; }
    // An alias answers its aliased pose's tag, shapes and bounds.
    qint64 tag() const;
    void setTag(qint64 tag) { m_tag = tag; }
    QVariantList shapes() const;
    void setShapes(const QVariantList& shapes) { m_shapes = shapes; }
    QRectF contentBounds() const;
    void setContentBoundingBox(const QRectF& bounds) { m_contentROD = bounds; }

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // Content poses for decoded shape poses, in the same order: the shapes become the content, tag,
    // frame and bounds are kept, and an alias becomes an alias of the content pose made for its
    // original (one content pose per shape pose, however many aliases name it; an original that is not
    // in the list is converted too, so the alias still shows its shapes).
    static QList<VivuContentPosePtr> contentPosesFromShapePoses(const QList<VivuShapePosePtr>& poses);

private:
    static VivuContentPosePtr convert(const VivuShapePosePtr& pose, QHash<const VivuShapePose*, VivuContentPosePtr>& done,
                                      int depth);

    qint64 m_tag = 0;
    qint64 m_frame = 0;
    QVariantList m_shapes;
    QRectF m_contentROD;
    VivuShapePosePtr m_aliasOriginal;
};
