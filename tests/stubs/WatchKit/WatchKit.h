/* A small stand-in for the WatchKit declarations that the generated watch extension uses (see
 * Foundation.h): watchOS 4.2 only, so calls that later systems removed do not compile. */
#ifndef PLINTH_STUB_WATCHKIT_H
#define PLINTH_STUB_WATCHKIT_H

#import <Foundation/Foundation.h>
#import <UIKit/UIKit.h>

/* Horizontal is 0 and Vertical 1; reloadRootPageControllersWithNames: takes one of them to lay out
   its pages. */
typedef enum : NSInteger {
    WKPageOrientationHorizontal,
    WKPageOrientationVertical,
} WKPageOrientation;

/* Every member declared on these interface objects is a setter with no matching getter, so code
   that needs the current text, colour or state must keep its own copy. */
@interface WKInterfaceObject : NSObject
- (void)setHidden:(BOOL)hidden;
@end

@interface WKInterfaceLabel : WKInterfaceObject
- (void)setText:(NSString *)text;
- (void)setTextColor:(UIColor *)color;
@end

@interface WKInterfaceButton : WKInterfaceObject
- (void)setTitle:(NSString *)title;
- (void)setEnabled:(BOOL)enabled;
@end

@interface WKInterfaceImage : WKInterfaceObject
- (void)setImage:(UIImage *)image;
@end

@interface WKInterfaceGroup : WKInterfaceObject
- (void)setBackgroundColor:(UIColor *)color;
@end

@interface WKInterfaceSwitch : WKInterfaceObject
- (void)setOn:(BOOL)on;
@end

@interface WKInterfaceController : NSObject
- (instancetype)init;
- (void)awakeWithContext:(id)context;
- (void)willActivate;
- (void)didDeactivate;
+ (void)reloadRootPageControllersWithNames:(NSArray<NSString *> *)names contexts:(NSArray *)contexts
                               orientation:(WKPageOrientation)orientation pageIndex:(NSInteger)pageIndex;
/* WatchKit calls awakeWithContext: once, then willActivate and didDeactivate each time the
   interface appears and disappears. In reloadRootPageControllersWithNames:, names and contexts
   pair by index, and pageIndex picks the page shown first. */
@end

@interface WKUserNotificationInterfaceController : WKInterfaceController
@end

@protocol WKExtensionDelegate
@optional
- (void)applicationDidFinishLaunching;
- (void)applicationDidBecomeActive;
- (void)applicationWillResignActive;
@end

#endif
