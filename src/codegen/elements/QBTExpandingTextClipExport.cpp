/*
 * Exports the expanding text element for iOS as a word-wrapping UILabel, as WatchKit attributes,
 * for Android as a TextView or as canvas draw code, and for Tizen as an EFL label. The iOS init
 * code stores the label's text-attribute dictionary in a private view-controller property, and it
 * declares that property itself. The colour update code later changes that dictionary and rebuilds
 * the attributed text from it, so it only works on a label set up this way. The shared helpers
 * provide the layout frame, font registration and the check that decides whether a shadow is
 * written at all.
 */
#include "QBTExpandingTextClipExport.h"

#include "QBTAppExporter.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExpandingTextClip.h"
#include "QBTFontLookup.h"
#include "VivuNumberFormatting.h"
#include "VivuTextNode.h"
#include "ZWCoder.h"
#include "ZWFont.h"
#include "ZWStringFormat.h"

#include <QFileInfo>
#include <cmath>

namespace {

// Shadows at or below this alpha are not written.
constexpr double kVisibleShadowAlpha = 0.001;
// snprintf's limit in the Tizen label code: the buffer of 1,024 bytes with its terminator.
constexpr qsizetype kTizenTextBufferLimit = 1023;

// "&", "<" and ">" as the entities of EFL's text markup.
QString escapeForEFLMarkup(const QString& text)
{
    // Only "&", "<" and ">" are replaced; every other character, newlines included, is copied
    // unchanged, and the caller deals with line breaks.
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

// --- shared

QBTExpandingTextClipExport::QBTExpandingTextClipExport(QBTExpandingTextClip& clip)
    : QBTTextClipBaseExport(clip), m_clip(clip)
{
}

// The origin is the position within the container parents, not the frame's own origin. The height
// is rounded up and 6 is added, so a height of 20.3 gives 27; the width is unchanged and the
// second parameter is ignored.
QRectF QBTExpandingTextClipExport::layoutFrameForExporter(QBTAppExporter*, QVariant*) const
{
    const QRectF frame = m_clip.layoutFrame();
    return QRectF(m_clip.layoutFrameOriginWithinContainerParents(),
                  QSizeF(frame.width(), std::ceil(frame.height()) + 6.0));
}

// Does nothing without an exporter or a text node; the font is registered for this element.
void QBTExpandingTextClipExport::registerFontWithExporter(QBTAppExporter* exporter) const
{
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    if (exporter && node)
        exporter->registerFontNamed(node->font()->fontName(), &m_clip);
}

// A shadow counts only with a non-zero shadow type, a text node, a shadow object and a colour
// alpha above 0.001. An alpha of exactly 0.001 is therefore skipped.
bool QBTExpandingTextClipExport::hasVisibleTextShadow() const
{
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    return m_clip.textShadowType() != 0 && node && node->textShadow() &&
           node->textShadow()->shadowColor().alpha() > kVisibleShadowAlpha;
}

// --- iOS

QString QBTExpandingTextClipExport::_writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName)
{
    // The base writer gets the element's computed actual line height.
    return QBTTextClipBaseExport::_writeIOSTextAttrsInitWithExporter(exporter, varName, m_clip.computedActualLineH());
}

// Writes the attributes dictionary, keeps it in self.<v>TextAttrs for later colour updates, and
// sets the attributed text. The text is the localized expression for the element's key, with the
// node's text as the literal; without a node it is empty.
QString QBTExpandingTextClipExport::_writeIOSTextInitWithExporter(QBTAppExporter* exporter, const QString& v)
{
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    QString code = _writeIOSTextAttrsInitWithExporter(exporter, v);
    const QString text = exporter->localizedStringExpressionForKey(
        m_clip.localizationKey(), QBTObjCStringLiteralText(node ? node->text() : QString()));
    code += ZWFormat(QStringLiteral("self.%@TextAttrs = %@TextAttrs;\n"
                                    "%@.attributedText = [[NSAttributedString alloc] initWithString:%@ attributes:%@TextAttrs];\n"),
                     v, v, v, text, v);
    if (hasVisibleTextShadow()) {
        // The node is not null here, because hasVisibleTextShadow already checked it.
        const ZWShadow& shadow = *node->textShadow();
        // The blur radius and the offset are scaled by this factor and printed with one decimal; a
        // blur of 4 at a scale of 0.5 gives 2.0. The opacity is 1.0 because the alpha is part of
        // the shadow colour.
        const double scale = exporter->fragmentPatchPixelsToDeviceUnitsScale();
        const std::array<double, 4> c = shadow.shadowColor().rgba_sRGB();
        const QString color = ZWFormat(QStringLiteral("[UIColor colorWithRed:%@ green:%@ blue:%@ alpha:%@]"),
                                       VivuStringFromKMFloat(c[0]), VivuStringFromKMFloat(c[1]),
                                       VivuStringFromKMFloat(c[2]), VivuStringFromKMFloat(c[3]));
        code += VivuCodeFormat(QStringLiteral("%@.layer.shadowOpacity = 1.0f;\n%@.layer.shadowColor = [%@ CGColor];\n"
                                        "%@.layer.shadowRadius = %.1f;\n%@.layer.shadowOffset = CGSizeMake(%.1f, %.1f);\n"),
                         v, v, color, v, shadow.shadowBlurRadius() * scale, v, shadow.shadowOffset().width() * scale,
                         shadow.shadowOffset().height() * scale);
    }
    return code;
}

std::optional<QVariantMap> QBTExpandingTextClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                                               const QString& v,
                                                                                               ZWError*)
{
    // On iOS the font is registered only for a custom font, whereas the Android and Tizen exports
    // always call registerFontWithExporter.
    if (!m_clip.renderUsingSystemFont())
        registerFontWithExporter(exporter);
    QString init = ZWFormat(QStringLiteral("%@.lineBreakMode = NSLineBreakByWordWrapping;\n"), v);
    // Zero lines together with word wrapping let the label use as many lines as its text needs.
    init += ZWFormat(QStringLiteral("%@.numberOfLines = 0;\n"), v);
    init += _writeIOSTextInitWithExporter(exporter, v);
    // The extra property declared here is the dictionary that the init code fills and the colour
    // update code reads.
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("UILabel")},
        {kQBTAppExportKey_ViewInitString, init},
        {QStringLiteral("additionalPrivateViewControllerProps"),
         ZWFormat(QStringLiteral("@property (nonatomic) NSMutableDictionary *%@TextAttrs;\n"), v)},
    };
}

std::optional<QString> QBTExpandingTextClipExport::writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                                         const QString& clipVarName,
                                                                                         const QString& sourceVarName)
{
    // The screen lays itself out again for the new text.
    return QBTTextClipBaseExport::writeIOSContentUpdateCodeWithExporter(exporter, clipVarName, sourceVarName)
               .value_or(QString())
        + QStringLiteral("[self repositionElements];\n");
}

// Only the foreground colour entry is replaced; the other attributes stay. The attributed text is
// then rebuilt from the label's current plain text, so the text itself is kept.
std::optional<QString> QBTExpandingTextClipExport::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*,
                                                                                       const QString& c,
                                                                                       const QString& s)
{
    return ZWFormat(QStringLiteral("[self.%@TextAttrs setObject:%@ forKey:NSForegroundColorAttributeName];\n"
                                   "self.%@.attributedText = [[NSAttributedString alloc] initWithString:self.%@.text "
                                   "attributes:self.%@TextAttrs];\n"),
                    c, s, c, c, c);
}

QString QBTExpandingTextClipExport::_writeWatchKitElementAttributesWithExporter(QBTAppExporter* exporter)
{
    QString attributes = QBTTextClipBaseExport::_writeWatchKitElementAttributesWithExporter(exporter);
    // The line count is added only when it is positive; otherwise only the base attributes are
    // written.
    if (m_clip.computedNumLines() > 0)
        attributes += ZWFormat(QStringLiteral(" numberOfLines=\"%ld\""), qint64(m_clip.computedNumLines()));
    return attributes;
}

// --- Android

QString QBTExpandingTextClipExport::androidFontFileName(QBTAppExporter* exporter) const
{
    // An empty result means no setTypeface call is written: for the system font, without a node or
    // exporter, or when the exporter cannot export the font.
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    if (m_clip.renderUsingSystemFont() || !node || !exporter)
        return QString();
    const QString fontName = node->font()->fontName();
    QString changedName;
    if (!exporter->canExportFont(fontName, &changedName))
        return QString();
    // A replacement name from canExportFont wins over the font face's own file.
    if (!changedName.isEmpty())
        return changedName;
    const QString path = QBTFontFaceNamed(fontName).filePath;
    // Only the file-name part of the font face's path is used; a face without a path gives an
    // empty name.
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

std::optional<QVariantMap> QBTExpandingTextClipExport::exportAsStandardAndroidWidgetWithExporter(
    QBTAppExporter* exporter, const QString& v, ZWError*)
{
    registerFontWithExporter(exporter);
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    QString attrs = QStringLiteral("android:layout_width=\"wrap_content\"\nandroid:layout_height=\"wrap_content\"\n"
                                   "android:textAppearance=\"?android:attr/textAppearanceMedium\"\n");
    // The detailed text attributes are added only with the Android Zavira exporter and a text
    // node. The default colour is requested when neither a custom nor a data-slot colour is used,
    // and the shadow is passed only when it is visible.
    if (auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(exporter); android && node) {
        const ZWShadow* shadow = hasVisibleTextShadow() ? node->textShadow().get() : nullptr;
        attrs += android->writeTextAttributesForTextNode(*node, m_clip.renderUsingSystemFont(),
                                                         !m_clip.useCustomColor() && !m_clip.useDataSlotColor(),
                                                         m_clip.clipColorType(), shadow, node->textAlignment(), false);
    }
    const QString text = exporter->localizedStringExpressionForKey(
        m_clip.localizationKey(), QBTJavaStringLiteralText(node ? node->text() : QString()));
    QString init = ZWFormat(QStringLiteral("%@.setText(%@);\n"), v, text);
    const QString fontFile = androidFontFileName(exporter);
    if (!fontFile.isEmpty())
        init += ZWFormat(QStringLiteral("%@.setTypeface(AppData.getTypeface(\"%@\", context));\n"), v,
                         QBTJavaStringLiteralText(fontFile));
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("TextView")},
        {kQBTAppExportKey_ViewLayoutXMLAttrs, attrs},
        {kQBTAppExportKey_ViewInitString, init},
    };
}

// The clip variable name is unused; all drawing goes through the generated paint and canvas
// variables.
std::optional<QString> QBTExpandingTextClipExport::writeAndroidCanvasDrawCodeForContentsWithClipVarName(
    const QString&, const QString& dataSheetVarName, qint64 sheetRowIndex, QBTAppExporter* exporter)
{
    registerFontWithExporter(exporter);
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    QString code = QStringLiteral("paint = new Paint(Paint.ANTI_ALIAS_FLAG);\n\n");
    const QString fontFile = androidFontFileName(exporter);
    if (!fontFile.isEmpty())
        code += ZWFormat(QStringLiteral("paint.setTypeface(AppData.getTypeface(\"%@\", context));\n"),
                         QBTJavaStringLiteralText(fontFile));
    code += QStringLiteral("paint.setStyle(Paint.Style.FILL);\n");
    if (m_clip.useCustomColor() && node) {
        const std::array<double, 4> c = node->textColor().rgba_sRGB();
        // Components are clamped to 0–1 and truncated, so 0.5 becomes 127. setARGB takes alpha
        // first, so the sRGB array is reordered.
        const auto byte = [](double v) { return int(std::clamp(v, 0.0, 1.0) * 255); };
        code += ZWFormat(QStringLiteral("paint.setARGB(%d, %d, %d, %d);\n"), byte(c[3]), byte(c[0]), byte(c[1]),
                         byte(c[2]));
    } else {
        // Without a custom colour the text is always drawn in black.
        code += QStringLiteral("paint.setColor(Color.BLACK);\n");
    }
    const double fontSize = node ? node->font()->pointSize() : 0.0;
    // The size is written with one decimal and a float suffix, for example 17.0f; without a node
    // it is 0.0f.
    code += VivuCodeFormat(QStringLiteral("paint.setTextAlign(Paint.Align.LEFT);\npaint.setTextSize(%.1ff);\n"), fontSize);
    // When reading from a sheet, the literal starts empty and is replaced only by a found cell
    // value.
    const bool fromSheet = !dataSheetVarName.isEmpty();
    code += ZWFormat(QStringLiteral("String text = \"%@\";\n"),
                     fromSheet ? QString() : QBTJavaStringLiteralText(node ? node->text() : QString()));
    if (fromSheet) {
        // The element's name is the column; a missing row, cell or value leaves the text empty.
        const QString column = QBTJavaStringLiteralText(m_clip.name().toLower());
        // The generated code checks the row index against the row count before reading, and reads
        // the cell's "value" entry under the lower-cased element name.
        code += ZWFormat(QStringLiteral("DataSheet dataSheet = AppData.%@;\n"
                                        "String colValue = null;\n"
                                        "if (dataSheet != null && %ld < dataSheet.getRows().size()) {\n"
                                        "    HashMap<String, Object> cell = dataSheet.getRows().get(%ld).get(\"%@\");\n"
                                        "    if (cell != null && cell.get(\"value\") != null) {\n"
                                        "        colValue = cell.get(\"value\").toString();\n"
                                        "    }\n"
                                        "}\n"
                                        "if (colValue != null) {\n"
                                        "    text = colValue;\n"
                                        "}\n"),
                         dataSheetVarName, sheetRowIndex, sheetRowIndex, column);
    }
    // The baseline y is the frame height minus 0.4 times the font size, rounded to a whole number.
    // For example, a height of 30 and a size of 20 give 22; x is always 1.
    code += VivuCodeFormat(QStringLiteral("canvas.drawText(text, 1, %.0f, paint);\n"),
                     m_clip.layoutFrame().height() - 0.4 * fontSize);
    return code;
}

// --- Tizen

std::optional<QVariantMap> QBTExpandingTextClipExport::exportForTizenEFLWithExporter(QBTAppExporter* exporter,
                                                                                     const QString& v, const QString& k,
                                                                                     ZWError*)
{
    registerFontWithExporter(exporter);
    const std::shared_ptr<VivuTextNode> node = m_clip.textNode();
    // Escaping comes before the newline replacement, so the inserted "<br>" tags are not escaped
    // themselves.
    const QString markup = escapeForEFLMarkup(node ? node->text() : QString()).replace(QLatin1Char('\n'),
                                                                                        QStringLiteral("<br>"));
    // The markup is then escaped again so that it can sit inside a C string literal.
    const QString text = QBTAppExporter::escapeStringForSourceCode(markup);
    const qint64 alignment = node ? node->textAlignment() : 0;
    // Alignment 1 maps to right and 2 to center; any other value, including the 0 used without a
    // node, maps to left.
    const QString align = alignment == 1 ? QStringLiteral("right") : alignment == 2 ? QStringLiteral("center")
                                                                                    : QStringLiteral("left");
    // Without a valid stored colour the text is white. Otherwise each component is clamped, scaled
    // to 255 and rounded, unlike the truncation in the canvas code, and written as #rrggbbaa; 1.0
    // becomes ff.
    QString color = QStringLiteral("#ffffff");
    if (node && node->storedTextColor().isValid()) {
        const std::array<double, 4> c = node->storedTextColor().rgba_sRGB();
        const auto byte = [](double value) { return qint64(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
        color = ZWFormat(QStringLiteral("#%02lx%02lx%02lx%02lx"), byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
    }
    const double fontSize = node ? node->font()->pointSize() : 0.0;
    // The size is 1.06 times the point size, rounded, so 17 points gives 18.
    const QString size = VivuCodeFormat(QStringLiteral("%.0f"), std::round(1.06 * fontSize));
    QString style = QStringLiteral("APP_BASE_FONT_STYLE");
    // With a custom text style, bit value 2 of the font's trait mask selects "Bold", otherwise
    // "Regular"; without a node it is "Regular".
    if (m_clip.useCustomTextStyle())
        style = node && (node->font()->traitMask() & 2) ? QStringLiteral("\"Bold\"") : QStringLiteral("\"Regular\"");

    const QRectF frame = m_clip.layoutFrame();
    // The width and height are rounded up and the origin is unchanged. This rectangle feeds the
    // frame comment and the minimum size, while the padding below uses the rounded-up x and y.
    const QRectF shown(frame.x(), frame.y(), std::ceil(frame.width()), std::ceil(frame.height()));
    // The fixed markup around the text takes its share of the buffer too.
    const QString opening = ZWFormat(QStringLiteral("<align=%@><font=:style= font_size=><color=%@>"), align, color);
    // The size is estimated from the UTF-8 bytes of the markup with its tags, plus 64. Going over
    // the limit only adds a warning, and the label code is still written; without an exporter no
    // warning is given.
    const qint64 bytes = (opening + markup + QStringLiteral("</color></font></align>")).toUtf8().size() + 64;
    if (exporter && bytes > kTizenTextBufferLimit)
        exporter->warnings().append(ZWFormat(
            QStringLiteral("The text of element '%@' is too long for a Tizen label and will be cut."), m_clip.name()));

    QString code = ZWFormat(QStringLiteral("// Element '%@'\n// layout frame is %@\n"),
                            QBTCommentSafeString(m_clip.name()), ZWStringFromRect(shown));
    // The doubled percent signs become %s and %d in the generated snprintf, which fills in the
    // font, the style and the size at run time. The escaped text goes in as the last argument, and
    // k is the parent object for elm_label_add.
    code += ZWFormat(QStringLiteral("snprintf(text, 1023, \"<align=%@><font=%%s:style=%%s font_size=%%d><color=%@>\"\n"
                                    "         \"%%s\"\n"
                                    "         \"</color></font></align>\", \n"
                                    "             %@, %@, %@,\n"
                                    "             \"%@\");\n"
                                    "label = elm_label_add(%@);\n"
                                    "elm_object_text_set(label, text);\n"
                                    "elm_label_line_wrap_set(label, ELM_WRAP_WORD);\n"
                                    "evas_object_show(label);\n"
                                    "evas_object_size_hint_min_set(label, %ld, %ld);\n"
                                    "evas_object_size_hint_align_set(label, 0.0, 0.0);  // zero for both means 'align top-left'\n"
                                    "evas_object_size_hint_padding_set(label, %ld, 0, %ld, 0);  // when in box with stack "
                                    "layout, padding works as absolute coords\n"
                                    "%@ = label;\n"),
                     align, color, QStringLiteral("APP_BASE_FONT"), style, size, text, k, qint64(shown.width()),
                     qint64(shown.height()), qint64(std::ceil(frame.x())), qint64(std::ceil(frame.y())), v);
    // Declares the C variables text and label, with their types, that the generated code uses.
    return QVariantMap{
        {kQBTAppExportKey_ViewCVarDecls,
         QVariantMap{{QStringLiteral("text"), QStringLiteral("__text_buffer_1k")},
                     {QStringLiteral("label"), QStringLiteral("Evas_Object *")}}},
        {kQBTAppExportKey_ViewInitString, code},
    };
}
