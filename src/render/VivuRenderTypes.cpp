/*
 * Registers the render graph's patch, transform, compositing, pose, layer, element, source and
 * filter classes with the shared ZWClassRegistry, so that they can later be created by class. The
 * shapes registration in VivuShapesRegisterTypes runs first. Each class is added through
 * registerClass with its type as the template argument. The function keeps no state of its own and
 * returns nothing.
 */
#include "VivuRenderTypes.h"

#include "QBTBackgroundShapeFilterNode.h"
#include "QBTBlurFilterNode.h"
#include "QBTClipElementCompNode.h"
#include "QBTGraphicsBaseNode.h"
#include "QBTScriptedFilterNode.h"
#include "QBTShadowFilterNode.h"
#include "QBTSubimageLayer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "VivuAVFMovieSourceNode.h"
#include "VivuBitmapLayer.h"
#include "VivuCanvasElement.h"
#include "VivuContentLayer.h"
#include "VivuContentPose.h"
#include "VivuElement.h"
#include "VivuElementCompNode.h"
#include "VivuImageElement.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuMovieLayer.h"
#include "VivuAudioElement.h"
#include "VivuAudioLayer.h"
#include "VivuParentTransformOffsetNode.h"
#include "VivuPatch.h"
#include "VivuPatternNode.h"
#include "VivuShapePose.h"
#include "VivuShapesNode.h"
#include "VivuShapesTypes.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixCompNode.h"
#include "VivuTorvixFilterNode.h"
#include "VivuAdjustmentLayer.h"
#include "VivuCanvasBasedContentNode.h"
#include "VivuCanvasPatch.h"
#include "VivuCanvasPatchContainerNode.h"
#include "VivuCanvasScriptLayer.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTorvixPattern.h"
#include "VivuVideoElement.h"
#include "ZWClassRegistry.h"

void VivuRenderRegisterTypes()
{
    // The shapes types are registered before any class listed here.
    VivuShapesRegisterTypes();
    // The registry is one shared instance, so every registerClass call below adds to the same
    // table.
    auto& registry = ZWClassRegistry::shared();
    // Patch classes; VivuTiledPatch is the patch type whose tile size, pool and records
    // VivuTileMemo::memoForPatch reads.
    registry.registerClass<VivuPatch>();
    registry.registerClass<VivuTiledPatch>();
    // Transform and compositing nodes follow, then the patterns and the clip compositing node.
    registry.registerClass<VivuLayerTransformNode>();
    registry.registerClass<VivuParentTransformOffsetNode>();
    registry.registerClass<VivuTorvixCompNode>();
    registry.registerClass<VivuElementCompNode>();
    registry.registerClass<VivuTorvixFilterNode>();
    registry.registerClass<VivuTorvixPattern>();
    registry.registerClass<VivuPatternNode>();
    registry.registerClass<QBTClipElementCompNode>();
    // Poses, the content layer and base element, then the nodes that draw shapes, text and
    // canvases.
    registry.registerClass<VivuContentPose>();
    registry.registerClass<VivuShapePose>();
    registry.registerClass<VivuContentLayer>();
    registry.registerClass<VivuElement>();
    registry.registerClass<QBTGraphicsBaseNode>();
    registry.registerClass<VivuShapesNode>();
    registry.registerClass<VivuTextNode>();
    registry.registerClass<VivuCanvasScriptableNode>();
    registry.registerClass<VivuCanvasPatchContainerNode>();
    registry.registerClass<VivuCanvasBasedContentNode>();
    // VivuSeparatelyRenderingElementPatch declares VivuPatch as its base through ZW_DEFINE_CLASS;
    // VivuPatch is registered at the top of this list.
    registry.registerClass<VivuSeparatelyRenderingElementPatch>();
    registry.registerClass<VivuCanvasPatch>();
    // Image and movie source nodes, then the sub-image container node.
    registry.registerClass<VivuImageSourceNode>();
    registry.registerClass<VivuAVFMovieSourceNode>();
    registry.registerClass<QBTSubimagePatchContainerNode>();
    // The layer classes, with the sub-image layer last among them.
    registry.registerClass<VivuBitmapLayer>();
    registry.registerClass<VivuShapeLayer>();
    registry.registerClass<VivuTextLayer>();
    registry.registerClass<VivuCanvasScriptLayer>();
    registry.registerClass<VivuAdjustmentLayer>();
    registry.registerClass<VivuMovieLayer>();
    registry.registerClass<QBTSubimageLayer>();
    // Element classes, including the audio layer and audio element.
    registry.registerClass<VivuCanvasElement>();
    registry.registerClass<VivuImageElement>();
    registry.registerClass<VivuVideoElement>();
    registry.registerClass<VivuAudioLayer>();
    registry.registerClass<VivuAudioElement>();
    // Filter nodes close the list.
    registry.registerClass<QBTBlurFilterNode>();
    registry.registerClass<QBTScriptedFilterNode>();
    registry.registerClass<QBTBackgroundShapeFilterNode>();
    registry.registerClass<QBTShadowFilterNode>();
}
