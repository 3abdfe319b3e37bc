#pragma once

#include "QBTExportWriter.h"

#include <QString>

class QBTAssetFolderNode;

// What the exporters ask of an asset folder block.
class QBTAssetFolderNodeExport : public QBTExportWriter {
public:
    using Model = QBTAssetFolderNode;
    explicit QBTAssetFolderNodeExport(QBTAssetFolderNode& node);

    // The folder's name in exported apps: the node's name, or "<name> - <last component of the path>"
    // when a folder is set, through the exporter's sanitizeAssetName.
    QString resourceDirNameForExporter(QBTAppExporter& exporter) const;

private:
    QBTAssetFolderNode& m_node;
};
