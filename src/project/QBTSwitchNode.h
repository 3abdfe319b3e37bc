#pragma once

#include "QBTDataSlotNode.h"
#include "QBTMapLinkSource.h"
#include "QBTProjectNode.h"

#include <QMap>
#include <QStringList>

// A block that stands where a screen would stand as a navigation target (the app's first screen or a
// go-to target): the generated app picks the screen from the value of a data slot. The switch keeps
// that slot, an ordered list of target ids with the screen chosen for each, and an optional
// value-transformer script that is stored and copied but never run.
//
// Target ids are unique within a switch; an id may be without a screen; the dictionary holds entries
// only for ids of the list. Screens are the project's screen nodes. A copy edits a target list and
// dictionary of its own.
class QBTSwitchNode : public QBTProjectNode, public QBTMapLinkSource {
    ZW_OBJECT(QBTSwitchNode, QBTProjectNode)
public:
    // One input "target links" and one output "dynamic link", both without a type key.
    explicit QBTSwitchNode(const QString& name = QString());
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Switch"); }

    QBTDataSlotNodePtr dataSlot() const { return m_dataSlot; }
    void setDataSlot(const QBTDataSlotNodePtr& slot) { m_dataSlot = slot; }
    QString targetScreenValueTransformerScript() const { return m_script; }
    void setTargetScreenValueTransformerScript(const QString& script) { m_script = script; }
    QStringList targetIds() const { return m_targetIds; }
    void setTargetIds(const QStringList& ids) { m_targetIds = ids; }
    QMap<QString, QBTProjectNodePtr> fragmentsByTargetIds() const { return m_fragmentsByTargetIds; }
    void setFragmentsByTargetIds(const QMap<QString, QBTProjectNodePtr>& map) { m_fragmentsByTargetIds = map; }

    QBTProjectNodePtr fragmentForTargetId(const QString& targetId) const { return m_fragmentsByTargetIds.value(targetId); }
    // Appends the id; an id the list holds already is refused with a log line.
    void addTargetId(const QString& targetId);
    // True without change for the id at that index itself; false with a log line when another entry holds
    // the new id (or the index is outside the list); otherwise the id and its screen move to the new id.
    bool renameTargetIdAtIndex(qint64 index, const QString& newId);
    // Sets (none: removes) the screen of an id of the list; an id the list does not hold is refused.
    void setFragmentForTargetId(const QBTProjectNodePtr& fragment, const QString& targetId);
    // Removes the id at that index and its screen; an index outside the list does nothing.
    void removeTargetIdAtIndex(qint64 index);
    // The screens of the targets, each once, in target order; ids without a screen give nothing.
    QList<QBTProjectNodePtr> linkedFragments() const;
    // The target screens, as the project map's connection rebuild asks for them.
    QSet<TBNNode*> mapLinkedNodes() const override;

    // A switch writes no class of its own.
    bool canExportToTarget(qint64 target) const;
    // A switch has no elements.
    void applyClipsToPatch() {}

    // A deleted screen leaves the targets (their ids stay, without a screen); a deleted data slot is
    // dropped.
    void clearReferencesToProjectNode(const TBNNode& node) override;
    QList<QVariantMap> referencesToProjectNode(const TBNNode& node) const override;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void logDuplicateTargetId(const QString& method, const QString& targetId) const;
    void decodeTargetIds(ZWCoder& coder, const QString& key);
    void decodeFragmentsByTargetIds(ZWCoder& coder, const QString& key);

    QBTDataSlotNodePtr m_dataSlot;
    QString m_script;
    QStringList m_targetIds;
    QMap<QString, QBTProjectNodePtr> m_fragmentsByTargetIds;
};

using QBTSwitchNodePtr = std::shared_ptr<QBTSwitchNode>;
