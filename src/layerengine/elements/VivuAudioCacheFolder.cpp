/*
 * Makes one temporary folder per instance on the first cache-path request and names audio cache
 * files inside it. The owner's export name is turned into a usable file-name part first. The
 * folder lasts as long as the QTemporaryDir, which removes it when destroyed.
 */
#include "VivuAudioCacheFolder.h"

#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
// The export name as part of a file name: no separators, nothing hidden; empty when it stays unsafe.
QString fileNamePart(const QString& exportName)
{
    QString part = exportName;
    part.replace(QLatin1Char('/'), QLatin1Char('_'));
    // ".hidden" becomes "hidden", and "..x" becomes "x".
    while (part.startsWith(QLatin1Char('.')))
        part.remove(0, 1);
    // An empty part stays empty. A non-empty part that the path check still refuses is dropped,
    // giving a name such as layeraudio_audioel__7.wav.
    return part.isEmpty() || ZWIsSafeRelativePath(part) ? part : QString();
}
} // namespace

VivuAudioCacheFolder::VivuAudioCacheFolder() = default;

VivuAudioCacheFolder::~VivuAudioCacheFolder() = default;

QString VivuAudioCacheFolder::cacheFilePath(const QString& kind, const VivuPatch* owner, qint64 tag)
{
    if (!m_folder) {
        auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/plinth-") + kind +
                                                      QStringLiteral("audio-XXXXXX"));
        // Nothing is stored on failure, so the next call tries to make the folder again.
        if (!folder->isValid()) {
            ZWLog(QStringLiteral("** %s: no folder for the audio cache: %@"), ZW_METHOD_NAME, folder->errorString());
            return QString();
        }
        m_folder = std::move(folder);
    }
    // Only tiled-patch owners contribute an export name.
    const auto* tiledOwner = dynamic_cast<const VivuTiledPatch*>(owner);
    const QString exportName = tiledOwner ? tiledOwner->exportName() : QString();
    return m_folder->filePath(ZWFormat(QStringLiteral("layeraudio_%@_%@_%ld.wav"), kind, fileNamePart(exportName), tag));
}
