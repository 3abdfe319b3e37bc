/*
 * Tests key-based access to render objects. The first test reads a table of keys from a layer, a
 * screen and a comp node, expecting each value and no error. It then writes by key, checking the
 * setters' side effects and the refusal of a read-only key. The second test checks which
 * properties the transform and comp nodes declare animatable, and reads and writes them by
 * parameter name through VivuAnimatedNodeValues.
 */
#include "RenderTestDoubles.h"
#include "TransformTestSupport.h"
#include "VivuAnimatedNodeValues.h"
#include "VivuTimelineControlEvent.h"

#include <gtest/gtest.h>

// Layers and patches answer their properties by key, and edits by key go through the setters (a layer
// hidden by key hides its comp node).
TEST(RenderPropertyTable, LayersAndPatchesAnswerTheirPropertiesByKey)
{
    registerTransformTestTypes();
    auto screen = std::make_shared<VivuTiledPatch>();
    screen->setCanvasSize(QSizeF(320, 200));
    screen->setDurationInFrames(48);
    screen->setExportName(QStringLiteral("Main"));
    // The parent is added first, yet the screen's "layers" row expects layer before parent, the
    // reverse of the order added.
    auto parent = addSquareLayer(*screen, QStringLiteral("parent"), 20, 0xff00ff00u, QPointF(50, 50));
    auto layer = addSquareLayer(*screen, QStringLiteral("layer"), 20, 0xffff0000u, QPointF(10, 10));
    layer->setParentLayer(parent);
    layer->setBlendMode(VivuLayer::BlendScreen);
    layer->setExpression(QStringLiteral("frame"), QStringLiteral("centerX"));

    struct Row {
        ZWObjectPtr object;
        const char* key;
        QVariant expected;
    };
    // Each expected value is written in the type its key answers: quint64 for blendMode, qint64
    // for durationInFrames and float for opacity.
    const QList<Row> rows = {
        {layer, "name", QStringLiteral("layer")},
        {layer, "isHidden", false},
        {layer, "blendMode", quint64(VivuLayer::BlendScreen)},
        {layer, "parentLayer", ZWVariant(parent)},
        {layer, "keyframeExpressions", QVariantMap{{QStringLiteral("centerX"), QStringLiteral("frame")}}},
        {screen, "durationInFrames", qint64(48)},
        {screen, "canvasSize", QSizeF(320, 200)},
        {screen, "exportName", QStringLiteral("Main")},
        {screen, "layers", QVariantList{ZWVariant(layer), ZWVariant(parent)}},
        {layer->comp()->sharedAs<ZWObject>(), "opacity", 1.0f},
    };
    for (const Row& row : rows) {
        // A fresh error for each row, so a description set by one key is not reported against the
        // next.
        ZWError error;
        EXPECT_EQ(row.object->valueForKey(QString::fromLatin1(row.key), &error), row.expected)
            << row.object->className().toStdString() << "." << row.key;
        EXPECT_TRUE(error.description.isEmpty()) << row.key;
    }

    // Hiding by key runs the setter, which also makes the comp node invisible.
    EXPECT_TRUE(layer->setValueForKey(true, QStringLiteral("isHidden")));
    EXPECT_TRUE(layer->isHidden());
    EXPECT_FALSE(layer->comp()->isVisible());
    // A double of 30.0 is accepted and read back as 30 frames per second.
    EXPECT_TRUE(screen->setValueForKey(30.0, QStringLiteral("framesPerSecond")));
    EXPECT_EQ(screen->framesPerSecond(), 30);
    ZWError error;
    // The layers key is read-only, so the write fails, sets the error and leaves both layers in
    // place.
    EXPECT_FALSE(screen->setValueForKey(QVariantList(), QStringLiteral("layers"), &error));
    EXPECT_EQ(error.code, 2); // read-only
    EXPECT_EQ(screen->layerCount(), 2);
}

// The parameters a layer's animation keys are the properties the node classes declare animatable, and
// their values are read and written through those properties.
TEST(RenderPropertyTable, AnimatedParametersAreTheTablesAnimatableProperties)
{
    registerTransformTestTypes();
    auto screen = std::make_shared<VivuTiledPatch>();
    auto layer = addSquareLayer(*screen, QStringLiteral("layer"), 20, 0xffff0000u, QPointF(10, 10));
    // The transform declares exactly these seven properties in this order; the comp node declares
    // only opacity.
    EXPECT_EQ(layer->transform()->keyframeableProperties(),
              QStringList({"centerX", "centerY", "scaleX", "scaleY", "anchorX", "anchorY", "rotationInDegrees"}));
    EXPECT_EQ(layer->comp()->keyframeableProperties(), QStringList({"opacity"}));

    VivuTorvixCompNode& comp = *layer->comp();
    // The write goes through the node's property, so the accessor and valueForParameter both read
    // back 0.25.
    EXPECT_TRUE(VivuAnimatedNodeValues::setValueForParameter(comp, QStringLiteral("opacity"), 0.25));
    EXPECT_EQ(comp.opacity(), 0.25f);
    EXPECT_EQ(VivuAnimatedNodeValues::valueForParameter(comp, QStringLiteral("opacity")), 0.25);
    // An integer 12 is accepted for rotation.
    EXPECT_TRUE(VivuAnimatedNodeValues::setValueForParameter(*layer->transform(), QStringLiteral("rotationInDegrees"), 12));
    EXPECT_EQ(layer->transform()->rotationInDegrees(), 12);
    // Not a number the node has.
    EXPECT_EQ(VivuAnimatedNodeValues::valueForParameter(comp, QStringLiteral("blur")), std::nullopt);
}
