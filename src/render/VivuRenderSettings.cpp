/*
 * Keeps the process-wide GPU memory size in a function-local atomic and seeds new settings and the
 * shared application settings from it. Each object then derives its surface budget from its own
 * size.
 */
#include "VivuRenderSettings.h"

#include "KMPlatform.h"

#include <atomic>

ZW_DEFINE_CLASS(VivuRenderSettings, ZWObject)

namespace {
std::atomic<double>& processVRAMSizeInMB()
{
    static std::atomic<double> size{0};
    return size;
}
} // namespace

double VivuRenderSettings::defaultVRAMSizeInMB()
{
    return processVRAMSizeInMB().load();
}

void VivuRenderSettings::setDefaultVRAMSizeInMB(double megabytes)
{
    processVRAMSizeInMB().store(megabytes);
}

double VivuRenderSettings::takeVRAMSizeFromRenderer()
{
    // Bytes to megabytes: 2147483648 bytes gives 2048.
    const double megabytes = double(KMPlatformGetHWAmountOfMemory()) / 1048576.0;
    setDefaultVRAMSizeInMB(megabytes);
    // Also updates the already created application settings, which are created here on first use.
    applicationSettings()->setVRAMSizeInMB(megabytes);
    return megabytes;
}

const std::shared_ptr<VivuRenderSettings>& VivuRenderSettings::applicationSettings()
{
    static const std::shared_ptr<VivuRenderSettings> settings = create();
    return settings;
}

double VivuRenderSettings::surfaceMemoryBudgetBaseInMB() const
{
    // A size of 0 or less counts as unknown and uses 256.
    return m_vramSizeInMB > 0 ? m_vramSizeInMB : 256.0;
}

double VivuRenderSettings::surfaceMemoryLimitInMB() const
{
    const double base = surfaceMemoryBudgetBaseInMB();
    // Examples: 2048 gives 1843.2, 768 gives 652.8, and 256 gives 204.8.
    if (base > 1000)
        return base * 0.9;
    if (base > 500)
        return base * 0.85;
    return base * 0.8;
}

double VivuRenderSettings::tileSurfaceCostInMB(const QSizeF& tileSize)
{
    // Four bytes per pixel: a 256 × 256 tile is 262144 bytes, or 0.25 MB.
    return tileSize.width() * tileSize.height() * 4.0 / 1048576.0;
}
