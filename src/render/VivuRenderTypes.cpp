#include "VivuRenderTypes.h"

#include "QBTGraphicsBaseNode.h"
#include "VivuElementCompNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuParentTransformOffsetNode.h"
#include "VivuPatch.h"
#include "VivuPatternNode.h"
#include "VivuShapesNode.h"
#include "VivuShapesTypes.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixCompNode.h"
#include "VivuTorvixFilterNode.h"
#include "VivuTorvixPattern.h"
#include "ZWClassRegistry.h"

void VivuRenderRegisterTypes()
{
    VivuShapesRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<VivuPatch>();
    registry.registerClass<VivuTiledPatch>();
    registry.registerClass<VivuLayerTransformNode>();
    registry.registerClass<VivuParentTransformOffsetNode>();
    registry.registerClass<VivuTorvixCompNode>();
    registry.registerClass<VivuElementCompNode>();
    registry.registerClass<VivuTorvixFilterNode>();
    registry.registerClass<VivuTorvixPattern>();
    registry.registerClass<VivuPatternNode>();
    registry.registerClass<QBTGraphicsBaseNode>();
    registry.registerClass<VivuShapesNode>();
}
