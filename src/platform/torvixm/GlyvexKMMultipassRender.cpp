/*
 * Renders a tree's nodes in dependency order on the CPU, each into an image of the rounded output
 * rectangle's size taken from the pool, or, for the root, into the destination itself when the
 * rectangle lies inside the surface. Intermediate images wait in a map and are dropped as soon as
 * every input reading them has been served. A process-wide stash of spare scratch buffers, guarded
 * by a mutex, lets short-lived renderers reuse memory earlier renderers allocated.
 */
#include "GlyvexKMMultipassRender.h"

#include "GlyvexRenderPass.h"
#include "GlyvexSideBusDelegate.h"
#include "GlyvexTree.h"
#include "KMSurface.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS(GlyvexKMMultipassRender, ZWObject)

namespace {
// Scratch memory of renderers that are gone, for the next ones: a renderer made for one render (an
// element filter's first) then blurs in memory already allocated and touched.
// Memory of unusually wide blurs is let go rather than kept.
constexpr size_t kSpareScratchCount = 4;
// 16 MiB: a buffer with a larger capacity is freed rather than stashed.
constexpr size_t kMaxSpareScratchBytes = size_t(16) << 20;
QMutex s_spareScratchMutex;
std::vector<std::vector<uint16_t>> s_spareScratch;
} // namespace

GlyvexKMMultipassRender::GlyvexKMMultipassRender(std::shared_ptr<ZWXSurfacePool> pool)
    : m_pool(pool ? std::move(pool) : std::make_shared<ZWXSurfacePool>())
{
    // The stash is shared by renderers on every thread, so it is only touched under the mutex.
    const QMutexLocker lock(&s_spareScratchMutex);
    if (!s_spareScratch.empty()) {
        m_scratch = std::move(s_spareScratch.back());
        s_spareScratch.pop_back();
    }
}

GlyvexKMMultipassRender::~GlyvexKMMultipassRender()
{
    // Empty buffers are not kept, and once kSpareScratchCount buffers are stashed further ones are
    // freed.
    if (m_scratch.empty() || m_scratch.capacity() * sizeof(uint16_t) > kMaxSpareScratchBytes)
        return;
    const QMutexLocker lock(&s_spareScratchMutex);
    if (s_spareScratch.size() < kSpareScratchCount)
        s_spareScratch.push_back(std::move(m_scratch));
}

bool GlyvexKMMultipassRender::kmRenderTree(const GlyvexTree* tree, KMSurfaceRef surface, const KMRect& outputRect,
                                           const ZWXRenderContext* context, ZWObject* sideBusDelegate)
{
    return renderTree(tree, surface, outputRect, context, sideBusDelegate, false);
}

bool GlyvexKMMultipassRender::kmRenderTreePart(const GlyvexTree* tree, KMSurfaceRef surface, const KMRect& rect,
                                               const ZWXRenderContext* context, ZWObject* sideBusDelegate)
{
    // The part must lie inside the surface, since its coordinates also address the input textures
    // one to one.
    if (!surface || !(rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= KMSurfaceGetWidth(surface)
                      && rect.y + rect.h <= KMSurfaceGetHeight(surface)))
        return false;
    return renderTree(tree, surface, rect, context, sideBusDelegate, true);
}

bool GlyvexKMMultipassRender::renderTree(const GlyvexTree* tree, KMSurfaceRef surface, const KMRect& outputRect,
                                         const ZWXRenderContext* context, ZWObject* sideBusDelegate,
                                         bool readTexturesAtRect)
{
    if (!tree || !surface)
        return false;
    QList<std::shared_ptr<GlyvexNode>> order;
    if (!tree->nodesInRenderOrder(order)) {
        ZWLog("** %s %@: the tree's connections form a loop", ZW_METHOD_NAME, m_name);
        return false;
    }
    // A tree with no nodes has no root and so no result.
    if (order.isEmpty())
        return false;
    // Non-finite edges are refused before they are rounded and converted to int.
    if (!std::isfinite(outputRect.x) || !std::isfinite(outputRect.y) || !std::isfinite(outputRect.w) ||
        !std::isfinite(outputRect.h))
        return false;
    // Edges are rounded separately, so x 10.4 and width 20.3 give left 10 and right 31, a width of
    // 21 pixels.
    const double left = std::round(outputRect.x), top = std::round(outputRect.y);
    const double right = std::round(outputRect.x + outputRect.w), bottom = std::round(outputRect.y + outputRect.h);
    const double surfaceWidth = KMSurfaceGetWidth(surface), surfaceHeight = KMSurfaceGetHeight(surface);
    // A rectangle wholly off the surface has nothing visible to write and is refused.
    if (right <= left || bottom <= top || right <= 0 || bottom <= 0 || left >= surfaceWidth || top >= surfaceHeight)
        return false;
    // Caps each side so the widths fit in int and an image's byte size stays bounded.
    const double maxSide = 65536;
    if (right - left > maxSide || bottom - top > maxSide)
        return false;
    const int width = int(right - left), height = int(bottom - top);

    GlyvexRenderPass pass(width, height, context, m_pool, m_scratch);
    if (readTexturesAtRect)
        pass.setTextureOrigin(int(left), int(top));
    auto* sideBus = dynamic_cast<GlyvexSideBusDelegate*>(sideBusDelegate);

    // The root renders straight into the destination when the rectangle lies inside it; otherwise into
    // a working image, whose visible part is copied at the end.
    const bool inside = left >= 0 && top >= 0 && right <= surfaceWidth && bottom <= surfaceHeight;
    // Only a rectangle wholly inside the surface is viewed directly; otherwise destination stays
    // null and every node, the root too, renders into pool images.
    const auto destination = inside ? GlyvexImage::surfaceRegion(surface, int(left), int(top), width, height) : nullptr;

    // How many inputs still need each node's image; images go as soon as nobody needs them.
    QHash<const GlyvexNode*, int> uses;
    // Counts one use per connected input, so a node feeding two inputs is released only after both
    // have read it.
    for (const auto& node : order)
        for (const auto& input : node->inputPorts())
            if (const auto upstream = input->connectedNode())
                ++uses[upstream.get()];
    QHash<const GlyvexNode*, GlyvexImagePtr> results;

    GlyvexImagePtr rootResult;
    for (const auto& node : order) {
        // The last node of the order is taken as the root, whose image is the render's result.
        const bool isRoot = node == order.last();
        std::vector<GlyvexImagePtr> inputs;
        for (const auto& input : node->inputPorts()) {
            const auto upstream = input->connectedNode();
            // An unconnected input, or one whose upstream image is not in results, reads as null.
            inputs.push_back(upstream ? results.value(upstream.get()) : nullptr);
        }
        GlyvexImagePtr result = node->resultWithoutRendering(pass, inputs);
        if (!result) {
            // Only the root may draw straight into the destination; every other node gets a fresh
            // pool image.
            result = isRoot && destination ? destination : pass.newImage();
            if (!result) {
                ZWLog("** %s %@: no memory for a %dx%d image of node '%@'", ZW_METHOD_NAME, m_name, width, height,
                      node->name());
                return false;
            }
            if (!node->render(pass, inputs, *result)) {
                ZWLog("** %s %@: node '%@' (%@) could not render", ZW_METHOD_NAME, m_name, node->name(), node->className());
                return false;
            }
        }
        // Every image of a render must have the rectangle's size, including one a node passed on
        // without rendering.
        if (!result || result->width() != width || result->height() != height)
            return false;
        if (sideBus)
            sideBus->multipassRenderDidRenderNode(*this, *node, *result);
        // Upstream images are released only after this node has rendered, since it reads them
        // until then.
        for (const auto& input : node->inputPorts())
            if (const auto upstream = input->connectedNode())
                if (--uses[upstream.get()] == 0)
                    results.remove(upstream.get());
        // The root's image is kept apart from results, since no input reads it.
        if (isRoot)
            rootResult = result;
        else
            results.insert(node.get(), result);
    }

    // The root rendered into the destination itself, so nothing is left to copy.
    if (rootResult == destination)
        return true;
    if (destination) {
        // The root passed on another image, which is copied whole into the destination.
        destination->copyFrom(*rootResult);
        return true;
    }
    // The visible part of a rectangle that reaches beyond the surface.
    const int x0 = int(std::max(0.0, left)), y0 = int(std::max(0.0, top));
    const int x1 = int(std::min(surfaceWidth, right)), y1 = int(std::min(surfaceHeight, bottom));
    const auto visible = GlyvexImage::surfaceRegion(surface, x0, y0, x1 - x0, y1 - y0);
    if (!visible)
        return false;
    // Surface row y takes row y − top of the root's image, shifted by the columns clipped on the
    // left.
    for (int y = y0; y < y1; ++y)
        std::copy_n(rootResult->row(y - int(top)) + (x0 - int(left)), x1 - x0, visible->mutableRow(y - y0));
    return true;
}

QString GlyvexKMMultipassRender::description() const
{
    return ZWFormat("<GlyvexKMMultipassRender: %p %@>", static_cast<const void*>(this), m_name);
}
