#include "KMPlatform.h"

#include <mutex>

struct _KMPlatform {
    int unused = 0;
};

namespace {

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
