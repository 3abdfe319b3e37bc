#pragma once

#include "KMTypes.h"
#include "PixelTestSupport.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuNode.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixCompNode.h"

#include <QRectF>
#include <functional>
#include <memory>

// A picture source, as bitmap layers have: a caching render node over one picture that answers the
// pixels of the requested region as a pixel buffer of the region's size. It counts its renders and keeps
// the regions it was asked for.
class TestPictureNode : public VivuNode {
    ZW_OBJECT(TestPictureNode, VivuNode)
public:
    explicit TestPictureNode(const QString& name = QString());
    ~TestPictureNode() override;

    // A picture of the size whose pixels are premultiplied ARGB words from `pixel`.
    void setPicture(int width, int height, const std::function<uint32_t(int x, int y)>& pixel);
    void setSolidPicture(int width, int height, uint32_t premultipliedARGB);

    QRectF regionOfDefinition() const override { return QRectF(0, 0, m_width, m_height); }
    std::optional<QRectF> contentBounds() const override { return regionOfDefinition(); }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    int renders = 0;
    QList<QRectF> requestedRegions;
    // Called with each render's region and context before the picture is read (it may throw: a node
    // that fails).
    std::function<void(const QRectF& region, const QVariantMap& context)> willRender;

private:
    KMPixelBufferRef m_picture = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// A layer that builds the chain picture → transform → comp when it joins a patch, as content layers do.
class TestPictureLayer : public VivuLayer {
    ZW_OBJECT(TestPictureLayer, VivuLayer)
public:
    static std::shared_ptr<TestPictureLayer> createSolid(const QString& name, int width, int height,
                                                         uint32_t premultipliedARGB);

    void setOwner(VivuPatch* owner) override;

    TestPictureNode* picture() const;
    VivuLayerTransformNode* transform() const;
    VivuTorvixCompNode* comp() const;
};

// A square picture layer of one colour added on top of the patch's layers, turning about its middle,
// which sits at `centre`.
std::shared_ptr<TestPictureLayer> addSquareLayer(VivuPatch& patch, const QString& name, int side, uint32_t colour,
                                                 const QPointF& centre);

// Registers the render graph's classes and the test classes.
void registerTransformTestTypes();
