/* The text inputs of the UIKit stand-in (see UIKit.h): text fields, text views and the keyboard's toolbar. */
#ifndef PLINTH_STUB_UIKITTEXTINPUT_H
#define PLINTH_STUB_UIKITTEXTINPUT_H

typedef NSInteger UIKeyboardType;
/* Values are not consecutive: URL is 3, EmailAddress 7 and DecimalPad 8. */
enum { UIKeyboardTypeDefault = 0, UIKeyboardTypeURL = 3, UIKeyboardTypeEmailAddress = 7, UIKeyboardTypeDecimalPad = 8 };
typedef NSInteger UIKeyboardAppearance;
enum { UIKeyboardAppearanceDefault = 0, UIKeyboardAppearanceDark = 1, UIKeyboardAppearanceLight = 2 };
typedef NSInteger UITextAutocorrectionType;
enum { UITextAutocorrectionTypeDefault = 0, UITextAutocorrectionTypeNo = 1, UITextAutocorrectionTypeYes = 2 };
typedef NSInteger UITextAutocapitalizationType;
enum { UITextAutocapitalizationTypeNone = 0, UITextAutocapitalizationTypeWords = 1 };
typedef NSInteger UITextSpellCheckingType;
enum { UITextSpellCheckingTypeDefault = 0, UITextSpellCheckingTypeNo = 1 };
typedef NSInteger UIReturnKeyType;
enum { UIReturnKeyDefault = 0, UIReturnKeyDone = 9 };
typedef NSInteger UITextBorderStyle;
enum { UITextBorderStyleNone = 0, UITextBorderStyleRoundedRect = 3 };
typedef NSInteger UIControlContentVerticalAlignment;
enum { UIControlContentVerticalAlignmentCenter = 0 };
typedef NSInteger UIScrollViewKeyboardDismissMode;
enum { UIScrollViewKeyboardDismissModeNone = 0, UIScrollViewKeyboardDismissModeOnDrag = 1 };
/* EditingDidEndOnExit is 1 << 19 = 0x80000, which lies inside the AllEditingEvents mask 0x000F0000
   (bits 16 to 19), so a target registered for all editing events also receives it. */
enum { UIControlEventEditingDidEndOnExit = 1 << 19, UIControlEventAllEditingEvents = 0x000F0000 };

/* The autoresizing mask is declared with the screens' stand-ins (screen-export/PlinthScreenExportUIKit.h). */
@interface UIView (PlinthTextInput)
@property (strong) UIView *inputAccessoryView;
/* A view set here is shown above the keyboard while its owner is first responder, for example a
   UIToolbar holding a Done item. */
@end

@interface UITextField : UIControl
@property (copy) NSString *text;
@property (copy) NSAttributedString *attributedPlaceholder;
@property (strong) UIFont *font;
@property (strong) UIColor *textColor;
@property NSTextAlignment textAlignment;
@property UITextBorderStyle borderStyle;
@property UIControlContentVerticalAlignment contentVerticalAlignment;
@property UIKeyboardType keyboardType;
@property UIKeyboardAppearance keyboardAppearance;
@property UITextAutocorrectionType autocorrectionType;
@property UITextAutocapitalizationType autocapitalizationType;
@property UIReturnKeyType returnKeyType;
/* The getter is isSecureTextEntry; when it is YES the field masks its characters. */
@property (getter=isSecureTextEntry) BOOL secureTextEntry;
@end

@interface UIColor (PlinthTextInput)
+ (UIColor *)clearColor;
@end

@interface CALayer (PlinthTextInput)
@property BOOL masksToBounds;
/* A corner radius alone rounds only the layer's own background and border; masksToBounds also
   clips sublayers and content to the rounded bounds. */
@end

@interface UIScrollView (PlinthTextInput)
@property UIScrollViewKeyboardDismissMode keyboardDismissMode;
/* OnDrag (1) dismisses the keyboard when the user drags the scroll view, while None (0) leaves it
   up. */
@end

@interface UITextView (PlinthTextInput)
- (instancetype)initWithFrame:(CGRect)frame textContainer:(id)textContainer;
@property (strong) UIFont *font;
@property (strong) UIColor *textColor;
@property NSTextAlignment textAlignment;
/* Weak and typed id, so any object may be assigned and the text view does not keep it alive. */
@property (weak) id delegate;
@property UITextAutocorrectionType autocorrectionType;
@property UITextSpellCheckingType spellCheckingType;
@end

extern NSNotificationName const UITextViewTextDidEndEditingNotification;

typedef NSInteger UIBarButtonSystemItem;
/* In setItems:, a FlexibleSpace item placed before a Done item takes the spare width and pushes
   Done to the right edge. */
enum { UIBarButtonSystemItemDone = 0, UIBarButtonSystemItemFlexibleSpace = 5 };

@interface UIBarButtonItem (PlinthTextInput)
- (instancetype)initWithBarButtonSystemItem:(UIBarButtonSystemItem)systemItem target:(id)target action:(SEL)action;
@end

@interface UIToolbar : UIView
- (void)setItems:(NSArray<UIBarButtonItem *> *)items;
@end

@interface NSAttributedString (PlinthTextInput)
- (instancetype)initWithString:(NSString *)string attributes:(NSDictionary<NSAttributedStringKey, id> *)attributes;
/* The attributes dictionary is keyed by the NSAttributedStringKey constants, and its attributes
   apply to the whole string. */
@end

#endif
