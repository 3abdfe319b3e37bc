#include "QBTAppPatch.h"

#include "QBTAppPatchScreen.h"
#include "QBTDataSlotDescriptor.h"
#include "QBTHelpBubbleNode.h"
#include "QBTStartScreenMaker.h"
#include "VivuDocumentServices.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QSet>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTAppPatch, TBNMutablePatch)

namespace {
const QString kRootNodeName = QStringLiteral("_root");
const QString kHelpNodeName = QStringLiteral("_help");
const QString kStartScreenName = QStringLiteral("Start");
const QPointF kRootCenter(270, 530);
const QPointF kHelpCenter(110, 580);
const QPointF kStartScreenCenter(160, 290);
const QPointF kLocalizationSheetCenter(780, 580);

std::shared_ptr<QBTStartScreenMaker>& installedStartScreenMaker()
{
    static std::shared_ptr<QBTStartScreenMaker> maker;
    return maker;
}

// The name without a trailing " <digits>" (an empty rest counts as digits), unless the space is the
// first character.
QString baseNodeName(const QString& name)
{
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

void QBTAppPatch::defineProperties(ZWClassInfo& info)
{
    using T = QBTAppPatch;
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
    setName(QStringLiteral("Document's app patch"));
    _recreateJSSandbox();

    auto root = QBTAppPatchRootNode::createWithName(kRootNodeName);
    root->setCenterPoint(kRootCenter);
    addNode(root);

    insertHelpNote();
    // A new project has no user node.

    if (const std::shared_ptr<QBTStartScreenMaker> maker = startScreenMaker()) {
        if (const QBTProjectNodePtr start = maker->makeStartScreen(kStartScreenName)) {
            maker->makeDefaultClipContainers(*start);
            start->setCenterPoint(kStartScreenCenter);
            addNode(start);
            maker->makeBackgroundShapeWithDefaultColor(*start);
            maker->applyClipsToPatch(*start);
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
    for (const TBNNodePtr& node : nodeEnumerator()) {
        if (auto* joining = dynamic_cast<QBTAppPatchJoining*>(node.get()))
            joining->didJoinAppPatch();
    }
}

void QBTAppPatch::addNode(const TBNNodePtr& node)
{
    TBNMutablePatch::addNode(node);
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
    if (auto* detaching = dynamic_cast<QBTAppPatchDetaching*>(leaving.get()))
        detaching->willDetachFromAppPatch();
    for (const TBNNodePtr& other : nodeEnumerator()) {
        if (other == leaving)
            continue;
        if (auto* clearing = dynamic_cast<QBTProjectNodeReferenceClearing*>(other.get()))
            clearing->clearReferencesToProjectNode(*leaving);
    }
    TBNMutablePatch::deleteNode(leaving);
}

QString QBTAppPatch::validateNodeName(const QString& name, qint64 integerSuffix) const
{
    QSet<QString> taken;
    for (const TBNNodePtr& node : allNodes())
        taken.insert(node->name().toCaseFolded());

    QString proposed = name;
    qint64 suffix = integerSuffix;
    // Every round either answers or raises the suffix, so at most one round per node name plus two.
    for (;;) {
        const QString base = baseNodeName(proposed);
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
    return std::dynamic_pointer_cast<QBTAppPatchRootNode>(nodeNamed(kRootNodeName));
}

QList<TBNNodePtr> QBTAppPatch::fragments() const
{
    QList<TBNNodePtr> found;
    for (const TBNNodePtr& node : allNodes()) {
        if (dynamic_cast<const QBTAppPatchScreen*>(node.get()))
            found.append(node);
    }
    return found;
}

QList<QBTDataSheetNodePtr> QBTAppPatch::dataSheets() const
{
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
    for (const QBTDataSheetNodePtr& sheet : dataSheets()) {
        if (auto* localization = dynamic_cast<QBTLocalizationSheetNode*>(sheet.get()))
            return localization;
    }
    return nullptr;
}

QList<std::shared_ptr<QBTDataSlotDescriptor>> QBTAppPatch::dataSlotDescriptors() const
{
    QList<std::shared_ptr<QBTDataSlotDescriptor>> descriptors;
    descriptors.reserve(allNodes().size() * 2);
    for (const QBTProjectNodePtr& node : nodesOfClass<QBTProjectNode>())
        descriptors.append(node->dataSlotDescriptors());
    return descriptors;
}

QSizeF QBTAppPatch::customCanvasSize() const
{
    for (const TBNNodePtr& node : fragments()) {
        const auto* screen = dynamic_cast<const QBTAppPatchScreen*>(node.get());
        if (!screen->supportsLandscapeLayouts() && !screen->supportsPortraitLayouts())
            return screen->customCanvasSize();
    }
    return QSizeF(0, 0);
}

std::shared_ptr<QBTAppRootSettings> QBTAppPatch::appRootSettings() const
{
    return rootNodePtr();
}

void QBTAppPatch::setCustomDataForExporterName(const QVariant& data, const QString& exporterName)
{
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
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTAppPatch::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    if (nodesOfClass<QBTHelpBubbleNode>().isEmpty())
        insertHelpNote();
    recreateConnectionsForFragmentLinks();
    if (!localizationSheet()) {
        auto sheet = std::make_shared<QBTLocalizationSheetNode>();
        sheet->setCenterPoint(kLocalizationSheetCenter);
        addNode(sheet);
        moveNodeToIndex(sheet, 0);
    }
    return true;
}
