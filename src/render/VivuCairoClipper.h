#pragma once

typedef struct _cairo cairo_t;

// A render node whose content can clip drawing on the CPU (2D canvas) path: shapes and canvas-script
// nodes of clipping layers. Nodes that draw a clipped layer hand their cairo context to each clipper
// of the layer before they draw.
class VivuCairoClipper {
public:
    virtual ~VivuCairoClipper();

    // Intersects the context's clip with the node's content, in the context's current user space.
    virtual void applyClipToCairo(cairo_t* cr) = 0;
};
