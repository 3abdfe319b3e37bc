/*
 * Supplies a stream node's default behaviour: evaluation answers the empty list and the CPU path
 * draws nothing. The tag is archived only when it is not zero. Copying and decoding both end with
 * setInitialState, so the hook runs on a node whose tag and base state are already set.
 */
#include "ZWStreamNode.h"

#include "ZWCoder.h"
#include "ZWStreamPatch.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(ZWStreamNode, TBNNode)

namespace {
const QString kTagKey = QStringLiteral("ZWStreamNode::tag");
} // namespace

ZWStreamPatch* ZWStreamNode::streamPatch() const
{
    // None when the owner is missing or is not a ZWStreamPatch.
    return dynamic_cast<ZWStreamPatch*>(owner());
}

TBNArrayListRef ZWStreamNode::evaluateOutputAtIndex(qint64, const QList<TBNArrayListRef>&, QVariantMap&)
{
    return TBNEmptyArrayList();
}

ZWObjectPtr ZWStreamNode::renderInCairoBitmap(const ZWObjectPtr&, const QList<TBNArrayListRef>&, QVariantMap&)
{
    return nullptr;
}

QString ZWStreamNode::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p, tag %ld -- '%@'>"), className(), static_cast<const void*>(this), m_tag,
                    name());
}

ZWObjectPtr ZWStreamNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<ZWStreamNode>(TBNNode::copyObject());
    if (!copy)
        return nullptr;
    copy->m_tag = m_tag;
    // The tag is copied before setInitialState runs, so the hook can see it.
    copy->setInitialState();
    return copy;
}

void ZWStreamNode::encodeWithCoder(ZWCoder& coder) const
{
    TBNNode::encodeWithCoder(coder);
    // A zero tag writes no key at all.
    if (m_tag != 0)
        coder.encodeInt64(m_tag, kTagKey);
}

bool ZWStreamNode::initWithCoder(ZWCoder& coder)
{
    if (!TBNNode::initWithCoder(coder))
        return false;
    m_tag = coder.decodeInt64(kTagKey);
    setInitialState();
    return true;
}
