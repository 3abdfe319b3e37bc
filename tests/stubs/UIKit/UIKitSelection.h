/* The switch, the segmented control and the one-pixel image drawing of the UIKit stand-in (see UIKit.h). */
#ifndef PLINTH_STUB_UIKITSELECTION_H
#define PLINTH_STUB_UIKITSELECTION_H

@interface NSNumber (PlinthSelection)
+ (NSNumber *)numberWithLong:(long)value;
- (NSString *)stringValue;
- (NSInteger)integerValue;
@end

@interface NSString (PlinthSelection)
- (NSInteger)integerValue;
@end

@interface UISwitch : UIControl
@property (getter=isOn) BOOL on;
@end

typedef NSInteger UIBarMetrics;
enum { UIBarMetricsDefault = 0 };

@interface UISegmentedControl : UIControl
- (instancetype)initWithItems:(NSArray *)items;
/* A signed index, because UIKit uses -1 to mean that no segment is selected. */
@property NSInteger selectedSegmentIndex;
@property BOOL apportionsSegmentWidthsByContent;
@property (readonly) NSUInteger numberOfSegments;
- (NSString *)titleForSegmentAtIndex:(NSUInteger)segment;
- (void)setDividerImage:(UIImage *)dividerImage forLeftSegmentState:(UIControlState)leftState
      rightSegmentState:(UIControlState)rightState barMetrics:(UIBarMetrics)barMetrics;
@end

void UIGraphicsBeginImageContext(CGSize size);
/* Begin makes a bitmap context current, the image is read from it, and End removes it. These calls
   must run in that order and be balanced, with the CGContext fills drawing in between. */
UIImage *UIGraphicsGetImageFromCurrentImageContext(void);
void UIGraphicsEndImageContext(void);
void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color);
void CGContextFillRect(CGContextRef c, CGRect rect);

#endif
