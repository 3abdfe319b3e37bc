/*
 * Exercises the image clip's export writer for iOS, watchOS, Android and Tizen by driving it the
 * way an app export would and checking what it produces. Each test builds an ImageExportStage,
 * which places a clip holding a one-colour picture and opens a screen export on a recording
 * exporter. It then gets the writer with PlinthWriterOf<QBTImageClipExport> and calls its
 * preflight and export methods, always preflight first. Results are checked against golden files
 * and exact substrings, and are compiled as Objective-C, Java and Tizen C or parsed as XML. The
 * recorder keeps every asset handed over, including picture sizes and file bytes read at that
 * moment, so tests can look at files the element deletes straight afterwards.
 */
#include "ElementExportTestDoubles.h"
#include "ElementStage.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTExportRegistration.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTIOSExporterServices.h"
#include "QBTImageClip.h"
#include "QBTImageClipExport.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTPlatformExporterNames.h"
#include "QBTDocument.h"
#include "QBTScriptedImageEffect.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "VivuImageSourceNode.h"
#include "VivuTorvixCompNode.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A plain screen being exported, and one that other screens embed.
class ImageExportScreen : public QBTFragment {
public:
    using QBTFragment::QBTFragment;
};

// Also derives from QBTNestableFragmentTraits, so an export of this screen counts as one that
// other screens can nest. Passing stencil = true to ImageExportStage selects this type; the
// stencil tests then expect the StencilContentUpdated notification on iOS and the onContentChange
// call on Android.
class ImageExportStencil : public ImageExportScreen, public QBTNestableFragmentTraits {
public:
    using ImageExportScreen::ImageExportScreen;
    // Answers true for any fragment, including a null one, so nesting is never refused.
    bool canBeNestedInsideFragment(const QBTFragment*) const override { return true; }
};

// An exporter that keeps what it is handed, knows the Java package "a.b.c", writes watch assets into a
// catalogue folder of its own, and (unless told to clean them) takes asset names as they come, so the
// element's own escaping is what keeps names safe.
class ImageExportRecorder : public RecordingElementExporter,
                            public QBTAndroidExporterNames,
                            public QBTIOSAssetCatalogWriting {
public:
    // When true, names go through the recording base's sanitizer.
    // HostileNamesStayInsideTheirLiterals sets it to false so that only the element's own escaping
    // shapes names.
    bool cleansAssetNames = true;
    // Per asset handed over: its variants' picture sizes and file bytes, read at the hand-over (the
    // element deletes its temporary files right after).
    QMap<QString, QMap<QString, QSize>> handedOverSizes;
    // For each variant of each asset, in hand-over order, this holds the asset name, then the
    // variant key, then the file's bytes. If the file cannot be opened, only the name and key are
    // added. TwoExportsAreByteIdentical compares this whole buffer between runs.
    QByteArray handedOverBytes;
    // One watch catalogue write, recorded by the WatchKit overload of writeImageAsset. That
    // overload never touches imageAssets, which is why WatchImage expects imageAssets to stay
    // empty.
    struct CatalogueAsset {
        QString name;
        // The description's keys in QMap order, for example just "png_universal@2x" for a watch
        // picture.
        QStringList variants;
        // Folder the catalogue is written under; WatchImage expects Images.xcassets inside the app
        // folder.
        QString basePath;
        // Pixel size of the first variant's file as QImage decodes it. For the 30 × 20 watch
        // picture this is (30, 20), not the 60 × 40 frame.
        QSize size;
    };
    QList<CatalogueAsset> catalogueAssets;

    // This package places the generated Java class at java/a/b/c/<class>.java. androidRClass,
    // kAndroidAppData and androidHostFragment all declare the same package so javac sees one
    // package.
    QString packageId() const override { return QStringLiteral("a.b.c"); }
    QString sanitizeAssetName(const QString& name) override
    {
        return cleansAssetNames ? RecordingElementExporter::sanitizeAssetName(name) : name;
    }
    // Catalogue overload. It records the name, variant keys, base path and the first variant's
    // size, and does not call the recording base.
    void writeImageAsset(const QMap<QString, QString>& description, const QString& name, const ZWObject*,
                         const QString& basePath) override
    {
        catalogueAssets.append({name, description.keys(), basePath, QImage(description.first()).size()});
    }
    // Passes the asset to the recording base first, whose imageAssets list the tests read. It then
    // reads every variant file at once, because the writer removes its temporary files once the
    // hand-over returns. Sizes are keyed by asset name and then variant key; a second hand-over
    // under the same name overwrites matching keys.
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                         const ZWObject* projectObject) override
    {
        RecordingElementExporter::writeImageAsset(description, name, projectObject);
        for (auto it = description.constBegin(); it != description.constEnd(); ++it) {
            handedOverSizes[name][it.key()] = QImage(it.value()).size();
            QFile file(it.value());
            // The name and key go in before the contents, so two variants with equal bytes still
            // leave distinct records.
            handedOverBytes += name.toUtf8() + it.key().toUtf8();
            if (file.open(QIODevice::ReadOnly))
                handedOverBytes += file.readAll();
        }
    }

    // Linear search of the recorded assets that returns the first entry with the given name, or
    // nullptr. The pointer refers into imageAssets and is good only until that list changes, for
    // example by clear().
    const ImageAsset* asset(const QString& name) const
    {
        for (const ImageAsset& asset : imageAssets)
            if (asset.name == name)
                return &asset;
        return nullptr;
    }
};

// A plug-in effect that writes every kind of code it can (iOS and Android), all of it compilable.
class CodeWritingImageEffect : public QBTScriptedImageEffectBase {
public:
    // Each override returns a fixed snippet, so golden files and compiler runs see known text for
    // every hook the writer can call on an effect.
    QString writeIOSCustomInterfaceCode() override { return QStringLiteral("- (void)resetEffect;\n"); }
    QString writeIOSCustomImplementationCode() override
    {
        return QStringLiteral("- (void)resetEffect\n{\n    [self setNeedsDisplay];\n}\n");
    }
    // ZWFormat puts the view variable's expression in place of %@. For "view" the result is
    // "view.alpha = 1.0;\n".
    QString writeIOSCodeForInitWithViewVarName(const QString& viewVarName) override
    {
        return ZWFormat(QStringLiteral("%@.alpha = 1.0;\n"), viewVarName);
    }
    QString writeIOSLayoutUpdateCodeWithViewVarName(const QString& viewVarName) override
    {
        return ZWFormat(QStringLiteral("%@.frame = self.bounds;\n"), viewVarName);
    }
    // Picks the content offset's x for horizontal scrolling and y otherwise. The snippet is left
    // without a trailing newline.
    QString writeIOSCodeForScrolling(const QString& scrollViewCode, const QString& layerCode, bool horizontal) override
    {
        return ZWFormat(QStringLiteral("UIScrollView *scrollView = %@;\n%@.frame = CGRectMake(0, scrollView.contentOffset.%@, "
                                       "10, 10);"),
                        scrollViewCode, layerCode, horizontal ? QStringLiteral("x") : QStringLiteral("y"));
    }
    // A complete filter body that wraps the CGImage in a CIImage, applies a sepia filter and
    // returns a new CGImage from the given context. It compiles only inside a method that returns
    // CGImageRef.
    QString writeIOSCodeForImageFilter(const QString& imageVarName, const QString& contextVarName) override
    {
        return ZWFormat(QStringLiteral("CIImage *input = [CIImage imageWithCGImage:%@];\n"
                                       "CIFilter *filter = [CIFilter filterWithName:@\"CISepiaTone\"];\n"
                                       "[filter setValue:input forKey:@\"inputImage\"];\n"
                                       "return [%@ createCGImage:filter.outputImage fromRect:input.extent];\n"),
                        imageVarName, contextVarName);
    }
    // Builds "- (void)<identifier>Action:" and sends resetEffect to the variable. For the action
    // "reset" and "self.photo" this is the exact method that IOSEffectActionMethods expects.
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant&,
        const std::shared_ptr<QBTClipBaseElement>&, QBTAppExporter*, const QString& varName, const QString&) override
    {
        return ZWFormat(QStringLiteral("- (void)%@Action:(id)sender\n{\n    [%@ resetEffect];\n}\n"), action->identifier(),
                        varName);
    }
    QString writeAndroidInitCodeWithViewVarName(const QString& viewVarName) override
    {
        return ZWFormat(QStringLiteral("%@.setAlpha(1.0f);"), viewVarName);
    }
    // Pre-draw and post-draw lines use different circle coordinates so their order can be told
    // apart in the generated Java.
    QString writeAndroidPreDrawCode() override { return QStringLiteral("canvas.drawCircle(1, 1, 1, null);"); }
    QString writeAndroidPostDrawCode() override { return QStringLiteral("canvas.drawCircle(2, 2, 1, null);"); }
};

// A picture of one colour, owned by the caller.
KMPixelBufferRef solidPicture(uint32_t width, uint32_t height)
{
    // Creates an RGBA8 buffer that the caller must release with KMPixelBufferRelease.
    // ImageExportStage does this as soon as the buffer is on the source node.
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    // Locking returns the pixel base and the row stride. Rows are stepped by rowBytes rather than
    // width × 4, because the stride may include padding.
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    for (uint32_t y = 0; y < height; ++y) {
        // Each RGBA8 pixel is four bytes, so one 32-bit store fills one pixel with the same
        // constant.
        auto* row = reinterpret_cast<uint32_t*>(rows + y * rowBytes);
        for (uint32_t x = 0; x < width; ++x)
            row[x] = 0xff20a040u;
    }
    // Unlocks before the buffer is handed on, so that the source node gets an unlocked buffer.
    KMPixelBufferUnlockPixels(buffer);
    return buffer;
}

// An image element showing a picture on a screen that is being exported.
struct ImageExportStage {
    // Canvas that owns the placed element. The Tizen tests resize its screen patch to clip the
    // element.
    ElementStage stage;
    // Project object the export is entered for. It is separate from the stage's own screen and is
    // either a plain screen or a stencil.
    std::shared_ptr<ImageExportScreen> screen;
    // One recorder per stage, so assets and source files never carry over between cases.
    ImageExportRecorder exporter;
    QBTImageClipPtr image;

    // The stage is at least 400 × 400 and grows to take in the frame. For example, a frame of (0,
    // 0, 40, 3000) gives 400 × 3000, and (20, 300, 300, 200) gives 400 × 500.
    ImageExportStage(const QSize& picture, const QRectF& frame, bool stencil = false,
                     const QString& elementName = QStringLiteral("photo"), const QString& screenName = QStringLiteral("Main"))
        : stage(QSizeF(std::max(400.0, frame.right()), std::max(400.0, frame.bottom())))
    {
        // The screen is named after screenName; generated asset names in the tests begin with it
        // in lower case, as in "mainphoto".
        screen = stencil ? std::make_shared<ImageExportStencil>(screenName) : std::make_shared<ImageExportScreen>(screenName);
        image = stage.place<QBTImageClip>(elementName, frame);
        // Tag 7 appears in Tizen asset names, as in "image7_photo".
        image->setTag(7);
        KMPixelBufferRef pixels = solidPicture(uint32_t(picture.width()), uint32_t(picture.height()));
        image->imageSourceNode()->setKMPixelBuffer(pixels);
        // Drops the reference solidPicture returned once the buffer has been given to the image
        // source node.
        KMPixelBufferRelease(pixels);
        // Applies the frame after the picture is set, so the element's layout matches the frame
        // the tests pass to export.
        image->applyLayoutFrame(frame);
        // Opens the screen's contents export; the destructor closes it, so each stage brackets
        // exactly one enter and one exit.
        exporter.enterContentsExportForProjectObject(screen);
    }
    ~ImageExportStage() { exporter.exitContentsExportForProjectObject(screen); }

    // Template folder is the application's templates plus "/ios" or "/android".
    void useTemplates(const QString& platform)
    {
        exporter.setTemplatesFolder(QBTAppExporter::applicationTemplatesFolder() + QLatin1Char('/') + platform);
    }
    // The clip's opacity is read from the composition node behind its base bitmap layer. The
    // ASSERT_TRUE ends the helper early, and fails the test, if that node is of another type.
    void setOpacity(float opacity)
    {
        auto* comp = dynamic_cast<VivuTorvixCompNode*>(image->baseBitmapLayer()->outputNode().get());
        ASSERT_TRUE(comp);
        comp->setOpacity(opacity);
    }
    // Runs the iOS writer's calls for the class; answers the header and the implementation.
    std::pair<QString, QString> exportIOS(const QString& className, const QBTLayoutFramesByScreenFormat& frames)
    {
        useTemplates(QStringLiteral("ios"));
        PlinthWriterOf<QBTImageClipExport>(*image, &exporter)
            ->preflightIOSExportWithLayoutFrames(frames, className, &exporter, nullptr);
        EXPECT_TRUE(PlinthWriterOf<QBTImageClipExport>(*image, &exporter)
                        ->exportAsIOSClassNamed(className, &exporter, nullptr));
        return {exporter.sourceFile(className + QStringLiteral(".h")), exporter.sourceFile(className + QStringLiteral(".m"))};
    }
    // Same order as exportIOS with the Android templates. The Java file is read from java/a/b/c/,
    // following packageId.
    QString exportAndroid(const QString& className, const QBTLayoutFramesByScreenFormat& frames)
    {
        useTemplates(QStringLiteral("android"));
        PlinthWriterOf<QBTImageClipExport>(*image, &exporter)
            ->preflightAndroidExportWithLayoutFrames(frames, className, &exporter);
        EXPECT_TRUE(PlinthWriterOf<QBTImageClipExport>(*image, &exporter)
                        ->exportAsAndroidClassNamed(className, &exporter, nullptr));
        return exporter.sourceFile(QStringLiteral("java/a/b/c/%1.java").arg(className));
    }
};

// A single layout frame under screen-format key 6, the only format most tests give the writer.
QBTLayoutFramesByScreenFormat framesAtFormat6(const QRectF& frame)
{
    return {{6, frame}};
}

// The -I path lets "#import "<class>.h"" find the header the exporter wrote. The forced include
// brings in stub UIKit, QuartzCore and Core Image declarations before the code is compiled.
QStringList objcArguments(const QString& sourcesPath)
{
    return {QStringLiteral("-I"), sourcesPath, QStringLiteral("-include"),
            PlinthStubPath(QStringLiteral("image-export/PlinthImageExportUIKit.h"))};
}

// The app's resource class for the drawables the exporter was handed.
QString androidRClass(const ImageExportRecorder& exporter)
{
    QString fields;
    int id = 1;
    for (const auto& asset : exporter.imageAssets)
        fields += QStringLiteral("        public static final int %1 = %2;\n").arg(asset.name).arg(id++);
    // Nests the drawable class inside R, so generated references of the form R.drawable.<name>
    // resolve.
    return QStringLiteral("package a.b.c;\n\npublic final class R {\n    public static final class drawable {\n%1    }\n}\n")
        .arg(fields);
}

// What the generated fragment around the element's data code provides.
const char* const kAndroidAppData = R"(package a.b.c;

import android.graphics.drawable.Drawable;

public class AppData {
    public interface OnLoadingDrawableFinishedListener {
        void onLoadingDrawableFinished(Drawable d, boolean isAsync);
    }
    public static class DataSheet {
        public void loadImage(String column, int row, OnLoadingDrawableFinishedListener listener) {}
    }
}
)";

// A fragment holding the view `mPhoto` of class `viewClass`, with the element's data code in its methods.
QString androidHostFragment(const QString& viewClass, const QString& takeValues, const QString& contentUpdate,
                            const QString& collection, const QString& clearing)
{
    // A multi-argument QString::arg substitutes %1 to %5 in a single pass, so placeholders inside
    // the inserted element code are left alone. The four method bodies are indented 8 spaces. The
    // fields and the getView, getResources and repositionElements stubs give the generated code
    // the names it refers to.
    return QStringLiteral(R"(package a.b.c;

import android.graphics.drawable.Drawable;
import android.view.View;
import java.util.*;

public class HostFragment {
    interface OnContentChangeListener { void onContentChange(); }
    OnContentChangeListener mOnContentChangeListener;
    Set<Object> mDataSheetUpdatedElems = new HashSet<>();
    List<AppData.OnLoadingDrawableFinishedListener> mPendingLoadImageListeners = new ArrayList<>();
    AppData.DataSheet dataSheet = new AppData.DataSheet();
    %1 mPhoto;

    View getView() { return null; }
    android.content.res.Resources getResources() { return null; }
    void repositionElements() {}

    void takeValues(Object value, String type, int rowIndex) {
%2    }

    void updateContent(android.graphics.Bitmap slotValue) {
%3    }

    Object collect() {
        return %4;
    }

    void clear() {
%5    }
}
)")
        .arg(viewClass, VivuIndentedString(takeValues, 8), VivuIndentedString(contentUpdate, 8), collection,
             VivuIndentedString(clearing, 8));
}

// A view controller holding the view `photo` of class `viewClass`, with the element's data code in its
// methods.
QString iosHostController(const QString& viewClass, const QString& takeValues, const QString& contentUpdate,
                          const QString& collection, const QString& clearing)
{
    // Same one-pass substitution as androidHostFragment, with a 4-space indent. The ivars
    // _dataSheet and _dataSheetRowIndex and the two array properties are declared for the
    // generated data code to use. %1 also names the header that gets imported.
    return QStringLiteral(R"(#import <UIKit/UIKit.h>
#import "%1.h"

@interface HostDataSheet : NSObject
- (id)loadImageForColumnNamed:(NSString *)name atRow:(NSInteger)row width:(CGFloat)width height:(CGFloat)height completionHandler:(void (^)(UIImage *image))handler;
@end

@interface HostViewController : UIViewController {
    HostDataSheet *_dataSheet;
    NSInteger _dataSheetRowIndex;
}
@property (nonatomic) %1 *photo;
@property (nonatomic) NSMutableArray *dataSheetUpdatedElems;
@property (nonatomic) NSMutableArray *pendingDataTasks;
@end

@implementation HostViewController

- (void)repositionElements
{
}

- (void)takeValuesFromRow:(NSDictionary *)val type:(NSString *)type
{
%2}

- (void)updateContent:(id)slotValue
{
%3}

- (UIImage *)collect
{
    return %4;
}

- (void)clear
{
%5}

@end
)")
        .arg(viewClass, VivuIndentedString(takeValues, 4), VivuIndentedString(contentUpdate, 4), collection,
             VivuIndentedString(clearing, 4));
}

// QFileInfo::exists answers false for a path that is missing and for an empty path.
bool fileExists(const QString& path)
{
    return QFileInfo::exists(path);
}

} // namespace

// --- iOS

// The view class in each mode, pinned by golden files and compiled against the UIKit, QuartzCore and
// Core Image stubs. Mode 0 draws the picture (drawRect: from its template, not opaque); pinch zoom, a
// stencil screen or an effect put the picture into a layer; a flow element longer than 2.2 screens at
// format 6 is written as tiles without sizeThatFits: and without fitting its height.
TEST(ImageClipExport, IOSViewClassInEachMode)
{
    // mode is the value iosExportMode must report after export. setUp runs on a fresh stage before
    // exporting, and stencil picks the screen type.
    struct Case {
        const char* name;
        quint64 mode;
        QSize picture;
        QRectF frame;
        std::function<void(ImageExportStage&)> setUp;
        bool stencil;
    };
    // Each name selects both golden files, imageclip_<name>.h and imageclip_<name>.m.
    const QList<Case> cases = {
        {"drawing", QBTImageClipExport::IOSExportDrawing, QSize(60, 40), QRectF(10, 20, 120, 80),
         [](ImageExportStage& s) { s.image->setCropMode(QBTCropModeNone); }, false},
        {"pinchzoom", QBTImageClipExport::IOSExportLayer, QSize(60, 40), QRectF(10, 20, 120, 80),
         [](ImageExportStage& s) {
             // Pinch zoom together with top-and-bottom cropping moves the picture into a layer
             // view.
             s.image->setEnabledInteractions(QBTTouchInteractionPinch);
             s.image->setCropMode(QBTCropModeTopAndBottom);
         },
         false},
        {"stencil", QBTImageClipExport::IOSExportLayer, QSize(60, 40), QRectF(10, 20, 120, 80),
         [](ImageExportStage& s) { s.setOpacity(0.5f); }, true},
        {"flowtiles", QBTImageClipExport::IOSExportFlowTiles, QSize(40, 3000), QRectF(0, 0, 40, 3000),
         [](ImageExportStage& s) {
             // The flow tiles mode needs both settings together with a frame height over the
             // limit; IOSClassDetails shows 2400 staying a single drawing.
             s.image->setFollowsLayoutFlow(true);
             s.image->setMaintainsRelativeImageHeight(true);
         },
         false},
        {"effect", QBTImageClipExport::IOSExportLayer, QSize(60, 40), QRectF(10, 20, 120, 80),
         [](ImageExportStage& s) {
             // Tap interaction on top of an effect makes the effect's hooks write their code into
             // the class.
             s.image->setScriptedImageEffect(std::make_shared<CodeWritingImageEffect>());
             s.image->setEnabledInteractions(QBTTouchInteractionTap);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stage and recorder for each case, so no assets or files are shared between
        // modes.
        ImageExportStage s(c.picture, c.frame, c.stencil);
        c.setUp(s);
        // The frame at format 6 is 640 wide and as tall as the element. For flowtiles it is 3000,
        // above 2.2 × 1136 = 2499.2, which selects tiles.
        const auto [header, impl] = s.exportIOS(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 640, c.frame.height())));
        // The mode is read after export. Each PlinthWriterOf call still reports the mode that
        // preflight chose.
        EXPECT_EQ(PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)->iosExportMode(), c.mode);
        // PlinthCompareGolden answers an empty string on a match, so any text shows up as the
        // failure message.
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/imageclip_%1.h").arg(QLatin1String(c.name)), header.toUtf8()), QString());
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/imageclip_%1.m").arg(QLatin1String(c.name)), impl.toUtf8()), QString());
        EXPECT_TRUE(PlinthObjectiveCCompiles(impl, objcArguments(s.exporter.sourcesPath())));
        // Only the tiled class leaves out sizeThatFits:.
        EXPECT_EQ(impl.contains(QStringLiteral("- (CGSize)sizeThatFits:")),
                  c.mode != QBTImageClipExport::IOSExportFlowTiles);
        EXPECT_EQ(impl.contains(QStringLiteral("- (void)drawRect:")), c.mode == QBTImageClipExport::IOSExportDrawing);
        // The class writer hands the pictures over and forgets its fragments.
        EXPECT_TRUE(
            PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)->exportScratch().imageAssetsWritten.isEmpty());
        EXPECT_TRUE(
            PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)->exportScratch().transformUpdateCode.isEmpty());
    }
}

// The details the modes differ in: opacity, the recognisers of pinch zoom, the zoom levels, crop axes,
// tiles and height fitting.
TEST(ImageClipExport, IOSClassDetails)
{
    {
        SCOPED_TRACE("translucent layer view");
        // A stencil screen puts the view into layer mode, where opacity is written as self.alpha
        // with two decimals (0.5 becomes "0.50") and the view reports that it is not opaque.
        ImageExportStage s(QSize(60, 40), QRectF(0, 0, 60, 40), true);
        s.setOpacity(0.5f);
        const QString impl = s.exportIOS(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 60, 40))).second;
        EXPECT_TRUE(impl.contains(QStringLiteral("    self.alpha = 0.50;\n")));
        EXPECT_TRUE(impl.contains(QStringLiteral("- (BOOL)isOpaque\n{\n    return NO;\n}\n")));
        EXPECT_FALSE(impl.contains(QStringLiteral("drawRect:")));
    }
    // Pan and pinch recognisers are always added for pinch zoom; the rotation recogniser only when
    // rotation is allowed.
    for (const bool rotation : {false, true}) {
        SCOPED_TRACE(rotation ? "pinch zoom with rotation" : "pinch zoom");
        ImageExportStage s(QSize(60, 40), QRectF(0, 0, 60, 40));
        s.image->setEnabledInteractions(QBTTouchInteractionPinch);
        s.image->setAllowRotateInPinchZoomInteraction(rotation);
        const QString impl = s.exportIOS(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 60, 40))).second;
        EXPECT_TRUE(impl.contains(QStringLiteral("[[UIPanGestureRecognizer alloc]")));
        EXPECT_TRUE(impl.contains(QStringLiteral("[[UIPinchGestureRecognizer alloc]")));
        EXPECT_EQ(impl.contains(QStringLiteral("[[UIRotationGestureRecognizer alloc]")), rotation);
        // Zoom limits are written with three decimals.
        EXPECT_TRUE(impl.contains(QStringLiteral("const CGFloat minZoom = 0.100;")));
        EXPECT_TRUE(impl.contains(QStringLiteral("const CGFloat maxZoom = 10.000;")));
        EXPECT_TRUE(PlinthObjectiveCCompiles(impl, objcArguments(s.exporter.sourcesPath())));
    }
    // The crop mode values in this table map as: 0 crops no axis, 1 top and bottom, 2 left and
    // right, 3 both.
    const struct {
        quint64 crop;
        const char* topBottom;
        const char* leftRight;
    } crops[] = {{0, "NO", "NO"}, {1, "YES", "NO"}, {2, "NO", "YES"}, {3, "YES", "YES"}};
    for (const auto& crop : crops) {
        SCOPED_TRACE(crop.crop);
        ImageExportStage s(QSize(60, 40), QRectF(0, 0, 60, 40));
        s.image->setCropMode(crop.crop);
        const QString impl = s.exportIOS(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 60, 40))).second;
        EXPECT_TRUE(impl.contains(QStringLiteral("const BOOL cropTopBottom = %1;").arg(QLatin1String(crop.topBottom))));
        EXPECT_TRUE(impl.contains(QStringLiteral("const BOOL cropLeftRight = %1;").arg(QLatin1String(crop.leftRight))));
    }
    {
        // A 3000-pixel picture is checked twice: with a 2400 frame at preflight and then with a
        // 3000 frame in exportIOS.
        SCOPED_TRACE("flow tiles");
        ImageExportStage s(QSize(40, 3000), QRectF(0, 0, 40, 3000));
        s.image->setFollowsLayoutFlow(true);
        s.image->setMaintainsRelativeImageHeight(true);
        // 2.2 screens of 1136 pixels is the limit: 2400 stays one picture.
        PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
            ->preflightIOSExportWithLayoutFrames(framesAtFormat6(QRectF(0, 0, 640, 2400)),
                                                 QStringLiteral("MainPhotoView"), &s.exporter, nullptr);
        // At 2400 the writer stays in drawing mode and fits the height to the content.
        EXPECT_EQ(PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)->iosExportMode(),
                  QBTImageClipExport::IOSExportDrawing);
        EXPECT_TRUE(PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)->fitHeightToContentInExportedApp());
        // Only the assets from the second, 3000-pixel export are kept for the checks below.
        s.exporter.imageAssets.clear();
        // Exporting again with a 3000 frame switches to tiles and stops height fitting.
        const QString impl = s.exportIOS(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 640, 3000))).second;
        EXPECT_FALSE(PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)->fitHeightToContentInExportedApp());
        ASSERT_EQ(s.exporter.imageAssets.size(), 2);
        EXPECT_EQ(s.exporter.imageAssets[0].name, QStringLiteral("mainphoto_flowtile0"));
        EXPECT_EQ(s.exporter.imageAssets[1].name, QStringLiteral("mainphoto_flowtile1"));
        // The picture is split into tiles of at most 2048 pixels, so 3000 becomes 2048 + 952 in
        // two assets, each with a png_universal variant.
        EXPECT_EQ(s.exporter.handedOverSizes.value(QStringLiteral("mainphoto_flowtile0")).value(QStringLiteral("png_universal")),
                  QSize(40, 2048));
        EXPECT_EQ(s.exporter.handedOverSizes.value(QStringLiteral("mainphoto_flowtile1")).value(QStringLiteral("png_universal")),
                  QSize(40, 952));
        // The code loads the last tile by its file name and keeps the base name "mainphoto" in
        // imageName.
        EXPECT_TRUE(impl.contains(QStringLiteral("[UIImage imageNamed:@\"mainphoto_flowtile1.png\"]")));
        EXPECT_TRUE(impl.contains(QStringLiteral("self.imageName = @\"mainphoto\";")));
    }
}

// The code with which the screen fills, collects and clears the view, compiled inside a view controller;
// on a stencil the loaded picture is announced; a nil data-slot value keeps a picture from a data sheet.
TEST(ImageClipExport, IOSDataCode)
{
    for (const bool stencil : {false, true}) {
        SCOPED_TRACE(stencil ? "stencil" : "screen");
        ImageExportStage s(QSize(60, 40), QRectF(0, 0, 60, 40), stencil);
        // Relative image height is set here for both the plain screen and the stencil.
        s.image->setMaintainsRelativeImageHeight(true);
        // The class is exported first so that the data-code calls below work from a writer that
        // has been through preflight and export.
        s.exportIOS(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 60, 40)));
        // The column name contains double quotes, so the golden file pins how it is escaped inside
        // an Objective-C string literal.
        const QString takeValues = *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                                        ->writeIOSTakeValuesFromDataSheetCodeWithExporter(
                                            &s.exporter, QStringLiteral("self.photo"), QStringLiteral("value"),
                                            QStringLiteral("type"), QStringLiteral("Photo \"Large\""));
        const QString contentUpdate = *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                                           ->writeIOSContentUpdateCodeWithExporter(
                                               &s.exporter, QStringLiteral("self.photo"), QStringLiteral("slotValue"));
        const QString collection =
            *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                 ->dataCollectionExpressionForIOSControlWithExporter(&s.exporter, QStringLiteral("self.photo"));
        const QString clearing = *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                                      ->dataClearingCodeForIOSControlWithExporter(&s.exporter, QStringLiteral("photo"));
        // All four snippets go into one text, under comment headings, so one golden file covers
        // them.
        const QString code = ZWFormat(QStringLiteral("// take values\n%@\n// content update\n%@\n// collection\n%@\n\n"
                                                     "// clearing\n%@"),
                                      takeValues, contentUpdate, collection, clearing);
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/imageclip_ios_data_%1.txt")
                                          .arg(stencil ? QStringLiteral("stencil") : QStringLiteral("screen")),
                                      code.toUtf8()),
                  QString());
        EXPECT_EQ(takeValues.contains(QStringLiteral("@\"StencilContentUpdated\"")), stencil);
        // A nil slot value keeps the current picture when the data sheet has already updated this
        // view. Only a non-nil value, or a view missing from dataSheetUpdatedElems, goes on to set
        // the image.
        EXPECT_TRUE(contentUpdate.startsWith(QStringLiteral(
            "id dataSlotImage = slotValue;\nif (dataSlotImage || ![self.dataSheetUpdatedElems containsObject:self.photo]) {")));
        // The four snippets are compiled together in a view controller that declares photo, the
        // data sheet and the arrays they use.
        EXPECT_TRUE(PlinthObjectiveCCompiles(
            iosHostController(QStringLiteral("MainPhotoView"), takeValues, contentUpdate, collection, clearing),
            objcArguments(s.exporter.sourcesPath())));
    }
}

// The effect writes the methods of its published actions; without an effect there is none.
TEST(ImageClipExport, IOSEffectActionMethods)
{
    ImageExportStage s(QSize(60, 40), QRectF(0, 0, 60, 40));
    const auto action = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("reset"), nullptr);
    // One writer is used for both calls. The second call sees the effect set in between, so the
    // writer reads the element's effect at call time.
    const auto writer = PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter);
    // With no effect the answer is a null QString, not just an empty one.
    EXPECT_TRUE(writer
                    ->writeIOSActionMethodForPublishedCustomInteractEventAction(action, {}, nullptr, &s.exporter,
                                                                                QStringLiteral("self.photo"), {})
                    .isNull());
    s.image->setScriptedImageEffect(std::make_shared<CodeWritingImageEffect>());
    EXPECT_EQ(writer->writeIOSActionMethodForPublishedCustomInteractEventAction(action, {}, nullptr, &s.exporter,
                                                                                 QStringLiteral("self.photo"), {}),
              QStringLiteral("- (void)resetAction:(id)sender\n{\n    [self.photo resetEffect];\n}\n"));
}

// --- watch

// The whole picture goes into the watch app's catalogue as "png_universal@2x"; the description's
// attributes sit in a storyboard image element that xmllint reads; a tap adds the button wrapper.
TEST(ImageClipExport, WatchImage)
{
    // The picture is 30 × 20 in a 60 × 40 frame. The catalogue keeps the picture's own pixels,
    // while sizeInPt reports the frame.
    ImageExportStage s(QSize(30, 20), QRectF(0, 0, 60, 40));
    s.image->setEnabledInteractions(QBTTouchInteractionTap);
    // The folder and everything written into it are removed when the test ends.
    QTemporaryDir app;
    const auto description = PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                                 ->exportForWatchKitWithExporter(&s.exporter, app.path());
    ASSERT_TRUE(description);
    ASSERT_EQ(s.exporter.catalogueAssets.size(), 1);
    EXPECT_EQ(s.exporter.catalogueAssets[0].name, QStringLiteral("photo"));
    EXPECT_EQ(s.exporter.catalogueAssets[0].variants, QStringList{QStringLiteral("png_universal@2x")});
    EXPECT_EQ(s.exporter.catalogueAssets[0].basePath, QDir(app.path()).filePath(QStringLiteral("Images.xcassets")));
    EXPECT_EQ(s.exporter.catalogueAssets[0].size, QSize(30, 20));
    // The catalogue write goes through the WatchKit overload only, so no ordinary image asset is
    // handed over.
    EXPECT_TRUE(s.exporter.imageAssets.isEmpty());

    EXPECT_EQ(description->value(QStringLiteral("storyboardElementType")).toString(), QStringLiteral("imageView"));
    EXPECT_EQ(description->value(QStringLiteral("className")).toString(), QStringLiteral("WKInterfaceImage"));
    EXPECT_EQ(description->value(QStringLiteral("sizeInPt")).toSizeF(), QSizeF(60, 40));
    EXPECT_EQ(description->value(QStringLiteral("wrapperElement")).toString(), QStringLiteral("button-with-contentGroup"));
    // The action name joins "tapAction_" with the element name.
    EXPECT_EQ(description->value(QStringLiteral("interfaceControllerActionName")).toString(), QStringLiteral("tapAction_photo"));
    EXPECT_TRUE(description->contains(QStringLiteral("interfaceControllerActionEventSequence")));
    EXPECT_TRUE(description->value(QStringLiteral("insetContainerByLayout")).toBool());
    const QString attributes = description->value(QStringLiteral("storyboardElementAttributesString")).toString();
    // The attribute string begins with a space, so it can follow the id attribute directly inside
    // a tag.
    EXPECT_EQ(attributes, QStringLiteral(" image=\"photo\" contentMode=\"scaleAspectFill\" alignment=\"left\""));
    EXPECT_TRUE(PlinthXMLIsWellFormed(QStringLiteral("<imageView id=\"a1\"%1/>").arg(attributes).toUtf8()));

    // With interactions cleared, a fresh export leaves out the button wrapper.
    s.image->setEnabledInteractions(0);
    EXPECT_FALSE(PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                     ->exportForWatchKitWithExporter(&s.exporter, app.path())
                     ->contains(QStringLiteral("wrapperElement")));
}

// --- Android

// Tiles when a flow element runs beyond 2048 pixels along the flow in any format.
TEST(ImageClipExport, AndroidModeChoice)
{
    // mode 1 means tiles are expected. Only the length in format 2 varies, and formats 1 and 6
    // stay at 1500.
    const struct {
        const char* name;
        bool follows;
        double lengthInFormat2;
        quint64 mode;
    } cases[] = {{"1500 everywhere", true, 1500, 0}, {"2100 in one format", true, 2100, 1}, {"not in the flow", false, 2100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageExportStage s(QSize(40, 30), QRectF(0, 0, 40, 30));
        s.image->setFollowsLayoutFlow(c.follows);
        // Format 1 is 1500 wide as well as 1500 high and does not cause tiles in any case, so only
        // the height in format 2 decides here.
        const QBTLayoutFramesByScreenFormat frames{
            {1, QRectF(0, 0, 1500, 1500)}, {2, QRectF(0, 0, 300, c.lengthInFormat2)}, {6, QRectF(0, 0, 640, 1500)}};
        EXPECT_EQ(PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                      ->androidExportsAsMultipleTilesInFragment(s.screen.get(), frames),
                  c.mode == 1);
    }
}

// A 4000 × 1000 picture at full scale is stored within 2048 pixels (k 0.512) with its half-size mdpi.
TEST(ImageClipExport, AndroidDrawablesStayWithin2048Pixels)
{
    // The frame is 400 × 100, but the picture is 4000 × 1000, so the stored size is set by the
    // 2048 cap and not by the frame.
    ImageExportStage s(QSize(4000, 1000), QRectF(0, 0, 400, 100));
    const QString java = s.exportAndroid(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 400, 100)));
    ASSERT_EQ(s.exporter.imageAssets.size(), 1);
    const auto& asset = s.exporter.imageAssets[0];
    EXPECT_EQ(asset.name, QStringLiteral("mainphoto"));
    // QMap keeps keys sorted, so hdpi, mdpi and xhdpi come in that order. hdpi and xhdpi point at
    // the same file.
    EXPECT_EQ(asset.variants.keys(), (QStringList{QStringLiteral("png_hdpi"), QStringLiteral("png_mdpi"), QStringLiteral("png_xhdpi")}));
    EXPECT_EQ(asset.variants.value(QStringLiteral("png_hdpi")), asset.variants.value(QStringLiteral("png_xhdpi")));
    const QMap<QString, QSize> sizes = s.exporter.handedOverSizes.value(QStringLiteral("mainphoto"));
    // Scale k = 2048 / 4000 = 0.512 gives 2048 × 512 at xhdpi, and half that, 1024 × 256, at mdpi.
    EXPECT_EQ(sizes.value(QStringLiteral("png_xhdpi")), QSize(2048, 512));
    EXPECT_EQ(sizes.value(QStringLiteral("png_mdpi")), QSize(1024, 256));
    // The flush took the temporary files away.
    for (const QString& path : asset.variants)
        EXPECT_FALSE(fileExists(path));
    // The Java class gets the same 0.512 scale and the stored 2048 × 512 content size.
    EXPECT_TRUE(java.contains(QStringLiteral("private float m_contentOriginalScale = 0.512f;")));
    EXPECT_TRUE(java.contains(QStringLiteral("contentW = 2048;")));
    EXPECT_TRUE(java.contains(QStringLiteral("contentH = 512;")));
}

// The Java class in both modes, pinned by golden files and compiled with javac (with its data code in a
// fragment): mode 0 is a FrameLayout with the drawable methods and, when the height follows the picture,
// onMeasure; tiles are a LinearLayout without either.
TEST(ImageClipExport, AndroidViewClass)
{
    // setUp runs on a fresh stage before export. The case name selects the golden file
    // imageclip_<name>.java.
    struct Case {
        const char* name;
        QSize picture;
        QRectF frame;
        std::function<void(ImageExportStage&)> setUp;
    };
    const QList<Case> cases = {
        {"picture", QSize(60, 40), QRectF(0, 0, 120, 80),
         [](ImageExportStage& s) {
             // The single-picture case turns on pinch zoom, height fitting, an effect and half
             // opacity together, so one golden file covers all of them.
             s.image->setEnabledInteractions(QBTTouchInteractionPinch);
             s.image->setMaintainsRelativeImageHeight(true);
             s.image->setScriptedImageEffect(std::make_shared<CodeWritingImageEffect>());
             s.setOpacity(0.5f);
         }},
        {"tiles", QSize(40, 3000), QRectF(0, 0, 40, 3000),
         [](ImageExportStage& s) {
             // A flow element 3000 pixels long with pinch zoom enabled still becomes tiles. The
             // checks below show the tiled class has no touch handler.
             s.image->setFollowsLayoutFlow(true);
             s.image->setMaintainsRelativeImageHeight(true);
             s.image->setEnabledInteractions(QBTTouchInteractionPinch);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageExportStage s(c.picture, c.frame);
        c.setUp(s);
        // The frame at format 6 is the element's own frame, so 3000 exceeds 2048 for the tiles
        // case.
        const QString java = s.exportAndroid(QStringLiteral("MainPhotoView"), framesAtFormat6(c.frame));
        ASSERT_FALSE(java.isEmpty());
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/imageclip_%1.java").arg(QLatin1String(c.name)), java.toUtf8()),
                  QString());
        const bool tiles = QLatin1String(c.name) == QLatin1String("tiles");
        EXPECT_EQ(PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)->androidExportMode(), tiles ? 1u : 0u);
        EXPECT_EQ(java.contains(QStringLiteral("public class MainPhotoView extends LinearLayout {")), tiles);
        // Both need the single picture's view, which tiles do not have.
        EXPECT_EQ(java.contains(QStringLiteral("protected void onMeasure(")), !tiles);
        EXPECT_EQ(java.contains(QStringLiteral("public boolean onTouchEvent(")), !tiles);
        EXPECT_EQ(java.contains(QStringLiteral("private void updateOverridenImageLayout()")), !tiles);
        // Only tiles let the layout change the view's height; the single picture measures its own
        // height in onMeasure.
        EXPECT_EQ(PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)->allowLayoutToModifyHeightOnAndroid(),
                  tiles);
        // Both modes are written as custom view classes rather than standard widgets.
        EXPECT_FALSE(PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)->isExportableAsStandardAndroidWidget());
        if (!tiles) {
            EXPECT_TRUE(java.contains(QStringLiteral("final float minScale = 0.100f;")));
            EXPECT_TRUE(java.contains(QStringLiteral("final float maxScale = 10.000f;")));
        }

        // The data code is written in both modes, but it is compiled only where the class has a
        // drawable to set.
        const QString takeValues = *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                                        ->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
                                            &s.exporter, QStringLiteral("mPhoto"), QStringLiteral("value"),
                                            QStringLiteral("type"), QStringLiteral("Photo"));
        const QString contentUpdate = *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                                           ->writeAndroidContentUpdateCodeWithExporter(
                                               &s.exporter, QStringLiteral("mPhoto"), QStringLiteral("slotValue"));
        const QString collection =
            *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                 ->dataCollectionExpressionForAndroidWidgetWithExporter(&s.exporter, QStringLiteral("mPhoto"));
        const QString clearing =
            *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                 ->dataClearingCodeForAndroidWidgetWithExporter(&s.exporter, QStringLiteral("mPhoto"));
        // Keys are paths relative to the source root, matching the a.b.c package.
        QMap<QString, QString> sources{{QStringLiteral("a/b/c/MainPhotoView.java"), java},
                                       {QStringLiteral("a/b/c/R.java"), androidRClass(s.exporter)}};
        if (!tiles) {
            // Tiles have no drawable of their own to set.
            sources.insert(QStringLiteral("a/b/c/AppData.java"), QString::fromLatin1(kAndroidAppData));
            sources.insert(QStringLiteral("a/b/c/HostFragment.java"),
                           androidHostFragment(QStringLiteral("MainPhotoView"), takeValues, contentUpdate, collection, clearing));
        }
        QTemporaryDir folder;
        EXPECT_TRUE(PlinthJavaCompiles(folder.path(), sources));
    }
}

// Crop axes in the drawable methods, and the data-sheet code on a stencil.
TEST(ImageClipExport, AndroidCropAndStencilDetails)
{
    // The same crop mode values as on iOS, listed from 3 down to 0.
    const struct {
        quint64 crop;
        const char* topBottom;
        const char* leftRight;
    } crops[] = {{3, "true", "true"}, {2, "false", "true"}, {1, "true", "false"}, {0, "false", "false"}};
    for (const auto& crop : crops) {
        SCOPED_TRACE(crop.crop);
        ImageExportStage s(QSize(60, 40), QRectF(0, 0, 60, 40));
        s.image->setCropMode(crop.crop);
        const QString java = s.exportAndroid(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 60, 40)));
        EXPECT_TRUE(java.contains(QStringLiteral("final boolean cropTopBottom = %1;").arg(QLatin1String(crop.topBottom))));
        EXPECT_TRUE(java.contains(QStringLiteral("final boolean cropLeftRight = %1;").arg(QLatin1String(crop.leftRight))));
        // Without relative image height, no onMeasure is written in any crop mode.
        EXPECT_FALSE(java.contains(QStringLiteral("onMeasure")));
    }
    for (const bool stencil : {false, true}) {
        ImageExportStage s(QSize(60, 40), QRectF(0, 0, 60, 40), stencil);
        const QString code = *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                                  ->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
                                      &s.exporter, QStringLiteral("mPhoto"), QStringLiteral("value"),
                                      QStringLiteral("type"), QStringLiteral("Photo"));
        // Only a stencil tells its listener that the content changed once the picture is taken.
        EXPECT_EQ(code.contains(QStringLiteral("mOnContentChangeListener.onContentChange();")), stencil);
        // The column given is "Photo", while the expected loadImage call names "photo".
        EXPECT_TRUE(code.contains(QStringLiteral("dataSheet.loadImage(\"photo\", rowIndex, listener);")));
    }
}

// --- Tizen

// The picture cut to the frame is the asset "image<tag>_<name>" ("png"); the code creates the image with
// that file, y 0 in the flow; out of the flow the frame is clipped to the tile, with a log line naming it.
TEST(ImageClipExport, TizenImage)
{
    for (const bool inFlow : {true, false}) {
        SCOPED_TRACE(inFlow ? "in flow" : "not in flow");
        // The frame runs from y 300 to y 500 on a stage 500 high.
        ImageExportStage s(QSize(300, 200), QRectF(20, 300, 300, 200));
        // The screen (and with it the element's sub-patch and its single tile) ends 100 pixels into the frame.
        s.stage.screen->patch->setCanvasSize(QSizeF(380, 400));
        s.image->setFollowsLayoutFlow(inFlow);
        // Preflight with no layout frames; the Tizen export works from the element and its screen
        // patch.
        PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
            ->preflightTizenExportWithLayoutFrames({}, QStringLiteral("elem"), &s.exporter);
        // Capture starts just before export, so the clipping log line, when there is one, falls
        // inside it.
        ZWLogCapture log;
        const auto description =
            PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                ->exportForTizenEFLWithExporter(&s.exporter, QStringLiteral("elem"), QStringLiteral("box"), nullptr);
        ASSERT_TRUE(description);
        ASSERT_EQ(s.exporter.imageAssets.size(), 1);
        EXPECT_EQ(s.exporter.imageAssets[0].name, QStringLiteral("image7_photo"));
        EXPECT_EQ(s.exporter.imageAssets[0].variants.keys(), QStringList{QStringLiteral("png")});
        // The rendered tile cut to the frame: what of the frame lies on the screen.
        EXPECT_EQ(s.exporter.handedOverSizes.value(QStringLiteral("image7_photo")).value(QStringLiteral("png")), QSize(300, 100));
        EXPECT_FALSE(fileExists(s.exporter.imageAssets[0].variants.value(QStringLiteral("png"))));
        // The export declares one C variable, img, of type Evas_Object *.
        EXPECT_EQ(description->value(kQBTAppExportKey_ViewCVarDecls).toMap(),
                  (QVariantMap{{QStringLiteral("img"), QStringLiteral("Evas_Object *")}}));
        const QString code = description->value(kQBTAppExportKey_ViewInitString).toString();
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/imageclip_tizen_%1.c").arg(inFlow ? QStringLiteral("flow")
                                                                                                 : QStringLiteral("fixed")),
                                      code.toUtf8()),
                  QString());
        // The image file path is IMAGES_DIR followed by the asset name and ".png".
        EXPECT_TRUE(code.contains(QStringLiteral("IMAGES_DIR \"/image7_photo.png\"")));
        EXPECT_EQ(log.contains(QStringLiteral("... clip 'photo' not in flow, so intersecting with")), !inFlow);
        // The code is compiled inside a create function that declares img and elem, as the
        // declarations above require. The (void)elem cast marks elem as used.
        EXPECT_TRUE(PlinthTizenCCompiles(ZWFormat(QStringLiteral("void create(Evas_Object *box)\n{\n    Evas_Object *img;\n"
                                                                 "    Evas_Object *elem;\n%@    (void)elem;\n}\n"),
                                                  VivuIndentedString(code, 4))));
        EXPECT_TRUE(s.exporter.warningsDuringWrite().isEmpty());
    }
}

// Without a picture (render access refused) the image object is still made, with no file, and the run
// gets a warning naming the element.
TEST(ImageClipExport, TizenWithoutPicture)
{
    ImageExportStage s(QSize(30, 20), QRectF(0, 0, 30, 20));
    {
        // The refusal only lasts until the end of this block, so preflight alone is denied render
        // access and the export afterwards runs as normal.
        KMPlatformSettings settings;
        settings.refuseSurfaceAccess = true;
        KMPlatformSettingsOverride refuse(settings);
        PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
            ->preflightTizenExportWithLayoutFrames({}, QStringLiteral("elem"), &s.exporter);
    }
    const auto description =
        PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
            ->exportForTizenEFLWithExporter(&s.exporter, QStringLiteral("elem"), QStringLiteral("box"), nullptr);
    ASSERT_TRUE(description);
    // Without a rendered picture nothing is handed over, and the code leaves out
    // elm_image_file_set.
    EXPECT_TRUE(s.exporter.imageAssets.isEmpty());
    const QString code = description->value(kQBTAppExportKey_ViewInitString).toString();
    EXPECT_TRUE(code.contains(QStringLiteral("img = elm_image_add(box);")));
    EXPECT_FALSE(code.contains(QStringLiteral("elm_image_file_set")));
    EXPECT_TRUE(code.contains(QStringLiteral("elem = img;")));
    // Exactly one warning is expected, and it names the element in single quotes.
    ASSERT_EQ(s.exporter.warningsDuringWrite().size(), 1);
    EXPECT_TRUE(s.exporter.warningsDuringWrite()[0].contains(QStringLiteral("'photo'")));
    EXPECT_TRUE(PlinthTizenCCompiles(ZWFormat(QStringLiteral("void create(Evas_Object *box)\n{\n    Evas_Object *img;\n"
                                                             "    Evas_Object *elem;\n%@    (void)elem;\n}\n"),
                                              VivuIndentedString(code, 4))));
}

// --- names and repeatability

// An element named a"b/../c on a screen named x/y, with an exporter that passes asset names through
// unchanged: every target's output still passes its tool, and no asset name leaves its folder.
TEST(ImageClipExport, HostileNamesStayInsideTheirLiterals)
{
    // The name contains a quote, slashes and "..". These would break a string literal or leave a
    // folder if copied through unchanged.
    const QString hostile = QStringLiteral("a\"b/../c");
    ImageExportStage s(QSize(30, 20), QRectF(0, 0, 30, 20), false, hostile, QStringLiteral("x/y"));
    s.exporter.cleansAssetNames = false;
    // Tap and pinch together turn on both the watch button wrapper and the zoom code.
    s.image->setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionPinch);

    const QString iosClass = QStringLiteral("XYABCView");
    const auto [header, impl] = s.exportIOS(iosClass, framesAtFormat6(QRectF(0, 0, 30, 20)));
    EXPECT_TRUE(PlinthObjectiveCCompiles(impl, objcArguments(s.exporter.sourcesPath())));
    // The hostile text is passed as the column name, so the column has to stay inside its literal
    // too.
    const QString takeValues =
        *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
             ->writeIOSTakeValuesFromDataSheetCodeWithExporter(
                 &s.exporter, QStringLiteral("self.photo"), QStringLiteral("value"), QStringLiteral("type"), hostile);
    // Only takeValues is tested in the host. The other slots get an empty body and a nil return.
    EXPECT_TRUE(PlinthObjectiveCCompiles(
        iosHostController(iosClass, takeValues, QStringLiteral(""), QStringLiteral("nil"), QStringLiteral("")),
        objcArguments(s.exporter.sourcesPath())));

    QTemporaryDir app;
    const auto watch = PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
                           ->exportForWatchKitWithExporter(&s.exporter, app.path());
    ASSERT_TRUE(watch);
    ASSERT_EQ(s.exporter.catalogueAssets.size(), 1);
    // Even with name cleaning turned off, the catalogue name has no slash and stays inside
    // Images.xcassets.
    EXPECT_FALSE(s.exporter.catalogueAssets[0].name.contains(QLatin1Char('/')));
    EXPECT_TRUE(PlinthXMLIsWellFormed(
        QStringLiteral("<imageView id=\"a1\"%1/>").arg(watch->value(QStringLiteral("storyboardElementAttributesString")).toString()).toUtf8()));

    // Assets from the iOS export are cleared, so R lists only the Android drawables, whose names
    // must be valid Java identifiers.
    s.exporter.imageAssets.clear();
    const QString java = s.exportAndroid(QStringLiteral("XYABCView"), framesAtFormat6(QRectF(0, 0, 30, 20)));
    const QString javaTakeValues =
        *PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
             ->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
                 &s.exporter, QStringLiteral("mPhoto"), QStringLiteral("value"), QStringLiteral("type"), hostile);
    QTemporaryDir folder;
    EXPECT_TRUE(PlinthJavaCompiles(
        folder.path(), {{QStringLiteral("a/b/c/XYABCView.java"), java},
                        {QStringLiteral("a/b/c/R.java"), androidRClass(s.exporter)},
                        {QStringLiteral("a/b/c/AppData.java"), QString::fromLatin1(kAndroidAppData)},
                        {QStringLiteral("a/b/c/HostFragment.java"),
                         androidHostFragment(QStringLiteral("XYABCView"), javaTakeValues, QStringLiteral(""),
                                             QStringLiteral("null"), QStringLiteral(""))}}));

    // Cleared again, so the count of one covers the Tizen asset alone.
    s.exporter.imageAssets.clear();
    PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
        ->preflightTizenExportWithLayoutFrames({}, QStringLiteral("elem"), &s.exporter);
    const auto tizen =
        PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter)
            ->exportForTizenEFLWithExporter(&s.exporter, QStringLiteral("elem"), QStringLiteral("box"), nullptr);
    ASSERT_TRUE(tizen);
    ASSERT_EQ(s.exporter.imageAssets.size(), 1);
    // The expected name changes each character of a"b/../c other than letters to an underscore: a,
    // _, b, _, _, _, _, c, giving a_b____c after the image7_ prefix.
    EXPECT_EQ(s.exporter.imageAssets[0].name, QStringLiteral("image7_a_b____c"));
    EXPECT_TRUE(PlinthTizenCCompiles(ZWFormat(QStringLiteral("void create(Evas_Object *box)\n{\n    Evas_Object *img;\n"
                                                             "    Evas_Object *elem;\n%@    (void)elem;\n}\n"),
                                              VivuIndentedString(tizen->value(kQBTAppExportKey_ViewInitString).toString(), 4))));
}

// Two exports of one element write the same bytes, code and pictures alike.
TEST(ImageClipExport, TwoExportsAreByteIdentical)
{
    // Each call builds a new stage and recorder, so the two runs share nothing but the element's
    // settings.
    auto run = [](const QString& platform) {
        ImageExportStage s(QSize(60, 40), QRectF(0, 0, 60, 40));
        QByteArray bytes;
        if (platform == QLatin1String("ios")) {
            const auto [header, impl] = s.exportIOS(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 60, 40)));
            bytes = (header + impl).toUtf8();
        } else {
            bytes = s.exportAndroid(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 60, 40))).toUtf8();
        }
        // Makes sure the pictures were handed over, so that the comparison covers their bytes as
        // well as the code.
        EXPECT_FALSE(s.exporter.handedOverBytes.isEmpty());
        return bytes + s.exporter.handedOverBytes;
    };
    // Runs each platform twice and compares the code text together with the handed-over picture
    // bytes.
    for (const QString& platform : {QStringLiteral("ios"), QStringLiteral("android")})
        EXPECT_EQ(run(platform), run(platform)) << platform.toStdString();
}

// --- a plug-in's effect

// The image effect of a plug-in (the default vignette, which writes a Core Image filter method and Android
// post-draw code; then the same with pre-draw code) gives classes that compile.
TEST(ImageClipExport, PluginEffectCodeCompiles)
{
    // The document supplies the app patch the effect is attached to before each export.
    QBTDocument document;
    const auto vignette = QBTScriptedPlugin::pluginWithURL(
        QUrl::fromLocalFile(QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Vignette.plugin")));
    auto effect = std::make_shared<QBTScriptedImageEffect>();
    // The effect is set up from the plug-in under the name "vignette", and setup must succeed for
    // the test to go on.
    ASSERT_TRUE(effect->initWithNameAndPlugin(QStringLiteral("vignette"), vignette));
    effect->setAppPatch(document.appPatch());
    {
        ImageExportStage s(QSize(60, 40), QRectF(10, 20, 120, 80));
        s.image->setScriptedImageEffect(effect);
        const auto [header, impl] = s.exportIOS(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 640, 80)));
        // The Core Image filter method wraps the incoming CGImage, and the class creates a
        // CIContext for it.
        EXPECT_TRUE(impl.contains(QStringLiteral("- (CGImageRef)_applyFilterToCGImage:(CGImageRef)image\n{\n"
                                                 "    CIImage *input = [CIImage imageWithCGImage:image];\n")));
        EXPECT_TRUE(impl.contains(QStringLiteral("_filterContext = [CIContext contextWithOptions:nil];")));
        EXPECT_TRUE(PlinthObjectiveCCompiles(impl, objcArguments(s.exporter.sourcesPath())));
    }
    // Extra functions are appended to the plug-in's script; they replace the effect's Android
    // pre-draw and init hooks.
    effect->scriptedPluginInstanceContainer()->setScript(
        effect->scriptedPluginInstanceContainer()->script() +
        QStringLiteral("\nthis.writeAndroidPreDrawCode = function() { return 'canvas.save();'; };\n"
                       "this.writeAndroidInitCode = function(v) { return v + '.setAlpha(0.5f);'; };\n"));
    // The app patch is attached again after the script change, as it was before the first export.
    effect->setAppPatch(document.appPatch());
    ImageExportStage s(QSize(60, 40), QRectF(0, 0, 120, 80));
    s.image->setScriptedImageEffect(effect);
    const QString java = s.exportAndroid(QStringLiteral("MainPhotoView"), framesAtFormat6(QRectF(0, 0, 120, 80)));
    // dispatchDraw begins with the new pre-draw line, while the vignette's own drawing
    // (RadialGradient) stays.
    EXPECT_TRUE(java.contains(QStringLiteral("    protected void dispatchDraw(Canvas canvas) {\n        canvas.save();\n")));
    EXPECT_TRUE(java.contains(QStringLiteral("RadialGradient")));
    // The init hook gets "imageView" as its variable, so the Java sets the alpha on that view.
    EXPECT_TRUE(java.contains(QStringLiteral("imageView.setAlpha(0.5f);")));
    QTemporaryDir folder;
    // No host fragment here; the class, R and the AppData stubs are enough to compile it.
    EXPECT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("a/b/c/MainPhotoView.java"), java},
                                                   {QStringLiteral("a/b/c/R.java"), androidRClass(s.exporter)},
                                                   {QStringLiteral("a/b/c/AppData.java"), QString::fromLatin1(kAndroidAppData)}}));
}

// A plug-in effect's published action: the script gets the identifier, the run's exporter object (in
// second place), the variable expression and the argument; its text is the method, and the call is
// logged as finished. A throwing script gives no method and an error reported through the log.
TEST(ImageClipExport, PluginEffectActionCode)
{
    // Registers the export writers before the effect script runs.
    QBTExportRegisterWriters();
    QBTDocument document;
    auto effect = std::make_shared<QBTScriptedImageEffect>();
    ASSERT_TRUE(effect->initWithNameAndPlugin(
        QStringLiteral("glow"),
        QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Vignette.plugin")))));
    // Replaces the script completely. It publishes a single action, "pulse". Its iOS hook throws
    // for the argument "boom" and otherwise writes a method, followed by a comment line holding
    // what the exporter object reports as its project object id.
    effect->scriptedPluginInstanceContainer()->setScript(QStringLiteral(
        "this.publishedInteractActions = [{ id: 'pulse', displayName: 'Pulse' }];\n"
        "this.writeIOSCodeForPublishedInteractAction = function(id, exporter, varName, argument) {\n"
        "  if (argument === 'boom') throw new Error('no pulse');\n"
        "  return '- (void)' + id + 'Action:(id)sender\\n{\\n    [' + varName + ' setAlpha:' + argument + '];\\n}\\n'\n"
        "         + '// ' + exporter.getProjectObjectId() + '\\n';\n"
        "};\n"));
    effect->setAppPatch(document.appPatch());
    ImageExportStage s(QSize(60, 40), QRectF(0, 0, 60, 40));
    s.image->setScriptedImageEffect(effect);
    // The published actions come from the script's publishedInteractActions, so there is exactly
    // one, with identifier "pulse".
    const QList<std::shared_ptr<QBTCustomInteractEventAction>> actions = effect->publishedCustomInteractEventActions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->identifier(), QStringLiteral("pulse"));

    // The capture collects the script's log, including the "finished:" line that reports the
    // method text.
    ZWLogCapture log;
    const auto writer = PlinthWriterOf<QBTImageClipExport>(*s.image, &s.exporter);
    // The argument "0.5" goes into setAlpha:. The trailing "// glow" in the expected text shows
    // that the exporter object's getProjectObjectId answers the effect's name.
    const QString method = writer->writeIOSActionMethodForPublishedCustomInteractEventAction(
        actions[0], QStringLiteral("0.5"), nullptr, &s.exporter, QStringLiteral("self.photo"), {});
    EXPECT_EQ(method, QStringLiteral("- (void)pulseAction:(id)sender\n{\n    [self.photo setAlpha:0.5];\n}\n// glow\n"));
    EXPECT_TRUE(log.contains(QStringLiteral("finished: - (void)pulseAction:(id)sender"))) << log.lines().join('\n').toStdString();

    // Cleared so that the checks below see only the failing call's log.
    log.clear();
    // When the script throws, the call gives an empty string, the log has the error message, and
    // the finished line reports "(null)".
    EXPECT_TRUE(writer
                    ->writeIOSActionMethodForPublishedCustomInteractEventAction(
                        actions[0], QStringLiteral("boom"), nullptr, &s.exporter, QStringLiteral("self.photo"), {})
                    .isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("no pulse"))) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("finished: (null)"))) << log.lines().join('\n').toStdString();
}
