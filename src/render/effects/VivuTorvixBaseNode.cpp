#include "VivuTorvixBaseNode.h"

#include "GlyvexKMMultipassRender.h"
#include "GlyvexTree.h"
#include "VivuPatch.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QFile>
#include <QHash>

ZW_DEFINE_CLASS(VivuTorvixBaseNode, VivuNode)

namespace {
const QString kRenderTreeKey = QStringLiteral("Vivu::torvixRenderTree");
const QString kForegroundPassthruKey = QStringLiteral("Vivu::isCompFgPassthru");
} // namespace

QString VivuNodePropertyNameForTorvixParam(const QString& parameterName)
{
    QString name = parameterName.toLower();
    name.remove(QLatin1Char(' '));
    return name;
}

VivuTorvixTiledRendererDelegate::~VivuTorvixTiledRendererDelegate() = default;

VivuTorvixBaseNode::VivuTorvixBaseNode(const QString& name) : VivuNode(name) {}

VivuTorvixBaseNode::~VivuTorvixBaseNode() = default;

VivuEffectTreePtr VivuTorvixBaseNode::sharedTemplateTree(const QString& resourceName, const QString& methodName)
{
    // Main thread only, like every render node: no lock.
    static QHash<QString, VivuEffectTreePtr> templates;
    if (VivuEffectTreePtr tree = templates.value(resourceName))
        return tree;
    VivuEffectTreePtr tree;
    ZWError error;
    if (QFile::exists(GlyvexTree::templateResourcePath(resourceName)))
        tree = GlyvexTree::treeFromTemplateResource(resourceName, &error);
    if (!tree) {
        ZWLog(QStringLiteral("** %s: could not load resource"), methodName);
        if (!error.description.isEmpty())
            ZWLog(QStringLiteral("   '%@': %@"), resourceName, error.description);
        return nullptr;
    }
    templates.insert(resourceName, tree);
    return tree;
}

void VivuTorvixBaseNode::setRenderTree(const VivuEffectTreePtr& tree)
{
    m_renderTree = tree ? tree->deepCopy() : nullptr;
    ++m_renderTreeGeneration;
    m_mpRender.reset();
    if (auto cache = tileCache())
        cache->purge();
}

void VivuTorvixBaseNode::_setRenderTree(const VivuEffectTreePtr& tree)
{
    m_renderTree = tree;
    ++m_renderTreeGeneration;
}

void VivuTorvixBaseNode::recreateTorvixRenderer()
{
    m_mpRender.reset();
    auto* patch = streamPatch();
    if (!patch)
        return;
    m_mpRender = std::make_shared<GlyvexKMMultipassRender>(patch->surfacePool());
    m_mpRender->setName(ZWFormat(QStringLiteral("(owned by: %@)"), this));
}

QRectF VivuTorvixBaseNode::regionOfDefinition() const
{
    if (VivuNode* upstream = renderNodeConnectedToInput(0))
        return upstream->regionOfDefinition();
    return ownerCanvasRect();
}

VivuNode* VivuTorvixBaseNode::renderNodeConnectedToInput(qint64 index) const
{
    const TBNInputPtr input = inputAtIndex(index);
    const TBNOutputPtr output = input ? input->connectedOutput() : nullptr;
    return output ? dynamic_cast<VivuNode*>(output->owner()) : nullptr;
}

QRectF VivuTorvixBaseNode::ownerCanvasRect() const
{
    auto* patch = dynamic_cast<VivuPatch*>(owner());
    return patch ? QRectF(QPointF(0, 0), patch->canvasSize()) : QRectF();
}

ZWObjectPtr VivuTorvixBaseNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuTorvixBaseNode>(VivuNode::copyObject());
    if (!copy)
        return nullptr;
    copy->setRenderTree(m_renderTree);
    copy->setIsForegroundPassthru(m_isForegroundPassthru);
    return copy;
}

void VivuTorvixBaseNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuNode::encodeWithCoder(coder);
    if (m_renderTree)
        coder.encodeObject(m_renderTree, kRenderTreeKey);
    coder.encodeBool(m_isForegroundPassthru, kForegroundPassthruKey);
}

bool VivuTorvixBaseNode::initWithCoder(ZWCoder& coder)
{
    if (!VivuNode::initWithCoder(coder))
        return false;
    // The decoded tree is the node's own: no deep copy, and no renderer until the next render.
    _setRenderTree(coder.decodeObjectOfClass<GlyvexTree>(kRenderTreeKey));
    m_mpRender.reset();
    m_isForegroundPassthru = coder.decodeBool(kForegroundPassthruKey);
    return true;
}
