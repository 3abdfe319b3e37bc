/*
 * Registers nine classes with the shared class registry, one call each: the effect tree class,
 * seven effect node classes, and the pattern favourite class. Archived trees and their nodes are
 * stored as objects of these registered classes.
 */
#include "ZWTorvixRegisterTypes.h"

#include "GlyvexBufNode_GaussianBlur.h"
#include "GlyvexGenNode_Pattern.h"
#include "GlyvexOpNode_Blend.h"
#include "GlyvexOpNode_ClipMaskCombine.h"
#include "GlyvexOpNode_Colorize.h"
#include "GlyvexOpNode_Premultiply.h"
#include "GlyvexTextureSourceNode.h"
#include "GlyvexTree.h"
#include "ZWClassRegistry.h"
#include "ZWTorvixFilterPlugin.h"

void ZWTorvixRegisterTypes()
{
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<GlyvexTree>();
    registry.registerClass<GlyvexTextureSourceNode>();
    registry.registerClass<GlyvexBufNode_GaussianBlur>();
    registry.registerClass<GlyvexOpNode_Premultiply>();
    registry.registerClass<GlyvexOpNode_Blend>();
    registry.registerClass<GlyvexOpNode_ClipMaskCombine>();
    registry.registerClass<GlyvexOpNode_Colorize>();
    registry.registerClass<GlyvexGenNode_Pattern>();
    registry.registerClass<ZWTorvixFilterPlugin>();
}
