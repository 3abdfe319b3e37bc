#include "ZWKMSurface.h"

#include "KMSurface.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(ZWKMSurface, ZWObject)

ZWKMSurface::ZWKMSurface(KMSurfaceRef surface, bool retain)
    : m_surface(surface)
{
    // A pooled surface is never the caller's to hand over: hold a reference of our own either way.
    if (surface && (retain || KMSurfaceGetPoolIdentifier(surface) != 0))
        KMSurfaceRetain(surface);
}

ZWKMSurface::~ZWKMSurface()
{
    KMSurfaceRelease(m_surface);
}

std::shared_ptr<ZWKMSurface> ZWKMSurface::createWithKMSurface(KMSurfaceRef surface, bool retain)
{
    return std::make_shared<ZWKMSurface>(surface, retain);
}

KMTextureRef ZWKMSurface::kmTexture() const
{
    return KMSurfaceGetTexture(m_surface);
}

QString ZWKMSurface::description() const
{
    return ZWFormat("<ZWKMSurface: %p -- surface %p, %ld x %ld>", (const void*)this, (const void*)m_surface,
                    long(KMSurfaceGetWidth(m_surface)), long(KMSurfaceGetHeight(m_surface)));
}
