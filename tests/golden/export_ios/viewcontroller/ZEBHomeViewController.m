/*
  Copyright 2026 Zebra Works.
  All rights reserved.
*/

#import "ZEBHomeViewController.h"
#import "AppDelegate.h"
#import "ZEBMenuDrawerViewController.h"
#import "ZEBTappableView.h"

@interface ZEBHomeViewController ()
@property (nonatomic) UILabel *elemTitle;
@property (nonatomic) ZEBHomePhotoView *elemPhoto;
@property (nonatomic) UIControl *elemBuyButton;
@property (nonatomic) ZEBCardViewController *vc_elemBlock;
@property (nonatomic) UIView *elemBlock;
@property (nonatomic) UITextField *elemName;
@property (nonatomic) UITextView *elemNotes;
@property (nonatomic) CLLocationManager *locationManager;
@property (nonatomic) UIView *elemMap;
@property (nonatomic) UIView *elemMap2;
@property (nonatomic) ZEBHomeScrollView *scrollView;
@property (nonatomic) CGSize visibleKeyboardSize;
@property (nonatomic) CGPoint originalScrollContentOffset;
- (void)backgroundClicked:(id)sender;
@property (nonatomic) NSMutableSet *dataSheetUpdatedElems;
@property (nonatomic) BOOL helperReady;
@end

@interface ZEBHome_TappableBackgroundView : UIView
@property (nonatomic, weak) ZEBHomeViewController *viewController;
@end

@implementation ZEBHome_TappableBackgroundView

- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event
{
    [self.viewController backgroundClicked:self];
}

@end

@implementation ZEBHomeViewController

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
    
    rootView.tintColor = [UIView appearanceWhenContainedIn:[ZEBHomeViewController class], nil].tintColor;

    rootView.clipsToBounds = YES;

    ZEBHome_TappableBackgroundView *layoutContentView = [[ZEBHome_TappableBackgroundView alloc] initWithFrame:CGRectMake(0, 0, rootView.bounds.size.width, 450.0)];

    layoutContentView.viewController = self;
    UILabel *elemTitle = [[UILabel alloc] initWithFrame:CGRectMake(10.0, 20.0, 100.0, 50.0)];
    self.elemTitle = elemTitle;

    elemTitle.text = @"Welcome";
    [layoutContentView addSubview:self.elemTitle];
    
    ZEBHomePhotoView *elemPhoto = [ZEBHomePhotoView photoView];
    elemPhoto.frame = CGRectMake(10.0, 20.0, 100.0, 50.0);
    self.elemPhoto = elemPhoto;


    [layoutContentView addSubview:self.elemPhoto];
    
    UIControl *elemBuyButton = [[UIControl alloc] initWithFrame:CGRectMake(10.0, 20.0, 100.0, 50.0)];
    self.elemBuyButton = elemBuyButton;


    [rootView addSubview:self.elemBuyButton];
    
    self.vc_elemBlock = [[ZEBCardViewController alloc] initWithNibName:nil bundle:nil];
    self.elemBlock = self.vc_elemBlock.view;
    self.elemBlock.frame = CGRectMake(0, 0, 160, 60);
    [rootView addSubview:self.elemBlock];
    
    UITextField *elemName = [[UITextField alloc] initWithFrame:CGRectMake(10.0, 20.0, 100.0, 50.0)];
    self.elemName = elemName;


    [rootView addSubview:self.elemName];
    
    UITextView *elemNotes = [[UITextView alloc] initWithFrame:CGRectMake(10.0, 20.0, 100.0, 50.0)];
    self.elemNotes = elemNotes;


    self.elemNotes.hidden = YES;
    [rootView addSubview:self.elemNotes];
    
    self.locationManager = [[CLLocationManager alloc] init];
    self.locationManager.delegate = (id)self;
    UIView *elemMap = [[UIView alloc] initWithFrame:CGRectMake(10.0, 20.0, 100.0, 50.0)];
    self.elemMap = elemMap;


    [rootView addSubview:self.elemMap];
    
    UIView *elemMap2 = [[UIView alloc] initWithFrame:CGRectMake(10.0, 20.0, 100.0, 50.0)];
    self.elemMap2 = elemMap2;


    [rootView addSubview:self.elemMap2];
    
     ZEBHomeScrollView *scrollView = [[ZEBHomeScrollView alloc] initWithFrame:rootView.bounds];
     scrollView.autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
     scrollView.contentSize = layoutContentView.frame.size;
     if (@available(iOS 11.0, *)) {
         scrollView.contentInsetAdjustmentBehavior = UIScrollViewContentInsetAdjustmentNever;
     }
     [scrollView addSubview:layoutContentView];

     scrollView.elemTitle = self.elemTitle;
     scrollView.elemPhoto = self.elemPhoto;
    [rootView insertSubview:scrollView atIndex:0];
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
    
    self.elemMap.alpha = 1.0;
    self.elemMap2.alpha = 1.0;
    self.scrollView.delegate = (id)self;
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

    [self.elemNotes becomeFirstResponder];
}

- (void)scrollView:(UIScrollView *)scrollView contentBoundsDidChangeFrom:(CGRect)oldBounds to:(CGRect)newBounds
{
    CGFloat scrollMaxPos = 450.0 - self.view.frame.size.height;

    CGFloat revealPointPos = 300.0;

    if (newBounds.origin.y > revealPointPos && revealPointPos < scrollMaxPos) {
        self.elemTitle.alpha = 1.0;
    }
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

- (void)locationManager:(CLLocationManager *)manager didChangeAuthorizationStatus:(CLAuthorizationStatus)status
{
    if (status >= kCLAuthorizationStatusAuthorized) {
        [self.locationManager startUpdatingLocation];
        self.elemMap.hidden = NO;
    }
}

- (void)buyTapped:(id)sender
{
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
    NSArray *layoutDescs_elemTitle = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, 40.0+yOff, 300.0, 45.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0+yOff, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0+yOff, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, 40.0+yOff, 355.0, 48.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(10.0, 40.0+yOff, 394.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(6.67, 13.33+yOff, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphonex_portrait
    ];
    [self applyLayout:layoutDescs_elemTitle toView:self.elemTitle format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemPhoto = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0+yOff, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0+yOff, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0+yOff, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0+yOff, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(6.67, 13.33+yOff, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(6.67, 13.33+yOff, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"inFlow": @(YES) } ],  // iphonex_portrait
    ];
    [self applyLayout:layoutDescs_elemPhoto toView:self.elemPhoto format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemBuyButton = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, NAN, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"bottomEdgeOffset": @(410.0+yOff) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, NAN, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"bottomEdgeOffset": @(498.0+yOff) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, NAN, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"bottomEdgeOffset": @(954.0+yOff) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, NAN, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"bottomEdgeOffset": @(597.0+yOff) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(6.67, NAN, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"bottomEdgeOffset": @(689.33+yOff) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(6.67, NAN, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], @{ @"bottomEdgeOffset": @(765.33+yOff) } ],  // iphonex_portrait
    ];
    [self applyLayout:layoutDescs_elemBuyButton toView:self.elemBuyButton format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    // update layout for nested block 'Card'
    {
        NSMutableDictionary *overrides = [NSMutableDictionary dictionary];
        
        [overrides setObject:@{ @"layoutDescs":     @[
            @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphoneclassic_portrait
            @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone5_portrait
            @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // ipad_portrait
            @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6_portrait
            @[@20, [NSValue valueWithCGRect:CGRectMake(6.67, 13.33, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6plus_portrait
            @[@24, [NSValue valueWithCGRect:CGRectMake(6.67, 13.33, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphonex_portrait
            ],
            @"associatedData": @[
                  @[@4, @{
                    @"tint": @"blue",
              }],
            ]
        } forKey:@"Caption \"quoted\""];
        
        [overrides setObject:@{ @"layoutDescs":     @[
            @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphoneclassic_portrait
            @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone5_portrait
            @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // ipad_portrait
            @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6_portrait
            @[@20, [NSValue valueWithCGRect:CGRectMake(6.67, 13.33, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6plus_portrait
            @[@24, [NSValue valueWithCGRect:CGRectMake(6.67, 13.33, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphonex_portrait
            ],
        } forKey:@"Badge holder"];
        
        {
            const NSMutableDictionary *containerOverrides = overrides;
            
            NSMutableDictionary *overrides = [NSMutableDictionary dictionary];
            
            [overrides setObject:@{ @"layoutDescs":     @[
                @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphoneclassic_portrait
                @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone5_portrait
                @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // ipad_portrait
                @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, 20.0, 100.0, 50.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6_portrait
                @[@20, [NSValue valueWithCGRect:CGRectMake(6.67, 13.33, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6plus_portrait
                @[@24, [NSValue valueWithCGRect:CGRectMake(6.67, 13.33, 66.67, 33.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphonex_portrait
                ],
            } forKey:@"Dot"];
            
            [containerOverrides setObject:overrides forKey:@"Badge holder_contentOverrides"];
        }
        
        [self.vc_elemBlock setMaxDisplayHeight:50.0];
        [self.vc_elemBlock setOverrideElementLayoutDescriptors:[_overrideElementLayoutDescriptors objectForKey:@"Block_contentOverrides"] ?: overrides];
    }
    
    id drawer;
    drawer = [ZEBMenuDrawerViewController sharedViewController];
    if ([[drawer view] superview] && [[drawer view] isDescendantOfView:self.view.superview]) {
        [drawer repositionElements];
    }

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
