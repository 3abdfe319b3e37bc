#pragma once

#include "ZWObject.h"

#include <QSizeF>
#include <memory>

// Settings of the renderer that render nodes read through their patch: the size of the GPU memory, and
// the memory budget of pooled tile surfaces that follows from it.
//
// A patch holds one; sub-patches share their superpatch's (VivuTiledPatch::setSuperpatch), so the
// settings given to a screen's patch reach every element on it. New settings take the process-wide
// GPU memory size, which start-up sets once from the renderer (takeVRAMSizeFromRenderer, called by the
// application's start-up, BrevaneInitialize, and by every benchmark program; nothing else sets it);
// until then it is 0 and the budget is that of 256 MB. Tests pin the values on the object they hand
// to their patch.
//
// The budget: the base is the GPU memory in megabytes, or 256 when it is not above 0; the limit is the
// base × 0.9 above 1000 MB, × 0.85 above 500 MB and × 0.8 otherwise. Pooled tiles cost
// tile width × tile height × 4 bytes each. A clean-up starts when the pooled tiles cost more than the
// limit and stops as soon as they cost less than 0.9 × the limit.
class VivuRenderSettings : public ZWObject {
    ZW_OBJECT(VivuRenderSettings, ZWObject)
public:
    // The process-wide size.
    VivuRenderSettings() : m_vramSizeInMB(defaultVRAMSizeInMB()) {}
    explicit VivuRenderSettings(double vramSizeInMB) : m_vramSizeInMB(vramSizeInMB) {}

    static std::shared_ptr<VivuRenderSettings> create() { return std::make_shared<VivuRenderSettings>(); }
    static std::shared_ptr<VivuRenderSettings> create(double vramSizeInMB)
    {
        return std::make_shared<VivuRenderSettings>(vramSizeInMB);
    }

    // The settings the application gives its screens' patches. Start-up sets the renderer's memory on
    // it once (takeVRAMSizeFromRenderer); until then it is unknown.
    static const std::shared_ptr<VivuRenderSettings>& applicationSettings();

    // The GPU memory size new settings take (_setVRAMSizeInMB:), 0 until set.
    static double defaultVRAMSizeInMB();
    static void setDefaultVRAMSizeInMB(double megabytes);
    // Start-up: sets the process-wide size and the application's settings to the renderer's graphics
    // memory (KMPlatformGetHWAmountOfMemory, derived from the machine's physical memory) and answers
    // it in MB.
    static double takeVRAMSizeFromRenderer();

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
