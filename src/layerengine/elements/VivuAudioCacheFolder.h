#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;
class VivuPatch;

// The private folder of one element's audio cache: made in the temporary folder on first use (mode
// 0700, a unique name) and removed with the object.
class VivuAudioCacheFolder {
public:
    VivuAudioCacheFolder();
    ~VivuAudioCacheFolder();

    // "layeraudio_<kind>_<export name>_<tag>.wav" in the folder. The owner's export name (a tiled patch's;
    // none for other owners) has "/" turned into "_" and leading dots removed, and is left out where it
    // would still not make a plain file name. Empty (logged) when no folder can be made.
    QString cacheFilePath(const QString& kind, const VivuPatch* owner, qint64 tag);

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};
