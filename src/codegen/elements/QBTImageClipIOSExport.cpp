// The image element on iOS and the watch: its own UIView class (the picture drawn, in a layer with the
// content transform, or in tiles along the layout flow), the code that fills it from data sheets and data
// slots, and the watch storyboard image.
#include "QBTImageClipExport.h"

#include "KMPixelBuffer.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFragment.h"
#include "QBTIOSExporterServices.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTMobileScreenFormat.h"
#include "QBTSubpatchTiledRenderer.h"
#include "VivuNumberFormatting.h"
#include "VivuTorvixCompNode.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The 640 × 1136 portrait format, whose frames decide the flow tiles.
constexpr QBTMobileScreenFormat kTileDecisionFormat = 6;
// Screens along the flow beyond which the element is written as tiles.
constexpr double kMaxScreensAlongFlowForOnePicture = 2.2;

// Substituted into the layout-frame template's crop placeholders, so they must be Objective-C BOOL
// literals.
const QString kCropYes = QStringLiteral("YES");
const QString kCropNo = QStringLiteral("NO");

// Yields the text when the condition holds and an empty string otherwise, so generated lines can
// be appended unconditionally.
QString lineIf(bool condition, const QString& text)
{
    return condition ? text : QString();
}

} // namespace

// --- preflight, pictures and code fragments

bool QBTImageClipExport::fragmentLayoutIsHorizontal(const QBTFragment* fragment)
{
    // A null fragment counts as vertical, so a clip outside any fragment is measured and stacked
    // along y.
    return fragment && fragment->layoutIsHorizontal();
}

// Decides whether a layout-flow clip is too long to ship as one picture, measuring only its frame
// in the tile-decision format; a clip lacking a frame for that format is never tiled.
bool QBTImageClipExport::iOSExportsAsMultipleTilesInFragment(const QBTFragment* fragment,
                                                             const QBTLayoutFramesByScreenFormat& layoutFrames) const
{
    // Clips that do not follow the layout flow never tile, whatever their length.
    if (!m_clip.followsLayoutFlow() || !layoutFrames.contains(kTileDecisionFormat))
        return false;
    const bool horizontal = fragmentLayoutIsHorizontal(fragment);
    const QRectF frame = layoutFrames.value(kTileDecisionFormat);
    const QSizeF screen = QBTMobileScreenFormatResolutionInPixels(kTileDecisionFormat);
    // Horizontal fragments compare widths and vertical ones heights, so only the length along the
    // flow counts.
    const double screenLength = horizontal ? screen.width() : screen.height();
    const double length = horizontal ? frame.width() : frame.height();
    // Worked example for a vertical fragment on a screen 1136 pixels tall: a frame 3000 high gives
    // about 2.64 screens, over 2.2, so it tiles; a frame 2000 high gives about 1.76 and stays one
    // picture. A zero screen length returns false instead of dividing by zero.
    return screenLength > 0 && length / screenLength > kMaxScreensAlongFlowForOnePicture;
}

// Must run before exportAsIOSClassNamed: it picks the export mode, writes the picture assets and
// leaves in the export scratch the code that the class writer then reads.
void QBTImageClipExport::preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                            const QString& className, QBTAppExporter* exporter,
                                                            std::set<QString>* imports)
{
    (void)imports; // the view class imports what it needs itself
    // With no exporter nothing is decided or written, so the mode and scratch keep their earlier
    // values.
    if (!exporter)
        return;
    // Drops a trailing "View" so the asset is named after the element, e.g. "HeroImageView"
    // becomes "HeroImage"; other names are used whole.
    const QString base = className.endsWith(QStringLiteral("View")) ? className.chopped(4) : className;
    const QString assetName = exporter->sanitizeAssetName(base);
    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(*exporter);
    // Called before any picture is written below, so the bookkeeping starts fresh for this export.
    resetImageAssetsForExport();

    // Tiling takes precedence; otherwise a scripted effect, pinch zoom or a stencil fragment needs
    // the layer mode, since those paths work on sublayers or an inner view rather than drawRect:,
    // and everything else is drawn.
    if (iOSExportsAsMultipleTilesInFragment(fragment.get(), layoutFrames))
        m_iosExportMode = IOSExportFlowTiles;
    else if (m_clip.scriptedImageEffect() || m_clip.hasPinchZoom() || QBTFragmentIsStencil(fragment.get()))
        m_iosExportMode = IOSExportLayer;
    else
        m_iosExportMode = IOSExportDrawing;
    // The fragment is passed down so tiles are cut and stacked along the same axis that decided
    // the mode.
    _writeIOSAssetsForOriginalImageWithAssetName(assetName, fragment.get(), exporter);
}

void QBTImageClipExport::_writeIOSAssetsForOriginalImageWithAssetName(const QString& assetName,
                                                                      const QBTFragment* fragment,
                                                                      QBTAppExporter* exporter)
{
    // Flow tiles are written at full size, so the generated contentOriginalScale is 1 in that mode
    // and the export downscale only in the others.
    double downscale = exportDownscaleFactor();
    const bool horizontal = fragmentLayoutIsHorizontal(fragment);
    QStringList tileNames;
    QString extension;
    if (m_iosExportMode == IOSExportFlowTiles) {
        downscale = 1.0;
        const QList<std::shared_ptr<ZWKMPixelBuffer>> tiles = createFlowTilePixelBuffers(horizontal);
        for (const QString& tile : writeFlowTiles(tiles, assetName, exporter)) {
            // The written-assets record maps an asset name to its variants and their file paths;
            // the first variant's file suffix supplies the extension for the name used with
            // imageNamed:.
            const QVariantMap variants = exportScratch().imageAssetsWritten.value(tile).toMap();
            const QString path = variants.isEmpty() ? QString() : variants.first().toString();
            // Each tile is referenced by name plus extension, e.g. "HeroImage_1" with a PNG
            // variant becomes "HeroImage_1.png".
            tileNames.append(tile + QLatin1Char('.') + QFileInfo(path).suffix());
        }
    } else {
        // A missing picture yields a null buffer, which is passed on to the writer as is.
        const std::shared_ptr<ZWKMPixelBuffer> picture = createExportPixelBuffer();
        const KMPixelBufferRef buffer = picture ? picture->kmPixelBuffer() : nullptr;
        // Only after a successful write is an extension looked up, so on failure imageName is set
        // without one.
        if (writeExportPixelBuffer(buffer, assetName, exporter)) {
            const QVariantMap variants = exportScratch().imageAssetsWritten.value(assetName).toMap();
            extension = QFileInfo(variants.first().toString()).suffix();
        }
    }

    // The generated initializer stores the asset name with its extension, e.g. @"HeroImage.png",
    // and the scale so runtime code can relate image pixels to layout size.
    QString viewInit = ZWFormat(
        QStringLiteral("// We access this image by name as needed because the OS can better decide whether to cache it.\n"
                       "self.imageName = @\"%@%@\";\nself.clipsToBounds = YES;\n\n"
                       "// This value represents scaling applied to the image by Gorvane Zavira on export.\n"
                       "self.contentOriginalScale = %@;\n\n"),
        QBTObjCStringLiteralText(assetName),
        extension.isEmpty() ? QString() : QBTObjCStringLiteralText(QLatin1Char('.') + extension),
        VivuStringFromKMFloat(downscale));

    // Records whether the effect produced a filter, which decides below whether the update code
    // calls _applyFilterToCGImage:.
    bool hasFilter = false;
    if (m_clip.scriptedImageEffect()) {
        // With a scripted effect the picture is shown in an inner image view filling the view, and
        // usesInnerViewForContent tells the generated code to work on that subview's layer.
        viewInit += QStringLiteral("UIImageView *imageView = [[UIImageView alloc] initWithFrame:self.bounds];\n"
                                   "imageView.autoresizingMask = UIViewAutoresizingFlexibleWidth | "
                                   "UIViewAutoresizingFlexibleHeight;\n"
                                   "[self addSubview:imageView];\nself.usesInnerViewForContent = YES;\n\n");
        // The filter code is generated here only to test that it is non-empty;
        // exportAsIOSClassNamed makes the same call to emit the method and the _filterContext
        // ivar, so both places must reach the same answer.
        if (!m_clip.scriptedImageEffect()
                 ->writeIOSCodeForImageFilter(QStringLiteral("image"), QStringLiteral("_filterContext"))
                 .isEmpty()) {
            hasFilter = true;
            viewInit += QStringLiteral("_filterContext = [CIContext contextWithOptions:nil];\n\n");
        }
        viewInit += m_clip.scriptedImageEffect()->writeIOSCodeForInitWithViewVarName(QStringLiteral("imageView"));
    }

    QString update;
    QString drawCode;
    // Emitted only when hasFilter, matching the _applyFilterToCGImage: method, which the class
    // writer adds only when the filter code is non-empty.
    const QString applyFilter = QStringLiteral("image = [self _applyFilterToCGImage:image];\n");
    switch (m_iosExportMode) {
    // In drawing mode a transform change only requests a redraw; the drawing itself comes from the
    // drawrect template.
    case IOSExportDrawing:
        update = QStringLiteral("[self setNeedsDisplay];\n");
        drawCode = exporter->readCodeTemplate(QStringLiteral("ios_imageclip_drawrect"));
        break;
    // Layer mode replaces the first sublayer of the content layer with a fresh one holding the
    // picture: an override image is fitted with _layoutRectForImage:bounds:, while the bundled
    // picture keeps its pixel size and takes the content transform.
    case IOSExportLayer:
        update = QStringLiteral("self.clipsToBounds = YES;\n"
                                "CALayer *parentLayer = (self.usesInnerViewForContent) ? "
                                "[[self.subviews objectAtIndex:0] layer] : self.layer;\n"
                                "if (parentLayer.sublayers.count > 0) {\n"
                                "    [[parentLayer.sublayers objectAtIndex:0] removeFromSuperlayer];\n}\n"
                                "CALayer *layer = [[CALayer alloc] init];\n[parentLayer addSublayer:layer];\n\n"
                                "CGImageRef image = (_overrideImage ?: [UIImage imageNamed:_imageName]).CGImage;\n");
        update += lineIf(hasFilter, applyFilter);
        update += QStringLiteral("layer.contents = (__bridge id)image;\nlayer.anchorPoint = CGPointZero;\n"
                                 "if (_overrideImage) {\n"
                                 "    layer.frame = [self _layoutRectForImage:_overrideImage bounds:parentLayer.bounds];\n"
                                 "} else {\n"
                                 "    layer.frame = CGRectMake(0, 0, CGImageGetWidth(image), CGImageGetHeight(image));\n"
                                 "    layer.affineTransform = _contentTransform;\n}\nself.contentLayer = layer;\n");
        break;
    // Tile mode, also used for any unexpected mode, first removes every sublayer, then stacks one
    // layer per tile along the flow axis using a running x or y offset that starts at 0.
    case IOSExportFlowTiles:
    default:
        update = ZWFormat(QStringLiteral("self.clipsToBounds = YES;\nCALayer *layer;\nCGImageRef image;\n"
                                         "CGAffineTransform trs = _contentTransform;\nCGSize tsize;\nCGFloat %@ = 0;\n"
                                         "CALayer *parentLayer = self.layer;\n"
                                         "while (parentLayer.sublayers.count > 0) {\n"
                                         "    [[parentLayer.sublayers lastObject] removeFromSuperlayer];\n}\n"),
                          horizontal ? QStringLiteral("x") : QStringLiteral("y"));
        // An override image replaces all tiles with a single fitted layer, so data-driven pictures
        // are never cut up.
        update += QStringLiteral("if (_overrideImage) {\n    layer = [[CALayer alloc] init];\n"
                                 "    [parentLayer addSublayer:layer];\n");
        update += hasFilter ? QStringLiteral("    image = [self _applyFilterToCGImage:_overrideImage.CGImage];\n")
                            : QStringLiteral("    image = _overrideImage.CGImage;\n");
        update += QStringLiteral("    layer.contents = (__bridge id)image;\n    layer.anchorPoint = CGPointZero;\n"
                                 "    layer.frame = [self _layoutRectForImage:_overrideImage bounds:parentLayer.bounds];\n"
                                 "} else {\n");
        // With an empty tile list the else branch stays empty; each tile's frame starts at the
        // running offset and the offset advances by the tile's transformed size.
        for (const QString& tile : tileNames) {
            update += ZWFormat(QStringLiteral("    layer = [[CALayer alloc] init];\n    [parentLayer addSublayer:layer];\n"
                                              "    image = [UIImage imageNamed:@\"%@\"].CGImage;\n"),
                               QBTObjCStringLiteralText(tile));
            update += lineIf(hasFilter, QStringLiteral("    ") + applyFilter);
            update += QStringLiteral("    layer.contents = (__bridge id)image;\n    layer.anchorPoint = CGPointZero;\n");
            // Example, vertical flow with trs scaling by 0.5: two 640×1136 tiles give tsize
            // heights of 568, so the first layer sits at y = 0 and the second at y = 568.
            update += ZWFormat(QStringLiteral("    layer.frame = CGRectMake(%@, CGImageGetWidth(image), "
                                              "CGImageGetHeight(image));\n"
                                              "    layer.affineTransform = trs;\n"
                                              "    tsize = CGSizeApplyAffineTransform(CGSizeMake(CGImageGetWidth(image), "
                                              "CGImageGetHeight(image)), trs);\n    %@;\n"),
                               horizontal ? QStringLiteral("x, 0") : QStringLiteral("0, y"),
                               horizontal ? QStringLiteral("x += tsize.width") : QStringLiteral("y += tsize.height"));
        }
        // Closes the else branch opened for the bundled tiles.
        update += QStringLiteral("}\n");
        break;
    }
    // Effect layout code is appended after any mode's update, inside its own braces so its
    // imageView local cannot clash with names in the update code.
    if (m_clip.scriptedImageEffect()) {
        // The effect's code refers to the inner view by the name it was given, which the setter running
        // it must declare (the view made in initWithFrame: is the first subview).
        const QString layoutCode =
            m_clip.scriptedImageEffect()->writeIOSLayoutUpdateCodeWithViewVarName(QStringLiteral("imageView"));
        // Empty layout code adds nothing, not even the braces.
        if (!layoutCode.isEmpty())
            update += ZWFormat(QStringLiteral("\n{\n    UIImageView *imageView = (UIImageView *)[self.subviews objectAtIndex:0];\n%@}\n"),
                               VivuIndentedString(layoutCode, 4));
    }

    // Handed to exportAsIOSClassNamed, which reads these fields and clears the code ones after
    // writing; assetName is kept.
    ExportScratch& scratch = exportScratch();
    scratch.assetName = assetName;
    scratch.viewSetupCode = viewInit;
    scratch.drawCode = drawCode;
    scratch.transformUpdateCode = update;
}

// --- the view class

bool QBTImageClipExport::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error)
{
    (void)error; // the class is always written
    // Without an exporter nothing is written, yet success is reported.
    if (!exporter)
        return true;
    ExportScratch& scratch = exportScratch();
    // Regenerated rather than read from the scratch; its emptiness governs the ivar block, the
    // setNeedsDisplay override and the filter method below.
    const QString filterCode = m_clip.scriptedImageEffect() ? m_clip.scriptedImageEffect()->writeIOSCodeForImageFilter(
                                   QStringLiteral("image"), QStringLiteral("_filterContext"))
                                                            : QString();
    const bool hasFilter = !filterCode.isEmpty();

    QString touchHeader;
    QString touchImpl;
    // Both strings are filled through the pointers: declarations for the header and method bodies
    // for the implementation.
    writeDefaultIOSTouchActionHeader(&touchHeader, &touchImpl);

    // Public properties of the generated view; contentTransform, usesInnerViewForContent and
    // contentLayer go in the class extension instead.
    QString header = ZWFormat(QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface %@ : UIView\n\n"
                                             "@property (nonatomic) NSString *imageName;\n"
                                             "@property (nonatomic) UIImage *overrideImage;\n\n"
                                             "@property (nonatomic) NSString *contentTransformMatricesString;\n"
                                             "@property (nonatomic) CGFloat contentOriginalScale;\n"),
                              className);
    header += touchHeader;
    // Always declared, and the implementation always defines it, though its body may be empty.
    header += QStringLiteral("\n- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;\n\n");
    if (m_clip.scriptedImageEffect()) {
        const QString interface = m_clip.scriptedImageEffect()->writeIOSCustomInterfaceCode();
        if (!interface.isEmpty())
            header += interface + QLatin1Char('\n');
    }
    header += QStringLiteral("@end\n");

    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n\n@interface %@ () "), className, className);
    // The CIContext ivar exists only with a filter, matching the _filterContext assignment in the
    // preflight initializer code.
    impl += hasFilter ? QStringLiteral("{\n\n    CIContext *_filterContext;\n}\n\n") : QStringLiteral("\n");
    impl += QStringLiteral("@property (nonatomic) CGAffineTransform contentTransform;\n"
                           "@property (nonatomic) BOOL usesInnerViewForContent;\n"
                           "@property (nonatomic) CALayer *contentLayer;\n");
    // Starts from the preflight setup so the pinch-zoom setup below is appended after it rather
    // than replacing it.
    QString viewInit = scratch.viewSetupCode;
    if (m_clip.hasPinchZoom()) {
        impl += QStringLiteral("\n// editing state for gesture-based pinch zoom\n"
                               "@property (nonatomic) CGAffineTransform userGestureTransform;\n"
                               "@property (nonatomic) NSInteger activeGestures;\n"
                               "@property (nonatomic) CGAffineTransform userGestureTransformAtStart;\n"
                               "@property (nonatomic) CGPoint centerPointInGesture;\n"
                               "@property (nonatomic) CGPoint panInGesture;\n"
                               "@property (nonatomic) CGFloat scaleInGesture;\n"
                               "@property (nonatomic) CGFloat rotationInGesture;\n"
                               "@property (nonatomic) UIGestureRecognizer *panGestureRecognizer;\n\n");
        // Adds pan and pinch recognizers with the view as delegate; the pan recognizer starts
        // disabled and is kept in panGestureRecognizer so other generated code can switch it on.
        viewInit = ZWFormat(
            QStringLiteral("%@\nself.userInteractionEnabled = YES;\nself.userGestureTransform = CGAffineTransformIdentity;\n"
                           "self.centerPointInGesture = CGPointZero;\nself.panInGesture = CGPointZero;\n"
                           "self.scaleInGesture = 1.0;\nself.rotationInGesture = 0.0;\n\n"
                           "UIGestureRecognizer *gr;\n"
                           "gr = [[UIPanGestureRecognizer alloc] initWithTarget:self action:@selector(handlePanGesture:)];\n"
                           "gr.delegate = (id)self;\n[self addGestureRecognizer:gr];\ngr.enabled = NO;\n"
                           "self.panGestureRecognizer = gr;\n"
                           "gr = [[UIPinchGestureRecognizer alloc] initWithTarget:self action:@selector(handlePinchGesture:)];\n"
                           "gr.delegate = (id)self;\n[self addGestureRecognizer:gr];\n"),
            viewInit);
        // Rotation is added only when the clip allows it, reusing the gr variable declared in the
        // pinch-zoom setup.
        if (m_clip.allowRotateInPinchZoomInteraction())
            viewInit = ZWFormat(QStringLiteral("%@\ngr = [[UIRotationGestureRecognizer alloc] initWithTarget:self "
                                               "action:@selector(handleRotationGesture:)];\n"
                                               "gr.delegate = (id)self;\n[self addGestureRecognizer:gr];\n"),
                                viewInit);
    }
    // Closes the class extension before the implementation begins.
    impl += ZWFormat(QStringLiteral("@end\n\n@implementation %@\n\n"), className);

    const double opacity = m_clip.pictureOpacity();
    const bool translucent = opacity < 1.0;
    // After preflight the setup code always holds the imageName assignment, so the initializer is
    // written; it is left out only when the scratch is empty and the picture is opaque.
    if (!viewInit.isEmpty() || translucent) {
        impl += QStringLiteral("- (id)initWithFrame:(CGRect)frame\n{\n    self = [super initWithFrame:frame];\n"
                               "    self.contentTransform = CGAffineTransformIdentity;\n    \n");
        if (!viewInit.isEmpty())
            impl += VivuIndentedString(viewInit, 4);
        // Example: an opacity of 0.5 emits "self.alpha = 0.50;".
        if (translucent)
            impl += VivuCodeFormat(QStringLiteral("    self.alpha = %.2f;\n    \n"), opacity);
        impl += QStringLiteral("    return self;\n}\n\n");
    }
    // Tile mode has no sizeThatFits:, consistent with fitHeightToContentInExportedApp returning
    // false there; otherwise height follows the image's aspect ratio, e.g. width 320 with a
    // 640×480 image gives 240.
    if (m_iosExportMode != IOSExportFlowTiles)
        impl += QStringLiteral("- (CGSize)sizeThatFits:(CGSize)size\n{\n"
                               "    UIImage *image = _overrideImage ?: (self.imageName) ? "
                               "[UIImage imageNamed:self.imageName] : nil;\n"
                               "    CGSize contentSize = (image) ? image.size : size;\n"
                               "    return CGSizeMake(size.width, size.width * (contentSize.height/contentSize.width));\n"
                               "}\n\n");
    // A drawn or translucent view must not claim opacity, or areas it leaves transparent would not
    // show what is behind it.
    if (!scratch.drawCode.isEmpty() || translucent)
        impl += QStringLiteral("- (BOOL)isOpaque\n{\n    return NO;\n}\n\n");
    // Only drawing mode has draw code, so drawRect: is omitted in the layer and tile modes.
    if (!scratch.drawCode.isEmpty())
        impl += ZWFormat(QStringLiteral("- (void)drawRect:(CGRect)rect\n{\n%@\n}\n\n"),
                         VivuIndentedString(scratch.drawCode, 4));
    // Zoom levels are stored as percentages and written as factors, e.g. 50 and 400 become "0.500"
    // and "4.000".
    if (m_clip.hasPinchZoom())
        impl += QBTAppExporter::fillCodeTemplate(
            exporter->readCodeTemplate(QStringLiteral("ios_imageclip_pinchzoom")),
            {{QStringLiteral("{{MIN_ZOOM_LEVEL}}"), VivuCodeFormat(QStringLiteral("%.3f"), m_clip.minZoomLevel() / 100.0)},
             {QStringLiteral("{{MAX_ZOOM_LEVEL}}"), VivuCodeFormat(QStringLiteral("%.3f"), m_clip.maxZoomLevel() / 100.0)}});
    // The filtered picture is made at +1 and handed to the layer; its release balances that. The cast is
    // bridged: the generated app is built with ARC.
    if (hasFilter)
        impl += QStringLiteral("- (void)setNeedsDisplay\n{\n    [super setNeedsDisplay];\n\n"
                               "    if (self.usesInnerViewForContent) {\n"
                               "        CALayer *layer = [[[self.subviews objectAtIndex:0] layer].sublayers objectAtIndex:0];\n"
                               "        CGImageRelease((__bridge CGImageRef)layer.contents);\n"
                               "        CGImageRef image = [UIImage imageNamed:_imageName].CGImage;\n"
                               "        image = [self _applyFilterToCGImage:image];\n"
                               "        layer.contents = (__bridge id)image;\n    }\n}\n");
    // The update code built in preflight becomes the body of the content-transform update; the
    // override-image setter clears the matrices string so the sublayers are rebuilt, then redraws.
    impl += QBTAppExporter::fillCodeTemplate(
        exporter->readCodeTemplate(QStringLiteral("ios_imageclip_contenttransform")),
        {{QStringLiteral("{{UPDATECONTENTTRANSFORM}}"), VivuIndentedString(scratch.transformUpdateCode, 4)},
         {QStringLiteral("{{SETOVERRIDEIMAGE}}"),
          QStringLiteral("    _overrideImage = overrideImage;\n    \n"
                         "    [self setContentTransformMatricesString:nil];  // forces update of sublayers\n"
                         "    [self setNeedsDisplay];")}});
    // Crop mode 1 crops top and bottom, 2 left and right, 3 both; any other value crops neither.
    const quint64 crop = m_clip.cropMode();
    impl += QBTAppExporter::fillCodeTemplate(
        exporter->readCodeTemplate(QStringLiteral("ios_imageclip_layoutframeforimage")),
        {{QStringLiteral("{{CROP_TOP_BOTTOM}}"), (crop == 1 || crop == 3) ? kCropYes : kCropNo},
         {QStringLiteral("{{CROP_LEFT_RIGHT}}"), (crop == 2 || crop == 3) ? kCropYes : kCropNo}});

    // Written for every class because the header declares it; the body is non-empty only for an
    // effect with scrolling code.
    impl += QStringLiteral("- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect\n{\n");
    if (m_clip.scriptedImageEffect()) {
        // The effect's scrolling code treats the view's grandparent as the scroll view and the
        // inner view's layer as its target, and only runs when the inner view exists.
        const QString scrolling = m_clip.scriptedImageEffect()->writeIOSCodeForScrolling(
            QStringLiteral("(UIScrollView *)[[self superview] superview]"),
            QStringLiteral("[[self.subviews objectAtIndex:0] layer]"),
            fragmentLayoutIsHorizontal(QBTOwnFragmentOfClip(m_clip)));
        if (!scrolling.isEmpty())
            impl += ZWFormat(QStringLiteral("    if (self.usesInnerViewForContent) {\n%@\n    }\n"),
                             VivuIndentedString(scrolling, 8));
    }
    impl += QStringLiteral("}\n\n");
    // The touch methods follow whatever was added above; their declarations already went into the
    // header.
    impl += touchImpl;
    // The filter method body is the filter code itself, indented into place.
    if (hasFilter)
        impl += ZWFormat(QStringLiteral("- (CGImageRef)_applyFilterToCGImage:(CGImageRef)image\n{\n%@}\n\n"),
                         VivuIndentedString(filterCode, 4));
    // An effect may add its own methods; the matching declarations were added to the header above.
    if (m_clip.scriptedImageEffect()) {
        const QString implementation = m_clip.scriptedImageEffect()->writeIOSCustomImplementationCode();
        if (!implementation.isEmpty())
            impl += implementation + QLatin1Char('\n');
    }
    impl += QStringLiteral("@end\n");

    // Header and implementation are written as a pair, then the recorded picture assets are handed
    // to the exporter.
    exporter->writeSourceCode(header, className + QStringLiteral(".h"), &m_clip);
    exporter->writeSourceCode(impl, className + QStringLiteral(".m"), &m_clip);
    _flushImageAssetsToExporter(exporter);
    // Clearing the code fields means a second call without a new preflight writes a class without
    // setup, draw or update code.
    scratch.viewSetupCode.clear();
    scratch.drawCode.clear();
    scratch.transformUpdateCode.clear();
    return true;
}

// Tile mode never fits height to content, even when the clip keeps its relative image height.
bool QBTImageClipExport::fitHeightToContentInExportedApp() const
{
    return m_iosExportMode != IOSExportFlowTiles && m_clip.maintainsRelativeImageHeight();
}

// --- data sheets, data slots, collection and clearing

std::optional<QString> QBTImageClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                           const QString& clipVarName,
                                                                                           const QString& valueVarName,
                                                                                           const QString& typeVarName,
                                                                                           const QString& columnName)
{
    (void)valueVarName; // the row entry is in "val"
    // The fragment is used only to decide whether stencil notifications are emitted.
    const std::shared_ptr<QBTFragment> fragment = exporter ? QBTFragmentBeingWritten(*exporter) : nullptr;
    // Everything generated is guarded by the type string, so non-image columns leave the element
    // untouched.
    QString code = ZWFormat(QStringLiteral("if ([%@ isEqual:@\"image\"]) {\n"), typeVarName);
    // The generated code reads the row entry from a variable named val; any URL beginning with
    // "http", including "https", hides the element until its image arrives.
    code += ZWFormat(QStringLiteral("    NSString *url = [val objectForKey:@\"value\"];\n"
                                    "    const BOOL isWebUrl = [url hasPrefix:@\"http\"];\n"
                                    "    %@.hidden = isWebUrl;  // Prevent flash of old content when loading from a web url\n"),
                     clipVarName);
    // The handler removes its own task, so the variable is shared with the block (__block) and assigned
    // after the call: a plain initialised variable would be captured while still nil.
    code += ZWFormat(QStringLiteral("    __block id task = nil;\n"
                                    "    task = [_dataSheet loadImageForColumnNamed:@\"%@\" atRow:_dataSheetRowIndex "
                                    "width:%@.frame.size.width*UIScreen.mainScreen.scale "
                                    "height:%@.frame.size.height*UIScreen.mainScreen.scale "
                                    "completionHandler:^(UIImage *image) {\n"
                                    "        %@.overrideImage = image;\n"),
                     QBTObjCStringLiteralText(columnName.toLower()), clipVarName, clipVarName, clipVarName);
    // When height follows the image, the layout is recomputed once the new image is known.
    code += lineIf(m_clip.maintainsRelativeImageHeight(), QStringLiteral("        [self repositionElements];\n"));
    // The element is shown again only for web URLs, since only those were hidden.
    code += ZWFormat(QStringLiteral("        if (isWebUrl) {\n            %@.hidden = NO;\n"), clipVarName);
    // Stencil fragments post a notification after a web image arrives, so listeners can refresh.
    code += lineIf(QBTFragmentIsStencil(fragment.get()),
                   QStringLiteral("            [[NSNotificationCenter defaultCenter] "
                                  "postNotificationName:@\"StencilContentUpdated\" object:self];\n"));
    // Recording the element lets the data-slot update code avoid clearing an image the sheet
    // supplied; the task is tracked while pending and dropped in the handler once it exists.
    code += ZWFormat(QStringLiteral("        }\n        [self.dataSheetUpdatedElems addObject:%@];\n"
                                    "        if (task) [self.pendingDataTasks removeObject:task];\n    }];\n"
                                    "    if (task) [self.pendingDataTasks addObject:task];\n"),
                     clipVarName);
    code += QStringLiteral("}\n");
    return code;
}

// Generates code that sets the override image from a data-slot value.
std::optional<QString> QBTImageClipExport::writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                                 const QString& clipVarName,
                                                                                 const QString& sourceVarName)
{
    (void)exporter;
    // A non-nil slot value always wins; a nil value clears the image only if no data sheet has
    // filled this element, e.g. a sheet-loaded photo survives an empty slot.
    QString code = ZWFormat(QStringLiteral("id dataSlotImage = %@;\n"
                                           "if (dataSlotImage || ![self.dataSheetUpdatedElems containsObject:%@]) {\n"
                                           "    %@.overrideImage = dataSlotImage;\n}\n"),
                            sourceVarName, clipVarName, clipVarName);
    // Keeps the layout in step when height follows the image.
    code += lineIf(m_clip.maintainsRelativeImageHeight(), QStringLiteral("[self repositionElements];\n"));
    return code;
}

// Generates the expression that reads the element's current picture back out.
std::optional<QString> QBTImageClipExport::dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                                             const QString& varName)
{
    (void)exporter;
    // Yields the override image if set, otherwise the bundled picture loaded by name.
    return ZWFormat(QStringLiteral("(%@.overrideImage ? %@.overrideImage : [UIImage imageNamed:%@.imageName])"), varName,
                    varName, varName);
}

// Generates code that removes any data-driven picture, leaving the bundled one.
std::optional<QString> QBTImageClipExport::dataClearingCodeForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                                     const QString& varName)
{
    (void)exporter;
    // Unlike the other generators, this one prefixes the variable with self., so it expects a
    // property name.
    return ZWFormat(QStringLiteral("self.%@.overrideImage = nil;\n"), varName) +
           lineIf(m_clip.maintainsRelativeImageHeight(), QStringLiteral("[self repositionElements];\n"));
}

// Only a scripted effect can handle published custom actions; the call passes every argument
// through unchanged.
QString QBTImageClipExport::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
    const QString& callerVarName)
{
    // Without an effect no action method is written.
    if (!m_clip.scriptedImageEffect())
        return QString();
    return m_clip.scriptedImageEffect()->writeIOSActionMethodForPublishedCustomInteractEventAction(
        action, argumentObject, callerClip, exporter, varName, callerVarName);
}

// --- the watch

std::optional<QVariantMap> QBTImageClipExport::exportForWatchKitWithExporter(QBTAppExporter* exporter,
                                                                             const QString& appPath)
{
    // With no exporter the watch gets no element at all.
    if (!exporter)
        return std::nullopt;
    // The name becomes a folder of the watch app's asset catalogue and an attribute of its storyboard.
    const QString assetName = QBTCleanStringForID(exporter->sanitizeAssetName(m_clip.name()), QStringLiteral("_"));
    ZWLog(QStringLiteral("--- %s: rendering image clip '%@' ----"), QBT_EXPORT_METHOD_NAME, m_clip.name());
    // The watch always gets one rendered picture, whatever mode the iOS export chose.
    QBTSubpatchTiledRenderer renderer(&m_clip);
    const std::shared_ptr<ZWKMPixelBuffer> picture = renderer.renderSingleImage();
    ZWLog(QStringLiteral("    --- done with '%@', pixbuf size: %@"), m_clip.name(),
          QVariant(picture ? picture->size() : QSizeF()));

    const KMPixelBufferRef buffer = picture ? picture->kmPixelBuffer() : nullptr;
    QString path;
    ZWError writeError;
    // The pixel buffer is written to a file whose path comes back through the pointer; only on
    // success is it registered as an asset.
    if (buffer && exporter->writePixelBuffer(buffer, false, &path, &writeError)) {
        const QBTImageAssetDescription asset{
            {ZWFormat(QStringLiteral("%@_universal@2x"), QFileInfo(path).suffix()), path}};
        const QString catalogue = QDir(appPath).filePath(QStringLiteral("Images.xcassets"));
        // Exporters that can write into a named asset catalogue put the picture in the watch app's
        // own catalogue; others use their default asset writing.
        if (auto* catalogues = dynamic_cast<QBTIOSAssetCatalogWriting*>(exporter))
            catalogues->writeImageAsset(asset, assetName, &m_clip, catalogue);
        else
            exporter->writeImageAsset(asset, assetName, &m_clip);
        // The intermediate file is removed once the asset has been written from it.
        QFile::remove(path);
        ZWLog(QStringLiteral("written watchkit image asset '%@'"), assetName);
    } else {
        // On failure only a log line is written; the storyboard description is still returned and
        // refers to an asset that was not written.
        ZWLog(QStringLiteral("** %s, '%@': could not write pixbuf: %p"), QBT_EXPORT_METHOD_NAME, m_clip.name(),
              static_cast<const void*>(buffer));
    }

    // Size comes from the clip's layout frame, not from the rendered picture.
    QVariantMap description{
        {QStringLiteral("storyboardElementType"), QStringLiteral("imageView")},
        {QStringLiteral("className"), QStringLiteral("WKInterfaceImage")},
        {QStringLiteral("sizeInPt"), m_clip.layoutFrame().size()},
    };
    // A tap interaction wraps the image in a button group whose action method, e.g.
    // tapAction_Hero, carries the clip's tap event sequence.
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        description.insert(QStringLiteral("wrapperElement"), QStringLiteral("button-with-contentGroup"));
        description.insert(
            QStringLiteral("interfaceControllerActionName"),
            ZWFormat(QStringLiteral("tapAction_%@"), QBTAppExporter::sanitizeNameForSourceCode(m_clip.name())));
        description.insert(QStringLiteral("interfaceControllerActionEventSequence"),
                           ZWVariant(m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap)));
    }
    // Each attribute starts with a space so the string can be appended straight after the element
    // name; the asset name is XML-escaped because it becomes an attribute value.
    description.insert(QStringLiteral("storyboardElementAttributesString"),
                       ZWFormat(QStringLiteral(" image=\"%@\""), QBTAppExporter::escapeStringForPlainXML(assetName)) +
                           QStringLiteral(" contentMode=\"scaleAspectFill\"") + QStringLiteral(" alignment=\"left\""));
    // Asks that the containing element be inset by the layout.
    description.insert(QStringLiteral("insetContainerByLayout"), true);
    return description;
}
