/*
 * Checks the resource directory name that an asset folder node export gives under a plain exporter
 * and under one that sanitizes asset names. The name is the node name alone, or the node name
 * joined with " - " to the last component of the folder path.
 */
#include "QBTAppExporter.h"
#include "QBTAssetFolderNode.h"
#include "QBTAssetFolderNodeExport.h"

#include <gtest/gtest.h>

namespace {

// An exporter whose asset names are made safe the way resource names of stricter platforms are.
class LowerCaseAssetExporter : public QBTAppExporter {
public:
    // Lowercases the name and turns each non-letter, non-digit character into an underscore. For
    // example, "Web Pages - Site" becomes web_pages___site, since the space, dash and space each
    // become one underscore.
    QString sanitizeAssetName(const QString& name) override
    {
        QString out;
        for (const QChar c : name.toLower())
            out += c.isLetterOrNumber() ? c : QChar(u'_');
        return out;
    }
};

TEST(AssetFolderNodeExport, ResourceNames)
{
    struct Case {
        QString name;
        QString folderPath;
        QString plain;
        QString sanitized;
    };
    const QList<Case> cases{
        {"Web Pages", "", "Web Pages", "web_pages"},
        {"Web Pages", "/Users/me/Site", "Web Pages - Site", "web_pages___site"},
        {"Web", "/Users/me/Site Files/", "Web - Site Files", "web___site_files"},
    };
    QBTAppExporter plainExporter;
    LowerCaseAssetExporter strictExporter;
    for (const Case& c : cases) {
        QBTAssetFolderNode folder(c.name);
        folder.setFolderPath(c.folderPath.isEmpty() ? QString() : c.folderPath);
        const QBTAssetFolderNodeExport writer(folder);
        EXPECT_EQ(writer.resourceDirNameForExporter(plainExporter), c.plain);
        EXPECT_EQ(writer.resourceDirNameForExporter(strictExporter), c.sanitized);
    }
}

} // namespace
