#pragma once

#include "KMTypes.h"
#include "VivuCairoPicture.h"
#include "VivuTorvixBaseNode.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QVariantList>
#include <memory>
#include <optional>

class GlyvexKMMultipassRender;
class ZWXRenderContext;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// Applies a user-edited effect tree to one input picture: the "filter" node of content layers and
// elements, and the node of adjustment layers. The tree reads the picture as texture 0 and is driven by
// eight sliders ("Slider 1" … "Slider 8" of the render context), which carry labels and are keyframed
// by the keys "slider1" … "slider8". A scissor rectangle can restrict the effect to part of the canvas.
//
// Ports: input "input image"; output "filtered image". A node without a tree (or passing its
// foreground through) copies its input.
//
// GPU path: tile by tile (renderTileRegion). CPU (2D canvas) path: the whole filtered picture is
// rendered once with a 16-pixel margin on every side, read back, kept as a cairo image surface (at most
// 2400 pixels a side) until the node is marked for render, and drawn into the destination bitmap at its
// full size, moved back by the margin.
class VivuTorvixFilterNode : public VivuTorvixBaseNode {
    ZW_OBJECT(VivuTorvixFilterNode, VivuTorvixBaseNode)
public:
    static constexpr qint64 kSliderCount = 8;

    // initWithName: — the ports, no tree, 8 empty labels and the default render context.
    explicit VivuTorvixFilterNode(const QString& name = QString());
    ~VivuTorvixFilterNode() override;
    // Key-value properties: "customSliderNames", "renderContextParameters", "scissorEnabled" and
    // "scissorRect"; the sliders answer "slider1" … "slider8" besides.
    static void defineProperties(ZWClassInfo& info);

    // A new context with slider 1 = 0.5, slider 2 = 0.25 and slider 3 = 0.1.
    static std::shared_ptr<ZWXRenderContext> _createDefaultTorvixRenderContext();

    // --- tree and description
    // The base's (a copy of the tree, renderer dropped, tiles purged), then the CPU path's picture is
    // dropped and the description is rebuilt.
    void setRenderTree(const VivuEffectTreePtr& tree) override;
    // One line on what the tree renders: "(Empty effect, nothing is rendered)", "No effect applied (just
    // renders primary source image)", "Effect renders with node '…'", "Effect contains n nodes"; empty
    // until a tree is set (a decoded node keeps it empty).
    QString treeInfoString() const { return m_treeInfoString; }
    void _setTreeInfoString(const QString& info) { m_treeInfoString = info; }

    // --- sliders (index 0…7 for slider 1…8)
    // The context the tree renders with: slider values and every other parameter.
    std::shared_ptr<ZWXRenderContext> zwxRenderContext() const { return m_renderContext; }
    QVariantMap _renderContextPlist() const;
    void _takeRenderContextParametersFromPlist(const QVariantMap& plist);
    // Out of range: logged, 0.
    double doubleValueForSliderAtIndex(qint64 index) const;
    // Out of range: logged, nothing changes. A value equal to the stored one changes nothing; a
    // different one (NaN always is) is stored and the node is marked for render.
    void setDoubleValueForSliderAtIndex(double value, qint64 index);
    // The label, or a null string for none (out of range: logged, none).
    QString customNameForSliderAtIndex(qint64 index) const;
    // An empty name clears the label; an index outside the list is ignored. Labels do not change the
    // picture, so the node is not marked.
    void setCustomNameForSliderAtIndex(const QString& name, qint64 index);
    // Eight entries: a string or the null marker.
    QVariantList customSliderNames() const { return m_customSliderNames; }
    // Keeps exactly eight entries: strings as they are, anything else as the null marker.
    void _setCustomSliderNames(const QVariantList& names);

    // The node's base properties followed by "slider1" … "slider8".
    QStringList keyframeableProperties() const override;

    // --- scissor (canvas pixels)
    bool isScissorEnabled() const { return m_scissorEnabled; }
    // Marks the node for render when the flag changes.
    void setScissorEnabled(bool enabled);
    QRectF scissorRect() const { return m_scissorRect; }
    // Marks the node for render when the rectangle changes.
    void setScissorRect(const QRectF& rect);

    // --- rendering
    // Purges the tiles and drops the CPU path's cached picture.
    void setNeedsRender() override;
    // The input node's region of definition, else the owner's canvas.
    QRectF regionOfDefinition() const override;
    bool wantsLazyEvaluationOfInputs() const override { return true; }
    bool wantsPreAndPostEvaluation() const override { return true; }
    // Evaluates input 0's upstream output through the owner and keeps the result list for the tile.
    void willEvaluateWithContext(QVariantMap& context) override;
    void didEvaluateWithContext(QVariantMap& context) override;
    // One GPU tile: the tree over the input (or over the scissor part of it, the rest copied), as a
    // surface of the owner's pool. The input lists are not used: the input comes from the kept list or
    // from an input node that hands over its whole picture (VivuSingleTextureSource).
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    // --- CPU (2D canvas) path
    static QSizeF _filterMarginSize() { return QSizeF(16, 16); }
    bool supportsCanvas2DRendering() const override { return true; }
    // The whole filtered picture with its margin, in a new buffer the caller owns (pixel format 0x301),
    // or none (logged): the input node cannot hand over its picture, no surface access, no input picture,
    // or a failed read-back.
    KMPixelBufferRef _createPixbufByRenderingFilter();
    // Caches the rendered buffer in cairo's layout, scaled down to at most 2400 pixels a side, and the
    // cairo surface over it. Answers whether a cairo surface is cached afterwards.
    bool _createCachedCairoSurfaceFromPixbuf(KMPixelBufferRef buffer);
    // The cached picture, rendered first when there is none; owned by the node, none when rendering fails.
    KMPixelBufferRef cairoCompatibleKMPixelBuffer();
    // The size the cached picture stands for: the rendered size, before any scaling down.
    QSizeF cachedImageFullSize() const { return m_cairoPicture.fullSize(); }
    // Draws the cached picture into the destination (a ZWCairoBitmap) with the context's
    // "canvasContainerOffset", "affineTransform" (a QTransform), "opacity" and the clips of the
    // "clippingLayers". Answers the destination (untouched when nothing could be rendered), or none when
    // a rendered picture cannot be cached.
    ZWObjectPtr renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>& inputLists,
                                    QVariantMap& context) override;

    // Canvas drawing code for this node's cached picture; an empty image variable name stands for
    // "this.layerImage". The asset variable name is not used.
    QString writeCanvasJavaScriptCodeWithImageVarName(const QString& imageVarName, const QString& dynamicAssetVarName);

    // --- copy and archive
    // The base copy (every table property), then the description.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // "slider" followed by a number reads and writes that slider (1…8); other keys are unknown.
    QVariant valueForUndefinedKey(const QString& key, ZWError* error) const override;
    bool setValueForUndefinedKey(const QVariant& value, const QString& key, ZWError* error) override;

    // Reads the filtered surface into the buffer; a seam for tests of failed read-backs.
    virtual bool readBackSurface(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error) const;

private:
    // The renderer of the tree on the owner's pool, made when missing; none without an owner.
    GlyvexKMMultipassRender* treeRenderer();
    void releaseCPUCaches();
    // The node owning the output connected to the input, or none.
    TBNNode* upstreamNode() const;

    QString m_treeInfoString;
    std::shared_ptr<ZWXRenderContext> m_renderContext;
    QVariantList m_customSliderNames;
    bool m_scissorEnabled = false;
    QRectF m_scissorRect;
    TBNArrayListRef m_upstreamList;
    VivuCairoPicture m_cairoPicture;
    std::unique_ptr<GlyvexKMMultipassRender> m_renderer;
};

using VivuTorvixFilterNodePtr = std::shared_ptr<VivuTorvixFilterNode>;
