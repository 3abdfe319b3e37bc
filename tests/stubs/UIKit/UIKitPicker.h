/* Stand-ins for the date and list choosers, their popover presentation and the date formatting that
   generated picker views use. */
#ifndef PLINTH_STUB_UIKIT_PICKER_H
#define PLINTH_STUB_UIKIT_PICKER_H

/* Implicit values: NSOrderedAscending -1, NSOrderedSame 0, NSOrderedDescending 1; comparing an
   earlier date with a later one yields Ascending. */
typedef NSInteger NSComparisonResult;
enum { NSOrderedAscending = -1L, NSOrderedSame, NSOrderedDescending };

@interface NSDate (PlinthPicker)
- (NSComparisonResult)compare:(NSDate *)other;
@end

@interface NSTimeZone : NSObject
+ (instancetype)timeZoneForSecondsFromGMT:(NSInteger)seconds;
@end

@interface NSLocale (PlinthPicker)
+ (instancetype)localeWithLocaleIdentifier:(NSString *)identifier;
@end

typedef NSUInteger NSDateFormatterStyle;
/* A style of NoStyle (0) leaves that part out, so dateStyle Medium with timeStyle NoStyle formats
   a date without a time. */
enum { NSDateFormatterNoStyle = 0, NSDateFormatterShortStyle = 1, NSDateFormatterMediumStyle = 2 };

/* locale and timeZone affect conversion in both directions, and dateFromString: returns nil when
   the string does not match the format. */
@interface NSDateFormatter : NSObject
@property (strong) NSLocale *locale;
@property (strong) NSTimeZone *timeZone;
/* Declared copy, so a mutable string assigned here is copied and later edits to it leave the
   format unchanged. */
@property (copy) NSString *dateFormat;
@property NSDateFormatterStyle dateStyle;
@property NSDateFormatterStyle timeStyle;
- (NSDate *)dateFromString:(NSString *)string;
- (NSString *)stringFromDate:(NSDate *)date;
@end

@interface UIView (PlinthPicker)
- (void)sizeToFit;
@end

@protocol UITextViewDelegate
@optional
- (BOOL)textViewShouldBeginEditing:(UITextView *)textView;
@end

@class UIPresentationController;

/* Both methods are optional. UIKit asks the first which style to adapt a presentation to in a
   compact environment, and the second for the controller to show in that style. */
@protocol UIAdaptivePresentationControllerDelegate
@optional
- (UIModalPresentationStyle)adaptivePresentationStyleForPresentationController:(UIPresentationController *)controller;
- (UIViewController *)presentationController:(UIPresentationController *)controller
  viewControllerForAdaptivePresentationStyle:(UIModalPresentationStyle)style;
@end

@protocol UIPopoverPresentationControllerDelegate <UIAdaptivePresentationControllerDelegate>
@end

@interface UIPresentationController : NSObject
@end

@interface UIPopoverPresentationController : UIPresentationController
@property (weak) id<UIPopoverPresentationControllerDelegate> delegate;
/* The popover points at sourceRect, which is given in sourceView's coordinate space, so the two
   are set together. */
@property (strong) UIView *sourceView;
@property CGRect sourceRect;
@end

enum { UIModalPresentationPopover = 7 };

@interface UIViewController (PlinthPicker)
@property (readonly) UIPopoverPresentationController *popoverPresentationController;
@property CGSize preferredContentSize;
- (BOOL)prefersStatusBarHidden;
@end

typedef NSInteger UIDatePickerMode;
enum { UIDatePickerModeTime = 0, UIDatePickerModeDate = 1, UIDatePickerModeDateAndTime = 2 };

@interface UIDatePicker : UIControl
@property UIDatePickerMode datePickerMode;
@property (strong) NSDate *date;
/* minimumDate and maximumDate bound the dates the picker offers, and nil leaves that end
   unbounded. */
@property (strong) NSDate *minimumDate;
@property (strong) NSDate *maximumDate;
@property (strong) NSTimeZone *timeZone;
@end

@class UIPickerView;

/* The picker asks for its number of components, then for the row count of each component; row
   titles come from the optional delegate method. */
@protocol UIPickerViewDataSource
- (NSInteger)numberOfComponentsInPickerView:(UIPickerView *)pickerView;
- (NSInteger)pickerView:(UIPickerView *)pickerView numberOfRowsInComponent:(NSInteger)component;
@end

@protocol UIPickerViewDelegate
@optional
- (NSString *)pickerView:(UIPickerView *)pickerView titleForRow:(NSInteger)row forComponent:(NSInteger)component;
@end

@interface UIPickerView : UIView
@property (weak) id<UIPickerViewDataSource> dataSource;
/* Both references are weak, so the picker keeps neither its data source nor its delegate alive;
   the owner has to. */
@property (weak) id<UIPickerViewDelegate> delegate;
- (void)selectRow:(NSInteger)row inComponent:(NSInteger)component animated:(BOOL)animated;
- (NSInteger)selectedRowInComponent:(NSInteger)component;
@end

typedef NSInteger UIBarButtonItemStyle;
enum { UIBarButtonItemStylePlain = 0, UIBarButtonItemStyleDone = 2 };

@interface UIBarButtonItem (PlinthPicker)
- (instancetype)initWithTitle:(NSString *)title style:(UIBarButtonItemStyle)style target:(id)target action:(SEL)action;
@end

#endif
