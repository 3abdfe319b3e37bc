/* Fonts, paragraph styles and the text views of the UIKit stand-in (see UIKit.h). */
#ifndef PLINTH_STUB_UIKITTEXT_H
#define PLINTH_STUB_UIKITTEXT_H

/* Attribute dictionaries are keyed by these strings. The value for NSKernAttributeName is an
   NSNumber of extra spacing in points, and for NSShadowAttributeName an NSShadow. */
typedef NSString *NSAttributedStringKey;
extern NSAttributedStringKey const NSFontAttributeName;
extern NSAttributedStringKey const NSForegroundColorAttributeName;
extern NSAttributedStringKey const NSParagraphStyleAttributeName;
extern NSAttributedStringKey const NSKernAttributeName;
extern NSAttributedStringKey const NSShadowAttributeName;

typedef NSInteger NSTextAlignment;
enum {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
    NSTextAlignmentJustified = 3,
};

/* fontWithName:size: returns nil when no font of that name is available, unlike the system font
   methods. */
@interface UIFont : NSObject
+ (UIFont *)systemFontOfSize:(CGFloat)size;
+ (UIFont *)boldSystemFontOfSize:(CGFloat)size;
+ (UIFont *)italicSystemFontOfSize:(CGFloat)size;
+ (UIFont *)fontWithName:(NSString *)name size:(CGFloat)size;
@end

@interface NSParagraphStyle : NSObject <NSCopying>
@end

@interface NSMutableParagraphStyle : NSParagraphStyle
@property CGFloat minimumLineHeight;
/* Giving minimumLineHeight and maximumLineHeight the same value fixes every line at that height. */
@property CGFloat maximumLineHeight;
@property CGFloat firstLineHeadIndent;
@property NSTextAlignment alignment;
@end

@interface UILabel (PlinthText)
@property (copy) NSAttributedString *attributedText;
@property (strong) UIFont *font;
@property NSTextAlignment textAlignment;
@end

#endif
