#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

#include <memory>
#include <vector>

class GlyvexTree;
class ZWXRenderContext;
class ZWXSurfacePool;

// Renders effect trees into surfaces on the CPU. Working images come from the surface pool the
// renderer was made with (a pool of its own when none).
//
// kmRenderTree:inSurface:outputRect:renderContext:sideBusDelegate: draws the tree's result into the
// output rectangle of the destination (its edges rounded to whole pixels), replacing what the
// rectangle held; pixels outside it are untouched. Every image of the render has the rectangle's
// size; input textures come from the context and are stretched over it (a texture of that size is
// used as it is). The answer is false, with the surface untouched, when there is no tree, no root
// node, no surface or an empty rectangle, or when a node cannot render (no memory for its image).
//
// The caller holds the thread's surface access (KMSurfaceBeginAccessOnThread) as for any render.
class GlyvexKMMultipassRender : public ZWObject {
    ZW_OBJECT(GlyvexKMMultipassRender, ZWObject)
public:
    // initWithSurfacePool:
    explicit GlyvexKMMultipassRender(std::shared_ptr<ZWXSurfacePool> pool = nullptr);
    ~GlyvexKMMultipassRender() override;
    GlyvexKMMultipassRender(const GlyvexKMMultipassRender&) = delete;
    GlyvexKMMultipassRender& operator=(const GlyvexKMMultipassRender&) = delete;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const std::shared_ptr<ZWXSurfacePool>& surfacePool() const { return m_pool; }

    // The side-bus delegate, when it implements GlyvexSideBusDelegate, sees every node's result.
    bool kmRenderTree(const GlyvexTree* tree, KMSurfaceRef surface, const KMRect& outputRect,
                      const ZWXRenderContext* context, ZWObject* sideBusDelegate = nullptr);
    bool kmRenderTree(const std::shared_ptr<GlyvexTree>& tree, KMSurfaceRef surface, const KMRect& outputRect,
                      const ZWXRenderContext* context, ZWObject* sideBusDelegate = nullptr)
    {
        return kmRenderTree(tree.get(), surface, outputRect, context, sideBusDelegate);
    }

    // Renders only the part `rect` of a tree whose input textures all have the destination's size:
    // every image of the render has the rectangle's size and reads the textures at the same rectangle,
    // one to one, so the pixels written equal those part of a render of the whole surface would write
    // — for trees whose nodes work pixel by pixel (the caller makes sure of that). The rectangle must
    // lie inside the surface.
    bool kmRenderTreePart(const GlyvexTree* tree, KMSurfaceRef surface, const KMRect& rect,
                          const ZWXRenderContext* context, ZWObject* sideBusDelegate = nullptr);

    QString description() const override;

private:
    bool renderTree(const GlyvexTree* tree, KMSurfaceRef surface, const KMRect& outputRect,
                    const ZWXRenderContext* context, ZWObject* sideBusDelegate, bool readTexturesAtRect);

    std::shared_ptr<ZWXSurfacePool> m_pool;
    QString m_name;
    std::vector<uint16_t> m_scratch;
};
