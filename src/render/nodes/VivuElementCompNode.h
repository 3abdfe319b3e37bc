#pragma once

#include "VivuNode.h"

// The "imageSrc" node of an element: renders the element's sub-patch over the image below the element,
// which the patch's wiring connects to its single input.
//
// Ports: input "background image", output "element rendered image". The evaluation of the sub-patch
// comes with the element classes.
class VivuElementCompNode : public VivuNode {
    ZW_OBJECT(VivuElementCompNode, VivuNode)
public:
    explicit VivuElementCompNode(const QString& name = QString());
};

using VivuElementCompNodePtr = std::shared_ptr<VivuElementCompNode>;
