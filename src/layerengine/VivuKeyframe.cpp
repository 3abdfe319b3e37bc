#include "VivuKeyframe.h"

#include "VivuTweenDescriptor.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWVariantKinds.h"

namespace {

const QString kFrameIndexKey = QStringLiteral("frameIndex");
const QString kIsEmptyKey = QStringLiteral("isEmpty");
const QString kTweenDescriptorsKey = QStringLiteral("Vivu::tweenDescriptors");
} // namespace

ZW_DEFINE_CLASS(VivuKeyframe, ZWOrderedMap)

VivuKeyframe::VivuKeyframe(const VivuKeyframe& other)
    : ZWOrderedMap(other), m_frameIndex(other.m_frameIndex), m_isEmpty(other.m_isEmpty)
{
    for (auto it = other.m_tweenDescs.begin(); it != other.m_tweenDescs.end(); ++it)
        if (auto copy = std::dynamic_pointer_cast<VivuTweenDescriptor>(it.value()->copyObject()))
            m_tweenDescs.insert(it.key(), copy);
}

std::shared_ptr<VivuKeyframe> VivuKeyframe::emptyKeyframe()
{
    auto keyframe = std::make_shared<VivuKeyframe>();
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
    if (key.isNull())
        return;
    if (descriptor)
        m_tweenDescs.insert(key, descriptor);
    else
        m_tweenDescs.remove(key);
}

VivuTweenDescriptorPtr VivuKeyframe::tweenDescriptorForKey(const QString& key) const
{
    if (VivuTweenDescriptorPtr stored = m_tweenDescs.value(key))
        return stored;
    return std::make_shared<VivuTweenDescriptor>(VivuTweenDescriptor::TweenModeLinear);
}

double VivuKeyframe::doubleValueForKey(const QString& key, const VivuKeyframe* nextKeyframe, qint64 currentFrame) const
{
    if (key.isNull()) {
        ZWLog(QStringLiteral("*** %s: nil key"), ZW_METHOD_NAME);
        return 0;
    }
    const double v = valueForKey(key).toDouble();
    const VivuTweenDescriptorPtr descriptor = m_tweenDescs.value(key);
    if (!descriptor || descriptor->tweenMode() == VivuTweenDescriptor::TweenModeNone)
        return v;
    if (!nextKeyframe || !nextKeyframe->containsKey(key) || currentFrame <= m_frameIndex)
        return v;
    // Two keyframes on one frame span no time: there is nothing to interpolate.
    if (nextKeyframe->m_frameIndex == m_frameIndex)
        return v;
    const double w = nextKeyframe->valueForKey(key).toDouble();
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
    ZWOrderedMap::encodeWithCoder(coder);
    coder.encodeInt64(m_frameIndex, kFrameIndexKey);
    coder.encodeBool(m_isEmpty, kIsEmptyKey);
    QVariantMap descriptors;
    for (auto it = m_tweenDescs.begin(); it != m_tweenDescs.end(); ++it)
        descriptors.insert(it.key(), ZWVariant(it.value()));
    coder.encodeValue(descriptors, kTweenDescriptorsKey);
}

bool VivuKeyframe::initWithCoder(ZWCoder& coder)
{
    if (!ZWOrderedMap::initWithCoder(coder))
        return false;
    // Parameters hold numbers; anything else in the map is dropped.
    const QStringList keys = allKeys();
    for (const QString& key : keys) {
        const QVariant value = valueForKey(key);
        if (!ZWVariantIsNumber(value)) {
            ZWCoderLogWrongKind(key, QStringLiteral("number"), QString::fromLatin1(value.typeName()));
            storeValue(QVariant(), key);
        }
    }
    m_frameIndex = coder.decodeInt64(kFrameIndexKey);
    m_isEmpty = coder.decodeBool(kIsEmptyKey);
    m_tweenDescs.clear();
    if (coder.containsValueForKey(kTweenDescriptorsKey)) {
        const QVariantMap stored = coder.decodeMap(kTweenDescriptorsKey);
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            auto descriptor = ZWObjectFromVariant<VivuTweenDescriptor>(it.value());
            if (!descriptor) {
                const ZWObjectPtr object = ZWObjectFromVariant(it.value());
                ZWCoderLogWrongKind(kTweenDescriptorsKey, VivuTweenDescriptor::staticClassInfo().name(),
                                    object ? object->className() : QString::fromLatin1(it.value().typeName()));
                continue;
            }
            m_tweenDescs.insert(it.key(), descriptor);
        }
    } else {
        // Archives written before keyframes stored their tweens interpolated every parameter linearly.
        for (const QString& key : allKeys())
            m_tweenDescs.insert(key, std::make_shared<VivuTweenDescriptor>(VivuTweenDescriptor::TweenModeLinear));
    }
    return true;
}

ZWObjectPtr VivuKeyframe::copyObject() const
{
    return std::make_shared<VivuKeyframe>(*this);
}
