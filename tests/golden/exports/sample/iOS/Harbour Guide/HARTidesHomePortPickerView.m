#import "HARTidesHomePortPickerView.h"
#import "HARDataSheet.h"


@interface HARTidesHomePortPickerViewPickerViewController : UIViewController

@property (nonatomic) BOOL statusBarHidden;

@end

@implementation HARTidesHomePortPickerViewPickerViewController

- (BOOL)prefersStatusBarHidden
{
    return self.statusBarHidden;
}

@end


@interface HARTidesHomePortPickerView ()
@property (nonatomic) UIViewController *popoverViewController;
@property (nonatomic) BOOL usingAdaptivePresentationStyle;
@property (nonatomic) id pickerView;
@property (nonatomic) UIToolbar *toolbar;
@property (nonatomic) UIBarButtonItem *doneButton;
@end

@implementation HARTidesHomePortPickerView

- (id)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    if (self) {
        self.delegate = self;
        
        self.backgroundColor = [UIColor clearColor];
    }
    return self;
}

- (void)setCurrentValue:(id)currentValue
{
    NSInteger rowCount = [self pickerView:self.pickerView numberOfRowsInComponent:0];
    NSInteger selectedRow = 0;
    for (NSInteger row = 0; row < rowCount; row++) {
        NSString *value = [self pickerView:self.pickerView titleForRow:row forComponent:0];
        if ([value isEqualToString:currentValue]) {
            selectedRow = row;
            break;
        }
    }
    _currentValue = (rowCount > 0) ? [self pickerView:self.pickerView titleForRow:selectedRow forComponent:0] : nil;
    
    self.attributedText = [[NSAttributedString alloc] initWithString:_currentValue ?: @"" attributes:self.displayTextAttributes];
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
        NSInteger row = [self.pickerView selectedRowInComponent:0];
        self.currentValue = [self pickerView:self.pickerView titleForRow:row forComponent:0];
        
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
    
    HARTidesHomePortPickerViewPickerViewController *vc = [[HARTidesHomePortPickerViewPickerViewController alloc] init];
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
    
    UIPickerView *pickerView = [[UIPickerView alloc] init];
    pickerView.dataSource = (id)self;
    pickerView.delegate = (id)self;
    NSInteger rowCount = [self pickerView:pickerView numberOfRowsInComponent:0];
    NSInteger selectedRow = 0;
    for (NSInteger row = 0; row < rowCount; row++) {
        NSString *value = [self pickerView:pickerView titleForRow:row forComponent:0];
        if ([value isEqualToString:self.currentValue]) {
            selectedRow = row;
            break;
        }
    }
    if (rowCount > 0) {
        [pickerView selectRow:selectedRow inComponent:0 animated:NO];
    }
    [vc.view addSubview:pickerView];
    self.pickerView = pickerView;
    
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

#pragma mark --- UIPickerViewDataSource methods ---

- (NSInteger)numberOfComponentsInPickerView:(UIPickerView *)pickerView
{
    return 1;
}

- (NSInteger)pickerView:(UIPickerView *)pickerView numberOfRowsInComponent:(NSInteger)component
{
    return [[self.dataSheet rows] count];
}

#pragma mark --- UIPickerViewDelegate methods ---

- (NSString *)pickerView:(UIPickerView *)pickerView titleForRow:(NSInteger)row forComponent:(NSInteger)component
{
    NSDictionary *rowDesc = [[self.dataSheet rows] objectAtIndex:row];
    return [[rowDesc objectForKey:@"port"] objectForKey:@"value"];
}

- (void)setDataSheet:(id)dataSheet
{
    _dataSheet = dataSheet;
    
    if ([[dataSheet rows] count] > 0) {
        self.currentValue = [self pickerView:self.pickerView titleForRow:0 forComponent:0];
    } else {
        NSLog(@"** %s: no data for current value", __func__);
        self.currentValue = nil;
    }
}

@end
