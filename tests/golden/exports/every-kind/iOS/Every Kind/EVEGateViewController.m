/*
*/

#import "EVEGateViewController.h"
#import "EVEAppDelegate.h"

@interface EVEGateViewController ()
@property (nonatomic) EVEGateBackgroundShapeView *elemBackgroundShape;
@property (nonatomic) UITextField *elemPassword;
@property (nonatomic) EVEGateScrollView *scrollView;
@property (nonatomic) CGSize visibleKeyboardSize;
@property (nonatomic) CGPoint originalScrollContentOffset;
- (void)backgroundClicked:(id)sender;
@property (nonatomic) NSMutableSet *dataSheetUpdatedElems;
@end

@interface EVEGate_TappableBackgroundView : UIView
@property (nonatomic, weak) EVEGateViewController *viewController;
@end

@implementation EVEGate_TappableBackgroundView

- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event
{
    [self.viewController backgroundClicked:self];
}

@end

@implementation EVEGateViewController

- (id)initWithNibName:(NSString *)nibNameOrNil bundle:(NSBundle *)nibBundleOrNil
{
    self = [super initWithNibName:nibNameOrNil bundle:nibBundleOrNil];
    if (self) {
    }
    return self;
}

- (void)loadView
{
    CGSize screenSize = [UIScreen mainScreen].bounds.size;
    if ([[[UIDevice currentDevice] systemVersion] compare:@"8.0" options:NSNumericSearch] == NSOrderedAscending &&
        UIInterfaceOrientationIsLandscape([UIApplication sharedApplication].statusBarOrientation)) {
        screenSize = CGSizeMake(screenSize.height, screenSize.width);
    }
    UIView *rootView = [[UIView alloc] initWithFrame:CGRectMake(0, 0, screenSize.width, screenSize.height)];
    
    rootView.tintColor = [UIView appearanceWhenContainedIn:[EVEGateViewController class], nil].tintColor;

    rootView.clipsToBounds = YES;

    EVEGate_TappableBackgroundView *layoutContentView = [[EVEGate_TappableBackgroundView alloc] initWithFrame:CGRectMake(0, 0, rootView.bounds.size.width, 53.7)];

    layoutContentView.viewController = self;
    EVEGateBackgroundShapeView *elemBackgroundShape = [[EVEGateBackgroundShapeView alloc] initWithFrame:CGRectMake(0.0, 0.0, 375.0, 667.0)];
    self.elemBackgroundShape = elemBackgroundShape;

    elemBackgroundShape.userInteractionEnabled = NO;

    [rootView addSubview:self.elemBackgroundShape];
    
    UITextField *elemPassword = [[UITextField alloc] initWithFrame:CGRectMake(0, 0, 200, 40)];
    elemPassword.frame = CGRectMake(36.0, 56.0, 303.0, -2.3);
    self.elemPassword = elemPassword;

    elemPassword.keyboardAppearance = UIKeyboardAppearanceLight;
    elemPassword.attributedPlaceholder = [[NSAttributedString alloc] initWithString:@"Password" attributes:@{NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.425]}];
    elemPassword.borderStyle = UITextBorderStyleRoundedRect;
    elemPassword.contentVerticalAlignment = UIControlContentVerticalAlignmentCenter;
    elemPassword.font = [UIFont systemFontOfSize:16.1];
    elemPassword.textAlignment = NSTextAlignmentLeft;
    elemPassword.textColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850];
    elemPassword.tintColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850];
    elemPassword.autoresizingMask = UIViewAutoresizingFlexibleWidth;
    elemPassword.autocorrectionType = UITextAutocorrectionTypeNo;
    elemPassword.autocapitalizationType = UITextAutocapitalizationTypeNone;
    elemPassword.secureTextEntry = YES;
    elemPassword.returnKeyType = UIReturnKeyDone;
    [elemPassword addTarget:self action:@selector(hideKeyboard:) forControlEvents:UIControlEventEditingDidEndOnExit];

    [layoutContentView addSubview:self.elemPassword];
    
     EVEGateScrollView *scrollView = [[EVEGateScrollView alloc] initWithFrame:rootView.bounds];
     scrollView.autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
     scrollView.contentSize = layoutContentView.frame.size;
     if (@available(iOS 11.0, *)) {
         scrollView.contentInsetAdjustmentBehavior = UIScrollViewContentInsetAdjustmentNever;
     }
     [scrollView addSubview:layoutContentView];

     scrollView.elemPassword = self.elemPassword;
    [rootView insertSubview:scrollView atIndex:1];
    self.scrollView = scrollView;

    
    self.dataSheetUpdatedElems = [NSMutableSet set];
    
    self.automaticallyAdjustsScrollViewInsets = NO;
    
    self.view = rootView;
    [self viewDidLoad];
}

- (UIStatusBarStyle)preferredStatusBarStyle
{
    return UIStatusBarStyleDefault;
}

- (BOOL)prefersStatusBarHidden
{
    return NO;
}

- (BOOL)shouldAutorotate
{
    return YES;
}

#ifdef __IPHONE_9_0
- (UIInterfaceOrientationMask)supportedInterfaceOrientations
#else
- (NSUInteger)supportedInterfaceOrientations
#endif
{
    return UIInterfaceOrientationMaskPortrait;
}

- (UINavigationController *)parentNavigationController
{
    UINavigationController *nav = (id)self.parentViewController;
    if ([nav isKindOfClass:[UINavigationController class]]) {
        return nav;
    }
    return self.navigationController;
}


- (void)viewWillAppear:(BOOL)animated
{
    [self repositionElements];
    
    UINavigationController *nav = [self parentNavigationController];
    nav.navigationBarHidden = YES;
}

- (void)viewDidDisappear:(BOOL)animated
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    
    for (id view in [self.view subviews]) {
        if ([view respondsToSelector:@selector(setDelegate:)] && [view respondsToSelector:@selector(delegate)] && [view delegate] == (id)self)
            [view setDelegate:nil];
    }
}

- (void)viewDidAppear:(BOOL)animated
{
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(keyboardDidShow:) name:UIKeyboardDidShowNotification object:nil];
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(keyboardWillHide:) name:UIKeyboardWillHideNotification object:nil];
}

- (void)backgroundClicked:(id)sender
{
    [self.view endEditing:NO];
}

- (void)hideKeyboard:(id)sender
{
    [self.view endEditing:NO];
}

- (BOOL)textView:(UITextView *)textView shouldChangeTextInRange:(NSRange)range replacementText:(NSString *)text
{
    return YES;
}
- (void)keyboardDidShow:(NSNotification *)notif
{
    UIScrollView *scroll = nil;
    UIView *rootView = nil;
    scroll = (id)self.scrollView;
    rootView = [scroll.subviews objectAtIndex:0];
    CGSize keyboardSize = [[[notif userInfo] objectForKey:UIKeyboardFrameEndUserInfoKey] CGRectValue].size;
    self.visibleKeyboardSize = keyboardSize;
    if ( !scroll) {
        return;
    }
    self.originalScrollContentOffset = scroll.contentOffset;
    UIEdgeInsets insets = UIEdgeInsetsMake(0.0, 0.0, keyboardSize.height, 0.0);
    scroll.contentInset = insets;
    scroll.scrollIndicatorInsets = insets;

    // Bring the view being edited into sight.
    for (UIView *view in rootView.subviews) {
        if ([view isFirstResponder]) {
            [scroll scrollRectToVisible:view.frame animated:YES];
            break;
        }
    }
}

- (void)keyboardWillHide:(NSNotification *)notif
{
    UIScrollView *scroll = nil;
    UIView *rootView = nil;
    scroll = (id)self.scrollView;
    rootView = [scroll.subviews objectAtIndex:0];
    #pragma unused(rootView)
    self.visibleKeyboardSize = CGSizeZero;
    if ( !scroll) {
        return;
    }
    scroll.contentInset = UIEdgeInsetsZero;
    scroll.scrollIndicatorInsets = UIEdgeInsetsZero;
    [scroll setContentOffset:self.originalScrollContentOffset animated:YES];
}

- (void)didRotateFromInterfaceOrientation:(UIInterfaceOrientation)fromInterfaceOrientation
{
    [self repositionElements];
}

- (void)willRotateToInterfaceOrientation:(UIInterfaceOrientation)toInterfaceOrientation duration:(NSTimeInterval)duration
{
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, (int64_t)(duration*0.1 * NSEC_PER_SEC)), dispatch_get_main_queue(), ^{
        [self repositionElements];
    });
}

- (void)setOverrideElementLayoutDescriptors:(NSDictionary *)d
{
    _overrideElementLayoutDescriptors = d;
    [self repositionElements];
}

- (void)repositionElements
{
    if ( !self.isViewLoaded) {
        return;
    }
    
    const double yOff = self.layoutYOffset;
    const BOOL flowIsHoriz = NO;
    CGFloat flowPos = [UIApplication sharedApplication].statusBarFrame.size.height;  // start right below the status bar.
    // The layout format of this device: among the formats the layout descriptors are written for, the one
    // whose screen in points is nearest to the device's screen in its current orientation.
    NSInteger format = 18;
    {
        static const struct { NSInteger format; CGFloat width; CGFloat height; } kLayoutFormats[] = {
            {4, 320, 480}, {6, 320, 568}, {18, 375, 667}, {20, 414, 736}, {24, 375, 812}, {16, 768, 1024},
            {3, 480, 320}, {5, 568, 320}, {17, 667, 375}, {19, 736, 414}, {23, 812, 375}, {15, 1024, 768},
        };
        const CGSize screenSize = [UIScreen mainScreen].bounds.size;
        const BOOL landscape = UIInterfaceOrientationIsLandscape([UIApplication sharedApplication].statusBarOrientation);
        const CGFloat shortSide = MIN(screenSize.width, screenSize.height);
        const CGFloat longSide = MAX(screenSize.width, screenSize.height);
        const CGFloat width = landscape ? longSide : shortSide;
        const CGFloat height = landscape ? shortSide : longSide;
        CGFloat nearest = CGFLOAT_MAX;
        for (NSUInteger i = 0; i < sizeof(kLayoutFormats) / sizeof(kLayoutFormats[0]); i++) {
            if ((kLayoutFormats[i].width > kLayoutFormats[i].height) != landscape) {
                continue;
            }
            const CGFloat distance = fabs(kLayoutFormats[i].width - width) + fabs(kLayoutFormats[i].height - height);
            if (distance < nearest) {
                nearest = distance;
                format = kLayoutFormats[i].format;
            }
        }
    }
    id val = nil;
    #pragma unused(yOff, flowIsHoriz, flowPos, format, val)
    NSArray *layoutDescs_elemBackgroundShape = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 320.0, 480.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)], @{ @"bottomEdgeOffset": @(0.0+yOff) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 320.0, 568.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)], @{ @"bottomEdgeOffset": @(0.0+yOff) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 768.0, 1024.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)], @{ @"bottomEdgeOffset": @(0.0+yOff) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 375.0, 667.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)], @{ @"bottomEdgeOffset": @(0.0+yOff) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 414.0, 736.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)], @{ @"bottomEdgeOffset": @(0.0+yOff) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 375.0, 812.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -44.0)], @{ @"bottomEdgeOffset": @(0.0+yOff) } ],  // iphonex_portrait
    ];
    NSDictionary *override_elemBackgroundShape = [_overrideElementLayoutDescriptors objectForKey:@"background shape"];
    if ((val = [override_elemBackgroundShape objectForKey:@"layoutDescs"]))
       layoutDescs_elemBackgroundShape = val;
    [self applyLayout:layoutDescs_elemBackgroundShape toView:self.elemBackgroundShape format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemPassword = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(36.5, 56.5+yOff, 247.0, -2.29)], [NSValue valueWithCGPoint:CGPointMake(0.0, 36.5)], @{ @"inFlow": @(YES) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(36.0, 56.0+yOff, 248.0, -2.26)], [NSValue valueWithCGPoint:CGPointMake(0.0, 36.0)], @{ @"inFlow": @(YES) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(36.0, 56.0+yOff, 696.0, -2.25)], [NSValue valueWithCGPoint:CGPointMake(0.0, 36.0)], @{ @"inFlow": @(YES) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(36.0, 56.0+yOff, 303.0, -2.26)], [NSValue valueWithCGPoint:CGPointMake(0.0, 36.0)], @{ @"inFlow": @(YES) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(34.33, 54.33+yOff, 345.33, -2.15)], [NSValue valueWithCGPoint:CGPointMake(0.0, 34.33)], @{ @"inFlow": @(YES) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(34.0, 78.0+yOff, 307.0, -2.12)], [NSValue valueWithCGPoint:CGPointMake(0.0, 34.0)], @{ @"inFlow": @(YES) } ],  // iphonex_portrait
    ];
    NSDictionary *override_elemPassword = [_overrideElementLayoutDescriptors objectForKey:@"password"];
    if ((val = [override_elemPassword objectForKey:@"layoutDescs"]))
       layoutDescs_elemPassword = val;
    [self applyLayout:layoutDescs_elemPassword toView:self.elemPassword format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    

    // Resize scroll view to match container + flow content size
    if (self.scrollView.subviews.count > 0) {
        UIView *layoutContentView = self.scrollView.subviews[0];
        CGRect frame = layoutContentView.frame;
        if (flowIsHoriz) {
            frame.size = CGSizeMake(flowPos, self.scrollView.bounds.size.height);
        } else {
            frame.size = CGSizeMake(self.scrollView.bounds.size.width, flowPos);
        }
        layoutContentView.frame = frame;
        self.scrollView.contentSize = layoutContentView.frame.size;
    }
}

- (void)applyLayout:(NSArray *)layoutDescs toView:(UIView *)view format:(NSInteger)format associatedData:(NSArray *)associatedData flowIsHorizontal:(BOOL)flowIsHorizontal flowPosPtr:(CGFloat *)flowPosPtr
{
    // The entry of the format, else the entry of the highest format the descriptor has.
    NSArray *entry = nil;
    NSArray *fallback = nil;
    NSInteger highestFormat = 0;
    for (NSArray *candidate in layoutDescs) {
        const NSInteger candidateFormat = [[candidate objectAtIndex:0] integerValue];
        if (candidateFormat == format) {
            entry = candidate;
            break;
        }
        if ( !fallback || candidateFormat > highestFormat) {
            fallback = candidate;
            highestFormat = candidateFormat;
        }
    }
    if ( !entry) {
        entry = fallback;
    }
    if ( !entry || !view) {
        return;
    }
    CGRect frame = [[entry objectAtIndex:1] CGRectValue];
    const CGPoint flowOffset = [[entry objectAtIndex:2] CGPointValue];
    NSDictionary *props = entry.count > 3 ? [entry objectAtIndex:3] : nil;
    
    const BOOL attachedToTop = !isnan(frame.origin.y);
    const BOOL attachedToBottom = [props objectForKey:@"bottomEdgeOffset"] != nil;
    CGFloat bottomEdgeOffset = [[props objectForKey:@"bottomEdgeOffset"] doubleValue];
    
    if (attachedToTop && attachedToBottom) {
        // Determine height dynamically if the view is aligned from top and bottom.
        frame.size.height = self.view.frame.size.height - bottomEdgeOffset - frame.origin.y;
    }
    if ( !attachedToTop && attachedToBottom) {
        // Aligned from bottom, calculate y-coordinate using the bottom offset.
        frame.origin.y = self.view.frame.size.height - bottomEdgeOffset - frame.size.height;
    }

    const BOOL inFlow = [[props objectForKey:@"inFlow"] boolValue];
    const BOOL floats = [[props objectForKey:@"floats"] boolValue];
    if (inFlow) {
        if (flowIsHorizontal) {
            frame.origin.x = *flowPosPtr + flowOffset.x;
        } else {
            frame.origin.y = *flowPosPtr + flowOffset.y;
        }
    } else if (isnan(frame.origin.y)) {
        // Neither top nor bottom attached: centred vertically.
        frame.origin.y = round((self.view.frame.size.height - frame.size.height) * 0.5);
    }
    if ([[props objectForKey:@"fitHeightToContent"] boolValue]) {
        frame.size.height = [view sizeThatFits:CGSizeMake(frame.size.width, CGFLOAT_MAX)].height;
    }
    view.frame = frame;

    if (inFlow && !floats) {
        *flowPosPtr = flowIsHorizontal ? CGRectGetMaxX(frame) : CGRectGetMaxY(frame);
    }

    for (NSArray *dataEntry in associatedData) {
        if ([[dataEntry objectAtIndex:0] integerValue] == format) {
            if ([view respondsToSelector:@selector(setLayoutAssociatedData:)]) {
                [view setValue:[dataEntry objectAtIndex:1] forKey:@"layoutAssociatedData"];
            }
            break;
        }
    }
}

@end
