#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

// An object around a surface (KMSurfaceRef): every rendered tile travels in one.
//
// Ownership: with `retain` the object takes its own reference. Without it, a surface that belongs to a
// surface pool (ZWXSurfacePool) stays the pool's — the object keeps the memory alive while it exists
// but never gives the surface back or frees it for the pool — and any other surface is taken over
// with the caller's reference.
class ZWKMSurface : public ZWObject {
    ZW_OBJECT(ZWKMSurface, ZWObject)
public:
    ZWKMSurface() = default;
    // initWithKMSurface:retain:
    ZWKMSurface(KMSurfaceRef surface, bool retain);
    ~ZWKMSurface() override;
    ZWKMSurface(const ZWKMSurface&) = delete;
    ZWKMSurface& operator=(const ZWKMSurface&) = delete;

    static std::shared_ptr<ZWKMSurface> createWithKMSurface(KMSurfaceRef surface, bool retain);

    KMSurfaceRef kmSurface() const { return m_surface; }
    KMTextureRef kmTexture() const;

    // The reference time (ZWReferenceTimeGetCurrent) the tile was rendered at.
    double sampleReferenceTime() const { return m_sampleReferenceTime; }
    void setSampleReferenceTime(double time) { m_sampleReferenceTime = time; }

    QString description() const override;

private:
    KMSurfaceRef m_surface = nullptr;
    double m_sampleReferenceTime = 0;
};
