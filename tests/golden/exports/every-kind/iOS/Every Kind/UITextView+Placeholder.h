#import <UIKit/UIKit.h>

// A text shown in an empty text view.
@interface UITextView (Placeholder)

@property (nonatomic, copy) NSString *placeholder;
@property (nonatomic, strong) UIColor *placeholderColor;

// Shows the placeholder when the text view is empty, hides it otherwise.
- (void)updatePlaceholder;

@end
