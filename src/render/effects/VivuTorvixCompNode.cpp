#include "VivuTorvixCompNode.h"

#include "GlyvexTree.h"

ZW_DEFINE_CLASS(VivuTorvixCompNode, VivuTorvixBaseNode)

namespace {
// Empty trees that keep the four apart until the effect templates are loaded.
VivuEffectTreePtr sharedTree()
{
    return GlyvexTree::create();
}
} // namespace

VivuTorvixCompNode::VivuTorvixCompNode(const QString& name) : VivuTorvixBaseNode(name)
{
    _setInputs({TBNInput::create(QStringLiteral("foreground image")), TBNInput::create(QStringLiteral("background image")),
                TBNInput::create(QStringLiteral("mask image"))});
    _setOutputs({TBNOutput::create(QStringLiteral("composited image"))});
    setRenderTree(unmaskedCompTree_normalBlend());
}

VivuEffectTreePtr VivuTorvixCompNode::unmaskedCompTree_normalBlend()
{
    static const VivuEffectTreePtr tree = sharedTree();
    return tree;
}

VivuEffectTreePtr VivuTorvixCompNode::unmaskedCompTree_screenBlend()
{
    static const VivuEffectTreePtr tree = sharedTree();
    return tree;
}

VivuEffectTreePtr VivuTorvixCompNode::unmaskedCompTree_multiplyBlend()
{
    static const VivuEffectTreePtr tree = sharedTree();
    return tree;
}

VivuEffectTreePtr VivuTorvixCompNode::maskedCompTree()
{
    static const VivuEffectTreePtr tree = sharedTree();
    return tree;
}

ZWObjectPtr VivuTorvixCompNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuTorvixCompNode>(VivuTorvixBaseNode::copyObject());
    if (!copy)
        return nullptr;
    copy->m_visible = m_visible;
    copy->m_opacity = m_opacity;
    return copy;
}
