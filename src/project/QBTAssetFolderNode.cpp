/*
 * A block node holding one folder path. Encoding and decoding run the base class before the single
 * registered property.
 */
#include "QBTAssetFolderNode.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTAssetFolderNode, QBTProjectNode)

void QBTAssetFolderNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTAssetFolderNode;
    // WhenSet: a node whose path was never set writes no key.
    info.addProperty("folderPath", &T::folderPath, &T::setFolderPath)
        .archived("QBT::folderPath", ZWArchiveOption::WhenSet)
        .inspectable();
}

void QBTAssetFolderNode::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTAssetFolderNode::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
