/*
 * A text view adopting the text view and popover delegate protocols, with minimum and maximum date
 * strings, a current value, a string callback and a weak controller.
 */
#import <UIKit/UIKit.h>

@interface HARTidesTideDayPickerView : UITextView <UITextViewDelegate, UIPopoverPresentationControllerDelegate>

@property (nonatomic) NSString *minimumDateStr;
@property (nonatomic) NSString *maximumDateStr;
@property (nonatomic) id currentValue;
@property (nonatomic, strong) void (^onValueChangedCallback)(NSString *);

@property (nonatomic) NSDictionary *displayTextAttributes;

@property (nonatomic, weak) UIViewController *viewController;

@end
