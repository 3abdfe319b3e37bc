/*
 * Draws a multi-page screen's page markers into the element's own shape and text layers. A
 * property table keeps its settings and drives archiving, copying and inspection. Every
 * applyLayoutFrame calls the virtual _createShapesForCurrentNavStyleWithFrame, which rebuilds the
 * whole shape list and label from navType, navVisualStyle, the container's page count and the
 * screen's dark flag. It then sets the layers' transforms so the drawing sits on the frame.
 * Decoding restores the two-layer sub-patch for archives that hold one layer. The round-face
 * subclass overrides sizing, drawing and placement to lay dots on an arc around the canvas centre,
 * ignoring the frame.
 */
#include "QBTSequenceNavClip.h"

#include "QBTClipContainer.h"
#include "QBTElementValueSupport.h"
#include "QBTFragmentTraits.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWGradientStyle.h"
#include "ZWStyledOval.h"

#include <cmath>
#include <numbers>

// Registers both classes; only QBTSequenceNavClip gets the property table built by
// defineProperties.
ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSequenceNavClip, QBTClipBaseElement)
ZW_DEFINE_CLASS(QBTRoundScreenSequenceNavClip, QBTSequenceNavClip)

namespace {

const QString kShapeLayerName = QStringLiteral("shape");
const QString kTextLayerName = QStringLiteral("text");
constexpr double kDotSize = 16;         // px, whatever the format
constexpr double kRoundDotSize = 13;    // px
constexpr double kRoundDotRadius = 160; // px from the canvas centre to a dot's top-left corner

// Null for a null layer or for a transform node of another type, so callers skip positioning
// instead of failing.
VivuLayerTransformNode* transformOf(const VivuLayerPtr& layer)
{
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

// A rectangle filled with one flat colour, copying the QRectF's origin and size into a KMRect.
ZWStyledShapePtr solidRect(const QRectF& r, const ZWColor& fill)
{
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRectMake(r.x(), r.y(), r.width(), r.height()));
    rect->setFillStyle(ZWStyledShape::FillColor);
    rect->setFillColor(fill);
    return rect;
}

// A circle of diameter size whose bounding square has its top-left corner at (x, y); callers pass
// corners, not centres.
ZWStyledShapePtr dot(double x, double y, double size, const ZWColor& fill)
{
    auto oval = std::make_shared<ZWStyledOval>();
    oval->setKMRect(KMRectMake(x, y, size, size));
    oval->setFillStyle(ZWStyledShape::FillColor);
    oval->setFillColor(fill);
    return oval;
}

} // namespace

// Registers four properties; navType is read back through decodeNavType so either archive key is
// accepted, and currentStorypoint is given no archive key at all.
void QBTSequenceNavClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTSequenceNavClip;
    // Archives written before the key was settled hold the type under "QBT::navType".
    info.addProperty("navType", &T::navType, &T::setNavType)
        .archived("QBT::seqNavType", nullptr, &T::decodeNavType)
        .options({{QStringLiteral("Dots"), quint64(NavTypeDots)},
                  {QStringLiteral("Page number"), quint64(NavTypePageNumber)},
                  {QStringLiteral("None"), quint64(NavTypeNone)}})
        .inspectable();
    info.addProperty("navVisualStyle", &T::navVisualStyle, &T::setNavVisualStyle)
        .archived("QBT::seqNavVisualStyle")
        .options({{QStringLiteral("None"), quint64(NavVisualStyleNone)},
                  {QStringLiteral("Plate"), quint64(NavVisualStylePlate)},
                  {QStringLiteral("Shade"), quint64(NavVisualStyleShade)}})
        .inspectable();
    // Markers saved while the height was not archived keep the initial height rather than none.
    info.addProperty("heightInPoints", &T::heightInPoints, &T::setHeightInPoints)
        .archived("QBT::pointsH")
        .decodedInto(&T::m_heightInPoints) // checked in initWithCoder
        .whenMissing(kDefaultHeightInPoints)
        .inspectable();
    // With no archive key and marked not copied, the page in editing is never written to an
    // archive and is left out of property copies.
    info.addProperty("currentStorypoint", &T::currentStorypoint, &T::setCurrentStorypoint).notCopied();
}

void QBTSequenceNavClip::decodeNavType(ZWCoder& coder, const QString& key)
{
    const QString legacyKey = QStringLiteral("QBT::navType");
    // The current key wins when present; the legacy key is read only when the current key is
    // absent and the legacy one exists. With neither, the current key is still passed to
    // decodeInt64.
    const QString found = coder.containsValueForKey(key) || !coder.containsValueForKey(legacyKey) ? key : legacyKey;
    // The signed value is cast to quint64, so a negative or unknown number matches no NavType
    // branch and draws neither shapes nor label.
    m_navType = quint64(coder.decodeInt64(found));
}

void QBTSequenceNavClip::encodeWithCoder(ZWCoder& coder) const
{
    // Base class state first, then this class's properties, the same order initWithCoder reads
    // them in.
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTSequenceNavClip::initWithCoder(ZWCoder& coder)
{
    // Either failure stops decoding before the height check and the layer repair.
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    QBTKeepFiniteDecodedValue(&m_heightInPoints, kDefaultHeightInPoints, true, QStringLiteral("QBTSequenceNavClip"),
                              QStringLiteral("QBT::pointsH"));
    // Older archives hold one layer: it makes way for the two of today.
    if (const std::shared_ptr<VivuPatch> patch = subpatch(); patch && patch->layerCount() == 1) {
        // Removing the lone layer leaves the patch empty, so didCreateSubpatch then adds the shape
        // and text layers just as for a new sub-patch.
        patch->removeLayer(patch->layers().first());
        didCreateSubpatch();
    }
    return true;
}

void QBTSequenceNavClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // The shape layer is added before the text layer; _contentLayer and _textLayer look for them
    // at indices 1 and 0 of sublayers().
    patch->addLayer(VivuLayer::create<VivuShapeLayer>(kShapeLayerName));
    patch->addLayer(VivuLayer::create<VivuTextLayer>(kTextLayerName));
}

std::shared_ptr<VivuShapeLayer> QBTSequenceNavClip::_contentLayer() const
{
    const QList<VivuLayerPtr> layers = sublayers();
    // Null when there are fewer than two sublayers or the one at index 1 is not a shape layer.
    return layers.size() > 1 ? std::dynamic_pointer_cast<VivuShapeLayer>(layers.at(1)) : nullptr;
}

std::shared_ptr<VivuTextLayer> QBTSequenceNavClip::_textLayer() const
{
    const QList<VivuLayerPtr> layers = sublayers();
    // An empty list, or a layer of another type at index 0, yields null.
    return layers.isEmpty() ? nullptr : std::dynamic_pointer_cast<VivuTextLayer>(layers.first());
}

qint64 QBTSequenceNavClip::numberOfPages() const
{
    const auto* container = dynamic_cast<const QBTClipContainer*>(clipContainer().get());
    // The container's durationInClipPoints is taken as the page count; an element outside a
    // QBTClipContainer reports 0, which draws no dots.
    return container ? container->durationInClipPoints() : 0;
}

bool QBTSequenceNavClip::screenUsesDarkBackground() const
{
    // The flag is read only when the owner fragment implements QBTChromeScreenTraits; anything
    // else counts as a light background.
    const auto* screen = dynamic_cast<const QBTChromeScreenTraits*>(ownerFragment());
    return screen && screen->chromeUsesDarkBackground();
}

QSizeF QBTSequenceNavClip::ownerCanvasSize() const
{
    const VivuPatch* patch = owner();
    // Outside a patch this returns Qt's default QSizeF, which is (-1, -1), not zero.
    return patch ? patch->canvasSize() : QSizeF();
}

void QBTSequenceNavClip::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    // For example, the default 14 pt at 3 pixels per point gives 42 px whatever height was
    // suggested, and 14.3 pt at 2 gives 28.6, rounded to 29.
    QBTClipBaseElement::applySuggestedLayoutSize(
        QSizeF(size.width(), std::round(m_heightInPoints * QBTMobileScreenFormatPixelsPerPoint(format))), format);
}

void QBTSequenceNavClip::_createShapesForCurrentNavStyleWithFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuShapeLayer> shapeLayer = _contentLayer();
    const std::shared_ptr<VivuTextLayer> textLayer = _textLayer();
    // Both layers must exist; otherwise the previous drawing is left untouched.
    if (!shapeLayer || !textLayer)
        return;
    const std::shared_ptr<VivuTextNode> label = textLayer->textNode();
    // The label is cleared first, so every type other than page number ends with no text.
    label->setText(QString());
    const bool dark = screenUsesDarkBackground();
    QList<ZWStyledShapePtr> shapes;

    // A white plate at 60% opacity covers the whole frame, under a fixed placeholder label rather
    // than the live page count.
    if (m_navType == NavTypePageNumber) {
        shapes.append(solidRect(frame, ZWColor::colorWithWhite(1, 0.6)));
        label->setText(QStringLiteral("N / N"));
        // The font size is 60% of the frame height, e.g. 25.2 for a 42 px frame.
        label->setFont(ZWFont::fontWithName(availableAppleSystemFontName(), 0.6 * frame.height()));
        label->setTextColor(ZWColor::colorWithWhite(0, 0.5));
        // Zeroed here; applyLayoutFrame moves the label onto the frame afterwards.
        if (VivuLayerTransformNode* transform = transformOf(textLayer))
            transform->setCenterPoint(QPointF(0, 0));
    } else if (m_navType == NavTypeDots) {
        // White dots on a dark screen, black ones otherwise; the current page is the more opaque.
        const double grey = dark ? 1 : 0;
        ZWColor current = ZWColor::colorWithWhite(grey, 0.7);
        ZWColor other = ZWColor::colorWithWhite(grey, 0.33);
        // The plate takes the opposite shade of the screen at 66% opacity; only on a dark screen
        // are the dot opacities raised to 0.8 and 0.35.
        if (m_navVisualStyle == NavVisualStylePlate) {
            shapes.append(solidRect(frame, ZWColor::colorWithWhite(dark ? 0 : 1, 0.66)));
            if (dark) {
                current = ZWColor::colorWithWhite(1, 0.8);
                other = ZWColor::colorWithWhite(1, 0.35);
            }
        } else if (m_navVisualStyle == NavVisualStyleShade) {
            // Four black stops run from fully transparent at the top to 55% opacity at the bottom;
            // origin and end share x, so the gradient is vertical across the frame.
            auto gradient = std::make_shared<ZWGradient>(
                QList<ZWColor>{ZWColor::colorWithWhite(0, 0), ZWColor::colorWithWhite(0, 0.22),
                               ZWColor::colorWithWhite(0, 0.42), ZWColor::colorWithWhite(0, 0.55)},
                QList<double>{0, 0.3, 0.6, 1});
            ZWGradientStylePtr style = ZWGradientStyle::gradientStyleWithGradient(gradient);
            style->setOriginPoint(frame.topLeft());
            style->setEndPoint(QPointF(frame.x(), frame.y() + frame.height()));
            auto shade = std::make_shared<ZWStyledRect>();
            shade->setKMRect(KMRectMake(frame.x(), frame.y(), frame.width(), frame.height()));
            shade->setFillStyle(ZWStyledShape::FillGradient);
            shade->setFillGradientStyle(style);
            shapes.append(shade);
            // Over the shade the dots ignore the dark flag: opaque white for the current page,
            // light grey at 60% for the others.
            current = ZWColor::colorWithWhite(1, 1.0);
            other = ZWColor::colorWithWhite(0.85, 0.6);
        } else if (m_navVisualStyle != NavVisualStyleNone) {
            auto plate = std::make_shared<ZWStyledRect>(); // the fill of a new rectangle
            plate->setKMRect(KMRectMake(frame.x(), frame.y(), frame.width(), frame.height()));
            shapes.append(plate);
        }
        // A single page, or none, gets no dots, only the background shape if there is one.
        const qint64 pages = numberOfPages();
        if (pages > 1) {
            // Dots and gaps are both kDotSize wide. With 5 pages the row is 16×5 + 16×4 = 144 px
            // and starts 72 px left of the frame centre. Dot i sits at x0 + 32·i, so the last one
            // ends at x0 + 144.
            const double rowWidth = kDotSize * double(pages) + kDotSize * double(pages - 1);
            const double x0 = frame.x() + frame.width() / 2 - rowWidth / 2;
            // Centres the dots vertically in the frame.
            const double y0 = frame.y() + frame.height() / 2 - kDotSize / 2;
            // A current page outside 0 to pages − 1 leaves every dot in the other colour.
            for (qint64 i = 0; i < pages; ++i)
                shapes.append(dot(x0 + 2 * kDotSize * double(i), y0, kDotSize, i == m_currentStorypoint ? current : other));
        }
    }
    // The shapes are drawn at the frame's own position; zeroing the centre point keeps them
    // unshifted until applyLayoutFrame sets the layer's placement.
    shapeLayer->shapesNode()->setShapes(shapes);
    shapeLayer->shapesNode()->shapesWereUpdated();
    if (VivuLayerTransformNode* transform = transformOf(shapeLayer))
        transform->setCenterPoint(QPointF(0, 0));
}

void QBTSequenceNavClip::applyLayoutFrame(const QRectF& frame)
{
    // The shapes must be rebuilt first because the anchor below comes from their bounds.
    _createShapesForCurrentNavStyleWithFrame(frame);
    const std::shared_ptr<VivuShapeLayer> shapeLayer = _contentLayer();
    if (VivuLayerTransformNode* transform = transformOf(shapeLayer)) {
        // The anchor is the drawing's bounds centre and the centre point is the frame's; with no
        // shapes, value_or's empty rectangle gives an anchor of (0, 0).
        const QRectF bounds = shapeLayer->shapesNode()->contentBounds().value_or(QRectF());
        transform->setAnchorPoint(bounds.center());
        transform->setCenterPoint(frame.center());
        // Reports the changed transform node to its layer.
        shapeLayer->ownedNodeWasModified(shapeLayer->transformNode());
    }
    const std::shared_ptr<VivuTextLayer> textLayer = _textLayer();
    if (m_navType == NavTypePageNumber) {
        if (VivuLayerTransformNode* transform = transformOf(textLayer)) {
            transform->setAnchorPoint(QPointF(0, 0));
            // The label's top-left corner is inset from the frame's by rounded fractions of the
            // height: for 42 px, 0.3 × 42 = 12.6 → 13 across and 0.13 × 42 = 5.46 → 5 down.
            transform->setCenterPoint(QPointF(frame.x() + std::round(0.3 * frame.height()),
                                              frame.y() + std::round(0.13 * frame.height())));
            textLayer->ownedNodeWasModified(textLayer->transformNode());
        }
    }
    // Reported for every type, so a label cleared by the rebuild is refreshed as well.
    if (textLayer)
        textLayer->ownedNodeWasModified(textLayer->sourceNode());
    // The base class's layout runs only after both layers are placed.
    QBTClipBaseElement::applyLayoutFrame(frame);
}

// --- round faces

void QBTRoundScreenSequenceNavClip::applySuggestedLayoutSize(const QSizeF&, QBTMobileScreenFormat format)
{
    // The base keeps this canvas width and still sets the height from heightInPoints, so only the
    // suggested size is discarded.
    QBTSequenceNavClip::applySuggestedLayoutSize(ownerCanvasSize(), format);
}

void QBTRoundScreenSequenceNavClip::_createShapesForCurrentNavStyleWithFrame(const QRectF&)
{
    // Only the shape layer is used; the frame is ignored, and the text layer and its label are
    // left as they are.
    const std::shared_ptr<VivuShapeLayer> shapeLayer = _contentLayer();
    if (!shapeLayer)
        return;
    const QSizeF canvas = ownerCanvasSize();
    // The same white-or-black dot colours as the straight row, with no plate, shade or
    // navVisualStyle.
    const double grey = screenUsesDarkBackground() ? 1 : 0;
    const ZWColor current = ZWColor::colorWithWhite(grey, 0.7);
    const ZWColor other = ZWColor::colorWithWhite(grey, 0.33);
    QList<ZWStyledShapePtr> shapes;
    const qint64 pages = numberOfPages();
    if (pages > 1) {
        // 32 steps of 3π/64 span the 270 degrees from −225 to +45; the row is centred straight up.
        const double step = 3 * std::numbers::pi / 64;
        // −5π/4 is −225°; with y pointing down, −90° is straight above the centre.
        const double start = -5 * std::numbers::pi / 4;
        // q and half shift the row so its middle lands on −90°. With 5 pages, q = 13 and half =
        // step, and the middle dot (i = 2) sits at start + 16·step = −225° + 135° = −90°. With 4
        // pages, q = 14 and half = step/2, and the midpoint between dots 1 and 2 again lies 16
        // steps from start.
        const qint64 q = (32 - pages) / 2; // truncated toward zero
        const double half = pages % 2 != 0 ? step : step / 2;
        for (qint64 i = 0; i < pages; ++i) {
            const double angle = start + double(i) * step + double(q) * step + half;
            // The point on the 160 px circle becomes the dot's top-left corner, since dot() takes
            // corners.
            shapes.append(dot(canvas.width() / 2 + kRoundDotRadius * std::cos(angle),
                              canvas.height() / 2 + kRoundDotRadius * std::sin(angle), kRoundDotSize,
                              i == currentStorypoint() ? current : other));
        }
    }
    shapeLayer->shapesNode()->setShapes(shapes);
    shapeLayer->shapesNode()->shapesWereUpdated();
    if (VivuLayerTransformNode* transform = transformOf(shapeLayer))
        transform->setCenterPoint(QPointF(0, 0));
}

// Anchor and centre point are the same canvas centre, so the layer adds no offset and the dots
// stay at the canvas coordinates they were drawn at, whatever frame is applied.
void QBTRoundScreenSequenceNavClip::applyLayoutFrame(const QRectF& frame)
{
    _createShapesForCurrentNavStyleWithFrame(frame);
    const std::shared_ptr<VivuShapeLayer> shapeLayer = _contentLayer();
    if (VivuLayerTransformNode* transform = transformOf(shapeLayer)) {
        const QSizeF canvas = ownerCanvasSize();
        const QPointF centre(canvas.width() / 2, canvas.height() / 2);
        transform->setAnchorPoint(centre);
        transform->setCenterPoint(centre);
        shapeLayer->ownedNodeWasModified(shapeLayer->transformNode());
    }
    QBTClipBaseElement::applyLayoutFrame(frame);
}
