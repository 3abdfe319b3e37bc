#import "HARTidesTideDayPickerView.h"


@interface HARTidesTideDayPickerViewPickerViewController : UIViewController

@property (nonatomic) BOOL statusBarHidden;

@end

@implementation HARTidesTideDayPickerViewPickerViewController

- (BOOL)prefersStatusBarHidden
{
    return self.statusBarHidden;
}

@end


@interface HARTidesTideDayPickerView ()
@property (nonatomic) UIViewController *popoverViewController;
@property (nonatomic) BOOL usingAdaptivePresentationStyle;
@property (nonatomic) id pickerView;
@property (nonatomic) UIToolbar *toolbar;
@property (nonatomic) UIBarButtonItem *doneButton;
@property (nonatomic) NSDateFormatter *storageFormatter;
@property (nonatomic) NSDateFormatter *displayFormatter;
@end

@implementation HARTidesTideDayPickerView

- (id)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    if (self) {
        self.delegate = self;
        
        self.backgroundColor = [UIColor clearColor];
        
        self.storageFormatter = [[NSDateFormatter alloc] init];
        [self.storageFormatter setLocale:[NSLocale localeWithLocaleIdentifier:@"en_US_POSIX"]];
        [self.storageFormatter setTimeZone:[NSTimeZone timeZoneForSecondsFromGMT:0]];
        [self.storageFormatter setDateFormat:@"yyyy-MM-dd'T'HH:mm:ss.000'Z'"];
        
        self.displayFormatter = [[NSDateFormatter alloc] init];
        [self.displayFormatter setTimeZone:[NSTimeZone timeZoneForSecondsFromGMT:0]];
        [self.displayFormatter setDateStyle:NSDateFormatterMediumStyle];
        [self.displayFormatter setTimeStyle:NSDateFormatterNoStyle];
        
        self.currentValue = nil;
    }
    return self;
}

- (void)setCurrentValue:(id)currentValue
{
    NSDate *date = [self.storageFormatter dateFromString:currentValue];
    if ( !date) {
        date = [NSDate date];  // fallback to current date.
    }
    NSDate *minDate = self.minimumDateStr ? [self.storageFormatter dateFromString:self.minimumDateStr] : nil;
    NSDate *maxDate = self.maximumDateStr ? [self.storageFormatter dateFromString:self.maximumDateStr] : nil;
    if (minDate && [date compare:minDate] == NSOrderedAscending) date = minDate;
    if (maxDate && [date compare:maxDate] == NSOrderedDescending) date = maxDate;
    
    _currentValue = [self.storageFormatter stringFromDate:date];
    
    self.attributedText = [[NSAttributedString alloc] initWithString:[self.displayFormatter stringFromDate:date] attributes:self.displayTextAttributes];
}

- (void)setDisplayTextAttributes:(NSDictionary *)displayTextAttributes
{
    _displayTextAttributes = displayTextAttributes;
    
    self.attributedText = [[NSAttributedString alloc] initWithString:self.text attributes:self.displayTextAttributes];
}

- (void)setFrame:(CGRect)frame
{
    [super setFrame:frame];
    
    if (self.popoverViewController) {
        CGSize size = self.popoverViewController.preferredContentSize;
        [self.toolbar sizeToFit];
        CGRect toolbarFrame = self.toolbar.frame;
        toolbarFrame.size.width = size.width;
        toolbarFrame.origin.y = size.height - toolbarFrame.size.height;  // align bottom
        self.toolbar.frame = toolbarFrame;
        
        [self.pickerView setFrame:CGRectMake(0, 0, size.width, size.height - toolbarFrame.size.height)];
    }
}

- (void)dismissPicker:(id)sender
{
    if (sender == self.doneButton) {
        self.currentValue = [self.storageFormatter stringFromDate:[self.pickerView date]];
        
        if (self.onValueChangedCallback) {
            self.onValueChangedCallback(self.currentValue);
        }
    }
    
    [self.popoverViewController dismissViewControllerAnimated:YES completion:nil];
    
    self.popoverViewController = nil;
}

#pragma mark --- UITextViewDelegate methods ---

- (BOOL)textViewShouldBeginEditing:(UITextView *)textView
{
    if (self.popoverViewController) {
        return NO;
    }
    
    HARTidesTideDayPickerViewPickerViewController *vc = [[HARTidesTideDayPickerViewPickerViewController alloc] init];
    self.popoverViewController = vc;
    
    UIViewController *presentingViewController = self.viewController;
    if ([self.viewController respondsToSelector:@selector(containerViewController)]) {
        UIViewController *container = [(id)self.viewController containerViewController];
        if (container) {
            presentingViewController = container;
        }
    }
    vc.statusBarHidden = [presentingViewController prefersStatusBarHidden];
    vc.view.backgroundColor = [UIColor whiteColor];
    
    BOOL supportsPopover = [vc respondsToSelector:@selector(popoverPresentationController)];
    if (supportsPopover) {  // for iOS 8 and above
        vc.modalPresentationStyle = UIModalPresentationPopover;
        vc.popoverPresentationController.sourceView = self;
        vc.popoverPresentationController.sourceRect = self.bounds;
        vc.popoverPresentationController.delegate = self;
    }
    
    UIDatePicker *datePicker = [[UIDatePicker alloc] init];
    datePicker.datePickerMode = UIDatePickerModeDate;
    datePicker.timeZone = [NSTimeZone timeZoneForSecondsFromGMT:0];
    NSDate *currentDate = self.currentValue ? [self.storageFormatter dateFromString:self.currentValue] : nil;
    if (currentDate) {
        datePicker.date = currentDate;
    }
    if (self.minimumDateStr) {
        datePicker.minimumDate = [self.storageFormatter dateFromString:self.minimumDateStr];
    }
    if (self.maximumDateStr) {
        datePicker.maximumDate = [self.storageFormatter dateFromString:self.maximumDateStr];
    }
    [vc.view addSubview:datePicker];
    self.pickerView = datePicker;
    
    self.toolbar = [[UIToolbar alloc] init];
    [vc.view addSubview:self.toolbar];
    
    UIBarButtonItem *space = [[UIBarButtonItem alloc] initWithBarButtonSystemItem:UIBarButtonSystemItemFlexibleSpace target:nil action:nil];
    self.doneButton = [[UIBarButtonItem alloc] initWithTitle:@"OK" style:UIBarButtonItemStyleDone target:self action:@selector(dismissPicker:)];
    UIBarButtonItem *cancelButton = [[UIBarButtonItem alloc] initWithTitle:@"Cancel" style:UIBarButtonItemStyleDone target:self action:@selector(dismissPicker:)];
    [self.toolbar setItems:@[cancelButton, space, self.doneButton]];
    
    [presentingViewController presentViewController:vc animated:YES completion:nil];
    
    if (supportsPopover) {
        const CGSize defaultPopoverSize = CGSizeMake(320, 480);
        vc.preferredContentSize = self.usingAdaptivePresentationStyle ? presentingViewController.view.bounds.size : defaultPopoverSize;
    } else {
        vc.preferredContentSize = presentingViewController.view.bounds.size;
    }
    self.frame = self.frame;
    
    return NO;  // dont allow regular behavior.
}

- (UIViewController *)containerViewController
{
    return nil;
}

#pragma mark --- UIAdaptivePresentationControllerDelegate methods ---

- (UIModalPresentationStyle)adaptivePresentationStyleForPresentationController:(UIPresentationController *)controller
{
    return UIModalPresentationFullScreen;
}

- (UIViewController *)presentationController:(UIPresentationController *)controller viewControllerForAdaptivePresentationStyle:(UIModalPresentationStyle)style
{
    self.usingAdaptivePresentationStyle = YES;
    return nil;
}

- (void)setMinimumDateStr:(NSString *)minimumDateStr
{
    _minimumDateStr = minimumDateStr;
    self.currentValue = self.currentValue;  // validate current value
}

- (void)setMaximumDateStr:(NSString *)maximumDateStr
{
    _maximumDateStr = maximumDateStr;
    self.currentValue = self.currentValue;  // validate current value
}

@end
