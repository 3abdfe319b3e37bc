/*
 * Writes the iOS set-up of the expanding box as a plain UIView. The padding moves the view's
 * bounds, the styling shape's fill becomes the layer's background colour, and a border is written
 * only when the shape has a stroke style. The result holds the view class name and the init code.
 */
#include "QBTExpandingBoxClipExport.h"

#include "QBTAppExporter.h"
#include "QBTExpandingBoxClip.h"
#include "QBTMobileScreenFormat.h"
#include "QBTTextClipBaseExport.h"
#include "VivuNumberFormatting.h"
#include "ZWStringFormat.h"

namespace {

// Turns a colour into its iOS colour expression with ".CGColor" appended, as the layer properties
// below expect.
QString cgColor(const ZWColor& color)
{
    return QBTIOSColorExpression(color) + QStringLiteral(".CGColor");
}

} // namespace

QBTExpandingBoxClipExport::QBTExpandingBoxClipExport(QBTExpandingBoxClip& clip)
    : QBTClipBaseElementExport(clip), m_clip(clip)
{
}

std::optional<QVariantMap> QBTExpandingBoxClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter*,
                                                                                              const QString& varName,
                                                                                              ZWError*)
{
    QString init;
    // The padding block is written only when one of the two paddings is non-zero; with both zero
    // the bounds stay as they are.
    if (m_clip.leftPaddingInPoints() != 0 || m_clip.topPaddingInPoints() != 0) {
        // Each padding is multiplied by this pixels-per-point value and halved before the bounds
        // origin is moved back by it. For example, with a value of 2, a left padding of 10 points
        // moves origin.x by 10.
        const double ppp = QBTMobileScreenFormatPixelsPerPoint(5);
        init += ZWFormat(QStringLiteral("{\n    // Set left/top padding within the box using an offset on the box view's bounds\n"
                                        "    CGRect bounds = %@.bounds;\n    bounds.origin.x -= %@;\n"
                                        "    bounds.origin.y -= %@;\n    %@.bounds = bounds;\n}\n"),
                         varName, VivuStringFromKMFloatDisplayCoord(m_clip.leftPaddingInPoints() * ppp * 0.5),
                         VivuStringFromKMFloatDisplayCoord(m_clip.topPaddingInPoints() * ppp * 0.5), varName);
    }
    const ZWStyledRectPtr style = m_clip.boxContentStylingShape();
    // Without a shape or without a fill, a default-constructed ZWColor is written as the
    // background.
    const ZWColor fill = style && style->hasFillColor() ? style->fillColor() : ZWColor();
    init += ZWFormat(QStringLiteral("%@.layer.backgroundColor = %@;\n"), varName, cgColor(fill));
    // The border follows the stroke style, as on the canvas: a stroked box without fill keeps its border.
    if (style && style->strokeStyle() != 0) {
        init += ZWFormat(QStringLiteral("%@.layer.borderColor = %@;\n"), varName,
                         cgColor(style->hasStrokeColor() ? style->strokeColor() : ZWColor()));
        // The border width is half the stroke width, so a stroke of 4 gives a width of 2.
        init += ZWFormat(QStringLiteral("%@.layer.borderWidth = %@;\n"), varName,
                         VivuStringFromKMFloat(style->strokeWidth() / 2));
    }
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("UIView")},
                       {kQBTAppExportKey_ViewInitString, init}};
}
