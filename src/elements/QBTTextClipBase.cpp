#include "QBTTextClipBase.h"

#include "QBTAppExporter.h"
#include "QBTColorUtils.h"
#include "QBTDataSlotValue.h"
#include "QBTElementValueSupport.h"
#include "QBTFragmentTraits.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuNumberFormatting.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWTextAttributes.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTextClipBase, QBTClipBaseElement)

namespace {

const QString kFontSizeKey = QStringLiteral("QBT::fontSizePt");
const QString kFontSizeOverrideKey = QStringLiteral("QBT::fontSizePtOverride");
const QString kKerningKey = QStringLiteral("QBT::kerningPt");
const QString kKerningOverrideKey = QStringLiteral("QBT::kerningPtOverride");

QBTScreenFormatPropertyOverridePtr newOverride(const char* propertyName)
{
    return QBTScreenFormatPropertyOverride::overrideWithPropertyName(QLatin1String(propertyName));
}

// The platform's text-attribute names as the iOS code spells them.
QString iosAttributeName(const QString& key)
{
    if (key == kZWFontAttributeName)
        return QStringLiteral("NSFontAttributeName");
    if (key == kZWForegroundColorAttributeName)
        return QStringLiteral("NSForegroundColorAttributeName");
    if (key == kZWParagraphStyleAttributeName)
        return QStringLiteral("NSParagraphStyleAttributeName");
    if (key == kZWKernAttributeName)
        return QStringLiteral("NSKernAttributeName");
    if (key == kZWShadowAttributeName)
        return QStringLiteral("NSShadowAttributeName");
    return key;
}

} // namespace

QString QBTIOSAlignmentName(qint64 alignment)
{
    switch (alignment) {
    case 1:
        return QStringLiteral("NSTextAlignmentRight");
    case 2:
        return QStringLiteral("NSTextAlignmentCenter");
    case 3:
        return QStringLiteral("NSTextAlignmentJustified");
    default:
        return QStringLiteral("NSTextAlignmentLeft");
    }
}

QString QBTIOSColorExpression(const ZWColor& color)
{
    const std::array<double, 4> c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    return ZWFormat(QStringLiteral("[UIColor colorWithRed:%@ green:%@ blue:%@ alpha:%@]"), VivuStringFromKMFloat(c[0]),
                    VivuStringFromKMFloat(c[1]), VivuStringFromKMFloat(c[2]), VivuStringFromKMFloat(c[3]));
}

QString QBTIOSSystemFontExpression(quint64 traits, double size)
{
    if (traits & ZWFontConfiguration::kBoldTrait)
        return ZWFormat(QStringLiteral("[UIFont boldSystemFontOfSize:%.1f]"), size);
    if (traits & ZWFontConfiguration::kItalicTrait)
        return ZWFormat(QStringLiteral("[UIFont italicSystemFontOfSize:%.1f]"), size);
    return ZWFormat(QStringLiteral("[UIFont systemFontOfSize:%.1f]"), size);
}

QString QBTIOSCustomFontExpression(const ZWFont& font, double size, QBTAppExporter* exporter)
{
    QString name = font.fontName();
    if (exporter)
        exporter->canExportFont(name, &name);
    return ZWFormat(QStringLiteral("[UIFont fontWithName:@\"%@\" size:%.1f]"),
                    QBTAppExporter::escapeStringForSourceCode(name), size);
}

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
    info.addProperty("overrideTextForLayout", &T::overrideTextForLayout, &T::setOverrideTextForLayout).notCopied();
    info.addProperty("contentNeedsUpdateInLayout", &T::contentNeedsUpdateInLayout, &T::setContentNeedsUpdateInLayout)
        .notCopied();
}

// --- creation and archive

void QBTTextClipBase::initWithName(const QString& name)
{
    QBTClipBaseElement::initWithName(name);
    _setDefaults();
}

void QBTTextClipBase::_setDefaults()
{
    setBaseFontSizeInPoints(kDefaultFontSizeInPoints);
    setLineSpacingInPoints(0.0);
    setKerningInPoints(0.0);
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
    keepFiniteDecodedValues();
    return !coder.hasFailed();
}

void QBTTextClipBase::keepFiniteDecodedValues()
{
    // A damaged archive never brings a number that is not finite into the model.
    const QString owner = QStringLiteral("QBTTextClipBase");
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
    if (!owner || !isNewlyCreated())
        return;
    if (const QBTFragmentTraits* screen = ownerFragment()) {
        const QVariant value = screen->customTextColorUsedAsDefault();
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
    const auto layer = std::dynamic_pointer_cast<VivuTextLayer>(textLayer());
    return layer ? layer->textNode() : nullptr;
}

ZWColor QBTTextClipBase::customColor() const
{
    const std::shared_ptr<VivuTextNode> node = textNode();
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
    return !m_legacyContentSlotName.isEmpty() && m_legacyContentSlotName == QBTNameOfObject(slot.get());
}

double QBTTextClipBase::fontSizeInPointsForScreenFormat(QBTMobileScreenFormat format) const
{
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
    return screen && screen->canAttachTapActionsToAnyElement();
}

QString QBTTextClipBase::displayOverrideLabel() const
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    return node ? node->text() : QString();
}

QString QBTTextOfDataLinkageValue(const QVariant& value)
{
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
    if (!text.isNull() && node->text() == text)
        return false;
    node->setText(text.isNull() ? QStringLiteral(" ") : text);
    return true;
}

bool QBTTextClipBase::renderUsingSystemFont() const
{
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
    return isAppleScreenFormat(format) ? availableAppleSystemFontName() : QStringLiteral("Roboto");
}

void QBTTextClipBase::_applyTextStyleToContent(const std::shared_ptr<QBTTextStyleDescriptor>& style,
                                               const QString& systemFontName, double pxPerPt)
{
    if (!style)
        return;
    _applyTextStyleFontToContent(*style, systemFontName, pxPerPt);
    setBaseFontSizeInPoints(style->baseFontSizeInPoints());
    setTextShadowType(style->textShadowType());
    const QBTShadowPtr shadow = style->textShadow();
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
    const double size = pxPerPt * style.baseFontSizeInPoints();
    const ZWFontPtr current = node->storedFont();
    if (current && current->fontName() == fontName && current->pointSize() == size)
        return;
    // A style whose traits have no system-font variant and that names no font shows the system font.
    const ZWFontPtr font = fontName.isEmpty() ? nullptr : ZWFont::fontWithName(fontName, size);
    node->setFont(font ? font : ZWFont::systemFontOfSize(size));
}

ZWColor QBTTextClipBase::_slotOrAppTextColor() const
{
    if (useDataSlotColor()) {
        const ZWObjectPtr slotObject = colorSourceDataSlot();
        const auto* slot = dynamic_cast<const QBTDataSlotValue*>(slotObject.get());
        if (slot && slot->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText)
            return QBTColorUtils::colorFromString(slot->objectValue().toString());
        return ZWColor::black();
    }
    return appColorForClipColorType(qint64(clipColorType()));
}

// --- generated code

QString QBTTextClipBase::_writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName)
{
    return _writeIOSTextAttrsInitWithExporter(exporter, varName, -1.0);
}

QString QBTTextClipBase::_writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                           double computedLineHeight)
{
    const bool systemFont = renderUsingSystemFont();
    const double scale = exporter ? exporter->fragmentPatchPixelsToDeviceUnitsScale() : 1.0;
    const std::shared_ptr<VivuTextNode> node = textNode();
    const QVariantMap attributes = node ? node->cocoaTextAttributes() : QVariantMap();

    QString code = ZWFormat(QStringLiteral("    NSMutableParagraphStyle *pstyle_%@ = [[NSMutableParagraphStyle alloc] init];\n"),
                            varName);
    if (computedLineHeight > 0) {
        const QString height = VivuStringFromKMFloat(computedLineHeight * scale * 0.99);
        code += ZWFormat(QStringLiteral("    pstyle_%@.minimumLineHeight = %@;\n    pstyle_%@.maximumLineHeight = %@;\n"),
                         varName, height, varName, height);
    }
    const qint64 alignment = node ? node->textAlignment() : 0;
    if (alignment == 3)
        code += ZWFormat(QStringLiteral("    pstyle_%@.firstLineHeadIndent = 0.05;\n"), varName);
    code += ZWFormat(QStringLiteral("    pstyle_%@.alignment = %@;\n"), varName, QBTIOSAlignmentName(alignment));
    code += ZWFormat(QStringLiteral("    NSMutableDictionary *%@TextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{"),
                     varName);

    // One fixed order, so that the same element always writes the same text: colour, font, kerning, then
    // whatever else the node gives, by name.
    QStringList keys{kZWForegroundColorAttributeName, kZWFontAttributeName, kZWKernAttributeName};
    for (const QString& key : attributes.keys()) {
        if (!keys.contains(key))
            keys.append(key);
    }
    QString separator;
    for (const QString& key : keys) {
        if (!attributes.contains(key) || key == kZWParagraphStyleAttributeName)
            continue;
        const QVariant value = attributes.value(key);
        QString valueText;
        const ZWValueKind kind = ZWVariantKind(value);
        if (kind == ZWValueKind::Integer || kind == ZWValueKind::UnsignedInteger || kind == ZWValueKind::Double) {
            valueText = ZWFormat(QStringLiteral("@%@"), value);
        } else if (const auto font = std::dynamic_pointer_cast<ZWFont>(ZWObjectFromVariant(value))) {
            const double size = font->pointSize() * scale * 1.015;
            if (systemFont) {
                valueText = QBTIOSSystemFontExpression(font->traitMask(), size);
            } else {
                const QString custom = QBTIOSCustomFontExpression(*font, size, exporter);
                valueText = ZWFormat(QStringLiteral("(%@ ? %@ : [UIFont systemFontOfSize:%.1f])"), custom, custom, size);
            }
        } else if (value.canConvert<ZWColor>() && value.userType() == qMetaTypeId<ZWColor>()) {
            valueText = QBTIOSColorExpression(value.value<ZWColor>());
        } else {
            const ZWObjectPtr object = ZWObjectFromVariant(value);
            ZWLog(QStringLiteral("*** %s: unable to write key '%@': class %@"), ZW_METHOD_NAME, key,
                  object ? object->className() : QString::fromLatin1(value.typeName()));
            continue;
        }
        code += ZWFormat(QStringLiteral("%@\n"), separator);
        code += ZWFormat(QStringLiteral("        %@: %@"), iosAttributeName(key), valueText);
        separator = QStringLiteral(",");
    }
    code += ZWFormat(QStringLiteral("%@\n        NSParagraphStyleAttributeName: pstyle_%@"), separator, varName);
    code += QStringLiteral("\n    }];\n");
    return code;
}

std::optional<QString> QBTTextClipBase::writeIOSContentUpdateCodeWithExporter(QBTAppExporter*, const QString& clipVarName,
                                                                              const QString& sourceVarName)
{
    return ZWFormat(QStringLiteral("%@.attributedText = [[NSAttributedString alloc] initWithString:(%@) ? [%@ description] : "
                                   "@\"\" attributes:%@TextAttrs];\n"),
                    clipVarName, sourceVarName, sourceVarName, clipVarName);
}

std::optional<QString> QBTTextClipBase::writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter*,
                                                                                        const QString& clipVarName,
                                                                                        const QString& valueVarName,
                                                                                        const QString& typeVarName,
                                                                                        const QString&)
{
    QString code = ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n"), typeVarName);
    code += ZWFormat(QStringLiteral("    %@.attributedText = [[NSAttributedString alloc] initWithString:(%@) ? [%@ "
                                    "description] : @\"\" attributes:%@TextAttrs];\n"),
                     clipVarName, valueVarName, valueVarName, clipVarName);
    if (supportsLocalization())
        code += ZWFormat(QStringLiteral("    [self.dataSheetUpdatedElems addObject:%@];\n"), clipVarName);
    code += QStringLiteral("}\n");
    return code;
}

std::optional<QString> QBTTextClipBase::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*, const QString&,
                                                                            const QString&)
{
    return std::nullopt;
}

std::optional<QString> QBTTextClipBase::writeIOSTextUpdateCodeWithExporter(QBTAppExporter*, const QString& clipVarName,
                                                                           const QString& sourceVarName)
{
    if (m_updatesContentFromDataSlot)
        return std::nullopt;
    return ZWFormat(QStringLiteral("%@.attributedText = [[NSAttributedString alloc] initWithString:%@ attributes:%@TextAttrs];\n"),
                    clipVarName, sourceVarName, clipVarName);
}

std::optional<QString> QBTTextClipBase::dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*,
                                                                                          const QString& varName)
{
    return ZWFormat(QStringLiteral("(%@.text ? %@.text : @\"\")"), varName, varName);
}

std::optional<QString> QBTTextClipBase::writeAndroidContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                  const QString& clipVarName,
                                                                                  const QString& sourceVarName)
{
    return ZWFormat(QStringLiteral("%@.setText((%@ != null) ? %@ : \"\");\n"), clipVarName, sourceVarName, sourceVarName);
}

std::optional<QString> QBTTextClipBase::writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter*,
                                                                                            const QString& clipVarName,
                                                                                            const QString& valueVarName,
                                                                                            const QString& typeVarName,
                                                                                            const QString&)
{
    QString code = ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"text\")) {\n"), valueVarName, typeVarName);
    code += ZWFormat(QStringLiteral("    %@.setText((String) %@);\n"), clipVarName, valueVarName);
    if (supportsLocalization())
        code += ZWFormat(QStringLiteral("    mDataSheetUpdatedElems.add(%@);\n"), clipVarName);
    code += QStringLiteral("}\n");
    return code;
}

std::optional<QString> QBTTextClipBase::writeAndroidColorUpdateCodeWithExporter(QBTAppExporter*,
                                                                                const QString& clipVarName,
                                                                                const QString& sourceVarName)
{
    return ZWFormat(QStringLiteral("%@.setTextColor(%@);\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTTextClipBase::writeAndroidTextUpdateCodeWithExporter(QBTAppExporter*,
                                                                               const QString& clipVarName,
                                                                               const QString& sourceVarName)
{
    if (m_updatesContentFromDataSlot)
        return std::nullopt;
    return ZWFormat(QStringLiteral("%@.setText(%@);\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTTextClipBase::dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter*,
                                                                                            const QString& varName)
{
    return ZWFormat(QStringLiteral("%@.getText().toString()"), varName);
}

QString QBTTextClipBase::_writeWatchKitElementAttributesWithExporter(QBTAppExporter*)
{
    const std::shared_ptr<VivuTextNode> node = textNode();
    return QStringLiteral(" alignment=\"left\"") +
           ZWFormat(QStringLiteral(" text=\"%@\""), QBTAppExporter::escapeStringForPlainXML(node ? node->text() : QString()));
}

std::optional<QVariantMap> QBTTextClipBase::exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString&)
{
    QVariantMap description;
    description.insert(QStringLiteral("storyboardElementType"), QStringLiteral("label"));
    description.insert(QStringLiteral("className"), QStringLiteral("WKInterfaceLabel"));
    description.insert(QStringLiteral("storyboardElementAttributesString"), _writeWatchKitElementAttributesWithExporter(exporter));
    description.insert(QStringLiteral("sizeInPt"), QSizeF(std::ceil(layoutFrame().width() + 0.1), 0));

    QString inner;
    if (m_useCustomTextStyle) {
        const std::shared_ptr<VivuTextNode> node = textNode();
        const double p = (node ? node->font()->pointSize() : 0.0) / 2.0;
        const auto toHalfPoints = [](double v) { return std::round(v * 2.0) / 2.0; };
        inner += ZWFormat(QStringLiteral("<fontDescription key=\"font\" type=\"system\" pointSize=\"%.1f\" />\n"),
                          toHalfPoints(p));
        // The 42 mm watch is wider than the 38 mm one by 156 to 136.
        const double q = p * 156.0 / 136.0;
        if (q - p > 0.5)
            inner += ZWFormat(QStringLiteral("<variation key=\"device=watch42mm\">\n    <fontDescription key=\"font\" "
                                             "type=\"system\" pointSize=\"%.1f\"/>\n</variation>\n"),
                              toHalfPoints(q));
    } else if (m_clipTextStyle == QBTClipTextStyleHeadline) {
        inner += QStringLiteral("<fontDescription key=\"font\" style=\"UICTFontTextStyleHeadline\"/>\n");
    }
    if (!inner.isEmpty())
        description.insert(QStringLiteral("elementInnerXMLString"), inner);
    return description;
}
