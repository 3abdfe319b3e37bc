#import "EVEKindsMovieView.h"

@interface EVEKindsMovieView () 
@property (nonatomic) AVPlayerItem *playerItem;
@property (nonatomic) AVAsset *videoAsset;
@property (nonatomic) NSMutableArray *targetDescs;
@property (nonatomic) BOOL playing;
@end

@interface EVEKindsMovieViewTargetDesc : NSObject
@property (nonatomic, weak) id target;
@property (nonatomic) SEL action;
@property (nonatomic) UIControlEvents controlEvents;
@end
@implementation EVEKindsMovieViewTargetDesc
@end


@implementation EVEKindsMovieView

- (id)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    _targetDescs = [NSMutableArray array];
    return self;
}

+ (Class)layerClass
{
    return [AVPlayerLayer class];
}

- (AVPlayerLayer *)playerLayer
{
    return (AVPlayerLayer *)self.layer;
}

- (AVPlayer *)player
{
    return self.playerLayer.player;
}

- (void)loadAndPlayVideoWithCompletionHandler:(void (^)(BOOL loaded, NSError *error))complete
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
    
    self.loopVideo = YES;
    
    NSURL *videoURL = [[NSBundle mainBundle] URLForResource:@"" withExtension:@""];
    AVURLAsset *asset = [AVURLAsset URLAssetWithURL:videoURL options:nil];
    if ( !asset) {
        NSLog(@"** EVEKindsMovieView: Could not load video asset: %@", videoURL);
        if (complete) complete(NO, NULL);
        return;
    }
    [asset loadValuesAsynchronouslyForKeys:@[@"tracks"] completionHandler:
     ^{
         dispatch_async(dispatch_get_main_queue(),
                        ^{
                            NSError *error;
                            AVKeyValueStatus status = [asset statusOfValueForKey:@"tracks" error:&error];
                            
                            if (status != AVKeyValueStatusLoaded) {
                                NSLog(@"** asset's tracks were not loaded: %@", [error localizedDescription]);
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
                            self.playerLayer.videoGravity = AVLayerVideoGravityResizeAspectFill;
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

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect
{
}

@end
