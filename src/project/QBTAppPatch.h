#pragma once

#include "QBTAppPatchRootNode.h"
#include "QBTAppFragmentsProvider.h"
#include "QBTAppPatchTraits.h"
#include "QBTAppRootSettings.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTFragmentNeighbours.h"
#include "QBTJSSceneObject.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTProjectNode.h"
#include "QBTSwitchNode.h"
#include "TBNMutablePatch.h"
#include "VivuDocumentServices.h"
#include "ZWJSSystemBridgeOwner.h"

#include <QHash>
#include <QSizeF>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QBTProjectMapSection;
class QBTStartScreenMaker;
class ZWJSBridge_AppPatch;
class ZWJSBridge_System;
class ZWJSContainer;
class ZWJSInterpreter;
struct ZWJSBridgeClass;
class ZWJSValue;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

// The project graph of one project document: every block of the project in order (root node, screens,
// data sheets and slots, switches, the help note, the localization sheet and the rest) and the typed
// connections the project map draws between them.
//
// Nodes hear of joining and leaving through the hooks of QBTAppPatchNodeHooks.h, sent only to nodes that
// answer them. Node names are made unique with validateNodeName; the graph itself does not enforce it.
// Every graph hosts one script sandbox (a ZWJSContainer) in which the project's plug-in instances run
// and the script console evaluates its lines: globals "project" (ZWJSBridge_AppPatch), "app" (an empty
// object), "sys" and "console" (one system object whose owner is the graph) and "JSON", all read-only
// to scripts, and the host classes of jsSandboxHostClasses(). A new graph builds it at creation, a
// decoded one at the first jsInterpreter(), rootJSObject() or executeScript(). Script errors, print
// output and alerts are reported by the graph; scripts read files only through QBTScriptFileAccess.
//
// Main thread only, except encodeWithCoder, which a background save may run, and the system object's
// print and alert calls, which are handed to the main thread.
class QBTAppPatch : public TBNMutablePatch,
                    public QBTAppPatchTraits,
                    public QBTAppRootSettingsProvider,
                    public QBTAppFragmentsProvider,
                    public ZWJSSystemBridgeOwner,
                    public QBTFragmentLinkDepthOrdering {
    ZW_OBJECT(QBTAppPatch, TBNMutablePatch)
public:
    // An empty graph (what decoding starts from).
    QBTAppPatch();
    // Lets go of the script objects and clears the sandbox, which is released a second later.
    ~QBTAppPatch() override;
    // The graph of a new project: "_help", "_root", "Start" (with "app launch" connected to it) and the
    // localization sheet, in that order; then the document is attached.
    static std::shared_ptr<QBTAppPatch> makeNewProjectGraph(VivuDocumentServices* document);
    static void defineProperties(ZWClassInfo& info);

    // The maker of new projects' start screens; none: new projects have no start screen.
    static void setStartScreenMaker(std::shared_ptr<QBTStartScreenMaker> maker);
    static std::shared_ptr<QBTStartScreenMaker> startScreenMaker();

    // The document that owns the graph (the scene-tag provider of its screens' containers); not owned.
    // Setting it tells every node that answers the join hook, in order.
    VivuDocumentServices* document() const override { return m_document; }
    void setDocument(VivuDocumentServices* document);

    // Appends the node, then sends it the join hook when it answers it. The name is not checked.
    void addNode(const TBNNodePtr& node) override;
    // The node's detach hook, then the reference-clearing hook to every other node while the node is
    // still listed, then the removal. A node that is not in the graph is ignored.
    void deleteNode(const TBNNodePtr& node) override;

    // `name` made unique among the node names without regard to case: a trailing " <digits>" is taken
    // off, and the bare name (suffix < 1) or "<name> <suffix>" is tried with growing suffixes. The name
    // of `excluding` (the node being renamed, when given) does not count as taken.
    QString validateNodeName(const QString& name, qint64 integerSuffix, const TBNNode* excluding = nullptr) const;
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

    // --- project map (QBTAppPatchMapConnections.cpp, QBTAppPatchMapLayout.cpp)
    // The map sections: those added with addSection, or after decoding the section nodes of the node
    // list in order. A section deleted with deleteNode stays listed until the graph is decoded again.
    QList<TBNNodePtr> sections() const { return m_sections; }
    // Adds the section to the nodes (unless it is one) and to the list (once).
    void addSection(const std::shared_ptr<QBTProjectMapSection>& section);
    // Deletes the section node and drops it from the list; its members stay in the graph.
    void removeSection(const std::shared_ptr<QBTProjectMapSection>& section);

    // How many go-to or nesting steps each block lies from a first screen (the root's "app launch"
    // block, then each satellite app's "first launch" block, all at 1). Only blocks reached have an
    // entry. A block keeps the depth of the first walk that reaches it; link sets are walked in
    // node-list order, nested blocks before linked ones.
    QHash<QString, qint64> fragmentLinkDepthsByNodeName() const;
    // The screens and switches, drawers first, then by depth, deepest first; unreached ones last. Blocks
    // that compare equal keep their node-list order.
    QList<TBNNodePtr> fragmentsSortedByLinkDepth() const override;
    // Replaces the inputs of every screen, switch and section by typed connections made from the blocks'
    // own links ("outgoing link", "nested", "data source"), empties the screens' back links and map
    // previews, and reconnects the root's "app launch" input (to the section that holds the first screen,
    // when one does). Links that would close a cycle are logged and left out. Other blocks' inputs are
    // left alone.
    virtual void recreateConnectionsForFragmentLinks();
    // Places the map's blocks in rows by link level: the root's group, then one group for each screen
    // that starts a chain of its own, side by side. Blocks of the given classes (exactly) keep their
    // places. Only centre points change.
    void cleanNodePositionsIgnoringClasses(const QList<const ZWClassInfo*>& ignoredClasses);

    void encodeWithCoder(ZWCoder& coder) const override;
    // Adds a help note and a localization sheet (at the front) to graphs without them.
    bool initWithCoder(ZWCoder& coder) override;

    // --- script sandbox
    // The host classes every project sandbox loads, in order.
    static QList<ZWJSBridgeClass> jsSandboxHostClasses();
    // The identifier scripts see as sys.hostID: the application's package identifier (set at start-up;
    // the application's name until then).
    static QString hostApplicationIdentifier();
    static void setHostApplicationIdentifier(const QString& identifier);

    // (Re)builds the sandbox; an existing one is cleared and released a second later.
    virtual void _recreateJSSandbox();
    std::shared_ptr<ZWJSContainer> jsSandbox() const { return m_jsSandbox; }
    // Both build the sandbox first when there is none.
    ZWJSInterpreter* jsInterpreter();
    ZWJSValuePtr rootJSObject();
    std::shared_ptr<ZWJSBridge_AppPatch> jsSingleton_project() const { return m_jsObjProject; }
    static QString jsSandboxConstructorScript() { return QStringLiteral(""); }

    // Evaluates a console line with the root object as `this`: the result, or none (an empty script
    // answers none without building a sandbox; an error is reported with kind 3).
    ZWJSValuePtr executeScript(const QString& script);
    // Calls the script function `methodName` of the scene object's script-side object with the
    // parameters. Answers whether it ran without error. An empty name answers false and leaves
    // `resultPtr` alone; otherwise `resultPtr` (when given) gets the call's result, none when nothing
    // was called or the call failed.
    bool runMethodNamed(const QString& methodName, ZWObject* sceneObject, const QVariantList& parameters,
                        ZWJSValuePtr* resultPtr = nullptr);
    // The same without a result, silent when the script has no such function.
    void runMethodIgnoringIfNotExists(const QString& methodName, ZWObject* sceneObject, const QVariantList& parameters);
    void willEnterJSMethodNamed(const QString& methodName, ZWObject* sceneObject);
    void didExitJSMethod();
    // Logs and posts a script error: kind 0 plain, 1 compile, 2 run (with the running scene object),
    // 3 console evaluation (without its line information).
    void logJSError(const ZWError& error, unsigned kind);

    // Told when a sandbox was built: the graph's own delegate, else the one for every graph. Not owned.
    void setJSCreationDelegate(QBTAppPatchJSCreationDelegate* delegate) { m_jsCreationDelegate = delegate; }
    static void setClassJSCreationDelegate(QBTAppPatchJSCreationDelegate* delegate);

    // The system object's owner: print posts a trace, alert asks the prompter, both on the main
    // thread (handed over without waiting from other threads); files are read as
    // QBTScriptFileAccess allows.
    void jsSystemCallPrintTraceString(ZWJSBridge_System* bridge, const QString& text) override;
    void jsSystemCallShowAlertWithString(ZWJSBridge_System* bridge, const QString& text) override;
    std::optional<QByteArray> jsSystemCallShouldLoadDataFromPath(ZWJSBridge_System* bridge, const QString& path,
                                                                 ZWError* error) override;

private:
    void fillNewProject(VivuDocumentServices* document);
    void releaseJSSandboxLater();
    void postJSTrace(const QString& text);
    void showJSAlert(const QString& text);
    void performOnMainThread(std::function<void(QBTAppPatch&)> work);
    bool runSceneMethod(const QString& methodName, ZWObject* sceneObject, const QVariantList& parameters,
                        ZWJSValuePtr* resultPtr, bool logsMissingFunction);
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

    std::shared_ptr<ZWJSContainer> m_jsSandbox;
    std::shared_ptr<ZWJSBridge_AppPatch> m_jsObjProject;
    std::shared_ptr<ZWJSBridge_System> m_jsObjSysBridge;
    ZWJSValuePtr m_jsObjApp;
    ZWObject* m_jsActiveSceneObj = nullptr;
    QString m_jsActiveFuncName;
    QBTAppPatchJSCreationDelegate* m_jsCreationDelegate = nullptr;
};

using QBTAppPatchPtr = std::shared_ptr<QBTAppPatch>;
