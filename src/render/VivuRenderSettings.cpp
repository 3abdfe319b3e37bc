#include "VivuRenderSettings.h"

ZW_DEFINE_CLASS(VivuRenderSettings, ZWObject)

const std::shared_ptr<VivuRenderSettings>& VivuRenderSettings::applicationSettings()
{
    static const std::shared_ptr<VivuRenderSettings> settings = create();
    return settings;
}

double VivuRenderSettings::surfaceMemoryBudgetBaseInMB() const
{
    return m_vramSizeInMB > 0 ? m_vramSizeInMB : 256.0;
}

double VivuRenderSettings::surfaceMemoryLimitInMB() const
{
    const double base = surfaceMemoryBudgetBaseInMB();
    if (base > 1000)
        return base * 0.9;
    if (base > 500)
        return base * 0.85;
    return base * 0.8;
}

double VivuRenderSettings::tileSurfaceCostInMB(const QSizeF& tileSize)
{
    return tileSize.width() * tileSize.height() * 4.0 / 1048576.0;
}
