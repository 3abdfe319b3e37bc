// The button's Android export: a Button or ImageButton with its state-list background drawable and icon
// assets, the listeners and update statements, and the frame every screen writer places it in.
#include "QBTButtonClipExport.h"

#include "KMPixelBuffer.h"
#include "QBTAppExporter.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTButtonClip.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFragment.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTLayoutRule.h"
#include "QBTSequenceFragment.h"
#include "TBNNode.h"
#include "VivuNumberFormatting.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// "#AARRGGBB" of the sRGB components, each rounded to the nearest of 0 … 255 (alpha first; no colour
// is transparent black).
QString androidDrawableColor(const ZWColor& color)
{
    // Each component is scaled to 0 … 255 and rounded half away from zero before clamping. For
    // example, 0.5 gives lround(127.5) = 128, and an out-of-range 1.2 gives 255.
    const std::array<double, 4> c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    const auto byte = [](double v) { return qint64(std::clamp(std::lround(v * 255), 0L, 255L)); };
    // Two lowercase hex digits per byte, alpha first, as Android colour values expect: opaque red
    // (1, 0, 0, 1) gives "#ffff0000".
    return ZWFormat(QStringLiteral("#%02lx%02lx%02lx%02lx"), byte(c[3]), byte(c[0]), byte(c[1]), byte(c[2]));
}

// "icon.png" → "icon_hdpi.png".
QString hdpiVariantPath(const QString& path)
{
    const QFileInfo info(path);
    // completeBaseName keeps everything before the last dot, so "/tmp/x/icon.v2.png" becomes
    // "/tmp/x/icon.v2_hdpi.png" in the same folder.
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_hdpi.") + info.suffix();
}

} // namespace

QString QBTButtonClipExport::_exportsAsNavBarButton() const
{
    // Both roles need the owner to be a sequence screen with a navigation bar; with any other
    // owner every button is an ordinary widget, which the null text reports.
    const auto* screen = dynamic_cast<const QBTFragment*>(m_clip.ownerFragment());
    if (!screen || !screen->hasNavBar())
        return QString();
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(screen);
    if (!sequence)
        return QString();
    // Compares addresses with the last entry of the track's clips and gaps, so a button followed
    // by a gap or another clip in that track is not the bar's button.
    const auto isLastOf = [this](const QBTClipContainerPtr& track) {
        if (!track)
            return false;
        const QList<QBTClipBaseElementPtr> clips = track->clipsAndGaps();
        return !clips.isEmpty() && clips.last().get() == &m_clip;
    };
    // The action track is tested first, and the back role counts only when the screen allows back
    // navigation and uses a custom back button.
    if (sequence->hasNavBarButton() && isLastOf(sequence->navBarButtonTrack()))
        return QStringLiteral("action");
    if (sequence->allowsBackNavigationInNavBar() && sequence->useCustomNavBarBackButton() &&
        isLastOf(sequence->navBarBackButtonTrack()))
        return QStringLiteral("back");
    return QString();
}

std::optional<QVariantMap> QBTButtonClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                          const QString& varName,
                                                                                          ZWError*)
{
    QVariantMap description;
    // A missing exporter gives an empty map, not std::nullopt.
    if (!exporter)
        return description;
    QBTAppExporter& e = *exporter;
    const QString& v = varName;
    // Scale from the screen's patch pixels to device units, used only for the paddings of step 11.
    const double s = e.fragmentPatchPixelsToDeviceUnitsScale();

    // 1. the icon in two densities
    bool iconWritten = false;
    double iconWidth = 0;
    // Built from the clip's tag, e.g. tag 7 gives "ButtonIcon7" before sanitizing; step 7 refers
    // to the same name in its drawable attributes.
    const QString assetName = e.sanitizeAssetName(ZWFormat(QStringLiteral("ButtonIcon%ld"), m_clip.tag()));
    if (exportsIcon()) {
        const std::shared_ptr<ZWKMPixelBuffer> icon = m_clip.createTabIconPixelBuffer();
        // iconWidth stays 0 without a pixel buffer; step 13 adds it to the title's width.
        if (icon && icon->kmPixelBuffer())
            iconWidth = KMPixelBufferGetSize(icon->kmPixelBuffer()).width;
        // An empty path (no buffer, or the PNG could not be written) leaves iconWritten false, so
        // step 7 writes no icon attributes.
        const QString path = writeIconToTemporaryFile(e, QBT_EXPORT_METHOD_NAME, icon);
        if (!path.isEmpty()) {
            QBTImageAssetDescription variants{{QStringLiteral("png_xhdpi"), path}};
            const KMSize size = KMPixelBufferGetSize(icon->kmPixelBuffer());
            // The written PNG is the xhdpi variant and three quarters of its size is the hdpi one,
            // e.g. 96 × 64 gives 72 × 48, with fractions truncated by the cast.
            if (KMPixelBufferRef scaled = KMPixelBufferCreateScaled(icon->kmPixelBuffer(), uint32_t(size.width * 0.75),
                                                                    uint32_t(size.height * 0.75))) {
                const QString hdpiPath = hdpiVariantPath(path);
                // The hdpi variant joins the asset only when its PNG is written; the scaled buffer
                // is released either way.
                if (QBTWritePixbufAsPNG(scaled, hdpiPath))
                    variants.insert(QStringLiteral("png_hdpi"), hdpiPath);
                KMPixelBufferRelease(scaled);
            }
            e.writeImageAsset(variants, assetName, &m_clip);
            iconWritten = true;
        }
    }

    // 2. the navigation bar builds its item from the icon
    if (!_exportsAsNavBarButton().isNull())
        return description;

    // 3.
    const bool systemFont = m_clip.renderUsingSystemFont();
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    const ZWFontPtr font = node ? node->storedFont() : nullptr;
    // Only a font the app ships is registered; system-font buttons skip this and step 10.
    if (!systemFont && font)
        e.registerFontNamed(font->fontName(), &m_clip);

    // 4.
    description.insert(kQBTAppExportKey_ViewClassName,
                       m_clip.buttonStyle() == QBTButtonStyleIcon ? QStringLiteral("ImageButton")
                                                                  : QStringLiteral("Button"));
    QString init;
    // attrs collects newline-ended XML attribute lines for the layout, and init collects Java
    // statements on the field v.
    QString attrs = QStringLiteral("android:layout_width=\"wrap_content\"\nandroid:layout_height=\"wrap_content\"\n");

    // 5. the title
    if (exportsTitle()) {
        // A non-null cached text wins even when it is empty; otherwise the text node's text is
        // used, and with neither no setText is written.
        const QString title = !m_clip.cachedText().isNull() ? m_clip.cachedText() : node ? node->text() : QString();
        if (!title.isNull()) {
            const QString literal = QBTAppExporter::escapeStringForSourceCode(title);
            const QString expression = e.localizedStringExpressionForKey(m_clip.localizationKey(), literal);
            // The text goes through the exporter's localized-string expression with the escaped
            // literal. Clearing the transformation method keeps the title as written, instead of
            // the all-caps form button styles may apply.
            init += ZWFormat(QStringLiteral("%@.setText(%@);\n%@.setTransformationMethod(null);\n"), v, expression, v);
        }
    }

    // 6. text attributes, from the Android exporter
    // (Styles without a title have no text layer: a plain text node gives their attribute lines.)
    if (auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(exporter)) {
        const std::shared_ptr<VivuTextNode> attributesNode = node ? node : std::make_shared<VivuTextNode>();
        const std::optional<QBTShadowDescription> shadow = m_clip._shadow();
        const ZWShadowPtr shadowObject = shadow ? shadow->toShadow() : nullptr;
        // The theme-colour flag is true only when neither a custom nor a data-slot colour is set,
        // and the title-and-icon style passes 2 in place of the node's alignment. Exporters other
        // than QBTAppExporter_AndroidZavira add no text attributes.
        attrs += android->writeTextAttributesForTextNode(
            *attributesNode, systemFont, !m_clip.useCustomColor() && !m_clip.useDataSlotColor(), m_clip.clipColorType(),
            shadowObject.get(),
            m_clip.buttonStyle() == QBTButtonStyleTitleAndIcon ? 2 : attributesNode->textAlignment(), true);
    }

    // 7. the icon's drawable
    if (iconWritten) {
        // An ImageButton shows the icon as its source: scaled to the end for an icon on the right,
        // centre-cropped for one above, and to the start otherwise.
        if (m_clip.buttonStyle() == QBTButtonStyleIcon) {
            attrs += ZWFormat(QStringLiteral("android:src=\"@drawable/%@\"\n"), assetName);
            attrs += ZWFormat(QStringLiteral("android:scaleType=\"%@\"\n"),
                              m_clip.iconPosition() == QBTButtonIconPositionRight   ? QStringLiteral("fitEnd")
                              : m_clip.iconPosition() == QBTButtonIconPositionAbove ? QStringLiteral("centerCrop")
                                                                             : QStringLiteral("fitStart"));
        } else {
            // A Button carries the icon as a compound drawable on the right or top of its title,
            // or on the left for any other position.
            attrs += ZWFormat(QStringLiteral("android:%@=\"@drawable/%@\"\n"),
                              m_clip.iconPosition() == QBTButtonIconPositionRight   ? QStringLiteral("drawableRight")
                              : m_clip.iconPosition() == QBTButtonIconPositionAbove ? QStringLiteral("drawableTop")
                                                                             : QStringLiteral("drawableLeft"),
                              assetName);
        }
    }

    // 8., 9. the background drawable, named after the screen and the field
    const auto screen = e.topmostExportingProjectObjectOfClass<QBTFragment>();
    const QString screenPart = screen ? QBTAppExporter::sanitizeNameForSourceCode(screen->name()) : QString();
    // A leading 'm' of the field name is dropped, so screen "Home" and field "mButton3" give
    // "HomeButton3" before sanitizing; with no screen being exported, only the field part is used.
    const QString fieldPart = v.startsWith(QLatin1Char('m')) ? v.mid(1) : v;
    const QString drawableName = e.sanitizeAssetName(screenPart + fieldPart);
    // The same name is the file written in step 14. A button without its own shape gets the
    // platform's selectable item background for its touch feedback.
    const bool ownBackground = m_clip._needsBackgroundShape();
    if (ownBackground)
        attrs += ZWFormat(QStringLiteral("android:background=\"@drawable/%@\"\n"), drawableName);
    else
        attrs += QStringLiteral("android:background=\"?android:attr/selectableItemBackground\"\n");

    // 10. the typeface of a font the app ships
    if (!systemFont && font) {
        QString typeface;
        // A typeface name the exporter hands back is used as is. Only when it accepts the font and
        // leaves the name empty is the font file's name taken, e.g. "/fonts/Foo-Bold.ttf" gives
        // "Foo-Bold.ttf"; with no name at all, no setTypeface line is written.
        if (e.canExportFont(font->fontName(), &typeface) && typeface.isEmpty()) {
            const QString path = QBTPathToFontByName(font->fontName());
            if (!path.isEmpty())
                typeface = QFileInfo(path).fileName();
        }
        if (!typeface.isEmpty())
            init += ZWFormat(QStringLiteral("%@.setTypeface(AppData.getTypeface(\"%@\", context));\n"), v,
                             QBTAppExporter::escapeStringForSourceCode(typeface));
    }

    // 11. paddings in device-independent pixels
    if (m_clip.buttonStyle() != QBTButtonStyleHotSpot) {
        // Hot-spot buttons get no paddings. Left and right use the computed padding times s, e.g.
        // 8 × 0.5 gives "4.0dp".
        attrs += VivuCodeFormat(QStringLiteral("android:paddingLeft=\"%.1fdp\"\nandroid:paddingRight=\"%.1fdp\"\n"),
                          m_clip._computedPadding() * s, m_clip._computedPadding() * s);
        // The top value depends on the style: drawable padding from the y offset for a title with
        // the icon above, the padding for an icon, nothing for a custom image, and the y offset
        // otherwise.
        if (m_clip.buttonStyle() == QBTButtonStyleTitleAndIcon && m_clip.iconPosition() == QBTButtonIconPositionAbove)
            attrs += VivuCodeFormat(QStringLiteral("android:drawablePadding=\"%.1fdp\"\n"), m_clip._computedYOff() * s);
        else if (m_clip.buttonStyle() == QBTButtonStyleIcon)
            attrs += VivuCodeFormat(QStringLiteral("android:paddingTop=\"%.1fdp\"\n"), m_clip._computedPadding() * s);
        else if (m_clip.buttonStyle() != QBTButtonStyleCustomImage)
            attrs += VivuCodeFormat(QStringLiteral("android:paddingTop=\"%.1fdp\"\n"), m_clip._computedYOff() * s);
    }

    // 12.
    description.insert(kQBTAppExportKey_ViewLayoutXMLAttrs, attrs);
    description.insert(kQBTAppExportKey_ViewInitString, init);

    // 13. a button pinned at one side keeps the width its title needs
    const bool leftRule = bool(m_clip.priorityRuleForEdge(1));
    const bool rightRule = bool(m_clip.priorityRuleForEdge(2));
    const bool singleLineStyle = m_clip.buttonStyle() == QBTButtonStyleText
        || (m_clip.buttonStyle() == QBTButtonStyleTitleAndIcon && m_clip.iconPosition() != QBTButtonIconPositionAbove);
    // Applies when exactly one of the two edges has a priority rule and the title sits on one line
    // (text style, or title and icon with the icon not above).
    if (leftRule != rightRule && singleLineStyle) {
        const double needed = (node ? node->regionOfDefinition().width() : 0) + iconWidth;
        // The flag is set when the frame is narrower than 110 % of title plus icon width. For
        // example, 80 + 20 = 100 is needed, so a frame of 105 (< 110) sets it and one of 115 does
        // not.
        if (m_clip.layoutFrame().width() < needed * 1.1)
            description.insert(QStringLiteral("omitWidthInRepositionElements"), true);
    }

    // 14.
    if (ownBackground)
        e.writeSourceCode(_androidBackgroundDrawableXML(),
                          ZWFormat(QStringLiteral("res/drawable/%@.xml"), drawableName), &m_clip);
    return description;
}

QString QBTButtonClipExport::_androidBackgroundDrawableXML() const
{
    QString stroke;
    // A stroke is written only for a bordered button; its colour starts as the "@color/action"
    // resource, which the default case keeps.
    if (m_clip._hasBorder()) {
        QString color = QStringLiteral("@color/action");
        switch (m_clip.borderColorStyle()) {
        case QBTButtonBorderColorContent:
            // The content colour follows the title: custom colour, then data-slot colour, then the
            // exporter's resource colour for the clip colour type. A null result falls back to
            // "@color/action".
            if (m_clip.useCustomColor())
                color = androidDrawableColor(m_clip.customColor());
            else if (m_clip.useDataSlotColor())
                color = androidDrawableColor(m_clip._clipStyleColor());
            else
                color =
                    QBTAppExporter_AndroidZavira::androidXmlColorForNSColor(ZWColor(), true, m_clip.clipColorType());
            if (color.isNull())
                color = QStringLiteral("@color/action");
            break;
        case QBTButtonBorderColorCustom:
            color = androidDrawableColor(m_clip.customBorderColor());
            break;
        case QBTButtonBorderColorDataSlot:
            color = androidDrawableColor(m_clip.dataSlotColor(m_clip.borderColorDataSlot()));
            break;
        default:
            break;
        }
        // Points become dp at 160 / 72, e.g. a 1.5 pt border gives 3.33, written as "3.3dp"; the
        // radius below keeps two decimals, so 6 pt gives "13.33dp".
        stroke = VivuCodeFormat(QStringLiteral("            <stroke\n                android:width=\"%.1fdp\"\n"
                                         "                android:color=\"%@\"\n            />\n"),
                          m_clip.borderWidthInPoints() * 160 / 72, color);
    }
    const QString corners = VivuCodeFormat(QStringLiteral("            <corners android:radius=\"%.2fdp\" />\n"),
                                     m_clip.cornerRadiusInPoints() * 160 / 72);
    // A background style of none fills the normal state transparent; every other style uses
    // exportBackgroundColor.
    const QString normalBackground =
        m_clip.backgroundColorStyle() != QBTButtonBackgroundColorNone
            ? ZWFormat(QStringLiteral("            <solid android:color=\"%@\" />\n"), androidDrawableColor(exportBackgroundColor()))
            : QStringLiteral("            <solid android:color=\"@android:color/transparent\" />\n");
    const QString item = QStringLiteral("    <item{{ATTRIBUTES}}>\n        <shape>\n{{BORDER}}{{CORNERS}}{{BACKGROUND}}"
                                        "        </shape>\n    </item>\n");
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<selector xmlns:android=\"http://schemas.android.com/apk/res/android\">\n");
    // The pressed item comes first because a state list uses the first item whose states match;
    // the stateless normal item matches every state and would hide it if placed before. Both share
    // stroke and corners, and the pressed one has a fixed #CCCCCC fill.
    xml += QBTAppExporter::fillCodeTemplate(item, {{QStringLiteral("{{ATTRIBUTES}}"), QStringLiteral(" android:state_pressed=\"true\"")},
                                                   {QStringLiteral("{{BORDER}}"), stroke},
                                                   {QStringLiteral("{{CORNERS}}"), corners},
                                                   {QStringLiteral("{{BACKGROUND}}"),
                                                    QStringLiteral("            <solid android:color=\"#CCCCCC\" />\n")}});
    xml += QBTAppExporter::fillCodeTemplate(item, {{QStringLiteral("{{ATTRIBUTES}}"), QString()},
                                                   {QStringLiteral("{{BORDER}}"), stroke},
                                                   {QStringLiteral("{{CORNERS}}"), corners},
                                                   {QStringLiteral("{{BACKGROUND}}"), normalBackground}});
    xml += QStringLiteral("</selector>\n");
    return xml;
}

QRectF QBTButtonClipExport::layoutFrameForExporter(QBTAppExporter* exporter, QVariant*) const
{
    QRectF frame = m_clip.layoutFrame();
    // The origin is moved to the position within the container parents, so the frame is relative
    // to the container.
    frame.moveTopLeft(m_clip.layoutFrameOriginWithinContainerParents());
    if (!dynamic_cast<QBTAppExporter_AndroidZavira*>(exporter))
        return frame;
    const std::optional<QBTShadowDescription> shadow = m_clip._shadow();
    // No shadow, an invalid colour, or alpha up to 0.001 leaves the frame unchanged.
    if (!shadow || !shadow->color.isValid() || shadow->color.rgba_sRGB()[3] <= 0.001)
        return frame;
    const double blur = shadow->blurRadius;
    const QRectF cast = frame.translated(shadow->offset.width(), shadow->offset.height()).adjusted(-blur, -blur, blur, blur);
    // The shadow's rectangle is the frame moved by the offset and grown by the blur radius on
    // every side. Frame (0, 0, 100 × 40) with offset (2, 3) and blur 4 gives (−2, −1, 108 × 48),
    // and the union is that larger rectangle.
    return frame.united(cast);
}

bool QBTButtonClipExport::writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter,
                                                                   const QString& varName,
                                                                   const QString& fragmentVarName)
{
    const QString role = _exportsAsNavBarButton();
    // A custom back button gets no listener and reports false.
    if (role == QLatin1String("back"))
        return false;
    if (role == QLatin1String("action")) {
        // A navigation-bar action reports true whenever any interaction is enabled; without a tap
        // interaction, listeners receives an empty text.
        if (m_clip.enabledInteractions() == 0)
            return false;
        QString text;
        if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
            const QString code = writeAndroidActionMethodForInteractEvents(
                m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap), exporter, varName, fragmentVarName);
            // The tap code goes into a MenuItem click listener stored in
            // mNavBarButtonClickListener, with a null view declared for the action code, which is
            // indented by eight spaces.
            text = ZWFormat(QStringLiteral("mNavBarButtonClickListener = new MenuItem.OnMenuItemClickListener() {\n"
                                           "    @Override\n    public boolean onMenuItemClick(MenuItem item) {\n"
                                           "        final View view = null;\n%@\n        return true;\n    }\n};\n"),
                            VivuIndentedString(code, 8));
        }
        if (listeners)
            *listeners = text;
        return true;
    }

    QString text;
    bool answer =
        QBTClipBaseElementExport::writeAndroidTouchInteractionListenersPtr(&text, exporter, varName, fragmentVarName);
    if (m_clip.enabledInteractions() & QBTTouchInteractionLongPress) {
        const QString code = writeAndroidActionMethodForInteractEvents(
            m_clip.interactEventsForTouchInteraction(QBTTouchInteractionLongPress), exporter, varName, fragmentVarName);
        const QString longPress = ZWFormat(QStringLiteral("%@.setOnLongClickListener(new View.OnLongClickListener() {\n"
                                                          "    public boolean onLongClick(final View view) {\n%@\n"
                                                          "        return true;\n    }\n});\n"),
                                           varName, VivuIndentedString(code, 8));
        // The base text is kept only when the base reported listeners; the long-press listener
        // alone makes the answer true.
        text = answer ? text + longPress : longPress;
        answer = true;
    }
    // listeners is written only on true, so otherwise the caller's text stays as it was.
    if (answer && listeners)
        *listeners = text;
    return answer;
}

std::optional<QString> QBTButtonClipExport::writeAndroidColorUpdateCodeWithExporter(QBTAppExporter*,
                                                                                    const QString& clipVarName,
                                                                                    const QString& sourceVarName)
{
    // Navigation-bar buttons and styles without a title get no colour statement.
    if (!_exportsAsNavBarButton().isNull() || !exportsTitle())
        return std::nullopt;
    return ZWFormat(QStringLiteral("%@.setTextColor(%@);\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTButtonClipExport::writeAndroidDataSlotUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                                       const QString&, QStringList*)
{
    // Only the missing slots are reported; the colours keep their export-time values in the app.
    for (const auto& [used, slot] :
         {std::pair{m_clip.borderColorStyle() == QBTButtonBorderColorDataSlot, m_clip.borderColorDataSlot()},
          std::pair{m_clip.backgroundColorStyle() == QBTButtonBackgroundColorDataSlot,
                    m_clip.backgroundColorDataSlot()}}) {
        // Unused styles and a missing exporter are skipped; a slot that is not a TBNNode is looked
        // up with a null name.
        if (!used || !exporter)
            continue;
        const auto* node = dynamic_cast<const TBNNode*>(slot.get());
        const QString slotName = node ? node->name() : QString();
        if (exporter->_varNameForDataSlotNamed(slotName).isNull())
            ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, m_clip.name());
    }
    return QString(QLatin1String(""));
}

std::optional<QString> QBTButtonClipExport::writeAndroidTextUpdateCodeWithExporter(QBTAppExporter*,
                                                                                   const QString& clipVarName,
                                                                                   const QString& sourceVarName)
{
    if (!_exportsAsNavBarButton().isNull() || !exportsTitle())
        return std::nullopt;
    return ZWFormat(QStringLiteral("%@.setText(%@);\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTButtonClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString&)
{
    // Unlike the colour and text updates, this is not skipped for a navigation-bar button; only a
    // style without a title gets no value.
    if (!exportsTitle())
        return std::nullopt;
    // The generated Java sets the text only for a non-null value of type "text", and adds the clip
    // to mDataSheetUpdatedElems.
    return ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"text\")) {\n    %@.setText((String) %@);\n"
                                   "    mDataSheetUpdatedElems.add(%@);\n}\n"),
                    valueVarName, typeVarName, clipVarName, valueVarName, clipVarName);
}
