/*
 * Registers the class under VivuNode and gives each new node its single output, "generated image".
 */
#include "QBTGraphicsBaseNode.h"

#include "TBNOutput.h"

ZW_DEFINE_CLASS(QBTGraphicsBaseNode, VivuNode)

QBTGraphicsBaseNode::QBTGraphicsBaseNode(const QString& name) : VivuNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("generated image"))});
}

QBTGraphicsBaseNode::~QBTGraphicsBaseNode() = default;
