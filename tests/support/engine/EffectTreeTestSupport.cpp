/*
 * Builds a three-node effect tree in which a texture source feeds a colorize node. The node's
 * Color parameter is set to the given RGBA, and its first output is connected to the tree's root
 * input.
 */
#include "EffectTreeTestSupport.h"

#include "GlyvexOpNode_Colorize.h"
#include "GlyvexTextureSourceNode.h"
#include "GlyvexTree.h"

std::shared_ptr<GlyvexTree> makeColorizeTree(double r, double g, double b, double a)
{
    auto tree = GlyvexTree::create();
    auto source = GlyvexNode::createWithName<GlyvexTextureSourceNode>(QStringLiteral("source"), tree);
    auto colorize = GlyvexNode::createWithName<GlyvexOpNode_Colorize>(QStringLiteral("colorize"), tree);
    tree->addNode(source);
    tree->addNode(colorize);
    colorize->parameterNamed(QStringLiteral("Color"))->setRGBAValue({r, g, b, a});
    colorize->inputs().first()->connectToOutput(source->outputs().first());
    tree->rootInput()->connectToOutput(colorize->outputs().first());
    return tree;
}
