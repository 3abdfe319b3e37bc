/*
 * Implements the project graph: filling a new project with its first nodes, sending nodes their
 * join, detach and reference-clearing hooks, making node names unique, typed lookups in node-list
 * order, archiving, and the script sandbox with its bridges to the graph. Three process-wide
 * values sit behind function-local statics: the host identifier and creation delegate (under one
 * mutex), the localization sheet each graph found last (under its own mutex, keyed by graph
 * address), and the installed start screen maker. A new graph builds its sandbox before adding any
 * node; a decoded graph builds it only when jsInterpreter, rootJSObject or executeScript first
 * needs it. Script method calls are bracketed by willEnterJSMethodNamed and didExitJSMethod, so a
 * runtime error logged in between can name the running scene object.
 */
#include "QBTAppPatch.h"
#include "QBTProjectMapSection.h"

#include "QBTAppPatchScreen.h"
#include "QBTDataSlotDescriptor.h"
#include "QBTHelpBubbleNode.h"
#include "QBTScriptFileAccess.h"
#include "QBTStartScreenMaker.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "VivuDocumentServices.h"
#include "ZWCoder.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_AppPatch.h"
#include "ZWJSBridge_Color.h"
#include "ZWJSBridge_CurveList.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSBridge_JSON.h"
#include "ZWJSBridge_KMAccumulator.h"
#include "ZWJSBridge_KMShader.h"
#include "ZWJSBridge_KMSurface.h"
#include "ZWJSBridge_HttpClient.h"
#include "ZWJSBridge_KMTransform.h"
#include "ZWJSBridge_MutableByteBuffer.h"
#include "ZWJSBridge_System.h"
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSTrace.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTAppPatch, TBNMutablePatch)

namespace {
// rootNodePtr finds the root only by this name, so a root under any other name is not found.
const QString kRootNodeName = QStringLiteral("_root");
const QString kHelpNodeName = QStringLiteral("_help");
const QString kStartScreenName = QStringLiteral("Start");
// Map centre points of the nodes a new project starts with.
const QPointF kRootCenter(270, 530);
const QPointF kHelpCenter(110, 580);
const QPointF kStartScreenCenter(160, 290);
const QPointF kLocalizationSheetCenter(780, 580);

// Global names of the project and app objects; also checked by name after the sandbox is built.
const QString kProjectGlobal = QStringLiteral("project");
const QString kAppGlobal = QStringLiteral("app");
// How long a replaced or abandoned sandbox lives on after it was cleared (scripts still on the stack
// unwind against it).
constexpr double kSandboxReleaseDelay = 1.0;

// Shared by every graph; each read or write locks the mutex. The delegate is not owned.
struct ClassWideScriptSettings {
    QMutex mutex;
    QString hostIdentifier;
    QBTAppPatchJSCreationDelegate* creationDelegate = nullptr;
};

ClassWideScriptSettings& classWideScriptSettings()
{
    static ClassWideScriptSettings settings;
    return settings;
}

// The localization sheet each graph found last, by graph (elements ask for it on every change of the
// project; a background save may ask too, hence the lock). A graph's entry goes with the graph.
struct RememberedSheets {
    QMutex mutex;
    QHash<const QBTAppPatch*, std::weak_ptr<TBNNode>> sheets;
};

RememberedSheets& rememberedSheets()
{
    static RememberedSheets remembered;
    return remembered;
}

// Not locked: set by setStartScreenMaker and read by startScreenMaker.
std::shared_ptr<QBTStartScreenMaker>& installedStartScreenMaker()
{
    static std::shared_ptr<QBTStartScreenMaker> maker;
    return maker;
}

// The name without a trailing " <digits>" (an empty rest counts as digits), unless the space is the
// first character.
QString baseNodeName(const QString& name)
{
    // No space, or a space at index 0, leaves the name as it is. "Screen 2" gives "Screen",
    // "Screen " gives "Screen" (empty rest), "Screen 2a" and " 5" stay unchanged.
    const qsizetype space = name.lastIndexOf(u' ');
    if (space <= 0)
        return name;
    for (qsizetype i = space + 1; i < name.size(); ++i) {
        if (!name.at(i).isDigit())
            return name;
    }
    return name.left(space);
}
} // namespace

QBTAppPatch::QBTAppPatch() = default;

QBTAppPatch::~QBTAppPatch()
{
    {
        // The entry is keyed by this address; dropping it keeps a later graph at the same address
        // from starting with it.
        RememberedSheets& remembered = rememberedSheets();
        QMutexLocker lock(&remembered.mutex);
        remembered.sheets.remove(this);
    }
    // Sections keep their members; sections among each other's members would otherwise keep each other.
    for (const std::shared_ptr<QBTProjectMapSection>& section : nodesOfClass<QBTProjectMapSection>()) {
        section->setAllNodes({});
        section->setFirstLaunchNode(nullptr);
    }
    // The sandbox outlives the graph by a second and may still hold these objects, so they are cut
    // from the graph before being let go.
    if (m_jsObjProject)
        m_jsObjProject->detachFromAppPatch();
    if (m_jsObjSysBridge)
        m_jsObjSysBridge->setOwner(nullptr);
    m_jsObjProject.reset();
    m_jsObjApp.reset();
    m_jsObjSysBridge.reset();
    releaseJSSandboxLater();
}

void QBTAppPatch::defineProperties(ZWClassInfo& info)
{
    using T = QBTAppPatch;
    // Each property is archived under its "QBT::" key; "sections" has no setter and decodes
    // through decodeSections, which reads nothing.
    info.addProperty("customSizeProject", &T::isCustomSizeProject, &T::setCustomSizeProject)
        .archived("QBT::isCustomSizeProject");
    info.addProperty("appType", &T::appType, &T::setAppType).archived("QBT::appProjectType");
    info.addProperty("sections", &T::sections).archived("QBT::sections", nullptr, &T::decodeSections);
    info.addProperty("exporterCustomData", &T::exporterCustomData, &T::setExporterCustomData)
        .archived("QBT::exporterCustomData");
    info.addProperty("userCreatedReactProperties", &T::userCreatedReactProperties, &T::setUserCreatedReactProperties)
        .archived("QBT::userCreatedReactProperties");
}

void QBTAppPatch::setStartScreenMaker(std::shared_ptr<QBTStartScreenMaker> maker)
{
    installedStartScreenMaker() = std::move(maker);
}

std::shared_ptr<QBTStartScreenMaker> QBTAppPatch::startScreenMaker()
{
    return installedStartScreenMaker();
}

std::shared_ptr<QBTAppPatch> QBTAppPatch::makeNewProjectGraph(VivuDocumentServices* document)
{
    auto graph = std::make_shared<QBTAppPatch>();
    graph->fillNewProject(document);
    return graph;
}

void QBTAppPatch::fillNewProject(VivuDocumentServices* document)
{
    // The sandbox is built before any node is added, so it already exists when the nodes below
    // join.
    setName(QStringLiteral("Document's app patch"));
    _recreateJSSandbox();

    auto root = QBTAppPatchRootNode::createWithName(kRootNodeName);
    root->setCenterPoint(kRootCenter);
    addNode(root);

    // The help note goes to index 0, so the final order is "_help", "_root", "Start", localization
    // sheet.
    insertHelpNote();
    // A new project has no user node.

    if (const std::shared_ptr<QBTStartScreenMaker> maker = startScreenMaker()) {
        if (const QBTProjectNodePtr start = maker->makeStartScreen(kStartScreenName)) {
            // Clip containers are made before the screen joins; its background shape and clips are
            // applied after it is in the graph.
            maker->makeDefaultClipContainers(*start);
            start->setCenterPoint(kStartScreenCenter);
            addNode(start);
            maker->makeBackgroundShapeWithDefaultColor(*start);
            maker->applyClipsToPatch(*start);
            // Connects the root's prime input to the start screen's prime output, only when the
            // root has such an input.
            if (root->primeInput())
                root->primeInput()->connectToOutput(start->primeOutput());
        }
    } else {
        ZWLog(QStringLiteral("** %s: no start screen maker installed; the new project has no start screen"),
              ZW_METHOD_NAME);
    }

    auto sheet = std::make_shared<QBTLocalizationSheetNode>();
    sheet->setCenterPoint(kLocalizationSheetCenter);
    addNode(sheet);

    // Nodes added above already got the join hook from addNode; setDocument sends it to each of
    // them once more, now with the document set.
    setDocument(document);
}

void QBTAppPatch::insertHelpNote()
{
    auto help = std::make_shared<QBTHelpBubbleNode>(kHelpNodeName);
    help->setCenterPoint(kHelpCenter);
    addNode(help);
    moveNodeToIndex(help, 0);
}

void QBTAppPatch::setDocument(VivuDocumentServices* document)
{
    m_document = document;
    // Every listed node that answers the join hook hears it, in node-list order.
    for (const TBNNodePtr& node : nodeEnumerator()) {
        if (auto* joining = dynamic_cast<QBTAppPatchJoining*>(node.get()))
            joining->didJoinAppPatch();
    }
}

void QBTAppPatch::addNode(const TBNNodePtr& node)
{
    TBNMutablePatch::addNode(node);
    // The base class may not have listed the node (null or refused), so the hook goes only to a
    // node that is now in the graph.
    if (!node || !containsNode(node.get()))
        return;
    if (auto* joining = dynamic_cast<QBTAppPatchJoining*>(node.get()))
        joining->didJoinAppPatch();
}

void QBTAppPatch::deleteNode(const TBNNodePtr& node)
{
    if (!node || !containsNode(node.get()))
        return;
    const TBNNodePtr leaving = node; // the caller's pointer may be the list's own entry
    // Detach hook first, while the node and its connections are still in place.
    if (auto* detaching = dynamic_cast<QBTAppPatchDetaching*>(leaving.get()))
        detaching->willDetachFromAppPatch();
    // Every other node drops its references to the leaving one before it is removed; the leaving
    // node itself is skipped.
    for (const TBNNodePtr& other : nodeEnumerator()) {
        if (other == leaving)
            continue;
        if (auto* clearing = dynamic_cast<QBTProjectNodeReferenceClearing*>(other.get()))
            clearing->clearReferencesToProjectNode(*leaving);
    }
    // The document must not go on editing a screen that left its graph.
    if (auto* document = dynamic_cast<QBTDocument*>(m_document); document && static_cast<TBNNode*>(document->fragmentInEditing()) == leaving.get())
        document->setFragmentInEditing(nullptr);
    // Removal comes last, after every hook has run.
    TBNMutablePatch::deleteNode(leaving);
}

QString QBTAppPatch::validateNodeName(const QString& name, qint64 integerSuffix, const TBNNode* excluding) const
{
    // Names are compared case-folded; the excluded node's own name does not count as taken.
    QSet<QString> taken;
    for (const TBNNodePtr& node : allNodes()) {
        if (node.get() != excluding)
            taken.insert(node->name().toCaseFolded());
    }

    QString proposed = name;
    qint64 suffix = integerSuffix;
    // Every round either answers or raises the suffix, so at most one round per node name plus two.
    for (;;) {
        const QString base = baseNodeName(proposed);
        // Example with "screen" and "screen 2" taken: ("Screen 2", 0) tries "Screen", then "Screen
        // 2", then returns "Screen 3". ("Screen", 5) tries "Screen 5" first.
        const QString candidate = suffix < 1 ? base : ZWFormat(QStringLiteral("%@ %ld"), base, suffix);
        if (!taken.contains(candidate.toCaseFolded()))
            return candidate;
        proposed = base;
        suffix = suffix < 1 ? 2 : suffix + 1;
    }
}

QBTAppPatchRootNode* QBTAppPatch::rootNode() const
{
    return rootNodePtr().get();
}

std::shared_ptr<QBTAppPatchRootNode> QBTAppPatch::rootNodePtr() const
{
    // A node named "_root" that is not a QBTAppPatchRootNode answers null.
    return std::dynamic_pointer_cast<QBTAppPatchRootNode>(nodeNamed(kRootNodeName));
}

QList<TBNNodePtr> QBTAppPatch::fragments() const
{
    QList<TBNNodePtr> found;
    for (const TBNNodePtr& node : allNodes()) {
        // Screens are found by type, not by name, in node-list order.
        if (dynamic_cast<const QBTAppPatchScreen*>(node.get()))
            found.append(node);
    }
    return found;
}

QList<QBTDataSheetNodePtr> QBTAppPatch::dataSheets() const
{
    // Includes nodes of subclasses, in node-list order.
    return nodesOfClass<QBTDataSheetNode>();
}

QList<QBTDataSlotNodePtr> QBTAppPatch::dataSlots() const
{
    return nodesOfClass<QBTDataSlotNode>();
}

QList<QBTSwitchNodePtr> QBTAppPatch::switches() const
{
    return nodesOfClass<QBTSwitchNode>();
}

QBTLocalizationSheetNode* QBTAppPatch::localizationSheet() const
{
    RememberedSheets& remembered = rememberedSheets();
    QMutexLocker lock(&remembered.mutex);
    // The sheet found last stays the answer while it is in this graph (no search of the nodes on every
    // change of the project); one that left it, or none found, means a search.
    if (const std::shared_ptr<TBNNode> known = remembered.sheets.value(this).lock(); known && known->owner() == this)
        return static_cast<QBTLocalizationSheetNode*>(known.get());
    for (const TBNNodePtr& node : allNodes()) {
        if (auto* localization = dynamic_cast<QBTLocalizationSheetNode*>(node.get())) {
            // The first sheet in node-list order becomes the remembered one.
            remembered.sheets.insert(this, node);
            return localization;
        }
    }
    // No sheet in the graph: the entry is dropped, so the next call searches again.
    remembered.sheets.remove(this);
    return nullptr;
}

QList<std::shared_ptr<QBTDataSlotDescriptor>> QBTAppPatch::dataSlotDescriptors() const
{
    QList<std::shared_ptr<QBTDataSlotDescriptor>> descriptors;
    // Reserves for about two descriptors per node.
    descriptors.reserve(allNodes().size() * 2);
    for (const QBTProjectNodePtr& node : nodesOfClass<QBTProjectNode>())
        descriptors.append(node->dataSlotDescriptors());
    return descriptors;
}

QSizeF QBTAppPatch::customCanvasSize() const
{
    for (const TBNNodePtr& node : fragments()) {
        // The cast cannot fail here, since fragments() lists only QBTAppPatchScreen nodes.
        const auto* screen = dynamic_cast<const QBTAppPatchScreen*>(node.get());
        if (!screen->supportsLandscapeLayouts() && !screen->supportsPortraitLayouts())
            return screen->customCanvasSize();
    }
    return QSizeF(0, 0);
}

std::shared_ptr<QBTAppRootSettings> QBTAppPatch::appRootSettings() const
{
    // The root node converted to its settings interface; null when there is no root.
    return rootNodePtr();
}

void QBTAppPatch::setCustomDataForExporterName(const QVariant& data, const QString& exporterName)
{
    // An empty but non-null exporter name is accepted; a null one, or an invalid or null value,
    // changes nothing.
    if (!data.isValid() || ZWIsNullValue(data) || exporterName.isNull())
        return;
    m_exporterCustomData.insert(exporterName, data);
}

QVariant QBTAppPatch::customDataForExporterName(const QString& exporterName) const
{
    if (exporterName.isNull())
        return {};
    return m_exporterCustomData.value(exporterName);
}

void QBTAppPatch::decodeSections(ZWCoder&, const QString&)
{
    // The archived list is not read: the sections are the section nodes of the node list.
}

void QBTAppPatch::encodeWithCoder(ZWCoder& coder) const
{
    // Superclass data first, then this class's properties, the same order initWithCoder reads
    // them.
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTAppPatch::initWithCoder(ZWCoder& coder)
{
    // On a failed decode nothing below runs, so no help note, section list or sheet is repaired.
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    if (nodesOfClass<QBTHelpBubbleNode>().isEmpty())
        insertHelpNote();
    // The section list is rebuilt from the decoded section nodes, each told its graph.
    m_sections.clear();
    for (const std::shared_ptr<QBTProjectMapSection>& section : nodesOfClass<QBTProjectMapSection>()) {
        section->setAppPatch(this);
        m_sections.append(section);
    }
    // Connections are rebuilt from the blocks' links once the sections are listed.
    recreateConnectionsForFragmentLinks();
    if (!localizationSheet()) {
        auto sheet = std::make_shared<QBTLocalizationSheetNode>();
        sheet->setCenterPoint(kLocalizationSheetCenter);
        addNode(sheet);
        // Moved to index 0 after the help note was placed there, so the sheet ends up in front of
        // it.
        moveNodeToIndex(sheet, 0);
    }
    return true;
}

// --- script sandbox

QList<ZWJSBridgeClass> QBTAppPatch::jsSandboxHostClasses()
{
    // Loaded into each new sandbox in this order.
    return {
        ZWJSBridgeClass::of<ZWJSBridge_Color>(),
        ZWJSBridgeClass::of<ZWJSBridge_MutableByteBuffer>(),
        ZWJSBridgeClass::of<ZWJSBridge_Image>(),
        ZWJSBridgeClass::of<ZWJSBridge_2DCanvas>(),
        ZWJSBridgeClass::of<ZWJSBridge_CurveList>(),
        ZWJSBridgeClass::of<ZWJSBridge_KMTransform>(),
        ZWJSBridgeClass::of<ZWJSBridge_KMShader>(),
        ZWJSBridgeClass::of<ZWJSBridge_KMAccumulator>(),
        ZWJSBridgeClass::of<ZWJSBridge_KMSurface>(),
        ZWJSBridgeClass::of<ZWJSBridge_HttpClient>(),
    };
}

QString QBTAppPatch::hostApplicationIdentifier()
{
    ClassWideScriptSettings& settings = classWideScriptSettings();
    QMutexLocker lock(&settings.mutex);
    // An empty identifier falls back to the application's name.
    return settings.hostIdentifier.isEmpty() ? QCoreApplication::applicationName() : settings.hostIdentifier;
}

void QBTAppPatch::setHostApplicationIdentifier(const QString& identifier)
{
    ClassWideScriptSettings& settings = classWideScriptSettings();
    QMutexLocker lock(&settings.mutex);
    settings.hostIdentifier = identifier;
}

void QBTAppPatch::setClassJSCreationDelegate(QBTAppPatchJSCreationDelegate* delegate)
{
    ClassWideScriptSettings& settings = classWideScriptSettings();
    QMutexLocker lock(&settings.mutex);
    settings.creationDelegate = delegate;
}

void QBTAppPatch::releaseJSSandboxLater()
{
    if (!m_jsSandbox)
        return;
    // Cleared now; the container is moved into the delayed call, which keeps it for
    // kSandboxReleaseDelay seconds while scripts still on the stack unwind.
    m_jsSandbox->clearAllState();
    ZWMainQueue::after(kSandboxReleaseDelay, std::move(m_jsSandbox), [](ZWJSContainer&) {});
    m_jsSandbox.reset();
}

void QBTAppPatch::_recreateJSSandbox()
{
    // The old script objects are cut from the graph before the old sandbox is released, as in the
    // destructor.
    if (m_jsObjSysBridge)
        m_jsObjSysBridge->setOwner(nullptr);
    if (m_jsObjProject)
        m_jsObjProject->detachFromAppPatch();
    m_jsObjProject.reset();
    m_jsObjSysBridge.reset();
    m_jsObjApp.reset();
    releaseJSSandboxLater();

    // The container takes the graph's name; fillNewProject sets that name just before.
    m_jsSandbox = std::make_shared<ZWJSContainer>(name());
    ZWJSInterpreter* interpreter = m_jsSandbox->interpreter();
    // Host classes are loaded before the constructor script runs.
    for (const ZWJSBridgeClass& hostClass : jsSandboxHostClasses())
        m_jsSandbox->loadBridgeClass(hostClass);
    m_jsSandbox->setConstructorScript(jsSandboxConstructorScript());
    m_jsSandbox->construct();

    // The JSON object gets no owner.
    interpreter->setGlobalVariable(ZWVariant(std::make_shared<ZWJSBridge_JSON>(interpreter->context(), nullptr)),
                                   QStringLiteral("JSON"), ZWJSPropertyReadOnly);
    // The host ID is set class-wide, so the graph built last sets it for every system object.
    ZWJSBridge_System::setHostID(hostApplicationIdentifier());
    m_jsObjSysBridge = std::make_shared<ZWJSBridge_System>(interpreter->context(), this);
    // One system object serves as both "sys" and "console", and its owner is this graph.
    interpreter->setGlobalVariable(ZWVariant(m_jsObjSysBridge), QStringLiteral("sys"), ZWJSPropertyReadOnly);
    interpreter->setGlobalVariable(ZWVariant(m_jsObjSysBridge), QStringLiteral("console"), ZWJSPropertyReadOnly);
    m_jsObjProject = ZWJSBridge_AppPatch::createWithAppPatch(this);
    interpreter->setGlobalVariable(ZWVariant(m_jsObjProject), kProjectGlobal, ZWJSPropertyReadOnly);
    m_jsObjApp = interpreter->emptyProtectedJSObject();
    interpreter->setGlobalVariable(ZWVariant(m_jsObjApp), kAppGlobal, ZWJSPropertyReadOnly);

    // Without them no plug-in can run: a fault of the program, not of a project.
    for (const auto& [global, missing] : {std::pair{kProjectGlobal, QStringLiteral("project JS object is missing")},
                                          std::pair{kAppGlobal, QStringLiteral("app JS object is missing")}}) {
        const ZWJSValuePtr value = interpreter->globalValue(global);
        if (!value || value->isUndefined()) {
            ZWLog(QStringLiteral("*** %s: %@"), ZW_METHOD_NAME, missing);
            // Stops only builds with assertions; other builds just log.
            Q_ASSERT_X(false, "QBTAppPatch::_recreateJSSandbox", qPrintable(missing));
        }
    }

    // The graph's own delegate wins; the class-wide one is read under the lock. Either is told
    // only after every global is set.
    QBTAppPatchJSCreationDelegate* delegate = m_jsCreationDelegate;
    if (!delegate) {
        ClassWideScriptSettings& settings = classWideScriptSettings();
        QMutexLocker lock(&settings.mutex);
        delegate = settings.creationDelegate;
    }
    if (delegate)
        delegate->patchDidCreateJSInterpreter(this);
}

ZWJSInterpreter* QBTAppPatch::jsInterpreter()
{
    if (!m_jsSandbox)
        _recreateJSSandbox();
    // Null when there is still no sandbox after the build.
    return m_jsSandbox ? m_jsSandbox->interpreter() : nullptr;
}

ZWJSValuePtr QBTAppPatch::rootJSObject()
{
    if (!m_jsSandbox)
        _recreateJSSandbox();
    return m_jsSandbox ? m_jsSandbox->jsConstructedThis() : nullptr;
}

ZWJSValuePtr QBTAppPatch::executeScript(const QString& script)
{
    // An empty script returns before any sandbox is built.
    if (script.isEmpty())
        return nullptr;
    const ZWJSValuePtr root = rootJSObject();
    if (!root)
        return nullptr;
    ZWError error;
    ZWJSValuePtr result = m_jsSandbox->interpreter()->evaluateScript(script, ZWVariant(root), &error);
    // Reported as kind 3, which strips the line information from the message.
    if (!result)
        logJSError(error, 3);
    return result;
}

bool QBTAppPatch::runMethodNamed(const QString& methodName, ZWObject* sceneObject, const QVariantList& parameters,
                                 ZWJSValuePtr* resultPtr)
{
    // Logs when the function is missing; runMethodIgnoringIfNotExists passes false and stays
    // silent.
    return runSceneMethod(methodName, sceneObject, parameters, resultPtr, true);
}

void QBTAppPatch::runMethodIgnoringIfNotExists(const QString& methodName, ZWObject* sceneObject,
                                               const QVariantList& parameters)
{
    runSceneMethod(methodName, sceneObject, parameters, nullptr, false);
}

bool QBTAppPatch::runSceneMethod(const QString& methodName, ZWObject* sceneObject, const QVariantList& parameters,
                                 ZWJSValuePtr* resultPtr, bool logsMissingFunction)
{
    // Returns before resultPtr is touched.
    if (methodName.isEmpty())
        return false;
    ZWJSValuePtr result;
    bool ran = false;
    // A scene object that is not a QBTJSSceneObject has no proxy, so nothing is called.
    auto* scene = dynamic_cast<QBTJSSceneObject*>(sceneObject);
    const ZWJSValuePtr proxy = scene ? scene->jsBridgeInAppPatchContext() : nullptr;
    const ZWJSValuePtr function = proxy ? proxy->propertyForKey(methodName) : nullptr;
    if (!proxy) {
        // Logged whatever logsMissingFunction says.
        ZWLog(QStringLiteral("** can't run JS method '%@' on %@, no proxy"), methodName, sceneObject);
    } else if (!function || !function->isFunction()) {
        if (logsMissingFunction)
            ZWLog(QStringLiteral("** can't run JS method '%@' on %@, no such function (%@)"), methodName, sceneObject,
                  function);
    } else {
        // Marks the running scene object so logJSError (kind 2) can name it; cleared again after
        // the call, failed or not.
        willEnterJSMethodNamed(methodName, sceneObject);
        ZWError error;
        result = function->callWithThis(ZWVariant(proxy), parameters, &error);
        // A null result counts as a failed call.
        if (result)
            ran = true;
        else
            logJSError(error, 2);
        didExitJSMethod();
    }
    // Written even when null, so a missing or failed call clears the caller's result.
    if (resultPtr)
        *resultPtr = result;
    return ran;
}

void QBTAppPatch::willEnterJSMethodNamed(const QString& methodName, ZWObject* sceneObject)
{
    m_jsActiveSceneObj = sceneObject;
    m_jsActiveFuncName = methodName;
}

void QBTAppPatch::didExitJSMethod()
{
    m_jsActiveSceneObj = nullptr;
    m_jsActiveFuncName.clear();
}

void QBTAppPatch::logJSError(const ZWError& error, unsigned kind)
{
    QString text;
    switch (kind) {
    case 0:
        text = error.description;
        break;
    case 1:
        text = ZWFormat(QStringLiteral("Compile error:  %@"), error.description);
        break;
    case 2: {
        QString description = error.description;
        if (m_jsActiveSceneObj) {
            const auto* scene = dynamic_cast<const QBTJSSceneObject*>(m_jsActiveSceneObj);
            const QString name = scene ? scene->jsSceneObjectName() : QString();
            // The scene object's script name when it has one, else the object itself.
            description += name.isEmpty() ? ZWFormat(QStringLiteral(" (in object '%@')"), m_jsActiveSceneObj)
                                          : ZWFormat(QStringLiteral(" (in object '%@')"), name);
        }
        text = ZWFormat(QStringLiteral("Runtime error:  %@"), description);
        break;
    }
    case 3: {
        static const QRegularExpression lineInfo(QStringLiteral("\\(on line"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const qsizetype cut = error.description.indexOf(lineInfo);
        text = cut < 0 ? error.description : error.description.left(cut);
        break;
    }
    // An unknown kind logs and posts an empty text.
    default:
        break;
    }
    ZWLog(QStringLiteral("JavaScript error / %@"), text);
    // Posted with the error flag set, the text and the error itself.
    ZWNotificationCenter::defaultCenter().post(kZWPatchJSTraceNotification, this,
                                               {{kZWPatchTraceIsErrorKey, true},
                                                {kZWPatchTraceStringKey, text},
                                                {QStringLiteral("error"), QVariant::fromValue(error)}});
}

void QBTAppPatch::postJSTrace(const QString& text)
{
    // A plain trace, without the error flag.
    ZWNotificationCenter::defaultCenter().post(kZWPatchJSTraceNotification, this, {{kZWPatchTraceStringKey, text}});
}

void QBTAppPatch::showJSAlert(const QString& text)
{
    // Null text is shown as "(Null)"; empty text is shown as it is.
    ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("Script says:"),
                                    text.isNull() ? QStringLiteral("(Null)") : text, {QStringLiteral("OK")});
}

void QBTAppPatch::performOnMainThread(std::function<void(QBTAppPatch&)> work)
{
    // On the main thread the work runs at once, before this returns.
    if (ZWMainQueue::isMainThread()) {
        work(*this);
        return;
    }
    // Handed over without waiting. A graph that is not held by a shared pointer cannot be followed
    // across threads: the work is then dropped.
    ZWMainQueue::async([graph = weak_from_this(), work = std::move(work)] {
        // Dropped when the graph was destroyed before the queued call ran; weak_from_this gives
        // the base type, hence the cast.
        if (const auto self = std::dynamic_pointer_cast<QBTAppPatch>(graph.lock()))
            work(*self);
    });
}

void QBTAppPatch::jsSystemCallPrintTraceString(ZWJSBridge_System*, const QString& text)
{
    // Null text becomes an empty string, copied into the closure.
    const QString copy = text.isNull() ? QStringLiteral("") : text;
    performOnMainThread([copy](QBTAppPatch& graph) { graph.postJSTrace(copy); });
}

void QBTAppPatch::jsSystemCallShowAlertWithString(ZWJSBridge_System*, const QString& text)
{
    performOnMainThread([text](QBTAppPatch& graph) { graph.showJSAlert(text); });
}

std::optional<QByteArray> QBTAppPatch::jsSystemCallShouldLoadDataFromPath(ZWJSBridge_System*, const QString& path,
                                                                          ZWError* error)
{
    // The package path, then the plug-in folders, only when the document provides them; otherwise
    // the list passed on is empty.
    QStringList projectFolders;
    if (const auto* sources = dynamic_cast<const QBTScriptFileSources*>(m_document)) {
        projectFolders << sources->scriptProjectPackagePath();
        projectFolders << sources->scriptProjectPluginFolders();
    }
    return QBTScriptFileAccess::readFile(path, projectFolders, error);
}
