/*
 * Provides the shared model of text elements. Font size, line spacing and kerning each have a
 * per-screen-format override, alongside colour choices, text style, shadow, and a data slot link
 * with a legacy slot name. The custom colour is kept on the text layer's node rather than in a
 * field, so it needs that layer. initWithCoder runs the declarative property decode, then repairs
 * older archives and replaces numbers that are not finite. setOwner gives a new element its
 * screen's default text colour once. The helpers resolve values per format and push a text style's
 * font onto the node.
 */
#include "QBTTextClipBase.h"

#include "QBTColorUtils.h"
#include "QBTDataSlotValue.h"
#include "QBTElementValueSupport.h"
#include "QBTFragmentTraits.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTextClipBase, QBTClipBaseElement)

namespace {

// initWithCoder tests for these keys to tell which settings an archive carries.
const QString kFontSizeKey = QStringLiteral("QBT::fontSizePt");
const QString kFontSizeOverrideKey = QStringLiteral("QBT::fontSizePtOverride");
const QString kKerningKey = QStringLiteral("QBT::kerningPt");
const QString kKerningOverrideKey = QStringLiteral("QBT::kerningPtOverride");

// The name given is the property the override stands for, matching the names registered in
// defineProperties.
QBTScreenFormatPropertyOverridePtr newOverride(const char* propertyName)
{
    return QBTScreenFormatPropertyOverride::overrideWithPropertyName(QLatin1String(propertyName));
}

} // namespace

// The three overrides and the shadow exist from construction, so they are not null even before an
// archive is read.
QBTTextClipBase::QBTTextClipBase()
    : m_baseFontSizeInPointsOverride(newOverride("baseFontSizeInPoints")),
      m_lineSpacingInPointsOverride(newOverride("lineSpacingInPoints")),
      m_kerningInPointsOverride(newOverride("kerningInPoints")),
      m_textShadow(std::make_shared<QBTShadow>())
{
}

QBTTextClipBase::~QBTTextClipBase() = default;

// Declared in the order of the archive.
void QBTTextClipBase::defineProperties(ZWClassInfo& info)
{
    using T = QBTTextClipBase;
    info.addProperty("baseFontSizeInPoints", &T::baseFontSizeInPoints, &T::setBaseFontSizeInPoints)
        .archived(kFontSizeKey)
        .inspectable();
    info.addProperty("overrideFontSizeInGridUnits", &T::overrideFontSizeInGridUnits, &T::setOverrideFontSizeInGridUnits)
        .archived("QBT::overrideFontSizeInGridUnits", ZWArchiveOption::WhenSet)
        .inspectable();
    info.addProperty("lineSpacingInPoints", &T::lineSpacingInPoints, &T::setLineSpacingInPoints)
        .archived("QBT::lineSpacingPt")
        .inspectable();
    info.addProperty("kerningInPoints", &T::kerningInPoints, &T::setKerningInPoints)
        .archived(kKerningKey)
        .inspectable();
    // Archives without them get new empty ones (initWithCoder).
    info.addProperty("baseFontSizeInPointsOverride", &T::baseFontSizeInPointsOverride,
                     &T::setBaseFontSizeInPointsOverride)
        .archived(kFontSizeOverrideKey)
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
    info.addProperty("lineSpacingInPointsOverride", &T::lineSpacingInPointsOverride, &T::setLineSpacingInPointsOverride)
        .archived("QBT::lineSpacingPtOverride")
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
    info.addProperty("kerningInPointsOverride", &T::kerningInPointsOverride, &T::setKerningInPointsOverride)
        .archived(kKerningOverrideKey)
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
    info.addProperty("clipColorType", &T::clipColorType, &T::setClipColorType)
        .archived("QBT::clipColorType")
        .options({{QStringLiteral("Base text"), 0},
                  {QStringLiteral("Highlight"), 1},
                  {QStringLiteral("Primary"), 2},
                  {QStringLiteral("Secondary text"), 3}});
    info.addProperty("useCustomColor", &T::useCustomColor, &T::setUseCustomColor)
        .archived("QBT::overrideClipColor")
        .inspectable();
    // The text node's colour: archived and copied with the text layer.
    info.addProperty("customColor", &T::customColor, &T::setCustomColor).notCopied().inspectable();
    info.addProperty("useDataSlotColor", &T::useDataSlotColor, &T::setUseDataSlotColor)
        .archived("QBT::useDataSlotColor")
        .inspectable();
    info.addProperty("colorSourceDataSlot", &T::colorSourceDataSlot, &T::setColorSourceDataSlot)
        .archived("QBT::colorSourceDataSlot");
    info.addProperty("clipTextStyle", &T::clipTextStyle, &T::setClipTextStyle)
        .archived("QBT::clipTextStyle")
        .options({{QStringLiteral("Body"), 0}, {QStringLiteral("Headline"), 1}, {QStringLiteral("Action"), 2}});
    info.addProperty("useCustomTextStyle", &T::useCustomTextStyle, &T::setUseCustomTextStyle)
        .archived("QBT::overrideClipTextStyle")
        .whenMissing(true) // archives from before app text styles had the element's own font
        .inspectable();
    info.addProperty("useSystemFont", &T::useSystemFont, &T::setUseSystemFont)
        .archived("QBT::useSystemFont")
        .inspectable();
    info.addProperty("updatesContentFromDataSlot", &T::updatesContentFromDataSlot, &T::setUpdatesContentFromDataSlot)
        .archived("QBT::updatesContentFromDataSlot")
        .inspectable();
    info.addProperty("_contentUpdateSourceDataSlotName_deprecated", &T::_contentUpdateSourceDataSlotName_deprecated,
                     &T::setLegacyContentSlotName)
        .archived("QBT::sourceDataSlotName", ZWArchiveOption::WhenSet)
        .readOnly();
    // A reference only: the project graph archives the slot itself. Decoding keeps the legacy name.
    info.addProperty("contentUpdateSourceDataSlot", &T::contentUpdateSourceDataSlot, &T::setContentUpdateSourceDataSlot)
        .archived("QBT::contentUpdateSourceDataSlot", ZWArchiveOption::Conditional)
        .decodedInto(&T::m_contentUpdateSourceDataSlot);
    info.addProperty("textShadowType", &T::textShadowType, &T::setTextShadowType)
        .archived("QBT::textShadowType")
        .options({{QStringLiteral("None"), 0},
                  {QStringLiteral("Preset 1"), 1},
                  {QStringLiteral("Preset 2"), 2},
                  {QStringLiteral("Preset 3"), 3},
                  {QStringLiteral("Preset 4"), 4},
                  {QStringLiteral("Custom"), 4096}});
    info.addProperty("textShadow", &T::textShadow, &T::setTextShadow)
        .archived("QBT::textShadow", ZWArchiveOption::WhenSet)
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
    // This is layout-time state: it is not archived here and it is not copied.
    info.addProperty("overrideTextForLayout", &T::overrideTextForLayout, &T::setOverrideTextForLayout).notCopied();
    info.addProperty("contentNeedsUpdateInLayout", &T::contentNeedsUpdateInLayout, &T::setContentNeedsUpdateInLayout)
        .notCopied();
}

// --- creation and archive

void QBTTextClipBase::initWithName(const QString& name)
{
    // Defaults apply only to newly named elements; decoded ones are patched in initWithCoder
    // instead.
    QBTClipBaseElement::initWithName(name);
    _setDefaults();
}

void QBTTextClipBase::_setDefaults()
{
    setBaseFontSizeInPoints(kDefaultFontSizeInPoints);
    setLineSpacingInPoints(0.0);
    setKerningInPoints(0.0);
    // New override objects replace any existing ones, dropping every per-format value.
    setBaseFontSizeInPointsOverride(newOverride("baseFontSizeInPoints"));
    setLineSpacingInPointsOverride(newOverride("lineSpacingInPoints"));
    setKerningInPointsOverride(newOverride("kerningInPoints"));
    setTextShadow(std::make_shared<QBTShadow>());
    setUseSystemFont(true);
}

ZWObjectPtr QBTTextClipBase::copyObject() const
{
    // The base element copies the sub-patch and every level's table properties through their setters.
    return QBTClipBaseElement::copyObject();
}

void QBTTextClipBase::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTTextClipBase::initWithCoder(ZWCoder& coder)
{
    if (!QBTClipBaseElement::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;

    if (!coder.containsValueForKey(kFontSizeKey)) {
        // Archives from before the text settings: the defaults of the element's own kind, but the
        // kerning as read (below).
        const double kerning = m_kerningInPoints;
        const QBTScreenFormatPropertyOverridePtr kerningOverride = m_kerningInPointsOverride;
        _setDefaults();
        m_kerningInPoints = kerning;
        m_kerningInPointsOverride = kerningOverride;
    } else {
        // Archives from before per-format overrides (or with an unreadable one) get empty ones.
        if (!coder.containsValueForKey(kFontSizeOverrideKey) || !m_baseFontSizeInPointsOverride)
            m_baseFontSizeInPointsOverride = newOverride("baseFontSizeInPoints");
        if (!coder.containsValueForKey(kFontSizeOverrideKey) || !m_lineSpacingInPointsOverride)
            m_lineSpacingInPointsOverride = newOverride("lineSpacingInPoints");
        // A shadow that decoded as none is replaced; the shadow key itself is not checked.
        if (!m_textShadow)
            m_textShadow = std::make_shared<QBTShadow>();
    }
    // Kerning came later than the other settings: without it, none and an empty override.
    if (!coder.containsValueForKey(kKerningKey)) {
        m_kerningInPoints = 0.0;
        m_kerningInPointsOverride = newOverride("kerningInPoints");
    } else if (!coder.containsValueForKey(kKerningOverrideKey) || !m_kerningInPointsOverride) {
        m_kerningInPointsOverride = newOverride("kerningInPoints");
    }
    // The filled-in defaults are checked too. hasFailed is read at the end, so a read error
    // anywhere still fails the init.
    keepFiniteDecodedValues();
    return !coder.hasFailed();
}

void QBTTextClipBase::keepFiniteDecodedValues()
{
    // A damaged archive never brings a number that is not finite into the model.
    const QString owner = QStringLiteral("QBTTextClipBase");
    // Each value that is not finite becomes the fallback passed here: the default font size, or 0.
    QBTKeepFiniteDecodedValue(&m_baseFontSizeInPoints, kDefaultFontSizeInPoints, true, owner, kFontSizeKey);
    QBTKeepFiniteDecodedValue(&m_overrideFontSizeInGridUnits, 0.0, true, owner,
                              QStringLiteral("QBT::overrideFontSizeInGridUnits"));
    QBTKeepFiniteDecodedValue(&m_lineSpacingInPoints, 0.0, false, owner, QStringLiteral("QBT::lineSpacingPt"));
    QBTKeepFiniteDecodedValue(&m_kerningInPoints, 0.0, false, owner, kKerningKey);
}

// --- joining a screen

void QBTTextClipBase::setOwner(VivuPatch* owner)
{
    QBTClipBaseElement::setOwner(owner);
    // A null owner returns without clearing the flag, so the default colour is applied on the
    // first real owner only. A decoded element, which is not newly created, is never recoloured.
    if (!owner || !isNewlyCreated())
        return;
    if (const QBTFragmentTraits* screen = ownerFragment()) {
        const QVariant value = screen->customTextColorUsedAsDefault();
        // A screen default that is not a colour, or is an invalid colour, leaves the colour choice
        // untouched. The flag is still cleared either way.
        const ZWColor color = value.canConvert<ZWColor>() ? value.value<ZWColor>() : ZWColor();
        if (color.isValid()) {
            setUseCustomColor(true);
            setCustomColor(color);
        }
    }
    setNewlyCreated(false);
}

// --- text layer

std::shared_ptr<VivuTextNode> QBTTextClipBase::textNode() const
{
    // The text layer can be missing or of another kind, so every text node user below handles
    // null.
    const auto layer = std::dynamic_pointer_cast<VivuTextLayer>(textLayer());
    return layer ? layer->textNode() : nullptr;
}

ZWColor QBTTextClipBase::customColor() const
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    // Without a text node the colour reads as invalid and setCustomColor does nothing, since the
    // value lives only on the node.
    return node ? node->storedTextColor() : ZWColor();
}

void QBTTextClipBase::setCustomColor(const ZWColor& color)
{
    if (const std::shared_ptr<VivuTextNode> node = textNode())
        node->setTextColor(color);
}

void QBTTextClipBase::setContentUpdateSourceDataSlot(const ZWObjectPtr& slot)
{
    m_contentUpdateSourceDataSlot = slot;
    // A real slot supersedes the legacy name, while setting none keeps the legacy name.
    if (slot)
        m_legacyContentSlotName.clear();
}

QString QBTTextClipBase::contentUpdateSourceDataSlotName() const
{
    if (m_contentUpdateSourceDataSlot)
        return QBTNameOfObject(m_contentUpdateSourceDataSlot.get());
    return m_legacyContentSlotName;
}

bool QBTTextClipBase::isContentUpdateSourceDataSlotEqualTo(const ZWObjectPtr& slot) const
{
    if (!slot)
        return false;
    if (slot == m_contentUpdateSourceDataSlot)
        return true;
    // Older links are by name only: a slot matches when its name equals the legacy name. An empty
    // legacy name matches nothing.
    return !m_legacyContentSlotName.isEmpty() && m_legacyContentSlotName == QBTNameOfObject(slot.get());
}

double QBTTextClipBase::fontSizeInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
    // The override is asked with the base value passed as the fallback.
    return QBTScreenFormatPropertyOverride::doubleForScreenFormat(
        m_baseFontSizeInPointsOverride, m_baseFontSizeInPoints, format);
}

double QBTTextClipBase::lineSpacingInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
    return QBTScreenFormatPropertyOverride::doubleForScreenFormat(
        m_lineSpacingInPointsOverride, m_lineSpacingInPoints, format);
}

double QBTTextClipBase::kerningInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
    return QBTScreenFormatPropertyOverride::doubleForScreenFormat(
        m_kerningInPointsOverride, m_kerningInPoints, format);
}

// --- element hooks

bool QBTTextClipBase::hasDefaultTouchInteractions() const
{
    const QBTFragmentTraits* screen = ownerFragment();
    // Tap actions are a default only where the owning screen allows them on any element; an
    // element with no screen has none.
    return screen && screen->canAttachTapActionsToAnyElement();
}

QString QBTTextClipBase::displayOverrideLabel() const
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    return node ? node->text() : QString();
}

QString QBTTextOfDataLinkageValue(const QVariant& value)
{
    // Invalid and null values give a null string, which takeContentsFromDataLinkageValue turns
    // into a single space.
    if (!value.isValid() || value.isNull())
        return QString();
    if (const ZWObjectPtr object = ZWObjectFromVariant(value))
        return object->description();
    return ZWFormat(QStringLiteral("%@"), value);
}

bool QBTTextClipBase::takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId)
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node)
        return false;
    const QString text = QBTTextOfDataLinkageValue(value);
    // An unchanged text answers false. A null text skips the comparison, so a node already holding
    // " " is set to " " again and the call answers true.
    if (!text.isNull() && node->text() == text)
        return false;
    node->setText(text.isNull() ? QStringLiteral(" ") : text);
    return true;
}

bool QBTTextClipBase::renderUsingSystemFont() const
{
    // An element with its own style decides directly. Otherwise the app's style for the chosen
    // clip text style decides, and with no such style the system font is used.
    if (m_useCustomTextStyle)
        return m_useSystemFont;
    const std::shared_ptr<QBTTextStyleDescriptor> style = appTextStyleForClipTextStyle(qint64(m_clipTextStyle));
    return style ? style->useSystemFont() : true;
}

bool QBTTextClipBase::isAppleScreenFormat(QBTMobileScreenFormat format)
{
    return (format >= 3 && format <= 6) || (format >= 15 && format <= 20) || format == 23 || format == 24;
}

QString QBTTextClipBase::systemFontNameForScreenFormat(QBTMobileScreenFormat format)
{
    // Every format that is not an Apple format, including unknown values, uses Roboto.
    return isAppleScreenFormat(format) ? availableAppleSystemFontName() : QStringLiteral("Roboto");
}

void QBTTextClipBase::_applyTextStyleToContent(const std::shared_ptr<QBTTextStyleDescriptor>& style,
                                               const QString& systemFontName, double pxPerPt)
{
    // A null style changes nothing, not even the font.
    if (!style)
        return;
    // The node's font is set from the style's size in points times pxPerPt, while the stored font
    // size stays in points.
    _applyTextStyleFontToContent(*style, systemFontName, pxPerPt);
    setBaseFontSizeInPoints(style->baseFontSizeInPoints());
    setTextShadowType(style->textShadowType());
    const QBTShadowPtr shadow = style->textShadow();
    // The element gets a copy of the style's shadow, or none when the style has none.
    setTextShadow(shadow ? std::dynamic_pointer_cast<QBTShadow>(shadow->copyObject()) : nullptr);
    setLineSpacingInPoints(style->lineSpacingInPoints());
    setKerningInPoints(style->kerningInPoints());
}

void QBTTextClipBase::_applyTextStyleFontToContent(const QBTTextStyleDescriptor& style, const QString& systemFontName,
                                                   double pxPerPt)
{
    const QString fontName = QBTFontNameForTextStyle(style, systemFontName, ZW_METHOD_NAME);
    const std::shared_ptr<VivuTextNode> node = textNode();
    if (!node)
        return;
    // For example, 17 points at 2 pixels per point gives a 34-pixel font.
    const double size = pxPerPt * style.baseFontSizeInPoints();
    const ZWFontPtr current = node->storedFont();
    // A font with the same name and exactly the same size is left in place, avoiding a needless
    // node change.
    if (current && current->fontName() == fontName && current->pointSize() == size)
        return;
    // A style whose traits have no system-font variant and that names no font shows the system font.
    const ZWFontPtr font = fontName.isEmpty() ? nullptr : ZWFont::fontWithName(fontName, size);
    node->setFont(font ? font : ZWFont::systemFontOfSize(size));
}

ZWColor QBTTextClipBase::_slotOrAppTextColor() const
{
    // With data slot colour on, only a text slot counts, and its string is parsed as a colour. Any
    // other slot, or none, gives black, and the app colour is not consulted.
    if (useDataSlotColor()) {
        const ZWObjectPtr slotObject = colorSourceDataSlot();
        const auto* slot = dynamic_cast<const QBTDataSlotValue*>(slotObject.get());
        if (slot && slot->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText)
            return QBTColorUtils::colorFromString(slot->objectValue().toString());
        return ZWColor::black();
    }
    // Otherwise the colour is the app's colour for the element's clip colour type.
    return appColorForClipColorType(qint64(clipColorType()));
}
