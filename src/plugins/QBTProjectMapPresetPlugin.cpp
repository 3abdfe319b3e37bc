/*
 * Builds, loads, reads back and writes project map presets. Whether it is made from blocks or read
 * from a file, a preset is kept as one archive in m_archivedData plus its UUID, note and name.
 * nodes() decodes fresh blocks from that archive on each call, and writeToURL() writes the archive
 * out unchanged. Both init paths check the blocks with decodeNodes, so blocks that cannot be read
 * are refused up front.
 */
#include "QBTProjectMapPresetPlugin.h"

#include "QBTFragment.h"
#include "QBTPluginController.h"
#include "TBNNode.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWVariantKinds.h"

#include <QFileInfo>
#include <QSaveFile>

ZW_DEFINE_CLASS(QBTProjectMapPresetPlugin, QBTPlugin)

namespace {

const QString kNodesKey = QStringLiteral("nodes");
const QString kUserNoteKey = QStringLiteral("userNote");
const QString kPluginNameKey = QStringLiteral("pluginName");
const QString kPluginUUIDKey = QStringLiteral("pluginUUID");

// The UUID is written without braces and in upper case after the fixed prefix.
QString packageIdentifierFor(const QUuid& uuid)
{
    return QStringLiteral("com.tavrin.plugin.projectmap.preset.") + uuid.toString(QUuid::WithoutBraces).toUpper();
}

QVariantList variantsOf(const QList<TBNNodePtr>& nodes)
{
    QVariantList list;
    list.reserve(nodes.size());
    for (const TBNNodePtr& node : nodes)
        list.append(QVariant::fromValue<ZWObjectPtr>(node));
    return list;
}

} // namespace

const QString QBTProjectMapPresetPlugin::kFileExtension = QStringLiteral("preset");

void QBTProjectMapPresetPlugin::setPluginUUID(const QUuid& uuid)
{
    m_uuid = uuid;
}

std::optional<QList<TBNNodePtr>> QBTProjectMapPresetPlugin::decodeNodes(const QByteArray& archive, ZWError* error)
{
    // An empty archive is refused before any unarchiver is built.
    if (archive.isEmpty()) {
        ZWError::set(error, kQBTPluginErrorDomain, kQBTPresetUnreadableError, QStringLiteral("the preset holds no archive"));
        return std::nullopt;
    }
    ZWKeyedUnarchiver unarchiver(archive);
    const QVariant stored = unarchiver.decodeValue(kNodesKey);
    unarchiver.finishDecoding();
    if (unarchiver.hasFailed()) {
        ZWError::set(error, unarchiver.error());
        return std::nullopt;
    }
    // Anything but a list under "nodes" is refused here.
    if (ZWVariantKind(stored) != ZWValueKind::List) {
        ZWError::set(error, kQBTPluginErrorDomain, kQBTPresetUnreadableError, QStringLiteral("the preset's blocks are not a list"));
        return std::nullopt;
    }
    QList<TBNNodePtr> nodes;
    // A single entry that is not a project block refuses the whole list; an empty list passes and
    // gives no blocks.
    for (const QVariant& entry : stored.toList()) {
        TBNNodePtr node = entry.canConvert<ZWObjectPtr>() ? std::dynamic_pointer_cast<TBNNode>(entry.value<ZWObjectPtr>()) : nullptr;
        if (!node) {
            ZWError::set(error, kQBTPluginErrorDomain, kQBTPresetUnreadableError,
                         QStringLiteral("the preset's blocks hold something that is not a project block"));
            return std::nullopt;
        }
        nodes.append(std::move(node));
    }
    return nodes;
}

bool QBTProjectMapPresetPlugin::initWithName(const QString& name, const QList<TBNNodePtr>& nodes, const QString& note)
{
    // Only a null name is refused; an empty, non-null name is accepted.
    if (name.isNull() || nodes.isEmpty()) {
        ZWLog(QStringLiteral("** %s: invalid arguments"), ZW_METHOD_NAME);
        return false;
    }
    setPluginName(name);
    // Each call makes a new UUID, so two presets made from the same blocks still get distinct
    // package identifiers.
    m_uuid = QUuid::createUuid();

    // A deep copy through the archive: the copies' references to blocks left out are then cut.
    ZWKeyedArchiver copier;
    copier.encodeValue(variantsOf(nodes), kNodesKey);
    std::optional<QList<TBNNodePtr>> copies;
    ZWError error;
    // The round trip yields copies independent of the caller's blocks. A failure in either half
    // lands in `error` and is logged below.
    if (copier.finishEncoding())
        copies = decodeNodes(copier.encodedData(), &error);
    else
        error = copier.error();
    if (!copies) {
        ZWLog(QStringLiteral("** %s: could not encode: %@ (%@)"), ZW_METHOD_NAME, QStringLiteral("%1 blocks").arg(nodes.size()),
              error.description);
        return false;
    }
    // References are cut on the copies only, so the caller's blocks keep their links.
    QBTFragment::cleanExternalReferencesInFragments(*copies);
    m_userNote = note;
    setPackageIdentifier(packageIdentifierFor(m_uuid));

    ZWKeyedArchiver archiver;
    archiver.setOutputFormat(ZWPropertyListFormat::Binary);
    archiver.encodeValue(variantsOf(*copies), kNodesKey);
    archiver.encodeString(m_userNote, kUserNoteKey);
    archiver.encodeString(pluginName(), kPluginNameKey);
    archiver.encodeUUID(m_uuid, kPluginUUIDKey);
    // A failed encoding leaves the archive empty, which the check below and writeToURL() both
    // treat as no preset.
    m_archivedData = archiver.finishEncoding() ? archiver.encodedData() : QByteArray();
    if (m_archivedData.isEmpty()) {
        ZWLog(QStringLiteral("** %s: could not encode: %@"), ZW_METHOD_NAME, QStringLiteral("%1 blocks").arg(nodes.size()));
        return false;
    }
    return true;
}

bool QBTProjectMapPresetPlugin::initWithURL(const QUrl& url)
{
    if (!url.isLocalFile()) {
        ZWLog(QStringLiteral("** %s: expected file url: %@"), ZW_METHOD_NAME, url.toString());
        return false;
    }
    // The base class init must succeed before the file is read.
    if (!QBTPlugin::initWithURL(url))
        return false;
    const QFileInfo file(url.toLocalFile());
    ZWError error;
    // The file is read by folder and file name with a size cap of kMaxPresetFileSize, which is 64
    // MiB.
    const std::optional<QByteArray> data = ZWReadConfinedFile(file.absolutePath(), file.fileName(), kMaxPresetFileSize, &error);
    if (!data) {
        ZWLog(QStringLiteral("** unable to read project map preset '%@': %@"), file.filePath(), error.description);
        return false;
    }
    m_archivedData = *data;

    ZWKeyedUnarchiver unarchiver(m_archivedData);
    const QString name = unarchiver.decodeString(kPluginNameKey);
    const QUuid uuid = unarchiver.decodeUUID(kPluginUUIDKey);
    const QString note = unarchiver.decodeString(kUserNoteKey);
    unarchiver.finishDecoding();
    // The blocks are decoded here once too, so that a file whose blocks cannot be read is refused at
    // loading rather than when the preset is inserted.
    if (unarchiver.hasFailed() || uuid.isNull() || !decodeNodes(m_archivedData, &error)) {
        ZWLog(QStringLiteral("** unable to decode data for project map preset '%@'"), file.filePath());
        // The bytes are cleared on refusal, so nodes() gives an empty list and writeToURL()
        // refuses to write.
        m_archivedData.clear();
        return false;
    }
    // UUID and note are set only after the whole file was accepted, so a refused file changes
    // neither.
    m_uuid = uuid;
    m_userNote = note;
    // A name set before loading wins over the stored one.
    if (pluginName().isEmpty())
        setPluginName(name);
    setPackageIdentifier(packageIdentifierFor(m_uuid));
    return true;
}

QList<TBNNodePtr> QBTProjectMapPresetPlugin::nodes() const
{
    // Errors are dropped here; a damaged or empty archive simply gives an empty list.
    return decodeNodes(m_archivedData).value_or(QList<TBNNodePtr>());
}

bool QBTProjectMapPresetPlugin::writeToURL(const QUrl& url, ZWError* error) const
{
    // Both cases share one error code; the message tells which, and the URL is checked first.
    if (!url.isLocalFile() || m_archivedData.isEmpty())
        return ZWError::set(error, kQBTPluginErrorDomain, kQBTPresetWriteError,
                            url.isLocalFile() ? QStringLiteral("the preset holds no archive") : QStringLiteral("not a file URL"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write or a failed commit leaves any old file intact.
    QSaveFile file(url.toLocalFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(m_archivedData) != m_archivedData.size() || !file.commit())
        return ZWError::set(error, kQBTPluginErrorDomain, kQBTPresetWriteError, file.errorString(),
                            {{QStringLiteral("path"), url.toLocalFile()}});
    return true;
}
