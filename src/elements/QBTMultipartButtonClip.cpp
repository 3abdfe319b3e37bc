/*
 * Draws a button split into titled parts, with one text layer per title above a content shape
 * layer and a root layer. The title list drives everything: setting it, or decoding an archive
 * whose layers don't match, rebuilds the text layers. applySuggestedLayoutSize then measures those
 * layers for the chosen screen format, places them left to right, builds border plus divider or
 * circle shapes into the content layer, and hands the measured size to the base class.
 * applyLayoutFrame later fits the stored shapes to the final frame.
 */
#include "QBTMultipartButtonClip.h"

#include "QBTColorUtils.h"
#include "QBTElementValueSupport.h"
#include "QBTShapeElementLayers.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTMultipartButtonClip, QBTClipBaseElement)

namespace {

// Layers below the title layers: the content layer and the root.
constexpr qsizetype kFixedLayerCount = 2;

// The whole number nearest to v, halves away from zero.
double nearest(double v)
{
    return std::round(v);
}

VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

} // namespace

QBTMultipartButtonClip::QBTMultipartButtonClip()
    : m_buttonTitles({QStringLiteral("Part 1"), QStringLiteral("Part 2"), QStringLiteral("Part 3")})
{
}

QBTMultipartButtonClip::~QBTMultipartButtonClip() = default;

void QBTMultipartButtonClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTMultipartButtonClip;
    // whenMissing supplies the highlight colour type for archives that lack the key.
    info.addProperty("clipColorType", &T::clipColorTypeValue, &T::setClipColorType)
        .archived("QBT::clipColorType")
        .decodedInto(&T::m_clipColorType)
        .whenMissing(quint64(QBTClipColorTypeHighlight))
        .inspectable();
    info.addProperty("useCustomColor", &T::useCustomColor, &T::setUseCustomColor)
        .archived("QBT::overrideClipColor")
        .decodedInto(&T::m_useCustomColor)
        .inspectable();
    info.addProperty("customColor", &T::customColor, &T::setCustomColor)
        .archived("QBT::customColor", ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_customColor)
        .inspectable();
    info.addProperty("useDataSlotColor", &T::useDataSlotColor, &T::setUseDataSlotColor)
        .archived("QBT::useDataSlotColor")
        .decodedInto(&T::m_useDataSlotColor);
    info.addProperty("colorSourceDataSlot", &T::colorSourceDataSlot, &T::setColorSourceDataSlot)
        .archived("QBT::colorSourceDataSlot")
        .decodedInto(&T::m_colorSourceDataSlot);
    // Read straight into the list (a missing key: no parts); initWithCoder checks the title layers.
    info.addProperty("buttonTitles", &T::buttonTitles, &T::setButtonTitles)
        .archived("QBT::buttonTitles", ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_buttonTitles)
        .inspectable();
    info.addProperty("dataFormat", &T::dataFormat, &T::setDataFormat)
        .archived("QBT::dataFormat")
        .inspectable();
    info.addProperty("updatesContentFromDataSlot", &T::updatesContentFromDataSlot, &T::setUpdatesContentFromDataSlot)
        .archived("QBT::updatesContentFromDataSlot")
        .inspectable();
    info.addProperty("savesContentToDataSlot", &T::savesContentToDataSlot, &T::setSavesContentToDataSlot)
        .archived("QBT::savesContentToDataSlot")
        .inspectable();
    info.addProperty("contentUpdateSourceDataSlot", &T::contentUpdateSourceDataSlot, &T::setContentUpdateSourceDataSlot)
        .archived("QBT::contentUpdateSourceDataSlot", ZWArchiveOption::Conditional);
}

void QBTMultipartButtonClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    // The properties are written after the base class's keys, from the property table defined
    // above.
    encodeProperties(coder, staticClassInfo());
}

bool QBTMultipartButtonClip::initWithCoder(ZWCoder& coder)
{
    if (!QBTClipBaseElement::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // The archived title layers stay when they show the titles (a document reads back as it was written).
    bool layersShowTitles = subpatch() && subpatch()->layerCount() == kFixedLayerCount + m_buttonTitles.size();
    for (qsizetype i = 0; layersShowTitles && i < m_buttonTitles.size(); ++i) {
        const std::shared_ptr<VivuTextLayer> layer = titleLayer(i);
        // A missing layer, a missing text node or a changed text ends the loop and forces a
        // rebuild.
        layersShowTitles = layer && layer->textNode() && layer->textNode()->text() == m_buttonTitles[i];
    }
    if (!layersShowTitles)
        _recreateTextLayersForButtonParts();
    return true;
}

void QBTMultipartButtonClip::setClipColorType(quint64 type)
{
    // Equal values return early, so no layout is requested; setCustomColor and
    // setColorSourceDataSlot below have no such check.
    if (type == m_clipColorType)
        return;
    m_clipColorType = type;
    setNeedsLayout(true);
}

void QBTMultipartButtonClip::setUseCustomColor(bool value)
{
    if (value == m_useCustomColor)
        return;
    m_useCustomColor = value;
    setNeedsLayout(true);
}

void QBTMultipartButtonClip::setCustomColor(const ZWColor& color)
{
    m_customColor = color;
    setNeedsLayout(true);
}

void QBTMultipartButtonClip::setUseDataSlotColor(bool value)
{
    if (value == m_useDataSlotColor)
        return;
    m_useDataSlotColor = value;
    setNeedsLayout(true);
}

void QBTMultipartButtonClip::setColorSourceDataSlot(const ZWObjectPtr& slot)
{
    m_colorSourceDataSlot = slot;
    setNeedsLayout(true);
}

void QBTMultipartButtonClip::setButtonTitles(const QVariant& titles)
{
    // An invalid or null variant leaves the titles and layers alone; an empty list is accepted and
    // removes every title layer.
    if (!titles.isValid() || titles.isNull())
        return;
    m_buttonTitles = titles.toStringList();
    _recreateTextLayersForButtonParts();
    setNeedsLayout(true);
}

QString QBTMultipartButtonClip::contentUpdateSourceDataSlotName() const
{
    return m_contentUpdateSourceDataSlot ? QBTNameOfObject(m_contentUpdateSourceDataSlot.get()) : QString();
}

void QBTMultipartButtonClip::didCreateSubpatch()
{
    // The shape-element layers are created first; the rebuild then keeps them as the two fixed
    // layers.
    QBTShapeElementLayers::create(*this);
    _recreateTextLayersForButtonParts();
}

void QBTMultipartButtonClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    QBTShapeElementLayers::adoptRootLayerIfNeeded(*this);
}

std::shared_ptr<VivuShapeLayer> QBTMultipartButtonClip::contentLayer() const
{
    return QBTShapeElementLayers::contentLayer(*this);
}

std::shared_ptr<VivuTextLayer> QBTMultipartButtonClip::titleLayer(qsizetype index) const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch || index < 0)
        return nullptr;
    // Titles are counted back from the fixed layers. With three titles (five layers), title 0 sits
    // at position 2 and title 2 at position 0; index 3 gives -1 and so nullptr.
    const qsizetype at = patch->layerCount() - kFixedLayerCount - 1 - index;
    if (at < 0)
        return nullptr;
    return std::dynamic_pointer_cast<VivuTextLayer>(patch->layers().at(at));
}

void QBTMultipartButtonClip::_recreateTextLayersForButtonParts()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // Layers are stripped from the front of the list, the positions titleLayer reads as titles,
    // until only the two fixed layers remain.
    while (patch->layerCount() > kFixedLayerCount)
        patch->removeLayer(patch->layers().first());
    for (const QString& title : m_buttonTitles) {
        // Each layer is named after its title and also shows that title as its text, which
        // initWithCoder compares against.
        auto layer = VivuLayer::create<VivuTextLayer>(title);
        if (const std::shared_ptr<VivuTextNode> node = layer->textNode())
            node->setText(title);
        patch->addLayer(layer);
    }
}

bool QBTMultipartButtonClip::usesSegmentedLookForScreenFormat(QBTMobileScreenFormat format)
{
    // Codes 3–6, 15–20, 23, 24 and the whole watch range take the segmented look; every other
    // code, desktop ones included, sets m_isAndroid instead.
    return (format >= 3 && format <= 6) || (format >= 15 && format <= 20) || format == 23 || format == 24 ||
           (format >= 0x1000 && format <= 0x2001);
}

void QBTMultipartButtonClip::_applyTextStyle(const std::shared_ptr<QBTTextStyleDescriptor>& style,
                                             VivuTextLayer& layer) const
{
    if (!style)
        return;
    QString fontName = style->customFontPostscriptName();
    // A style without a custom font, or one asking for the system font, falls back to a platform
    // font chosen by m_isAndroid.
    if (fontName.isEmpty() || style->useSystemFont())
        fontName = m_isAndroid ? QStringLiteral("Roboto") : availableAppleSystemFontName();
    // The size is in device pixels: with the 6 pt base and p = 2, it is 12.
    const double size = m_pxPerPt * m_baseFontSizeInPoints;
    ZWFontPtr font = ZWFont::fontWithName(fontName, size);
    if (const std::shared_ptr<VivuTextNode> node = layer.textNode())
        node->setFont(font ? font : ZWFont::systemFontOfSize(size));
}

void QBTMultipartButtonClip::applySuggestedLayoutSize(const QSizeF&, QBTMobileScreenFormat format)
{
    // Every measure below scales with pixels per point, so the button keeps its physical size
    // across formats; the size suggested by the caller is not used.
    const double p = QBTMobileScreenFormatPixelsPerPoint(format);
    m_pxPerPt = p;
    m_isAndroid = !usesSegmentedLookForScreenFormat(format);
    m_baseFontSizeInPoints = 6;
    // Worked example for p = 2: h = 30, diameter 18, g8 = 16, g6 = 12, g4 = 8, and stroke 1 in the
    // segmented look or 1.6 otherwise.
    const double h = nearest(15 * p);
    const ZWColor color = QBTColorUtils::styleColorForClip(*this);
    const double stroke = m_isAndroid ? 0.8 * p : 0.5 * p;
    const double diameter = 0.6 * h;
    const double g8 = nearest(8 * p);
    const double g6 = nearest(6 * p);
    const double g4 = nearest(4 * p);
    const std::shared_ptr<QBTTextStyleDescriptor> style = appTextStyleForClipTextStyle(QBTClipTextStyleAction);

    // x is the running left edge, and its final value becomes the button's width.
    double x = m_isAndroid ? g4 : g6;
    QList<ZWStyledShapePtr> shapes;
    for (qsizetype i = 0; i < m_buttonTitles.size(); ++i) {
        if (m_isAndroid) {
            auto circle = std::make_shared<ZWStyledOval>();
            // The circle sits at 0.65 of the spare height: (30 − 18) × 0.65 = 7.8 for p = 2.
            circle->setKMRect(KMRect{x, (h - diameter) * 0.65, diameter, diameter});
            circle->setFillStyle(ZWStyledShape::FillNone);
            circle->setFillColor(ZWColor::clear());
            circle->setStrokeStyle(ZWStyledShape::StrokeSolid);
            circle->setStrokeWidth(stroke);
            circle->setStrokeColor(ZWColor::colorWithWhite(0.4, 1));
            shapes.append(circle);
            x += diameter + g4;
        }
        if (const std::shared_ptr<VivuTextLayer> layer = titleLayer(i)) {
            _applyTextStyle(style, *layer);
            QSizeF textSize(0, 0);
            if (const std::shared_ptr<VivuTextNode> node = layer->textNode()) {
                node->setTextColor(color);
                textSize = node->regionOfDefinition().size();
            }
            if (VivuLayerTransformNode* transform = transformOf(*layer)) {
                transform->setAnchorPoint(QPointF(0, 0));
                // With the anchor at (0, 0), the point given is the text's top-left corner; y
                // centres the measured height, so a 12-pixel text in h = 30 lands at 9.
                transform->setCenterPoint(QPointF(x, nearest((h - textSize.height()) * 0.5)));
            }
            // A missing title layer adds no width, so its part shrinks to the gaps around it.
            x += std::ceil(textSize.width());
        }
        if (m_isAndroid) {
            // In the m_isAndroid look each part ends with g4, so each part costs circle, gap and
            // g4 plus its text: 34 pixels plus the text width for p = 2, after a starting g4 of 8.
            x += g4;
        } else if (i + 1 < m_buttonTitles.size()) {
            auto divider = std::make_shared<ZWStyledShape>();
            const KMCurveSegment line = ZWCurveSegmentMake(kKMCurveSegment_Straight, QPointF(x + g8 / 2, 0),
                                                           QPointF(x + g8 / 2, h));
            divider->insertSegments(&line, 1, 0);
            divider->setFillStyle(ZWStyledShape::FillNone);
            divider->setStrokeStyle(ZWStyledShape::StrokeSolid);
            divider->setStrokeWidth(stroke);
            divider->setStrokeColor(color);
            shapes.append(divider);
            x += g8;
        } else {
            x += g6;
        }
    }
    auto border = std::make_shared<ZWStyledRect>();
    border->setKMRect(KMRect{0, 0, x, h});
    // The corner radius is 2 pt in device pixels; the border gets a stroke only in the segmented
    // look.
    border->setCornerRadius(2 * p);
    border->setFillStyle(ZWStyledShape::FillNone);
    border->setFillColor(ZWColor::clear());
    if (!m_isAndroid) {
        border->setStrokeStyle(ZWStyledShape::StrokeSolid);
        border->setStrokeWidth(stroke);
        border->setStrokeColor(color);
    }
    shapes.append(border);
    if (const std::shared_ptr<VivuShapeLayer> content = contentLayer())
        if (const std::shared_ptr<VivuShapesNode> node = content->shapesNode()) {
            node->setShapes(shapes);
            // ownedNodeWasModified follows setShapes so the layer learns of the new shapes.
            content->ownedNodeWasModified(node);
        }
    // The base class receives the measured size, x by h.
    QBTClipBaseElement::applySuggestedLayoutSize(QSizeF(x, h), format);
}

void QBTMultipartButtonClip::applyLayoutFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuShapeLayer> content = contentLayer();
    const std::shared_ptr<VivuShapesNode> node = content ? content->shapesNode() : nullptr;
    // With no content layer or node an empty shape list is placed; the base class lays out the
    // frame afterwards.
    QBTShapeElementLayers::place(*this, node ? node->shapes() : QList<ZWStyledShapePtr>(), frame);
    QBTClipBaseElement::applyLayoutFrame(frame);
}
