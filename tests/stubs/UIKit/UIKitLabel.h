/* Labels and read-only text views of the UIKit stand-in (see UIKit.h). */
#ifndef PLINTH_STUB_UIKITLABEL_H
#define PLINTH_STUB_UIKITLABEL_H

/* Screens ask their own class for class methods ([[self class] …]). */
@interface NSObject (PlinthClass)
- (Class)class;
@end

typedef NSInteger NSLineBreakMode;
enum { NSLineBreakByWordWrapping = 0, NSLineBreakByCharWrapping, NSLineBreakByClipping };

typedef NSInteger UIViewContentMode;
enum { UIViewContentModeScaleToFill, UIViewContentModeScaleAspectFit, UIViewContentModeScaleAspectFill,
       UIViewContentModeRedraw, UIViewContentModeCenter, UIViewContentModeTop };

typedef struct UIEdgeInsets {
    CGFloat top, left, bottom, right;
} UIEdgeInsets;
static inline UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right)
{
    UIEdgeInsets insets = {top, left, bottom, right};
    return insets;
}

@interface UIView (PlinthContentMode)
@property UIViewContentMode contentMode;
@end

@interface UILabel (PlinthLabel)
@property NSLineBreakMode lineBreakMode;
@property NSInteger numberOfLines;
@end

@interface NSTextContainer : NSObject
@property CGFloat lineFragmentPadding;
@end

@interface UITextView (PlinthTextView)
@property (copy) NSAttributedString *attributedText;
@property (getter=isEditable) BOOL editable;
@property (getter=isSelectable) BOOL selectable;
@property (getter=isScrollEnabled) BOOL scrollEnabled;
@property UIEdgeInsets textContainerInset;
@property (readonly) NSTextContainer *textContainer;
@end

#endif
