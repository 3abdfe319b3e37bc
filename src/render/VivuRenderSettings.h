#pragma once

#include "ZWObject.h"

#include <QSizeF>
#include <memory>

// Settings of the renderer that render nodes read through their patch: the size of the GPU memory, set
// once at start-up from the renderer's memory size, and the memory budget of pooled tile surfaces that
// follows from it.
//
// A patch holds one; sub-patches share their superpatch's (VivuTiledPatch::setSuperpatch), so the
// settings given to a screen's patch reach every element on it. Tests pin the values on the object they
// hand to their patch.
//
// The budget: the base is the GPU memory in megabytes, or 256 when it is not above 0; the limit is the
// base × 0.9 above 1000 MB, × 0.85 above 500 MB and × 0.8 otherwise. Pooled tiles cost
// tile width × tile height × 4 bytes each. A clean-up starts when the pooled tiles cost more than the
// limit and stops as soon as they cost less than 0.9 × the limit.
class VivuRenderSettings : public ZWObject {
    ZW_OBJECT(VivuRenderSettings, ZWObject)
public:
    VivuRenderSettings() = default;
    explicit VivuRenderSettings(double vramSizeInMB) : m_vramSizeInMB(vramSizeInMB) {}

    static std::shared_ptr<VivuRenderSettings> create(double vramSizeInMB = 0)
    {
        return std::make_shared<VivuRenderSettings>(vramSizeInMB);
    }

    // The settings the application gives its screens' patches. Start-up sets the renderer's memory on
    // it once (BrevaneInitialize); until then it is unknown.
    static const std::shared_ptr<VivuRenderSettings>& applicationSettings();

    // 0 until set: unknown.
    double vramSizeInMB() const { return m_vramSizeInMB; }
    void setVRAMSizeInMB(double megabytes) { m_vramSizeInMB = megabytes; }

    double surfaceMemoryBudgetBaseInMB() const;
    double surfaceMemoryLimitInMB() const;
    // Where a clean-up stops: 0.9 × the limit.
    double surfaceMemoryCleanupTargetInMB() const { return surfaceMemoryLimitInMB() * 0.9; }
    // The memory one pooled tile surface takes, in megabytes.
    static double tileSurfaceCostInMB(const QSizeF& tileSize);

    ZWObjectPtr copyObject() const override { return create(m_vramSizeInMB); }

private:
    double m_vramSizeInMB = 0;
};

using VivuRenderSettingsPtr = std::shared_ptr<VivuRenderSettings>;
