/* Read-only text views and the content mode of views in the UIKit stand-in (see UIKit.h; edge insets, line
 * break modes and content modes are in UIKitButton.h). */
#ifndef PLINTH_STUB_UIKITLABEL_H
#define PLINTH_STUB_UIKITLABEL_H

@interface UIView (PlinthContentMode)
@property UIViewContentMode contentMode;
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
