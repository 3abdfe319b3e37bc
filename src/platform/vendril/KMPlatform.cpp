/*
 * Keeps one process-wide KMPlatformSettings record behind a mutex and answers the platform queries
 * from a locked copy of it. KMPlatformSettingsOverride saves the current record, installs another
 * and puts the saved one back in its destructor, so overrides nested in scopes unwind in reverse
 * order. The platform handle is a single static object.
 */
#include "KMPlatform.h"

#include <algorithm>
#include <mutex>

#include <unistd.h>

struct _KMPlatform {
    int unused = 0;
};

namespace {

// Function-local statics are built on first use, which the language makes thread-safe, so no
// initializer has to run first.
std::mutex& settingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

KMPlatformSettings& settingsStorage()
{
    static KMPlatformSettings settings;
    return settings;
}

} // namespace

uint64_t KMPlatformDefaultGraphicsMemoryBytes()
{
    constexpr uint64_t kMB = uint64_t(1024) * 1024;
    constexpr uint64_t kFloor = 512 * kMB, kCap = 8192 * kMB;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return kFloor;
    // A quarter of physical memory, bounded: 16 GB gives 4 GB, 2 GB gives 512 MB (the floor) and
    // 64 GB gives 8 GB (the cap).
    return std::clamp(uint64_t(pages) * uint64_t(pageSize) / 4, kFloor, kCap);
}

KMPlatformSettings KMPlatformGetSettings()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    return settingsStorage();
}

void KMPlatformSetSettings(const KMPlatformSettings& settings)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    settingsStorage() = settings;
}

KMPlatformSettingsOverride::KMPlatformSettingsOverride(const KMPlatformSettings& settings)
    : m_previous(KMPlatformGetSettings())
{
    KMPlatformSetSettings(settings);
}

KMPlatformSettingsOverride::~KMPlatformSettingsOverride()
{
    KMPlatformSetSettings(m_previous);
}

KMPlatformRef KMPlatformInitialize()
{
    static _KMPlatform platform;
    return &platform;
}

KMLibraryVersionInfo KMLibraryVersion()
{
    return KMPlatformGetSettings().libraryVersion;
}

uint64_t KMPlatformGetHWAmountOfMemory()
{
    return KMPlatformGetSettings().graphicsMemoryBytes;
}

void KMPlatformGetHWMaxTextureSize(uint32_t* maxWidth, uint32_t* maxHeight)
{
    // One copy, so width and height come from the same record even if another thread changes it
    // meanwhile.
    const KMPlatformSettings settings = KMPlatformGetSettings();
    if (maxWidth)
        *maxWidth = settings.maxTextureWidth;
    if (maxHeight)
        *maxHeight = settings.maxTextureHeight;
}

const char* KMPlatformRendererNameForDisplayIdentifier(uint32_t)
{
    return "Plinthwork CPU renderer (cairo, pixman)";
}
