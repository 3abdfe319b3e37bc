#include "QBTAssetFolderNode.h"

#include "QBTAppExporter.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFileInfo>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTAssetFolderNode, QBTProjectNode)

void QBTAssetFolderNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTAssetFolderNode;
    info.addProperty("folderPath", &T::folderPath, &T::setFolderPath)
        .archived("QBT::folderPath", ZWArchiveOption::WhenSet)
        .inspectable();
}

QString QBTAssetFolderNode::resourceDirNameForExporter(QBTAppExporter& exporter) const
{
    if (m_folderPath.isEmpty())
        return exporter.sanitizeAssetName(name());
    return exporter.sanitizeAssetName(
        ZWFormat(QStringLiteral("%@ - %@"), name(), QFileInfo(QDir::cleanPath(m_folderPath)).fileName()));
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
