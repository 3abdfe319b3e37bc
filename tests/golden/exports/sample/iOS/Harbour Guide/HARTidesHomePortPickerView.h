/*
 * A text view adopting the text view, popover and picker delegate protocols and the picker data
 * source, with a data sheet, current value, string callback and weak controller.
 */
#import <UIKit/UIKit.h>

@interface HARTidesHomePortPickerView : UITextView <UITextViewDelegate, UIPopoverPresentationControllerDelegate, UIPickerViewDataSource, UIPickerViewDelegate>

@property (nonatomic) id dataSheet;

@property (nonatomic) id currentValue;
@property (nonatomic, strong) void (^onValueChangedCallback)(NSString *);

@property (nonatomic) NSDictionary *displayTextAttributes;

@property (nonatomic, weak) UIViewController *viewController;

@end
