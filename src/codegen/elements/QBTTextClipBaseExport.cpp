/*
 * Turns a text clip's node attributes into iOS code and gives each text element its shared update,
 * read-back and WatchKit export. The init code declares a paragraph style pstyle_<var> and an
 * attribute dictionary <var>TextAttrs. The iOS content, data-sheet and text update code rebuild
 * the attributed text with <var>TextAttrs, so they rely on that init having been written for the
 * same variable. Android update code calls setText and setTextColor directly. The free helpers at
 * the top map alignment numbers, colours and fonts to UIKit expressions and are also used outside
 * this class.
 */
#include "QBTTextClipBaseExport.h"

#include "QBTAppExporter.h"
#include "QBTTextClipBase.h"
#include "VivuNumberFormatting.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWTextAttributes.h"

#include <cmath>

namespace {

// The platform's text-attribute names as the iOS code spells them.
QString iosAttributeName(const QString& key)
{
    // Unknown keys come back unchanged and are written into the dictionary literal as they are.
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
    // The values 1, 2 and 3 map to right, centre and justified; every other value, including 0 and
    // negative ones, gives left.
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
    // An invalid colour is written with all four components at zero, so its alpha is zero too.
    const std::array<double, 4> c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    return ZWFormat(QStringLiteral("[UIColor colorWithRed:%@ green:%@ blue:%@ alpha:%@]"), VivuStringFromKMFloat(c[0]),
                    VivuStringFromKMFloat(c[1]), VivuStringFromKMFloat(c[2]), VivuStringFromKMFloat(c[3]));
}

QString QBTIOSSystemFontExpression(quint64 traits, double size)
{
    // Bold is checked first, so a font that is both bold and italic becomes the bold system font.
    // Sizes keep one decimal, so 17.04 is written as 17.0.
    if (traits & ZWFontConfiguration::kBoldTrait)
        return VivuCodeFormat(QStringLiteral("[UIFont boldSystemFontOfSize:%.1f]"), size);
    if (traits & ZWFontConfiguration::kItalicTrait)
        return VivuCodeFormat(QStringLiteral("[UIFont italicSystemFontOfSize:%.1f]"), size);
    return VivuCodeFormat(QStringLiteral("[UIFont systemFontOfSize:%.1f]"), size);
}

QString QBTIOSCustomFontExpression(const ZWFont& font, double size, QBTAppExporter* exporter)
{
    QString name = font.fontName();
    // The exporter may replace the name through the out-parameter; the result is escaped before it
    // goes into the string literal.
    if (exporter)
        exporter->canExportFont(name, &name);
    return VivuCodeFormat(QStringLiteral("[UIFont fontWithName:@\"%@\" size:%.1f]"),
                    QBTAppExporter::escapeStringForSourceCode(name), size);
}

QBTTextClipBaseExport::QBTTextClipBaseExport(QBTTextClipBase& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

// These three methods only forward to the clip.
void QBTTextClipBaseExport::setOverrideTextForLayout(const QString& text)
{
    m_clip.setOverrideTextForLayout(text);
}

bool QBTTextClipBaseExport::updatesContentFromDataSlot() const
{
    return m_clip.updatesContentFromDataSlot();
}

QString QBTTextClipBaseExport::contentUpdateSourceDataSlotName() const
{
    return m_clip.contentUpdateSourceDataSlotName();
}

QString QBTTextClipBaseExport::_writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName)
{
    // A line height of -1 fails the positive test in the full overload, so no line-height lines
    // are written.
    return _writeIOSTextAttrsInitWithExporter(exporter, varName, -1.0);
}

QString QBTTextClipBaseExport::_writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                  double computedLineHeight)
{
    const bool systemFont = m_clip.renderUsingSystemFont();
    // Sizes are converted from patch pixels to device units. Without an exporter the scale is 1,
    // and without a node the attributes are empty, which leaves only the paragraph style in the
    // dictionary.
    const double scale = exporter ? exporter->fragmentPatchPixelsToDeviceUnitsScale() : 1.0;
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    const QVariantMap attributes = node ? node->cocoaTextAttributes() : QVariantMap();

    QString code = ZWFormat(QStringLiteral("    NSMutableParagraphStyle *pstyle_%@ = [[NSMutableParagraphStyle alloc] init];\n"),
                            varName);
    // The minimum and maximum are the same value, which pins every line's height: 20 at scale 2
    // gives 39.6.
    if (computedLineHeight > 0) {
        const QString height = VivuStringFromKMFloat(computedLineHeight * scale * 0.99);
        code += ZWFormat(QStringLiteral("    pstyle_%@.minimumLineHeight = %@;\n    pstyle_%@.maximumLineHeight = %@;\n"),
                         varName, height, varName, height);
    }
    const qint64 alignment = node ? node->textAlignment() : 0;
    // Justified text alone also gets a small first-line indent before its alignment is set.
    if (alignment == 3)
        code += ZWFormat(QStringLiteral("    pstyle_%@.firstLineHeadIndent = 0.05;\n"), varName);
    code += ZWFormat(QStringLiteral("    pstyle_%@.alignment = %@;\n"), varName, QBTIOSAlignmentName(alignment));
    code += ZWFormat(QStringLiteral("    NSMutableDictionary *%@TextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{"),
                     varName);

    // One fixed order, so that the same element always writes the same text: colour, font, kerning, then
    // whatever else the node gives, by name.
    QStringList keys{kZWForegroundColorAttributeName, kZWFontAttributeName, kZWKernAttributeName};
    // QVariantMap keys come out sorted, so the keys added after the first three also follow a
    // fixed order between runs.
    for (const QString& key : attributes.keys()) {
        if (!keys.contains(key))
            keys.append(key);
    }
    QString separator;
    for (const QString& key : keys) {
        // Keys the node lacks are skipped; the paragraph style is always added last, as
        // pstyle_<var>.
        if (!attributes.contains(key) || key == kZWParagraphStyleAttributeName)
            continue;
        const QVariant value = attributes.value(key);
        QString valueText;
        const ZWValueKind kind = ZWVariantKind(value);
        // Numbers become boxed Objective-C literals, such as @1.5.
        if (kind == ZWValueKind::Integer || kind == ZWValueKind::UnsignedInteger || kind == ZWValueKind::Double) {
            valueText = ZWFormat(QStringLiteral("@%@"), value);
        } else if (const auto font = std::dynamic_pointer_cast<ZWFont>(ZWObjectFromVariant(value))) {
            // The size is scaled and enlarged slightly: a 16-point font at scale 2 gives 32.48,
            // written as 32.5.
            const double size = font->pointSize() * scale * 1.015;
            if (systemFont) {
                valueText = QBTIOSSystemFontExpression(font->traitMask(), size);
            } else {
                const QString custom = QBTIOSCustomFontExpression(*font, size, exporter);
                // If the custom font cannot be loaded at run time, the generated code falls back
                // to the system font at the same size.
                valueText = VivuCodeFormat(QStringLiteral("(%@ ? %@ : [UIFont systemFontOfSize:%.1f])"), custom, custom, size);
            }
        } else if (value.canConvert<ZWColor>() && value.userType() == qMetaTypeId<ZWColor>()) {
            valueText = QBTIOSColorExpression(value.value<ZWColor>());
        } else {
            const ZWObjectPtr object = ZWObjectFromVariant(value);
            // A value of any other kind is logged with its class or type name and left out; the
            // separator is not changed, so no stray comma is written.
            ZWLog(QStringLiteral("*** %s: unable to write key '%@': class %@"), QBT_EXPORT_METHOD_NAME, key,
                  object ? object->className() : QString::fromLatin1(value.typeName()));
            continue;
        }
        // The separator is empty before the first entry and a comma afterwards, so each entry sits
        // on its own line with a comma after the one before it.
        code += ZWFormat(QStringLiteral("%@\n"), separator);
        code += ZWFormat(QStringLiteral("        %@: %@"), iosAttributeName(key), valueText);
        separator = QStringLiteral(",");
    }
    // Here the separator adds the comma only when entries came before, so a dictionary that holds
    // only the paragraph style is still valid.
    code += ZWFormat(QStringLiteral("%@\n        NSParagraphStyleAttributeName: pstyle_%@"), separator, varName);
    code += QStringLiteral("\n    }];\n");
    return code;
}

std::optional<QString> QBTTextClipBaseExport::writeIOSContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                    const QString& clipVarName,
                                                                                    const QString& sourceVarName)
{
    // A nil source gives an empty string; anything else is written through its description, so
    // numbers show as text.
    return ZWFormat(QStringLiteral("%@.attributedText = [[NSAttributedString alloc] initWithString:(%@) ? [%@ description] : "
                                   "@\"\" attributes:%@TextAttrs];\n"),
                    clipVarName, sourceVarName, sourceVarName, clipVarName);
}

std::optional<QString> QBTTextClipBaseExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString&)
{
    // Only values whose type is "text" are applied; the column name is not used.
    QString code = ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n"), typeVarName);
    code += ZWFormat(QStringLiteral("    %@.attributedText = [[NSAttributedString alloc] initWithString:(%@) ? [%@ "
                                    "description] : @\"\" attributes:%@TextAttrs];\n"),
                     clipVarName, valueVarName, valueVarName, clipVarName);
    // Clips that support localization are recorded as updated from the data sheet.
    if (m_clip.supportsLocalization())
        code += ZWFormat(QStringLiteral("    [self.dataSheetUpdatedElems addObject:%@];\n"), clipVarName);
    code += QStringLiteral("}\n");
    return code;
}

std::optional<QString> QBTTextClipBaseExport::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*, const QString&,
                                                                                  const QString&)
{
    // Text clips write no iOS colour-update code.
    return std::nullopt;
}

std::optional<QString> QBTTextClipBaseExport::writeIOSTextUpdateCodeWithExporter(QBTAppExporter*,
                                                                                 const QString& clipVarName,
                                                                                 const QString& sourceVarName)
{
    // While the clip takes its content from a data slot, no text-update code is written, so only
    // the slot updates the text. Unlike the content update, the source is not checked for nil
    // here.
    if (m_clip.updatesContentFromDataSlot())
        return std::nullopt;
    return ZWFormat(QStringLiteral("%@.attributedText = [[NSAttributedString alloc] initWithString:%@ attributes:%@TextAttrs];\n"),
                    clipVarName, sourceVarName, clipVarName);
}

std::optional<QString> QBTTextClipBaseExport::dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*,
                                                                                                const QString& varName)
{
    // A nil text is read back as an empty string.
    return ZWFormat(QStringLiteral("(%@.text ? %@.text : @\"\")"), varName, varName);
}

std::optional<QString> QBTTextClipBaseExport::writeAndroidContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                        const QString& clipVarName,
                                                                                        const QString& sourceVarName)
{
    // A null source sets an empty text.
    return ZWFormat(QStringLiteral("%@.setText((%@ != null) ? %@ : \"\");\n"), clipVarName, sourceVarName, sourceVarName);
}

std::optional<QString> QBTTextClipBaseExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString&)
{
    // The null check comes before the type test, and the value is cast to String without a type
    // check.
    QString code = ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"text\")) {\n"), valueVarName, typeVarName);
    code += ZWFormat(QStringLiteral("    %@.setText((String) %@);\n"), clipVarName, valueVarName);
    if (m_clip.supportsLocalization())
        code += ZWFormat(QStringLiteral("    mDataSheetUpdatedElems.add(%@);\n"), clipVarName);
    code += QStringLiteral("}\n");
    return code;
}

std::optional<QString> QBTTextClipBaseExport::writeAndroidColorUpdateCodeWithExporter(QBTAppExporter*,
                                                                                      const QString& clipVarName,
                                                                                      const QString& sourceVarName)
{
    // Unlike on iOS, Android does write colour-update code, passing the source straight to
    // setTextColor.
    return ZWFormat(QStringLiteral("%@.setTextColor(%@);\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTTextClipBaseExport::writeAndroidTextUpdateCodeWithExporter(QBTAppExporter*,
                                                                                     const QString& clipVarName,
                                                                                     const QString& sourceVarName)
{
    // This follows the same data-slot rule as the iOS text update.
    if (m_clip.updatesContentFromDataSlot())
        return std::nullopt;
    return ZWFormat(QStringLiteral("%@.setText(%@);\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTTextClipBaseExport::dataCollectionExpressionForAndroidWidgetWithExporter(
    QBTAppExporter*, const QString& varName)
{
    return ZWFormat(QStringLiteral("%@.getText().toString()"), varName);
}

QString QBTTextClipBaseExport::_writeWatchKitElementAttributesWithExporter(QBTAppExporter*)
{
    // The label is always left-aligned; its text is XML-escaped, and it is empty when there is no
    // node.
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    return QStringLiteral(" alignment=\"left\"") +
           ZWFormat(QStringLiteral(" text=\"%@\""), QBTAppExporter::escapeStringForPlainXML(node ? node->text() : QString()));
}

std::optional<QVariantMap> QBTTextClipBaseExport::exportForWatchKitWithExporter(QBTAppExporter* exporter,
                                                                                const QString&)
{
    QVariantMap description;
    description.insert(QStringLiteral("storyboardElementType"), QStringLiteral("label"));
    description.insert(QStringLiteral("className"), QStringLiteral("WKInterfaceLabel"));
    description.insert(QStringLiteral("storyboardElementAttributesString"), _writeWatchKitElementAttributesWithExporter(exporter));
    // The width is rounded up after adding 0.1, so 120 becomes 121 and 120.5 also becomes 121; the
    // height stays 0.
    description.insert(QStringLiteral("sizeInPt"), QSizeF(std::ceil(m_clip.layoutFrame().width() + 0.1), 0));

    QString inner;
    if (m_clip.useCustomTextStyle()) {
        const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
        // The watch size is half the node's point size, rounded to the nearest half point. A
        // 31-point node gives 15.5.
        const double p = (node ? node->font()->pointSize() : 0.0) / 2.0;
        const auto toHalfPoints = [](double v) { return std::round(v * 2.0) / 2.0; };
        inner += VivuCodeFormat(QStringLiteral("<fontDescription key=\"font\" type=\"system\" pointSize=\"%.1f\" />\n"),
                          toHalfPoints(p));
        // The 42 mm watch is wider than the 38 mm one by 156 to 136.
        const double q = p * 156.0 / 136.0;
        // The 42 mm variation is written only when scaling adds more than half a point, which
        // needs a base above about 3.4. For 15.5 the scaled size is about 17.78, written as 18.0.
        if (q - p > 0.5)
            inner += VivuCodeFormat(QStringLiteral("<variation key=\"device=watch42mm\">\n    <fontDescription key=\"font\" "
                                             "type=\"system\" pointSize=\"%.1f\"/>\n</variation>\n"),
                              toHalfPoints(q));
    } else if (m_clip.clipTextStyle() == QBTClipTextStyleHeadline) {
        inner += QStringLiteral("<fontDescription key=\"font\" style=\"UICTFontTextStyleHeadline\"/>\n");
    }
    // Without a custom style or the headline style there is no inner XML, and the key is left out.
    if (!inner.isEmpty())
        description.insert(QStringLiteral("elementInnerXMLString"), inner);
    return description;
}
