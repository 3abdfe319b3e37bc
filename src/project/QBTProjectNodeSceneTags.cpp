/*
 * Keeps an integer tag for each live node in one process-wide table keyed by the node's weak
 * pointer, guarded by a single mutex. tagOf and setTag both reach a node through its
 * weak_from_this, so a node not owned by a shared pointer reads 0 and ignores sets. addTagProperty
 * exposes the pair as the "tag" property, so archiving and decoding go through setTag and tagOf.
 */
#include "QBTProjectNodeSceneTags.h"

#include "ZWClassInfo.h"
#include "ZWObject.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <memory>

namespace projectnodescenetags {

// By node: the node's control block tells nodes apart, so a new node at a freed node's address starts
// without a tag. Entries of nodes that are gone are dropped whenever a tag is set.
using TagMap = std::map<std::weak_ptr<const ZWObject>, qint64, std::owner_less<std::weak_ptr<const ZWObject>>>;

// The mutex guards every read and write of tags.
struct TagTable {
    QMutex mutex;
    TagMap tags;
};

TagTable& tagTable()
{
    // A function-local static, so the table is built on first use whatever the order of static
    // initialization.
    static TagTable table;
    return table;
}

} // namespace projectnodescenetags

qint64 QBTProjectNodeSceneTags::tagOf(const ZWObject& node)
{
    // Expired here means the node has no owning shared pointer, so there is nothing to key on.
    const std::weak_ptr<const ZWObject> key = node.weak_from_this();
    if (key.expired())
        return 0;
    projectnodescenetags::TagTable& table = projectnodescenetags::tagTable();
    const QMutexLocker lock(&table.mutex);
    const auto found = table.tags.find(key);
    return found == table.tags.end() ? 0 : found->second;
}

void QBTProjectNodeSceneTags::setTag(const ZWObject& node, qint64 tag)
{
    const std::weak_ptr<const ZWObject> key = node.weak_from_this();
    if (key.expired())
        return;
    projectnodescenetags::TagTable& table = projectnodescenetags::tagTable();
    const QMutexLocker lock(&table.mutex);
    // Sweeps entries of destroyed nodes on each set. owner_less still orders expired pointers, so
    // erasing them keeps the map valid.
    std::erase_if(table.tags, [](const auto& entry) { return entry.first.expired(); });
    // A tag of 0 removes the entry, so "none" is stored as absence and tagOf's default of 0
    // agrees.
    if (tag == 0)
        table.tags.erase(key);
    else
        table.tags[key] = tag;
}

void QBTProjectNodeSceneTags::addTagProperty(ZWClassInfo& info)
{
    info.addProperty(
            QStringLiteral("tag"), [](const ZWObject& node) { return QVariant(tagOf(node)); },
            [](ZWObject& node, const QVariant& value) {
                // The setter refuses values that do not convert to an integer. For example, the
                // string "12" sets 12, and "abc" returns false and leaves the tag unchanged.
                bool ok = false;
                const qint64 tag = value.toLongLong(&ok);
                if (!ok)
                    return false;
                setTag(node, tag);
                return true;
            })
        .ofKind(ZWValueKind::Integer)
        .archived(QStringLiteral("QBT::tag"), ZWArchiveOption::WhenSet)
        .notCopied()
        .readOnly();
}
