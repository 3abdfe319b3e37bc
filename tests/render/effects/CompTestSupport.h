#pragma once

#include "KMTypes.h"
#include "RenderTestSupport.h"
#include "VivuNode.h"
#include "VivuTorvixBaseNode.h"
#include "VivuTiledPatch.h"
#include "ZWXRenderContext.h"

#include <QList>
#include <QRectF>
#include <memory>

class ZWKMPixelBuffer;

// A caching image source answering a solid colour of the requested region's size, over a region of
// definition the test sets (none: the null-region answer of the node base). Counts its renders.
class TestColourNode : public VivuNode {
    ZW_OBJECT(TestColourNode, VivuNode)
public:
    explicit TestColourNode(const QString& name = QString());

    QRectF regionOfDefinition() const override { return rod; }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    QRectF rod = QRectF(0, 0, 64, 64);
    uint32_t colour = 0xffff0000; // premultiplied ARGB
    int renders = 0;
};

// A plain stream node: a background that tells no region of definition.
class TestRegionlessNode : public ZWStreamNode {
    ZW_OBJECT(TestRegionlessNode, ZWStreamNode)
public:
    TestRegionlessNode() { _setOutputs({TBNOutput::create(QStringLiteral("out"))}); }
};

// A side-results delegate that records what the tree is given before each render.
class RecordingRendererDelegate : public ZWObject, public VivuTorvixTiledRendererDelegate {
    ZW_OBJECT(RecordingRendererDelegate, ZWObject)
public:
    void tiledRendererWillRenderWithContext(VivuTorvixBaseNode* node, ZWXRenderContext* context) override;

    int renders = 0;
    double slider1 = -1;
    // Texture sizes by index at the last render (absent indexes: no texture).
    QMap<qint64, QSize> textureSizes;
};

void registerCompTestTypes();
