// The button's iOS and watch export: a UIButton in the screen's view controller, its touch methods and
// update statements, and a WKInterfaceButton in a watch storyboard.
#include "QBTButtonClip.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorUtils.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractionCodeNames.h"
#include "QBTSubimageLayer.h"
#include "QBTTextClipBase.h"
#include "QBTTextStyleDescriptor.h"
#include "TBNNode.h"
#include "VivuNumberFormatting.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWTextAttributes.h"

#include <QSizeF>
#include <cmath>

namespace {

// The explicit colour of a border, as a Core Graphics colour.
QString iosCGColorExpression(const ZWColor& color)
{
    // Appends ".CGColor" to the iOS colour expression, because layer properties such as
    // borderColor and backgroundColor take a Core Graphics colour rather than a UIColor.
    return QBTIOSColorExpression(color) + QStringLiteral(".CGColor");
}

// The name of a data slot node, or a null text for none.
QString dataSlotName(const ZWObjectPtr& slot)
{
    // A slot that is not a TBNNode, or a null slot, gives a null text here. The data slot branch
    // below then looks up a variable under that null name.
    const auto* node = dynamic_cast<const TBNNode*>(slot.get());
    return node ? node->name() : QString();
}

} // namespace

// --- shared by both platforms

bool QBTButtonClip::renderUsingSystemFont() const
{
    // With a custom text style the button's own flag decides. Otherwise the app text style of the
    // button's text style role decides, and the answer is true when the project has no style for
    // that role.
    if (m_useCustomTextStyle)
        return m_useSystemFont;
    const std::shared_ptr<QBTTextStyleDescriptor> style = appTextStyleForClipTextStyle(qint64(m_clipTextStyle));
    return style ? style->useSystemFont() : true;
}

// Only the text style (0) and the title-and-icon style (2) export a title. Icon, custom image, hot
// spot and the UI-framework styles do not, so no title attributes, TextAttrs property or text
// update code are written for them.
bool QBTButtonClip::exportsTitle() const
{
    return m_buttonStyle == QBTButtonStyleText || m_buttonStyle == QBTButtonStyleTitleAndIcon;
}

// Only the icon style (1) and the title-and-icon style (2) export an icon. A custom image (3) is
// not written as an image asset by this export.
bool QBTButtonClip::exportsIcon() const
{
    return m_buttonStyle == QBTButtonStyleIcon || m_buttonStyle == QBTButtonStyleTitleAndIcon;
}

ZWColor QBTButtonClip::exportBackgroundColor() const
{
    // The None style gives a default-constructed colour and Theme gives the app's highlight
    // colour. The default branch covers Custom and also any stored value not listed here.
    switch (m_backgroundColorStyle) {
    case QBTButtonBackgroundColorNone:
        return ZWColor();
    case QBTButtonBackgroundColorTheme:
        return appColorForClipColorType(QBTClipColorTypeHighlight);
    case QBTButtonBackgroundColorDataSlot:
        return dataSlotColor(m_backgroundColorDataSlot);
    default:
        return m_customBackgroundColor;
    }
}

// A path is requested only when both the buffer and its inner pixel buffer exist. The
// short-circuit on an empty path keeps the PNG write from touching a missing buffer. Every failure
// logs and returns a null text, and callers test for an empty path.
QString QBTButtonClip::writeIconToTemporaryFile(QBTAppExporter& exporter, const QString& methodName,
                                                const std::shared_ptr<ZWKMPixelBuffer>& icon) const
{
    ZWError error;
    const QString path = icon && icon->kmPixelBuffer() ? exporter.temporaryFilePath(QStringLiteral("png"), &error) : QString();
    if (path.isEmpty() || !QBTWritePixbufAsPNG(icon->kmPixelBuffer(), path, &error)) {
        ZWLog(QStringLiteral("** %s, '%@': could not write image asset"), methodName, name());
        return QString();
    }
    return path;
}

// --- iOS

void QBTButtonClip::preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat&, const QString&,
                                                       QBTAppExporter* exporter, std::set<QString>* imports)
{
    // Collects the iOS class names that the tap and long-press event sequences target, so the view
    // controller can import them. The layout frames and the name parameter are ignored.
    std::set<QString> classNames;
    // Each kind is skipped unless its bit is set in the enabled-interactions mask. A kind with no
    // event sequence contributes nothing.
    for (const qint64 kind : {qint64(QBTTouchInteractionTap), qint64(QBTTouchInteractionLongPress)}) {
        if (!(enabledInteractions() & quint64(kind)))
            continue;
        if (const QBTInteractEventSequencePtr sequence = interactEventsForTouchInteraction(kind)) {
            for (const QBTInteractEventDescriptorPtr& event : sequence->interactEvents())
                classNames.merge(collectIOSClassNamesTargetedByInteractEvent(event, exporter));
        }
    }
    // When no import set is passed, the collected names are dropped.
    if (imports)
        imports->merge(classNames);
}

std::optional<QVariantMap> QBTButtonClip::exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                                  const QString& varName, ZWError*)
{
    // Without an exporter the result is an empty map, not an empty optional. Callers therefore
    // still receive a description, but it has no class name or init code.
    QVariantMap description;
    if (!exporter)
        return description;
    QBTAppExporter& e = *exporter;
    const QString& v = varName;
    // Each pixel value of the pattern (shadow, line spacing, font size, border, radius, padding)
    // is multiplied by this scale so the emitted code is in device units.
    const double s = e.fragmentPatchPixelsToDeviceUnitsScale();
    const bool systemFont = renderUsingSystemFont();
    QString init;

    // 1. the title's font goes into the app unless it is the system's
    const std::shared_ptr<VivuTextNode> node = textNode();
    // The font comes from the title node's stored font. It is null when the button has no text
    // node, which makes the code below fall back to a 12-point system font.
    const ZWFontPtr font = node ? node->storedFont() : nullptr;
    if (!systemFont && font)
        e.registerFontNamed(font->fontName(), this);

    // 2. a tint of its own, unless the button follows the app's highlight colour
    QString tint;
    // An empty tint means no colour attribute and no tintColor line are emitted, so the generated
    // button keeps the app's tint. That happens only when the button follows the highlight role
    // with no custom or data slot colour.
    if (m_useCustomColor || m_useDataSlotColor || m_clipColorType != QBTClipColorTypeHighlight)
        tint = QBTIOSColorExpression(_clipStyleColor());

    // 3.
    description.insert(kQBTAppExportKey_ViewClassName, QStringLiteral("UIButton"));
    description.insert(QStringLiteral("customViewInitializer"), QStringLiteral("[UIButton buttonWithType:UIButtonTypeSystem]"));
    // The title node's text is escaped for source code. A button without a text node gets a null
    // text.
    const QString titleLiteral = QBTAppExporter::escapeStringForSourceCode(node ? node->text() : QString());

    // 4. the title's shadow
    const std::optional<QBTShadowDescription> shadow = _shadow();
    // The shadow object is named shadow_<var> so several buttons in one method do not clash.
    // Offsets and blur are scaled and printed to one decimal: a 3 px blur at scale 0.5 prints 1.5.
    if (shadow) {
        init += ZWFormat(QStringLiteral("NSShadow *shadow_%@ = [[NSShadow alloc] init];\n"
                                        "shadow_%@.shadowOffset = CGSizeMake(%.1f, %.1f);\n"
                                        "shadow_%@.shadowBlurRadius = %.1f;\n"
                                        "shadow_%@.shadowColor = %@;\n"),
                         v, v, shadow->offset.width() * s, shadow->offset.height() * s, v, shadow->blurRadius * s, v,
                         QBTIOSColorExpression(shadow->color));
    }

    // 5. the attributed title
    if (exportsTitle()) {
        // The attribute dictionary is left open so the colour and shadow entries can be appended
        // before "}];" closes it. Line spacing from the last layout is rounded to whole device
        // units: 3 px at scale 0.5 is 1.5, and std::round makes it 2.
        init += ZWFormat(QStringLiteral("NSMutableParagraphStyle *pstyle_%@ = [[NSMutableParagraphStyle alloc] init];\n"
                                        "pstyle_%@.lineSpacing = %@;\npstyle_%@.alignment = %@;\n"
                                        "NSMutableDictionary *%@TextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{\n"
                                        "    NSParagraphStyleAttributeName: pstyle_%@,\n"),
                         v, v, VivuStringFromKMFloat(std::round(m_computedLineSpacing * s)), v,
                         QBTIOSAlignmentName(node ? node->textAlignment() : 0), v, v);
        if (!tint.isEmpty())
            init += ZWFormat(QStringLiteral("    NSForegroundColorAttributeName: %@,\n"), tint);
        if (shadow)
            init += ZWFormat(QStringLiteral("    NSShadowAttributeName: shadow_%@,\n"), v);
        // The title literal goes through the exporter's localisation, using the button's
        // localisation key, so the generated title can be translated.
        const QString title = e.localizedStringExpressionForKey(localizationKey(), titleLiteral);
        // The dictionary is also kept in self.<var>TextAttrs, because the colour, text and data
        // sheet update code rebuilds the attributed title from it.
        init += ZWFormat(QStringLiteral("}];\nself.%@TextAttrs = %@TextAttrs;\n"
                                        "[%@ setAttributedTitle:[[NSAttributedString alloc] initWithString:%@ attributes:%@TextAttrs] "
                                        "forState:UIControlStateNormal];\n"),
                         v, v, v, title, v);
    }

    // 6. font and alignment
    if (m_buttonStyle != QBTButtonStyleHotSpot) {
        // Without a font the size falls back to 12 points. The system font is scaled by 0.994 and
        // a custom font by 0.95: 17 points at scale 1 becomes 16.898 or 16.15.
        const double points = font ? font->pointSize() : 12.0;
        QString fontExpression;
        if (systemFont || !font) {
            fontExpression = QBTIOSSystemFontExpression(font ? font->traitMask() : 0, points * 0.994 * s);
        } else {
            fontExpression = QBTIOSCustomFontExpression(*font, points * 0.95 * s, exporter);
        }
        init += ZWFormat(QStringLiteral("%@.titleLabel.font = %@;\n"), v, fontExpression);
        if (!tint.isEmpty())
            init += ZWFormat(QStringLiteral("%@.tintColor = %@;\n"), v, tint);

        // Left is the default. Title-and-icon centres only when the icon is above. Icon-only goes
        // right for a right icon and centred for an icon above. Every other style follows the
        // title node's alignment, where 1 is right, 2 is centre and anything else is left.
        QString alignment = QStringLiteral("UIControlContentHorizontalAlignmentLeft");
        const QString right = QStringLiteral("UIControlContentHorizontalAlignmentRight");
        const QString centre = QStringLiteral("UIControlContentHorizontalAlignmentCenter");
        if (m_buttonStyle == QBTButtonStyleTitleAndIcon) {
            if (m_iconPosition == QBTButtonIconPositionAbove)
                alignment = centre;
        } else if (m_buttonStyle == QBTButtonStyleIcon) {
            if (m_iconPosition == QBTButtonIconPositionRight)
                alignment = right;
            else if (m_iconPosition == QBTButtonIconPositionAbove)
                alignment = centre;
        } else {
            const qint64 textAlignment = node ? node->textAlignment() : 0;
            if (textAlignment == 1)
                alignment = right;
            else if (textAlignment == 2)
                alignment = centre;
        }
        init += ZWFormat(QStringLiteral("%@.titleLabel.numberOfLines = 0;\n%@.titleLabel.lineBreakMode = NSLineBreakByWordWrapping;\n"
                                        "%@.contentHorizontalAlignment = %@;\n"),
                         v, v, v, alignment);
    }

    // 7. the icon as an image asset of the app
    if (exportsIcon()) {
        // The icon is rendered alone over transparency. When writing it fails, no image code is
        // emitted and the button exports without an icon.
        const QString path = writeIconToTemporaryFile(e, ZW_METHOD_NAME, createTabIconPixelBuffer());
        if (!path.isEmpty()) {
            const QString assetName = ZWFormat(QStringLiteral("ButtonIcon%ld"), tag());
            // The @2x variant is chosen whenever the scale is anything other than exactly 1.0.
            const QString variant = s == 1.0 ? QStringLiteral("png_universal") : QStringLiteral("png_universal@2x");
            e.writeImageAsset({{variant, path}}, assetName, this);
            // An icon-only button fills aspect-wise. With a title, the image view's content mode
            // follows the icon's side: right, top, or left for any other position.
            QString mode = QStringLiteral("UIViewContentModeScaleAspectFill");
            if (m_buttonStyle == QBTButtonStyleTitleAndIcon) {
                mode = m_iconPosition == QBTButtonIconPositionRight   ? QStringLiteral("UIViewContentModeRight")
                       : m_iconPosition == QBTButtonIconPositionAbove ? QStringLiteral("UIViewContentModeTop")
                                                                      : QStringLiteral("UIViewContentModeLeft");
            }
            init += ZWFormat(QStringLiteral("[%@ setImage:[UIImage imageNamed:@\"%@\"] forState:UIControlStateNormal];\n"
                                            "[[%@ imageView] setContentMode:%@];\n"),
                             v, assetName, v, mode);
        }
    }

    // 8. border
    const bool border = _hasBorder();
    if (border) {
        // The button's own tintColor is the border colour for the None style and for any unlisted
        // style.
        QString borderColor = ZWFormat(QStringLiteral("%@.tintColor.CGColor"), v);
        switch (m_borderColorStyle) {
        case QBTButtonBorderColorContent:
            // A content-coloured border takes the app's appearance tint when the button follows
            // the highlight role, the data slot colour when one is used, and otherwise the title
            // colour of the normal state.
            if (!m_useCustomColor && !m_useDataSlotColor && m_clipColorType == QBTClipColorTypeHighlight)
                borderColor = QStringLiteral("[UIView appearanceWhenContainedIn:[self class], nil].tintColor.CGColor");
            else if (m_useDataSlotColor)
                borderColor = iosCGColorExpression(_clipStyleColor());
            else
                borderColor = ZWFormat(QStringLiteral("[%@ titleColorForState:UIControlStateNormal].CGColor"), v);
            break;
        case QBTButtonBorderColorCustom:
            borderColor = iosCGColorExpression(m_customBorderColor);
            break;
        case QBTButtonBorderColorDataSlot:
            borderColor = iosCGColorExpression(dataSlotColor(m_borderColorDataSlot));
            break;
        default:
            break;
        }
        // The border width converts points to pattern pixels with the factor from the last layout,
        // then applies the device scale: 0.4 pt × 2 px/pt × 0.5 prints 0.4. Until a layout has set
        // the factor it is 0, which prints 0.0.
        init += ZWFormat(QStringLiteral("%@.layer.borderWidth = %.1f;\n%@.layer.borderColor = %@;\n"), v,
                         m_borderWidthInPoints * m_pxPerPt * s, v, borderColor);
    }

    // 9. corners, 10. background
    if (border || m_backgroundColorStyle != QBTButtonBackgroundColorNone)
        init += ZWFormat(QStringLiteral("%@.layer.cornerRadius = %.1f;\n"), v, m_cornerRadiusInPoints * m_pxPerPt * s);
    // The background colour style only adds a layer colour here. The corner radius line above is
    // emitted whenever there is a border or a background.
    if (m_backgroundColorStyle != QBTButtonBackgroundColorNone)
        init += ZWFormat(QStringLiteral("%@.layer.backgroundColor = %@;\n"), v, iosCGColorExpression(exportBackgroundColor()));

    // 11.
    description.insert(kQBTAppExportKey_ViewInitString, init);
    // The TextAttrs property is declared only for styles that export a title, matching the code
    // that assigns and reads it.
    description.insert(QStringLiteral("additionalPrivateViewControllerProps"),
                       exportsTitle() ? ZWFormat(QStringLiteral("@property (nonatomic) NSMutableDictionary *%@TextAttrs;\n"), v)
                                      : QString(QLatin1String("")));

    // 12. insets that place title and icon inside the frame, in points
    const double p = m_computedPadding * s;
    // The inset numbers start from the computed padding at device scale. The title starts p in
    // from the left, except 2p when the icon is on the left and 0 when the icon is above.
    const bool titleAndIcon = m_buttonStyle == QBTButtonStyleTitleAndIcon;
    double titleLeft = p, titleTop = 0, imageLeft = 0, imageTop = 0;
    if (titleAndIcon && m_iconPosition == QBTButtonIconPositionLeft)
        titleLeft = 2 * p;
    else if (titleAndIcon && m_iconPosition == QBTButtonIconPositionAbove)
        titleLeft = 0;
    // These image offsets are set from the icon position whatever the style. With the default
    // right position, even a text-only button gets imageLeft = -p. Above gives p + 2 for icon-only
    // and p - 2 otherwise: with p = 4, that is 6 or 2.
    if (m_iconPosition == QBTButtonIconPositionLeft)
        imageLeft = p;
    else if (m_iconPosition == QBTButtonIconPositionRight)
        imageLeft = -p;
    else if (m_iconPosition == QBTButtonIconPositionAbove)
        imageTop = m_buttonStyle == QBTButtonStyleIcon ? p + 2 : p - 2;
    titleTop = m_computedYOff * s;
    QString titleLeftExpr, titleRightExpr, titleBottomExpr, imageLeftExpr, imageRightExpr, imageBottomExpr;
    if (titleAndIcon) {
        // The icon-to-text margin is in points and is converted like the border. For a left icon
        // it is added rounded to half units: a margin of 3.3 adds round(6.6)/2 = 3.5.
        const double margin = _iconToTextMarginInPoints() * m_pxPerPt * s;
        if (m_iconPosition == QBTButtonIconPositionLeft) {
            titleLeft += std::round(2 * margin) / 2;
        } else if (m_iconPosition == QBTButtonIconPositionRight) {
            // For a right icon, the title is moved left by the image width and the image is moved
            // to the far edge of the bounds. Together these put the title before the image at run
            // time.
            titleLeftExpr = ZWFormat(QStringLiteral("-self.%@.imageView.image.size.width"), v);
            titleRightExpr = ZWFormat(QStringLiteral("self.%@.imageView.image.size.width"), v);
            imageLeftExpr = ZWFormat(QStringLiteral("self.%@.bounds.size.width - self.%@.imageView.image.size.width"), v, v);
        } else if (m_iconPosition == QBTButtonIconPositionAbove) {
            // For an icon above, the title is pulled left and down by the image size. The image is
            // pulled right and up by the title size, less imageTop when that is not 0.
            titleLeftExpr = ZWFormat(QStringLiteral("-self.%@.imageView.image.size.width"), v);
            titleBottomExpr = ZWFormat(QStringLiteral("-self.%@.imageView.image.size.height"), v);
            imageRightExpr = QStringLiteral("-titleSize.width");
            imageBottomExpr = imageTop != 0 ? ZWFormat(QStringLiteral("titleSize.height - %.1f"), imageTop)
                                            : QStringLiteral("titleSize.height");
        }
    }
    QString insets;
    // Expressions count as set only when non-null. Unassigned QStrings are null, so an empty but
    // assigned expression would still be written.
    const bool anyImage = imageLeft != 0 || imageTop != 0 || !imageLeftExpr.isNull() || !imageRightExpr.isNull() ||
                          !imageBottomExpr.isNull();
    // The whole inset block is emitted only when some title or image inset differs from zero.
    if (titleLeft != 0 || titleTop != 0 || anyImage || !titleLeftExpr.isNull() || !titleRightExpr.isNull() ||
        !titleBottomExpr.isNull()) {
        // Expression assignments are written before the numeric additions, so the two combine. For
        // a right icon, insets.left is set to minus the image width and then gets += p.
        const auto assignments = [&](const QString& left, const QString& right, const QString& bottom, double leftAdd,
                                     double topAdd) {
            if (!left.isNull())
                insets += ZWFormat(QStringLiteral("    insets.left = %@;\n"), left);
            if (!right.isNull())
                insets += ZWFormat(QStringLiteral("    insets.right = %@;\n"), right);
            if (!bottom.isNull())
                insets += ZWFormat(QStringLiteral("    insets.bottom = %@;\n"), bottom);
            if (leftAdd != 0)
                insets += ZWFormat(QStringLiteral("    insets.left += %.1f;\n"), leftAdd);
            if (topAdd != 0)
                insets += ZWFormat(QStringLiteral("    insets.top += %.1f;\n"), topAdd);
        };
        // The braces scope the insets local so several buttons' layout code can share one method.
        insets = QStringLiteral("{   // align button contents within frame using insets\n    UIEdgeInsets insets = UIEdgeInsetsZero;\n");
        assignments(titleLeftExpr, titleRightExpr, titleBottomExpr, titleLeft, titleTop);
        insets += ZWFormat(QStringLiteral("    self.%@.titleEdgeInsets = insets;\n"), v);
        // The image insets start again from zero, so none of the title's values carry into them.
        if (anyImage) {
            // The title's size only where an expression reads it (an unused local is a warning).
            if (!imageRightExpr.isNull() || !imageBottomExpr.isNull())
                insets += ZWFormat(QStringLiteral("    CGSize titleSize = [self.%@.titleLabel.text sizeWithAttributes:@{NSFontAttributeName:self.%@.titleLabel.font}];\n"),
                                   v, v);
            insets += QStringLiteral("    insets = UIEdgeInsetsZero;\n");
            assignments(imageLeftExpr, imageRightExpr, imageBottomExpr, imageLeft, imageTop);
            insets += ZWFormat(QStringLiteral("    self.%@.imageEdgeInsets = insets;\n"), v);
        }
        insets += QStringLiteral("}\n");
    }
    // When there is no inset block, an empty text is stored instead of a null one.
    description.insert(QStringLiteral("additionalLayoutUpdateCode"), insets.isNull() ? QString(QLatin1String("")) : insets);
    return description;
}

bool QBTButtonClip::writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers,
                                                       QBTAppExporter* exporter, const QString& varName)
{
    // The result is false only without interactions or an exporter. Otherwise it is true even when
    // no method was written.
    if (enabledInteractions() == 0 || !exporter)
        return false;
    // The clip's unique code name prefixes the selectors, as in <name>TapAction: and
    // <name>LongPressAction:.
    const QString name = QBTUniqueCodeNameForClip(*this, *exporter);
    QString methodsText, initText;
    if (enabledInteractions() & QBTTouchInteractionTap) {
        const QString methodName = ZWFormat(QStringLiteral("%@TapAction:"), name);
        const QString method = writeIOSActionMethodForInteractEvents(interactEventsForTouchInteraction(QBTTouchInteractionTap),
                                                                     methodName, exporter, varName);
        // The tap target is added only when a method text came back non-null.
        if (!method.isNull()) {
            methodsText += method + QStringLiteral("\n");
            initText += ZWFormat(QStringLiteral("[%@ addTarget:self action:@selector(%@) forControlEvents:UIControlEventTouchUpInside];\n"),
                                 varName, methodName);
        }
    }
    if (enabledInteractions() & QBTTouchInteractionLongPress) {
        const QString methodName = ZWFormat(QStringLiteral("%@LongPressAction:"), name);
        // A long press that does nothing gets no method and no recogniser.
        const QBTInteractEventSequencePtr sequence = interactEventsForTouchInteraction(QBTTouchInteractionLongPress);
        // The long-press method and recogniser are skipped both for a missing sequence and for an
        // empty result.
        const QString method = sequence && !sequence->interactEvents().isEmpty()
                                   ? writeIOSActionMethodForInteractEvents(sequence, methodName, exporter, varName)
                                   : QString();
        if (!method.isEmpty()) {
            methodsText += method + QStringLiteral("\n");
            initText += ZWFormat(QStringLiteral("{\n    UILongPressGestureRecognizer *gestureRecognizer = [[UILongPressGestureRecognizer alloc] "
                                                "initWithTarget:self action:@selector(%@)];\n"
                                                "    [%@ addGestureRecognizer:gestureRecognizer];\n}\n"),
                                 methodName, varName);
        }
    }
    // Both outputs are optional. When given, they are replaced, and they may be replaced by empty
    // texts.
    if (methods)
        *methods = methodsText;
    if (actionInitializers)
        *actionInitializers = initText;
    return true;
}

std::optional<QString> QBTButtonClip::dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*,
                                                                                       const QString& varName)
{
    // Data collection reads the plain string of the attributed title. Styles without a title give
    // no expression.
    if (!exportsTitle())
        return std::nullopt;
    return ZWFormat(QStringLiteral("[%@ attributedTitleForState:UIControlStateNormal].string"), varName);
}

std::optional<QString> QBTButtonClip::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*, const QString& clipVarName,
                                                                          const QString& sourceVarName)
{
    // Only styles with a title or the icon style get colour update code. Title-and-icon gets both
    // the title and the tint parts.
    if (!exportsTitle() && m_buttonStyle != QBTButtonStyleIcon)
        return std::nullopt;
    const QString& c = clipVarName;
    QString code;
    if (exportsTitle()) {
        // The colour is stored into the kept attributes, and the title is rebuilt from the current
        // string with them. The text is kept and only its colour changes.
        code += ZWFormat(QStringLiteral("[self.%@TextAttrs setObject:%@ forKey:NSForegroundColorAttributeName];\n"
                                        "[self.%@ setAttributedTitle:[[NSAttributedString alloc] initWithString:"
                                        "[self.%@ attributedTitleForState:UIControlStateNormal].string attributes:self.%@TextAttrs] "
                                        "forState:UIControlStateNormal];\n"),
                         c, sourceVarName, c, c, c);
    }
    if (exportsIcon())
        code += ZWFormat(QStringLiteral("self.%@.tintColor = %@;\n"), c, sourceVarName);
    // Only a content-coloured border follows the new colour. Custom and data slot borders are left
    // alone.
    if (_hasBorder() && m_borderColorStyle == QBTButtonBorderColorContent)
        code += ZWFormat(QStringLiteral("self.%@.layer.borderColor = %@.CGColor;\n"), c, sourceVarName);
    return code;
}

QString QBTButtonClip::iosDataSlotColorBranch(QBTAppExporter& exporter, const ZWObjectPtr& slot,
                                              const QString& clipVarName, const QString& what, const QString& property,
                                              QStringList* used) const
{
    const QString slotName = dataSlotName(slot);
    // An unknown slot is logged and yields a null text. That contributes nothing to the update
    // code and is not recorded as used.
    const QString var = exporter._varNameForDataSlotNamed(slotName);
    if (var.isNull()) {
        ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, name());
        return QString();
    }
    const QString assign = ZWFormat(QStringLiteral("self.%@.layer.%@ = color.CGColor;\n"), clipVarName, property);
    const QString conversion =
        QBTColorUtils::writeIOSColorConversionCodeFromStringValue(exporter._writeDataAccessForDataSlotNamed(slotName), assign);
    if (used)
        used->append(slotName);
    // The generated branch runs when the update's name equals the slot's variable name. It
    // converts the slot's string value to a colour and assigns it to the given layer property.
    return ZWFormat(QStringLiteral("if ([name isEqualToString:@\"%@\"]) {  // %@ color update for element '%@'\n%@}\n"), var,
                    what, QBTCommentSafeString(name()), VivuIndentedString(conversion, 4));
}

std::optional<QString> QBTButtonClip::writeIOSDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                             const QString& clipVarName,
                                                                             QStringList* usedDataSlotNames)
{
    QString code;
    // Without an exporter, or with neither colour style set to a data slot, the result is an empty
    // text rather than no value.
    if (!exporter)
        return code;
    if (m_borderColorStyle == QBTButtonBorderColorDataSlot)
        code += iosDataSlotColorBranch(*exporter, m_borderColorDataSlot, clipVarName, QStringLiteral("border"),
                                       QStringLiteral("borderColor"), usedDataSlotNames);
    if (m_backgroundColorStyle == QBTButtonBackgroundColorDataSlot)
        code += iosDataSlotColorBranch(*exporter, m_backgroundColorDataSlot, clipVarName, QStringLiteral("background"),
                                       QStringLiteral("backgroundColor"), usedDataSlotNames);
    return code;
}

std::optional<QString> QBTButtonClip::writeIOSTextUpdateCodeWithExporter(QBTAppExporter*, const QString& clipVarName,
                                                                         const QString& sourceVarName)
{
    if (!exportsTitle())
        return std::nullopt;
    // The new text is applied with the attributes dictionary saved at creation, so font, colour
    // and shadow survive.
    return ZWFormat(QStringLiteral("[%@ setAttributedTitle:[[NSAttributedString alloc] initWithString:%@ attributes:%@TextAttrs] "
                                   "forState:UIControlStateNormal];\n"),
                    clipVarName, sourceVarName, clipVarName);
}

std::optional<QString> QBTButtonClip::writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter*,
                                                                                      const QString& clipVarName,
                                                                                      const QString& valueVarName,
                                                                                      const QString& typeVarName,
                                                                                      const QString&)
{
    if (!exportsTitle())
        return std::nullopt;
    // Only values of type "text" change the title. A nil value becomes an empty string, and the
    // element is added to the set of elements the data sheet updated.
    QString code = ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n"), typeVarName);
    code += ZWFormat(QStringLiteral("    [%@ setAttributedTitle:[[NSAttributedString alloc] initWithString:(%@) ? %@ : @\"\" "
                                    "attributes:%@TextAttrs] forState:UIControlStateNormal];\n"),
                     clipVarName, valueVarName, valueVarName, clipVarName);
    code += ZWFormat(QStringLiteral("    [self.dataSheetUpdatedElems addObject:%@];\n}\n"), clipVarName);
    return code;
}

// --- watch

std::optional<QVariantMap> QBTButtonClip::exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString&)
{
    QVariantMap description;
    description.insert(QStringLiteral("storyboardElementType"), QStringLiteral("button"));
    description.insert(kQBTAppExportKey_ViewClassName, QStringLiteral("WKInterfaceButton"));
    const std::shared_ptr<VivuTextNode> node = textNode();
    // A cached text is preferred whenever it is non-null, even when it is empty. Otherwise the
    // title node's text is used. The attribute string always aligns left.
    const QString title = !m_cachedText.isNull() ? m_cachedText : node ? node->text() : QString();
    const QString attributes = ZWFormat(QStringLiteral(" alignment=\"left\" title=\"%@\""),
                                        QBTAppExporter::escapeStringForPlainXML(title));
    // The watch size is the layout frame in points, not scaled by the exporter.
    description.insert(QStringLiteral("sizeInPt"), layoutFrame().size());
    if (enabledInteractions() & QBTTouchInteractionTap) {
        // Without an exporter the action name falls back to the sanitised element name instead of
        // the unique code name.
        const QString codeName = exporter ? QBTUniqueCodeNameForClip(*this, *exporter)
                                          : QBTAppExporter::sanitizeNameForSourceCode(name());
        description.insert(QStringLiteral("interfaceControllerActionName"), ZWFormat(QStringLiteral("tapAction_%@"), codeName));
        // The tap's event sequence is passed as a variant for the interface controller's action
        // method.
        description.insert(QStringLiteral("interfaceControllerActionEventSequence"),
                           ZWVariant(interactEventsForTouchInteraction(QBTTouchInteractionTap)));
    }
    description.insert(QStringLiteral("storyboardElementAttributesString"), attributes);
    return description;
}
