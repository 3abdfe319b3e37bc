#include "QBTVideoClip.h"

#include "KMPixelBuffer.h"
#include "QBTAppExporter.h"
#include "VivuLayerTransformNode.h"
#include "VivuMovieBaseNode.h"
#include "VivuMovieLayer.h"
#include "VivuPatch.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QFileInfo>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTVideoClip, QBTClipBaseElement)

const QString QBTVideoClip::kBaseMovieLayerRole = QStringLiteral("baseMovie");

namespace {

VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

// The player's set-up after the asset's tracks are loaded, and the methods that keep it playing; filled
// with the video gravity.
const char* const kLoadContinuationTemplate = R"(    [asset loadValuesAsynchronouslyForKeys:@[@"tracks"] completionHandler:
     ^{
         dispatch_async(dispatch_get_main_queue(),
                        ^{
                            NSError *error;
                            AVKeyValueStatus status = [asset statusOfValueForKey:@"tracks" error:&error];
                            
                            if (status != AVKeyValueStatusLoaded) {
                                NSLog(@"** asset's tracks were not loaded: %%@", [error localizedDescription]);
                                if (complete) complete(NO, error);
                                return;
                            }

                            self.videoAsset = asset;
                            self.playerItem = [AVPlayerItem playerItemWithAsset:asset];
                            
                            [[NSNotificationCenter defaultCenter] addObserver:self
                                                                     selector:@selector(playerItemDidReachEnd:)
                                                                         name:AVPlayerItemDidPlayToEndTimeNotification
                                                                       object:self.playerItem];
                            
                            self.playerLayer.player = [AVPlayer playerWithPlayerItem:self.playerItem];
                            
                            // by default, changing videoGravity animates the video bounds.
                            // bypass that using CATransaction.
                            [CATransaction begin];
                            [CATransaction setAnimationDuration:0];
                            [CATransaction setDisableActions:YES];
                            self.playerLayer.videoGravity = %@;
                            [CATransaction commit];
                            
                            if (self.window) {
                                [self.player play];
                            }
                            self.playing = YES;
                            if (complete) complete(YES, NULL);
                        });
     }];
}

- (void)didMoveToWindow
{
    if (self.window == nil) {
        [[NSNotificationCenter defaultCenter] removeObserver:self name:UIApplicationWillEnterForegroundNotification object:nil];
        
        if (self.playing) {
            [self.player pause];
        }
    } else {
        [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(appWillEnterForeground:) name:UIApplicationWillEnterForegroundNotification object:nil];
        
        if (self.playing) {
            [self.player play];
        }
    }
}

- (void)playerItemDidReachEnd:(NSNotification *)notification
{
    if (self.loopVideo) {
        [self.player seekToTime:kCMTimeZero];
        [self.player play];
    } else {
        self.playing = NO;
    }
}

- (void)appWillEnterForeground:(NSNotification *)notification
{
    if (self.playing) {
        [self.player play];
    }
}

)";

// The start of the load method; filled with the loop flag, the resource name and extension, and the class.
const char* const kLoadMethodTemplate = R"(- (void)loadAndPlayVideoWithCompletionHandler:(void (^)(BOOL loaded, NSError *error))complete
{
    if (self.videoAsset) {  // if asset was already loaded, play now
        [self.player seekToTime:kCMTimeZero];
        if (self.window) {
            [self.player play];
        }
        self.playing = YES;
        if (complete) complete(YES, NULL);
        return;
    }
    
    self.loopVideo = %@;
    
    NSURL *videoURL = [[NSBundle mainBundle] URLForResource:@"%@" withExtension:@"%@"];
    AVURLAsset *asset = [AVURLAsset URLAssetWithURL:videoURL options:nil];
    if ( !asset) {
        NSLog(@"** %@: Could not load video asset: %%@", videoURL);
        if (complete) complete(NO, NULL);
        return;
    }
)";

} // namespace

QBTVideoClip::QBTVideoClip() = default;
QBTVideoClip::~QBTVideoClip() = default;

void QBTVideoClip::defineProperties(ZWClassInfo& info)
{
    using C = QBTVideoClip;
    info.addProperty("originalPath", &C::originalPath, &C::setOriginalPath)
        .archived(QStringLiteral("QBT::originalPath"), ZWArchiveOption::WhenSet);
    info.addProperty("loopVideo", &C::loopVideo, &C::setLoopVideo).archived(QStringLiteral("QBT::loopVideo"));
    info.addProperty("letterboxVideo", &C::letterboxVideo, &C::setLetterboxVideo)
        .archived(QStringLiteral("QBT::letterboxVideo"));
}

ZWObjectPtr QBTVideoClip::copyObject() const
{
    return copyWithProperties();
}

void QBTVideoClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTVideoClip::initWithCoder(ZWCoder& coder)
{
    return QBTClipBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

QImage QBTVideoClip::iconForTrackDisplay() const
{
    return QImage(QStringLiteral(PLINTH_RESOURCE_DIR "/ui_icon_video.png"));
}

std::shared_ptr<VivuMovieLayer> QBTVideoClip::baseMovieLayer() const
{
    return std::dynamic_pointer_cast<VivuMovieLayer>(ownedLayerForRole(kBaseMovieLayerRole));
}

std::shared_ptr<VivuMovieBaseNode> QBTVideoClip::movieNode() const
{
    const std::shared_ptr<VivuMovieLayer> layer = baseMovieLayer();
    return layer ? layer->movieNode() : nullptr;
}

void QBTVideoClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    auto layer = VivuLayer::create<VivuMovieLayer>(QStringLiteral("movie"));
    patch->addLayer(layer);
    if (VivuLayerTransformNode* transform = transformOf(*layer))
        transform->setCenterPoint(transform->anchorPoint());
    setOwnedLayer(layer, kBaseMovieLayerRole);
}

void QBTVideoClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    if (baseMovieLayer())
        return;
    ZWLog(QStringLiteral("%s, '%@': resetting base movie layer"), ZW_METHOD_NAME, name());
    const std::shared_ptr<VivuPatch> patch = subpatch();
    const QList<VivuLayerPtr> layers = patch ? patch->layers() : QList<VivuLayerPtr>();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (std::dynamic_pointer_cast<VivuMovieLayer>(*it)) {
            setOwnedLayer(*it, kBaseMovieLayerRole);
            return;
        }
    }
    ZWLog(QStringLiteral("** %s, clip '%@': no movie layer"), ZW_METHOD_NAME, name());
}

QImage QBTVideoClip::thumbnailImage() const
{
    if (!cachedThumbnail().isNull())
        return cachedThumbnail();
    const std::shared_ptr<VivuMovieBaseNode> node = movieNode();
    const KMPixelBufferRef frame = node ? node->kmPixelBuffer() : nullptr;
    if (!frame)
        return QImage();
    const double frameWidth = KMPixelBufferGetWidth(frame);
    const double frameHeight = KMPixelBufferGetHeight(frame);
    // An empty frame has no proportions to keep.
    const double width = frameHeight > 0 ? std::trunc(100 * frameWidth / frameHeight) : 0;
    if (!(width >= 1) || width > 1e6)
        return QImage();
    KMError error{};
    KMPixelBufferRef scaled = KMPixelBufferCreateScaled(frame, uint32_t(width), 100, &error);
    QImage image = scaled ? KMPixelBufferCopyAsNSBitmapImageRep(scaled, nullptr, &error) : QImage();
    KMPixelBufferRelease(scaled);
    KMErrorFree(&error);
    if (image.isNull()) {
        ZWLog(QStringLiteral("** %s: could not copy image (%p)"), ZW_METHOD_NAME, static_cast<const void*>(frame));
        return QImage();
    }
    const_cast<QBTVideoClip*>(this)->setCachedThumbnail(image);
    return image;
}

QRectF QBTVideoClip::intrinsicContentRect() const
{
    if (const std::shared_ptr<VivuMovieBaseNode> node = movieNode()) {
        const QRectF region = node->regionOfDefinition();
        if (region.width() > 0 && region.height() > 0)
            return region;
    }
    return QRectF(0, 0, kFallbackWidth, kFallbackHeight);
}

void QBTVideoClip::applyLayoutFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuMovieLayer> layer = baseMovieLayer();
    const std::shared_ptr<VivuMovieBaseNode> node = layer ? layer->movieNode() : nullptr;
    VivuLayerTransformNode* transform = layer ? transformOf(*layer) : nullptr;
    QRectF bounds = node ? node->contentBounds().value_or(QRectF()) : QRectF();
    if (transform)
        transform->setAnchorPoint(bounds.center());
    QBTClipBaseElement::applyLayoutFrame(frame);
    if (bounds.width() < 1 || bounds.height() < 1)
        bounds.setSize(QSizeF(kFallbackWidth, kFallbackHeight));
    // The movie fills the frame and is cut on its long side.
    const double scale = bounds.width() / bounds.height() >= frame.width() / frame.height()
                             ? frame.height() / bounds.height()
                             : frame.width() / bounds.width();
    if (!transform)
        return;
    transform->setCenterPoint(frame.center());
    transform->setScaleX(scale);
    transform->setScaleY(scale);
    layer->ownedNodeWasModified(layer->transformNode());
}

QRectF QBTVideoClip::layoutFrameForExporter(QBTAppExporter*, QVariant*) const
{
    const std::shared_ptr<VivuMovieLayer> layer = baseMovieLayer();
    const auto* transform = layer ? transformOf(*layer) : nullptr;
    const QRectF region = transform ? transform->regionOfDefinition() : QRectF();
    return QRectF(layoutFrameOriginWithinContainerParents(), region.size());
}

// --- export

std::optional<QString> QBTVideoClip::writeCustomIOSViewInitWithExporter(QBTAppExporter*, const QString& varName)
{
    return ZWFormat(QStringLiteral("    [%@ loadAndPlayVideoWithCompletionHandler:^(BOOL loaded, NSError *error) {\n"
                                   "                                              }];\n"),
                    varName);
}

bool QBTVideoClip::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError*)
{
    const std::shared_ptr<VivuMovieBaseNode> node = movieNode();
    const QString path = node ? node->path() : QString();
    const QFileInfo file(path);
    const QString extension = file.suffix();
    const QString baseName = file.completeBaseName();
    if (!path.isEmpty())
        exporter->writeVideoAssetAtPath(path, baseName, this);

    const QString& n = className;
    QString header = ZWFormat(QStringLiteral("#import <UIKit/UIKit.h>\n#import <AVFoundation/AVFoundation.h>\n\n"
                                             "@interface %@ : UIView\n\n@property (nonatomic) BOOL loopVideo;\n"
                                             "@property (nonatomic, readonly) AVPlayer *player;\n"
                                             "@property (nonatomic, readonly) AVPlayerLayer *playerLayer;\n\n"),
                              n);
    QString touchDeclarations;
    QString touchMethods;
    writeDefaultIOSTouchActionHeader(&touchDeclarations, &touchMethods);
    header += touchDeclarations;
    header += QStringLiteral("\n- (void)loadAndPlayVideoWithCompletionHandler:(void (^)(BOOL loaded, NSError *error))complete;\n"
                             "\n- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;\n\n@end\n");

    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n\n@interface %@ () \n"
                                           "@property (nonatomic) AVPlayerItem *playerItem;\n"
                                           "@property (nonatomic) AVAsset *videoAsset;\n"
                                           "@property (nonatomic) NSMutableArray *targetDescs;\n"
                                           "@property (nonatomic) BOOL playing;\n@end\n\n"),
                            n, n);
    impl += ZWFormat(QStringLiteral("@interface %@TargetDesc : NSObject\n@property (nonatomic, weak) id target;\n"
                                    "@property (nonatomic) SEL action;\n"
                                    "@property (nonatomic) UIControlEvents controlEvents;\n@end\n"
                                    "@implementation %@TargetDesc\n@end\n\n\n"),
                     n, n);
    impl += ZWFormat(QStringLiteral("@implementation %@\n\n"), n);
    impl += QStringLiteral("- (id)initWithFrame:(CGRect)frame\n{\n    self = [super initWithFrame:frame];\n"
                           "    _targetDescs = [NSMutableArray array];\n    return self;\n}\n\n");
    impl += QStringLiteral("+ (Class)layerClass\n{\n    return [AVPlayerLayer class];\n}\n\n"
                           "- (AVPlayerLayer *)playerLayer\n{\n    return (AVPlayerLayer *)self.layer;\n}\n\n"
                           "- (AVPlayer *)player\n{\n    return self.playerLayer.player;\n}\n\n");
    // The file's name and extension go into literals, so they are escaped.
    impl += ZWFormat(QString::fromUtf8(kLoadMethodTemplate), m_loopVideo ? QStringLiteral("YES") : QStringLiteral("NO"),
                     QBTAppExporter::escapeStringForSourceCode(baseName),
                     QBTAppExporter::escapeStringForSourceCode(extension), n);
    impl += ZWFormat(QString::fromUtf8(kLoadContinuationTemplate),
                     m_letterboxVideo ? QStringLiteral("AVLayerVideoGravityResizeAspect")
                                      : QStringLiteral("AVLayerVideoGravityResizeAspectFill"));
    impl += QStringLiteral("- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect\n{\n}\n\n");
    impl += touchMethods;
    impl += QStringLiteral("@end\n");

    exporter->writeSourceCode(header, n + QStringLiteral(".h"), this);
    exporter->writeSourceCode(impl, n + QStringLiteral(".m"), this);
    return true;
}

std::optional<QVariantMap> QBTVideoClip::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                     const QString& varName, ZWError*)
{
    const std::shared_ptr<VivuMovieBaseNode> node = movieNode();
    const QString path = node ? node->path() : QString();
    const QString resourceName = exporter->sanitizeAssetName(QFileInfo(path).completeBaseName());
    if (!path.isEmpty())
        exporter->writeVideoAssetAtPath(path, resourceName, this);

    const QString& v = varName;
    QString init = ZWFormat(QStringLiteral("MediaController %@_ctrl = new MediaController(getActivity());\n"
                                           "%@_ctrl.setAnchorView(%@);\n%@_ctrl.setVisibility(View.GONE);\n"
                                           "%@.setMediaController(%@_ctrl);\n"),
                            v, v, v, v, v, v);
    init += ZWFormat(QStringLiteral("%@.setVideoURI(Uri.parse(\"android.resource://\"+getActivity().getPackageName()"
                                    "+\"/\"+R.raw.%@));\n"),
                     v, QBTAppExporter::escapeStringForSourceCode(resourceName));
    init += ZWFormat(QStringLiteral("%@.requestFocus();\n%@.start();\n"), v, v);
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("VideoView")},
                       {kQBTAppExportKey_ViewLayoutXMLAttrs, QString()},
                       {kQBTAppExportKey_ViewInitString, init}};
}
