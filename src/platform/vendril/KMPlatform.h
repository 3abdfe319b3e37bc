#pragma once

// Platform queries of the KM interface and the settings that stand in for the graphics hardware.

#include "KMTypes.h"

struct KMLibraryVersionInfo {
    int32_t major;
    int32_t minor;
    int32_t patch;
};

// The graphics memory the CPU renderer reports unless pinned. Its "graphics memory" is host memory, so
// it is a quarter of the machine's physical memory, at least 512 MB and at most 8 GB (512 MB when the
// physical memory cannot be read). Render nodes size their tile budget from it (VivuRenderSettings).
uint64_t KMPlatformDefaultGraphicsMemoryBytes();

// What the CPU implementation pretends the hardware offers, and its safety limits. Tests pin them with
// KMPlatformSettingsOverride; the application never changes them.
struct KMPlatformSettings {
    // The largest texture side; a texture (or surface) larger than this is refused. 0 means "unknown":
    // no texture limit, and callers use images unchanged.
    uint32_t maxTextureWidth = 16384;
    uint32_t maxTextureHeight = 16384;
    // Graphics memory in bytes, as KMPlatformGetHWAmountOfMemory reports it: by default derived from
    // the machine's physical memory (KMPlatformDefaultGraphicsMemoryBytes).
    uint64_t graphicsMemoryBytes = KMPlatformDefaultGraphicsMemoryBytes();
    // Bounds on every pixel buffer, surface and bitmap the layer allocates (files, serialised data and
    // callers cannot make it allocate more).
    uint32_t maxImageSide = 32768;
    uint64_t maxImageBytes = uint64_t(1024) * 1024 * 1024;
    // Surface access: how long KMSurfaceBeginAccessOnThread waits while another thread holds the
    // access, and a switch that makes every request fail (tests).
    uint32_t accessWaitMilliseconds = 2000;
    bool refuseSurfaceAccess = false;
    // The version KMLibraryVersion reports.
    KMLibraryVersionInfo libraryVersion = {1, 2, 0};
};

KMPlatformSettings KMPlatformGetSettings();
void KMPlatformSetSettings(const KMPlatformSettings& settings);

// Pins settings for the life of the object and restores the previous ones afterwards.
class KMPlatformSettingsOverride {
public:
    explicit KMPlatformSettingsOverride(const KMPlatformSettings& settings);
    ~KMPlatformSettingsOverride();
    KMPlatformSettingsOverride(const KMPlatformSettingsOverride&) = delete;
    KMPlatformSettingsOverride& operator=(const KMPlatformSettingsOverride&) = delete;

private:
    KMPlatformSettings m_previous;
};

// The platform handle handed to the application framework at start-up; never null, lives for the
// process.
KMPlatformRef KMPlatformInitialize();

KMLibraryVersionInfo KMLibraryVersion();

// Graphics memory in bytes.
uint64_t KMPlatformGetHWAmountOfMemory();

// The maximum texture width and height (both 0 when unknown). Either pointer may be null.
void KMPlatformGetHWMaxTextureSize(uint32_t* maxWidth, uint32_t* maxHeight);

// A name for the renderer behind a display, for the launch information.
const char* KMPlatformRendererNameForDisplayIdentifier(uint32_t displayIdentifier);
