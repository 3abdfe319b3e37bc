/*
 * Builds, archives and lays out the three layers of an element the user types into: a shape layer
 * for the box or underline, a placeholder text layer and the text layer. didCreateSubpatch adds
 * them to the sub-patch in the order shape, placeholder, text. textLayer answers the first entry
 * of the patch's list, _contentLayer the last and placeholderLayer searches by name, so the first
 * two depend on that order. applySuggestedLayoutSize must run before applyLayoutFrame, because it
 * stores the pixels-per-point value that the frame's text inset is computed from. Until it runs,
 * that value is 0 and the text sits at the frame's edge.
 */
#include "QBTEditableTextClipBase.h"

#include "QBTColorUtils.h"
#include "QBTDataSlotValue.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTScaledShadow.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTEditableTextClipBase, QBTTextClipBase)

const QString QBTEditableTextClipBase::kTextLayerName = QStringLiteral("text");
const QString QBTEditableTextClipBase::kPlaceholderLayerName = QStringLiteral("placeholder");
const QString QBTEditableTextClipBase::kShapeLayerName = QStringLiteral("shape");

namespace {

// Answers null for a null layer or for a transform node of another class; every caller skips its
// transform work on null.
VivuLayerTransformNode* transformOf(const VivuLayerPtr& layer)
{
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

std::shared_ptr<VivuTextLayer> newTextLayer(const QString& name, const ZWColor& color)
{
    auto layer = VivuLayer::create<VivuTextLayer>(name);
    layer->textNode()->setTextColor(color);
    return layer;
}

// Both points of a layer's transform at the origin: its top left sits where the centre point is put.
void pinToOrigin(const VivuLayerPtr& layer)
{
    if (VivuLayerTransformNode* transform = transformOf(layer)) {
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(QPointF(0, 0));
    }
}

// An invalid colour counts as all zeros, so its result has alpha 0. Opaque red (1, 0, 0, 1)
// becomes (1, 0, 0, 0.5): only alpha is halved.
ZWColor halfAlpha(const ZWColor& color)
{
    const std::array<double, 4> c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    return ZWColor::colorWithRGBA_sRGB(c[0], c[1], c[2], c[3] / 2.0);
}

} // namespace

QBTEditableTextClipBase::QBTEditableTextClipBase() = default;
QBTEditableTextClipBase::~QBTEditableTextClipBase() = default;

// The properties table drives archiving (encodeProperties/decodeProperties) as well as the
// inspector.
void QBTEditableTextClipBase::defineProperties(ZWClassInfo& info)
{
    using T = QBTEditableTextClipBase;
    // The stored flag is archived; copies take what the getter answers.
    info.addProperty("drawsBackground", &T::drawsBackground, &T::setDrawsBackground)
        .archived("QBT::drawsBackground", &T::encodeDrawsBackground, nullptr)
        .decodedInto(&T::m_drawsBackground)
        .whenMissing(true)
        .inspectable();
    // The other four properties are read and written through their plain getters and setters.
    info.addProperty("autoCorrectionDisabled", &T::autoCorrectionDisabled, &T::setAutoCorrectionDisabled)
        .archived("QBT::autoCorrectionDisabled")
        .inspectable();
    info.addProperty("placeholderText", &T::placeholderText, &T::setPlaceholderText)
        .archived("QBT::placeholderText")
        .inspectable();
    info.addProperty("savesContentToDataSlot", &T::savesContentToDataSlot, &T::setSavesContentToDataSlot)
        .archived("QBT::savesContentToDataSlot")
        .inspectable();
    info.addProperty("usesReactUIFrameworkStyle", &T::usesReactUIFrameworkStyle, &T::setUsesReactUIFrameworkStyle)
        .archived("QBT::usesReactUIFrameworkStyle")
        .inspectable();
}

// --- creation and archive

void QBTEditableTextClipBase::initWithName(const QString& name)
{
    // Runs the base setup first, so these settings win over anything the base sets.
    // setPlaceholderText also updates the placeholder layer when one already exists.
    QBTTextClipBase::initWithName(name);
    setDrawsBackground(true);
    setAutoCorrectionDisabled(false);
    setPlaceholderText(QStringLiteral(""));
}

void QBTEditableTextClipBase::_setDefaults()
{
    QBTTextClipBase::_setDefaults();
    // Replaces the text base's base font size; applySuggestedLayoutSize later multiplies the size
    // by the format's pixels per point.
    setBaseFontSizeInPoints(8.0);
}

void QBTEditableTextClipBase::encodeWithCoder(ZWCoder& coder) const
{
    QBTTextClipBase::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

void QBTEditableTextClipBase::encodeDrawsBackground(ZWCoder& coder, const QString& key) const
{
    coder.encodeBool(m_drawsBackground, key);
}

// Fails as soon as the base decoding fails, before the layers or the table are touched.
bool QBTEditableTextClipBase::initWithCoder(ZWCoder& coder)
{
    if (!QBTTextClipBase::initWithCoder(coder))
        return false;
    // Archives of an older layer set (without a placeholder) get the layers anew; their text is dropped.
    if (const std::shared_ptr<VivuPatch> patch = subpatch()) {
        // Checks for the layer by name, so a sub-patch with layers in any order passes as long as
        // one is named "placeholder".
        bool hasPlaceholder = false;
        for (const VivuLayerPtr& layer : patch->layers())
            hasPlaceholder = hasPlaceholder || layer->name() == kPlaceholderLayerName;
        if (!hasPlaceholder)
            rebuildLayers();
    }
    // Decoding succeeds only when both the table's keys decoded and the coder reports no failure.
    return decodeProperties(coder, staticClassInfo()) && !coder.hasFailed();
}

// --- layers

void QBTEditableTextClipBase::rebuildLayers()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // The list is held in a local variable, so removing layers from the patch does not change the
    // list being iterated.
    const QList<VivuLayerPtr> layers = patch->layers();
    for (const VivuLayerPtr& layer : layers)
        patch->removeLayer(layer);
    // With the patch empty, didCreateSubpatch adds a fresh set of three layers.
    didCreateSubpatch();
}

void QBTEditableTextClipBase::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;

    // Starts as a 200 by 200 white box with a dark grey border. applyLayoutFrame later sizes it to
    // the frame and sets its anchor; only the centre point is set here.
    auto shape = VivuLayer::create<VivuShapeLayer>(kShapeLayerName);
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRectMake(0, 0, 200, 200));
    rect->setFillStyle(ZWStyledShape::FillColor);
    rect->setFillColor(ZWColor::white());
    rect->setStrokeWidth(kBoxStrokeWidth);
    rect->setStrokeStyle(ZWStyledShape::StrokeSolid);
    rect->setStrokeColor(ZWColor::colorWithWhite(0.2, 1.0));
    shape->shapesNode()->setShapes({rect});
    patch->addLayer(shape);
    if (VivuLayerTransformNode* transform = transformOf(shape))
        transform->setCenterPoint(QPointF(0, 0));

    // Light grey at 70% alpha until applySuggestedLayoutSize gives it half the alpha of the
    // element colour.
    const auto placeholder = newTextLayer(kPlaceholderLayerName, ZWColor::colorWithWhite(0.7, 0.7));
    placeholder->textNode()->setText(m_placeholderText);
    patch->addLayer(placeholder);
    pinToOrigin(placeholder);

    // Added last; both text layers get their anchor and centre point at (0, 0), so placeLayerAt
    // positions their top-left corners.
    const auto text = newTextLayer(kTextLayerName, ZWColor::colorWithWhite(0.11, 1.0));
    patch->addLayer(text);
    pinToOrigin(text);
}

std::shared_ptr<VivuLayer> QBTEditableTextClipBase::textLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return nullptr;
    // An empty sub-patch is repaired here, even though the method is const, by building the layers
    // through a const_cast.
    if (patch->layers().isEmpty()) {
        ZWLog(QStringLiteral("** %s: no text layer: %@"), ZW_METHOD_NAME, name());
        const_cast<QBTEditableTextClipBase*>(this)->didCreateSubpatch();
    }
    // Answers whichever layer comes first in the patch's list; the result is not checked to be a
    // text layer.
    return patch->layers().isEmpty() ? nullptr : patch->layers().first();
}

std::shared_ptr<VivuTextLayer> QBTEditableTextClipBase::placeholderLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return nullptr;
    // As in textLayer, an empty sub-patch gets its layers built first, but nothing is logged here.
    if (patch->layers().isEmpty())
        const_cast<QBTEditableTextClipBase*>(this)->didCreateSubpatch();
    for (const VivuLayerPtr& layer : patch->layers()) {
        if (layer->name() == kPlaceholderLayerName)
            return std::dynamic_pointer_cast<VivuTextLayer>(layer);
    }
    return nullptr;
}

std::shared_ptr<VivuTextNode> QBTEditableTextClipBase::placeholderNode() const
{
    const std::shared_ptr<VivuTextLayer> layer = placeholderLayer();
    return layer ? layer->textNode() : nullptr;
}

std::shared_ptr<VivuShapeLayer> QBTEditableTextClipBase::_contentLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // Does not build missing layers. It answers null for an empty patch, or when the last layer is
    // not a shape layer.
    return patch && !patch->layers().isEmpty() ? std::dynamic_pointer_cast<VivuShapeLayer>(patch->layers().last())
                                               : nullptr;
}

// --- element hooks and properties

bool QBTEditableTextClipBase::takeContentsFromDataLinkageValue(const QVariant& value, const QString&)
{
    // The design-time value is shown on the placeholder, not on the text layer. The method answers
    // whether the placeholder changed.
    const std::shared_ptr<VivuTextNode> node = placeholderNode();
    if (!node)
        return false;
    const QString text = QBTTextOfDataLinkageValue(value);
    // A null text never counts as unchanged: the placeholder is set to a single space and true is
    // answered each time. Text equal to the current text answers false.
    if (!text.isNull() && node->text() == text)
        return false;
    node->setText(text.isNull() ? QStringLiteral(" ") : text);
    return true;
}

void QBTEditableTextClipBase::setPlaceholderText(const QString& text)
{
    // The field is always stored; the layer is written and reported only when its text differs.
    // Looking up the layer may build the layers if the sub-patch is empty.
    m_placeholderText = text.isNull() ? QStringLiteral("") : text;
    const std::shared_ptr<VivuTextLayer> layer = placeholderLayer();
    const std::shared_ptr<VivuTextNode> node = layer ? layer->textNode() : nullptr;
    if (node && node->text() != m_placeholderText) {
        node->setText(m_placeholderText);
        layer->ownedNodeWasModified(node);
    }
}

// --- layout

ZWColor QBTEditableTextClipBase::_elementColor() const
{
    const ZWColor custom = customColor();
    // The element's own colour is used only when its flag is on and the colour is valid; otherwise
    // the data-slot or app text colour applies.
    if (useCustomColor() && custom.isValid())
        return custom;
    return _slotOrAppTextColor();
}

void QBTEditableTextClipBase::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    QBTTextClipBase::applySuggestedLayoutSize(size, format);
    // Stored for later use by the font size below, by the shadow, and by applyLayoutFrame's inset.
    m_pxPerPt = QBTMobileScreenFormatPixelsPerPoint(format);
    const std::shared_ptr<VivuLayer> layer = textLayer();
    const std::shared_ptr<VivuTextNode> node = textNode();
    const std::shared_ptr<VivuTextLayer> placeholder = placeholderLayer();
    const std::shared_ptr<VivuTextNode> placeholderText = placeholder ? placeholder->textNode() : nullptr;

    const ZWColor color = _elementColor();
    if (node && !(node->storedTextColor() == color)) {
        node->setTextColor(color);
        layer->ownedNodeWasModified(node);
    }
    // Compared with what it would become, so that an unchanged pass leaves the placeholder alone.
    const ZWColor placeholderColor = halfAlpha(color);
    if (placeholderText && !(placeholderText->storedTextColor() == placeholderColor)) {
        placeholderText->setTextColor(placeholderColor);
        placeholder->ownedNodeWasModified(placeholderText);
    }

    const QString systemFontName = systemFontNameForScreenFormat(format);
    if (!useCustomTextStyle()) {
        // Without a custom style, the app style matching the clip's style sets the font, base size
        // and shadow. With a custom style and the system font, the current font is moved to this
        // format's system font, keeping its traits.
        _applyTextStyleToContent(appTextStyleForClipTextStyle(qint64(clipTextStyle())), systemFontName);
    } else if (useSystemFont() && node) {
        const ZWFontPtr current = node->font();
        // The plain system font already set needs no look-up.
        if (current->fontName() != systemFontName || current->traitMask() != 0) {
            const ZWFontPtr font = QBTSystemFontWithTraitsOf(*current, systemFontName, ZW_METHOD_NAME);
            // When no system font with those traits is found, the plain system font at the current
            // point size is used.
            node->setFont(font ? font : ZWFont::systemFontOfSize(current->pointSize()));
        }
    }

    // In pixels: a base of 17 points on a format with 3 pixels per point gives 51.
    m_computedBaseFontSize = fontSizeInPointsForScreenFormat(format) * m_pxPerPt;
    if (node)
        node->setTextShadow(QBTScaledShadowForClipShadowType(textShadowType(), textShadow().get(), true, m_pxPerPt).toShadow());
    _applyFontSizeWithLayoutSize(size, m_computedBaseFontSize, format);

    if (node && placeholderText) {
        // Done after the size change, so the placeholder matches the text's final font and
        // alignment.
        placeholderText->setFont(node->storedFont());
        placeholderText->setTextAlignment(node->textAlignment());
    }
}

void QBTEditableTextClipBase::_applyTextStyleToContent(const std::shared_ptr<QBTTextStyleDescriptor>& style,
                                                       const QString& systemFontName)
{
    // A null style changes nothing.
    if (!style)
        return;
    _applyTextStyleFontToContent(*style, systemFontName, m_pxPerPt);
    setBaseFontSizeInPoints(style->baseFontSizeInPoints());
    setTextShadowType(style->textShadowType());
    const QBTShadowPtr shadow = style->textShadow();
    // A missing shadow, or a copy that is not a QBTShadow, leaves the element with no shadow.
    setTextShadow(shadow ? std::dynamic_pointer_cast<QBTShadow>(shadow->copyObject()) : nullptr);
}

void QBTEditableTextClipBase::_applyFontSizeWithLayoutSize(const QSizeF&, double computedFontSize,
                                                           QBTMobileScreenFormat)
{
    // The layout size and format are unused; only computedFontSize matters.
    const std::shared_ptr<VivuLayer> layer = textLayer();
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node)
        return;
    // A non-null layout override text is measured instead of the shown text.
    const QString measured = overrideTextForLayout().isNull() ? node->text() : overrideTextForLayout();
    // Nothing to measure: the size of the previous layout stays.
    if (measured.isEmpty())
        return;

    bool colorChanged = false;
    // With the element's own colour on, the colour set by applySuggestedLayoutSize is left as it
    // is.
    if (!useCustomColor()) {
        const ZWColor color = _elementColor();
        if (!(node->storedTextColor() == color)) {
            node->setTextColor(color);
            colorChanged = true;
        }
    }
    const ZWFontPtr current = node->font();
    // A colour change must still reach the modification report below, which is the only place the
    // text layer is reported as modified. So only an unchanged size together with an unchanged
    // colour returns early.
    if (current->pointSize() == computedFontSize && !colorChanged)
        return;
    const ZWFontPtr font = ZWFont::fontWithName(current->fontName(), computedFontSize);
    // The current font's name at the new size; when that font cannot be made, the system font at
    // that size is used.
    node->setFont(font ? font : ZWFont::systemFontOfSize(computedFontSize));
    node->clearPrecomputedLayout();
    layer->ownedNodeWasModified(node);
    const std::shared_ptr<VivuTextLayer> placeholder = placeholderLayer();
    // The placeholder takes the text's new font and drops its cached layout, so both lines are
    // measured alike.
    if (const std::shared_ptr<VivuTextNode> placeholderText = placeholder ? placeholder->textNode() : nullptr) {
        placeholderText->setFont(node->storedFont());
        placeholderText->clearPrecomputedLayout();
        placeholder->ownedNodeWasModified(placeholderText);
    }
}

bool QBTEditableTextClipBase::placeLayerAt(const std::shared_ptr<VivuLayer>& layer, const QPointF& position)
{
    VivuLayerTransformNode* transform = transformOf(layer);
    // Answers false without reporting when there is no transform or the point is already there.
    if (!transform || transform->centerPoint() == position)
        return false;
    transform->setCenterPoint(position);
    layer->ownedNodeWasModified(layer->transformNode());
    return true;
}

void QBTEditableTextClipBase::applyLayoutFrame(const QRectF& frame)
{
    // A two-point inset from the frame's top left, in whole pixels.
    const QPointF textPosition(frame.x() + std::round(2.0 * m_pxPerPt), frame.y());
    // The inset is 2 points rounded to whole pixels (halves away from zero): 3 pixels per point
    // gives 6, and 1.75 gives 3.5, rounded to 4.
    placeLayerAt(textLayer(), textPosition);
    // Subclasses may move the placeholder through placeholderPositionForFrame; the base answers
    // the text position.
    placeLayerAt(placeholderLayer(), placeholderPositionForFrame(frame, textPosition));

    const std::shared_ptr<VivuShapeLayer> layer = _contentLayer();
    const std::shared_ptr<VivuShapesNode> node = layer ? layer->shapesNode() : nullptr;
    const ZWStyledRectPtr shape =
        node && !node->shapes().isEmpty() ? std::dynamic_pointer_cast<ZWStyledRect>(node->shapes().first()) : nullptr;
    if (shape) {
        KMRect rect;
        quint64 fillStyle;
        quint64 strokeStyle;
        ZWColor fill;
        ZWColor stroke;
        if (usesReactUIFrameworkStyle()) {
            // An underline in the text colour instead of a box.
            const std::shared_ptr<VivuTextNode> text = textNode();
            // A 0.1-high stroked line at y 0; its transform below moves it to the frame's bottom
            // edge.
            rect = KMRectMake(frame.x(), 0, frame.width(), 0.1);
            fillStyle = ZWStyledShape::FillNone;
            fill = ZWColor::clear();
            strokeStyle = ZWStyledShape::StrokeSolid;
            // When there is no text node or its colour is invalid, the line is black at 75%.
            stroke = text && text->storedTextColor().isValid() ? text->storedTextColor() : ZWColor::colorWithWhite(0, 0.75);
        } else {
            rect = KMRectMake(frame.x(), frame.y(), frame.width(), frame.height());
            // This branch runs only outside the UI-framework style, so the getter here answers the
            // stored flag.
            if (drawsBackground()) {
                fillStyle = ZWStyledShape::FillColor;
                fill = ZWColor::white();
                strokeStyle = ZWStyledShape::StrokeSolid;
                stroke = ZWColor::colorWithWhite(0.2, 1.0);
            } else {
                fillStyle = ZWStyledShape::FillNone;
                fill = ZWColor::clear();
                strokeStyle = ZWStyledShape::StrokeNone;
                stroke = ZWColor::clear();
            }
        }
        // Setting the shape list renders the node again: only when something really changed.
        const KMRect current = shape->kmRect();
        // The stroke width is compared too, and the list must hold exactly one shape; any
        // difference rewrites all of the shape's values.
        const bool changed = node->shapes().size() != 1 || current.x != rect.x || current.y != rect.y ||
                             current.w != rect.w || current.h != rect.h || shape->fillStyle() != fillStyle ||
                             !(shape->fillColor() == fill) || shape->strokeStyle() != strokeStyle ||
                             !(shape->strokeColor() == stroke) || shape->strokeWidth() != kBoxStrokeWidth;
        if (changed) {
            shape->setKMRect(rect);
            shape->setFillStyle(fillStyle);
            shape->setFillColor(fill);
            shape->setStrokeStyle(strokeStyle);
            shape->setStrokeColor(stroke);
            shape->setStrokeWidth(kBoxStrokeWidth);
            node->setShapes({shape});
            node->setNeedsRender();
            layer->ownedNodeWasModified(node);
        }
        if (VivuLayerTransformNode* transform = transformOf(layer)) {
            // The anchor is the centre of the shape's content bounds, or (0, 0) without bounds.
            // Frame (10, 20, 100, 30) puts the box's centre at (60, 35), or the underline's at
            // (60, 50).
            const QPointF anchor = node->contentBounds().value_or(QRectF()).center();
            // The underline runs along the frame's bottom edge (y grows downward).
            const QPointF centre = usesReactUIFrameworkStyle()
                                       ? QPointF(frame.x() + frame.width() / 2, frame.y() + frame.height())
                                       : frame.center();
            if (transform->anchorPoint() != anchor || transform->centerPoint() != centre) {
                transform->setAnchorPoint(anchor);
                transform->setCenterPoint(centre);
                layer->ownedNodeWasModified(layer->transformNode());
            }
        }
    }
    // The element base's frame handling runs after the layers are placed.
    QBTClipBaseElement::applyLayoutFrame(frame);
}
