#include "VivuElementCompNode.h"

ZW_DEFINE_CLASS(VivuElementCompNode, VivuNode)

VivuElementCompNode::VivuElementCompNode(const QString& name) : VivuNode(name)
{
    _setInputs({TBNInput::create(QStringLiteral("background image"))});
    _setOutputs({TBNOutput::create(QStringLiteral("element rendered image"))});
}
