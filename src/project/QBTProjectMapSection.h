#pragma once

#include "QBTAppPatchNodeHooks.h"
#include "QBTFirstLaunchNodeProviding.h"
#include "TBNNode.h"

#include <QImage>
#include <QList>

class QBTAppPatch;

// A block of the project map that groups other blocks. The members stay nodes of the graph; the section
// stands for them on the top level of the map, links into and out of them are drawn to the section,
// and, while the app's first screen is a member, the root's "app launch" input is connected to the
// section, which remembers that member.
//
// The graph is not retained (it owns the section); members and the first-launch node are.
class QBTProjectMapSection : public TBNNode,
                             public QBTFirstLaunchNodeProviding,
                             public QBTProjectNodeReferenceClearing {
    ZW_OBJECT(QBTProjectMapSection, TBNNode)
public:
    // A section with the output "link to this section", no inputs and no members (what decoding starts
    // from).
    explicit QBTProjectMapSection(const QString& name = QString(), QBTAppPatch* appPatch = nullptr);
    ~QBTProjectMapSection() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Map Section"); }

    QBTAppPatch* appPatch() const { return m_appPatch; }
    void setAppPatch(QBTAppPatch* appPatch) { m_appPatch = appPatch; }

    // The members in the order they were added.
    const QList<TBNNodePtr>& allNodes() const { return m_allNodes; }
    void setAllNodes(const QList<TBNNodePtr>& nodes) { m_allNodes = nodes; }
    QList<TBNNodePtr> nodeEnumerator() const { return m_allNodes; }
    bool containsNode(const TBNNode* node) const;
    // Appends a node of the section's graph that is not yet a member (nor the section itself); anything
    // else is ignored. A section decoded without a member list takes no members.
    void addProjectNode(const TBNNodePtr& node);
    // Removes a member; nothing for a node that is not one.
    void removeProjectNode(const TBNNodePtr& node);

    // The map scale while the section is shown as a graph of its own; not archived.
    double globalScaleFactor() const { return m_globalScaleFactor; }
    void setGlobalScaleFactor(double factor) { m_globalScaleFactor = factor; }

    QString userNote() const { return m_userNote; }
    void setUserNote(const QString& note) { m_userNote = note; }

    // The member that is the app's first screen (set by the connection rebuild), or none.
    TBNNodePtr firstLaunchNode() const override { return m_firstLaunchNode; }
    void setFirstLaunchNode(const TBNNodePtr& node) { m_firstLaunchNode = node; }

    // The preview of the section: that of its first multi-page member, rendered once and kept on that
    // screen until the map's connections are rebuilt; none without such a member.
    QImage renderThumbnailImage() const;

    // A deleted node leaves the members and the first-launch node.
    void clearReferencesToProjectNode(const TBNNode& node) override;
    QList<QVariantMap> referencesToProjectNode(const TBNNode& node) const override;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    ZWObjectPtr appPatchObject() const;
    void setAppPatchObject(const ZWObjectPtr& object);
    void decodeMembers(ZWCoder& coder, const QString& key);

    QBTAppPatch* m_appPatch = nullptr;
    QList<TBNNodePtr> m_allNodes;
    // An archive without a member list leaves the section unable to take members.
    bool m_hasMemberList = true;
    double m_globalScaleFactor = 0;
    QString m_userNote;
    TBNNodePtr m_firstLaunchNode;
};

using QBTProjectMapSectionPtr = std::shared_ptr<QBTProjectMapSection>;
