/*
*/

#import "HARTidesViewController.h"
#import "HARAppDelegate.h"
#import "HARAboutViewController.h"

@interface HARTidesViewController ()
@property (nonatomic) HARTidesBackgroundShapeView *elemBackgroundShape;
@property (nonatomic) HARTidesHeaderGraphicView *elemHeaderGraphic;
@property (nonatomic) HARTidesHarbourLightView *elemHarbourLight;
@property (nonatomic) UILabel *elemCaption;
@property (nonatomic) NSMutableDictionary *elemCaptionTextAttrs;
@property (nonatomic) UIButton *elemAboutButton;
@property (nonatomic) NSMutableDictionary *elemAboutButtonTextAttrs;
@property (nonatomic) UIButton *elemBackButton;
@property (nonatomic) NSMutableDictionary *elemBackButtonTextAttrs;
@property (nonatomic) HARTidesTideDayPickerView *elemTideDayPicker;
@property (nonatomic) HARTidesHomePortPickerView *elemHomePortPicker;
@property (nonatomic) CGSize visibleKeyboardSize;
@property (nonatomic) CGPoint originalScrollContentOffset;
- (void)backgroundClicked:(id)sender;
@property (nonatomic) NSMutableSet *dataSheetUpdatedElems;
@end

@interface HARTides_TappableBackgroundView : UIView
@property (nonatomic, weak) HARTidesViewController *viewController;
@end

@implementation HARTides_TappableBackgroundView

- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event
{
    [self.viewController backgroundClicked:self];
}

@end

@implementation HARTidesViewController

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
    HARTides_TappableBackgroundView *rootView = [[HARTides_TappableBackgroundView alloc] initWithFrame:CGRectMake(0, 0, screenSize.width, screenSize.height)];
    
    rootView.viewController = self;
    rootView.tintColor = [UIView appearanceWhenContainedIn:[HARTidesViewController class], nil].tintColor;

    rootView.clipsToBounds = YES;

    HARTidesBackgroundShapeView *elemBackgroundShape = [[HARTidesBackgroundShapeView alloc] initWithFrame:CGRectMake(0.0, 0.0, 375.0, 667.0)];
    self.elemBackgroundShape = elemBackgroundShape;

    elemBackgroundShape.userInteractionEnabled = NO;

    [rootView addSubview:self.elemBackgroundShape];
    
    HARTidesHeaderGraphicView *elemHeaderGraphic = [[HARTidesHeaderGraphicView alloc] initWithFrame:CGRectMake(0.0, 0.0, 375.0, 80.0)];
    self.elemHeaderGraphic = elemHeaderGraphic;

    elemHeaderGraphic.userInteractionEnabled = NO;

    [rootView addSubview:self.elemHeaderGraphic];
    
    HARTidesHarbourLightView *elemHarbourLight = [[HARTidesHarbourLightView alloc] initWithFrame:CGRectMake(20.0, 100.0, 64.0, 64.0)];
    self.elemHarbourLight = elemHarbourLight;

    elemHarbourLight.userInteractionEnabled = NO;

    [rootView addSubview:self.elemHarbourLight];
    
    UILabel *elemCaption = [[UILabel alloc] initWithFrame:CGRectMake(100.0, 110.0, 200.0, 39.0)];
    self.elemCaption = elemCaption;

    elemCaption.lineBreakMode = NSLineBreakByWordWrapping;
    elemCaption.numberOfLines = 0;
        NSMutableParagraphStyle *pstyle_elemCaption = [[NSMutableParagraphStyle alloc] init];
        pstyle_elemCaption.minimumLineHeight = 17.507724609;
        pstyle_elemCaption.maximumLineHeight = 17.507724609;
        pstyle_elemCaption.alignment = NSTextAlignmentLeft;
        NSMutableDictionary *elemCaptionTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
            NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850],
            NSFontAttributeName: [UIFont systemFontOfSize:16.1],
            NSKernAttributeName: @0,
            NSParagraphStyleAttributeName: pstyle_elemCaption
        }];
    self.elemCaptionTextAttrs = elemCaptionTextAttrs;
    elemCaption.attributedText = [[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_tides_caption_940694", @"") attributes:elemCaptionTextAttrs];

    [rootView addSubview:self.elemCaption];
    
    UIButton *elemAboutButton = [UIButton buttonWithType:UIButtonTypeSystem];
    elemAboutButton.frame = CGRectMake(20.0, 200.0, 140.0, 36.0);
    self.elemAboutButton = elemAboutButton;

    NSMutableParagraphStyle *pstyle_elemAboutButton = [[NSMutableParagraphStyle alloc] init];
    pstyle_elemAboutButton.lineSpacing = 0.0;
    pstyle_elemAboutButton.alignment = NSTextAlignmentLeft;
    NSMutableDictionary *elemAboutButtonTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
        NSParagraphStyleAttributeName: pstyle_elemAboutButton,
    }];
    self.elemAboutButtonTextAttrs = elemAboutButtonTextAttrs;
    [elemAboutButton setAttributedTitle:[[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_tides_aboutbutton_154454", @"") attributes:elemAboutButtonTextAttrs] forState:UIControlStateNormal];
    elemAboutButton.titleLabel.font = [UIFont systemFontOfSize:18.0];
    elemAboutButton.titleLabel.numberOfLines = 0;
    elemAboutButton.titleLabel.lineBreakMode = NSLineBreakByWordWrapping;
    elemAboutButton.contentHorizontalAlignment = UIControlContentHorizontalAlignmentLeft;
    [elemAboutButton addTarget:self action:@selector(aboutButtonTapAction:) forControlEvents:UIControlEventTouchUpInside];

    [rootView addSubview:self.elemAboutButton];
    
    UIButton *elemBackButton = [UIButton buttonWithType:UIButtonTypeSystem];
    elemBackButton.frame = CGRectMake(20.0, 250.0, 140.0, 36.0);
    self.elemBackButton = elemBackButton;

    NSMutableParagraphStyle *pstyle_elemBackButton = [[NSMutableParagraphStyle alloc] init];
    pstyle_elemBackButton.lineSpacing = 0.0;
    pstyle_elemBackButton.alignment = NSTextAlignmentLeft;
    NSMutableDictionary *elemBackButtonTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
        NSParagraphStyleAttributeName: pstyle_elemBackButton,
    }];
    self.elemBackButtonTextAttrs = elemBackButtonTextAttrs;
    [elemBackButton setAttributedTitle:[[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_tides_backbutton_613599", @"") attributes:elemBackButtonTextAttrs] forState:UIControlStateNormal];
    elemBackButton.titleLabel.font = [UIFont systemFontOfSize:18.0];
    elemBackButton.titleLabel.numberOfLines = 0;
    elemBackButton.titleLabel.lineBreakMode = NSLineBreakByWordWrapping;
    elemBackButton.contentHorizontalAlignment = UIControlContentHorizontalAlignmentLeft;
    [elemBackButton addTarget:self action:@selector(backButtonTapAction:) forControlEvents:UIControlEventTouchUpInside];

    [rootView addSubview:self.elemBackButton];
    
    HARTidesTideDayPickerView *elemTideDayPicker = [[HARTidesTideDayPickerView alloc] initWithFrame:CGRectMake(20.0, 300.0, 200.0, 33.0)];
    self.elemTideDayPicker = elemTideDayPicker;

    {
            NSMutableParagraphStyle *pstyle_display = [[NSMutableParagraphStyle alloc] init];
            pstyle_display.minimumLineHeight = 17.507724609;
            pstyle_display.maximumLineHeight = 17.507724609;
            pstyle_display.alignment = NSTextAlignmentLeft;
            NSMutableDictionary *displayTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
                NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850],
                NSFontAttributeName: [UIFont systemFontOfSize:16.1],
                NSKernAttributeName: @0,
                NSParagraphStyleAttributeName: pstyle_display
            }];
        elemTideDayPicker.displayTextAttributes = displayTextAttrs;
    }
    elemTideDayPicker.viewController = self;
    elemTideDayPicker.scrollEnabled = NO;
    [elemTideDayPicker setOnValueChangedCallback:^(NSString *value) {
        ((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_tideday = value;
    }];

    [rootView addSubview:self.elemTideDayPicker];
    
    HARTidesHomePortPickerView *elemHomePortPicker = [[HARTidesHomePortPickerView alloc] initWithFrame:CGRectMake(20.0, 345.0, 200.0, 33.0)];
    self.elemHomePortPicker = elemHomePortPicker;

    {
            NSMutableParagraphStyle *pstyle_display = [[NSMutableParagraphStyle alloc] init];
            pstyle_display.minimumLineHeight = 17.507724609;
            pstyle_display.maximumLineHeight = 17.507724609;
            pstyle_display.alignment = NSTextAlignmentLeft;
            NSMutableDictionary *displayTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
                NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850],
                NSFontAttributeName: [UIFont systemFontOfSize:16.1],
                NSKernAttributeName: @0,
                NSParagraphStyleAttributeName: pstyle_display
            }];
        elemHomePortPicker.displayTextAttributes = displayTextAttrs;
    }
    elemHomePortPicker.viewController = self;
    elemHomePortPicker.scrollEnabled = NO;
    elemHomePortPicker.dataSheet = [(id)[[UIApplication sharedApplication] delegate] dataSheetPorts];
    [elemHomePortPicker setOnValueChangedCallback:^(NSString *value) {
        ((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_homeport = value;
    }];

    [rootView addSubview:self.elemHomePortPicker];
    
    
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

- (void)_updateLocalizedValues
{
    if ( ![self.dataSheetUpdatedElems containsObject:self.elemCaption]) {
        self.elemCaption.attributedText = [[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_tides_caption_940694", @"") attributes:self.elemCaptionTextAttrs];
    }
    if ( ![self.dataSheetUpdatedElems containsObject:self.elemAboutButton]) {
        [self.elemAboutButton setAttributedTitle:[[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_tides_aboutbutton_154454", @"") attributes:self.elemAboutButtonTextAttrs] forState:UIControlStateNormal];
    }
    if ( ![self.dataSheetUpdatedElems containsObject:self.elemBackButton]) {
        [self.elemBackButton setAttributedTitle:[[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_tides_backbutton_613599", @"") attributes:self.elemBackButtonTextAttrs] forState:UIControlStateNormal];
    }
    
    [self repositionElements];
}

- (void)dataSheetModified_localization:(NSNotification *)notif
{
    [self _updateLocalizedValues];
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
    
    
    [[NSNotificationCenter defaultCenter] addObserver:self
        selector:@selector(dataSheetModified_localization:)
        name:@"DataSheetModified"
        object:[(id)[[UIApplication sharedApplication] delegate] dataSheetLocalizationSheet]];
    [self _updateLocalizedValues];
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
    #pragma unused(rootView)
    self.visibleKeyboardSize = CGSizeZero;
    if ( !scroll) {
        return;
    }
    scroll.contentInset = UIEdgeInsetsZero;
    scroll.scrollIndicatorInsets = UIEdgeInsetsZero;
    [scroll setContentOffset:self.originalScrollContentOffset animated:YES];
}

- (void)aboutButtonTapAction:(id)sender
{
    Class cls = [HARAboutViewController class];
    UINavigationController *nav = self.navigationController;
    HARAboutViewController *viewCtrl = nil;
    for (UIViewController *existing in nav.viewControllers) {
        if ([existing isKindOfClass:cls]) {
            viewCtrl = (HARAboutViewController *)existing;
            break;
        }
    }
    if (viewCtrl) {
        [nav popToViewController:viewCtrl animated:YES];
    } else {
        viewCtrl = (HARAboutViewController *)[[cls alloc] init];
        viewCtrl.modalTransitionStyle = UIModalTransitionStyleCoverVertical;
        viewCtrl.navigationItem.hidesBackButton = YES;
        if (YES && nav) {
            [nav pushViewController:viewCtrl animated:YES];
        } else {
            [self presentViewController:viewCtrl animated:YES completion:NULL];
        }
    }

}


- (void)backButtonTapAction:(id)sender
{
    UINavigationController *nav = [self parentNavigationController];
    if (nav) {
        if ( ![nav popViewControllerAnimated:YES]) {  // nothing to pop in the parent nav?
            while ((nav = (id)nav.parentViewController) && ![nav isKindOfClass:[UINavigationController class]]) {}
            [nav popViewControllerAnimated:YES];
        }
    } else {
        [self dismissViewControllerAnimated:YES completion:NULL];
    }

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
    
    NSArray *layoutDescs_elemHeaderGraphic = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 320.0, 81.07)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 320.0, 80.10)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 768.0, 79.6)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 375.0, 80.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 414.0, 75.91)], [NSValue valueWithCGPoint:CGPointMake(0.0, -20.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0+yOff, 375.0, 75.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -44.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemHeaderGraphic = [_overrideElementLayoutDescriptors objectForKey:@"header graphic"];
    if ((val = [override_elemHeaderGraphic objectForKey:@"layoutDescs"]))
       layoutDescs_elemHeaderGraphic = val;
    [self applyLayout:layoutDescs_elemHeaderGraphic toView:self.elemHeaderGraphic format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemHarbourLight = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 101.5+yOff, 65.0, 65.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 81.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 100.0+yOff, 64.5, 64.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 80.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 99.5+yOff, 64.0, 64.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 79.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 100.0+yOff, 64.0, 64.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 80.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 95.0+yOff, 61.0, 61.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 75.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 93.67+yOff, 60.33, 60.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 49.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemHarbourLight = [_overrideElementLayoutDescriptors objectForKey:@"harbour light"];
    if ((val = [override_elemHarbourLight objectForKey:@"layoutDescs"]))
       layoutDescs_elemHarbourLight = val;
    NSArray *layoutAssocData_elemHarbourLight = @[
      @[@4, @{
        @"contentTransformMatricesString": @"[1.015625000, 0.0, 0.0, 1.015625000, 0.0, 0.0]; [1.015625000, 0.0, 0.0, 1.015625000, 0.0, 0.0]",
      }],
      @[@6, @{
        @"contentTransformMatricesString": @"[1.007812500, 0.0, 0.0, 1.007812500, 0.0, 0.0]; [1.007812500, 0.0, 0.0, 1.007812500, 0.0, 0.0]",
      }],
      @[@16, @{
        @"contentTransformMatricesString": @"[1.0, 0.0, 0.0, 1.0, 0.0, 0.0]; [1.0, 0.0, 0.0, 1.0, 0.0, 0.0]",
      }],
      @[@18, @{
        @"contentTransformMatricesString": @"[1.0, 0.0, 0.0, 1.0, 0.0, 0.0]; [1.0, 0.0, 0.0, 1.0, 0.0, 0.0]",
      }],
      @[@20, @{
        @"contentTransformMatricesString": @"[0.953125000, 0.0, 0.0, 0.953125000, 0.0, 0.0]; [0.953125000, 0.0, 0.0, 0.953125000, 0.0, 0.0]",
      }],
      @[@24, @{
        @"contentTransformMatricesString": @"[0.942708333, 0.0, 0.0, 0.942708333, 0.0, 0.0]; [0.942708333, 0.0, 0.0, 0.942708333, 0.0, 0.0]",
      }],
    ];
    if ((val = [override_elemHarbourLight objectForKey:@"associatedData"]))
       layoutAssocData_elemHarbourLight = val;
    [self applyLayout:layoutDescs_elemHarbourLight toView:self.elemHarbourLight format:format associatedData:layoutAssocData_elemHarbourLight flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemCaption = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(101.5, 111.5+yOff, 202.68, 39.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 91.5)], @{ @"fitHeightToContent": @(YES) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(100.0, 110.0+yOff, 200.24, 39.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 90.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(99.5, 109.5+yOff, 199.0, 39.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 89.5)], @{ @"fitHeightToContent": @(YES) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(100.0, 110.0+yOff, 200.0, 39.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 90.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(95.0, 104.33+yOff, 189.79, 36.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 84.33)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(93.67, 103.0+yOff, 187.5, 35.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 59.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphonex_portrait
    ];
    NSDictionary *override_elemCaption = [_overrideElementLayoutDescriptors objectForKey:@"caption"];
    if ((val = [override_elemCaption objectForKey:@"layoutDescs"]))
       layoutDescs_elemCaption = val;
    [self applyLayout:layoutDescs_elemCaption toView:self.elemCaption format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemAboutButton = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 202.5+yOff, 141.88, 36.48)], [NSValue valueWithCGPoint:CGPointMake(0.0, 182.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 200.0+yOff, 140.17, 36.04)], [NSValue valueWithCGPoint:CGPointMake(0.0, 180.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 199.0+yOff, 139.3, 35.82)], [NSValue valueWithCGPoint:CGPointMake(0.0, 179.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 200.0+yOff, 140.0, 36.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 180.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 189.67+yOff, 132.85, 34.16)], [NSValue valueWithCGPoint:CGPointMake(0.0, 169.67)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 187.67+yOff, 131.25, 33.75)], [NSValue valueWithCGPoint:CGPointMake(0.0, 143.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemAboutButton = [_overrideElementLayoutDescriptors objectForKey:@"About button"];
    if ((val = [override_elemAboutButton objectForKey:@"layoutDescs"]))
       layoutDescs_elemAboutButton = val;
    [self applyLayout:layoutDescs_elemAboutButton toView:self.elemAboutButton format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    {   // align button contents within frame using insets
        UIEdgeInsets insets = UIEdgeInsetsZero;
        insets.left += 2.3;
        insets.top += -2.3;
        self.elemAboutButton.titleEdgeInsets = insets;
        insets = UIEdgeInsetsZero;
        insets.left += -2.3;
        self.elemAboutButton.imageEdgeInsets = insets;
    }
    
    NSArray *layoutDescs_elemBackButton = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 253.5+yOff, 141.88, 36.48)], [NSValue valueWithCGPoint:CGPointMake(0.0, 233.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 250.5+yOff, 140.17, 36.04)], [NSValue valueWithCGPoint:CGPointMake(0.0, 230.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 249.0+yOff, 139.3, 35.82)], [NSValue valueWithCGPoint:CGPointMake(0.0, 229.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 250.0+yOff, 140.0, 36.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 230.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 237.33+yOff, 132.85, 34.16)], [NSValue valueWithCGPoint:CGPointMake(0.0, 217.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 234.33+yOff, 131.25, 33.75)], [NSValue valueWithCGPoint:CGPointMake(0.0, 190.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemBackButton = [_overrideElementLayoutDescriptors objectForKey:@"Back button"];
    if ((val = [override_elemBackButton objectForKey:@"layoutDescs"]))
       layoutDescs_elemBackButton = val;
    [self applyLayout:layoutDescs_elemBackButton toView:self.elemBackButton format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    {   // align button contents within frame using insets
        UIEdgeInsets insets = UIEdgeInsetsZero;
        insets.left += 2.3;
        insets.top += -2.3;
        self.elemBackButton.titleEdgeInsets = insets;
        insets = UIEdgeInsetsZero;
        insets.left += -2.3;
        self.elemBackButton.imageEdgeInsets = insets;
    }
    
    NSArray *layoutDescs_elemTideDayPicker = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 304.0+yOff, 202.68, 33.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 284.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 300.5+yOff, 200.24, 33.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 280.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 298.5+yOff, 199.0, 33.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 278.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 300.0+yOff, 200.0, 33.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 280.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 284.67+yOff, 189.79, 30.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 264.67)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 281.33+yOff, 187.5, 30.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 237.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemTideDayPicker = [_overrideElementLayoutDescriptors objectForKey:@"tide day picker"];
    if ((val = [override_elemTideDayPicker objectForKey:@"layoutDescs"]))
       layoutDescs_elemTideDayPicker = val;
    [self applyLayout:layoutDescs_elemTideDayPicker toView:self.elemTideDayPicker format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemHomePortPicker = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 349.5+yOff, 202.68, 33.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 329.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 345.5+yOff, 200.24, 33.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 325.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 343.5+yOff, 199.0, 33.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 323.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 345.0+yOff, 200.0, 33.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 325.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 327.33+yOff, 189.79, 30.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 307.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 323.33+yOff, 187.5, 30.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 279.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemHomePortPicker = [_overrideElementLayoutDescriptors objectForKey:@"home port picker"];
    if ((val = [override_elemHomePortPicker objectForKey:@"layoutDescs"]))
       layoutDescs_elemHomePortPicker = val;
    [self applyLayout:layoutDescs_elemHomePortPicker toView:self.elemHomePortPicker format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    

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
