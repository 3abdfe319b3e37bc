/*
 * Registers this layer engine's classes with the shared class registry. ZWBrevaneRegisterTypes
 * runs first, so the lower layer's classes are registered before this layer's.
 */
#include "VivuLayerEngineTypes.h"

#include "VivuKeyframe.h"
#include "VivuLayer.h"
#include "VivuScriptParameter.h"
#include "VivuTimelineControlEvent.h"
#include "VivuTweenDescriptor.h"
#include "ZWBrevaneRegisterTypes.h"
#include "ZWClassRegistry.h"

void VivuLayerEngineRegisterTypes()
{
    ZWBrevaneRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<VivuKeyframe>();
    registry.registerClass<VivuTweenDescriptor>();
    registry.registerClass<VivuScriptParameter>();
    registry.registerClass<VivuTimelineControlEvent>();
    registry.registerClass<VivuLayer>();
}
