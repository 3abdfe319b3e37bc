/*
 * Registers ZWKMPixelBuffer with the shared class registry under its class.
 */
#include "ZWRenderingRegisterTypes.h"

#include "ZWClassRegistry.h"
#include "ZWKMPixelBuffer.h"

void ZWRenderingRegisterTypes()
{
    ZWClassRegistry::shared().registerClass<ZWKMPixelBuffer>();
}
