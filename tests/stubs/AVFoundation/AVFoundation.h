/* A small stand-in for the AV Foundation declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_AVFOUNDATION_H
#define PLINTH_STUB_AVFOUNDATION_H

#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>

/* CMTime is a rational time in which value divided by timescale gives seconds, so value 90 with
   timescale 30 is 3 seconds. The flags and epoch members are declared too, so code that fills in
   all four fields compiles. */
typedef struct CMTime { long long value; int timescale; unsigned int flags; long long epoch; } CMTime;
extern const CMTime kCMTimeZero;

/* The statuses take the implicit enum values 0 through 4 in the order listed, so
   AVKeyValueStatusLoaded is 2 and AVKeyValueStatusCancelled is 4. */
typedef enum AVKeyValueStatus {
    AVKeyValueStatusUnknown, AVKeyValueStatusLoading, AVKeyValueStatusLoaded, AVKeyValueStatusFailed,
    AVKeyValueStatusCancelled
} AVKeyValueStatus;

@interface AVAsset : NSObject
- (void)loadValuesAsynchronouslyForKeys:(NSArray *)keys completionHandler:(void (^)(void))handler;
- (AVKeyValueStatus)statusOfValueForKey:(NSString *)key error:(NSError **)outError;
@end

@interface AVURLAsset : AVAsset
+ (instancetype)URLAssetWithURL:(NSURL *)URL options:(NSDictionary *)options;
@end

@interface AVPlayerItem : NSObject
+ (instancetype)playerItemWithAsset:(AVAsset *)asset;
@end

@interface AVPlayer : NSObject
+ (instancetype)playerWithPlayerItem:(AVPlayerItem *)item;
- (void)play;
- (void)pause;
- (void)seekToTime:(CMTime)time;
@end

typedef NSString *AVLayerVideoGravity;
extern AVLayerVideoGravity const AVLayerVideoGravityResizeAspect;
extern AVLayerVideoGravity const AVLayerVideoGravityResizeAspectFill;

@interface AVPlayerLayer : CALayer
@property (strong) AVPlayer *player;
/* The gravity type is the NSString typedef above, so either extern gravity constant can be
   assigned here directly. */
@property (copy) AVLayerVideoGravity videoGravity;
@end

extern NSNotificationName const AVPlayerItemDidPlayToEndTimeNotification;

#endif
