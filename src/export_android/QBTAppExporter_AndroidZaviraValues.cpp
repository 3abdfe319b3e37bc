// The Android exporter's value resources (colours, styles, strings), the text attributes of text views
// and the small Java expressions that elements and screen writers ask for.

#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTMobileScreenFormat.h"
#include "VivuNumberFormatting.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWShadow.h"
#include "ZWStringFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamps to 0..1 and then truncates, so 0.5 gives 127 rather than 128, and out-of-range input
// gives 0 or 255.
int byteComponent(double value)
{
    return int(std::clamp(value, 0.0, 1.0) * 255.0);
}

// Keeps the sRGB channels and forces alpha to 1, so an invalid colour becomes opaque black.
ZWColor opaque(const ZWColor& color)
{
    const auto c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    return ZWColor::colorWithRGBA_sRGB(c[0], c[1], c[2], 1.0);
}

// One decimal, always with a point (the locale never enters generated text).
QString oneDecimal(double value)
{
    return VivuCodeFormat(QStringLiteral("%.1f"), value);
}

} // namespace

// Opaque valid colours give #rrggbb; anything else gives #aarrggbb with alpha first.
// Half-transparent red gives #7fff0000, and an invalid colour gives #00000000.
QString QBTAppExporter_AndroidZavira::androidXmlColor(const ZWColor& color)
{
    const auto c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    const int r = byteComponent(c[0]);
    const int g = byteComponent(c[1]);
    const int b = byteComponent(c[2]);
    if (color.isValid() && c[3] == 1.0)
        return ZWFormat(QStringLiteral("#%02x%02x%02x"), r, g, b);
    return ZWFormat(QStringLiteral("#%02x%02x%02x%02x"), byteComponent(c[3]), r, g, b);
}

QString QBTAppExporter_AndroidZavira::androidXmlColorForNSColor(const ZWColor& color, bool useGlobalColor,
                                                               quint64 colorType)
{
    // With the global colour on, the type picks one of four colour resources from colors.xml. Any
    // other type gives a null string, which makes writeTextAttributesForTextNode leave out
    // textColor.
    if (!useGlobalColor)
        return androidXmlColor(color);
    switch (colorType) {
    case 0:
        return QStringLiteral("@color/base_text");
    case 1:
        return QStringLiteral("@color/action");
    case 2:
        return QStringLiteral("@color/primary");
    case 3:
        return QStringLiteral("@color/secondary_text");
    default:
        return QString();
    }
}

QString QBTAppExporter_AndroidZavira::escapeStringForAndroidStringsXML(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        // Line and paragraph separators become the same \n escape as a newline.
        case '\n':
        case 0x2028:
        case 0x2029:
            escaped += QStringLiteral("\\n");
            break;
        case '"':
            // aapt reads a plain double quote as quoting and drops it: the backslash keeps it.
            escaped += QStringLiteral("\\&quot;");
            break;
        case '%':
            escaped += QStringLiteral("\\u0025");
            break;
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '\'':
            escaped += QStringLiteral("\\'");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '@':
            escaped += QStringLiteral("\\@");
            break;
        case '\\':
            // Resource compilers read a backslash as the start of an escape.
            escaped += QStringLiteral("\\\\");
            break;
        case '?':
            // A leading "?" would read as a reference to a theme attribute.
            escaped += i == 0 ? QStringLiteral("\\?") : QStringLiteral("?");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void QBTAppExporter_AndroidZavira::writeValuesResources()
{
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n");
    const QString tail = QStringLiteral("</resources>\n");
    QBTAppPatchRootNode* root = m_graph ? m_graph->rootNode() : nullptr;

    QString colors = head;
    if (root) {
        // primary_dark is the primary colour with each channel scaled to 45 percent and full
        // alpha. For example, #ff8000 gives #723900; with no valid primary it is black.
        const auto primary = root->primaryColor().isValid() ? root->primaryColor().rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
        const ZWColor primaryDark = ZWColor::colorWithRGBA_sRGB(primary[0] * 0.45, primary[1] * 0.45, primary[2] * 0.45, 1.0);
        // Highlight and primary are forced opaque, while the two text colours keep their alpha.
        colors += ZWFormat(QStringLiteral("    <color name=\"base_text\">%@</color>\n"
                                          "    <color name=\"secondary_text\">%@</color>\n"
                                          "    <color name=\"action\">%@</color>\n"
                                          "    <color name=\"primary\">%@</color>\n"
                                          "    <color name=\"primary_dark\">%@</color>\n"),
                           androidXmlColor(root->baseTextColor()), androidXmlColor(root->secondaryTextColor()),
                           androidXmlColor(opaque(root->highlightColor())), androidXmlColor(opaque(root->primaryColor())),
                           androidXmlColor(primaryDark));
    }
    // app_background is black when the status bar uses white text and white otherwise, including
    // when there is no root.
    colors += ZWFormat(QStringLiteral("    <color name=\"app_background\">%@</color>\n"),
                       root && root->useWhiteTextInStatusBar() ? QStringLiteral("#000000") : QStringLiteral("#ffffff"));
    colors += tail;
    writeSourceCode(colors, QStringLiteral("res/values/colors.xml"), this);

    QString styles = head;
    // The theme parent is always Theme.AppCompat.Light. Without a root, the nav bar colour is an
    // invalid colour, so textColorPrimary becomes #00000000.
    styles += ZWFormat(QStringLiteral("    <!-- Base application theme. -->\n"
                                      "    <style name=\"AppTheme\" parent=\"Theme.AppCompat%@\">\n"
                                      "        <item name=\"android:textColorPrimary\">%@</item>\n"
                                      "        <item name=\"colorAccent\">@color/action</item>\n"
                                      "        <item name=\"colorPrimary\">@color/primary</item>\n"
                                      "        <item name=\"colorPrimaryDark\">@color/primary_dark</item>\n"
                                      "    </style>\n"),
                       QStringLiteral(".Light"), androidXmlColor(root ? root->navBarTitleColor() : ZWColor()));
    styles += tail;
    writeSourceCode(styles, QStringLiteral("res/values/styles.xml"), this);

    QString strings = head;
    // Keys go in as the string names; values pass through escapeStringForAndroidStringsXML, in
    // resourceStrings() order.
    for (auto it = resourceStrings().cbegin(); it != resourceStrings().cend(); ++it)
        strings += ZWFormat(QStringLiteral("    <string name=\"%@\">%@</string>\n"), it.key(),
                            escapeStringForAndroidStringsXML(it.value()));
    strings += tail;
    writeSourceCode(strings, QStringLiteral("res/values/strings.xml"), this);
}

QString QBTAppExporter_AndroidZavira::androidTextSize(double points, bool isSystemFont, double scale,
                                                     double pixelsPerPoint, bool inPixels)
{
    // System fonts shrink to 88 percent and others to 95 percent before scaling. dp converts from
    // pixelsPerPoint*72 ppi to 160 dpi, e.g. 20 pt, system font, scale 1 and 2 pixels per point
    // give 17.6 * 160 / 144 = 19.6dp.
    const double size = points * (isSystemFont ? 0.88 : 0.95) * scale;
    if (inPixels)
        return oneDecimal(size) + QStringLiteral("px");
    return oneDecimal(size * 160 / (pixelsPerPoint * 72)) + QStringLiteral("dp");
}

QString QBTAppExporter_AndroidZavira::writeTextAttributesForTextNode(const VivuTextNode& node, bool isSystemFont,
                                                                    bool useGlobalColor, quint64 colorType,
                                                                    const ZWShadow* shadow, qint64 alignment,
                                                                    bool centerVertically)
{
    QString attributes;
    const QString color = androidXmlColorForNSColor(node.textColor(), useGlobalColor, colorType);
    if (!color.isNull())
        attributes += ZWFormat(QStringLiteral("android:textColor=\"%@\"\n"), color);

    // Alignment 1 maps to right, 2 to center_horizontal and any other value to left; 2 with
    // vertical centring gives center_horizontal|center_vertical.
    QString gravity = alignment == 1 ? QStringLiteral("right") : alignment == 2 ? QStringLiteral("center_horizontal")
                                                                                : QStringLiteral("left");
    if (centerVertically)
        gravity += QStringLiteral("|center_vertical");
    attributes += ZWFormat(QStringLiteral("android:gravity=\"%@\"\n"), gravity);

    const ZWFontPtr font = node.font();
    const double scale = fragmentPatchPixelsToDeviceUnitsScale();
    const QBTMobileScreenFormat format = baseScreenFormatForExport();
    const double pixelsPerPoint = QBTMobileScreenFormatPixelsPerPoint(format);
    const double dpFactor = 160 / (pixelsPerPoint * 72);
    ZWLog(QStringLiteral("android textsize: format %ld, ppi is %.2f, dp scale %.3f"), qint64(format), pixelsPerPoint * 72,
          dpFactor);
    const QBTAppPatch* graph = innermostScreenGraph();
    // Graphs of app type 0x2000 get text size and line spacing in px; all others get dp.
    const bool pixels = graph && graph->appType() == 0x2000;
    const QString unit = pixels ? QStringLiteral("px") : QStringLiteral("dp");
    attributes += ZWFormat(QStringLiteral("android:textSize=\"%@\"\n"),
                           androidTextSize(font ? font->pointSize() : 0, isSystemFont, scale, pixelsPerPoint, pixels));

    const FontDescription description =
        font && m_environment.fontLookup ? m_environment.fontLookup(font->fontName()) : FontDescription();
    QString style;
    // Weights above 5 count as bold, and italic comes from the same lookup. Without a font or a
    // lookup function, no textStyle is written.
    if (description.weight > 5)
        style = description.italic ? QStringLiteral("bold|italic") : QStringLiteral("bold");
    else if (description.italic)
        style = QStringLiteral("italic");
    if (!style.isEmpty())
        attributes += ZWFormat(QStringLiteral("android:textStyle=\"%@\"\n"), style);

    double lineSpacing = node.lineSpacing() * scale;
    // Only positive spacing is written. In dp mode it gets the same pixel-to-dp factor as the text
    // size.
    if (lineSpacing > 0) {
        if (!pixels)
            lineSpacing *= dpFactor;
        attributes += ZWFormat(QStringLiteral("android:lineSpacingExtra=\"%@%@\"\n"), oneDecimal(lineSpacing), unit);
    }

    if (shadow) {
        // After VivuCodeNumber, the scaled blur is capped at 24 and then 1 is added. The radius
        // and both offsets are truncated to whole numbers.
        const int radius = int(std::min(VivuCodeNumber(shadow->shadowBlurRadius() * scale), 24.0) + 1);
        const int dx = int(VivuCodeNumber(shadow->shadowOffset().width() * scale));
        const int dy = int(VivuCodeNumber(shadow->shadowOffset().height() * scale));
        attributes += ZWFormat(QStringLiteral("android:shadowColor=\"%@\"\nandroid:shadowRadius=\"%d\"\n"
                                              "android:shadowDx=\"%d\"\nandroid:shadowDy=\"%d\"\n"),
                               androidXmlColor(shadow->shadowColor()), radius, dx, dy);
    }
    return attributes;
}

QString QBTAppExporter_AndroidZavira::_writeDataAccessForDataSlotNamed(const QString& slotName)
{
    const QString variable = _varNameForDataSlotNamed(slotName);
    // A slot with no variable name gives a null expression rather than a bare "AppData.".
    return variable.isNull() ? QString() : QStringLiteral("AppData.") + variable;
}

QString QBTAppExporter_AndroidZavira::_writeDataAccessForDataSlotsAsMap()
{
    return QStringLiteral("AppData.getDataSlotValues()");
}

QString QBTAppExporter_AndroidZavira::_writeDataAccessForDataSheetNamed(const QString& sheetName)
{
    const QString variable = _varNameForDataSheetNamed(sheetName);
    return variable.isNull() ? QString() : QStringLiteral("AppData.") + variable;
}

QString QBTAppExporter_AndroidZavira::_writeSetValueCodeForDataSlotNamed(const QString& slotName,
                                                                        const QString& expression)
{
    const QString variable = _varNameForDataSlotNamed(slotName);
    if (variable.isNull())
        return QString();
    // The value is assigned first and then notified under the slot's own escaped name, so
    // listeners receive the project's slot name, not the Java variable name.
    return ZWFormat(QStringLiteral("AppData.%@ = %@;  AppData.notifyDataSlotModified(\"%@\");\n"), variable, expression,
                    escapeStringForSourceCode(slotName));
}

QString QBTAppExporter_AndroidZavira::_writePropertyDeclNamed(const QString& name)
{
    return ZWFormat(QStringLiteral("public View %@;\n"), name);
}

QString QBTAppExporter_AndroidZavira::localizedStringExpressionForKey(const QString& key, const QString& value)
{
    const QBTAppPatch* graph = innermostScreenGraph();
    // With a localization sheet and a non-empty key, the text is looked up on AppData at run time
    // with an empty default. Otherwise the value is placed between quotes as given.
    if (graph && graph->localizationSheet() && !key.isEmpty())
        return ZWFormat(QStringLiteral("AppData.getLocalizedString(\"%@\", \"\")"), escapeStringForSourceCode(key));
    return ZWFormat(QStringLiteral("\"%@\""), value);
}

bool QBTAppExporter_AndroidZavira::topmostExportingProjectObjectIsAndroidView() const
{
    const auto screen = topmostExportingProjectObjectOfClass<QBTFragment>();
    // True only when the topmost exporting screen also implements QBTNestableFragmentTraits.
    return screen && dynamic_cast<const QBTNestableFragmentTraits*>(screen.get());
}
