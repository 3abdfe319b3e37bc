#pragma once

#include "EffectTreeTestSupport.h"
#include "KMTypes.h"
#include "VivuCairoClipper.h"
#include "VivuNode.h"
#include "VivuPatternFavorites.h"
#include "VivuSingleTextureSource.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixFilterNode.h"
#include "VivuTorvixPattern.h"

#include <optional>
#include <QList>
#include <QRectF>
#include <memory>

class GlyvexTree;
class ZWTorvixFilterPlugin;

// Premultiplied ARGB words of the colours the tests draw with.
constexpr uint32_t kOpaqueRed = 0xffff0000u;
constexpr uint32_t kOpaqueGreen = 0xff00ff00u;

// A source node that hands over one whole picture (a plain field of one colour), as bitmap sources do.
class PictureSourceNode : public VivuNode, public VivuSingleTextureSource {
    ZW_OBJECT(PictureSourceNode, VivuNode)
public:
    explicit PictureSourceNode(const QString& name = QString());
    ~PictureSourceNode() override;

    // A new plain picture of the size and colour (premultiplied ARGB); with a second colour, a
    // checkerboard of 8-pixel squares of the two.
    void setPicture(uint32_t width, uint32_t height, uint32_t colour, std::optional<uint32_t> otherColour = {});

    bool canProvideSingleTexture() const override { return canProvide; }
    KMTextureRef kmTexture() const override;
    QRectF regionOfDefinition() const override;

    bool canProvide = true;

private:
    KMPixelBufferRef m_picture = nullptr;
};

// A source node that renders every tile as a pooled surface of one colour (premultiplied ARGB).
class TileSourceNode : public VivuNode {
    ZW_OBJECT(TileSourceNode, VivuNode)
public:
    explicit TileSourceNode(const QString& name = QString());

    QRectF regionOfDefinition() const override { return QRectF(0, 0, -1, -1); }
    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    uint32_t colour = kOpaqueRed;
    int renders = 0;
};

// A filter node that counts its render marks and read-backs, and can fail its read-backs.
class CountingFilterNode : public VivuTorvixFilterNode {
    ZW_OBJECT(CountingFilterNode, VivuTorvixFilterNode)
public:
    using VivuTorvixFilterNode::VivuTorvixFilterNode;

    void setNeedsRender() override
    {
        ++renderMarks;
        VivuTorvixFilterNode::setNeedsRender();
    }

    int renderMarks = 0;
    mutable int readBacks = 0;
    bool failReadBack = false;

protected:
    bool readBackSurface(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error) const override;
};

// A pattern that counts its read-backs (one per render) and can fail them.
class CountingPattern : public VivuTorvixPattern {
    ZW_OBJECT(CountingPattern, VivuTorvixPattern)
public:
    mutable int readBacks = 0;
    bool failReadBack = false;

protected:
    bool readBackSurface(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error) const override;
};

// A node whose content clips CPU-path drawing to a rectangle.
class RectClipperNode : public VivuNode, public VivuCairoClipper {
    ZW_OBJECT(RectClipperNode, VivuNode)
public:
    using VivuNode::VivuNode;
    void applyClipToCairo(cairo_t* cr) override;

    QRectF clipRect;
    int clips = 0;
};

// Favourites held in a plain list.
class TestPatternFavorites : public VivuPatternFavorites {
public:
    QList<std::shared_ptr<ZWTorvixFilterPlugin>> torvixPatternPlugins() const override { return favorites; }
    QList<std::shared_ptr<ZWTorvixFilterPlugin>> favorites;
};

// A tree of `count` unconnected colourise nodes, the first one at the root.
std::shared_ptr<GlyvexTree> makeTreeWithNodeCount(int count);

// The pixel (premultiplied ARGB word) of a surface, a pixel buffer or a tile object.
uint32_t surfacePixel(KMSurfaceRef surface, int x, int y);
uint32_t bufferPixel(KMPixelBufferRef buffer, int x, int y);
uint32_t tilePixel(const QVariant& tile, int x, int y);

void registerFilterPatternTestTypes();
