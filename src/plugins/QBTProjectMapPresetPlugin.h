#pragma once

#include "QBTPlugin.h"
#include "ZWError.h"

#include <QByteArray>
#include <QList>
#include <QUuid>
#include <optional>

class TBNNode;

// A group of project blocks with a note, saved by the user from the project map and inserted again as a
// template. It is one file ("<name>.preset"): a binary keyed archive with the keys "nodes" (the blocks,
// archived with their own coding), "userNote", "pluginName" and "pluginUUID". The blocks are kept only as
// that archive, so every call of nodes() gives a new, independent set. The package identifier is
// "com.tavrin.plugin.projectmap.preset.<UUID>".
//
// Preset files may come from other people: they are read through ZWReadConfinedFile (at most
// kMaxPresetFileSize bytes) and refused unless they hold a UUID and a "nodes" list of project nodes only.
//
// Main thread only.
class QBTProjectMapPresetPlugin : public QBTPlugin {
    ZW_OBJECT(QBTProjectMapPresetPlugin, QBTPlugin)
public:
    static constexpr qint64 kMaxPresetFileSize = qint64(64) << 20;
    static const QString kFileExtension; // "preset"

    bool pluginsAreBundles() const override { return false; }

    // A new preset named `name` with a new random UUID, holding deep copies of `nodes` in which every link
    // and nested-screen reference leading outside the copied set is cut, and `note`. False (logged) when
    // the name or the nodes are missing, or the nodes cannot be archived.
    bool initWithName(const QString& name, const QList<std::shared_ptr<TBNNode>>& nodes, const QString& note);
    // Reads the preset file at the file URL; false (logged) when it is not a file URL, cannot be read, or
    // holds no UUID or no list of project nodes. A name set before is kept.
    bool initWithURL(const QUrl& url) override;

    // The blocks decoded anew from the archive (empty when there is none).
    QList<std::shared_ptr<TBNNode>> nodes() const;
    // Writes the archive to the file URL (replacing a file there only once the new one is complete); false
    // with `error` filled when the URL is not a file URL, there is no archive, or the file cannot be written.
    bool writeToURL(const QUrl& url, ZWError* error = nullptr) const;

    QUuid pluginUUID() const { return m_uuid; }
    void setPluginUUID(const QUuid& uuid);
    QString userNote() const { return m_userNote; }
    QByteArray archivedData() const { return m_archivedData; }
    void setArchivedData(const QByteArray& data) { m_archivedData = data; }

    // The blocks of a preset archive, or none when "nodes" is missing, is not a list or holds anything but
    // project nodes, or the archive is damaged.
    static std::optional<QList<std::shared_ptr<TBNNode>>> decodeNodes(const QByteArray& archive, ZWError* error = nullptr);

private:
    QUuid m_uuid;
    QString m_userNote;
    QByteArray m_archivedData;
};

using QBTProjectMapPresetPluginPtr = std::shared_ptr<QBTProjectMapPresetPlugin>;
