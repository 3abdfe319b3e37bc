/*
 * Builds nested-screen projects for tests. SwatchTestClip is an element whose sub-patch holds one
 * shape layer named swatch with a single filled rectangle, and setSwatchColor and applyLayoutFrame
 * rewrite that rectangle and notify the layer. NestingProject registers the types and adds a root
 * node and a host screen to its graph. It then adds stencils, elements placed by top and left edge
 * rules, swatches and data sheets, dividing pixel sizes by the format's pixels per point. layOut
 * either reapplies the whole format or only redoes clip layout.
 */
#include "NestingTestSupport.h"

#include "PlinthArchiveTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTLayoutRule.h"
#include "QBTScreenTypes.h"
#include "QBTSheetRow.h"
#include "QBTSingleClipContainer.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWClassRegistry.h"
#include "ZWStyledRect.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(SwatchTestClip, QBTClipBaseElement)

void SwatchTestClip::defineProperties(ZWClassInfo& info)
{
    // Registers swatchColor on the class info with its getter and setter, so the colour can be
    // read and written by property name.
    info.addProperty("swatchColor", &SwatchTestClip::swatchColor, &SwatchTestClip::setSwatchColor);
}

std::shared_ptr<VivuShapeLayer> SwatchTestClip::swatchLayer() const
{
    // The result is null when the sub-patch has no layer of that name or that layer is not a shape
    // layer, as happens before didCreateSubpatch has run.
    return std::dynamic_pointer_cast<VivuShapeLayer>(sublayerNamed(QStringLiteral("swatch")));
}

void SwatchTestClip::setSwatchColor(const ZWColor& color)
{
    // The colour is stored even when no layer exists yet, so didCreateSubpatch can fill the
    // rectangle with it later.
    m_color = color;
    const std::shared_ptr<VivuShapeLayer> layer = swatchLayer();
    if (!layer || layer->shapesNode()->shapes().isEmpty())
        return;
    const auto rect = std::dynamic_pointer_cast<ZWStyledRect>(layer->shapesNode()->shapes().first());
    rect->setFillColor(color);
    // The edited rectangle is written back through setShapes, and the layer is told its shapes
    // node changed.
    layer->shapesNode()->setShapes({rect});
    layer->ownedNodeWasModified(layer->shapesNode());
}

void SwatchTestClip::didCreateSubpatch()
{
    // The rectangle starts at the origin, 10×10, and applyLayoutFrame later resizes it to the
    // element's frame.
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("swatch"));
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRectMake(0, 0, 10, 10));
    rect->setFillStyle(ZWStyledShape::FillColor);
    rect->setFillColor(m_color);
    layer->shapesNode()->setShapes({rect});
    subpatch()->addLayer(layer);
}

void SwatchTestClip::applyLayoutFrame(const QRectF& frame)
{
    if (const std::shared_ptr<VivuShapeLayer> layer = swatchLayer(); layer && !layer->shapesNode()->shapes().isEmpty()) {
        const auto rect = std::dynamic_pointer_cast<ZWStyledRect>(layer->shapesNode()->shapes().first());
        rect->setKMRect(KMRectMake(frame.x(), frame.y(), frame.width(), frame.height()));
        layer->shapesNode()->setShapes({rect});
        layer->ownedNodeWasModified(layer->shapesNode());
        // Anchor and centre both move to the frame's centre, so a frame at 20,30 sized 100×40 puts
        // both at 70,50.
        if (auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get())) {
            transform->setAnchorPoint(frame.center());
            transform->setCenterPoint(frame.center());
            layer->ownedNodeWasModified(layer->transformNode());
        }
    }
    // The base class layout runs whether or not a swatch layer exists, and always after the
    // rectangle is updated.
    QBTClipBaseElement::applyLayoutFrame(frame);
}

void RegisterNestingTestTypes()
{
    QBTScreensRegisterTypes();
    PlinthRegisterArchiveTestTypes();
    ZWClassRegistry::shared().registerClass<SwatchTestClip>();
}

NestingProject::NestingProject(QBTMobileScreenFormat screenFormat)
    : format(screenFormat), ppp(QBTMobileScreenFormatPixelsPerPoint(screenFormat))
{
    RegisterNestingTestTypes();
    // Elements of render copies take the app's colours and styles from the element's root node.
    graph->addNode(std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root")));
    host = std::make_shared<QBTMenuFragment>(QStringLiteral("Host"));
    host->makeDefaultClipContainers();
    host->setDefaultScreenFormat(format);
    graph->addNode(host);
}

QBTNestableFragmentPtr NestingProject::addStencil(const QString& name, const QSizeF& pixels)
{
    auto stencil = std::make_shared<QBTNestableFragment>(name);
    stencil->makeDefaultClipContainers();
    stencil->setDefaultScreenFormat(format);
    // At 2 pixels per point, for example, 750×1334 pixels becomes a content size of 375×667
    // points.
    stencil->setContentSizeInPoints(pixels / ppp);
    graph->addNode(stencil);
    return stencil;
}

QBTClipBaseElementPtr NestingProject::addElement(QBTMenuFragment& screen, const QString& name, const QRectF& pixels,
                                                 const ZWClassInfo& elementClass)
{
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &elementClass);
    screen.addClipContainer(container);
    const QBTClipBaseElementPtr element = container->clip();
    element->setContentSizeInPoints(pixels.size() / ppp);
    // Existing rules are cleared first, so the element ends with exactly two: a top offset and a
    // left offset from the screen edges.
    element->setLayoutRules({});
    for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeTop, pixels.y()}, std::pair{QBTLayoutEdgeLeft, pixels.x()}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
        // A rect at pixel 40,100 with ppp 2 gives a top offset of 50 points and a left offset of
        // 20.
        rule->setPointOffsetFromConstrainer(offset / ppp);
        element->addLayoutRule(rule);
    }
    return element;
}

std::shared_ptr<SwatchTestClip> NestingProject::addSwatch(QBTMenuFragment& screen, const QRectF& pixels,
                                                          const ZWColor& color)
{
    // The colour is applied after the element exists, which rewrites the rectangle if the swatch
    // layer is already there.
    auto swatch = add<SwatchTestClip>(screen, QStringLiteral("swatch"), pixels);
    swatch->setSwatchColor(color);
    return swatch;
}

std::shared_ptr<QBTDataSheetNode> NestingProject::addSheet(const QStringList& titles)
{
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Items"));
    for (const QString& title : titles)
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{QStringLiteral("title"), title}}));
    graph->addNode(sheet);
    return sheet;
}

void NestingProject::layOut()
{
    // If the host's tiled canvas differs from the format's render size, with an unknown size
    // compared as an empty size, the whole format is applied. Otherwise only clip layout is
    // redone.
    if (host->tiledPatch()->canvasSize() != host->renderSizeForFormat(format).value_or(QSizeF()))
        host->applyScreenFormat(format);
    else
        host->performClipLayoutForFormat(format);
}
