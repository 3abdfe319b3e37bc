/*
 * Fills the shared class registry, first by calling the foundation, rendering and Torvix
 * registration functions, then by registering this layer's fourteen classes.
 */
#include "ZWBrevaneRegisterTypes.h"

#include "TBNArrayListDictionary.h"
#include "TBNInput.h"
#include "TBNMutablePatch.h"
#include "TBNNode.h"
#include "TBNOutput.h"
#include "ZWClassRegistry.h"
#include "ZWCurveList.h"
#include "ZWFcurve.h"
#include "ZWGradient.h"
#include "ZWMutableArray.h"
#include "ZWOrderedMap.h"
#include "ZWRenderingRegisterTypes.h"
#include "ZWScriptableBaseNode.h"
#include "ZWStreamNode.h"
#include "ZWStreamPatch.h"
#include "ZWTorvixRegisterTypes.h"
#include "ZWXRenderContext.h"

// Registers every creatable class of the platform layer (foundation, rendering wrappers, node graph,
// curves, effect trees). Safe to call more than once.
void ZWBrevaneRegisterTypes()
{
    // The lower layers are registered before this layer's classes are added to the same shared
    // registry.
    ZWFoundationRegisterTypes();
    ZWRenderingRegisterTypes();
    ZWTorvixRegisterTypes();
    ZWClassRegistry& registry = ZWClassRegistry::shared();
    // Each registerClass<T>() call names one class; the node graph's node, input, output and patch
    // classes sit together with the stream, curve and gradient types.
    registry.registerClass<ZWOrderedMap>();
    registry.registerClass<TBNNode>();
    registry.registerClass<TBNInput>();
    registry.registerClass<TBNOutput>();
    registry.registerClass<TBNMutablePatch>();
    registry.registerClass<TBNArrayListDictionary>();
    registry.registerClass<ZWStreamNode>();
    registry.registerClass<ZWStreamPatch>();
    registry.registerClass<ZWScriptableBaseNode>();
    registry.registerClass<ZWXRenderContext>();
    registry.registerClass<ZWMutableArray>();
    registry.registerClass<ZWCurveList>();
    registry.registerClass<ZWFcurve>();
    registry.registerClass<ZWGradient>();
}
