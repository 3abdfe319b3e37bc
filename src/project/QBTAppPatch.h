#pragma once

#include "QBTAppPatchRootNode.h"
#include "QBTAppFragmentsProvider.h"
#include "QBTAppPatchTraits.h"
#include "QBTAppRootSettings.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTProjectNode.h"
#include "QBTSwitchNode.h"
#include "TBNMutablePatch.h"

#include <QSizeF>
#include <QStringList>
#include <QVariantMap>

class QBTStartScreenMaker;
class VivuDocumentServices;

// The project graph of one project document: every block of the project in order (root node, screens,
// data sheets and slots, switches, the help note, the localization sheet and the rest) and the typed
// connections the project map draws between them.
//
// Nodes hear of joining and leaving through the hooks of QBTAppPatchNodeHooks.h, sent only to nodes that
// answer them. Node names are made unique with validateNodeName; the graph itself does not enforce it.
// Main thread only, except encodeWithCoder, which a background save may run.
class QBTAppPatch : public TBNMutablePatch,
                    public QBTAppPatchTraits,
                    public QBTAppRootSettingsProvider,
                    public QBTAppFragmentsProvider {
    ZW_OBJECT(QBTAppPatch, TBNMutablePatch)
public:
    // An empty graph (what decoding starts from).
    QBTAppPatch();
    // The graph of a new project: "_help", "_root", "Start" (with "app launch" connected to it) and the
    // localization sheet, in that order; then the document is attached.
    static std::shared_ptr<QBTAppPatch> makeNewProjectGraph(VivuDocumentServices* document);
    static void defineProperties(ZWClassInfo& info);

    // The maker of new projects' start screens; none: new projects have no start screen.
    static void setStartScreenMaker(std::shared_ptr<QBTStartScreenMaker> maker);
    static std::shared_ptr<QBTStartScreenMaker> startScreenMaker();

    // The document that owns the graph; not owned. Setting it tells every node that answers the join
    // hook, in order.
    VivuDocumentServices* document() const { return m_document; }
    void setDocument(VivuDocumentServices* document);

    // Appends the node, then sends it the join hook when it answers it. The name is not checked.
    void addNode(const TBNNodePtr& node) override;
    // The node's detach hook, then the reference-clearing hook to every other node while the node is
    // still listed, then the removal. A node that is not in the graph is ignored.
    void deleteNode(const TBNNodePtr& node) override;

    // `name` made unique among the node names without regard to case: a trailing " <digits>" is taken
    // off, and the bare name (suffix < 1) or "<name> <suffix>" is tried with growing suffixes.
    QString validateNodeName(const QString& name, qint64 integerSuffix) const;
    QString formatDataSlotName(const QString& name) const { return name; }

    // --- lookups, in node-list order
    QBTAppPatchRootNode* rootNode() const override;
    std::shared_ptr<QBTAppPatchRootNode> rootNodePtr() const;
    // The nodes that are screens (QBTAppPatchScreen).
    QList<TBNNodePtr> fragments() const override;
    QList<QBTDataSheetNodePtr> dataSheets() const;
    QList<QBTDataSlotNodePtr> dataSlots() const;
    QList<QBTSwitchNodePtr> switches() const;
    QBTLocalizationSheetNode* localizationSheet() const override;
    QList<std::shared_ptr<QBTDataSlotDescriptor>> dataSlotDescriptors() const;
    // The custom canvas size of the first screen laid out in neither orientation; zero when none is.
    QSizeF customCanvasSize() const;

    std::shared_ptr<QBTAppRootSettings> appRootSettings() const override;

    // --- project settings and exporter data
    quint64 appType() const { return m_appType; }
    void setAppType(quint64 type) { m_appType = type; }
    bool isCustomSizeProject() const { return m_customSizeProject; }
    void setCustomSizeProject(bool custom) { m_customSizeProject = custom; }
    // None for either argument changes nothing.
    void setCustomDataForExporterName(const QVariant& data, const QString& exporterName);
    QVariant customDataForExporterName(const QString& exporterName) const;
    QVariantMap exporterCustomData() const { return m_exporterCustomData; }
    void setExporterCustomData(const QVariantMap& data) { m_exporterCustomData = data; }
    QStringList userCreatedReactProperties() const { return m_userCreatedReactProperties; }
    void setUserCreatedReactProperties(const QStringList& names) { m_userCreatedReactProperties = names; }
    void createReactPropertyWithName(const QString& name) { m_userCreatedReactProperties.append(name); }

    // The map sections in node-list order; kept by the map sections, empty until then.
    QList<TBNNodePtr> sections() const { return m_sections; }

    // --- filled by the map connections and the script sandbox
    // Rebuilds the map's connections from the blocks' own links.
    virtual void recreateConnectionsForFragmentLinks() {}

    void encodeWithCoder(ZWCoder& coder) const override;
    // Adds a help note and a localization sheet (at the front) to graphs without them.
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // Makes the project's script sandbox.
    virtual void _recreateJSSandbox() {}

private:
    void fillNewProject(VivuDocumentServices* document);
    void insertHelpNote();
    void decodeSections(ZWCoder& coder, const QString& key);

    template <class T> QList<std::shared_ptr<T>> nodesOfClass() const
    {
        QList<std::shared_ptr<T>> found;
        for (const TBNNodePtr& node : allNodes()) {
            if (auto typed = std::dynamic_pointer_cast<T>(node))
                found.append(typed);
        }
        return found;
    }

    VivuDocumentServices* m_document = nullptr;
    QVariantMap m_exporterCustomData;
    QStringList m_userCreatedReactProperties;
    bool m_customSizeProject = false;
    quint64 m_appType = 0;
    QList<TBNNodePtr> m_sections;
};

using QBTAppPatchPtr = std::shared_ptr<QBTAppPatch>;
