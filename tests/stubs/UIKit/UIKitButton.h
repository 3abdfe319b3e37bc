/* Buttons, their labels and images, edge insets, shadows and layer styling of the UIKit stand-in (see
 * UIKit.h). */
#ifndef PLINTH_STUB_UIKITBUTTON_H
#define PLINTH_STUB_UIKITBUTTON_H

/* Fields run top, left, bottom, right, the same order UIEdgeInsetsMake takes, so
   UIEdgeInsetsMake(0, 8, 0, 0) moves content 8 points in from the left edge only. */
typedef struct UIEdgeInsets { CGFloat top, left, bottom, right; } UIEdgeInsets;
UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right);
extern const UIEdgeInsets UIEdgeInsetsZero;

typedef NSInteger NSLineBreakMode;
/* Implicit values: WordWrapping 0, CharWrapping 1, Clipping 2. */
enum { NSLineBreakByWordWrapping = 0, NSLineBreakByCharWrapping, NSLineBreakByClipping };

@interface NSObject (PlinthButton)
- (Class)class;
@end

@interface NSShadow : NSObject
@property CGSize shadowOffset;
@property CGFloat shadowBlurRadius;
@property (strong) id shadowColor;
@end

@interface NSMutableParagraphStyle (PlinthButton)
@property CGFloat lineSpacing;
@end

@interface NSString (PlinthButton)
- (CGSize)sizeWithAttributes:(NSDictionary<NSAttributedStringKey, id> *)attributes;
@end

@interface CALayer (PlinthButton)
@property CGFloat borderWidth;
/* borderColor and backgroundColor take Core Graphics colour references, not UIColor objects, so a
   UIColor has to be converted before it is assigned. */
@property CGColorRef borderColor;
@property CGFloat cornerRadius;
@property CGColorRef backgroundColor;
@end

@interface UILabel (PlinthButton)
@property NSInteger numberOfLines;
@property NSLineBreakMode lineBreakMode;
@end

typedef NSInteger UIViewContentMode;
/* Implicit values run from ScaleToFill at 0 to Right at 8. AspectFit (1) scales the content to fit
   inside without cropping, while AspectFill (2) fills the view and crops the overflow. */
enum {
    UIViewContentModeScaleToFill, UIViewContentModeScaleAspectFit, UIViewContentModeScaleAspectFill,
    UIViewContentModeRedraw, UIViewContentModeCenter, UIViewContentModeTop, UIViewContentModeBottom,
    UIViewContentModeLeft, UIViewContentModeRight,
};

@interface UIImageView : UIView
@property (strong) UIImage *image;
@property UIViewContentMode contentMode;
@end

@interface UIImage (PlinthButton)
@property (readonly) CGSize size;
@end

/* UIControlState and UIControlStateNormal: UIKitApplication.h */
enum { UIControlStateHighlighted = 1 << 0, UIControlStateSelected = 1 << 2 };
/* Each event is a single bit: TouchDown 1, TouchUpInside 64, ValueChanged 4096.
   addTarget:action:forControlEvents: can therefore take several events at once, e.g. TouchDown |
   TouchUpInside = 65. */
enum { UIControlEventTouchDown = 1 << 0, UIControlEventTouchUpInside = 1 << 6, UIControlEventValueChanged = 1 << 12 };

typedef NSInteger UIControlContentHorizontalAlignment;
enum {
    UIControlContentHorizontalAlignmentCenter = 0, UIControlContentHorizontalAlignmentLeft = 1,
    UIControlContentHorizontalAlignmentRight = 2, UIControlContentHorizontalAlignmentFill = 3,
};

@interface UIControl : UIView
@property UIControlContentHorizontalAlignment contentHorizontalAlignment;
- (void)addTarget:(id)target action:(SEL)action forControlEvents:(UIControlEvents)controlEvents;
@end

typedef NSInteger UIButtonType;
enum { UIButtonTypeCustom = 0, UIButtonTypeSystem };

@interface UIButton : UIControl
+ (instancetype)buttonWithType:(UIButtonType)buttonType;
/* titleLabel and imageView are read-only, so callers restyle the existing label and image view
   through their properties, such as numberOfLines and lineBreakMode from the UILabel category
   above. */
@property (readonly, strong) UILabel *titleLabel;
@property (readonly, strong) UIImageView *imageView;
/* Title and image insets shift each part separately within the button's bounds, in the top, left,
   bottom, right order of UIEdgeInsets. */
@property UIEdgeInsets titleEdgeInsets;
@property UIEdgeInsets imageEdgeInsets;
- (void)setAttributedTitle:(NSAttributedString *)title forState:(UIControlState)state;
- (NSAttributedString *)attributedTitleForState:(UIControlState)state;
- (void)setImage:(UIImage *)image forState:(UIControlState)state;
- (UIColor *)titleColorForState:(UIControlState)state;
@end

#endif
