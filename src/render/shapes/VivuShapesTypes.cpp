/*
 * Registers the gradient style and the three styled-shape classes with the shared class registry,
 * after the layer engine's types.
 */
#include "VivuShapesTypes.h"

#include "VivuLayerEngineTypes.h"
#include "ZWClassRegistry.h"
#include "ZWGradientStyle.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"
#include "ZWStyledShape.h"

void VivuShapesRegisterTypes()
{
    VivuLayerEngineRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<ZWGradientStyle>();
    registry.registerClass<ZWStyledShape>();
    registry.registerClass<ZWStyledRect>();
    registry.registerClass<ZWStyledOval>();
}
