/*
 * Implements a keyframe: a map of numeric parameter values at one frame, plus a tween descriptor
 * per parameter that decides whether the value is held or blended toward the next keyframe. Writes
 * through setValue are refused once the keyframe is marked empty. doubleValueForKey reads the
 * value and the stored descriptor, and blends linearly toward a following keyframe that holds the
 * same key. Archiving writes the map first and then the table properties. Decoding reads the map,
 * nulls any value that is not a number, reads the properties, and gives every key a linear
 * descriptor when the archive has no descriptor key. Copies go through the copy constructor, which
 * pulls the table properties across.
 */
#include "VivuKeyframe.h"

#include "VivuTweenDescriptor.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWVariantKinds.h"

namespace {

// This key is written by the property table and also checked by initWithCoder to detect archives
// that predate stored tweens.
const QString kTweenDescriptorsKey = QStringLiteral("Vivu::tweenDescriptors");

} // namespace

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuKeyframe, ZWOrderedMap)

void VivuKeyframe::defineProperties(ZWClassInfo& info)
{
    // A copy has descriptors of its own; the owner is not copied.
    using K = VivuKeyframe;
    // Frame and empty flag are table properties, so they are archived and carried into copies with
    // no code of their own.
    info.addProperty("frameIndex", &K::frameIndex, &K::setFrameIndex).archived("frameIndex");
    info.addProperty("isEmpty", &K::isEmpty, &K::_setEmpty).archived("isEmpty");
    info.addProperty("tweenDescriptors", &K::tweenDescriptors, &K::_setTweenDescriptors)
        .archived(kTweenDescriptorsKey)
        .copied(ZWCopyMode::Deep);
}

VivuKeyframe::VivuKeyframe(const VivuKeyframe& other) : ZWOrderedMap(other)
{
    // The base copy brings the map values; copyPropertiesFrom then brings the frame, the empty
    // flag and deep copies of the descriptors, as the table specifies.
    copyPropertiesFrom(other);
}

std::shared_ptr<VivuKeyframe> VivuKeyframe::emptyKeyframe()
{
    auto keyframe = std::make_shared<VivuKeyframe>();
    // The flag is set right after construction, so the map stays empty: every later setValue is
    // refused.
    keyframe->m_isEmpty = true;
    return keyframe;
}

void VivuKeyframe::setValue(const QVariant& value, const QString& key)
{
    if (m_isEmpty) {
        ZWLog(QStringLiteral("*** attempt to set value on empty keyframe (key '%@', keyframe %@)"), key, this);
        return;
    }
    ZWOrderedMap::setValue(value, key);
}

void VivuKeyframe::setTweenDescriptor(const VivuTweenDescriptorPtr& descriptor, const QString& key)
{
    // Only a null key is ignored; an empty, non-null key is stored like any other.
    if (key.isNull())
        return;
    if (descriptor)
        m_tweenDescs.insert(key, descriptor);
    else
        m_tweenDescs.remove(key);
}

VivuTweenDescriptorPtr VivuKeyframe::tweenDescriptorForKey(const QString& key) const
{
    // QMap::value yields a null pointer for a missing key, which falls through to the default.
    if (VivuTweenDescriptorPtr stored = m_tweenDescs.value(key))
        return stored;
    // A fresh descriptor is made on each call and is never inserted, so editing it leaves the
    // keyframe unchanged. doubleValueForKey reads only stored descriptors, so such a key still
    // holds its value.
    return std::make_shared<VivuTweenDescriptor>(VivuTweenDescriptor::TweenModeLinear);
}

double VivuKeyframe::doubleValueForKey(const QString& key, const VivuKeyframe* nextKeyframe, qint64 currentFrame) const
{
    if (key.isNull()) {
        ZWLog(QStringLiteral("*** %s: nil key"), ZW_METHOD_NAME);
        return 0;
    }
    // A missing key gives an invalid QVariant, which converts to 0.
    const double v = valueForKey(key).toDouble();
    const VivuTweenDescriptorPtr descriptor = m_tweenDescs.value(key);
    if (!descriptor || descriptor->tweenMode() == VivuTweenDescriptor::TweenModeNone)
        return v;
    // The value is held when there is no next keyframe, when the next keyframe lacks the key, or
    // when currentFrame is at or before this keyframe.
    if (!nextKeyframe || !nextKeyframe->containsKey(key) || currentFrame <= m_frameIndex)
        return v;
    // Two keyframes on one frame span no time: there is nothing to interpolate.
    if (nextKeyframe->m_frameIndex == m_frameIndex)
        return v;
    const double w = nextKeyframe->valueForKey(key).toDouble();
    // Example: this keyframe at frame 10 with value 0, the next at frame 20 with value 100,
    // current frame 15: t = 5 / 10 = 0.5, result 50.
    const double t = double(currentFrame - m_frameIndex) / double(nextKeyframe->m_frameIndex - m_frameIndex);
    return v * (1 - t) + w * t;
}

int VivuKeyframe::compareFrameIndexTo(const VivuKeyframe& other) const
{
    if (m_frameIndex < other.m_frameIndex)
        return -1;
    return m_frameIndex > other.m_frameIndex ? 1 : 0;
}

void VivuKeyframe::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuKeyframe::initWithCoder(ZWCoder& coder)
{
    // The superclass decodes the map first, so the keys exist for the number check below.
    if (!SuperClass::initWithCoder(coder))
        return false;
    // Parameters hold numbers; anything else in the map is dropped.
    const QStringList keys = allKeys();
    for (const QString& key : keys) {
        const QVariant value = valueForKey(key);
        if (!ZWVariantIsNumber(value)) {
            ZWCoderLogWrongKind(key, QStringLiteral("number"), value);
            // The entry is replaced with a null QVariant rather than removed from the key list.
            storeValue(QVariant(), key);
        }
    }
    // Properties come after the map cleanup, so the descriptors and the empty flag are decoded
    // last.
    if (!decodeProperties(coder, staticClassInfo()))
        return false;
    // Archives written before keyframes stored their tweens interpolated every parameter linearly.
    if (!coder.containsValueForKey(kTweenDescriptorsKey)) {
        for (const QString& key : allKeys())
            m_tweenDescs.insert(key, std::make_shared<VivuTweenDescriptor>(VivuTweenDescriptor::TweenModeLinear));
    }
    return true;
}

ZWObjectPtr VivuKeyframe::copyObject() const
{
    // The copy constructor gives the copy its own descriptors and an unset owner.
    return std::make_shared<VivuKeyframe>(*this);
}
