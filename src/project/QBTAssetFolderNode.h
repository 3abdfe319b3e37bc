#pragma once

#include "QBTProjectNode.h"

// A block that brings a folder of the designer's disk into the exported apps' resources (its writer:
// QBTAssetFolderNodeExport).
class QBTAssetFolderNode : public QBTProjectNode {
    ZW_OBJECT(QBTAssetFolderNode, QBTProjectNode)
public:
    explicit QBTAssetFolderNode(const QString& name = QString()) : QBTProjectNode(name) {}
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Asset Folder"); }

    // Absolute path of the folder; none for a new node.
    QString folderPath() const { return m_folderPath; }
    void setFolderPath(const QString& path) { m_folderPath = path; }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    QString m_folderPath;
};
