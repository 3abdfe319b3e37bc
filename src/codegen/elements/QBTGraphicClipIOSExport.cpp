// The graphic's iOS and watch export: a UIView class whose drawRect: redraws the shapes with Quartz (or
// runs the painter's drawing code), and a coloured group on the watch.
#include "QBTGraphicClipExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTGraphicClip.h"
#include "QBTInteractEventSequence.h"
#include "QBTScriptedShapePainterExport.h"
#include "VivuLayerTransformNode.h"
#include "VivuNumberFormatting.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStringFormat.h"
#include "ZWStyledRect.h"

#include <QTransform>
#include <cmath>

namespace {

// These markers are replaced after the parts they stand for are known: the static functions, the
// imports and the path count.
const QString kStaticFuncsPlaceholder = QStringLiteral("{{STATICFUNCS}}");
const QString kImportsPlaceholder = QStringLiteral("{{IMPORTS}}");
const QString kNumPathsPlaceholder = QStringLiteral("{{NUMPATHS}}");

QString num(double value)
{
    return VivuStringFromKMFloat(value);
}

VivuLayerTransformNode* transformOfLayer(const VivuLayerPtr& layer)
{
    // Gives null for a null layer or for a transform node of another type; callers then emit a
    // scale of 1.
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

std::shared_ptr<VivuShapesNode> shapesNodeOf(const VivuLayerPtr& layer)
{
    // A layer that is not a shape layer gives no shapes node, so it gets no path code.
    const auto shapeLayer = std::dynamic_pointer_cast<VivuShapeLayer>(layer);
    return shapeLayer ? shapeLayer->shapesNode() : nullptr;
}

bool isOne(double value)
{
    // The tolerance means that a scale within 1e-9 of 1 emits no extra scale call.
    return std::abs(value - 1.0) < 1e-9;
}

// The statements that stroke the current path of a stretched line.
QString lineStrokeCode(const ZWStyledShape& shape)
{
    // Nothing is emitted when the stroke style is 0 or the width is not above 0; the negated test
    // also rejects a NaN width.
    if (shape.strokeStyle() == 0 || !(shape.strokeWidth() > 0))
        return QString();
    const std::array<double, 4> rgba = shape.strokeColor().rgba();
    // Colour, width and cap are set before CGContextStrokePath so they apply to the path already
    // built. A cap style of 1 gives a round cap, and every other value gives a butt cap.
    return ZWFormat(QStringLiteral("CGContextSetRGBStrokeColor(ctx, %@, %@, %@, %@);\n"), num(rgba[0]), num(rgba[1]),
                    num(rgba[2]), num(rgba[3]))
           + ZWFormat(QStringLiteral("CGContextSetLineWidth(ctx, %@);\n"), num(shape.strokeWidth()))
           + ZWFormat(QStringLiteral("CGContextSetLineCap(ctx, %@);\n"),
                      shape.strokeCapStyle() == 1 ? QStringLiteral("kCGLineCapRound") : QStringLiteral("kCGLineCapButt"))
           + QStringLiteral("CGContextStrokePath(ctx);\n");
}

} // namespace

// Collects the iOS class names that the tap interaction's events target and reports them as
// imports. The layout frames and class name are not read. Without tap enabled or without a tap
// sequence, the caller's set is cleared to empty.
void QBTGraphicClipExport::preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat&, const QString&,
                                                              QBTAppExporter* exporter, std::set<QString>* imports)
{
    std::set<QString> classNames;
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        if (const QBTInteractEventSequencePtr sequence =
                m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap)) {
            for (const QBTInteractEventDescriptorPtr& event : sequence->interactEvents()) {
                const std::set<QString> targets = collectIOSClassNamesTargetedByInteractEvent(event, exporter);
                // A set is used, so a class targeted by several events is listed once.
                classNames.insert(targets.begin(), targets.end());
            }
        }
    }
    // This replaces the caller's set rather than adding to it.
    if (imports)
        *imports = classNames;
}

// Builds the header and implementation of a UIView subclass and gives both to the exporter. It
// returns true in every case and never sets the error. With a null exporter, the text is built but
// nothing is written.
bool QBTGraphicClipExport::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError*)
{
    QString touchHeader;
    QString touchImpl;
    writeDefaultIOSTouchActionHeader(&touchHeader, &touchImpl);

    QString header = ZWFormat(QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface %@ : UIView\n\n"), className);
    // Each linked data slot gets one id property, named by the map key.
    if (const std::optional<QMap<QString, QString>> linked = linkedDataSlotsByIOSPropertyName()) {
        for (auto it = linked->cbegin(); it != linked->cend(); ++it)
            header += ZWFormat(QStringLiteral("@property (nonatomic) id %@;\n"), it.key());
    }
    header += touchHeader;
    header += QStringLiteral("\n- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;\n\n@end\n");

    // The imports marker stays in the text until the painter path has produced the imports, and is
    // replaced at the very end.
    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n%@\n@interface %@ () \n@end\n\n@implementation %@\n\n"),
                            className, kImportsPlaceholder, className, className);
    impl += QStringLiteral("- (BOOL)isOpaque\n{\n    return NO;\n}\n\n");
    // The static functions marker reserves a spot above drawRect:, because the functions are known
    // only after the drawing body has been generated.
    impl += kStaticFuncsPlaceholder;
    QString staticFuncs;
    QString imports;
    // With a painter, drawRect: comes from the painter and may fill imports; if the painter gives
    // no method, the class has no drawRect: at all. Without a painter, the Quartz body fills
    // staticFuncs and imports stays empty.
    if (m_clip.scriptedShapePainter()) {
        if (const std::optional<QString> method =
                _writeIOSDrawRectMethodFromShapePainterWithClassName(className, exporter, &imports))
            impl += *method;
    } else {
        const QString body = _writeIOSDrawRectCodeWithClassName(className, exporter, &staticFuncs);
        impl += ZWFormat(QStringLiteral("- (void)drawRect:(CGRect)rect\n{\n%@}\n"), VivuIndentedString(body, 4));
    }
    impl += QStringLiteral("\n");
    // In the painter path staticFuncs is empty, so this simply removes the marker.
    impl.replace(kStaticFuncsPlaceholder, staticFuncs);
    impl += QStringLiteral("- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect\n{\n}\n\n");
    impl += touchImpl;
    impl += QStringLiteral("@end\n");
    impl.replace(kImportsPlaceholder, imports);

    if (exporter) {
        // Both files are named after the class, with .h and .m added.
        exporter->writeSourceCode(header, className + QStringLiteral(".h"), &m_clip);
        exporter->writeSourceCode(impl, className + QStringLiteral(".m"), &m_clip);
    }
    return true;
}

// Builds the body of drawRect: in one of two modes and passes the needed static functions out
// through staticFuncs. The class name is not read. The outer save and restore of the context state
// keep every transform emitted here inside this draw.
QString QBTGraphicClipExport::_writeIOSDrawRectCodeWithClassName(const QString&, QBTAppExporter* exporter,
                                                                 QString* staticFuncs)
{
    QString body = QStringLiteral("CGContextRef ctx = UIGraphicsGetCurrentContext();\n\nCGContextSaveGState(ctx);\n");
    QString funcs;
    const std::shared_ptr<VivuShapeLayer> stretchable = m_clip._shapeLayerThatCanBeStretchedToFillLayout();
    const auto stretchableNode = shapesNodeOf(stretchable);
    // Stretch mode applies only when the stretchable layer has a shapes node and the clip has no
    // painter. In every other case, all content layers are drawn where the layout placed them.
    if (stretchableNode && !m_clip.scriptedShapePainter()) {
        // One shape, stretched to the view's bounds.
        body += ZWFormat(QStringLiteral("    CGContextSetAlpha(ctx, %@);\n"),
                         num(m_clip.layerOpacityForExport(stretchable)));
        // Only the stretchable layer's first shape is drawn. An empty node gives null, and then
        // only the alpha is emitted.
        const ZWStyledShapePtr shape = stretchableNode->shapes().isEmpty() ? nullptr : stretchableNode->shapes().first();
        if (const auto rect = std::dynamic_pointer_cast<ZWStyledRect>(shape)) {
            const KMRect r = rect->kmRect();
            // The scale maps the rect's own size onto the view bounds, and the translate by half
            // the size undoes the centring applied during the write. For example, a 40×20 rect in
            // a 200×100 view is scaled by 5 and 5 and shifted by (20, 10), so the rect drawn at
            // {-20, -10, 40, 20} fills the bounds.
            body += ZWFormat(QStringLiteral("    CGContextScaleCTM(ctx, self.bounds.size.width/%@, "
                                            "self.bounds.size.height/%@);\n"),
                             num(r.w), num(r.h));
            body += ZWFormat(QStringLiteral("    CGContextTranslateCTM(ctx, %@, %@);\n"), num(r.w * 0.5), num(r.h * 0.5));
            // The write runs while the rect is centred, so the emitted geometry is relative to the
            // rect's centre; the rect is restored afterwards.
            body += VivuIndentedString(writeWithRectangleCentredOnOrigin(*rect, [&] {
                                           return stretchableNode->writeIOSQuartzCode(QString(), nullptr, &funcs,
                                                                                      nullptr, false);
                                       }),
                                       4);
        } else if (shape && shape->numberOfSegments() > 0) {
            // Any other shape with at least one segment is drawn as a line whose ends are bounds
            // expressions, so it stretches with the view. For example, a horizontal line gets
            // self.bounds.size.height/2 for both y values. The segment check matters because the
            // helper reads segment 0.
            const std::array<QString, 4> ends =
                lineEndTextsForExport(*shape, QStringLiteral("self.bounds.size.width"),
                                      QStringLiteral("self.bounds.size.height"), QStringLiteral("0.0"));
            body += ZWFormat(QStringLiteral("    CGContextMoveToPoint(ctx, %@, %@);\n"
                                            "    CGContextAddLineToPoint(ctx, %@, %@);\n"),
                             ends[0], ends[1], ends[2], ends[3]);
            // Only stroke statements follow the path, so an unstroked line builds a path that is
            // never painted.
            body += VivuIndentedString(lineStrokeCode(*shape), 4);
        }
    } else {
        // Every content layer, bottom first, placed as the layout placed it: the anchor of the content at the
        // root centre's offset from the frame's origin, in device units.
        QString pathInit = QStringLiteral("static const NSInteger s_numPaths = {{NUMPATHS}};\n"
                                          "static CGMutablePathRef *s_paths;\n"
                                          "static dispatch_once_t onceToken;\n"
                                          "dispatch_once(&onceToken, ^{\n"
                                          "   s_paths = malloc(s_numPaths * sizeof(CGMutablePathRef));\n");
        // The placement comes from the clip, and the emitted code applies it after the
        // device-units scale.
        const QBTGraphicClip::ExportPlacement placement = m_clip.exportPlacement();
        // This scales canvas pixels to device units. Without an exporter it is 1, and then no
        // extra scale is emitted.
        const double k = exporter ? exporter->fragmentPatchPixelsToDeviceUnitsScale() : 1.0;
        if (!isOne(k))
            body += ZWFormat(QStringLiteral("    CGContextScaleCTM(ctx, %@, %@);\n"), num(k), num(k));
        // The emitted order is: translate to the offset, scale, then translate by minus the
        // anchor, so a point at the anchor lands on the offset. For example, with anchor (50, 50),
        // scale 2 and offset (100, 80), the point (60, 50) goes to (10, 0), then (20, 0), then
        // (120, 80).
        body += ZWFormat(QStringLiteral("    CGContextTranslateCTM(ctx, %@, %@);\n    CGContextScaleCTM(ctx, %@, %@);\n"
                                        "    CGContextTranslateCTM(ctx, %@, %@);\n"),
                         num(placement.offset.x()), num(placement.offset.y()), num(placement.scale),
                         num(placement.scale), num(-placement.anchor.x()), num(-placement.anchor.y()));
        // One counter is shared across all layers, so each path gets its own slot in s_paths; its
        // final value becomes s_numPaths.
        qint64 pathIndex = 0;
        const QList<VivuLayerPtr> layers = m_clip.contentShapeLayers();
        // The list is walked in reverse, so its first layer is painted last and ends up on top.
        for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
            const VivuLayerPtr& layer = *it;
            const VivuLayerTransformNode* transform = transformOfLayer(layer);
            body += ZWFormat(QStringLiteral("    \n    CGContextSetAlpha(ctx, %@);\n"),
                             num(m_clip.layerOpacityForExport(layer)));
            // Each layer's scale comes from its transform node, or is 1 without one. The matching
            // restore below undoes it, so scales do not pile up from layer to layer.
            body += ZWFormat(QStringLiteral("    \n    CGContextSaveGState(ctx);\n    CGContextScaleCTM(ctx, %@, %@);\n"),
                             num(transform ? transform->scaleX() : 1.0), num(transform ? transform->scaleY() : 1.0));
            if (const auto node = shapesNodeOf(layer)) {
                QString layerInit;
                QString layerFuncs;
                const QString code = node->writeIOSQuartzCode(QStringLiteral("s_paths"), &pathIndex, &layerFuncs,
                                                              &layerInit, false);
                // Each layer's output goes three ways: static functions into funcs, one-time path
                // setup into the dispatch_once block, and drawing statements into the body.
                funcs += layerFuncs;
                pathInit += VivuIndentedString(layerInit, 4);
                body += VivuIndentedString(code, 4);
            }
            body += QStringLiteral("    \n    CGContextRestoreGState(ctx);\n    \n");
        }
        pathInit += QStringLiteral("});\n\n");
        // The path count is known only after every layer has advanced pathIndex, so the marker is
        // filled in here.
        pathInit.replace(kNumPathsPlaceholder, ZWFormat(QStringLiteral("%ld"), pathIndex));
        // The statics and their dispatch_once setup are prepended, so they come before the first
        // context call; dispatch_once builds the paths once per process instead of on every draw.
        body.prepend(pathInit);
    }
    body += QStringLiteral("CGContextRestoreGState(ctx);\n");
    // A null staticFuncs drops the collected functions.
    if (staticFuncs)
        *staticFuncs = funcs;
    return body;
}

// Builds the path setup and the per-layer styles the painter's drawing code uses, then lets the
// painter's writer produce the whole drawRect: method. There is no method when the clip has no
// painter.
std::optional<QString> QBTGraphicClipExport::_writeIOSDrawRectMethodFromShapePainterWithClassName(
    const QString& className, QBTAppExporter* exporter, QString* imports)
{
    const QBTScriptedShapePainterBasePtr painter = m_clip.scriptedShapePainter();
    if (!painter)
        return std::nullopt;
    // Canvas pixels to the view's points: the same placement as the drawing without a painter.
    const double k = exporter ? exporter->fragmentPatchPixelsToDeviceUnitsScale() : 1.0;
    const QTransform transform = m_clip.exportContentTransform(k);
    // The values are written in m11, m12, m21, m22, dx, dy order, matching the a, b, c, d, tx, ty
    // fields of a CGAffineTransform literal.
    const QString transformText = VivuCodeFormat(QStringLiteral("{%f, %f, %f, %f, %f, %f}"), transform.m11(), transform.m12(),
                                           transform.m21(), transform.m22(), transform.dx(), transform.dy());

    QString pathInit;
    qint64 pathIndex = 0;
    const QList<VivuLayerPtr> layers = m_clip.contentShapeLayers();
    // Paths are generated as in the plain drawing, in the same reversed layer order. The drawing
    // statements and static functions are discarded; only the setup part is kept.
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        const auto node = shapesNodeOf(*it);
        // Every layer adds one dictionary, left empty for a non-shape layer or an empty node, so
        // s_pathStyles has one entry per layer in drawing order.
        QString style = QStringLiteral("@{ ");
        if (node) {
            QString layerInit;
            QString unusedFuncs;
            node->writeIOSQuartzCode(QStringLiteral("s_paths"), &pathIndex, &unusedFuncs, &layerInit, false);
            pathInit += VivuIndentedString(layerInit, 4);
            if (!node->shapes().isEmpty()) {
                // The style is taken from the layer's first shape only: colours in sRGB, and the
                // fill and stroke styles as integers.
                const ZWStyledShape& shape = *node->shapes().first();
                const std::array<double, 4> fill = shape.fillColor().rgba_sRGB();
                const std::array<double, 4> stroke = shape.strokeColor().rgba_sRGB();
                style += VivuCodeFormat(QStringLiteral("\n        @\"fillColor\": @[ @(%f), @(%f), @(%f), @(%f) ],\n"
                                                 "        @\"strokeColor\": @[ @(%f), @(%f), @(%f), @(%f) ],\n"
                                                 "        @\"fillStyle\": @(%ld),\n"
                                                 "        @\"strokeStyle\": @(%ld),\n"
                                                 "        @\"strokeWidth\": @(%f),\n"),
                                  fill[0], fill[1], fill[2], fill[3], stroke[0], stroke[1], stroke[2], stroke[3],
                                  qint64(shape.fillStyle()), qint64(shape.strokeStyle()), shape.strokeWidth());
            }
        }
        style += QStringLiteral("    }");
        pathInit += ZWFormat(QStringLiteral("\n    [(NSMutableArray *)s_pathStyles addObject:%@];\n"), style);
    }
    // The header is built after the loop because s_numPaths needs the final pathIndex.
    pathInit = ZWFormat(QStringLiteral("static const NSInteger s_numPaths = %ld;\n"
                                       "static CGMutablePathRef *s_paths;\n"
                                       "static NSArray *s_pathStyles;\n"
                                       "static dispatch_once_t onceToken;\n"
                                       "dispatch_once(&onceToken, ^{\n"
                                       "   s_paths = malloc(s_numPaths * sizeof(CGMutablePathRef));\n"
                                       "   s_pathStyles = [[NSMutableArray alloc] initWithCapacity:s_numPaths];\n"),
                        pathIndex)
               + pathInit + QStringLiteral("});\n\n");
    // The base size is the layout frame in device units; for example, a 100×50 frame at k = 2
    // gives 200×100.
    const QSizeF baseSize = m_clip.layoutFrame().size() * k;
    const auto writer = painterWriter(exporter);
    // If no writer can be made, the result is no method.
    if (!writer)
        return std::nullopt;
    return writer->writeIOSDrawRectWithClassName(className, transformText, pathInit, baseSize, exporter, imports);
}

std::optional<QVariantMap> QBTGraphicClipExport::exportForWatchKitWithExporter(QBTAppExporter*, const QString&)
{
    // The watch gets no shapes: it gets a group sized to the layout frame, with this colour as its
    // background.
    const std::array<double, 4> colour = m_clip.firstShapeFillColorSRGB();
    return QVariantMap{
        {QStringLiteral("storyboardElementType"), QStringLiteral("group")},
        {QStringLiteral("className"), QStringLiteral("WKInterfaceGroup")},
        {QStringLiteral("storyboardElementAttributesString"), QStringLiteral(" radius=\"0.0\"")},
        {QStringLiteral("sizeInPt"), m_clip.layoutFrame().size()},
        {QStringLiteral("elementInnerXMLString"),
         VivuCodeFormat(QStringLiteral("<color key=\"backgroundColor\" red=\"%f\" green=\"%f\" blue=\"%f\" alpha=\"%f\" "
                                 "colorSpace=\"calibratedRGB\"/>\n"),
                  colour[0], colour[1], colour[2], colour[3])},
        {QStringLiteral("insetContainerByLayout"), true},
    };
}
