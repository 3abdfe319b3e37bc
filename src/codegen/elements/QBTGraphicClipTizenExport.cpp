// The graphic's Tizen export: an EFL rectangle object for a plain rectangle, else an image object showing a
// picture of the element rendered at export.
#include "QBTGraphicClipExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTGraphicClip.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWStyledRect.h"

#include <cmath>
#include <typeinfo>

namespace {

// This error code is reported when rendering is refused the graphics lock.
constexpr int kGraphicsLockErrorCode = 62000;

// A colour component as an EFL byte: cut toward zero.
int colourByte(double component)
{
    // Truncation means 0.999 gives 254 and only 1.0 reaches 255. Components outside 0 to 1 are not
    // clamped.
    return int(std::trunc(component * 255));
}

qint64 roundedUp(double value)
{
    // Rounding up gives a fractional pixel room; for example, 10.2 gives 11 and -0.5 gives 0.
    return qint64(std::ceil(value));
}

} // namespace

QRectF QBTGraphicClipExport::_renderRegionForExport() const
{
    const QRectF frame = m_clip.layoutFrame();
    // The origin is kept, and only the size is rounded up; for example, 10.2×5 becomes 11×5.
    return QRectF(frame.x(), frame.y(), std::ceil(frame.width()), std::ceil(frame.height()));
}

std::optional<QVariantMap> QBTGraphicClipExport::exportForTizenEFLWithExporter(QBTAppExporter* exporter,
                                                                               const QString& varName,
                                                                               const QString& containerVarName,
                                                                               ZWError* error)
{
    const std::array<double, 4> colour = m_clip.firstShapeFillColorSRGB();
    const QVariantMap decls{{QStringLiteral("graphic"), QStringLiteral("Evas_Object *")}};

    // A clip outside the layout flow is cut to the tile, or to its own size when there is no tiled
    // subpatch, measured from (0, 0). For example, a 20×10 frame at (90, 0) in a 100×100 tile
    // becomes 10×10 at (90, 0).
    const bool inFlow = m_clip.followsLayoutFlow();
    QRectF frame = m_clip.layoutFrame();
    if (!inFlow) {
        const VivuTiledPatch* tiled = m_clip.tiledSubpatch();
        const QSizeF tile = tiled ? tiled->tileSize() : frame.size();
        const QRectF tileRect(QPointF(0, 0), tile);
        frame = frame.intersected(tileRect);
        ZWLog(QStringLiteral("... clip '%@' not in flow, so intersecting with %@"), m_clip.name(),
              ZWStringFromRect(tileRect));
    }
    // The size is rounded up after the cut, so the minimum size below is in whole pixels.
    frame.setWidth(std::ceil(frame.width()));
    frame.setHeight(std::ceil(frame.height()));

    QString code = ZWFormat(QStringLiteral("// Element '%@'\n// layout frame is %@; %@\n"),
                            QBTCommentSafeString(m_clip.name()), ZWStringFromRect(frame),
                            inFlow ? QStringLiteral("is in layout flow") : QStringLiteral("not in layout flow"));
    // The generated comment above keeps the original y; for an element in the flow, the padding
    // below then gets a y of 0.
    if (inFlow)
        frame.moveTop(0);

    // This is null when there is no base shape layer.
    const auto baseNode = [this]() -> std::shared_ptr<VivuShapesNode> {
        const auto layer = m_clip.baseShapeLayer();
        return layer ? layer->shapesNode() : nullptr;
    }();
    const ZWStyledShapePtr firstShape = baseNode && !baseNode->shapes().isEmpty() ? baseNode->shapes().first() : nullptr;
    // Only a plain rectangle: an oval (a rectangle subclass) is drawn as a picture.
    const ZWStyledShape* shape = firstShape.get();
    // The type must match exactly, so a null shape or any subclass goes to the picture path. The
    // rectangle takes the colour read at the top, each component cut to a byte.
    if (shape && typeid(*shape) == typeid(ZWStyledRect)) {
        code += ZWFormat(QStringLiteral("graphic = evas_object_rectangle_add(evas_object_evas_get(%@));\n"),
                         containerVarName);
        code += ZWFormat(QStringLiteral("evas_object_color_set(graphic, %d, %d, %d, %d);\n"), colourByte(colour[0]),
                         colourByte(colour[1]), colourByte(colour[2]), colourByte(colour[3]));
    } else {
        bool refused = false;
        // The rendered region is the layout frame rounded up, not the tile-cut frame used for the
        // size hints.
        const std::shared_ptr<ZWKMPixelBuffer> picture =
            m_clip._renderSubpatchRegionForExport(_renderRegionForExport(), QBT_EXPORT_METHOD_NAME, &refused);
        // A refused lock fails the whole export with an error. A missing or unwritten picture only
        // leaves this element out, with a warning.
        if (refused) {
            if (exporter)
                exporter->warnings().append(ZWFormat(QStringLiteral("The graphic '%@' could not be rendered: the "
                                                                    "graphics lock was refused"),
                                                     m_clip.name()));
            ZWError::set(error, kVivuErrorDomain, kGraphicsLockErrorCode,
                         QStringLiteral("Unable to get graphics lock (application error)"));
            return std::nullopt;
        }
        // Without the picture file the image object would show nothing: the element is left out instead.
        QString path;
        ZWError writeError;
        if (!picture || !exporter || !exporter->writePixelBuffer(picture->kmPixelBuffer(), false, &path, &writeError)) {
            if (exporter) {
                exporter->warnings().append(
                    picture ? ZWFormat(QStringLiteral("The picture of the graphic '%@' could not be written (%@)"),
                                       m_clip.name(), writeError.description)
                            : ZWFormat(QStringLiteral("The graphic '%@' gave no picture to export"), m_clip.name()));
            }
            return std::nullopt;
        }
        // The asset is named from the screen and clip names and then sanitized. The generated code
        // loads it as that name plus .png from IMAGES_DIR and logs an error if loading fails.
        const QString assetName = exporter->sanitizeAssetName(
            ZWFormat(QStringLiteral("%@_%@"), exportingScreenName(*exporter), m_clip.name()));
        exporter->writeImageAsset({{QStringLiteral("png"), path}}, assetName, &m_clip);
        const QString fileName = ZWFormat(QStringLiteral("%@.png"), assetName);
        code += ZWFormat(QStringLiteral("graphic = elm_image_add(%@);\n"
                                        "if ( !elm_image_file_set(graphic, IMAGES_DIR \"/%@\", NULL)) {\n"
                                        "    dlog_print(DLOG_ERROR, LOG_TAG, \"** %%s: could not set image %%s\", "
                                        "__func__, \"%@\");\n}\n"),
                         containerVarName, QBTObjCStringLiteralText(fileName), QBTObjCStringLiteralText(fileName));
    }
    // Both kinds of element end the same way: shown, given a minimum size from the frame, aligned
    // top-left, placed by padding at x and y, and assigned to varName.
    code += ZWFormat(QStringLiteral("evas_object_show(graphic);\n"
                                    "evas_object_size_hint_min_set(graphic, %ld, %ld);\n"
                                    "evas_object_size_hint_align_set(graphic, 0.0, 0.0);  // zero for both means "
                                    "'align top-left'\n"
                                    "evas_object_size_hint_padding_set(graphic, %ld, 0, %ld, 0);  // inside stack "
                                    "layout these work as x/y coords\n"
                                    "%@ = graphic;\n"),
                     roundedUp(frame.width()), roundedUp(frame.height()), roundedUp(frame.x()), roundedUp(frame.y()),
                     varName);
    // The result declares the local `graphic` variable and carries the init code.
    return QVariantMap{{kQBTAppExportKey_ViewCVarDecls, decls}, {kQBTAppExportKey_ViewInitString, code}};
}
