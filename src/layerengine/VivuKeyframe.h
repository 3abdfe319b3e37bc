#pragma once

#include "ZWOrderedMap.h"

#include <QMap>
#include <memory>

class VivuTweenDescriptor;
using VivuTweenDescriptorPtr = std::shared_ptr<VivuTweenDescriptor>;

// The values of some keyframeable parameters of a layer at one frame ("centerX", "opacity", …: numbers
// stored in the map under the parameter name), with a tween descriptor per parameter that says how the
// value travels to the next keyframe holding the same parameter.
//
// An empty keyframe holds no values and hides its layer while it is in effect; values cannot be set
// on it.
class VivuKeyframe : public ZWOrderedMap {
    ZW_OBJECT(VivuKeyframe, ZWOrderedMap)
public:
    using TweenDescriptorMap = QMap<QString, VivuTweenDescriptorPtr>;

    VivuKeyframe() = default;
    // Copies the values, the frame, the empty flag and every descriptor (the copy owns its own
    // descriptors); the owner is not copied.
    VivuKeyframe(const VivuKeyframe& other);
    static void defineProperties(ZWClassInfo& info);
    VivuKeyframe& operator=(const VivuKeyframe&) = delete;

    static std::shared_ptr<VivuKeyframe> emptyKeyframe();

    qint64 frameIndex() const { return m_frameIndex; }
    void setFrameIndex(qint64 frame) { m_frameIndex = frame; }
    bool isEmpty() const { return m_isEmpty; }
    void _setEmpty(bool empty) { m_isEmpty = empty; }
    // A back link the caller may set; not retained and not copied.
    ZWObjectPtr owner() const { return m_owner.lock(); }
    void setOwner(const ZWObjectPtr& owner) { m_owner = owner; }

    // On an empty keyframe this logs and stores nothing.
    void setValue(const QVariant& value, const QString& key) override;

    // A null key is ignored; a null descriptor removes the parameter's descriptor.
    void setTweenDescriptor(const VivuTweenDescriptorPtr& descriptor, const QString& key);
    // The stored descriptor, or else a new linear descriptor that is not stored.
    VivuTweenDescriptorPtr tweenDescriptorForKey(const QString& key) const;
    // The stored descriptors only.
    const TweenDescriptorMap& tweenDescriptors() const { return m_tweenDescs; }
    void _setTweenDescriptors(const TweenDescriptorMap& descriptors) { m_tweenDescs = descriptors; }

    // The parameter's value at `currentFrame`, interpolated linearly toward `nextKeyframe` when this
    // keyframe stores a tween other than "none" for it. A parameter without a stored descriptor holds
    // its value.
    double doubleValueForKey(const QString& key, const VivuKeyframe* nextKeyframe, qint64 currentFrame) const;

    // -1, 0 or 1 as this keyframe's frame is before, at or after the other's.
    int compareFrameIndexTo(const VivuKeyframe& other) const;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override;

private:
    std::weak_ptr<ZWObject> m_owner;
    qint64 m_frameIndex = 0;
    bool m_isEmpty = false;
    TweenDescriptorMap m_tweenDescs;
};

using VivuKeyframePtr = std::shared_ptr<VivuKeyframe>;
