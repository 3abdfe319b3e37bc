/*
 * Keeps a node's effect tree together with what depends on it: the generation counter, the
 * renderer and the tile cache. setRenderTree deep-copies the tree and resets the renderer and the
 * cache, while the decoding setter only stores the tree and counts it. Templates come from a
 * process-wide cache keyed by resource name. The region of definition follows the node on input 0
 * or falls back to the owner's canvas.
 */
#include "VivuTorvixBaseNode.h"

#include "GlyvexKMMultipassRender.h"
#include "GlyvexTree.h"
#include "VivuPatch.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QFile>
#include <QHash>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTorvixBaseNode, VivuNode)

QString VivuNodePropertyNameForTorvixParam(const QString& parameterName)
{
    // Only the space character is removed, after lowering; tabs and other whitespace stay.
    QString name = parameterName.toLower();
    name.remove(QLatin1Char(' '));
    return name;
}

VivuTorvixTiledRendererDelegate::~VivuTorvixTiledRendererDelegate() = default;

void VivuTorvixBaseNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuTorvixBaseNode;
    // A copy gets a deep copy of the tree (setRenderTree makes one); a decoded tree is the node's own.
    info.addProperty("renderTree", &T::renderTree, &T::setRenderTree)
        .archived("Vivu::torvixRenderTree", ZWArchiveOption::WhenSet)
        .decodedWith(&T::_setRenderTree);
    info.addProperty("isForegroundPassthru", &T::isForegroundPassthru, &T::setIsForegroundPassthru)
        .archived("Vivu::isCompFgPassthru")
        .decodedInto(&T::m_isForegroundPassthru);
}

VivuTorvixBaseNode::VivuTorvixBaseNode(const QString& name) : VivuNode(name) {}

VivuTorvixBaseNode::~VivuTorvixBaseNode() = default;

VivuEffectTreePtr VivuTorvixBaseNode::sharedTemplateTree(const QString& resourceName, const QString& methodName)
{
    // Main thread only, like every render node: no lock.
    static QHash<QString, VivuEffectTreePtr> templates;
    // Only successful loads are inserted, so a failed resource is looked for again on every
    // request.
    if (VivuEffectTreePtr tree = templates.value(resourceName))
        return tree;
    VivuEffectTreePtr tree;
    ZWError error;
    // A missing file never reaches the parser: the error stays empty and only the first log line
    // is written.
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
    // Bumped even when the same tree is given again, since the stored copy is a new object.
    ++m_renderTreeGeneration;
    m_mpRender.reset();
    if (auto cache = tileCache())
        cache->purge();
}

void VivuTorvixBaseNode::_setRenderTree(const VivuEffectTreePtr& tree)
{
    m_renderTree = tree;
    // The generation still advances, so a render made before decoding is not taken as valid for
    // the decoded tree.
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
    // Outputs owned by anything other than a VivuNode count as no upstream render node.
    return output ? dynamic_cast<VivuNode*>(output->owner()) : nullptr;
}

QRectF VivuTorvixBaseNode::ownerCanvasRect() const
{
    auto* patch = dynamic_cast<VivuPatch*>(owner());
    return patch ? QRectF(QPointF(0, 0), patch->canvasSize()) : QRectF();
}

void VivuTorvixBaseNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuTorvixBaseNode::initWithCoder(ZWCoder& coder)
{
    // Properties are decoded only when the base decode succeeds; a failed property decode fails
    // the whole node.
    return VivuNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
