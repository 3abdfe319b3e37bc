// The button's iOS and watch export: a UIButton in the screen's view controller, its touch methods and
// update statements, and a WKInterfaceButton in a watch storyboard.
#include "QBTButtonClipExport.h"

#include "QBTAppExporter.h"
#include "QBTButtonClip.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorConversionCode.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractionCodeNames.h"
#include "QBTSubimageLayer.h"
#include "QBTTextClipBase.h"
#include "QBTTextClipBaseExport.h"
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
    // Appends .CGColor to the UIColor expression from QBTIOSColorExpression, because the layer's
    // borderColor and backgroundColor take a CGColorRef rather than a UIColor.
    return QBTIOSColorExpression(color) + QStringLiteral(".CGColor");
}

// The name of a data slot node, or a null text for none.
QString dataSlotName(const ZWObjectPtr& slot)
{
    // dynamic_cast yields null both for an empty pointer and for an object that is not a TBNNode,
    // and either case gives a null QString.
    const auto* node = dynamic_cast<const TBNNode*>(slot.get());
    return node ? node->name() : QString();
}

} // namespace

// --- iOS

void QBTButtonClipExport::preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat&, const QString&,
                                                             QBTAppExporter* exporter, std::set<QString>* imports)
{
    // Gathers the classes that tap and long-press actions target, so that the view controller's
    // imports can name them. An interaction that is not enabled contributes nothing, even if it
    // holds events.
    std::set<QString> classNames;
    for (const qint64 kind : {qint64(QBTTouchInteractionTap), qint64(QBTTouchInteractionLongPress)}) {
        if (!(m_clip.enabledInteractions() & quint64(kind)))
            continue;
        // An enabled interaction with no event sequence is skipped.
        if (const QBTInteractEventSequencePtr sequence = m_clip.interactEventsForTouchInteraction(kind)) {
            for (const QBTInteractEventDescriptorPtr& event : sequence->interactEvents())
                classNames.merge(collectIOSClassNamesTargetedByInteractEvent(event, exporter));
        }
    }
    // With no import set the collected names are dropped. merge moves names into imports and
    // leaves any name already there untouched.
    if (imports)
        imports->merge(classNames);
}

// Builds the view description for a UIButton: its class and initializer, one block of Objective-C
// setup statements, an optional private property holding the title attributes, and layout code
// that sets edge insets. Each step appends to init in turn, so later statements can read values
// set earlier, such as the border colour reading the tintColor assigned in step 6.
std::optional<QVariantMap> QBTButtonClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                                        const QString& varName,
                                                                                        ZWError*)
{
    QVariantMap description;
    // Without an exporter the description comes back empty rather than as an error.
    if (!exporter)
        return description;
    QBTAppExporter& e = *exporter;
    const QString& v = varName;
    // s converts the fragment's pixel measures into device units. Every size, offset, radius and
    // font size below is multiplied by it, and step 7 reads it to pick the 1x or 2x image variant.
    const double s = e.fragmentPatchPixelsToDeviceUnitsScale();
    const bool systemFont = m_clip.renderUsingSystemFont();
    QString init;

    // 1. the title's font goes into the app unless it is the system's
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    const ZWFontPtr font = node ? node->storedFont() : nullptr;
    if (!systemFont && font)
        e.registerFontNamed(font->fontName(), &m_clip);

    // 2. a tint of its own, unless the button follows the app's highlight colour
    QString tint;
    // An empty tint means the button keeps the system tint, and both the foreground attribute and
    // the tintColor line are then left out. A custom or data-slot colour, or any colour type other
    // than highlight, gives an explicit colour.
    if (m_clip.useCustomColor() || m_clip.useDataSlotColor() || m_clip.clipColorType() != QBTClipColorTypeHighlight)
        tint = QBTIOSColorExpression(m_clip._clipStyleColor());

    // 3.
    description.insert(kQBTAppExportKey_ViewClassName, QStringLiteral("UIButton"));
    description.insert(QStringLiteral("customViewInitializer"), QStringLiteral("[UIButton buttonWithType:UIButtonTypeSystem]"));
    // The title is escaped before it goes into a source literal. With no text node it is the
    // escaped form of an empty text.
    const QString titleLiteral = QBTAppExporter::escapeStringForSourceCode(node ? node->text() : QString());

    // 4. the title's shadow
    const std::optional<QBTShadowDescription> shadow = m_clip._shadow();
    if (shadow) {
        // Offsets and blur are scaled by s and printed with one decimal, e.g. a 1.5 px offset at s
        // = 2 becomes CGSizeMake(3.0, 3.0). The view's name is appended to the variable so that
        // several buttons in one method do not collide.
        init += VivuCodeFormat(QStringLiteral("NSShadow *shadow_%@ = [[NSShadow alloc] init];\n"
                                        "shadow_%@.shadowOffset = CGSizeMake(%.1f, %.1f);\n"
                                        "shadow_%@.shadowBlurRadius = %.1f;\n"
                                        "shadow_%@.shadowColor = %@;\n"),
                         v, v, shadow->offset.width() * s, shadow->offset.height() * s, v, shadow->blurRadius * s, v,
                         QBTIOSColorExpression(shadow->color));
    }

    // 5. the attributed title
    if (exportsTitle()) {
        // The attribute dictionary is kept in a local and also in the controller property
        // <v>TextAttrs, because the colour, text and data-sheet update code later rebuild the
        // title from that property. Line spacing is rounded to whole units, e.g. 2.6 at s = 2
        // gives 5.
        init += ZWFormat(QStringLiteral("NSMutableParagraphStyle *pstyle_%@ = [[NSMutableParagraphStyle alloc] init];\n"
                                        "pstyle_%@.lineSpacing = %@;\npstyle_%@.alignment = %@;\n"
                                        "NSMutableDictionary *%@TextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{\n"
                                        "    NSParagraphStyleAttributeName: pstyle_%@,\n"),
                         v, v, VivuStringFromKMFloat(std::round(m_clip._computedLineSpacing() * s)), v,
                         QBTIOSAlignmentName(node ? node->textAlignment() : 0), v, v);
        // Optional entries join the dictionary literal opened above, which the statement after the
        // title lookup closes.
        if (!tint.isEmpty())
            init += ZWFormat(QStringLiteral("    NSForegroundColorAttributeName: %@,\n"), tint);
        if (shadow)
            init += ZWFormat(QStringLiteral("    NSShadowAttributeName: shadow_%@,\n"), v);
        // The exporter receives both the localization key and the escaped literal, and returns the
        // expression used as the title string.
        const QString title = e.localizedStringExpressionForKey(m_clip.localizationKey(), titleLiteral);
        init += ZWFormat(QStringLiteral("}];\nself.%@TextAttrs = %@TextAttrs;\n"
                                        "[%@ setAttributedTitle:[[NSAttributedString alloc] initWithString:%@ attributes:%@TextAttrs] "
                                        "forState:UIControlStateNormal];\n"),
                         v, v, v, title, v);
    }

    // 6. font and alignment
    if (m_clip.buttonStyle() != QBTButtonStyleHotSpot) {
        // Without a stored font the size falls back to 12 points.
        const double points = font ? font->pointSize() : 12.0;
        QString fontExpression;
        if (systemFont || !font) {
            // The system font keeps the stored font's traits, or none, with its size scaled by
            // 0.994 and s. A custom font is scaled by 0.95 and s instead, e.g. 12 pt at s = 2
            // gives 23.856 or 22.8.
            fontExpression = QBTIOSSystemFontExpression(font ? font->traitMask() : 0, points * 0.994 * s);
        } else {
            fontExpression = QBTIOSCustomFontExpression(*font, points * 0.95 * s, exporter);
        }
        init += ZWFormat(QStringLiteral("%@.titleLabel.font = %@;\n"), v, fontExpression);
        if (!tint.isEmpty())
            init += ZWFormat(QStringLiteral("%@.tintColor = %@;\n"), v, tint);

        // Starts left-aligned. Title-and-icon moves to centre only with the icon above, and
        // icon-only follows the icon's side. Any other style maps text alignment 1 to right, 2 to
        // centre and everything else to left.
        QString alignment = QStringLiteral("UIControlContentHorizontalAlignmentLeft");
        const QString right = QStringLiteral("UIControlContentHorizontalAlignmentRight");
        const QString centre = QStringLiteral("UIControlContentHorizontalAlignmentCenter");
        if (m_clip.buttonStyle() == QBTButtonStyleTitleAndIcon) {
            if (m_clip.iconPosition() == QBTButtonIconPositionAbove)
                alignment = centre;
        } else if (m_clip.buttonStyle() == QBTButtonStyleIcon) {
            if (m_clip.iconPosition() == QBTButtonIconPositionRight)
                alignment = right;
            else if (m_clip.iconPosition() == QBTButtonIconPositionAbove)
                alignment = centre;
        } else {
            const qint64 textAlignment = node ? node->textAlignment() : 0;
            if (textAlignment == 1)
                alignment = right;
            else if (textAlignment == 2)
                alignment = centre;
        }
        // numberOfLines = 0 with word wrapping lets the title label wrap over as many lines as the
        // frame allows.
        init += ZWFormat(QStringLiteral("%@.titleLabel.numberOfLines = 0;\n%@.titleLabel.lineBreakMode = NSLineBreakByWordWrapping;\n"
                                        "%@.contentHorizontalAlignment = %@;\n"),
                         v, v, v, alignment);
    }

    // 7. the icon as an image asset of the app
    if (exportsIcon()) {
        // The icon's pixel buffer is written to a temporary file first. An empty path means
        // nothing was written, and no image lines are emitted.
        const QString path = writeIconToTemporaryFile(e, QBT_EXPORT_METHOD_NAME, m_clip.createTabIconPixelBuffer());
        if (!path.isEmpty()) {
            // The asset name carries the clip's tag, e.g. tag 7 gives ButtonIcon7.
            const QString assetName = ZWFormat(QStringLiteral("ButtonIcon%ld"), m_clip.tag());
            // A scale of exactly 1.0 files the image as 1x, and any other scale files it as @2x.
            const QString variant = s == 1.0 ? QStringLiteral("png_universal") : QStringLiteral("png_universal@2x");
            e.writeImageAsset({{variant, path}}, assetName, &m_clip);
            // Only title-and-icon buttons pin the image to the icon's side; other styles fill with
            // aspect.
            QString mode = QStringLiteral("UIViewContentModeScaleAspectFill");
            if (m_clip.buttonStyle() == QBTButtonStyleTitleAndIcon) {
                mode = m_clip.iconPosition() == QBTButtonIconPositionRight   ? QStringLiteral("UIViewContentModeRight")
                       : m_clip.iconPosition() == QBTButtonIconPositionAbove ? QStringLiteral("UIViewContentModeTop")
                                                                      : QStringLiteral("UIViewContentModeLeft");
            }
            init += ZWFormat(QStringLiteral("[%@ setImage:[UIImage imageNamed:@\"%@\"] forState:UIControlStateNormal];\n"
                                            "[[%@ imageView] setContentMode:%@];\n"),
                             v, assetName, v, mode);
        }
    }

    // 8. border
    const bool border = m_clip._hasBorder();
    if (border) {
        // Defaults to the button's own tintColor, which also remains in use for border styles not
        // matched below.
        QString borderColor = ZWFormat(QStringLiteral("%@.tintColor.CGColor"), v);
        switch (m_clip.borderColorStyle()) {
        case QBTButtonBorderColorContent:
            // For a content colour, a button following the app highlight reads the appearance tint
            // for this controller class, and a data-slot colour is written out explicitly.
            // Otherwise the colour comes from the title colour for the normal state.
            if (!m_clip.useCustomColor() && !m_clip.useDataSlotColor()
                && m_clip.clipColorType() == QBTClipColorTypeHighlight)
                borderColor = QStringLiteral("[UIView appearanceWhenContainedIn:[self class], nil].tintColor.CGColor");
            else if (m_clip.useDataSlotColor())
                borderColor = iosCGColorExpression(m_clip._clipStyleColor());
            else
                borderColor = ZWFormat(QStringLiteral("[%@ titleColorForState:UIControlStateNormal].CGColor"), v);
            break;
        case QBTButtonBorderColorCustom:
            borderColor = iosCGColorExpression(m_clip.customBorderColor());
            break;
        case QBTButtonBorderColorDataSlot:
            borderColor = iosCGColorExpression(m_clip.dataSlotColor(m_clip.borderColorDataSlot()));
            break;
        default:
            break;
        }
        // Border width is points times pixels per point times s, e.g. 1 pt at 2 px/pt and s = 0.5
        // gives 1.0.
        init += VivuCodeFormat(QStringLiteral("%@.layer.borderWidth = %.1f;\n%@.layer.borderColor = %@;\n"), v,
                         m_clip.borderWidthInPoints() * m_clip._pxPerPt() * s, v, borderColor);
    }

    // 9. corners, 10. background
    if (border || m_clip.backgroundColorStyle() != QBTButtonBackgroundColorNone)
        init += VivuCodeFormat(QStringLiteral("%@.layer.cornerRadius = %.1f;\n"), v,
                         m_clip.cornerRadiusInPoints() * m_clip._pxPerPt() * s);
    // The background colour is converted to a CGColor. The corner radius before it is written
    // whenever a border or a background is present.
    if (m_clip.backgroundColorStyle() != QBTButtonBackgroundColorNone)
        init += ZWFormat(QStringLiteral("%@.layer.backgroundColor = %@;\n"), v, iosCGColorExpression(exportBackgroundColor()));

    // 11.
    description.insert(kQBTAppExportKey_ViewInitString, init);
    // The TextAttrs property is declared only when there is a title, matching the assignment in
    // step 5. Otherwise an empty text is stored, so the key is always present.
    description.insert(QStringLiteral("additionalPrivateViewControllerProps"),
                       exportsTitle() ? ZWFormat(QStringLiteral("@property (nonatomic) NSMutableDictionary *%@TextAttrs;\n"), v)
                                      : QString(QLatin1String("")));

    // 12. insets that place title and icon inside the frame, in points
    const double p = m_clip._computedPadding() * s;
    // With a left icon, title-and-icon doubles the title's left padding; with the icon above it
    // drops it. All other cases keep p.
    const bool titleAndIcon = m_clip.buttonStyle() == QBTButtonStyleTitleAndIcon;
    double titleLeft = p, titleTop = 0, imageLeft = 0, imageTop = 0;
    if (titleAndIcon && m_clip.iconPosition() == QBTButtonIconPositionLeft)
        titleLeft = 2 * p;
    else if (titleAndIcon && m_clip.iconPosition() == QBTButtonIconPositionAbove)
        titleLeft = 0;
    // The image moves by p towards its side, or down when the icon is above: p + 2 for icon-only
    // and p - 2 otherwise, e.g. p = 6 gives 8 or 4.
    if (m_clip.iconPosition() == QBTButtonIconPositionLeft)
        imageLeft = p;
    else if (m_clip.iconPosition() == QBTButtonIconPositionRight)
        imageLeft = -p;
    else if (m_clip.iconPosition() == QBTButtonIconPositionAbove)
        imageTop = m_clip.buttonStyle() == QBTButtonStyleIcon ? p + 2 : p - 2;
    // The vertical title offset is scaled and applied for every style, not only with an icon.
    titleTop = m_clip._computedYOff() * s;
    QString titleLeftExpr, titleRightExpr, titleBottomExpr, imageLeftExpr, imageRightExpr, imageBottomExpr;
    if (titleAndIcon) {
        // The icon-to-text margin is rounded to half units before it widens the left title inset,
        // e.g. a margin of 3.3 gives round(6.6) / 2 = 3.5.
        const double margin = m_clip._iconToTextMarginInPoints() * m_clip._pxPerPt() * s;
        if (m_clip.iconPosition() == QBTButtonIconPositionLeft) {
            titleLeft += std::round(2 * margin) / 2;
        } else if (m_clip.iconPosition() == QBTButtonIconPositionRight) {
            // With the icon on the right, title and image swap sides. This uses expressions the
            // app evaluates at layout time from the image's actual width, so these insets cannot
            // be constants.
            titleLeftExpr = ZWFormat(QStringLiteral("-self.%@.imageView.image.size.width"), v);
            titleRightExpr = ZWFormat(QStringLiteral("self.%@.imageView.image.size.width"), v);
            imageLeftExpr = ZWFormat(QStringLiteral("self.%@.bounds.size.width - self.%@.imageView.image.size.width"), v, v);
        } else if (m_clip.iconPosition() == QBTButtonIconPositionAbove) {
            // For an icon above, the title shifts by the image's width and height, and the image
            // shifts by the measured title size. A nonzero imageTop is subtracted in the bottom
            // inset, e.g. 4 gives titleSize.height - 4.0.
            titleLeftExpr = ZWFormat(QStringLiteral("-self.%@.imageView.image.size.width"), v);
            titleBottomExpr = ZWFormat(QStringLiteral("-self.%@.imageView.image.size.height"), v);
            imageRightExpr = QStringLiteral("-titleSize.width");
            imageBottomExpr = imageTop != 0 ? VivuCodeFormat(QStringLiteral("titleSize.height - %.1f"), imageTop)
                                            : QStringLiteral("titleSize.height");
        }
    }
    QString insets;
    // Only an expression set above is non-null, so isNull rather than isEmpty decides whether an
    // inset line is written.
    const bool anyImage = imageLeft != 0 || imageTop != 0 || !imageLeftExpr.isNull() || !imageRightExpr.isNull() ||
                          !imageBottomExpr.isNull();
    // No block is written when every inset is zero and no expression applies, which leaves insets
    // null.
    if (titleLeft != 0 || titleTop != 0 || anyImage || !titleLeftExpr.isNull() || !titleRightExpr.isNull() ||
        !titleBottomExpr.isNull()) {
        // Writes the assignments for one UIEdgeInsets, expressions first and numeric additions
        // after. A left addition therefore adds to a left expression instead of being overwritten.
        const auto assignments = [&](const QString& left, const QString& right, const QString& bottom, double leftAdd,
                                     double topAdd) {
            if (!left.isNull())
                insets += ZWFormat(QStringLiteral("    insets.left = %@;\n"), left);
            if (!right.isNull())
                insets += ZWFormat(QStringLiteral("    insets.right = %@;\n"), right);
            if (!bottom.isNull())
                insets += ZWFormat(QStringLiteral("    insets.bottom = %@;\n"), bottom);
            if (leftAdd != 0)
                insets += VivuCodeFormat(QStringLiteral("    insets.left += %.1f;\n"), leftAdd);
            if (topAdd != 0)
                insets += VivuCodeFormat(QStringLiteral("    insets.top += %.1f;\n"), topAdd);
        };
        // This assignment starts the block. The lambda appends to the same insets by reference, so
        // it may only be called after this line.
        insets = QStringLiteral("{   // align button contents within frame using insets\n    UIEdgeInsets insets = UIEdgeInsetsZero;\n");
        assignments(titleLeftExpr, titleRightExpr, titleBottomExpr, titleLeft, titleTop);
        insets += ZWFormat(QStringLiteral("    self.%@.titleEdgeInsets = insets;\n"), v);
        if (anyImage) {
            // The title's size only where an expression reads it (an unused local is a warning).
            if (!imageRightExpr.isNull() || !imageBottomExpr.isNull())
                insets += ZWFormat(QStringLiteral("    CGSize titleSize = [self.%@.titleLabel.text sizeWithAttributes:@{NSFontAttributeName:self.%@.titleLabel.font}];\n"),
                                   v, v);
            // The local insets is reset before the image values, since the title's values are
            // still in it.
            insets += QStringLiteral("    insets = UIEdgeInsetsZero;\n");
            assignments(imageLeftExpr, imageRightExpr, imageBottomExpr, imageLeft, imageTop);
            insets += ZWFormat(QStringLiteral("    self.%@.imageEdgeInsets = insets;\n"), v);
        }
        insets += QStringLiteral("}\n");
    }
    // A null insets becomes an empty text, so the layout key is always present.
    description.insert(QStringLiteral("additionalLayoutUpdateCode"), insets.isNull() ? QString(QLatin1String("")) : insets);
    return description;
}

// Returns false with no output when no interaction is enabled or there is no exporter. Otherwise
// it returns true, even if no method was produced, and writes only through non-null output
// pointers.
bool QBTButtonClipExport::writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers,
                                                             QBTAppExporter* exporter, const QString& varName)
{
    if (m_clip.enabledInteractions() == 0 || !exporter)
        return false;
    // Method names start with the clip's unique code name and end in a colon, which makes each
    // selector take one argument.
    const QString name = QBTUniqueCodeNameForClip(m_clip, *exporter);
    QString methodsText, initText;
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        const QString methodName = ZWFormat(QStringLiteral("%@TapAction:"), name);
        const QString method = writeIOSActionMethodForInteractEvents(
            m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap), methodName, exporter, varName);
        // A tap gets a method and a TouchUpInside target only when the writer returns a non-null
        // text.
        if (!method.isNull()) {
            methodsText += method + QStringLiteral("\n");
            initText += ZWFormat(QStringLiteral("[%@ addTarget:self action:@selector(%@) forControlEvents:UIControlEventTouchUpInside];\n"),
                                 varName, methodName);
        }
    }
    if (m_clip.enabledInteractions() & QBTTouchInteractionLongPress) {
        const QString methodName = ZWFormat(QStringLiteral("%@LongPressAction:"), name);
        // A long press that does nothing gets no method and no recogniser.
        const QBTInteractEventSequencePtr sequence =
            m_clip.interactEventsForTouchInteraction(QBTTouchInteractionLongPress);
        // The long-press result must be non-empty rather than merely non-null, unlike the tap
        // branch.
        const QString method = sequence && !sequence->interactEvents().isEmpty()
                                   ? writeIOSActionMethodForInteractEvents(sequence, methodName, exporter, varName)
                                   : QString();
        if (!method.isEmpty()) {
            methodsText += method + QStringLiteral("\n");
            // The recogniser sits in its own brace block, so the local name gestureRecognizer can
            // repeat for each button in the same method.
            initText += ZWFormat(QStringLiteral("{\n    UILongPressGestureRecognizer *gestureRecognizer = [[UILongPressGestureRecognizer alloc] "
                                                "initWithTarget:self action:@selector(%@)];\n"
                                                "    [%@ addGestureRecognizer:gestureRecognizer];\n}\n"),
                                 methodName, varName);
        }
    }
    if (methods)
        *methods = methodsText;
    if (actionInitializers)
        *actionInitializers = initText;
    return true;
}

std::optional<QString> QBTButtonClipExport::dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*,
                                                                                              const QString& varName)
{
    // Only a button with a title has text to collect, read as the plain string of the normal-state
    // attributed title.
    if (!exportsTitle())
        return std::nullopt;
    return ZWFormat(QStringLiteral("[%@ attributedTitleForState:UIControlStateNormal].string"), varName);
}

std::optional<QString> QBTButtonClipExport::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*,
                                                                                const QString& clipVarName,
                                                                                const QString& sourceVarName)
{
    // No colour code is written for a button that has neither a title nor the icon-only style. A
    // title is rebuilt with the new foreground colour in the stored attributes, keeping its
    // current string.
    if (!exportsTitle() && m_clip.buttonStyle() != QBTButtonStyleIcon)
        return std::nullopt;
    const QString& c = clipVarName;
    QString code;
    if (exportsTitle()) {
        code += ZWFormat(QStringLiteral("[self.%@TextAttrs setObject:%@ forKey:NSForegroundColorAttributeName];\n"
                                        "[self.%@ setAttributedTitle:[[NSAttributedString alloc] initWithString:"
                                        "[self.%@ attributedTitleForState:UIControlStateNormal].string attributes:self.%@TextAttrs] "
                                        "forState:UIControlStateNormal];\n"),
                         c, sourceVarName, c, c, c);
    }
    // An icon follows the colour through tintColor, and so does a content-coloured border; other
    // border styles keep their colour.
    if (exportsIcon())
        code += ZWFormat(QStringLiteral("self.%@.tintColor = %@;\n"), c, sourceVarName);
    if (m_clip._hasBorder() && m_clip.borderColorStyle() == QBTButtonBorderColorContent)
        code += ZWFormat(QStringLiteral("self.%@.layer.borderColor = %@.CGColor;\n"), c, sourceVarName);
    return code;
}

QString QBTButtonClipExport::iosDataSlotColorBranch(QBTAppExporter& exporter, const ZWObjectPtr& slot,
                                                    const QString& clipVarName, const QString& what,
                                                    const QString& property, QStringList* used) const
{
    // An unknown slot is logged and yields a null text, which adds nothing when the caller appends
    // it.
    const QString slotName = dataSlotName(slot);
    const QString var = exporter._varNameForDataSlotNamed(slotName);
    if (var.isNull()) {
        ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, m_clip.name());
        return QString();
    }
    // The assignment reads a local named color, which the conversion code is to supply from the
    // slot's string value.
    const QString assign = ZWFormat(QStringLiteral("self.%@.layer.%@ = color.CGColor;\n"), clipVarName, property);
    const QString conversion = QBTColorConversionCode::writeIOSColorConversionCodeFromStringValue(
        exporter._writeDataAccessForDataSlotNamed(slotName), assign);
    // A slot is recorded as used only after its variable was found.
    if (used)
        used->append(slotName);
    // The branch compares the surrounding generated method's name variable with the slot's
    // variable. The element's name is passed through QBTCommentSafeString before it goes into a
    // source comment.
    return ZWFormat(QStringLiteral("if ([name isEqualToString:@\"%@\"]) {  // %@ color update for element '%@'\n%@}\n"), var,
                    what, QBTCommentSafeString(m_clip.name()), VivuIndentedString(conversion, 4));
}

std::optional<QString> QBTButtonClipExport::writeIOSDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                                   const QString& clipVarName,
                                                                                   QStringList* usedDataSlotNames)
{
    // Without an exporter the result is an empty text rather than nullopt. The border and
    // background branches are independent, and each is added only for its data-slot style.
    QString code;
    if (!exporter)
        return code;
    if (m_clip.borderColorStyle() == QBTButtonBorderColorDataSlot)
        code += iosDataSlotColorBranch(*exporter, m_clip.borderColorDataSlot(), clipVarName, QStringLiteral("border"),
                                       QStringLiteral("borderColor"), usedDataSlotNames);
    if (m_clip.backgroundColorStyle() == QBTButtonBackgroundColorDataSlot)
        code +=
            iosDataSlotColorBranch(*exporter, m_clip.backgroundColorDataSlot(), clipVarName,
                                   QStringLiteral("background"), QStringLiteral("backgroundColor"), usedDataSlotNames);
    return code;
}

std::optional<QString> QBTButtonClipExport::writeIOSTextUpdateCodeWithExporter(QBTAppExporter*,
                                                                               const QString& clipVarName,
                                                                               const QString& sourceVarName)
{
    // The new string is wrapped in the stored TextAttrs, so the colour, shadow and paragraph style
    // set earlier are kept.
    if (!exportsTitle())
        return std::nullopt;
    return ZWFormat(QStringLiteral("[%@ setAttributedTitle:[[NSAttributedString alloc] initWithString:%@ attributes:%@TextAttrs] "
                                   "forState:UIControlStateNormal];\n"),
                    clipVarName, sourceVarName, clipVarName);
}

std::optional<QString> QBTButtonClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter*,
                                                                                            const QString& clipVarName,
                                                                                            const QString& valueVarName,
                                                                                            const QString& typeVarName,
                                                                                            const QString&)
{
    if (!exportsTitle())
        return std::nullopt;
    // Only entries of type text change the button. A nil value becomes an empty string, and the
    // button is then added to dataSheetUpdatedElems.
    QString code = ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n"), typeVarName);
    code += ZWFormat(QStringLiteral("    [%@ setAttributedTitle:[[NSAttributedString alloc] initWithString:(%@) ? %@ : @\"\" "
                                    "attributes:%@TextAttrs] forState:UIControlStateNormal];\n"),
                     clipVarName, valueVarName, valueVarName, clipVarName);
    code += ZWFormat(QStringLiteral("    [self.dataSheetUpdatedElems addObject:%@];\n}\n"), clipVarName);
    return code;
}

// --- watch

std::optional<QVariantMap> QBTButtonClipExport::exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString&)
{
    // Describes a storyboard button for the watch. The title is the cached text when that is
    // non-null, else the text node's text, escaped for an XML attribute.
    QVariantMap description;
    description.insert(QStringLiteral("storyboardElementType"), QStringLiteral("button"));
    description.insert(kQBTAppExportKey_ViewClassName, QStringLiteral("WKInterfaceButton"));
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    const QString title = !m_clip.cachedText().isNull() ? m_clip.cachedText() : node ? node->text() : QString();
    const QString attributes = ZWFormat(QStringLiteral(" alignment=\"left\" title=\"%@\""),
                                        QBTAppExporter::escapeStringForPlainXML(title));
    description.insert(QStringLiteral("sizeInPt"), m_clip.layoutFrame().size());
    // Only a tap gets an action. Without an exporter, the action name is built from the sanitized
    // clip name instead of the unique code name.
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        const QString codeName = exporter ? QBTUniqueCodeNameForClip(m_clip, *exporter)
                                          : QBTAppExporter::sanitizeNameForSourceCode(m_clip.name());
        description.insert(QStringLiteral("interfaceControllerActionName"), ZWFormat(QStringLiteral("tapAction_%@"), codeName));
        description.insert(QStringLiteral("interfaceControllerActionEventSequence"),
                           ZWVariant(m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap)));
    }
    description.insert(QStringLiteral("storyboardElementAttributesString"), attributes);
    return description;
}
