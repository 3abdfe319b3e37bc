// The graphic's Android export: a View class whose onDraw redraws the shapes on its Canvas, or runs the
// painter's drawing code.
#include "QBTGraphicClipExport.h"

#include "QBTAndroidDrawingSettings.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTGraphicClip.h"
#include "QBTPlatformExporterNames.h"
#include "QBTScriptedShapePainterExport.h"
#include "VivuLayerTransformNode.h"
#include "VivuNumberFormatting.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWStyledRect.h"

#include <QTransform>
#include <cmath>

namespace {

// Both placeholders stay in the text until the end: NUMPATHS is filled in by finishedPathInit once
// every layer has advanced the path count, and IMPORTS is filled in by exportAsAndroidClassNamed
// with what the painter reported.
const QString kNumPathsPlaceholder = QStringLiteral("{{NUMPATHS}}");
const QString kImportsPlaceholder = QStringLiteral("{{IMPORTS}}");

// The arrays that hold each shape's Path and Paint once they are made.
const QString kDrawingObjectDecls =
    QStringLiteral("\n// These drawing objects are created when needed in onDraw().\n"
                   "// Statics are not thread-safe (reentrant), but this is not an issue\n"
                   "// because onDraw() is only called on the main thread.\n"
                   "private static Path[] s_paths = null;\n"
                   "private static Paint[] s_paints = null;\n");
// Opens an if block without closing it, so each layer's init can be appended inside;
// finishedPathInit adds the closing brace.
const QString kPathInitStart = QStringLiteral("if (s_paths == null) {\n"
                                              "    s_paths = new Path[{{NUMPATHS}}];\n"
                                              "    s_paints = new Paint[{{NUMPATHS}}];\n");

QString num(double value)
{
    return VivuStringFromKMFloat(value);
}

std::shared_ptr<VivuShapesNode> shapesNodeOf(const VivuLayerPtr& layer)
{
    const auto shapeLayer = std::dynamic_pointer_cast<VivuShapeLayer>(layer);
    // Layers that are not shape layers give null, and callers then skip them.
    return shapeLayer ? shapeLayer->shapesNode() : nullptr;
}

// A colour component as an ARGB byte: cut toward zero.
int colourByte(double component)
{
    return int(std::trunc(VivuCodeNumber(component * 255)));
}

// For a count of 3, the arrays become new Path[3] and new Paint[3].
QString finishedPathInit(QString pathInit, qint64 pathCount)
{
    pathInit += QStringLiteral("}\n");
    return pathInit.replace(kNumPathsPlaceholder, ZWFormat(QStringLiteral("%ld"), pathCount));
}

} // namespace

// With a null exporter, both casts give null, the package id is empty, the constructors template
// is skipped and no file is written, yet true is still returned.
bool QBTGraphicClipExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError*)
{
    const auto* names = dynamic_cast<const QBTAndroidExporterNames*>(exporter);
    const QString packageId = names ? names->packageId() : QString();
    const auto* settings = dynamic_cast<const QBTAndroidDrawingSettings*>(exporter);

    QString text = ZWFormat(QStringLiteral("package %@;\n\n"), packageId);
    text += QStringLiteral("import android.content.*;\nimport android.content.res.TypedArray;\n"
                           "import android.graphics.*;\nimport android.text.*;\nimport android.util.*;\n"
                           "import android.view.*;\n")
            + kImportsPlaceholder + QStringLiteral("\n");
    text += ZWFormat(QStringLiteral("public class %@ extends View {\n\n\n"), className);
    if (exporter) {
        text += QBTAppExporter::fillCodeTemplate(
            exporter->readCodeTemplate(QStringLiteral("android_view_constructors_java")),
            {{QStringLiteral("{{CLASSNAME}}"), className},
             {QStringLiteral("{{INIT_CODE}}"),
              VivuIndentedString(QStringLiteral("\nsetLayerType(LAYER_TYPE_HARDWARE, null);"), 8)}});
    }
    // Only the painter branch fills imports; otherwise the placeholder is replaced with nothing.
    QString imports;
    if (const QBTScriptedShapePainterBasePtr painter = m_clip.scriptedShapePainter()) {
        if (const std::optional<QString> method =
                _writeAndroidOnDrawMethodFromShapePainterWithClassName(className, exporter, &imports)) {
            text += *method;
        } else {
            // When the painter writes no onDraw, a warning comment takes its place and the class
            // is still written without an onDraw override.
            const QString plugin = painter->pluginPackageIdentifier();
            ZWLog(QStringLiteral("** no Android code from shape painter: %@"), plugin);
            text += ZWFormat(QStringLiteral("\n\n    /* Warning: plugin '%@' did not write Android code for onDraw() */\n\n"),
                             QBTCommentSafeString(plugin));
        }
    } else {
        // Scaling applies only when the exporter also provides Android drawing settings and those
        // settings ask for it.
        const bool scaling = settings && settings->applyDeviceScalingToGraphics();
        text += VivuIndentedString(_writeAndroidOnDrawMethodWithClassName(className, scaling, exporter), 4);
    }
    text += QStringLiteral("\n}\n");
    text.replace(kImportsPlaceholder, imports);

    // For package "com.ex.app" and class "Logo", the path is java/com/ex/app/Logo.java.
    QString folder = ZWFormat(QStringLiteral("java/%@"), packageId);
    folder.replace(QLatin1Char('.'), QLatin1Char('/'));
    const QString fileName = ZWFormat(QStringLiteral("%@/%@.java"), folder, className);
    ZWLog(QStringLiteral("exporting graphic '%@' as Java class: %@"), m_clip.name(), fileName);
    if (exporter)
        exporter->writeSourceCode(text, fileName, &m_clip);
    return true;
}

// Statics from the shape nodes collect in decls and are placed ahead of the onDraw override, and
// the body is indented inside it.
QString QBTGraphicClipExport::_writeAndroidOnDrawMethodWithClassName(const QString&, bool applyScalingForFrame,
                                                                     QBTAppExporter*)
{
    QString decls;
    QString body = QStringLiteral("Path path;\nPaint paint;\n\nsuper.onDraw(canvas);\n\n");
    const std::shared_ptr<VivuShapeLayer> stretchable = m_clip._shapeLayerThatCanBeStretchedToFillLayout();
    const auto stretchableNode = shapesNodeOf(stretchable);
    // The stretched form is used only without a painter, so a painter clip always takes the
    // layered branch.
    if (stretchableNode && !m_clip.scriptedShapePainter()) {
        // One shape, stretched to the view's size.
        const ZWStyledShapePtr shape = stretchableNode->shapes().isEmpty() ? nullptr : stretchableNode->shapes().first();
        if (const auto rect = std::dynamic_pointer_cast<ZWStyledRect>(shape)) {
            const KMRect r = rect->kmRect();
            if (applyScalingForFrame) {
                // For a 100 by 50 rectangle, the canvas is scaled by layout width over 100 and
                // layout height over 50.
                body += ZWFormat(QStringLiteral("canvas.scale(m_realLayoutWidthInPx/%@f, m_realLayoutHeightInPx/%@f);\n"),
                                 num(r.w), num(r.h));
            }
            // Moves by half the rectangle, (50, 25) for 100 by 50, so a rectangle drawn around the
            // origin spans the view from its corner.
            body += ZWFormat(QStringLiteral("canvas.translate(%@f, %@f);\n"), num(r.w * 0.5), num(r.h * 0.5));
            body += writeWithRectangleCentredOnOrigin(*rect, [&] {
                QString statics;
                const QString code = stretchableNode->writeAndroidCanvasCode(
                    QString(), QString(), nullptr, &statics, nullptr, false, m_clip.layerOpacityForExport(stretchable));
                decls += statics;
                return code;
            });
        } else if (shape && shape->numberOfSegments() > 0) {
            const std::array<QString, 4> ends =
                lineEndTextsForExport(*shape, QStringLiteral("canvas.getWidth()"), QStringLiteral("canvas.getHeight()"),
                                      QStringLiteral("0.0f"));
            body += ZWFormat(QStringLiteral("path = new Path();\npath.moveTo(%@, %@);\npath.lineTo(%@, %@);\npath.close();\n"),
                             ends[0], ends[1], ends[2], ends[3]);
            // Without a stroke style or with zero width the path is built but never drawn.
            if (shape->strokeStyle() != 0 && shape->strokeWidth() > 0) {
                const std::array<double, 4> rgba = shape->strokeColor().rgba();
                body += QStringLiteral("\npaint = new Paint(Paint.ANTI_ALIAS_FLAG);\npaint.setStyle(Paint.Style.STROKE);\n");
                // Alpha comes first for setARGB, taken from the fourth rgba component.
                body += ZWFormat(QStringLiteral("paint.setARGB(%d, %d, %d, %d);\n"), colourByte(rgba[3]),
                                 colourByte(rgba[0]), colourByte(rgba[1]), colourByte(rgba[2]));
                body += ZWFormat(QStringLiteral("paint.setStrokeWidth(%@f);\n"), num(shape->strokeWidth()));
                body += ZWFormat(QStringLiteral("paint.setStrokeCap(Paint.Cap.%@);\n"),
                                 shape->strokeCapStyle() == 1 ? QStringLiteral("ROUND") : QStringLiteral("SQUARE"));
                body += QStringLiteral("canvas.drawPath(path, paint);\n");
            }
        }
    } else {
        // Every content layer, bottom first, placed as the layout placed it.
        decls += kDrawingObjectDecls;
        // Layer inits gather in pathInit while the loop runs, and the block is put before the body
        // afterwards, once the final count is known.
        QString pathInit = kPathInitStart;
        const QBTGraphicClip::ExportPlacement placement = m_clip.exportPlacement();
        body += QStringLiteral("canvas.save();\n");
        if (applyScalingForFrame) {
            // With a frame 100 wide and a layout of 300 px, displayScale is 3; a layout width of
            // zero or less falls back to the canvas width.
            body += ZWFormat(QStringLiteral("float displayScale = ((m_realLayoutWidthInPx > 0.0f) ? m_realLayoutWidthInPx : "
                                            "canvas.getWidth()) / %@f;\ncanvas.scale(displayScale, displayScale);\n\n"),
                             num(placement.frame.width()));
        }
        // A point p lands at offset + scale × (p − anchor): with anchor (10, 10), scale 2 and
        // offset (0, 0), the point (15, 10) lands at (10, 0).
        body += ZWFormat(QStringLiteral("canvas.translate(%@f, %@f);\ncanvas.scale(%@f, %@f);\ncanvas.translate(%@f, %@f);\n"),
                         num(placement.offset.x()), num(placement.offset.y()), num(placement.scale),
                         num(placement.scale), num(-placement.anchor.x()), num(-placement.anchor.y()));
        // One counter runs across all layers, so each node's paths take the next free slots in
        // s_paths and s_paints.
        qint64 pathIndex = 0;
        const QList<VivuLayerPtr> layers = m_clip.contentShapeLayers();
        // Walks the list from its end, so the last layer is drawn first and lies beneath the
        // others.
        for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
            const VivuLayerPtr& layer = *it;
            // A layer without a layer transform node is scaled by 1.
            const auto* transform = dynamic_cast<const VivuLayerTransformNode*>(layer->transformNode().get());
            const double opacity = m_clip.layerOpacityForExport(layer);
            body += ZWFormat(QStringLiteral("\ncanvas.save();\ncanvas.scale(%@f, %@f);\n"),
                             num(transform ? transform->scaleX() : 1.0), num(transform ? transform->scaleY() : 1.0));
            ZWLog(QStringLiteral("writing graphic '%@' android canvas code, layer's global opacity %.3f"),
                  m_clip.name(), opacity);
            if (const auto node = shapesNodeOf(layer)) {
                QString statics;
                QString layerInit;
                body += node->writeAndroidCanvasCode(QStringLiteral("s_paths"), QStringLiteral("s_paints"), &pathIndex,
                                                     &statics, &layerInit, false, opacity);
                decls += statics;
                pathInit += VivuIndentedString(layerInit, 4);
            }
            // Restoring after each layer keeps one layer's scale from carrying into the next.
            body += QStringLiteral("\ncanvas.restore();\n\n");
        }
        body += QStringLiteral("canvas.restore();\n");
        body = ZWFormat(QStringLiteral("%@\n%@"), finishedPathInit(pathInit, pathIndex), body);
    }
    return decls + QStringLiteral("\n@Override\nprotected void onDraw(Canvas canvas) {\n") + VivuIndentedString(body, 4)
           + QStringLiteral("}\n");
}

// Builds the same path and paint arrays as the layered branch but drops each node's drawing code,
// keeping only statics and init; the painter's writer then writes onDraw from the transform, the
// finished init and the layout size. Returns nullopt without a painter, a writer or a method, and
// the caller then writes the warning.
std::optional<QString> QBTGraphicClipExport::_writeAndroidOnDrawMethodFromShapePainterWithClassName(
    const QString& className, QBTAppExporter* exporter, QString* imports)
{
    const QBTScriptedShapePainterBasePtr painter = m_clip.scriptedShapePainter();
    if (!painter)
        return std::nullopt;
    // Canvas pixels of the screen to the view's pixels.
    const QTransform transform = m_clip.exportContentTransform(1.0);
    // Six numbers in the order m11, m12, m21, m22, dx, dy.
    const QString transformText = VivuCodeFormat(QStringLiteral("{%ff, %ff, %ff, %ff, %ff, %ff}"), transform.m11(),
                                           transform.m12(), transform.m21(), transform.m22(), transform.dx(),
                                           transform.dy());

    QString decls = kDrawingObjectDecls + QStringLiteral("\n");
    QString pathInit = kPathInitStart;
    qint64 pathIndex = 0;
    const QList<VivuLayerPtr> layers = m_clip.contentShapeLayers();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        if (const auto node = shapesNodeOf(*it)) {
            QString statics;
            QString layerInit;
            node->writeAndroidCanvasCode(QStringLiteral("s_paths"), QStringLiteral("s_paints"), &pathIndex, &statics,
                                         &layerInit, false, m_clip.layerOpacityForExport(*it));
            decls += statics;
            pathInit += VivuIndentedString(layerInit, 4);
        }
    }
    const auto writer = painterWriter(exporter);
    if (!writer)
        return std::nullopt;
    const std::optional<QString> method =
        writer->writeAndroidOnDrawWithClassName(className, transformText, finishedPathInit(pathInit, pathIndex),
                                                m_clip.layoutFrame().size(), exporter, imports);
    if (!method)
        return std::nullopt;
    // The decls are indented to sit in the class body, and the painter's method follows them
    // unchanged.
    return ZWFormat(QStringLiteral("%@%@"), VivuIndentedString(decls, 4), *method);
}
