/*
 * Sorts the files the base extraction unpacked into Xcode groups kept in
 * m_groupsWrittenForFragments. Each folder level of a file's path gets a group, found by its full
 * folder path or made new. A nested group is linked into its parent's groups and also listed in
 * m_childrenGroupIds. The file itself goes into the children of its innermost folder's group.
 */
#include "QBTAppExporter_iOS7.h"

std::optional<QStringList> QBTAppExporter_iOS7::writeArchiveAtPath(const QString& archivePath, const QString& projectPath,
                                                                   const ZWObject* projectObject)
{
    const std::optional<QStringList> files = QBTAppExporter::writeArchiveAtPath(archivePath, projectPath, projectObject);
    if (!files)
        return std::nullopt;
    // Matches the full folder path, so "a/b" and "c/b" stay two groups.
    const auto recordForPath = [this](const QString& folder) -> QBTXcodeGroupRecord* {
        for (QBTXcodeGroupRecord& record : m_groupsWrittenForFragments) {
            if (record.path == folder)
                return &record;
        }
        return nullptr;
    };
    for (const QString& file : *files) {
        const QStringList components = file.split(u'/', Qt::SkipEmptyParts);
        // A file at the top of the archive has no folder and joins no group.
        if (components.size() < 2)
            continue;
        for (qsizetype level = 0; level + 1 < components.size(); ++level) {
            const QString folder = components.mid(0, level + 1).join(u'/');
            if (recordForPath(folder))
                continue;
            QBTXcodeGroupRecord record;
            // The suffix counts every record so far, screen groups included. With three records,
            // the new one ends in "0004".
            record.id = QStringLiteral("5A4D55E51C6DE1BE00A0%1")
                            .arg(QString::number(m_groupsWrittenForFragments.size() + 1, 16), 4, u'0');
            record.name = components.at(level);
            record.path = folder;
            m_groupsWrittenForFragments.append(record);
            if (level > 0) {
                if (QBTXcodeGroupRecord* parent = recordForPath(components.mid(0, level).join(u'/'))) {
                    parent->groups.append(record.id);
                    m_childrenGroupIds.append(record.id);
                }
            }
        }
        // The innermost folder's record always exists here, because the loop above found or made
        // every level.
        recordForPath(components.mid(0, components.size() - 1).join(u'/'))->children.append(file);
    }
    return files;
}
