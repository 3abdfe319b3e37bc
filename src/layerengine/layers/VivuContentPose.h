#pragma once

#include "ZWObject.h"

#include <QHash>
#include <QRectF>
#include <QVariantList>
#include <memory>

class VivuContentPose;
using VivuContentPosePtr = std::shared_ptr<VivuContentPose>;

// A snapshot of a content layer's content at one frame of its timeline. The content's form belongs to
// the layer kind: a shape layer keeps its styled shapes, a bitmap layer one dictionary that names its
// source (own pixels or a project asset).
//
// A pose can be an alias of another pose: it shows that pose's content (tag, content and bounds come
// from the aliased pose) at a frame of its own. The alias keeps the aliased pose alive.
//
// The owner (the layer) is a plain back reference, neither archived nor copied.
class VivuContentPose : public ZWObject {
    ZW_OBJECT(VivuContentPose, ZWObject)
public:
    VivuContentPose() = default;
    static VivuContentPosePtr create() { return std::make_shared<VivuContentPose>(); }
    // initAsAliasOfContentPose:
    static VivuContentPosePtr createAliasOf(const VivuContentPosePtr& original);

    bool isAlias() const { return m_aliasOriginal != nullptr; }
    VivuContentPosePtr aliasedOriginal() const { return m_aliasOriginal; }
    void _setAliasedOriginal(const VivuContentPosePtr& original) { m_aliasOriginal = original; }

    ZWObject* owner() const { return m_owner; }
    void setOwner(ZWObject* owner) { m_owner = owner; }

    qint64 frameIndex() const { return m_frame; }
    void setFrameIndex(qint64 frame) { m_frame = frame; }
    // -1 when this pose lies earlier than the other, 0 at the same frame, 1 later.
    int compareFrameIndexTo(const VivuContentPose& other) const;

    // An alias answers its aliased pose's tag, content and bounds.
    qint64 tag() const;
    void setTag(qint64 tag) { m_tag = tag; }
    QVariantList contentArray() const;
    void setContentArray(const QVariantList& content) { m_contentArray = content; }
    QRectF contentBounds() const;
    void setContentBoundingBox(const QRectF& bounds) { m_contentROD = bounds; }

    // A pose of the same class at the same frame with the same aliased pose; a plain pose also keeps its
    // tag and gets a copy of each content object. Bounds and owner are not carried over.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // A copy of each object in the list (values that are not objects are kept as they are).
    static QVariantList deepCopyOfContent(const QVariantList& content);
    // Whether following `pose`'s aliased originals leads back to it (a damaged archive); such a pose
    // would answer its tag and content by going round for ever. Logs when it does.
    template <class Pose> static bool aliasesItself(const Pose* pose, const QString& method)
    {
        for (const Pose* other = pose->aliasedOriginal().get(); other; other = other->aliasedOriginal().get()) {
            if (other == pose) {
                logSelfAlias(method, pose->frameIndex());
                return true;
            }
        }
        return false;
    }
    static void logSelfAlias(const QString& method, qint64 frame);

private:
    ZWObject* m_owner = nullptr;
    qint64 m_tag = 0;
    qint64 m_frame = 0;
    QVariantList m_contentArray;
    QRectF m_contentROD;
    VivuContentPosePtr m_aliasOriginal;
};
