/*
 * Names an asset folder block's resource directory for an exporter, always passing the name
 * through the exporter's sanitizeAssetName.
 */
#include "QBTAssetFolderNodeExport.h"

#include "QBTAppExporter.h"
#include "QBTAssetFolderNode.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFileInfo>

QBTAssetFolderNodeExport::QBTAssetFolderNodeExport(QBTAssetFolderNode& node) : m_node(node) {}

QString QBTAssetFolderNodeExport::resourceDirNameForExporter(QBTAppExporter& exporter) const
{
    if (m_node.folderPath().isEmpty())
        return exporter.sanitizeAssetName(m_node.name());
    // cleanPath drops a trailing slash first, so a folder "x/Pics/" gives "Name - Pics" rather
    // than an empty last component and "Name - ".
    return exporter.sanitizeAssetName(
        ZWFormat(QStringLiteral("%@ - %@"), m_node.name(), QFileInfo(QDir::cleanPath(m_node.folderPath())).fileName()));
}
