/*
 * Reads and writes legacy shape poses and converts them to content poses. A pose is either plain,
 * holding a tag, shapes and bounds, or an alias that keeps only its frame and forwards the rest to
 * its original; copying, coding and conversion all branch on that. Decoding turns self-referencing
 * alias chains into plain poses, and conversion memoizes by pose address so that shared originals
 * map to one content pose and cycles end.
 */
#include "VivuShapePose.h"

#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS(VivuShapePose, ZWObject)

namespace {
const QString kFrameIndexKey = QStringLiteral("Vivu::frameIndex");
const QString kAliasedOriginalKey = QStringLiteral("Vivu::aliasedOriginal");
const QString kTagKey = QStringLiteral("Vivu::tag");
const QString kShapesKey = QStringLiteral("Vivu::shapes");
const QString kContentRODKey = QStringLiteral("Vivu::contentROD");
// Aliases of aliases are not made by the editor; a chain this long is a damaged file.
constexpr int kMaximumAliasDepth = 64;
} // namespace

VivuShapePosePtr VivuShapePose::createAliasOf(const VivuShapePosePtr& original)
{
    auto pose = create();
    // The alias's own tag, shapes and bounds stay at their defaults; the getters never read them
    // while an original is set.
    pose->m_aliasOriginal = original;
    return pose;
}

qint64 VivuShapePose::tag() const
{
    return m_aliasOriginal ? m_aliasOriginal->tag() : m_tag;
}

QVariantList VivuShapePose::shapes() const
{
    return m_aliasOriginal ? m_aliasOriginal->shapes() : m_shapes;
}

QRectF VivuShapePose::contentBounds() const
{
    return m_aliasOriginal ? m_aliasOriginal->contentBounds() : m_contentROD;
}

ZWObjectPtr VivuShapePose::copyObject() const
{
    auto copy = create();
    // A copy of an alias shares the same original object and keeps its own fields empty.
    copy->m_aliasOriginal = m_aliasOriginal;
    copy->m_frame = m_frame;
    if (!m_aliasOriginal) {
        copy->m_tag = m_tag;
        // A plain pose's shapes are copied deeply, so editing the copy's shapes leaves this pose's
        // shapes alone.
        copy->m_shapes = VivuContentPose::deepCopyOfContent(m_shapes);
    }
    return copy;
}

void VivuShapePose::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeInt64(m_frame, kFrameIndexKey);
    if (m_aliasOriginal) {
        // An alias writes only its frame and a reference to its original; the tag, shapes and
        // bounds belong to the original.
        coder.encodeConditionalObject(m_aliasOriginal, kAliasedOriginalKey);
        return;
    }
    coder.encodeInt64(m_tag, kTagKey);
    // An empty shape list is left out of the archive.
    if (!m_shapes.isEmpty())
        coder.encodeValue(m_shapes, kShapesKey);
    coder.encodeRect(m_contentROD, kContentRODKey);
}

bool VivuShapePose::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_frame = coder.decodeInt64(kFrameIndexKey);
    // The alias is read first because it decides whether the other fields are read at all.
    m_aliasOriginal = coder.decodeObjectOfClass<VivuShapePose>(kAliasedOriginalKey);
    // A damaged archive can make a pose alias itself through other poses: it decodes as a plain pose.
    if (VivuContentPose::aliasesItself(this, ZW_METHOD_NAME))
        m_aliasOriginal.reset();
    // An alias reads nothing more; its data comes from the original.
    if (m_aliasOriginal)
        return !coder.hasFailed();
    m_tag = coder.decodeInt64(kTagKey);
    m_shapes = coder.decodeList(kShapesKey);
    m_contentROD = ZWDecodeFiniteRect(coder, kContentRODKey, {});
    return !coder.hasFailed();
}

VivuContentPosePtr VivuShapePose::convert(const VivuShapePosePtr& pose,
                                          QHash<const VivuShapePose*, VivuContentPosePtr>& done, int depth)
{
    // Poses already converted, such as shared originals or repeats in the list, return the same
    // content pose.
    if (const VivuContentPosePtr converted = done.value(pose.get()))
        return converted;
    auto result = VivuContentPose::create();
    result->setFrameIndex(pose->m_frame);
    // The result is recorded before recursing, so a cycle A→B→A hands back A's unfinished pose
    // instead of looping.
    done.insert(pose.get(), result);
    if (pose->m_aliasOriginal) {
        // Depth counts alias links from the list entry; past 64 links the chain is cut and the
        // pose falls through to be filled as a plain pose.
        if (depth < kMaximumAliasDepth) {
            result->_setAliasedOriginal(convert(pose->m_aliasOriginal, done, depth + 1));
            return result;
        }
        ZWLog(QStringLiteral("** %s: alias chain too long at frame %ld, pose kept as a plain pose"), ZW_METHOD_NAME,
              pose->m_frame);
    }
    // An alias reaches this point only past the depth limit; the getters then still read through
    // to its original.
    result->setTag(pose->tag());
    result->setContentArray(pose->shapes());
    result->setContentBoundingBox(pose->contentBounds());
    return result;
}

QList<VivuContentPosePtr> VivuShapePose::contentPosesFromShapePoses(const QList<VivuShapePosePtr>& poses)
{
    // One map serves the whole list, so aliases in different entries share their original's
    // content pose.
    QHash<const VivuShapePose*, VivuContentPosePtr> done;
    QList<VivuContentPosePtr> result;
    result.reserve(poses.size());
    for (const VivuShapePosePtr& pose : poses) {
        // Null entries are skipped, so the result can be shorter than the input.
        if (pose)
            result.append(convert(pose, done, 0));
    }
    return result;
}
