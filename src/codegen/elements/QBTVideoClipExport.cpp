/*
 * Exports a video clip either as a standalone iOS UIView subclass backed by an AVPlayerLayer or as
 * an Android VideoView with a hidden MediaController. Both paths read the movie node's file path
 * and copy the file into the app's assets when the path is non-empty. They then refer to it by
 * base name: through the main bundle on iOS and through R.raw on Android. The generated iOS class
 * loads the asset once and caches it in videoAsset. A playing flag then drives play, pause and
 * resume as the view enters or leaves a window, and looping or stopping when the item ends. The
 * view setup only calls the load method, with an empty completion block.
 */
#include "QBTVideoClipExport.h"

#include <QFileInfo>
#include "QBTAppExporter.h"
#include "QBTVideoClip.h"
#include "VivuLayerTransformNode.h"
#include "VivuMovieBaseNode.h"
#include "VivuMovieLayer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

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

QBTVideoClipExport::QBTVideoClipExport(QBTVideoClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

// The size comes from the region of the movie layer's transform node; with no layer or a node of
// another type the region is empty, giving a 0 by 0 frame at the clip's origin.
QRectF QBTVideoClipExport::layoutFrameForExporter(QBTAppExporter*, QVariant*) const
{
    const std::shared_ptr<VivuMovieLayer> layer = m_clip.baseMovieLayer();
    const auto* transform = layer ? dynamic_cast<const VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
    const QRectF region = transform ? transform->regionOfDefinition() : QRectF();
    return QRectF(m_clip.layoutFrameOriginWithinContainerParents(), region.size());
}

std::optional<QString> QBTVideoClipExport::writeCustomIOSViewInitWithExporter(QBTAppExporter*, const QString& varName)
{
    // The completion block is empty because the generated load method starts playback itself.
    return ZWFormat(QStringLiteral("    [%@ loadAndPlayVideoWithCompletionHandler:^(BOOL loaded, NSError *error) {\n"
                                   "                                              }];\n"),
                    varName);
}

bool QBTVideoClipExport::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError*)
{
    // QFileInfo splits off only the last suffix: "intro.final.mp4" gives the base "intro.final"
    // and the extension "mp4". With no node both are empty and no asset is written.
    const std::shared_ptr<VivuMovieBaseNode> node = m_clip.movieNode();
    const QString path = node ? node->path() : QString();
    const QFileInfo file(path);
    const QString extension = file.suffix();
    const QString baseName = file.completeBaseName();
    // The exporter is dereferenced here and when writing the sources, so it must be non-null.
    if (!path.isEmpty())
        exporter->writeVideoAssetAtPath(path, baseName, &m_clip);

    const QString& n = className;
    // The public header exposes the loop flag and read-only player and player layer; touch
    // declarations follow the properties.
    QString header = ZWFormat(QStringLiteral("#import <UIKit/UIKit.h>\n#import <AVFoundation/AVFoundation.h>\n\n"
                                             "@interface %@ : UIView\n\n@property (nonatomic) BOOL loopVideo;\n"
                                             "@property (nonatomic, readonly) AVPlayer *player;\n"
                                             "@property (nonatomic, readonly) AVPlayerLayer *playerLayer;\n\n"),
                              n);
    QString touchDeclarations;
    QString touchMethods;
    // One call fills both strings: declarations go into the header, methods are appended at the
    // end of the implementation.
    writeDefaultIOSTouchActionHeader(&touchDeclarations, &touchMethods);
    header += touchDeclarations;
    header += QStringLiteral("\n- (void)loadAndPlayVideoWithCompletionHandler:(void (^)(BOOL loaded, NSError *error))complete;\n"
                             "\n- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;\n\n@end\n");

    // The private playing flag and cached asset are shared by the load method, didMoveToWindow and
    // the end and foreground handlers.
    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n\n@interface %@ () \n"
                                           "@property (nonatomic) AVPlayerItem *playerItem;\n"
                                           "@property (nonatomic) AVAsset *videoAsset;\n"
                                           "@property (nonatomic) NSMutableArray *targetDescs;\n"
                                           "@property (nonatomic) BOOL playing;\n@end\n\n"),
                            n, n);
    // Each <class>TargetDesc holds a weak target, an action and control events; instances live in
    // targetDescs, which initWithFrame creates.
    impl += ZWFormat(QStringLiteral("@interface %@TargetDesc : NSObject\n@property (nonatomic, weak) id target;\n"
                                    "@property (nonatomic) SEL action;\n"
                                    "@property (nonatomic) UIControlEvents controlEvents;\n@end\n"
                                    "@implementation %@TargetDesc\n@end\n\n\n"),
                     n, n);
    impl += ZWFormat(QStringLiteral("@implementation %@\n\n"), n);
    impl += QStringLiteral("- (id)initWithFrame:(CGRect)frame\n{\n    self = [super initWithFrame:frame];\n"
                           "    _targetDescs = [NSMutableArray array];\n    return self;\n}\n\n");
    // layerClass makes the view's backing layer an AVPlayerLayer, so playerLayer is just a cast of
    // self.layer and player is read from it.
    impl += QStringLiteral("+ (Class)layerClass\n{\n    return [AVPlayerLayer class];\n}\n\n"
                           "- (AVPlayerLayer *)playerLayer\n{\n    return (AVPlayerLayer *)self.layer;\n}\n\n"
                           "- (AVPlayer *)player\n{\n    return self.playerLayer.player;\n}\n\n");
    // The file's name and extension go into literals, so they are escaped.
    impl += ZWFormat(
        QString::fromUtf8(kLoadMethodTemplate), m_clip.loopVideo() ? QStringLiteral("YES") : QStringLiteral("NO"),
        QBTAppExporter::escapeStringForSourceCode(baseName), QBTAppExporter::escapeStringForSourceCode(extension), n);
    // This template must follow the load-method template, because it holds the rest of that
    // method, including its closing brace, then the window and notification handlers. Its single
    // %@ takes the gravity: aspect fit when letterboxing, aspect fill otherwise. The doubled %% in
    // both templates stand for the percent sign of the generated NSLog's own %@.
    impl += ZWFormat(QString::fromUtf8(kLoadContinuationTemplate),
                     m_clip.letterboxVideo() ? QStringLiteral("AVLayerVideoGravityResizeAspect")
                                      : QStringLiteral("AVLayerVideoGravityResizeAspectFill"));
    // An empty body that satisfies the method the header declares.
    impl += QStringLiteral("- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect\n{\n}\n\n");
    impl += touchMethods;
    impl += QStringLiteral("@end\n");

    // Both files are named after the class and attributed to the clip; the method reports success
    // unconditionally.
    exporter->writeSourceCode(header, n + QStringLiteral(".h"), &m_clip);
    exporter->writeSourceCode(impl, n + QStringLiteral(".m"), &m_clip);
    return true;
}

std::optional<QVariantMap> QBTVideoClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                         const QString& varName,
                                                                                         ZWError*)
{
    const std::shared_ptr<VivuMovieBaseNode> node = m_clip.movieNode();
    const QString path = node ? node->path() : QString();
    // The sanitized name serves as both the written asset's name and the R.raw field, so the two
    // match.
    const QString resourceName = exporter->sanitizeAssetName(QFileInfo(path).completeBaseName());
    if (!path.isEmpty())
        exporter->writeVideoAssetAtPath(path, resourceName, &m_clip);

    const QString& v = varName;
    // The controller is anchored to the video view but hidden with GONE, so no playback controls
    // show.
    QString init = ZWFormat(QStringLiteral("MediaController %@_ctrl = new MediaController(getActivity());\n"
                                           "%@_ctrl.setAnchorView(%@);\n%@_ctrl.setVisibility(View.GONE);\n"
                                           "%@.setMediaController(%@_ctrl);\n"),
                            v, v, v, v, v, v);
    // The URI is built at runtime from the app's package name and the raw resource id.
    init += ZWFormat(QStringLiteral("%@.setVideoURI(Uri.parse(\"android.resource://\"+getActivity().getPackageName()"
                                    "+\"/\"+R.raw.%@));\n"),
                     v, QBTAppExporter::escapeStringForSourceCode(resourceName));
    // Requesting focus and starting immediately makes playback begin as soon as the view is set
    // up.
    init += ZWFormat(QStringLiteral("%@.requestFocus();\n%@.start();\n"), v, v);
    // No extra layout attributes are given; the view is configured entirely by the init code.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("VideoView")},
                       {kQBTAppExportKey_ViewLayoutXMLAttrs, QString()},
                       {kQBTAppExportKey_ViewInitString, init}};
}
