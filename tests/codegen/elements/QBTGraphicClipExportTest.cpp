#include "ElementExportTestDoubles.h"
#include "GraphicClipTestSupport.h"
#include "KMPlatform.h"
#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAndroidDrawingSettings.h"
#include "QBTCodeGenHelpers.h"
#include "QBTGraphicClipExport.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTPlatformExporterNames.h"
#include "QBTScriptedShapePainterBase.h"
#include "QBTDocument.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedShapePainter.h"
#include "QBTScriptedShapePainterExport.h"
#include "VivuTorvixCompNode.h"
#include "ZWLog.h"
#include "ZWStyledOval.h"

#include <QRegularExpression>
#include <QUrl>
#include <QTemporaryDir>
#include <QTransform>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A painter whose plug-in writes (by the painter's writer) a drawing method that builds the paths it is
// given, or writes none.
class CodeWritingPainter : public QBTScriptedShapePainterBase {
    ZW_OBJECT(CodeWritingPainter, QBTScriptedShapePainterBase)
public:
    bool writesCode = true;
    QMap<QString, QString> linkedSlots;
    struct Call {
        QString transform;
        QString pathsInit;
        QSizeF baseSize;
    };
    QList<Call> iosCalls;
    QList<Call> androidCalls;

    QString pluginPackageIdentifier() const override { return QStringLiteral("com.example.stripes */"); }
    std::optional<QMap<QString, QString>> linkedDataSlotsByIOSPropertyName() const override
    {
        return linkedSlots.isEmpty() ? std::nullopt : std::optional(linkedSlots);
    }
    ZWObjectPtr copyObject() const override { return std::make_shared<CodeWritingPainter>(*this); }
};
ZW_DEFINE_CLASS(CodeWritingPainter, QBTScriptedShapePainterBase)

class CodeWritingPainterExport : public QBTScriptedShapePainterExport {
public:
    using Model = CodeWritingPainter;
    explicit CodeWritingPainterExport(CodeWritingPainter& painter)
        : QBTScriptedShapePainterExport(painter), m_painter(painter)
    {
    }
    std::optional<QString> writeIOSDrawRectWithClassName(const QString&, const QString& transform,
                                                         const QString& pathsInit, const QSizeF& baseSize,
                                                         QBTAppExporter*, QString* imports) override
    {
        m_painter.iosCalls.append({transform, pathsInit, baseSize});
        if (!m_painter.writesCode)
            return std::nullopt;
        if (imports)
            *imports = QStringLiteral("#import <QuartzCore/QuartzCore.h>\n");
        return QStringLiteral("- (void)drawRect:(CGRect)rect\n{\n") + VivuIndentedString(pathsInit, 4)
               + QStringLiteral("    CGContextRef ctx = UIGraphicsGetCurrentContext();\n"
                                "    CGContextAddPath(ctx, s_paths[0]);\n    CGContextFillPath(ctx);\n}\n");
    }
    std::optional<QString> writeAndroidOnDrawWithClassName(const QString&, const QString& transform,
                                                           const QString& pathsInit, const QSizeF& baseSize,
                                                           QBTAppExporter*, QString* imports) override
    {
        m_painter.androidCalls.append({transform, pathsInit, baseSize});
        if (!m_painter.writesCode)
            return std::nullopt;
        if (imports)
            *imports = QStringLiteral("import java.util.List;\n");
        return VivuIndentedString(QStringLiteral("@Override\nprotected void onDraw(Canvas canvas) {\n")
                                      + VivuIndentedString(pathsInit, 4)
                                      + QStringLiteral("    canvas.drawPath(s_paths[0], s_paints[0]);\n}\n"),
                                  4);
    }

private:
    CodeWritingPainter& m_painter;
};

// The exporter of the graphic tests: a Java package, the device-scaling switch and Android's templates.
class GraphicExporter : public RecordingElementExporter, public QBTAndroidExporterNames, public QBTAndroidDrawingSettings {
public:
    QString package = QStringLiteral("com.example.shapes");
    bool deviceScaling = false;

    GraphicExporter()
    {
        setTemplatesFolder(applicationTemplatesFolder() + QStringLiteral("/android"));
        QBTExportWriterRegistry::shared().registerWriter<CodeWritingPainterExport>();
    }
    QString packageId() const override { return package; }
    bool applyDeviceScalingToGraphics() const override { return deviceScaling; }
};

std::shared_ptr<ZWStyledShape> strokedLine(const QPointF& from, const QPointF& to, const ZWColor& colour,
                                           quint64 strokeStyle = 1)
{
    auto line = std::static_pointer_cast<ZWStyledShape>(pathShape({from, to}));
    line->setFillStyle(0);
    line->setStrokeStyle(strokeStyle);
    line->setStrokeWidth(2);
    line->setStrokeColor(colour);
    return line;
}

ZWColor red()
{
    return ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
}

ZWStyledShapePtr filledPolygon(const QList<QPointF>& points, const ZWColor& colour)
{
    auto shape = pathShape(points);
    shape->close();
    shape->setFillStyle(1);
    shape->setFillColor(colour);
    return shape;
}

// Two layers holding three shapes: a rectangle and a red diamond on top, a green triangle below at half
// opacity.
std::unique_ptr<GraphicStage> layeredGraphic()
{
    auto diamond = filledPolygon({{80, 0}, {100, 20}, {80, 40}, {60, 20}}, red());
    auto triangle = filledPolygon({{0, 60}, {50, 100}, {100, 60}}, ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
    auto stage = std::make_unique<GraphicStage>(
        QList<QList<ZWStyledShapePtr>>{{rectShape(QRectF(0, 0, 40, 40)), diamond}, {triangle}});
    dynamic_cast<VivuTorvixCompNode*>(stage->layers[1]->outputNode().get())->setOpacity(0.5f);
    return stage;
}

struct IOSClass {
    QString header;
    QString impl;
};

IOSClass exportIOS(QBTGraphicClip& graphic, GraphicExporter& exporter, const QString& className)
{
    EXPECT_TRUE(
        PlinthWriterOf<QBTGraphicClipExport>(graphic, &exporter)->exportAsIOSClassNamed(className, &exporter, nullptr));
    return {exporter.sourceFile(className + QStringLiteral(".h")), exporter.sourceFile(className + QStringLiteral(".m"))};
}

QString exportAndroid(QBTGraphicClip& graphic, GraphicExporter& exporter, const QString& className)
{
    EXPECT_TRUE(
        PlinthWriterOf<QBTGraphicClipExport>(graphic, &exporter)->exportAsAndroidClassNamed(className, &exporter, nullptr));
    QString folder = exporter.package;
    folder.replace(QLatin1Char('.'), QLatin1Char('/'));
    return exporter.sourceFile(QStringLiteral("java/%1/%2.java").arg(folder, className));
}

::testing::AssertionResult javaCompiles(const GraphicExporter& exporter, const QString& className, const QString& java)
{
    QTemporaryDir folder;
    QString path = exporter.package;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    return PlinthJavaCompiles(folder.path(), {{QStringLiteral("%1/%2.java").arg(path, className), java}});
}

} // namespace

// --- iOS

// One stretchable shape: a rectangle scaled from its own size to the bounds and drawn centred on its origin;
// a line by the bounds texts, "/2" on the equal coordinates; a line without stroke draws nothing.
TEST(GraphicClipExport, IOSSingleShapeIsStretchedToTheBounds)
{
    GraphicStage rect({{rectShape(QRectF(0, 0, 10, 10))}});
    rect.layOut(QRectF(20, 30, 120, 60));
    dynamic_cast<VivuTorvixCompNode*>(rect.layers[0]->outputNode().get())->setOpacity(0.75f);
    GraphicExporter exporter;
    const IOSClass rectClass = exportIOS(*rect.graphic, exporter, QStringLiteral("BoxView"));
    EXPECT_TRUE(rectClass.impl.contains(QStringLiteral("        CGContextSetAlpha(ctx, 0.750);\n"
                                                       "        CGContextScaleCTM(ctx, self.bounds.size.width/120.0, "
                                                       "self.bounds.size.height/60.0);\n"
                                                       "        CGContextTranslateCTM(ctx, 60.0, 30.0);\n")))
        << rectClass.impl.toStdString();
    EXPECT_FALSE(rectClass.impl.contains(QStringLiteral("s_paths")));
    EXPECT_TRUE(rectClass.impl.contains(QStringLiteral("-60.0"))) << "drawn centred on its origin";
    const KMRect after =
        std::dynamic_pointer_cast<ZWStyledRect>(rect.graphic->baseShapeLayer()->shapesNode()->shapes().first())->kmRect();
    EXPECT_EQ(QRectF(after.x, after.y, after.w, after.h), QRectF(0, 0, 120, 60)) << "the rectangle is put back";
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/graphic_BoxView.h"), rectClass.header.toUtf8()), QString());
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/graphic_BoxView.m"), rectClass.impl.toUtf8()), QString());
    EXPECT_TRUE(PlinthObjectiveCCompiles(rectClass.impl, {QStringLiteral("-I"), exporter.sourcesPath()}));

    const struct {
        const char* name;
        ZWStyledShapePtr line;
        QString expected;
    } lines[] = {
        {"horizontal", strokedLine({0, 10}, {50, 10}, red()),
         QStringLiteral("    CGContextMoveToPoint(ctx, 0.0, self.bounds.size.height/2);\n"
                        "    CGContextAddLineToPoint(ctx, self.bounds.size.width, self.bounds.size.height/2);\n"
                        "    CGContextSetRGBStrokeColor(ctx, 1.0, 0.0, 0.0, 1.0);\n"
                        "    CGContextSetLineWidth(ctx, 2.0);\n"
                        "    CGContextSetLineCap(ctx, kCGLineCapButt);\n"
                        "    CGContextStrokePath(ctx);\n")},
        {"vertical", strokedLine({10, 50}, {10, 0}, red()),
         QStringLiteral("    CGContextMoveToPoint(ctx, self.bounds.size.width/2, 0.0);\n"
                        "    CGContextAddLineToPoint(ctx, self.bounds.size.width/2, self.bounds.size.height);\n"
                        "    CGContextSetRGBStrokeColor(")},
        {"unstroked", strokedLine({0, 10}, {50, 10}, red(), 0),
         QStringLiteral("    CGContextAddLineToPoint(ctx, self.bounds.size.width, self.bounds.size.height/2);\n"
                        "CGContextRestoreGState(ctx);\n")},
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(c.name);
        GraphicStage stage({{c.line}});
        stage.layOut(QRectF(0, 0, 80, 40));
        GraphicExporter lineExporter;
        const QString body =
            PlinthWriterOf<QBTGraphicClipExport>(*stage.graphic)
                ->_writeIOSDrawRectCodeWithClassName(QStringLiteral("LineView"), &lineExporter, nullptr);
        EXPECT_TRUE(body.contains(c.expected)) << body.toStdString();
        EXPECT_TRUE(PlinthObjectiveCCompiles(exportIOS(*stage.graphic, lineExporter, QStringLiteral("LineView")).impl,
                                             {QStringLiteral("-I"), lineExporter.sourcesPath()}));
    }
}

// Several layers: the paths are made once into s_paths, drawn bottom layer first, each layer with its alpha
// between a save and a restore; the export factor scales first, written as every other number.
TEST(GraphicClipExport, IOSLayeredBodyMakesEveryPathOnce)
{
    const auto stage = layeredGraphic();
    stage->layOut(QRectF(10, 20, 200, 100));
    const struct {
        double k;
        QString scaleLine;
    } factors[] = {{1.0, QString()},
                   {0.5, QStringLiteral("    CGContextScaleCTM(ctx, 0.5, 0.5);\n")},
                   {1.0 / 3.0, QStringLiteral("    CGContextScaleCTM(ctx, 0.333333333, 0.333333333);\n")}};
    for (const auto& f : factors) {
        SCOPED_TRACE(f.k);
        GraphicExporter exporter;
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(f.k);
        const IOSClass cls = exportIOS(*stage->graphic, exporter, QStringLiteral("LayersView"));
        EXPECT_TRUE(cls.impl.contains(QStringLiteral("static const NSInteger s_numPaths = 3;\n")));
        EXPECT_EQ(cls.impl.count(QStringLiteral(" = CGPathCreateMutable();")), 3);
        // The triangle (bottom layer) is path 0, and is drawn first, at its layer's opacity.
        const qsizetype bottom = cls.impl.indexOf(QStringLiteral("CGContextAddPath(ctx, s_paths[0]);"));
        const qsizetype top = cls.impl.indexOf(QStringLiteral("CGContextAddPath(ctx, s_paths[2]);"));
        EXPECT_TRUE(bottom > 0 && top > bottom);
        EXPECT_TRUE(cls.impl.indexOf(QStringLiteral("CGContextSetAlpha(ctx, 0.5);")) < bottom);
        EXPECT_EQ(cls.impl.count(QStringLiteral("CGContextSaveGState(ctx);")), 3);
        EXPECT_EQ(cls.impl.count(QStringLiteral("CGContextRestoreGState(ctx);")), 3);
        EXPECT_EQ(cls.impl.contains(QStringLiteral("    CGContextScaleCTM(ctx, 0.")), !f.scaleLine.isNull());
        if (!f.scaleLine.isNull()) {
            // Before the placement of the content.
            EXPECT_TRUE(cls.impl.contains(VivuIndentedString(f.scaleLine, 4) + QStringLiteral("        CGContextTranslateCTM(")))
                << cls.impl.toStdString();
        }
        EXPECT_FALSE(cls.impl.contains(QStringLiteral("{{")));
        EXPECT_TRUE(PlinthObjectiveCCompiles(cls.impl, {QStringLiteral("-I"), exporter.sourcesPath()}));
        if (f.k == 0.5) {
            EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/graphic_LayersView.m"), cls.impl.toUtf8()), QString());
        }
    }
}

namespace {

// Runs the transform lines of a drawRect: body (every CGContextScaleCTM and CGContextTranslateCTM before
// the first layer's own save) with the view's bounds and the dirty rectangle, and answers the transform
// from the content's canvas pixels to the view's points.
QTransform interpretPlacement(const QString& body, const QSizeF& bounds, const QRectF& dirty)
{
    const QMap<QString, double> symbols{{QStringLiteral("self.bounds.size.width"), bounds.width()},
                                        {QStringLiteral("self.bounds.size.height"), bounds.height()},
                                        {QStringLiteral("rect.size.width"), dirty.width()},
                                        {QStringLiteral("rect.size.height"), dirty.height()},
                                        {QStringLiteral("rect.origin.x"), dirty.x()},
                                        {QStringLiteral("rect.origin.y"), dirty.y()}};
    const auto value = [&](const QString& text) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        EXPECT_TRUE(ok || symbols.contains(text)) << text.toStdString();
        return ok ? number : symbols.value(text);
    };
    static const QRegularExpression call(QStringLiteral("^CGContext(ScaleCTM|TranslateCTM)\\(ctx, ([^,]+), ([^)]+)\\);$"));
    QTransform ctm;
    int saves = 0;
    for (const QString& raw : body.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line == QStringLiteral("CGContextSaveGState(ctx);") && ++saves == 2)
            break;
        const QRegularExpressionMatch m = call.match(line);
        if (!m.hasMatch())
            continue;
        const double x = value(m.captured(2).trimmed());
        const double y = value(m.captured(3).trimmed());
        if (m.captured(1) == QStringLiteral("ScaleCTM"))
            ctm.scale(x, y);
        else
            ctm.translate(x, y);
    }
    return ctm;
}

} // namespace

// The layered drawing puts the content where the canvas shows it, at every export factor and for a partial
// redraw: its centre at the view's centre, scaled to fit the frame.
TEST(GraphicClipExport, IOSLayeredGeometryPlacesTheContentCentredInTheView)
{
    const auto stage = layeredGraphic();
    const QRectF frame(30, 40, 300, 100);
    stage->layOut(frame);
    const QPointF anchor = stage->rootTransform().anchorPoint();
    const double fit = stage->rootTransform().scaleY();
    ASSERT_GT(fit, 0);
    for (const double k : {1.0, 0.5, 1.0 / 3.0}) {
        SCOPED_TRACE(k);
        GraphicExporter exporter;
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(k);
        const QString body = PlinthWriterOf<QBTGraphicClipExport>(*stage->graphic)
                                 ->_writeIOSDrawRectCodeWithClassName(QStringLiteral("LayersView"), &exporter, nullptr);
        const QSizeF bounds = frame.size() * k;
        for (const QRectF& dirty : {QRectF(QPointF(0, 0), bounds), QRectF(5, 5, bounds.width() / 3, bounds.height() / 4)}) {
            const QTransform ctm = interpretPlacement(body, bounds, dirty);
            const QPointF centre = ctm.map(anchor);
            EXPECT_NEAR(centre.x(), bounds.width() / 2, 1e-6);
            EXPECT_NEAR(centre.y(), bounds.height() / 2, 1e-6);
            const QPointF corner = ctm.map(anchor + QPointF(20, 10));
            EXPECT_NEAR(corner.x(), bounds.width() / 2 + 20 * fit * k, 1e-6);
            EXPECT_NEAR(corner.y(), bounds.height() / 2 + 10 * fit * k, 1e-6);
        }
    }
}

namespace {

// The transform of a painter's "{m11, m12, m21, m22, tX, tY}" text (numbers may end in "f").
QTransform transformFromText(QString text)
{
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('f'));
    const QStringList parts = text.split(QStringLiteral(", "));
    if (parts.size() != 6)
        return QTransform(0, 0, 0, 0, 0, 0);
    return QTransform(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble(),
                      parts[4].toDouble(), parts[5].toDouble());
}

// The content's anchor lands on the centre of the view, and content pixels grow by the layout's scale
// times the view's units per pixel.
void expectAnchorAtCentre(const QTransform& transform, const VivuLayerTransformNode& root, const QSizeF& viewSize,
                          double unitsPerPixel)
{
    const QPointF anchor = root.anchorPoint();
    const QPointF centre = transform.map(anchor);
    // The text has six decimals.
    EXPECT_NEAR(centre.x(), viewSize.width() / 2, 1e-4);
    EXPECT_NEAR(centre.y(), viewSize.height() / 2, 1e-4);
    const QPointF step = transform.map(anchor + QPointF(10, 0)) - centre;
    EXPECT_NEAR(step.x(), 10 * root.scaleY() * unitsPerPixel, 1e-4);
    EXPECT_NEAR(step.y(), 0, 1e-4);
}

} // namespace

// With a painter the class holds the painter's method and imports, given the layers' paths and styles
// bottom first and the transform to the view's points; a painter that writes nothing leaves no method.
// Linked data slots become properties of the header.
TEST(GraphicClipExport, IOSPainterWritesTheDrawingMethod)
{
    const auto stage = layeredGraphic();
    const QRectF frame(30, 40, 300, 100);
    stage->layOut(frame);
    auto painter = std::make_shared<CodeWritingPainter>();
    painter->linkedSlots = {{QStringLiteral("level"), QStringLiteral("battery")},
                            {QStringLiteral("angle"), QStringLiteral("heading")}};
    stage->graphic->setScriptedShapePainter(painter);
    GraphicExporter exporter;
    const double k = 1.0 / 3.0;
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(k);
    const IOSClass cls = exportIOS(*stage->graphic, exporter, QStringLiteral("StripesView"));
    ASSERT_EQ(painter->iosCalls.size(), 1);
    const CodeWritingPainter::Call& call = painter->iosCalls[0];
    // Content pixels to points: the content's anchor at the view's centre, scaled by the factor.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{(-?\\d+\\.\\d{6}, ){5}-?\\d+\\.\\d{6}\\}$")).match(call.transform).hasMatch())
        << call.transform.toStdString();
    expectAnchorAtCentre(transformFromText(call.transform), stage->rootTransform(), frame.size() * k, k);
    EXPECT_EQ(call.baseSize, frame.size() * k);
    EXPECT_TRUE(call.pathsInit.startsWith(QStringLiteral("static const NSInteger s_numPaths = 3;\n")));
    const qsizetype green = call.pathsInit.indexOf(QStringLiteral("@(0.000000), @(1.000000), @(0.000000), @(1.000000) ]"));
    const qsizetype blue = call.pathsInit.indexOf(QStringLiteral("@(0.000000), @(0.000000), @(1.000000), @(1.000000) ]"));
    EXPECT_TRUE(green > 0 && blue > green) << "styles bottom layer first";
    EXPECT_EQ(call.pathsInit.count(QStringLiteral("addObject:")), 2);
    EXPECT_TRUE(cls.header.contains(QStringLiteral("@property (nonatomic) id angle;\n@property (nonatomic) id level;\n")));
    EXPECT_TRUE(cls.impl.contains(QStringLiteral("#import \"StripesView.h\"\n#import <QuartzCore/QuartzCore.h>\n\n")));
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/graphic_StripesView.m"), cls.impl.toUtf8()), QString());
    EXPECT_TRUE(PlinthObjectiveCCompiles(cls.impl, {QStringLiteral("-I"), exporter.sourcesPath()}));

    painter->writesCode = false;
    painter->linkedSlots.clear();
    GraphicExporter silent;
    const IOSClass empty = exportIOS(*stage->graphic, silent, QStringLiteral("StripesView"));
    EXPECT_FALSE(empty.impl.contains(QStringLiteral("drawRect")));
    EXPECT_FALSE(empty.impl.contains(QStringLiteral("{{")));
    EXPECT_FALSE(empty.header.contains(QStringLiteral("@property")));
    EXPECT_TRUE(PlinthObjectiveCCompiles(empty.impl, {QStringLiteral("-I"), silent.sourcesPath()}));
}

namespace {

// A graphic whose interaction targets are known by the event's name.
class TargetNamingGraphic : public QBTGraphicClip {
    ZW_OBJECT(TargetNamingGraphic, QBTGraphicClip)
};
ZW_DEFINE_CLASS(TargetNamingGraphic, QBTGraphicClip)

class TargetNamingGraphicExport : public QBTGraphicClipExport {
public:
    using Model = TargetNamingGraphic;
    using QBTGraphicClipExport::QBTGraphicClipExport;
    std::set<QString> collectIOSClassNamesTargetedByInteractEvent(const QBTInteractEventDescriptorPtr& event,
                                                                  QBTAppExporter*) override
    {
        return {QStringLiteral("Target%1").arg(qint64(event->eventAction()))};
    }
};

} // namespace

// The preflight names the classes of every tap step's targets, and none while the tap is off.
TEST(GraphicClipExport, IOSPreflightCollectsTheTapTargets)
{
    QBTExportRegisterWriters();
    QBTExportWriterRegistry::shared().registerWriter<TargetNamingGraphicExport>();
    ElementStage stage{QSizeF(400, 400)};
    auto graphic = stage.place<TargetNamingGraphic>(QStringLiteral("graphic"), QRectF(0, 0, 100, 100));
    QList<QBTInteractEventDescriptorPtr> events;
    for (const qint64 action : {qint64(QBTInteractEventActionGoToTarget), qint64(QBTInteractEventActionSendData)}) {
        auto event = std::make_shared<QBTInteractEventDescriptor>();
        event->setEventAction(quint64(action));
        events.append(event);
    }
    graphic->setInteractEvents(std::make_shared<QBTInteractEventSequence>(events), QBTTouchInteractionTap);
    GraphicExporter exporter;
    std::set<QString> imports{QStringLiteral("Stale")};
    graphic->setEnabledInteractions(QBTTouchInteractionTap);
    PlinthWriterOf<QBTGraphicClipExport>(*graphic)->preflightIOSExportWithLayoutFrames(
        {}, QStringLiteral("GraphicView"), &exporter, &imports);
    EXPECT_EQ(imports, (std::set<QString>{QStringLiteral("Target%1").arg(qint64(QBTInteractEventActionGoToTarget)),
                                          QStringLiteral("Target%1").arg(qint64(QBTInteractEventActionSendData))}));
    graphic->setEnabledInteractions(0);
    PlinthWriterOf<QBTGraphicClipExport>(*graphic)->preflightIOSExportWithLayoutFrames(
        {}, QStringLiteral("GraphicView"), &exporter, &imports);
    EXPECT_TRUE(imports.empty());
}

// --- Android

// One stretchable shape: an oval scaled to the real layout size when device scaling is on; a line as a
// path with the stroke's ARGB bytes cut toward zero.
TEST(GraphicClipExport, AndroidSingleShapeIsStretchedToTheView)
{
    auto oval = std::make_shared<ZWStyledOval>();
    oval->setKMRect(KMRect{0, 0, 10, 10});
    oval->setFillStyle(1);
    oval->setFillColor(red());
    GraphicStage stage({{oval}});
    stage.layOut(QRectF(0, 0, 90, 30));
    for (const bool scaling : {true, false}) {
        SCOPED_TRACE(scaling);
        GraphicExporter exporter;
        exporter.deviceScaling = scaling;
        const QString java = exportAndroid(*stage.graphic, exporter, QStringLiteral("DotView"));
        EXPECT_EQ(java.contains(QStringLiteral("        canvas.scale(m_realLayoutWidthInPx/90.0f, "
                                               "m_realLayoutHeightInPx/30.0f);\n")),
                  scaling);
        EXPECT_TRUE(java.contains(QStringLiteral("        canvas.translate(45.0f, 15.0f);\n")));
        EXPECT_TRUE(java.contains(QStringLiteral("-45.0f"))) << "drawn centred on its origin";
        EXPECT_TRUE(javaCompiles(exporter, QStringLiteral("DotView"), java));
    }

    const struct {
        ZWColor colour;
        QString argb;
    } colours[] = {{red(), QStringLiteral("paint.setARGB(255, 255, 0, 0);\n")},
                   {ZWColor::colorWithRGBA(0.5, 0.999, 0, 0.5), QStringLiteral("paint.setARGB(127, 127, 254, 0);\n")}};
    for (const auto& c : colours) {
        GraphicStage lineStage({{strokedLine({0, 10}, {50, 10}, c.colour)}});
        lineStage.layOut(QRectF(0, 0, 80, 40));
        GraphicExporter exporter;
        const QString java = exportAndroid(*lineStage.graphic, exporter, QStringLiteral("RuleView"));
        EXPECT_TRUE(java.contains(QStringLiteral("        path.moveTo(0.0f, canvas.getHeight()/2);\n"
                                                 "        path.lineTo(canvas.getWidth(), canvas.getHeight()/2);\n")))
            << java.toStdString();
        EXPECT_TRUE(java.contains(c.argb)) << java.toStdString();
        if (c.argb.contains(QStringLiteral("255, 255, 0, 0"))) {
            EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/graphic_RuleView.java"), java.toUtf8()), QString());
        }
        EXPECT_TRUE(javaCompiles(exporter, QStringLiteral("RuleView"), java));
    }
}

// Several layers: arrays of one Path and Paint per shape made once, each layer between a save and a
// restore, bottom first, with its opacity handed to the Canvas writer and logged; the class file lies in
// the package's folder.
TEST(GraphicClipExport, AndroidLayeredDrawingMakesEveryPathOnce)
{
    const auto stage = layeredGraphic();
    stage->layOut(QRectF(10, 20, 200, 100));
    GraphicExporter exporter;
    exporter.package = QStringLiteral("a.b.c");
    exporter.deviceScaling = true;
    ZWLogCapture log;
    EXPECT_TRUE(PlinthWriterOf<QBTGraphicClipExport>(*stage->graphic)
                    ->exportAsAndroidClassNamed(QStringLiteral("LayersView"), &exporter, nullptr));
    const QString java = exporter.sourceFile(QStringLiteral("java/a/b/c/LayersView.java"));
    ASSERT_FALSE(java.isNull());
    EXPECT_TRUE(java.startsWith(QStringLiteral("package a.b.c;\n")));
    EXPECT_TRUE(java.contains(QStringLiteral("s_paths = new Path[3];")));
    EXPECT_TRUE(java.contains(QStringLiteral("s_paints = new Paint[3];")));
    EXPECT_EQ(java.count(QStringLiteral("canvas.save();")), 3);
    EXPECT_EQ(java.count(QStringLiteral("canvas.restore();")), 3);
    EXPECT_TRUE(java.contains(QStringLiteral("float displayScale = ((m_realLayoutWidthInPx > 0.0f) ? "
                                             "m_realLayoutWidthInPx : canvas.getWidth()) / 200.0f;")));
    const qsizetype bottom = java.indexOf(QStringLiteral("path = s_paths[0];"));
    EXPECT_TRUE(bottom > 0 && java.indexOf(QStringLiteral("path = s_paths[2];")) > bottom);
    EXPECT_TRUE(log.contains(QStringLiteral("writing graphic 'graphic' android canvas code, layer's global opacity 0.500")));
    EXPECT_TRUE(log.contains(QStringLiteral("writing graphic 'graphic' android canvas code, layer's global opacity 1.000")));
    EXPECT_TRUE(log.contains(QStringLiteral("exporting graphic 'graphic' as Java class: java/a/b/c/LayersView.java")));
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/graphic_LayersView.java"), java.toUtf8()), QString());
    EXPECT_TRUE(javaCompiles(exporter, QStringLiteral("LayersView"), java));
}

// With a painter the class holds the painter's method after the path arrays, with the transform to the
// view's pixels; a painter that writes nothing leaves a warning comment in place of onDraw.
TEST(GraphicClipExport, AndroidPainterWritesTheDrawingMethod)
{
    const auto stage = layeredGraphic();
    stage->layOut(QRectF(30, 40, 300, 100));
    auto painter = std::make_shared<CodeWritingPainter>();
    stage->graphic->setScriptedShapePainter(painter);
    GraphicExporter exporter;
    const QString java = exportAndroid(*stage->graphic, exporter, QStringLiteral("StripesView"));
    ASSERT_EQ(painter->androidCalls.size(), 1);
    const QString transform = painter->androidCalls[0].transform;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{(-?\\d+\\.\\d{6}f, ){5}-?\\d+\\.\\d{6}f\\}$")).match(transform).hasMatch())
        << transform.toStdString();
    expectAnchorAtCentre(transformFromText(transform), stage->rootTransform(), QSizeF(300, 100), 1);
    EXPECT_EQ(painter->androidCalls[0].baseSize, QSizeF(300, 100));
    EXPECT_TRUE(java.contains(QStringLiteral("import android.view.*;\nimport java.util.List;\n\n")));
    EXPECT_TRUE(java.contains(QStringLiteral("    private static Paint[] s_paints = null;\n    \n    @Override")));
    EXPECT_TRUE(javaCompiles(exporter, QStringLiteral("StripesView"), java));

    painter->writesCode = false;
    GraphicExporter silent;
    ZWLogCapture log;
    const QString warned = exportAndroid(*stage->graphic, silent, QStringLiteral("StripesView"));
    EXPECT_TRUE(warned.contains(QStringLiteral(
        "\n\n    /* Warning: plugin 'com.example.stripes * /' did not write Android code for onDraw() */\n\n")));
    EXPECT_FALSE(warned.contains(QStringLiteral("onDraw(Canvas")));
    EXPECT_TRUE(log.contains(QStringLiteral("** no Android code from shape painter: com.example.stripes */")));
    EXPECT_TRUE(javaCompiles(silent, QStringLiteral("StripesView"), warned));
}

// --- watch

// A group filled with the first shape's colour, all zeros without a shape; its colour element stands in a
// storyboard group.
TEST(GraphicClipExport, WatchGroupTakesTheFirstShapeColour)
{
    const struct {
        QList<QList<ZWStyledShapePtr>> content;
        QString colour;
    } cases[] = {
        {{}, QStringLiteral("red=\"0.000000\" green=\"0.000000\" blue=\"0.000000\" alpha=\"0.000000\"")},
        {{{rectShape(QRectF(0, 0, 10, 10), 1, ZWColor::colorWithRGBA_sRGB(1, 0.5, 0, 1))}},
         QStringLiteral("red=\"1.000000\" green=\"0.500000\" blue=\"0.000000\" alpha=\"1.000000\"")},
    };
    for (const auto& c : cases) {
        GraphicStage stage(c.content);
        stage.layOut(QRectF(0, 0, 60, 30));
        GraphicExporter exporter;
        const std::optional<QVariantMap> group =
            PlinthWriterOf<QBTGraphicClipExport>(*stage.graphic)->exportForWatchKitWithExporter(&exporter, QString());
        ASSERT_TRUE(group);
        EXPECT_EQ(group->value(QStringLiteral("storyboardElementType")).toString(), QStringLiteral("group"));
        EXPECT_EQ(group->value(QStringLiteral("className")).toString(), QStringLiteral("WKInterfaceGroup"));
        EXPECT_EQ(group->value(QStringLiteral("sizeInPt")).toSizeF(), QSizeF(60, 30));
        EXPECT_TRUE(group->value(QStringLiteral("insetContainerByLayout")).toBool());
        const QString inner = group->value(QStringLiteral("elementInnerXMLString")).toString();
        EXPECT_TRUE(inner.contains(c.colour)) << inner.toStdString();
        const QString xml = QStringLiteral("<document><group%1>%2</group></document>")
                                .arg(group->value(QStringLiteral("storyboardElementAttributesString")).toString(), inner);
        EXPECT_TRUE(PlinthXMLIsWellFormed(xml.toUtf8()));
    }
}

// --- Tizen

namespace {

::testing::AssertionResult tizenCodeCompiles(const QVariantMap& description)
{
    QString declarations;
    const QVariantMap decls = description.value(kQBTAppExportKey_ViewCVarDecls).toMap();
    for (auto it = decls.cbegin(); it != decls.cend(); ++it)
        declarations += QStringLiteral("    %1%2;\n").arg(it.value().toString(), it.key());
    const QString source = QStringLiteral("#include <Elementary.h>\n#include <tizen/dlog.h>\n\n"
                                          "Evas_Object *create_screen(Evas_Object *box)\n{\n"
                                          "    Evas_Object *mGraphic;\n%1%2    return mGraphic;\n}\n")
                               .arg(declarations,
                                    VivuIndentedString(description.value(kQBTAppExportKey_ViewInitString).toString(), 4));
    return PlinthCCompiles(source, {QStringLiteral("elementary")}, {QStringLiteral("-std=gnu99")});
}

} // namespace

// A plain rectangle becomes a rectangle object of its colour (even with a painter); the frame's size is
// rounded up, its y is 0 in the flow, and outside the flow the frame keeps its y, cut to the tile.
TEST(GraphicClipExport, TizenRectangleIsAnEvasRectangle)
{
    const struct {
        const char* name;
        bool inFlow;
        QRectF frame;
        bool painter;
        QString size;
        QString padding;
    } cases[] = {
        {"in flow", true, QRectF(0, 100, 50.2, 20), false, QStringLiteral("51, 20"), QStringLiteral("0, 0, 0, 0")},
        {"not in flow", false, QRectF(0, 100, 50.2, 20), false, QStringLiteral("51, 20"), QStringLiteral("0, 0, 100, 0")},
        {"beyond the tile", false, QRectF(380, 390, 50, 20), false, QStringLiteral("20, 10"),
         QStringLiteral("380, 0, 390, 0")},
        {"with a painter", true, QRectF(0, 100, 50.2, 20), true, QStringLiteral("51, 20"), QStringLiteral("0, 0, 0, 0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicStage stage({{rectShape(QRectF(0, 0, 10, 10), 1, ZWColor::colorWithRGBA_sRGB(1, 1, 1, 1))}});
        if (c.painter)
            stage.graphic->setScriptedShapePainter(std::make_shared<CodeWritingPainter>());
        stage.graphic->setFollowsLayoutFlow(c.inFlow);
        stage.layOut(c.frame);
        GraphicExporter exporter;
        ZWLogCapture log;
        const std::optional<QVariantMap> description =
            PlinthWriterOf<QBTGraphicClipExport>(*stage.graphic)
                ->exportForTizenEFLWithExporter(&exporter, QStringLiteral("mGraphic"), QStringLiteral("box"), nullptr);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->value(kQBTAppExportKey_ViewCVarDecls).toMap(),
                  (QVariantMap{{QStringLiteral("graphic"), QStringLiteral("Evas_Object *")}}));
        const QString code = description->value(kQBTAppExportKey_ViewInitString).toString();
        EXPECT_TRUE(code.contains(QStringLiteral("graphic = evas_object_rectangle_add(evas_object_evas_get(box));\n"
                                                 "evas_object_color_set(graphic, 255, 255, 255, 255);\n")))
            << code.toStdString();
        EXPECT_TRUE(code.contains(QStringLiteral("evas_object_size_hint_min_set(graphic, %1);").arg(c.size))) << code.toStdString();
        EXPECT_TRUE(code.contains(QStringLiteral("evas_object_size_hint_padding_set(graphic, %1);").arg(c.padding)))
            << code.toStdString();
        EXPECT_TRUE(code.endsWith(QStringLiteral("mGraphic = graphic;\n")));
        EXPECT_EQ(log.contains(QStringLiteral("not in flow, so intersecting with")), !c.inFlow);
        EXPECT_TRUE(exporter.imageAssets.isEmpty());
        EXPECT_TRUE(tizenCodeCompiles(*description));
    }
}

// Any other shape is rendered into a picture asset named after screen and element; without a picture
// (refused access or nothing rendered) the element is left out with a warning.
TEST(GraphicClipExport, TizenOtherShapesBecomeAPicture)
{
    auto oval = std::make_shared<ZWStyledOval>();
    oval->setKMRect(KMRect{0, 0, 10, 10});
    oval->setFillStyle(1);
    oval->setFillColor(red());
    GraphicStage stage({{oval}});
    stage.graphic->setName(QStringLiteral("Dot \"1\""));
    stage.graphic->setFollowsLayoutFlow(false);
    stage.layOut(QRectF(10, 20, 30, 30));
    GraphicExporter exporter;
    exporter.enterContentsExportForProjectObject(stage.stage.screen);
    const std::optional<QVariantMap> description =
        PlinthWriterOf<QBTGraphicClipExport>(*stage.graphic)
            ->exportForTizenEFLWithExporter(&exporter, QStringLiteral("mGraphic"), QStringLiteral("box"), nullptr);
    ASSERT_TRUE(description);
    ASSERT_EQ(exporter.imageAssets.size(), 1);
    const QString assetName = exporter.imageAssets[0].name;
    EXPECT_EQ(assetName, exporter.sanitizeAssetName(QStringLiteral("Main_Dot \"1\"")));
    EXPECT_EQ(exporter.imageAssets[0].variants.keys(), QStringList{QStringLiteral("png")});
    const QImage picture(exporter.imageAssets[0].variants.value(QStringLiteral("png")));
    EXPECT_EQ(picture.size(), QSize(30, 30));
    const QString code = description->value(kQBTAppExportKey_ViewInitString).toString();
    EXPECT_TRUE(code.startsWith(QStringLiteral("// Element 'Dot \"1\"'\n")));
    EXPECT_TRUE(code.contains(QStringLiteral("graphic = elm_image_add(box);\n"
                                             "if ( !elm_image_file_set(graphic, IMAGES_DIR \"/%1.png\", NULL)) {\n")
                                  .arg(assetName)))
        << code.toStdString();
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/graphic_tizen_picture.c"), code.toUtf8()), QString());
    EXPECT_TRUE(tizenCodeCompiles(*description));

    {
        KMPlatformSettings settings;
        settings.refuseSurfaceAccess = true;
        KMPlatformSettingsOverride refuse(settings);
        GraphicExporter refused;
        ZWError error;
        EXPECT_FALSE(
            PlinthWriterOf<QBTGraphicClipExport>(*stage.graphic)
                ->exportForTizenEFLWithExporter(&refused, QStringLiteral("mGraphic"), QStringLiteral("box"), &error));
        EXPECT_EQ(error.domain, kVivuErrorDomain);
        EXPECT_EQ(error.code, 62000);
        EXPECT_EQ(error.description, QStringLiteral("Unable to get graphics lock (application error)"));
        EXPECT_TRUE(refused.imageAssets.isEmpty());
        ASSERT_EQ(refused.warnings().size(), 1);
        EXPECT_TRUE(refused.warnings()[0].contains(QStringLiteral("'Dot \"1\"'")));
    }

    stage.layOut(QRectF(10, 20, 0, 0));
    GraphicExporter nothing;
    EXPECT_FALSE(
        PlinthWriterOf<QBTGraphicClipExport>(*stage.graphic)
            ->exportForTizenEFLWithExporter(&nothing, QStringLiteral("mGraphic"), QStringLiteral("box"), nullptr));
    EXPECT_TRUE(nothing.imageAssets.isEmpty());
    ASSERT_EQ(nothing.warnings().size(), 1);
    EXPECT_TRUE(nothing.warnings()[0].contains(QStringLiteral("'Dot \"1\"'")));
}

// --- determinism

TEST(GraphicClipExport, TwoExportsWriteTheSameBytes)
{
    const auto stage = layeredGraphic();
    stage->layOut(QRectF(10, 20, 200, 100));
    GraphicExporter first;
    GraphicExporter second;
    const IOSClass a = exportIOS(*stage->graphic, first, QStringLiteral("LayersView"));
    const IOSClass b = exportIOS(*stage->graphic, second, QStringLiteral("LayersView"));
    EXPECT_EQ(a.header, b.header);
    EXPECT_EQ(a.impl, b.impl);
    EXPECT_EQ(exportAndroid(*stage->graphic, first, QStringLiteral("LayersView")),
              exportAndroid(*stage->graphic, second, QStringLiteral("LayersView")));
}

// --- a plug-in's painter

// The default hatched fill writes drawing methods that compile in both classes, clipping to the paths the
// class declares.
TEST(GraphicClipExport, PluginPainterClassesCompile)
{
    QBTDocument document;
    auto painter = std::make_shared<QBTScriptedShapePainter>();
    ASSERT_TRUE(painter->initWithNameAndPlugin(
        QString(), QBTScriptedPlugin::pluginWithURL(
                       QUrl::fromLocalFile(QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Hatched Fill.plugin")))));
    painter->setAppPatch(document.appPatch());
    const auto stage = layeredGraphic();
    stage->layOut(QRectF(30, 40, 300, 100));
    stage->graphic->setScriptedShapePainter(painter);

    GraphicExporter iosExporter;
    const IOSClass cls = exportIOS(*stage->graphic, iosExporter, QStringLiteral("HatchedView"));
    EXPECT_TRUE(cls.impl.contains(QStringLiteral("    CGContextClip(ctx);\n")));
    EXPECT_TRUE(cls.impl.contains(QStringLiteral("    static const NSInteger s_numPaths = 3;\n")));
    EXPECT_TRUE(PlinthObjectiveCCompiles(cls.impl, {QStringLiteral("-I"), iosExporter.sourcesPath()}));

    GraphicExporter androidExporter;
    const QString java = exportAndroid(*stage->graphic, androidExporter, QStringLiteral("HatchedView"));
    EXPECT_TRUE(java.contains(QStringLiteral("import android.graphics.Path;\n")));
    EXPECT_TRUE(java.contains(QStringLiteral("            canvas.clipPath(s_paths[i]);\n")));
    EXPECT_TRUE(javaCompiles(androidExporter, QStringLiteral("HatchedView"), java));
}
