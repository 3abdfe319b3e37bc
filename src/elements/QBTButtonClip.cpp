/*
 * Models a button element whose look is a sub-patch of layers that is rebuilt for each button
 * style. Depending on the style it holds a background shape, a title text layer with its crop
 * mask, and an icon subimage layer with its own crop mask. Setters that change the style, colours
 * or border rebuild these layers through _createRenderLayersForCurrentButtonStyle, which keeps the
 * user's title node and icon shapes. Layout first runs applySuggestedLayoutSize, which turns
 * per-format point values into cached pixel values and fixes the content size. It then runs
 * applyLayoutFrame, which places the icon, title, background and masks within the frame. Archiving
 * goes through the property table, and initWithCoder repairs older archives once the table has
 * been read.
 */
#include "QBTButtonClip.h"

#include "KMPixelBuffer.h"
#include "QBTAppPatchTraits.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTColorUtils.h"
#include "QBTDataSlotValue.h"
#include "QBTElementValueSupport.h"
#include "QBTFragmentTraits.h"
#include "QBTIconTemplateProviding.h"
#include "QBTLocalizationSheetTraits.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectNotifications.h"
#include "QBTScaledShadow.h"
#include "QBTSubimageLayer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuLayerTransformNode.h"
#include "VivuRenderRequest.h"
#include "ZWFiniteDecoding.h"
#include "ZWKMPixelBuffer.h"
#include "VivuNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStringFormat.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTButtonClip, QBTClipBaseElement)

const QString QBTButtonClip::kNewButtonTitle = QStringLiteral("New button");
// The name of the icon template plug-in that a new icon button takes when it has neither a linked
// template nor earlier shapes (see buildIconLayers).
const QString QBTButtonClip::kDefaultIconTemplateName = QStringLiteral("Right arrow");

namespace {

// The archive key that marks archives whose layers already include both crop masks. initWithCoder
// builds the masks for archives that lack it.
const QString kHasMaskLayersKey = QStringLiteral("QBT::impl::hasMaskLayers");

// The UI-framework styles form one contiguous range of values, from filled to floating action, so
// a single range test picks out all of them.
bool isUIFrameworkStyle(quint64 style)
{
    return style >= QBTButtonStyleUIFilled && style <= QBTButtonStyleUIFloatingAction;
}

// Only the plain text and title-and-icon styles get a title here. The UI-framework styles decide
// their own in _createRenderLayersForCurrentButtonStyle.
bool styleHasTitle(quint64 style)
{
    return style == QBTButtonStyleText || style == QBTButtonStyleTitleAndIcon;
}

// Custom image and hot spot count as icon styles because both are built on the icon layer; a hot
// spot's inner layer is given no shapes.
bool styleHasIcon(quint64 style)
{
    return style == QBTButtonStyleIcon || style == QBTButtonStyleTitleAndIcon || style == QBTButtonStyleCustomImage ||
           style == QBTButtonStyleHotSpot;
}

// The styles whose icon is tinted with the content colour.
bool styleTintsIcon(quint64 style)
{
    // Custom image and hot spot are not in this list, so placeIcon leaves the colours of their
    // shapes as they are.
    return style == QBTButtonStyleIcon || style == QBTButtonStyleTitleAndIcon ||
           style == QBTButtonStyleUIFloatingAction;
}

// Null when the layer is null or its transform node is of another kind; callers then skip placing
// that layer.
VivuLayerTransformNode* transformOf(const VivuLayerPtr& layer)
{
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

QPointF centreOf(const QRectF& r)
{
    return QPointF(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5);
}

// Each answers whether it changed the node.
bool setAnchor(VivuLayerTransformNode& node, const QPointF& anchor)
{
    // Comparing first avoids marking the node as modified, and so causing a new render, when
    // layout lands on the same point. Callers use the answer to decide whether to call
    // ownedNodeWasModified.
    if (node.anchorPoint() == anchor)
        return false;
    node.setAnchorPoint(anchor);
    return true;
}

bool setCentre(VivuLayerTransformNode& node, const QPointF& centre)
{
    if (node.centerPoint() == centre)
        return false;
    node.setCenterPoint(centre);
    return true;
}

QBTShadowPtr newShadow()
{
    return std::make_shared<QBTShadow>();
}

// Copies each shape through copyObject, so the new layer shares no shape objects with the layer
// being removed. Null shapes and copies of another type are dropped.
QList<ZWStyledShapePtr> deepCopies(const QList<ZWStyledShapePtr>& shapes)
{
    QList<ZWStyledShapePtr> copies;
    for (const ZWStyledShapePtr& shape : shapes) {
        if (auto copy = std::dynamic_pointer_cast<ZWStyledShape>(shape ? shape->copyObject() : nullptr))
            copies.append(copy);
    }
    return copies;
}

bool keepFinite(double* value, double fallback, bool nonNegative, const QString& key)
{
    return QBTKeepFiniteDecodedValue(value, fallback, nonNegative, QStringLiteral("QBTButtonClip"), key);
}

} // namespace

// Answers true for the text and title-and-icon styles and for the filled, flat and filled-alt
// styles, which all build a title. Icon, custom image, hot spot and floating action answer false.
bool QBTButtonStyleOpensTitleEditor(quint64 buttonStyle)
{
    return buttonStyle == QBTButtonStyleText || buttonStyle == QBTButtonStyleTitleAndIcon ||
           buttonStyle == QBTButtonStyleUIFilled || buttonStyle == QBTButtonStyleUIFlat ||
           buttonStyle == QBTButtonStyleUIFilledAlt;
}

// Each override starts as an empty per-format override named after its property, and the text
// shadow starts as a fresh shadow, so a new button has an object for each. The custom border
// colour starts as opaque black and the custom background colour as opaque white.
QBTButtonClip::QBTButtonClip()
    : m_baseFontSizeInPointsOverride(QBTScreenFormatPropertyOverride::overrideWithPropertyName(
          QStringLiteral("baseFontSizeInPoints"))),
      m_textShadow(newShadow()),
      m_paddingInPointsOverride(
          QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("paddingInPoints"))),
      m_contentYOffsetInPointsOverride(
          QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("contentYOffsetInPoints"))),
      m_iconPaddingInPointsOverride(
          QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("iconPaddingInPoints"))),
      m_lineSpacingInPointsOverride(
          QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("lineSpacingInPoints"))),
      m_customBorderColor(ZWColor::colorWithRGBA(0, 0, 0, 1)),
      m_customBackgroundColor(ZWColor::colorWithRGBA(1, 1, 1, 1))
{
}

QBTButtonClip::~QBTButtonClip() = default;

// Declared in archive order. Decoding reads the values straight into the members (no setter effects);
// initWithCoder then applies the rules that depend on missing keys and on one another. Copies go through
// the setters in an order of their own (copyObject), so the table copies none of them.
void QBTButtonClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTButtonClip;
    // Named values for the style: hot spot is stored as 255 and the other four styles as 0 to 3.
    info.addProperty("buttonStyle", &T::buttonStyle, &T::setButtonStyle)
        .archived("QBT::buttonStyle")
        .decodedInto(&T::m_buttonStyle)
        .notCopied()
        .options({{QStringLiteral("Hot spot"), 255},
                  {QStringLiteral("Text"), 0},
                  {QStringLiteral("Icon"), 1},
                  {QStringLiteral("Title and icon"), 2},
                  {QStringLiteral("Custom image"), 3}});
    info.addProperty("iconPosition", &T::iconPosition, &T::setIconPosition)
        .archived("QBT::iconPosition")
        .decodedInto(&T::m_iconPosition)
        .notCopied()
        .inspectable();
    info.addProperty("iconAspectRatio", &T::iconAspectRatio, &T::setIconAspectRatio)
        .archived("QBT::iconAspect")
        .decodedInto(&T::m_iconAspectRatio)
        .notCopied();
    info.addProperty("baseFontSizeInPoints", &T::baseFontSizeInPoints, &T::setBaseFontSizeInPoints)
        .archived("QBT::fontSizePt")
        .decodedInto(&T::m_baseFontSizeInPoints)
        .notCopied()
        .inspectable();
    info.addProperty("clipColorType", &T::clipColorTypeValue, &T::setClipColorType)
        .archived("QBT::clipColorType")
        .decodedInto(&T::m_clipColorType)
        .notCopied()
        .inspectable();
    info.addProperty("useCustomColor", &T::useCustomColor, &T::setUseCustomColor)
        .archived("QBT::overrideClipColor")
        .decodedInto(&T::m_useCustomColor)
        .notCopied()
        .inspectable();
    // Archived from the stored colour (storedCustomColor) rather than customColor(), which falls
    // back to the title's colour when no colour is stored.
    info.addProperty("customColor", &T::storedCustomColor, &T::setCustomColor)
        .archived("QBT::customColor", ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_customColor)
        .notCopied()
        .inspectable();
    info.addProperty("useDataSlotColor", &T::useDataSlotColor, &T::setUseDataSlotColor)
        .archived("QBT::useDataSlotColor")
        .decodedInto(&T::m_useDataSlotColor)
        .notCopied();
    info.addProperty("colorSourceDataSlot", &T::colorSourceDataSlot, &T::setColorSourceDataSlot)
        .archived("QBT::colorSourceDataSlot")
        .decodedInto(&T::m_colorSourceDataSlot)
        .notCopied();
    // An archive without this key gets the action text style.
    info.addProperty("clipTextStyle", &T::clipTextStyle, &T::setClipTextStyle)
        .archived("QBT::clipTextStyle")
        .decodedInto(&T::m_clipTextStyle)
        .whenMissing(qint64(QBTClipTextStyleAction))
        .notCopied()
        .inspectable();
    info.addProperty("useCustomTextStyle", &T::useCustomTextStyle, &T::setUseCustomTextStyle)
        .archived("QBT::overrideClipTextStyle")
        .decodedInto(&T::m_useCustomTextStyle)
        .whenMissing(true) // archives from before app text styles had the button's own font
        .notCopied()
        .inspectable();
    info.addProperty("useSystemFont", &T::useSystemFont, &T::setUseSystemFont)
        .archived("QBT::useSystemFont")
        .decodedInto(&T::m_useSystemFont)
        .keptWhenMissing() // worked out from the title's font (initWithCoder)
        .notCopied()
        .inspectable();
    // When the key is missing, the constructor's override is left in place; initWithCoder then
    // replaces it with a fresh empty override anyway.
    info.addProperty("baseFontSizeInPointsOverride", &T::baseFontSizeInPointsOverride,
                     &T::setBaseFontSizeInPointsOverride)
        .archived("QBT::fontSizePtOverride")
        .decodedInto(&T::m_baseFontSizeInPointsOverride)
        .keptWhenMissing()
        .notCopied();
    // The template is archived by its name and linked again from the installed plug-ins.
    info.addProperty("iconTemplatePlugin", &T::iconTemplatePlugin, &T::setIconTemplatePlugin)
        .archived("QBT::iconTemplatePlugin::name", &T::encodeIconTemplateName, &T::decodeIconTemplateName)
        .notCopied();
    info.addProperty("textShadowType", &T::textShadowType, &T::setTextShadowType)
        .archived("QBT::textShadowType")
        .decodedInto(&T::m_textShadowType)
        .notCopied()
        .inspectable();
    // A decoded shadow replaces the constructor's shadow. If decoding leaves no shadow,
    // initWithCoder makes a new one.
    info.addProperty("textShadow", &T::textShadow, &T::setTextShadow)
        .archived("QBT::textShadow", ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_textShadow)
        .keptWhenMissing()
        .notCopied();
    info.addProperty("paddingInPoints", &T::paddingInPoints, &T::setPaddingInPoints)
        .archived("QBT::paddingPt")
        .decodedInto(&T::m_paddingInPoints)
        .notCopied()
        .inspectable();
    info.addProperty("paddingInPointsOverride", &T::paddingInPointsOverride, &T::setPaddingInPointsOverride)
        .archived("QBT::paddingPtOverride")
        .decodedInto(&T::m_paddingInPointsOverride)
        .keptWhenMissing()
        .notCopied();
    info.addProperty("contentYOffsetInPoints", &T::contentYOffsetInPoints, &T::setContentYOffsetInPoints)
        .archived("QBT::contentYOffsetPt")
        .decodedInto(&T::m_contentYOffsetInPoints)
        .notCopied()
        .inspectable();
    info.addProperty("contentYOffsetInPointsOverride", &T::contentYOffsetInPointsOverride,
                     &T::setContentYOffsetInPointsOverride)
        .archived("QBT::contentYOffsetPtOverride")
        .decodedInto(&T::m_contentYOffsetInPointsOverride)
        .keptWhenMissing()
        .notCopied();
    info.addProperty("iconPaddingInPoints", &T::iconPaddingInPoints, &T::setIconPaddingInPoints)
        .archived("QBT::iconPaddingPt")
        .decodedInto(&T::m_iconPaddingInPoints)
        .notCopied()
        .inspectable();
    info.addProperty("iconPaddingInPointsOverride", &T::iconPaddingInPointsOverride,
                     &T::setIconPaddingInPointsOverride)
        .archived("QBT::iconPaddingPtOverride")
        .decodedInto(&T::m_iconPaddingInPointsOverride)
        .keptWhenMissing()
        .notCopied();
    info.addProperty("lineSpacingInPoints", &T::lineSpacingInPoints, &T::setLineSpacingInPoints)
        .archived("QBT::lineSpacingPt")
        .decodedInto(&T::m_lineSpacingInPoints)
        .notCopied()
        .inspectable();
    info.addProperty("lineSpacingInPointsOverride", &T::lineSpacingInPointsOverride,
                     &T::setLineSpacingInPointsOverride)
        .archived("QBT::lineSpacingPtOverride")
        .decodedInto(&T::m_lineSpacingInPointsOverride)
        .keptWhenMissing()
        .notCopied();
    info.addProperty("borderColorStyle", &T::borderColorStyle, &T::setBorderColorStyle)
        .archived("QBT::borderColorStyle")
        .decodedInto(&T::m_borderColorStyle)
        .notCopied()
        .inspectable();
    info.addProperty("borderColorDataSlot", &T::borderColorDataSlot, &T::setBorderColorDataSlot)
        .archived("QBT::borderColorDataSlot", ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_borderColorDataSlot)
        .notCopied();
    info.addProperty("backgroundColorStyle", &T::backgroundColorStyle, &T::setBackgroundColorStyle)
        .archived("QBT::backgroundColorStyle")
        .decodedInto(&T::m_backgroundColorStyle)
        .notCopied()
        .inspectable();
    info.addProperty("backgroundColorDataSlot", &T::backgroundColorDataSlot, &T::setBackgroundColorDataSlot)
        .archived("QBT::backgroundColorDataSlot", ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_backgroundColorDataSlot)
        .notCopied();
    info.addProperty("borderWidthInPoints", &T::borderWidthInPoints, &T::setBorderWidthInPoints)
        .archived("QBT::borderWidthPt")
        .decodedInto(&T::m_borderWidthInPoints)
        .notCopied()
        .inspectable();
    info.addProperty("cornerRadiusInPoints", &T::cornerRadiusInPoints, &T::setCornerRadiusInPoints)
        .archived("QBT::cornerRadiusPt")
        .decodedInto(&T::m_cornerRadiusInPoints)
        .notCopied()
        .inspectable();
    info.addProperty("customBorderColor", &T::customBorderColor, &T::setCustomBorderColor)
        .archived("QBT::customBorderColor", ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_customBorderColor)
        .notCopied()
        .inspectable();
    info.addProperty("customBackgroundColor", &T::customBackgroundColor, &T::setCustomBackgroundColor)
        .archived("QBT::customBackgroundColor", ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_customBackgroundColor)
        .notCopied()
        .inspectable();
    info.addProperty("useThemeBezelOnAndroid", &T::useThemeBezelOnAndroid, &T::setUseThemeBezelOnAndroid)
        .archived("QBT::android::useThemeBezel")
        .decodedInto(&T::m_useThemeBezelOnAndroid)
        .notCopied()
        .inspectable();
    // The cached title text has no archive key and is not copied by the table; copyObject sets it
    // first, on its own.
    info.addProperty("cachedText", &T::cachedText, &T::setCachedText).notCopied();
}

// --- creation

void QBTButtonClip::initWithName(const QString& name)
{
    QBTClipBaseElement::initWithName(name);
    // The members start as a new button's values; the layers come with the sub-patch (didCreateSubpatch).
    _setDefaultsForBorderStyles();
}

// Sets the border and background values through their setters. Both colours already equal the
// constructor's, so those two setters return early. Width and radius trigger a rebuild only when
// the value differs and the style is below hot spot.
void QBTButtonClip::_setDefaultsForBorderStyles()
{
    setCustomBorderColor(ZWColor::colorWithRGBA(0, 0, 0, 1));
    setCustomBackgroundColor(ZWColor::colorWithRGBA(1, 1, 1, 1));
    setBorderWidthInPoints(0.4);
    setCornerRadiusInPoints(1.0);
}

ZWObjectPtr QBTButtonClip::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<QBTButtonClip>(QBTClipBaseElement::copyObject());
    // If the base copy is of another type, the result is no copy at all.
    if (!copy)
        return nullptr;
    // Through the setters in this order: a rebuilding setter whose value differs rebuilds the copy's
    // layers from its copied sub-patch, so the copy ends with the layer set of the copied style.
    const auto copied = [](const QBTScreenFormatPropertyOverridePtr& o) {
        // Each override is copied, so the copy's per-format values can change without touching the
        // original's; a null override stays null.
        return o ? std::dynamic_pointer_cast<QBTScreenFormatPropertyOverride>(o->copyObject()) : nullptr;
    };
    // The cached text goes first. A title rebuilt by the setters that follow then reads it,
    // because _applyAppSettingsToTextNodeIfNeeded prefers the cached text to the node's own text.
    copy->setCachedText(m_cachedText);
    // This rebuilds the copy's layers unless the copy already has this style value.
    copy->setButtonStyle(m_buttonStyle);
    copy->setIconPosition(m_iconPosition);
    copy->setIconAspectRatio(m_iconAspectRatio);
    copy->setBaseFontSizeInPoints(m_baseFontSizeInPoints);
    copy->setClipColorType(m_clipColorType);
    copy->setUseCustomColor(m_useCustomColor);
    copy->setCustomColor(customColor()); // without a stored colour: the title's colour
    copy->setUseDataSlotColor(m_useDataSlotColor);
    copy->setColorSourceDataSlot(m_colorSourceDataSlot);
    copy->setClipTextStyle(m_clipTextStyle);
    copy->setUseCustomTextStyle(m_useCustomTextStyle);
    copy->setUseSystemFont(m_useSystemFont);
    copy->setBaseFontSizeInPointsOverride(copied(m_baseFontSizeInPointsOverride));
    copy->setIconTemplatePlugin(m_iconTemplatePlugin);
    copy->setTextShadowType(m_textShadowType);
    // The copy gets a new shadow object, so editing one button's shadow leaves the other's alone;
    // a null shadow is passed on as null.
    copy->setTextShadow(m_textShadow ? std::dynamic_pointer_cast<QBTShadow>(m_textShadow->copyObject()) : nullptr);
    copy->setPaddingInPoints(m_paddingInPoints);
    copy->setPaddingInPointsOverride(copied(m_paddingInPointsOverride));
    copy->setIconPaddingInPoints(m_iconPaddingInPoints);
    copy->setIconPaddingInPointsOverride(copied(m_iconPaddingInPointsOverride));
    copy->setContentYOffsetInPoints(m_contentYOffsetInPoints);
    copy->setContentYOffsetInPointsOverride(copied(m_contentYOffsetInPointsOverride));
    copy->setLineSpacingInPoints(m_lineSpacingInPoints);
    copy->setLineSpacingInPointsOverride(copied(m_lineSpacingInPointsOverride));
    // These setters run after the style is set. If the copy's style is hot spot or above, the
    // border and background style, width and radius setters ignore their values. The data-slot and
    // custom-colour setters still store theirs.
    copy->setBorderColorStyle(m_borderColorStyle);
    copy->setBorderColorDataSlot(m_borderColorDataSlot);
    copy->setBackgroundColorStyle(m_backgroundColorStyle);
    copy->setBackgroundColorDataSlot(m_backgroundColorDataSlot);
    copy->setBorderWidthInPoints(m_borderWidthInPoints);
    copy->setCornerRadiusInPoints(m_cornerRadiusInPoints);
    copy->setCustomBorderColor(m_customBorderColor);
    copy->setCustomBackgroundColor(m_customBackgroundColor);
    copy->setUseThemeBezelOnAndroid(m_useThemeBezelOnAndroid);
    return copy;
}

// --- archive

void QBTButtonClip::encodeWithCoder(ZWCoder& coder) const
{
    // The order is the base first, then the property table in declaration order, then the
    // crop-mask marker.
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
    // The archived layers include the two crop masks.
    coder.encodeBool(true, kHasMaskLayersKey);
}

// Nothing is written when no template plug-in is linked, so the key stays absent from the archive.
void QBTButtonClip::encodeIconTemplateName(ZWCoder& coder, const QString& key) const
{
    if (const QBTIconTemplateProviding* plugin = iconTemplate())
        coder.encodeString(plugin->pluginName(), key);
}

void QBTButtonClip::decodeIconTemplateName(ZWCoder& coder, const QString& key)
{
    // Only the name is kept here. initWithCoder links the plug-in after every property has been
    // read, because whether it links depends on the decoded style.
    m_decodedIconTemplateName = coder.decodeCheckedString(key);
}

bool QBTButtonClip::initWithCoder(ZWCoder& coder)
{
    // The base restores the sub-patch with the archived layers.
    if (!QBTClipBaseElement::initWithCoder(coder))
        return false;
    // The decoded values go straight into the members; what follows depends on which keys are present.
    const bool hasStyle = coder.containsValueForKey(QStringLiteral("QBT::buttonStyle"));
    // A failed property read fails the whole decode before any of the repairs below run.
    if (!decodeProperties(coder, staticClassInfo()))
        return false;

    // Archives from before content sizes held the height alone, at a fixed width.
    if (coder.containsValueForKey(QStringLiteral("QBT::pointsH")))
        setContentSizeInPoints(
            QSizeF(60, ZWDecodeFiniteDouble(coder, QStringLiteral("QBT::pointsH"), contentSizeInPoints().height())));

    // Archives from before the flag: the system font was in use when the title was drawn in Helvetica.
    if (!coder.containsValueForKey(QStringLiteral("QBT::useSystemFont"))) {
        // The decoded title node's stored font decides the flag. A missing node or font leaves the
        // system font off.
        const std::shared_ptr<VivuTextNode> node = textNode();
        const ZWFontPtr font = node ? node->storedFont() : nullptr;
        // Any font name that begins with Helvetica counts, a bold variant included.
        m_useSystemFont = font && font->fontName().startsWith(QStringLiteral("Helvetica"));
    }

    // Archives from before per-format overrides: an empty override, and the plain value unread (0).
    if (!coder.containsValueForKey(QStringLiteral("QBT::fontSizePtOverride")) || !m_baseFontSizeInPointsOverride)
        m_baseFontSizeInPointsOverride =
            QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("baseFontSizeInPoints"));
    // This table covers the four other per-format pairs. Unlike the font size, each plain value
    // here is reset to 0 when its override key is missing. A key that is present but decodes to
    // nothing still gets a fresh override.
    const struct {
        const char* overrideKey;
        const char* propertyName;
        double* value;
        QBTScreenFormatPropertyOverridePtr* override;
    } overridden[] = {
        {"QBT::paddingPtOverride", "paddingInPoints", &m_paddingInPoints, &m_paddingInPointsOverride},
        {"QBT::contentYOffsetPtOverride", "contentYOffsetInPoints", &m_contentYOffsetInPoints,
         &m_contentYOffsetInPointsOverride},
        {"QBT::iconPaddingPtOverride", "iconPaddingInPoints", &m_iconPaddingInPoints, &m_iconPaddingInPointsOverride},
        {"QBT::lineSpacingPtOverride", "lineSpacingInPoints", &m_lineSpacingInPoints, &m_lineSpacingInPointsOverride},
    };
    for (const auto& entry : overridden) {
        if (!coder.containsValueForKey(QLatin1String(entry.overrideKey))) {
            *entry.override = QBTScreenFormatPropertyOverride::overrideWithPropertyName(QLatin1String(entry.propertyName));
            *entry.value = 0.0;
        } else if (!*entry.override) {
            *entry.override = QBTScreenFormatPropertyOverride::overrideWithPropertyName(QLatin1String(entry.propertyName));
        }
    }

    // Archives from before borders and backgrounds: the defaults of a new button for the eight values.
    if (!coder.containsValueForKey(QStringLiteral("QBT::borderColorStyle"))) {
        m_borderColorStyle = QBTButtonBorderColorNone;
        m_borderColorDataSlot = nullptr;
        m_backgroundColorStyle = QBTButtonBackgroundColorNone;
        m_backgroundColorDataSlot = nullptr;
        m_customBorderColor = ZWColor::colorWithRGBA(0, 0, 0, 1);
        m_customBackgroundColor = ZWColor::colorWithRGBA(1, 1, 1, 1);
        m_borderWidthInPoints = 0.4;
        m_cornerRadiusInPoints = 1.0;
    }
    // This ensures a shadow object exists even when the archive's key decoded to nothing.
    if (!m_textShadow)
        m_textShadow = newShadow();
    // The repairs run after the defaults above, so a value the archive damaged falls back to a new
    // button's value.
    keepFiniteDecodedValues();
    // Saved now because linking a template below recomputes the aspect ratio from its shapes, and
    // the style setter moves an icon-only button's icon above.
    const quint64 decodedIconPosition = m_iconPosition;
    const double decodedAspect = m_iconAspectRatio;

    // The template is linked again only for the icon styles; a missing plug-in keeps the archived shapes.
    const quint64 decodedStyle = hasStyle ? m_buttonStyle : quint64(QBTButtonStyleText);
    // Custom image and hot spot archives never relink, even if they carry a name; their archived
    // shapes stay.
    if (!m_decodedIconTemplateName.isEmpty() &&
        (decodedStyle == QBTButtonStyleIcon || decodedStyle == QBTButtonStyleTitleAndIcon)) {
        const QBTPluginRegistry* registry = QBTPluginRegistry::shared();
        // Linking applies the template's shapes to the archived icon layer straight away, and that
        // recomputes the aspect ratio.
        if (ZWObjectPtr plugin = registry ? registry->iconTemplatePluginNamed(m_decodedIconTemplateName) : nullptr)
            setIconTemplatePlugin(plugin);
    }
    // Cleared so that the name read by this decode does not outlive it.
    m_decodedIconTemplateName.clear();

    // The icon position and aspect are the archived ones (the template may have changed the aspect);
    // archives without a style are text buttons. The decoded button counts as a text button until the
    // style is set, so every other style rebuilds its layers from the archived ones here.
    if (hasStyle) {
        m_iconPosition = decodedIconPosition;
        m_iconAspectRatio = decodedAspect;
    } else {
        m_iconPosition = QBTButtonIconPositionRight;
        m_iconAspectRatio = 1.0;
    }
    // For a text archive, setButtonStyle returns at once and the archived layers stay untouched.
    // For an icon-only archive the setter also moves the restored position back to above.
    m_buttonStyle = QBTButtonStyleText;
    setButtonStyle(decodedStyle);

    // Archives from before the crop masks get them now.
    if (!coder.containsValueForKey(kHasMaskLayersKey))
        _createRenderLayersForCurrentButtonStyle();
    // Any error the coder recorded, even one met before the repairs, fails the decode.
    return !coder.hasFailed();
}

void QBTButtonClip::keepFiniteDecodedValues()
{
    // A damaged archive never brings a number that is not finite into the model, nor a negative size.
    const QBTButtonClip fresh;
    // The fallbacks are a freshly constructed button's values. Font size, border width and corner
    // radius also refuse negative values; the other fields accept them.
    keepFinite(&m_iconAspectRatio, fresh.m_iconAspectRatio, false, QStringLiteral("QBT::iconAspect"));
    keepFinite(&m_baseFontSizeInPoints, fresh.m_baseFontSizeInPoints, true, QStringLiteral("QBT::fontSizePt"));
    keepFinite(&m_paddingInPoints, fresh.m_paddingInPoints, false, QStringLiteral("QBT::paddingPt"));
    keepFinite(&m_contentYOffsetInPoints, fresh.m_contentYOffsetInPoints, false, QStringLiteral("QBT::contentYOffsetPt"));
    keepFinite(&m_iconPaddingInPoints, fresh.m_iconPaddingInPoints, false, QStringLiteral("QBT::iconPaddingPt"));
    keepFinite(&m_lineSpacingInPoints, fresh.m_lineSpacingInPoints, false, QStringLiteral("QBT::lineSpacingPt"));
    keepFinite(&m_borderWidthInPoints, fresh.m_borderWidthInPoints, true, QStringLiteral("QBT::borderWidthPt"));
    keepFinite(&m_cornerRadiusInPoints, fresh.m_cornerRadiusInPoints, true, QStringLiteral("QBT::cornerRadiusPt"));
}

// --- setters

void QBTButtonClip::rebuildAndLayout()
{
    // The layers are rebuilt first and layout requested after, so the next layout pass places the
    // new layers.
    _createRenderLayersForCurrentButtonStyle();
    setNeedsLayout(true);
}

void QBTButtonClip::setButtonStyle(quint64 style)
{
    // An unchanged style keeps the existing layers and skips the rebuild.
    if (style == m_buttonStyle)
        return;
    m_buttonStyle = style;
    // An icon alone sits above where a title would be.
    if (style == QBTButtonStyleIcon)
        m_iconPosition = QBTButtonIconPositionAbove;
    // A style change rebuilds and lays out; a change of icon position only needs layout (see
    // setIconPosition).
    rebuildAndLayout();
}

void QBTButtonClip::setIconPosition(quint64 position)
{
    if (position == m_iconPosition)
        return;
    m_iconPosition = position;
    // Moving the icon needs a new layout only, because the layers stay the same.
    setNeedsLayout(true);
}

void QBTButtonClip::setIconAspectRatio(double ratio)
{
    // NaN and infinite ratios are ignored. This setter requests neither a rebuild nor a layout.
    if (std::isfinite(ratio))
        m_iconAspectRatio = ratio;
}

void QBTButtonClip::setBaseFontSizeInPoints(double size)
{
    if (std::isfinite(size))
        m_baseFontSizeInPoints = size;
}

void QBTButtonClip::setUseSystemFont(bool value)
{
    // Stored even when unchanged, and layout is requested every time. applySuggestedLayoutSize
    // reads this flag only when the custom text style is on.
    m_useSystemFont = value;
    setNeedsLayout(true);
}

void QBTButtonClip::setClipColorType(quint64 type)
{
    if (type == m_clipColorType)
        return;
    m_clipColorType = type;
    rebuildAndLayout();
}

void QBTButtonClip::setUseCustomColor(bool value)
{
    if (value == m_useCustomColor)
        return;
    m_useCustomColor = value;
    rebuildAndLayout();
}

ZWColor QBTButtonClip::customColor() const
{
    // With no stored colour, this answers the title node's colour, or an invalid colour when there
    // is no title layer.
    if (m_customColor.isValid())
        return m_customColor;
    const std::shared_ptr<VivuTextNode> node = textNode();
    return node ? node->textColor() : ZWColor();
}

void QBTButtonClip::setUseCustomTextStyle(bool value)
{
    // Stored without a change check. With the flag off, layout applies the app's text style; with
    // it on, the button's own font is kept.
    m_useCustomTextStyle = value;
    setNeedsLayout(true);
}

// Like the other per-point setters, this stores only finite values and requests no layout.
void QBTButtonClip::setPaddingInPoints(double value)
{
    if (std::isfinite(value))
        m_paddingInPoints = value;
}

void QBTButtonClip::setContentYOffsetInPoints(double value)
{
    if (std::isfinite(value))
        m_contentYOffsetInPoints = value;
}

void QBTButtonClip::setIconPaddingInPoints(double value)
{
    if (std::isfinite(value))
        m_iconPaddingInPoints = value;
}

void QBTButtonClip::setLineSpacingInPoints(double value)
{
    if (std::isfinite(value))
        m_lineSpacingInPoints = value;
}

void QBTButtonClip::setIconTemplatePlugin(const ZWObjectPtr& iconTemplate)
{
    // The template is stored before the null check. Passing null therefore unlinks the template
    // and leaves the current shapes as they are, which is how clipWillExitFocus keeps the edited
    // shapes.
    m_iconTemplatePlugin = iconTemplate;
    if (!iconTemplate)
        return;
    // Applying replaces the icon's shapes and resets the aspect ratio from them. Without an icon
    // layer nothing is applied, but the link is kept.
    _applyIconTemplate(iconTemplate);
    setNeedsLayout(true);
}

QBTIconTemplateProviding* QBTButtonClip::iconTemplate() const
{
    // Null when nothing is linked or when the linked object does not provide icon templates.
    return dynamic_cast<QBTIconTemplateProviding*>(m_iconTemplatePlugin.get());
}

void QBTButtonClip::setBorderColorStyle(quint64 style)
{
    // When the style is hot spot or above, the value is ignored and nothing is rebuilt. An equal
    // value also skips the rebuild.
    if (m_buttonStyle >= QBTButtonStyleHotSpot || style == m_borderColorStyle)
        return;
    m_borderColorStyle = style;
    rebuildAndLayout();
}

void QBTButtonClip::setBorderColorDataSlot(const ZWObjectPtr& slot)
{
    // The data-slot setters store and rebuild without comparing values, whatever the style.
    m_borderColorDataSlot = slot;
    rebuildAndLayout();
}

void QBTButtonClip::setBackgroundColorStyle(quint64 style)
{
    if (m_buttonStyle >= QBTButtonStyleHotSpot || style == m_backgroundColorStyle)
        return;
    m_backgroundColorStyle = style;
    rebuildAndLayout();
}

void QBTButtonClip::setBackgroundColorDataSlot(const ZWObjectPtr& slot)
{
    m_backgroundColorDataSlot = slot;
    rebuildAndLayout();
}

void QBTButtonClip::setBorderWidthInPoints(double width)
{
    // Non-finite widths are ignored, and an equal width skips the rebuild.
    if (m_buttonStyle >= QBTButtonStyleHotSpot || !std::isfinite(width) || width == m_borderWidthInPoints)
        return;
    m_borderWidthInPoints = width;
    rebuildAndLayout();
}

void QBTButtonClip::setCornerRadiusInPoints(double radius)
{
    if (m_buttonStyle >= QBTButtonStyleHotSpot || !std::isfinite(radius) || radius == m_cornerRadiusInPoints)
        return;
    m_cornerRadiusInPoints = radius;
    rebuildAndLayout();
}

void QBTButtonClip::setCustomBorderColor(const ZWColor& color)
{
    // Invalid colours are ignored, so this setter never clears a custom colour.
    if (!color.isValid() || color == m_customBorderColor)
        return;
    m_customBorderColor = color;
    rebuildAndLayout();
}

void QBTButtonClip::setCustomBackgroundColor(const ZWColor& color)
{
    if (!color.isValid() || color == m_customBackgroundColor)
        return;
    m_customBackgroundColor = color;
    rebuildAndLayout();
}

// --- per-format values

namespace {

// Resolves a per-format value from the override, passing the plain value as the fallback.
double valueForFormat(const QBTScreenFormatPropertyOverridePtr& override, double value, QBTMobileScreenFormat format)
{
    return QBTScreenFormatPropertyOverride::doubleForScreenFormat(override, value, format);
}

} // namespace

double QBTButtonClip::fontSizeInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
    return valueForFormat(m_baseFontSizeInPointsOverride, m_baseFontSizeInPoints, format);
}

double QBTButtonClip::paddingInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
    return valueForFormat(m_paddingInPointsOverride, m_paddingInPoints, format);
}

double QBTButtonClip::contentYOffsetInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
    return valueForFormat(m_contentYOffsetInPointsOverride, m_contentYOffsetInPoints, format);
}

double QBTButtonClip::iconPaddingInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
    return valueForFormat(m_iconPaddingInPointsOverride, m_iconPaddingInPoints, format);
}

double QBTButtonClip::lineSpacingInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
    return valueForFormat(m_lineSpacingInPointsOverride, m_lineSpacingInPoints, format);
}

QSizeF QBTButtonClip::contentSizeInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
    // Starts from the plain content size and lets the override write its size for the given format
    // over it.
    QSizeF size = contentSizeInPoints();
    if (const QBTScreenFormatPropertyOverridePtr override = contentSizeInPointsOverride())
        override->getSize(&size, format);
    return size;
}

// --- element hooks

void QBTButtonClip::setOwner(VivuPatch* newOwner)
{
    // The old owner is read before the base replaces it. Setting the same owner again does nothing
    // more.
    VivuPatch* const oldOwner = owner();
    QBTClipBaseElement::setOwner(newOwner);
    if (newOwner == oldOwner)
        return;
    setNeedsLayout(true);
    // On a real change of owner, layout is requested and the icon node's caches are invalidated.
    if (const auto node = iconNode())
        node->invalidateCaches();
}

void QBTButtonClip::didCreateSubpatch()
{
    // The sub-patch exists only from this point on. Before it,
    // _createRenderLayersForCurrentButtonStyle only writes the style's values and returns.
    _createRenderLayersForCurrentButtonStyle();
}

bool QBTButtonClip::allowsContentEditing() const
{
    // These are the styles whose icon layer holds shapes a user draws. Hot spot has an icon layer
    // but is excluded.
    return m_buttonStyle == QBTButtonStyleIcon || m_buttonStyle == QBTButtonStyleTitleAndIcon ||
           m_buttonStyle == QBTButtonStyleCustomImage;
}

QString QBTButtonClip::displayOverrideLabel() const
{
    if (m_buttonStyle != QBTButtonStyleText && m_buttonStyle != QBTButtonStyleTitleAndIcon)
        return QString();
    // Only the titled styles offer a label. The cached text, when it is not empty, wins over the
    // title node's text.
    if (!m_cachedText.isEmpty())
        return m_cachedText;
    const std::shared_ptr<VivuTextNode> node = textNode();
    return node ? node->text() : QString();
}

QImage QBTButtonClip::thumbnailImage() const
{
    // Only icon and title-and-icon buttons give a thumbnail, copied from the icon node's current
    // pixel buffer. If there is no buffer, the result is a null image.
    if (m_buttonStyle != QBTButtonStyleIcon && m_buttonStyle != QBTButtonStyleTitleAndIcon)
        return QImage();
    const std::shared_ptr<QBTSubimagePatchContainerNode> node = iconNode();
    KMPixelBufferRef buffer = node ? node->kmPixelBuffer() : nullptr;
    return buffer ? KMPixelBufferCopyAsNSBitmapImageRep(buffer, nullptr) : QImage();
}

bool QBTButtonClip::takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId)
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    // A value that is no text shows as its description.
    QString text = value.isValid() ? value.toString() : QString();
    // An invalid value skips the description lookup and leaves the text empty.
    if (text.isEmpty() && value.isValid()) {
        if (const ZWObjectPtr object = ZWObjectFromVariant(value))
            text = object->description();
    }
    if (node && node->text() == text)
        return false;
    // Empty text is stored as a single space. buildTitleLayers treats that space like empty text
    // and replaces it with the default title.
    if (node)
        node->setText(text.isEmpty() ? QStringLiteral(" ") : text);
    return true;
}

std::optional<QBTShadowDescription> QBTButtonClip::_shadow() const
{
    // Styles without a title, and shadow type 0, give no shadow. The other styles scale the
    // button's shadow by the pixels per point of the screen format being edited, or of format 0
    // when the button is on no screen.
    if (m_buttonStyle == QBTButtonStyleIcon || m_buttonStyle == QBTButtonStyleCustomImage ||
        m_buttonStyle == QBTButtonStyleHotSpot || m_textShadowType == 0)
        return std::nullopt;
    const QBTFragmentTraits* screen = ownerFragment();
    const double pixelsPerPoint =
        QBTMobileScreenFormatPixelsPerPoint(screen ? screen->screenFormatInEditing() : QBTMobileScreenFormat(0));
    return QBTScaledShadowForClipShadowType(m_textShadowType, m_textShadow.get(), true, pixelsPerPoint);
}

ZWColor QBTButtonClip::_clipStyleColor() const
{
    return QBTColorUtils::styleColorForClip(*this);
}

ZWColor QBTButtonClip::dataSlotColor(const ZWObjectPtr& slot) const
{
    // Only a text data slot can give a colour, parsed by QBTColorUtils from its value's string.
    // Any other object gives an invalid colour.
    const auto* value = dynamic_cast<const QBTDataSlotValue*>(slot.get());
    if (!value || value->slotType() != QBTDataSlotValue::kQBTDataSlotTypeText)
        return ZWColor();
    return QBTColorUtils::colorFromString(value->objectValue().toString());
}

// --- layers by role

std::shared_ptr<VivuLayer> QBTButtonClip::textLayer() const
{
    // The title is the first text layer in the sub-patch's list of layers.
    if (const std::shared_ptr<VivuPatch> patch = subpatch()) {
        for (const VivuLayerPtr& layer : patch->layers()) {
            if (std::dynamic_pointer_cast<VivuTextLayer>(layer))
                return layer;
        }
    }
    return nullptr;
}

std::shared_ptr<VivuTextNode> QBTButtonClip::textNode() const
{
    const auto layer = std::dynamic_pointer_cast<VivuTextLayer>(textLayer());
    return layer ? layer->textNode() : nullptr;
}

std::shared_ptr<QBTSubimageLayer> QBTButtonClip::iconLayer() const
{
    if (const std::shared_ptr<VivuPatch> patch = subpatch()) {
        for (const VivuLayerPtr& layer : patch->layers()) {
            if (auto icon = std::dynamic_pointer_cast<QBTSubimageLayer>(layer))
                return icon;
        }
    }
    return nullptr;
}

std::shared_ptr<ZWKMPixelBuffer> QBTButtonClip::createTabIconPixelBuffer() const
{
    // Renders the icon's tiled patch on its own, at the icon node's content size. A hidden icon
    // layer, an empty patch, or a size under one pixel on either side gives no buffer.
    const std::shared_ptr<QBTSubimageLayer> layer = iconLayer();
    const std::shared_ptr<QBTSubimagePatchContainerNode> node = layer && !layer->isHidden() ? layer->subimageNode() : nullptr;
    const std::shared_ptr<VivuTiledPatch> patch = node ? node->tiledPatch() : nullptr;
    const QSizeF size = node ? node->contentSize() : QSizeF();
    if (!patch || patch->layers().isEmpty() || size.width() < 1 || size.height() < 1)
        return nullptr;
    KMPixelBufferRef buffer = VivuCreatePixelBufferByRenderingPatchRegionAlone(*patch, QRectF(QPointF(0, 0), size), ZW_METHOD_NAME);
    return buffer ? ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false) : nullptr;
}

std::shared_ptr<QBTSubimagePatchContainerNode> QBTButtonClip::iconNode() const
{
    const std::shared_ptr<QBTSubimageLayer> layer = iconLayer();
    return layer ? layer->subimageNode() : nullptr;
}

std::shared_ptr<VivuShapeLayer> QBTButtonClip::backgroundShapeLayer() const
{
    if (const std::shared_ptr<VivuPatch> patch = subpatch()) {
        for (const VivuLayerPtr& layer : patch->layers()) {
            // Found by name rather than by type, because the crop masks are shape layers too.
            if (layer->name() == QLatin1String("background"))
                return std::dynamic_pointer_cast<VivuShapeLayer>(layer);
        }
    }
    return nullptr;
}

// Answers the layer at the index just before the given one, which _maskLayerForText and
// _maskLayerForIcon take as that layer's crop mask. The first layer, or one not in the sub-patch
// (index -1), has none.
std::shared_ptr<VivuLayer> QBTButtonClip::layerAbove(const std::shared_ptr<VivuLayer>& layer) const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch || !layer)
        return nullptr;
    const qint64 index = patch->layers().indexOf(layer);
    return index > 0 ? patch->layers().at(index - 1) : nullptr;
}

std::shared_ptr<VivuLayer> QBTButtonClip::_maskLayerForText() const
{
    return layerAbove(textLayer());
}

std::shared_ptr<VivuLayer> QBTButtonClip::_maskLayerForIcon() const
{
    return layerAbove(iconLayer());
}

// Answers the first layer of the icon's tiled patch, if it is a shape layer. buildIconLayers puts
// exactly one layer there, so the first and the last are the same layer for built icons.
std::shared_ptr<VivuShapeLayer> QBTButtonClip::innerIconShapeLayer() const
{
    const std::shared_ptr<QBTSubimagePatchContainerNode> node = iconNode();
    const std::shared_ptr<VivuTiledPatch> patch = node ? node->tiledPatch() : nullptr;
    if (!patch || patch->layers().isEmpty())
        return nullptr;
    return std::dynamic_pointer_cast<VivuShapeLayer>(patch->layers().first());
}

// --- building the layers

std::shared_ptr<VivuShapeLayer> QBTButtonClip::newCropMaskLayer(const QString& name) const
{
    // shapeCropMask replaces this 200-square rectangle with the layout frame at each layout.
    auto mask = VivuLayer::create<VivuShapeLayer>(name);
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRectMake(0, 0, 200, 200));
    rect->setFillStyle(ZWStyledShape::FillColor);
    rect->setFillColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    mask->shapesNode()->setShapes({rect});
    return mask;
}

void QBTButtonClip::_createRenderLayersForCurrentButtonStyle()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // What the user made survives the removal: the title node and the icon shapes.
    const std::shared_ptr<VivuTextNode> previousTextNode = textNode();
    const std::shared_ptr<QBTSubimagePatchContainerNode> previousIconNode = iconNode();
    const std::shared_ptr<VivuTiledPatch> previousIconPatch = previousIconNode ? previousIconNode->tiledPatch() : nullptr;
    const VivuLayerPtr previousInnerLayer =
        previousIconPatch && !previousIconPatch->layers().isEmpty() ? previousIconPatch->layers().last() : nullptr;
    if (patch) {
        // Iterates a copy of the list, because each removeLayer shrinks the patch's own list.
        const QList<VivuLayerPtr> layers = patch->layers();
        for (const VivuLayerPtr& layer : layers)
            patch->removeLayer(layer);
    }

    bool hasTitle = styleHasTitle(m_buttonStyle);
    bool hasIcon = styleHasIcon(m_buttonStyle);
    // Reset on every rebuild. Only the two filled styles and floating action turn it on again, and
    // then placeTitle draws the title in white.
    m_overridesTextColorToDefault = false;
    // The alignment carries over from the old title. Without one it starts at 0, which placeTitle
    // treats as left-aligned.
    qint64 alignment = previousTextNode ? previousTextNode->textAlignment() : 0;
    // The UI-framework styles bring their own background and corners, written into the values.
    if (isUIFrameworkStyle(m_buttonStyle)) {
        switch (m_buttonStyle) {
        case QBTButtonStyleUIFilled:
        case QBTButtonStyleUIFilledAlt:
            hasTitle = true;
            hasIcon = false;
            // These values are written into the members, replacing the user's choices, so
            // shapeBackground draws them like any other button's values.
            m_backgroundColorStyle = QBTButtonBackgroundColorTheme;
            m_cornerRadiusInPoints = 1.5;
            m_overridesTextColorToDefault = true;
            // 2 falls into the centred case of placeTitle.
            alignment = 2;
            break;
        case QBTButtonStyleUIFlat:
            hasTitle = true;
            hasIcon = false;
            m_backgroundColorStyle = QBTButtonBackgroundColorNone;
            m_cornerRadiusInPoints = 1.5;
            alignment = 2;
            break;
        default: // the floating action button
            // The floating action button is icon-only with its icon above, and its background
            // becomes an oval below.
            hasTitle = false;
            hasIcon = true;
            m_backgroundColorStyle = QBTButtonBackgroundColorTheme;
            m_overridesTextColorToDefault = true;
            m_iconPosition = QBTButtonIconPositionAbove;
            break;
        }
    }
    // Without a sub-patch there is nothing to build into: didCreateSubpatch builds them.
    if (!patch)
        return;

    // Styles with neither a border nor a background get no background layer; shapeBackground then
    // finds none and returns.
    if (_needsBackgroundShape()) {
        auto background = VivuLayer::create<VivuShapeLayer>(QStringLiteral("background"));
        // The oval is a styled rect too, so shapeBackground finds it. The size set here comes from
        // the current frame, and shapeBackground resets it at layout.
        ZWStyledRectPtr shape = m_buttonStyle == QBTButtonStyleUIFloatingAction ? std::make_shared<ZWStyledOval>()
                                                                                 : std::make_shared<ZWStyledRect>();
        const QRectF frame = layoutFrame();
        shape->setKMRect(KMRectMake(0, 0, frame.width(), frame.height()));
        background->shapesNode()->setShapes({shape});
        patch->addLayer(background);
    }
    // The background goes in first, then the title, then the icon, and each builder adds its own
    // crop mask right after its layer.
    if (hasTitle)
        buildTitleLayers(previousTextNode, alignment);
    if (hasIcon)
        buildIconLayers(previousInnerLayer);
}

void QBTButtonClip::buildTitleLayers(const std::shared_ptr<VivuTextNode>& previousTextNode, qint64 alignment)
{
    // Called only when a sub-patch exists; _createRenderLayersForCurrentButtonStyle returns
    // earlier when there is none.
    const std::shared_ptr<VivuPatch> patch = subpatch();
    auto text = VivuLayer::create<VivuTextLayer>(QStringLiteral("text"));
    patch->addLayer(text);
    const std::shared_ptr<VivuTextNode> node = text->textNode();
    node->setTextAlignment(alignment);

    QBTAppRootNodeTraits* root = appPatchRootNode();
    QBTAppPatchTraits* graph = root ? root->ownerAppPatch() : nullptr;
    QBTLocalizationSheetTraits* sheet = graph ? graph->localizationSheet() : nullptr;
    // A localization sheet that fills in the button's texts wins over the old title's text. The
    // font and colour still come from the old node.
    const bool localized = sheet && sheet->applyLocalizationDataToClip(*this);

    if (previousTextNode) {
        if (!localized)
            node->setText(previousTextNode->text());
        node->setFont(previousTextNode->font());
        node->setTextColor(previousTextNode->textColor());
        // The cached text and the app's upper-case setting are then applied on top.
        _applyAppSettingsToTextNodeIfNeeded(*node);
    } else {
        // A new title uses the font named by availableAppleSystemFontName at size 36, or the
        // generic system font when that name gives no font.
        ZWFontPtr font = ZWFont::fontWithName(availableAppleSystemFontName(), 36.0);
        node->setFont(font ? font : ZWFont::systemFontOfSize(36.0));
        // Only an empty title, or one holding a single space as set for empty data values, is
        // replaced by the default title. The default title is also cached and saved to the
        // localization sheet.
        if (node->text().isEmpty() || node->text() == QLatin1String(" ")) {
            node->setText(kNewButtonTitle);
            setCachedText(kNewButtonTitle);
            saveTextsToLocalizationSheet();
        }
    }

    auto mask = newCropMaskLayer(QStringLiteral("text crop mask"));
    patch->addLayer(mask);
    mask->setIsClipLayer(true);
    mask->setHiddenFromEditing(true);
}

void QBTButtonClip::buildIconLayers(const std::shared_ptr<VivuLayer>& previousInnerLayer)
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // The icon styles, custom image and hot spot all share this builder; only the layer names and
    // the default shapes differ.
    const bool picture = m_buttonStyle == QBTButtonStyleCustomImage;
    auto icon = VivuLayer::create<QBTSubimageLayer>(picture ? QStringLiteral("custom image") : QStringLiteral("icon"));
    patch->addLayer(icon);
    auto inner = VivuLayer::create<VivuShapeLayer>(picture ? QStringLiteral("button base shape")
                                                           : QStringLiteral("icon shape"));
    icon->subimageNode()->tiledPatch()->addLayer(inner);

    // The old inner layer is only read. Its shapes are deep-copied, so the removed layer shares no
    // objects with the new one.
    const auto previousShapes = std::dynamic_pointer_cast<VivuShapeLayer>(previousInnerLayer);
    const std::shared_ptr<VivuShapesNode> innerNode = inner->shapesNode();
    if (m_buttonStyle == QBTButtonStyleHotSpot) {
        // A hot spot shows nothing.
    } else if (picture) {
        // A custom image keeps its earlier shapes only when there are some; otherwise it gets the
        // default picture at the current frame's size.
        if (previousShapes && !previousShapes->shapesNode()->shapes().isEmpty()) {
            innerNode->setShapes(deepCopies(previousShapes->shapesNode()->shapes()));
        } else {
            // The default picture: a translucent white rectangle of the button's size.
            auto rect = std::make_shared<ZWStyledRect>();
            const QRectF frame = layoutFrame();
            rect->setKMRect(KMRectMake(0, 0, frame.width(), frame.height()));
            rect->setFillStyle(ZWStyledShape::FillColor);
            rect->setFillColor(ZWColor::colorWithWhite(1.0, 0.7));
            innerNode->setShapes({rect});
        }
    } else if (m_iconTemplatePlugin) {
        // A linked template wins over earlier shapes. The default template is used only when there
        // is neither.
        _applyIconTemplate(m_iconTemplatePlugin);
    } else if (previousShapes) {
        innerNode->setShapes(deepCopies(previousShapes->shapesNode()->shapes()));
    } else {
        const QBTPluginRegistry* registry = QBTPluginRegistry::shared();
        // If there is no registry or no default plug-in, the icon is left with no shapes.
        _applyIconTemplate(registry ? registry->iconTemplatePluginNamed(kDefaultIconTemplateName) : nullptr);
    }
    // Both nodes are marked as modified, whichever branch ran, so the new inner layer is rendered
    // and placed.
    inner->ownedNodeWasModified(inner->sourceNode());
    inner->ownedNodeWasModified(inner->transformNode());

    auto mask = newCropMaskLayer(QStringLiteral("shape crop mask"));
    patch->addLayer(mask);
    mask->setIsClipLayer(true);
    mask->setHiddenFromEditing(true);
}

void QBTButtonClip::_applyIconTemplate(const ZWObjectPtr& iconTemplateObject)
{
    const auto* plugin = dynamic_cast<const QBTIconTemplateProviding*>(iconTemplateObject.get());
    const std::shared_ptr<QBTSubimagePatchContainerNode> node = iconNode();
    const std::shared_ptr<VivuShapeLayer> inner = innerIconShapeLayer();
    // If the plug-in, the icon node or the inner shape layer is missing, nothing changes, the
    // aspect ratio included.
    if (!plugin || !node || !inner)
        return;
    const std::shared_ptr<VivuShapesNode> shapes = inner->shapesNode();
    shapes->setShapes(plugin->shapesForBasePlatform());
    const QRectF bounds = shapes->contentBounds().value_or(QRectF());
    // For example, template shapes 24 wide and 16 high give an aspect ratio of 1.5; empty bounds
    // give 1.
    m_iconAspectRatio = bounds.width() > 0 && bounds.height() > 0 ? bounds.width() / bounds.height() : 1.0;
    node->setNeedsRender();
    inner->ownedNodeWasModified(inner->sourceNode());
}

// --- focus editing

std::shared_ptr<VivuPatch> QBTButtonClip::patchForFocusEditing() const
{
    const std::shared_ptr<QBTSubimagePatchContainerNode> node = iconNode();
    // Logs and answers null for styles that have no icon layer, such as plain text.
    if (!node) {
        ZWLog(QStringLiteral("** %s, %@: no patch for focus editing"), ZW_METHOD_NAME, description());
        return nullptr;
    }
    return node->tiledPatch();
}

void QBTButtonClip::clipWillEnterFocus()
{
    QBTClipBaseElement::clipWillEnterFocus();
    const std::shared_ptr<VivuPatch> patch = patchForFocusEditing();
    std::shared_ptr<VivuShapeLayer> inner;
    // If the patch is missing or empty, the layers are rebuilt but inner stays null. The icon
    // canvas is still enlarged below, but the inner shapes are not moved.
    if (patch && !patch->layers().isEmpty())
        inner = std::dynamic_pointer_cast<VivuShapeLayer>(patch->layers().last());
    else
        _createRenderLayersForCurrentButtonStyle();

    const QBTFragmentTraits* screen = ownerFragment();
    const std::shared_ptr<QBTSubimageLayer> icon = iconLayer();
    if (!screen || !icon)
        return;
    // The icon's canvas covers the whole screen while its shapes are edited in place.
    icon->subimageNode()->setContentSize(QBTMobileScreenFormatResolutionInPixels(screen->screenFormatInEditing()));
    VivuLayerTransformNode* iconTransform = transformOf(icon);
    VivuLayerTransformNode* innerTransform = transformOf(inner);
    if (!iconTransform || !innerTransform)
        return;
    // The shapes are anchored at (0, half their height), and that anchor is centred at the offset
    // plus the scaled half height, which puts the shapes' point (0, 0) at the offset. For example,
    // offset (40, 10), height 20 and scale 2 give anchor (0, 10) and centre (40, 30).
    const QPointF offset = iconTransform->centerPoint() - iconTransform->anchorPoint();
    const double halfHeight = inner->shapesNode()->contentBounds().value_or(QRectF()).height() * 0.5;
    innerTransform->setAnchorPoint(QPointF(0, halfHeight));
    innerTransform->setCenterPoint(QPointF(offset.x(), offset.y() + halfHeight * innerTransform->scaleY()));
    inner->ownedNodeWasModified(inner->transformNode());
}

void QBTButtonClip::clipWillExitFocus()
{
    QBTClipBaseElement::clipWillExitFocus();
    // Edited shapes are the user's own from now on.
    setIconTemplatePlugin(nullptr);
    setNeedsLayout(true);
    const std::shared_ptr<VivuPatch> patch = patchForFocusEditing();
    // The last inner layer holds the shapes edited in focus.
    const VivuLayerPtr last = patch && !patch->layers().isEmpty() ? patch->layers().last() : nullptr;
    const auto source = std::dynamic_pointer_cast<VivuNode>(last ? last->sourceNode() : nullptr);
    // The edited shapes' own bounds where the node has them (a shapes node keeps its last canvas when emptied).
    const QRectF region = source ? source->contentBounds().value_or(source->regionOfDefinition()) : QRectF();
    // Empty or degenerate bounds give an aspect ratio of 1.
    m_iconAspectRatio = region.width() > 0 && region.height() > 0 ? region.width() / region.height() : 1.0;
    if (const auto node = iconNode())
        node->setNeedsRender();
}

// --- sizing and layout

bool QBTButtonClip::isIOSScreenFormat(QBTMobileScreenFormat format)
{
    return (format >= 3 && format <= 6) || (format >= 15 && format <= 20) || format == 23 || format == 24;
}

// Formats for which isIOSScreenFormat holds get the name from availableAppleSystemFontName; every
// other format gets "Roboto".
QString QBTButtonClip::systemFontNameForScreenFormat(QBTMobileScreenFormat format)
{
    return isIOSScreenFormat(format) ? availableAppleSystemFontName() : QStringLiteral("Roboto");
}

double QBTButtonClip::_iconToTextMarginInPoints() const
{
    if (m_buttonStyle != QBTButtonStyleTitleAndIcon)
        return 0;
    // Only title-and-icon leaves a gap between icon and title: 1 point when they are stacked, 3
    // points when they sit side by side.
    return m_iconPosition == QBTButtonIconPositionAbove ? 1.0 : 3.0;
}

bool QBTButtonClip::_hasBorder() const
{
    // A width of 0.001 points or less counts as no border.
    return m_borderColorStyle != QBTButtonBorderColorNone && m_borderWidthInPoints > 0.001;
}

bool QBTButtonClip::_needsBackgroundShape() const
{
    return _hasBorder() || m_backgroundColorStyle != QBTButtonBackgroundColorNone;
}

void QBTButtonClip::setFontSize(VivuTextNode& node, double size)
{
    const ZWFontPtr current = node.font();
    // Nothing happens when there is no font or the size is already right. Otherwise the font is
    // looked up again by name at the new size, and an unknown name keeps the old font.
    if (!current || current->pointSize() == size)
        return;
    if (ZWFontPtr font = ZWFont::fontWithName(current->fontName(), size))
        node.setFont(font);
}

void QBTButtonClip::_applyAppSettingsToTextNodeIfNeeded(VivuTextNode& node)
{
    // A null cached text (never set) defers to the node's own text, while an empty cached text
    // that was set replaces it.
    const QString title = m_cachedText.isNull() ? node.text() : m_cachedText;
    const QBTAppRootNodeTraits* root = appPatchRootNode();
    // Upper case follows the app's root node and is off when the button has no root node.
    node.setTransformToUppercase(root && root->useUppercaseTextForButtons());
    if (title != node.text())
        node.setText(title);
}

void QBTButtonClip::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    // The layout values below are in pixels: each per-format point value times the format's pixels
    // per point. They are cached for applyLayoutFrame.
    m_pxPerPt = QBTMobileScreenFormatPixelsPerPoint(format);
    // Reset on every layout. The text-style branches set it again when the system font is in use,
    // and it then lowers the content y offset by one point.
    m_usingSystemFont = false;
    const QString systemFontName = systemFontNameForScreenFormat(format);

    // Without a custom text style, the app's text style for the clip's text-style role decides the
    // font, size and shadow. With a custom style, only the system-font flag is honoured: it swaps
    // in the format's system font with the same traits.
    if (!m_useCustomTextStyle) {
        _applyTextStyleToContent(appTextStyleForClipTextStyle(qint64(m_clipTextStyle)), systemFontName);
    } else if (m_useSystemFont) {
        if (const std::shared_ptr<VivuTextNode> node = textNode()) {
            _applyAppSettingsToTextNodeIfNeeded(*node);
            const ZWFontPtr current = node->font();
            // The current font is kept when it already is the format's system font with no traits
            // (mask 0); otherwise a system font with its traits is made.
            const ZWFontPtr font = current->fontName() == systemFontName && current->traitMask() == 0
                                       ? current
                                       : QBTSystemFontWithTraitsOf(*current, systemFontName, ZW_METHOD_NAME);
            if (font)
                node->setFont(font);
        }
        m_usingSystemFont = true;
    }

    // For example, at 2 pixels per point with font 17, padding 16 and y offset 2 on the system
    // font, this gives font 34, padding 16 pixels (half the value) and y offset 2 pixels.
    m_computedBaseFontSize = fontSizeInPointsForScreenFormat(format) * m_pxPerPt;
    m_computedPadding = paddingInPointsForScreenFormat(format) * 0.5 * m_pxPerPt;
    m_computedYOff = (contentYOffsetInPointsForScreenFormat(format) - (m_usingSystemFont ? 1.0 : 0.0)) * m_pxPerPt;
    m_computedLineSpacing = lineSpacingInPointsForScreenFormat(format) * m_pxPerPt;
    // The title's shadow is rescaled for this format's pixels per point.
    if (const std::shared_ptr<VivuTextNode> node = textNode())
        node->setTextShadow(
            QBTScaledShadowForClipShadowType(m_textShadowType, m_textShadow.get(), true, m_pxPerPt).toShadow());

    // The intrinsic size is worked out before the base lays out, so a button without a width gets
    // its content size first.
    recalcContentSizeInPointsFromIntrinsicWithMobileScreenFormat(format);
    QBTClipBaseElement::applySuggestedLayoutSize(size, format);
}

void QBTButtonClip::_applyTextStyleToContent(const std::shared_ptr<QBTTextStyleDescriptor>& style,
                                             const QString& systemFontName)
{
    // When the role has no style, the font, size and shadow are left as they are.
    if (!style)
        return;
    const double size = m_pxPerPt * style->baseFontSizeInPoints();
    const QString fontName = QBTFontNameForTextStyle(*style, systemFontName, ZW_METHOD_NAME);
    // The system font is used when the style asks for it or names no custom font.
    if (style->useSystemFont() || style->customFontPostscriptName().isEmpty())
        m_usingSystemFont = true;
    if (const std::shared_ptr<VivuTextNode> node = textNode()) {
        _applyAppSettingsToTextNodeIfNeeded(*node);
        // A style that names no font at all shows the platform's system font at its size.
        const ZWFontPtr current = node->storedFont();
        // A new font is made only when the name or size differs, so repeated layouts at one format
        // keep the same font object.
        if (!current || current->fontName() != fontName || current->pointSize() != size) {
            ZWFontPtr font = fontName.isEmpty() ? nullptr : ZWFont::fontWithName(fontName, size);
            node->setFont(font ? font : ZWFont::systemFontOfSize(size));
        }
    }
    // The style's size, shadow type and a copy of its shadow become the button's own plain values,
    // so the per-format getters and _shadow follow the app style.
    setBaseFontSizeInPoints(style->baseFontSizeInPoints());
    setTextShadowType(style->textShadowType());
    const QBTShadowPtr shadow = style->textShadow();
    setTextShadow(shadow ? std::dynamic_pointer_cast<QBTShadow>(shadow->copyObject()) : nullptr);
}

QSizeF QBTButtonClip::recalcContentSizeInPointsFromIntrinsicWithMobileScreenFormat(QBTMobileScreenFormat format)
{
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    const double margin = _iconToTextMarginInPoints();
    const quint64 style = m_buttonStyle;

    QSizeF title(0, 0);
    const bool titled = style != QBTButtonStyleIcon && style != QBTButtonStyleCustomImage &&
                        style != QBTButtonStyleHotSpot && style != QBTButtonStyleUIFloatingAction;
    // Titled styles measure the title at the format's font size in pixels and convert the result
    // back to points.
    if (const std::shared_ptr<VivuTextNode> node = titled ? textNode() : nullptr) {
        _applyAppSettingsToTextNodeIfNeeded(*node);
        setFontSize(*node, fontSizeInPointsForScreenFormat(format) * ppp);
        const QRectF region = node->regionOfDefinition();
        title = QSizeF(region.width() / ppp, region.height() / ppp);
    }

    const QSizeF content = contentSizeInPointsForScreenFormat(format);
    QSizeF icon = content;
    // The icon's width follows from its height and the aspect ratio. With the icon above, the
    // height is what remains of the content height after the title and margin, or 12 points when
    // nothing remains. Beside a title, the height is the content height, or 12 when that is 0. For
    // example, content 40 high, a title 14 high, margin 1 and aspect 1.5 give an icon 25 high and
    // 37.5 wide.
    if (style == QBTButtonStyleIcon || style == QBTButtonStyleTitleAndIcon || style == QBTButtonStyleUIFloatingAction) {
        // A zero or negative aspect ratio counts as 1.
        const double aspect = m_iconAspectRatio > 0 ? m_iconAspectRatio : 1.0;
        double height;
        if (m_iconPosition == QBTButtonIconPositionAbove)
            height = content.height() > title.height() ? content.height() - title.height() - margin : 12.0;
        else
            height = content.height() > 0 ? content.height() : 12.0;
        // A computed height of 0 or less, for example content 15 high with a 14-high title and
        // margin 1, keeps the content size as the icon size.
        if (height > 0)
            icon = QSizeF(aspect * height, height);
    }
    // Custom image and hot spot keep the whole content size as their icon size, while the icon
    // styles use the size just computed.
    if (style == QBTButtonStyleIcon || style == QBTButtonStyleTitleAndIcon || style == QBTButtonStyleCustomImage ||
        style == QBTButtonStyleHotSpot || style == QBTButtonStyleUIFloatingAction)
        fitIcon(format, icon);

    QSizeF intrinsic;
    // Stacked, the width is the wider part's and the heights add up with the margin; side by side,
    // the widths add up with the margin and the height is the taller part's. For example, a 37.5
    // by 25 icon above a 50 by 14 title with margin 1 gives 50 by 40.
    if (m_iconPosition == QBTButtonIconPositionAbove)
        intrinsic = QSizeF(std::max(icon.width(), title.width()), icon.height() + title.height() + margin);
    else
        intrinsic = QSizeF(icon.width() + title.width() + margin, std::max(icon.height(), title.height()));
    // Text buttons, and title-and-icon buttons with the icon beside the title, get 2 extra points
    // of width.
    if (style == QBTButtonStyleText ||
        (style == QBTButtonStyleTitleAndIcon && m_iconPosition != QBTButtonIconPositionAbove))
        intrinsic.rwidth() += 2.0;

    // Only a button with no width yet takes the intrinsic size: into this format's override when
    // it holds a size for the format, else into the plain content size. The computed size is
    // returned either way.
    if (content.width() <= 0) {
        const QBTScreenFormatPropertyOverridePtr override = contentSizeInPointsOverride();
        if (override && override->getSize(nullptr, format))
            override->setSize(intrinsic, format);
        else
            setContentSizeInPoints(intrinsic);
    }
    return intrinsic;
}

void QBTButtonClip::fitIcon(QBTMobileScreenFormat format, const QSizeF& iconSize)
{
    const std::shared_ptr<QBTSubimagePatchContainerNode> node = iconNode();
    const std::shared_ptr<VivuShapeLayer> inner = innerIconShapeLayer();
    VivuLayerTransformNode* transform = transformOf(inner);
    // If the icon node, the inner layer or its transform is missing, nothing is fitted.
    if (!node || !inner || !transform)
        return;
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    bool changed = false;
    // The icon canvas is the icon size in whole pixels, rounded up. For example, 37.5 by 25 points
    // at 2 pixels per point gives 75 by 50.
    const QSizeF pixels(std::ceil(iconSize.width() * ppp), std::ceil(iconSize.height() * ppp));
    if (node->contentSize() != pixels) {
        node->setContentSize(pixels);
        changed = true;
    }
    const QRectF b = inner->shapesNode()->contentBounds().value_or(QRectF());
    // Shapes with empty bounds are neither scaled nor moved; they are only re-anchored.
    if (b.width() > 0 && b.height() > 0) {
        const QSizeF canvas = node->contentSize();
        double scaleX, scaleY;
        QPointF centre;
        if (m_buttonStyle == QBTButtonStyleHotSpot) {
            // The shapes fill the hot spot.
            scaleX = canvas.width() / b.width();
            // Each axis scales on its own, so a hot spot's shapes may be stretched.
            scaleY = canvas.height() / b.height();
            centre = QPointF(b.width() * 0.5 * scaleX, b.height() * 0.5 * scaleY);
        } else {
            // Other styles scale both axes by one factor, so that the shapes' height plus the
            // inset fills the canvas height, and the centre moves in by half the inset. For
            // example, a canvas 50 high, inset 10 and shapes 20 high give scale 2.
            double inset = iconPaddingInPointsForScreenFormat(format) * ppp;
            double shift = 0;
            if (m_buttonStyle == QBTButtonStyleUIFloatingAction) {
                // The floating action button's inset is half its canvas height, and its centre's y
                // is shifted by minus a tenth of that inset. A 56-pixel canvas gets inset 28 and a
                // shift of -2.8.
                inset = 0.5 * canvas.height();
                shift = -0.1 * inset;
            }
            scaleX = scaleY = (canvas.height() - inset) / b.height();
            centre = QPointF(b.width() * 0.5 * scaleX + inset * 0.5, b.height() * 0.5 * scaleY + inset * 0.5 + shift);
        }
        // Scale and centre are written only when they change, so an unchanged layout does not
        // render the icon again.
        if (transform->scaleX() != scaleX || transform->scaleY() != scaleY) {
            transform->setScaleX(scaleX);
            transform->setScaleY(scaleY);
            changed = true;
        }
        changed |= setCentre(*transform, centre);
    }
    // The anchor is the centre of the shapes' bounds, or of an empty rectangle when there are no
    // bounds.
    changed |= setAnchor(*transform, centreOf(b));
    if (changed) {
        inner->ownedNodeWasModified(inner->transformNode());
        node->setNeedsRender();
    }
}

void QBTButtonClip::applyLayoutFrame(const QRectF& frame)
{
    // The icon is placed before the title because placeTitle reads the icon's region for a title
    // beside it. The masks come last and take the whole frame.
    placeIcon(frame);
    placeTitle(frame);
    shapeBackground(frame);
    shapeCropMask(_maskLayerForIcon(), frame);
    shapeCropMask(_maskLayerForText(), frame);
    QBTClipBaseElement::applyLayoutFrame(frame);
}

void QBTButtonClip::placeIcon(const QRectF& frame)
{
    const std::shared_ptr<QBTSubimageLayer> icon = iconLayer();
    const std::shared_ptr<QBTSubimagePatchContainerNode> node = icon ? icon->subimageNode() : nullptr;
    if (!node)
        return;
    if (styleTintsIcon(m_buttonStyle)) {
        // The floating action icon is always white; the other tinting styles take the clip's style
        // colour.
        const ZWColor colour =
            m_buttonStyle == QBTButtonStyleUIFloatingAction ? ZWColor::white() : _clipStyleColor();
        const std::shared_ptr<VivuShapeLayer> inner = innerIconShapeLayer();
        bool tinted = false;
        // A colour that is none (an unreadable data-slot colour) leaves the shapes as they are.
        if (inner && colour.isValid()) {
            for (const ZWStyledShapePtr& shape : inner->shapesNode()->shapes()) {
                // Only colour fills and present strokes are recoloured, and only when they differ,
                // so shapes with another fill style keep their colours.
                if (shape->fillStyle() == ZWStyledShape::FillColor &&
                    (!shape->hasFillColor() || !(shape->fillColor() == colour))) {
                    shape->setFillColor(colour);
                    tinted = true;
                }
                if (shape->strokeStyle() != ZWStyledShape::StrokeNone &&
                    (!shape->hasStrokeColor() || !(shape->strokeColor() == colour))) {
                    shape->setStrokeColor(colour);
                    tinted = true;
                }
            }
        }
        // The shapes were changed in place, so the node is told and rendered again only if at
        // least one shape was recoloured.
        if (tinted) {
            inner->shapesNode()->shapesWereUpdated();
            node->setNeedsRender();
        }
    }
    VivuLayerTransformNode* transform = transformOf(icon);
    const QRectF r = node->regionOfDefinition();
    // An icon with an empty region is not moved.
    if (!transform || !(r.width() > 0 && r.height() > 0))
        return;
    QPointF centre;
    switch (m_iconPosition) {
    case QBTButtonIconPositionLeft:
        // On the left, the icon's edge sits the padding in from the frame's left; on the right it
        // mirrors that. Above, which is the default case, the icon is centred across the frame,
        // with its centre y set to half its height plus the padding from the frame's y. For
        // example, frame x 0, width 200, an icon 50 wide and padding 16 give centre x 41 on the
        // left and 159 on the right.
        centre = QPointF(frame.x() + r.width() * 0.5 + m_computedPadding, frame.y() + frame.height() * 0.5);
        break;
    case QBTButtonIconPositionRight:
        centre = QPointF(frame.x() + frame.width() - r.width() * 0.5 - m_computedPadding,
                         frame.y() + frame.height() * 0.5);
        break;
    default:
        centre = QPointF(frame.x() + frame.width() * 0.5, frame.y() + r.height() * 0.5 + m_computedPadding);
        break;
    }
    const bool anchorChanged = setAnchor(*transform, centreOf(r));
    // setCentre comes first in the condition, so it always runs; the anchor was already set just
    // above.
    if (setCentre(*transform, centre) || anchorChanged) {
        icon->ownedNodeWasModified(icon->sourceNode());
        icon->ownedNodeWasModified(icon->transformNode());
    }
}

void QBTButtonClip::placeTitle(const QRectF& frame)
{
    const VivuLayerPtr layer = textLayer();
    const std::shared_ptr<VivuTextNode> node = textNode();
    VivuLayerTransformNode* transform = transformOf(layer);
    if (!node || !transform)
        return;
    _applyAppSettingsToTextNodeIfNeeded(*node);
    setFontSize(*node, m_computedBaseFontSize);
    node->setLineSpacing(m_computedLineSpacing);
    // The filled and floating styles force white. Other styles take the clip's style colour, and
    // an invalid colour, such as an unreadable data slot's, keeps the title's current colour.
    const ZWColor colour = m_overridesTextColorToDefault ? ZWColor::white() : _clipStyleColor();
    if (colour.isValid())
        node->setTextColor(colour);

    QRectF b = node->contentBounds().value_or(QRectF());
    // Subtracting the offset from the bounds used for anchoring moves the drawn title by plus the
    // offset in y, because the anchor is the point that is placed at the centre.
    b.moveTop(b.y() - m_computedYOff);
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    QPointF anchor, centre;
    const std::shared_ptr<QBTSubimageLayer> icon = iconLayer();
    // Beside or above an icon, the title is placed relative to the icon; otherwise it is placed by
    // its own alignment.
    if (m_buttonStyle == QBTButtonStyleTitleAndIcon && icon) {
        VivuLayerTransformNode* iconTransform = transformOf(icon);
        const QRectF r = iconTransform ? iconTransform->regionOfDefinition() : QRectF();
        switch (m_iconPosition) {
        case QBTButtonIconPositionAbove:
            // The title's point at its bounds' greatest y and middle x goes to the frame's
            // greatest y and middle x.
            anchor = QPointF(b.x() + b.width() * 0.5, b.y() + b.height());
            centre = QPointF(x + w * 0.5, y + h);
            break;
        case QBTButtonIconPositionLeft:
            // The title starts after the icon.
            anchor = QPointF(b.x(), b.y() + b.height() * 0.5);
            // The title's left middle goes to the icon region's right edge plus the margin in
            // pixels and the padding.
            centre = QPointF(r.x() + r.width() + _iconToTextMarginInPoints() * m_pxPerPt + m_computedPadding,
                             y + h * 0.5);
            break;
        default:
            // With the icon on the right, the title starts the padding in from the frame's left.
            anchor = QPointF(b.x(), b.y() + b.height() * 0.5);
            centre = QPointF(x + m_computedPadding, y + h * 0.5);
            break;
        }
    } else {
        // Alignment 0 is left and 1 is right; any other value is centred, at the frame's middle
        // plus the padding.
        switch (node->textAlignment()) {
        case 0:
            anchor.setX(b.x());
            centre.setX(x + m_computedPadding);
            break;
        case 1:
            // A right-aligned title ends the padding inside the frame's right edge.
            anchor.setX(b.x() + b.width());
            centre.setX(x + w - m_computedPadding);
            break;
        default:
            anchor.setX(b.x() + b.width() * 0.5);
            centre.setX(x + w * 0.5 + m_computedPadding);
            break;
        }
        anchor.setY(b.y() + b.height() * 0.5);
        centre.setY(y + h * 0.5);
    }
    const bool anchorChanged = setAnchor(*transform, anchor);
    if (setCentre(*transform, centre) || anchorChanged)
        layer->ownedNodeWasModified(layer->transformNode());
}

void QBTButtonClip::shapeBackground(const QRectF& frame)
{
    const std::shared_ptr<VivuShapeLayer> layer = backgroundShapeLayer();
    if (!layer)
        return;
    const std::shared_ptr<VivuShapesNode> node = layer->shapesNode();
    ZWStyledRectPtr shape;
    // The last styled rect in the list is used; an oval counts, since it is a styled rect too.
    for (const ZWStyledShapePtr& candidate : node->shapes()) {
        if (auto rect = std::dynamic_pointer_cast<ZWStyledRect>(candidate))
            shape = rect;
    }
    if (!shape)
        return;

    const ZWColor transparent = ZWColor::colorWithWhite(0, 0);
    const KMRect rect = KMRectMake(frame.x(), frame.y(), frame.width(), frame.height());
    // The radius and border width are scaled by m_pxPerPt from the last applySuggestedLayoutSize.
    const double radius = m_cornerRadiusInPoints * m_pxPerPt;
    quint64 fillStyle = ZWStyledShape::FillNone;
    ZWColor fill = transparent;
    std::optional<ZWColor> stroke;
    // Without a border, the shape keeps its stroke width and its stroke is left untouched.
    double strokeWidth = shape->strokeWidth();
    if (_hasBorder()) {
        strokeWidth = m_borderWidthInPoints * m_pxPerPt;
        switch (m_borderColorStyle) {
        case QBTButtonBorderColorCustom:
            // An invalid custom border colour draws black.
            stroke = m_customBorderColor.isValid() ? m_customBorderColor : ZWColor::black();
            break;
        case QBTButtonBorderColorDataSlot: {
            const auto* slot = dynamic_cast<const QBTDataSlotValue*>(m_borderColorDataSlot.get());
            // A data slot that is not a text slot draws black. A text slot gives whatever colour
            // QBTColorUtils reads from its string.
            stroke = slot && slot->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText
                         ? dataSlotColor(m_borderColorDataSlot)
                         : ZWColor::black();
            break;
        }
        default:
            // Any other border style uses the clip's style colour.
            stroke = _clipStyleColor();
            break;
        }
    }
    if (m_backgroundColorStyle != QBTButtonBackgroundColorNone) {
        fillStyle = ZWStyledShape::FillColor;
        switch (m_backgroundColorStyle) {
        case QBTButtonBackgroundColorCustom:
            // The background's fallbacks are transparent rather than black. Any other background
            // style, theme included, takes the app's highlight colour.
            fill = m_customBackgroundColor.isValid() ? m_customBackgroundColor : transparent;
            break;
        case QBTButtonBackgroundColorDataSlot: {
            const auto* slot = dynamic_cast<const QBTDataSlotValue*>(m_backgroundColorDataSlot.get());
            fill = slot && slot->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText
                       ? dataSlotColor(m_backgroundColorDataSlot)
                       : transparent;
            break;
        }
        default:
            fill = appColorForClipColorType(QBTClipColorTypeHighlight);
            break;
        }
    }

    // Setting the shape list renders the node again: only when something really changed.
    const KMRect current = shape->kmRect();
    const bool changed =
        node->shapes().size() != 1 || current.x != rect.x || current.y != rect.y || current.w != rect.w ||
        current.h != rect.h || shape->cornerRadius() != radius || shape->fillStyle() != fillStyle ||
        shape->hasFillColor() != fill.isValid() || !(shape->fillColor() == fill) ||
        (stroke && (shape->strokeStyle() != ZWStyledShape::StrokeSolid || shape->strokeWidth() != strokeWidth ||
                    shape->hasStrokeColor() != stroke->isValid() || !(shape->strokeColor() == *stroke)));
    if (changed) {
        shape->setKMRect(rect);
        shape->setCornerRadius(radius);
        shape->setFillStyle(fillStyle);
        shape->setFillColor(fill);
        if (stroke) {
            shape->setStrokeStyle(ZWStyledShape::StrokeSolid);
            shape->setStrokeWidth(strokeWidth);
            shape->setStrokeColor(*stroke);
        }
        // The same shape object is set again as a one-element list, which drops any extra shapes.
        node->setShapes({shape});
        node->setNeedsRender();
        layer->ownedNodeWasModified(layer->sourceNode());
    }
    VivuLayerTransformNode* transform = transformOf(layer);
    if (!transform)
        return;
    const bool anchorChanged = setAnchor(*transform, centreOf(node->contentBounds().value_or(QRectF())));
    if (setCentre(*transform, centreOf(frame)) || anchorChanged)
        layer->ownedNodeWasModified(layer->transformNode());
}

void QBTButtonClip::shapeCropMask(const std::shared_ptr<VivuLayer>& mask, const QRectF& frame)
{
    // A missing mask, or one that is not a shape layer, is skipped. When its first shape is not a
    // rect, only the transform is placed.
    const auto layer = std::dynamic_pointer_cast<VivuShapeLayer>(mask);
    if (!layer)
        return;
    const std::shared_ptr<VivuShapesNode> node = layer->shapesNode();
    const auto rect = node->shapes().isEmpty() ? nullptr : std::dynamic_pointer_cast<ZWStyledRect>(node->shapes().first());
    if (rect) {
        const KMRect current = rect->kmRect();
        // The rect follows the frame exactly, and any extra shapes are dropped.
        if (node->shapes().size() != 1 || current.x != frame.x() || current.y != frame.y() ||
            current.w != frame.width() || current.h != frame.height()) {
            rect->setKMRect(KMRectMake(frame.x(), frame.y(), frame.width(), frame.height()));
            node->setShapes({rect});
            node->setNeedsRender();
        }
    }
    VivuLayerTransformNode* transform = transformOf(layer);
    if (!transform)
        return;
    const bool anchorChanged = setAnchor(*transform, centreOf(node->contentBounds().value_or(QRectF())));
    if (setCentre(*transform, centreOf(frame)) || anchorChanged)
        layer->ownedNodeWasModified(layer->transformNode());
}

bool QBTButtonClip::renderUsingSystemFont() const
{
    // Mirrors the choice in applySuggestedLayoutSize: with a custom style, the button's own flag
    // decides; otherwise the app style's flag does, and having no app style counts as using the
    // system font.
    if (m_useCustomTextStyle)
        return m_useSystemFont;
    const std::shared_ptr<QBTTextStyleDescriptor> style = appTextStyleForClipTextStyle(qint64(m_clipTextStyle));
    return style ? style->useSystemFont() : true;
}
