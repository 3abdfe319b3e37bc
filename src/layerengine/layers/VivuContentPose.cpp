/*
 * Implements content poses: resolving aliases, copying and archiving. The tag, content and bounds
 * accessors follow the alias chain until they reach a plain pose, so an alias shows another pose's
 * data at its own frame. Copying keeps the alias link shared and gives a plain pose a copy of each
 * of its content objects. Archiving always writes the frame, then either a conditional reference
 * to the aliased pose or the plain pose's tag, content and bounds. Decoding mirrors this and drops
 * any alias that loops back to the pose itself before an accessor can follow it.
 */
#include "VivuContentPose.h"

#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS(VivuContentPose, ZWObject)

namespace {
const QString kFrameIndexKey = QStringLiteral("Vivu::frameIndex");
const QString kAliasedOriginalKey = QStringLiteral("Vivu::aliasedOriginal");
const QString kTagKey = QStringLiteral("Vivu::tag");
const QString kContentArrayKey = QStringLiteral("Vivu::contentArray");
// Poses written when shape layers kept shape poses named their content so.
const QString kLegacyShapesKey = QStringLiteral("Vivu::shapes");
const QString kContentRODKey = QStringLiteral("Vivu::contentROD");
} // namespace

VivuContentPosePtr VivuContentPose::createAliasOf(const VivuContentPosePtr& original)
{
    auto pose = create();
    pose->m_aliasOriginal = original;
    return pose;
}

int VivuContentPose::compareFrameIndexTo(const VivuContentPose& other) const
{
    if (m_frame < other.m_frame)
        return -1;
    // With frames 3 and 7, the pose at 3 answers -1, the pose at 7 answers 1, and equal frames
    // answer 0.
    return m_frame == other.m_frame ? 0 : 1;
}

qint64 VivuContentPose::tag() const
{
    // The accessor recurses through the chain, so a looping chain would never end; decoding breaks
    // such loops first.
    return m_aliasOriginal ? m_aliasOriginal->tag() : m_tag;
}

QVariantList VivuContentPose::contentArray() const
{
    return m_aliasOriginal ? m_aliasOriginal->contentArray() : m_contentArray;
}

QRectF VivuContentPose::contentBounds() const
{
    return m_aliasOriginal ? m_aliasOriginal->contentBounds() : m_contentROD;
}

QVariantList VivuContentPose::deepCopyOfContent(const QVariantList& content)
{
    QVariantList copy;
    copy.reserve(content.size());
    for (const QVariant& item : content) {
        const ZWObjectPtr object = ZWObjectFromVariant<ZWObject>(item);
        if (!object) {
            copy.append(item);
            continue;
        }
        // A null copy keeps the same item in both lists.
        if (ZWObjectPtr duplicate = object->copyObject())
            copy.append(ZWVariant(duplicate));
        else
            copy.append(item); // objects that cannot be copied are immutable values
    }
    return copy;
}

ZWObjectPtr VivuContentPose::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuContentPose>(classInfo().create());
    if (!copy)
        return nullptr;
    // The alias link is shared, not duplicated, so the copy and the source alias the same pose.
    copy->m_aliasOriginal = m_aliasOriginal;
    copy->m_frame = m_frame;
    // An alias's own tag and content stay at their defaults in the copy because its accessors
    // never read them.
    if (!m_aliasOriginal) {
        copy->m_tag = m_tag;
        copy->m_contentArray = deepCopyOfContent(m_contentArray);
    }
    return copy;
}

void VivuContentPose::logSelfAlias(const QString& method, qint64 frame)
{
    ZWLog(QStringLiteral("** %s: pose at frame %ld aliases itself, alias dropped"), method, frame);
}

void VivuContentPose::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeInt64(m_frame, kFrameIndexKey);
    if (m_aliasOriginal) {
        coder.encodeConditionalObject(m_aliasOriginal, kAliasedOriginalKey);
        // An alias stops here; it stores no tag, content or bounds of its own.
        return;
    }
    coder.encodeInt64(m_tag, kTagKey);
    // An empty content list is not written, and decoding then leaves the content empty.
    if (!m_contentArray.isEmpty())
        coder.encodeValue(m_contentArray, kContentArrayKey);
    coder.encodeRect(m_contentROD, kContentRODKey);
}

bool VivuContentPose::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_frame = coder.decodeInt64(kFrameIndexKey);
    m_aliasOriginal = coder.decodeObjectOfClass<VivuContentPose>(kAliasedOriginalKey);
    // A damaged archive can make a pose alias itself through other poses: it decodes as a plain pose.
    if (VivuContentPose::aliasesItself(this, ZW_METHOD_NAME))
        m_aliasOriginal.reset();
    // An alias reads no further keys, which matches what encodeWithCoder writes for it.
    if (m_aliasOriginal)
        return !coder.hasFailed();
    m_tag = coder.decodeInt64(kTagKey);
    // The current key takes precedence, older archives fall back to the legacy key, and when
    // neither key is present the content stays empty.
    if (coder.containsValueForKey(kContentArrayKey))
        m_contentArray = coder.decodeList(kContentArrayKey);
    else if (coder.containsValueForKey(kLegacyShapesKey))
        m_contentArray = coder.decodeList(kLegacyShapesKey);
    // The bounds go through the finite-rect helper, with an empty rect as its default.
    m_contentROD = ZWDecodeFiniteRect(coder, kContentRODKey, {});
    return !coder.hasFailed();
}
