/*
 * Implements the switch block. The ordered target id list and the id-to-screen dictionary are
 * edited together, so the dictionary keys stay a subset of the ids. Archiving goes through the
 * property table: target ids are decoded before the dictionary is checked against them. Reference
 * clearing drops a deleted slot or screen, and linkedFragments feeds the map's connection rebuild
 * through mapLinkedNodes.
 */
#include "QBTSwitchNode.h"

#include "ZWCoder.h"
#include "ZWLog.h"

#include <QSet>

// The WITH_PROPERTIES form pairs the class with defineProperties below.
ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSwitchNode, QBTProjectNode)

QBTSwitchNode::QBTSwitchNode(const QString& name) : QBTProjectNode(name)
{
    // The constructor gives these port names; a decoded switch may carry others.
    _setInputs({TBNInput::create(QStringLiteral("target links"))});
    _setOutputs({TBNOutput::create(QStringLiteral("dynamic link"))});
}

void QBTSwitchNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTSwitchNode;
    // The node's own name (archived and copied by the node graph), edited by the switch inspector.
    info.addProperty("name", &T::name, &T::setName).notCopied();
    // Stored only when the slot is stored elsewhere in the same archive (as a node of the graph).
    info.addProperty("dataSlot", &T::dataSlot, &T::setDataSlot)
        .archived("QBT::dataSlot", ZWArchiveOption::Conditional);
    info.addProperty("targetScreenValueTransformerScript", &T::targetScreenValueTransformerScript,
                     &T::setTargetScreenValueTransformerScript)
        .archived("QBT::targetScreenValueTransformerScript");
    // Both archived lists use custom decoders that enforce uniqueness and membership.
    // decodeFragmentsByTargetIds checks against the ids already in m_targetIds, so targetIds is
    // listed first.
    info.addProperty("targetIds", &T::targetIds, &T::setTargetIds)
        .archived("QBT::targetIds", nullptr, &T::decodeTargetIds);
    info.addProperty("fragmentsByTargetIds", &T::fragmentsByTargetIds, &T::setFragmentsByTargetIds)
        .archived("QBT::fragmentsByTargetIds", nullptr, &T::decodeFragmentsByTargetIds);
}

// Shared by addTargetId and renameTargetIdAtIndex; the caller passes its own method name for the
// log.
void QBTSwitchNode::logDuplicateTargetId(const QString& method, const QString& targetId) const
{
    ZWLog(QStringLiteral("** %s: switch '%@' already has target specified for id '%@'"), method, name(), targetId);
}

void QBTSwitchNode::addTargetId(const QString& targetId)
{
    if (m_targetIds.contains(targetId)) {
        logDuplicateTargetId(ZW_METHOD_NAME, targetId);
        return;
    }
    m_targetIds.append(targetId);
}

bool QBTSwitchNode::renameTargetIdAtIndex(qint64 index, const QString& newId)
{
    if (index < 0 || index >= m_targetIds.size())
        return false;
    const QString oldId = m_targetIds.at(index);
    // Checked before the duplicate test, which would otherwise refuse a rename to the id the entry
    // already holds.
    if (oldId == newId)
        return true;
    if (m_targetIds.contains(newId)) {
        logDuplicateTargetId(ZW_METHOD_NAME, newId);
        return false;
    }
    m_targetIds[index] = newId;
    // take removes the old key and returns an empty pointer when the id had no screen. In that
    // case nothing is inserted and the renamed id stays without a screen. For example, ["a","b"]
    // with a→S becomes ["c","b"] with c→S.
    if (const QBTProjectNodePtr fragment = m_fragmentsByTargetIds.take(oldId))
        m_fragmentsByTargetIds.insert(newId, fragment);
    return true;
}

void QBTSwitchNode::setFragmentForTargetId(const QBTProjectNodePtr& fragment, const QString& targetId)
{
    if (!m_targetIds.contains(targetId)) {
        ZWLog(QStringLiteral("** %s: switch '%@' has no target with id '%@'"), ZW_METHOD_NAME, name(), targetId);
        return;
    }
    // An empty pointer clears the id's screen but keeps the id in the list.
    if (fragment)
        m_fragmentsByTargetIds.insert(targetId, fragment);
    else
        m_fragmentsByTargetIds.remove(targetId);
}

void QBTSwitchNode::removeTargetIdAtIndex(qint64 index)
{
    if (index < 0 || index >= m_targetIds.size())
        return;
    // takeAt returns the removed id, which is then used to drop its screen, keeping the dictionary
    // limited to listed ids.
    m_fragmentsByTargetIds.remove(m_targetIds.takeAt(index));
}

QList<QBTProjectNodePtr> QBTSwitchNode::linkedFragments() const
{
    QList<QBTProjectNodePtr> fragments;
    for (const QString& targetId : m_targetIds) {
        const QBTProjectNodePtr fragment = m_fragmentsByTargetIds.value(targetId);
        // The contains check keeps each screen once. For example, targets a→S1, b→none, c→S1 give
        // [S1].
        if (fragment && !fragments.contains(fragment))
            fragments.append(fragment);
    }
    return fragments;
}

// No export target is accepted, whatever the value.
bool QBTSwitchNode::canExportToTarget(qint64) const
{
    return false;
}

QList<QVariantMap> QBTSwitchNode::referencesToProjectNode(const TBNNode& node) const
{
    // Names the same two properties that clearReferencesToProjectNode changes.
    return QBTReferencesToProjectNodeUnderKeys(*this, {QStringLiteral("dataSlot"), QStringLiteral("fragmentsByTargetIds")},
                                               node);
}

void QBTSwitchNode::clearReferencesToProjectNode(const TBNNode& node)
{
    // Nodes are matched by address, against the node being deleted.
    if (m_dataSlot.get() == &node)
        m_dataSlot.reset();
    // The ids of erased entries stay in m_targetIds, now without a screen.
    for (auto it = m_fragmentsByTargetIds.begin(); it != m_fragmentsByTargetIds.end();) {
        if (it.value().get() == &node)
            it = m_fragmentsByTargetIds.erase(it);
        else
            ++it;
    }
}

void QBTSwitchNode::decodeTargetIds(ZWCoder& coder, const QString& key)
{
    m_targetIds.clear();
    // Keeps the first of any repeated id, in stored order; later repeats are logged and dropped.
    for (const QString& targetId : coder.decodeListOf<QString>(key)) {
        if (m_targetIds.contains(targetId)) {
            ZWLog(QStringLiteral("** %s: switch '%@' dropped repeated target id '%@'"), ZW_METHOD_NAME, name(), targetId);
            continue;
        }
        m_targetIds.append(targetId);
    }
}

void QBTSwitchNode::decodeFragmentsByTargetIds(ZWCoder& coder, const QString& key)
{
    m_fragmentsByTargetIds.clear();
    // A stored key missing from the decoded id list is logged and skipped. A null screen or the
    // switch itself is dropped silently.
    const auto map = coder.decodeMapOf<QBTProjectNode>(key);
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!m_targetIds.contains(it.key())) {
            ZWLog(QStringLiteral("** %s: switch '%@' dropped the screen of unknown target id '%@'"), ZW_METHOD_NAME,
                  name(), it.key());
            continue;
        }
        // A switch never targets itself (it would keep itself alive).
        if (it.value() && it.value().get() != this)
            m_fragmentsByTargetIds.insert(it.key(), it.value());
    }
}

// The superclass state is written first, then the property table.
void QBTSwitchNode::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTSwitchNode::initWithCoder(ZWCoder& coder)
{
    // Properties are decoded only after the superclass succeeds; either failure fails the whole
    // decode.
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // Switches of older projects were saved without ports.
    if (outputs().isEmpty())
        _setOutputs({TBNOutput::create(QStringLiteral("link to this data"))});
    // Port names of the constructor are not reapplied here; a switch decoded with outputs keeps
    // them as stored.
    return true;
}

// Built from linkedFragments, so ids without a screen add nothing and a screen shared by several
// ids appears once.
QSet<TBNNode*> QBTSwitchNode::mapLinkedNodes() const
{
    QSet<TBNNode*> nodes;
    for (const QBTProjectNodePtr& fragment : linkedFragments())
        nodes.insert(fragment.get());
    return nodes;
}
