#include "VivuLayerEngineTypes.h"

#include "VivuKeyframe.h"
#include "VivuScriptParameter.h"
#include "VivuTimelineControlEvent.h"
#include "VivuTweenDescriptor.h"
#include "ZWClassRegistry.h"
#include "ZWOrderedMap.h"

void VivuLayerEngineRegisterTypes()
{
    auto& registry = ZWClassRegistry::shared();
    // The base of keyframes; archives may also hold plain maps.
    registry.registerClass<ZWOrderedMap>();
    registry.registerClass<VivuKeyframe>();
    registry.registerClass<VivuTweenDescriptor>();
    registry.registerClass<VivuScriptParameter>();
    registry.registerClass<VivuTimelineControlEvent>();
}
