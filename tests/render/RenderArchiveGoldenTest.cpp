/*
 * Pins the archive format of layers, patches and render nodes against stored golden files. Each
 * entry pairs a golden name with an object. The "-new" entries are freshly created objects that
 * pin the archive of default values. The three sample builders set many properties to non-default
 * values, so their archives hold those values rather than the defaults. A non-empty string from
 * the golden check is the failure message.
 */
#include "EffectTreeTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTClipElementCompNode.h"
#include "TransformTestSupport.h"
#include "VivuContentLayer.h"
#include "VivuContentPose.h"
#include "VivuElement.h"
#include "VivuKeyframe.h"
#include "VivuScriptParameter.h"
#include "VivuShapesNode.h"
#include "VivuTimelineControlEvent.h"
#include "VivuTorvixFilterNode.h"
#include "ZWGradientStyle.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"

#include <gtest/gtest.h>

namespace {

// A screen of every kind of layer the engine archives, each with its values away from the defaults.
std::shared_ptr<VivuTiledPatch> sampleScreen()
{
    // Screen-level values: canvas size, timing, a root script, autokeyframing with a property
    // mask, an export name and one timeline control event.
    auto screen = std::make_shared<VivuTiledPatch>();
    screen->setName(QStringLiteral("screen"));
    screen->setCanvasSize(QSizeF(300, 200));
    screen->setDurationInFrames(90);
    screen->setFramesPerSecond(25);
    screen->setRootScript(QStringLiteral("this.ready = true;"));
    screen->setAutokeyframingEnabled(true);
    screen->setAutokeyframingPropertyMask(5);
    screen->setExportName(QStringLiteral("Golden Screen"));
    screen->addControlEvent(std::make_shared<VivuTimelineControlEvent>(VivuTimelineControlEvent::TypePlayback,
                                                                       QStringLiteral("loop"), 30));

    // A picture layer: transform, comp values, blending, keyframes, expressions and scripts.
    auto picture = addSquareLayer(*screen, QStringLiteral("picture"), 40, 0xff3366ccu, QPointF(100, 80));
    picture->transform()->setScaleX(1.5);
    picture->transform()->setScaleY(0.75);
    picture->transform()->setAnchorX(12);
    picture->transform()->setAnchorY(-3.5);
    picture->transform()->setRotationInDegrees(30);
    picture->comp()->setOpacity(0.625);
    picture->setBlendMode(VivuLayer::BlendMultiply);
    picture->setLocked(true);
    picture->setHiddenFromEditing(true);
    picture->setInheritsClip(true);
    picture->setAutosizeMode(3);
    // Two keyframes, at frames 0 and 24, each set centerX (100 then 180) and opacity (1 then
    // 0.25), so the archive holds per-keyframe values for two properties.
    for (const qint64 frame : {0, 24}) {
        auto keyframe = std::make_shared<VivuKeyframe>();
        keyframe->setFrameIndex(frame);
        keyframe->setValue(frame == 0 ? 100.0 : 180.0, QStringLiteral("centerX"));
        keyframe->setValue(frame == 0 ? 1.0 : 0.25, QStringLiteral("opacity"));
        picture->addKeyframe(keyframe);
    }
    // Two properties get expressions, but only rotation gets a context map, so both an expression
    // with a context and one without are archived.
    picture->setExpression(QStringLiteral("frame * 2"), QStringLiteral("rotationInDegrees"));
    picture->setExpressionContext(QVariantMap{{QStringLiteral("speed"), 2}}, QStringLiteral("rotationInDegrees"));
    picture->setExpression(QStringLiteral("key"), QStringLiteral("centerY"));
    picture->setScript(QStringLiteral("console.log('click');"), QStringLiteral("click"));
    auto parameter = std::make_shared<VivuScriptParameter>();
    parameter->setName(QStringLiteral("wobble"));
    parameter->setDoubleValue(0.5);
    // The script parameter is attached to the picture's transform node, not to the layer.
    picture->transform()->setScriptParameters({parameter});

    // A child that inherits the picture's transform, hidden, and a clip layer above it.
    auto child = addSquareLayer(*screen, QStringLiteral("child"), 10, 0xff00ff00u, QPointF(20, 20));
    // Linking the child to the picture puts a reference between two layers of the same screen into
    // the archive.
    child->setParentLayer(picture);
    child->setInheritsTransform(true);
    child->setHidden(true);
    auto clip = addSquareLayer(*screen, QStringLiteral("clip"), 30, 0xffffffffu, QPointF(150, 100));
    clip->setIsClipLayer(true);
    // The clip layer's transform is set not to render, one more non-default value in the archive.
    clip->transform()->setRendersTransform(false);

    // A content layer with an effect filter and poses, one of them an alias.
    auto content = VivuLayer::create<VivuContentLayer>(QStringLiteral("content"));
    screen->addLayer(content);
    content->createTorvixFilterNodeAndConnectToOutput(nullptr);
    // The filter values are set only if the node just created is a Torvix filter node; otherwise
    // they are absent from the archive and the golden comparison differs.
    if (auto* filter = dynamic_cast<VivuTorvixFilterNode*>(content->filterNode().get())) {
        filter->setRenderTree(makeColorizeTree(0.25, 0.5, 1));
        filter->_setCustomSliderNames({QStringLiteral("Amount"), QStringLiteral("Spread")});
        filter->setScissorEnabled(true);
        filter->setScissorRect(QRectF(5, 6, 70, 80));
    }
    content->setTorvixFilterEnabled(true);
    content->setLayerContentSourceType(2);
    content->setLayerContentSourceTag(8200);
    content->setDynamic(true);
    content->setContentVariableName(QStringLiteral("avatar"));
    auto pose = VivuContentPose::create();
    pose->setFrameIndex(4);
    pose->setTag(8201);
    pose->setContentArray({QStringLiteral("first"), 2});
    pose->setContentBoundingBox(QRectF(1, 2, 30, 40));
    content->addContentPose(pose);
    // The alias is made from the pose and given its own frame index, 9 against the pose's 4, so
    // both are archived with distinct frames.
    auto alias = VivuContentPose::createAliasOf(pose);
    alias->setFrameIndex(9);
    content->addContentPose(alias);

    return screen;
}

// A screen of the default size and timing with an element, its sub-patch and its comp node. (A
// sub-patch read back from an archive takes the values its superpatch has while it is being read,
// before the superpatch's own values are read.)
std::shared_ptr<VivuTiledPatch> sampleElementScreen()
{
    auto screen = std::make_shared<VivuTiledPatch>();
    screen->setName(QStringLiteral("element screen"));
    auto element = VivuLayer::create<VivuElement>(QStringLiteral("element"));
    element->setInFrame(6);
    element->setDurationInFrames(40);
    element->setCanProceedIfTorvixFilterUnsupported(true);
    element->setWarningTextIfTorvixFilterUnsupported(QStringLiteral("no filters here"));
    // The sub-patch is created with the screen as its superpatch.
    auto subpatch = VivuTiledPatch::createWithSuperpatch(screen);
    subpatch->setName(QStringLiteral("element patch"));
    subpatch->setExportName(QStringLiteral("inner patch"));
    addSquareLayer(*subpatch, QStringLiteral("inner"), 8, 0xffff0000u, QPointF(4, 4));
    element->setSubpatch(subpatch);
    auto elementComp = ZWStreamNode::create<QBTClipElementCompNode>(QStringLiteral("layer comper: element"));
    // The comp node is owned by the element in the comp role. Its controlling layer and element
    // links are set only after the element has been added to the screen.
    element->_setOwnedNode(elementComp, kVivuLayerNodeRole_Comp);
    screen->addLayer(element);
    elementComp->setControllingLayer(element.get());
    elementComp->setElement(element);
    return screen;
}

// A shapes node with a rectangle of rounded corners and a gradient oval.
std::shared_ptr<VivuShapesNode> sampleShapesNode()
{
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{10, 20, 30, 40});
    rect->setCornerRadius(4);
    rect->setFillColor(ZWColor::colorWithRGBA_sRGB(1, 0.5, 0, 1));
    rect->setStrokeColor(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 0.5));
    rect->setStrokeWidth(2.5);
    rect->setStrokeStyle(1);
    auto oval = std::make_shared<ZWStyledOval>();
    oval->setKMRect(KMRect{0, 0, 50, 25});
    // The oval is filled with a gradient running from its origin to the far corner of its 50 by 25
    // rectangle.
    oval->setFillStyle(ZWStyledShape::FillGradient);
    auto gradient = std::make_shared<ZWGradientStyle>();
    gradient->setOriginPoint(QPointF(0, 0));
    gradient->setEndPoint(QPointF(50, 25));
    oval->setFillGradientStyle(gradient);
    auto node = ZWStreamNode::create<VivuShapesNode>(QStringLiteral("shapes"));
    // The shapes are stored in this order, rectangle then oval.
    node->setShapes({rect, oval});
    return node;
}

} // namespace

// Archives of the layers, patches and render nodes, pinned: the format does not change when the way
// the classes write it does.
TEST(RenderArchiveGolden, ArchivesMatchTheirGoldenFiles)
{
    // Done before any object is built or archived.
    registerTransformTestTypes();
    const std::pair<const char*, ZWObjectPtr> objects[] = {
        {"layer-new", VivuLayer::create(QStringLiteral("fresh"))},
        {"patch-new", std::make_shared<VivuPatch>()},
        {"transform-node-new", ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("trs"))},
        {"comp-node-new", ZWStreamNode::create<VivuTorvixCompNode>(QStringLiteral("comp"))},
        {"content-layer-new", VivuLayer::create<VivuContentLayer>(QStringLiteral("content"))},
        {"element-new", VivuLayer::create<VivuElement>(QStringLiteral("element"))},
        {"screen", sampleScreen()},
        {"element-screen", sampleElementScreen()},
        {"shapes-node", sampleShapesNode()},
    };
    for (const auto& [name, object] : objects) {
        // Each entry is checked against the golden file under "render/", for example
        // "render/screen". An empty result means the archive matched.
        const QString failure = PlinthCheckArchiveGolden(QStringLiteral("render/%1").arg(QLatin1String(name)), object);
        EXPECT_TRUE(failure.isEmpty()) << name << ": " << failure.toStdString();
    }
}
