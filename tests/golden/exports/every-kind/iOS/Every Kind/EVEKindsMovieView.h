/*
 * A view with a read-only AVPlayer and player layer, a loop flag, and a load-and-play call whose
 * block gets success or an error.
 */
#import <UIKit/UIKit.h>
#import <AVFoundation/AVFoundation.h>

@interface EVEKindsMovieView : UIView

@property (nonatomic) BOOL loopVideo;
@property (nonatomic, readonly) AVPlayer *player;
@property (nonatomic, readonly) AVPlayerLayer *playerLayer;


- (void)loadAndPlayVideoWithCompletionHandler:(void (^)(BOOL loaded, NSError *error))complete;

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
