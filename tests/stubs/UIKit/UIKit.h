/* A small stand-in for the UIKit declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_UIKIT_H
#define PLINTH_STUB_UIKIT_H

#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>

typedef struct CGColor *CGColorRef;

@interface UIColor : NSObject
+ (UIColor *)colorWithRed:(CGFloat)red green:(CGFloat)green blue:(CGFloat)blue alpha:(CGFloat)alpha;
@property (readonly) CGColorRef CGColor;
@end

typedef struct CGImage *CGImageRef;

@interface UIImage : NSObject
+ (UIImage *)imageNamed:(NSString *)name;
@property (readonly) CGImageRef CGImage;
@end

typedef NSUInteger UIControlEvents;

@class UIWindow;

@interface UIView : NSObject
- (instancetype)initWithFrame:(CGRect)frame;
+ (Class)layerClass;
@property (readonly) CALayer *layer;
@property (readonly) UIWindow *window;
- (void)didMoveToWindow;
@property (copy) UIColor *backgroundColor;
@property (copy) UIColor *tintColor;
@end

@interface UIWindow : UIView
@end

extern NSNotificationName const UIApplicationWillEnterForegroundNotification;

#import <UIKit/UIKitText.h>

#endif
