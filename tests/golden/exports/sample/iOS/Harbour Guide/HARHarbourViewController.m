/*
*/

#import "HARHarbourViewController.h"
#import "HARAppDelegate.h"
#import "HARDataSheet.h"
#import "HARTidesViewController.h"

@interface HARHarbourViewController ()
@property (nonatomic) HARHarbourBackgroundShapeView *elemBackgroundShape;
@property (nonatomic) HARHarbourHeaderGraphicView *elemHeaderGraphic;
@property (nonatomic) HARHarbourHarbourLightView *elemHarbourLight;
@property (nonatomic) UILabel *elemCaption;
@property (nonatomic) NSMutableDictionary *elemCaptionTextAttrs;
@property (nonatomic) UIButton *elemTidesButton;
@property (nonatomic) NSMutableDictionary *elemTidesButtonTextAttrs;
@property (nonatomic) HARBerthCardViewController *vc_elemBerthCard;
@property (nonatomic) UIView *elemBerthCard;
@property (nonatomic) HARDataSheet *elemBerthListDataSheet;
@property (nonatomic) HARBerthCardViewController *vc_elemBerthList;
@property (nonatomic) UICollectionView *elemBerthList;
@property (nonatomic) UITextField *elemNameField;
@property (nonatomic) UILabel *elemGreeting;
@property (nonatomic) NSMutableDictionary *elemGreetingTextAttrs;
@property (nonatomic) UISwitch *elemLightsSwitch;
@property (nonatomic) UISegmentedControl *elemBerthSize;
@property (nonatomic) CGSize visibleKeyboardSize;
@property (nonatomic) CGPoint originalScrollContentOffset;
@property (nonatomic) NSMutableSet *deferredDataSlotUpdates;
@property (nonatomic) NSMutableDictionary *elemBerthListRowHeights;
@property (nonatomic) NSArray *elemBerthListFilteredRowIndexes;
- (void)backgroundClicked:(id)sender;
@property (nonatomic) NSMutableSet *dataSheetUpdatedElems;
@end

@interface HARHarbour_TappableBackgroundView : UIView
@property (nonatomic, weak) HARHarbourViewController *viewController;
@end

@implementation HARHarbour_TappableBackgroundView

- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event
{
    [self.viewController backgroundClicked:self];
}

@end

@implementation HARHarbourViewController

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
    HARHarbour_TappableBackgroundView *rootView = [[HARHarbour_TappableBackgroundView alloc] initWithFrame:CGRectMake(0, 0, screenSize.width, screenSize.height)];
    
    rootView.viewController = self;
    rootView.tintColor = [UIView appearanceWhenContainedIn:[HARHarbourViewController class], nil].tintColor;

    rootView.clipsToBounds = YES;

    HARHarbourBackgroundShapeView *elemBackgroundShape = [[HARHarbourBackgroundShapeView alloc] initWithFrame:CGRectMake(0.0, 0.0, 375.0, 667.0)];
    self.elemBackgroundShape = elemBackgroundShape;

    elemBackgroundShape.userInteractionEnabled = NO;

    [rootView addSubview:self.elemBackgroundShape];
    
    HARHarbourHeaderGraphicView *elemHeaderGraphic = [[HARHarbourHeaderGraphicView alloc] initWithFrame:CGRectMake(0.0, 0.0, 375.0, 80.0)];
    self.elemHeaderGraphic = elemHeaderGraphic;

    elemHeaderGraphic.userInteractionEnabled = NO;

    [rootView addSubview:self.elemHeaderGraphic];
    
    HARHarbourHarbourLightView *elemHarbourLight = [[HARHarbourHarbourLightView alloc] initWithFrame:CGRectMake(20.0, 100.0, 64.0, 64.0)];
    self.elemHarbourLight = elemHarbourLight;

    elemHarbourLight.userInteractionEnabled = NO;

    [rootView addSubview:self.elemHarbourLight];
    
    UILabel *elemCaption = [[UILabel alloc] initWithFrame:CGRectMake(100.0, 110.0, 200.0, 21.0)];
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
    elemCaption.attributedText = [[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_harbour_caption_372933", @"") attributes:elemCaptionTextAttrs];

    [rootView addSubview:self.elemCaption];
    
    UIButton *elemTidesButton = [UIButton buttonWithType:UIButtonTypeSystem];
    elemTidesButton.frame = CGRectMake(20.0, 200.0, 140.0, 36.0);
    self.elemTidesButton = elemTidesButton;

    NSMutableParagraphStyle *pstyle_elemTidesButton = [[NSMutableParagraphStyle alloc] init];
    pstyle_elemTidesButton.lineSpacing = 0.0;
    pstyle_elemTidesButton.alignment = NSTextAlignmentLeft;
    NSMutableDictionary *elemTidesButtonTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
        NSParagraphStyleAttributeName: pstyle_elemTidesButton,
    }];
    self.elemTidesButtonTextAttrs = elemTidesButtonTextAttrs;
    [elemTidesButton setAttributedTitle:[[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_harbour_tidesbutton_202750", @"") attributes:elemTidesButtonTextAttrs] forState:UIControlStateNormal];
    elemTidesButton.titleLabel.font = [UIFont systemFontOfSize:18.0];
    elemTidesButton.titleLabel.numberOfLines = 0;
    elemTidesButton.titleLabel.lineBreakMode = NSLineBreakByWordWrapping;
    elemTidesButton.contentHorizontalAlignment = UIControlContentHorizontalAlignmentLeft;
    [elemTidesButton addTarget:self action:@selector(tidesButtonTapAction:) forControlEvents:UIControlEventTouchUpInside];

    [rootView addSubview:self.elemTidesButton];
    
    {
      // Nested element
        HARBerthCardViewController *vc = [[HARBerthCardViewController alloc] initWithNibName:nil bundle:nil];
        vc.containerViewController = self;
        UIView *view = vc.view;
        view.clipsToBounds = YES;
        self.vc_elemBerthCard = vc;
        self.elemBerthCard = view;
    }

    [rootView addSubview:self.elemBerthCard];
    
    {
      // Grid element 'berth list' setup.
        UICollectionViewFlowLayout *layout = [[UICollectionViewFlowLayout alloc] init];
        UICollectionView *collection = [[UICollectionView alloc] initWithFrame:CGRectMake(0, 0, 400, 600) collectionViewLayout:layout];
        collection.dataSource = (id)self;
        collection.delegate = (id)self;
        [collection registerClass:[HARBerthCardViewControllerCollectionCell class] forCellWithReuseIdentifier:@"elemBerthListItem"];
        [collection registerClass:[HARBerthsHeadViewControllerCollectionCell class] forCellWithReuseIdentifier:@"elemBerthListHead"];
        collection.backgroundColor = [UIColor colorWithWhite:0.0 alpha:0.0];
        collection.contentInset = UIEdgeInsetsMake(0.0, 0, 0.0, 0);
        
        layout.minimumInteritemSpacing = 0.0;
        layout.minimumLineSpacing = 0.0;
        
        self.elemBerthList = collection;
        // default data source for this collection
        self.elemBerthListDataSheet = [(id)[[UIApplication sharedApplication] delegate] dataSheetBerths];
    }

    [rootView addSubview:self.elemBerthList];
    
    UITextField *elemNameField = [[UITextField alloc] initWithFrame:CGRectMake(0, 0, 200, 40)];
    elemNameField.frame = CGRectMake(20.0, 470.0, 200.0, 32.0);
    self.elemNameField = elemNameField;

    elemNameField.keyboardAppearance = UIKeyboardAppearanceLight;
    elemNameField.attributedPlaceholder = [[NSAttributedString alloc] initWithString:@"Your name" attributes:@{NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.425]}];
    elemNameField.borderStyle = UITextBorderStyleRoundedRect;
    elemNameField.contentVerticalAlignment = UIControlContentVerticalAlignmentCenter;
    elemNameField.font = [UIFont systemFontOfSize:16.1];
    elemNameField.textAlignment = NSTextAlignmentLeft;
    elemNameField.textColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850];
    elemNameField.tintColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850];
    elemNameField.returnKeyType = UIReturnKeyDone;
    [elemNameField addTarget:self action:@selector(hideKeyboard:) forControlEvents:UIControlEventEditingDidEndOnExit];
    [elemNameField addTarget:self action:@selector(nameFieldContentChanged:) forControlEvents:UIControlEventAllEditingEvents];

    [rootView addSubview:self.elemNameField];
    
    UILabel *elemGreeting = [[UILabel alloc] initWithFrame:CGRectMake(20.0, 515.0, 280.0, 21.0)];
    self.elemGreeting = elemGreeting;

    elemGreeting.lineBreakMode = NSLineBreakByWordWrapping;
    elemGreeting.numberOfLines = 0;
        NSMutableParagraphStyle *pstyle_elemGreeting = [[NSMutableParagraphStyle alloc] init];
        pstyle_elemGreeting.minimumLineHeight = 17.507724609;
        pstyle_elemGreeting.maximumLineHeight = 17.507724609;
        pstyle_elemGreeting.alignment = NSTextAlignmentLeft;
        NSMutableDictionary *elemGreetingTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
            NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850],
            NSFontAttributeName: [UIFont systemFontOfSize:16.1],
            NSKernAttributeName: @0,
            NSParagraphStyleAttributeName: pstyle_elemGreeting
        }];
    self.elemGreetingTextAttrs = elemGreetingTextAttrs;
    elemGreeting.attributedText = [[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_harbour_greeting_82242", @"") attributes:elemGreetingTextAttrs];

    [rootView addSubview:self.elemGreeting];
    
    UISwitch *elemLightsSwitch = [[UISwitch alloc] initWithFrame:CGRectMake(20.0, 560.0, 51.0, 31.0)];
    self.elemLightsSwitch = elemLightsSwitch;

    [elemLightsSwitch addTarget:self action:@selector(lightsSwitchContentChanged:) forControlEvents:UIControlEventValueChanged];

    [rootView addSubview:self.elemLightsSwitch];
    
    UISegmentedControl *elemBerthSize = [[UISegmentedControl alloc] initWithItems:@[
        @"Small",
        @"Medium",
        @"Large",
        ]];
    elemBerthSize.frame = CGRectMake(20.0, 605.0, 180.0, 34.0);
    self.elemBerthSize = elemBerthSize;

    elemBerthSize.selectedSegmentIndex = 0;
    elemBerthSize.apportionsSegmentWidthsByContent = YES;
    [elemBerthSize addTarget:self action:@selector(berthSizeContentChanged:) forControlEvents:UIControlEventValueChanged];

    [rootView addSubview:self.elemBerthSize];
    
    
    self.dataSheetUpdatedElems = [NSMutableSet set];
    
    self.deferredDataSlotUpdates = [NSMutableSet set];
    
    [(HARAppDelegate *)UIApplication.sharedApplication.delegate addObserver:self forKeyPath:@"dataSlot_visitor" options:NSKeyValueObservingOptionInitial context:NULL];
    
    [(HARAppDelegate *)UIApplication.sharedApplication.delegate addObserver:self forKeyPath:@"dataSlot_lightson" options:NSKeyValueObservingOptionInitial context:NULL];
    
    [(HARAppDelegate *)UIApplication.sharedApplication.delegate addObserver:self forKeyPath:@"dataSlot_berthsize" options:NSKeyValueObservingOptionInitial context:NULL];
    
    self.elemBerthListRowHeights = [NSMutableDictionary dictionary];
    
    self.automaticallyAdjustsScrollViewInsets = NO;
    
    self.view = rootView;
    [self viewDidLoad];
}

- (void)dealloc
{
    @try {
        [(HARAppDelegate *)UIApplication.sharedApplication.delegate removeObserver:self forKeyPath:@"dataSlot_visitor" context:NULL];
    } @catch (NSException *exception) {}

    @try {
        [(HARAppDelegate *)UIApplication.sharedApplication.delegate removeObserver:self forKeyPath:@"dataSlot_lightson" context:NULL];
    } @catch (NSException *exception) {}

    @try {
        [(HARAppDelegate *)UIApplication.sharedApplication.delegate removeObserver:self forKeyPath:@"dataSlot_berthsize" context:NULL];
    } @catch (NSException *exception) {}
}

- (void)dataSheetModified_elemBerthList:(NSNotification *)notif
{
    [self.elemBerthList reloadData];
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
        self.elemCaption.attributedText = [[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_harbour_caption_372933", @"") attributes:self.elemCaptionTextAttrs];
    }
    if ( ![self.dataSheetUpdatedElems containsObject:self.elemTidesButton]) {
        [self.elemTidesButton setAttributedTitle:[[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_harbour_tidesbutton_202750", @"") attributes:self.elemTidesButtonTextAttrs] forState:UIControlStateNormal];
    }
    
    [self repositionElements];
}

- (void)dataSheetModified_localization:(NSNotification *)notif
{
    [self _updateLocalizedValues];
}

- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change context:(void *)context
{
    BOOL isViewLoaded = self.isViewLoaded;
    
    // needs to be run on UI thread
    dispatch_async(dispatch_get_main_queue(), ^{
        if ([self.deferredDataSlotUpdates containsObject:keyPath])
            return;
        
        [self _updateValueFromDataSlot:keyPath isInitialSetup: !isViewLoaded];
    });
}

- (void)_updateValueFromDataSlot:(NSString *)name isInitialSetup:(BOOL)isInitialSetup
{
    if ([name isEqualToString:@"dataSlot_visitor"]) {  // content update for element 'greeting'
        self.elemGreeting.attributedText = [[NSAttributedString alloc] initWithString:(((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_visitor) ? [((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_visitor description] : @"" attributes:self.elemGreetingTextAttrs];
        [self repositionElements];
    }
    if ([name isEqualToString:@"dataSlot_lightson"]) {  // content update for element 'lights switch'
        self.elemLightsSwitch.on = [[((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_lightson description] isEqualToString:@"true"];
    }
    if ([name isEqualToString:@"dataSlot_berthsize"]) {  // content update for element 'berth size'
        {
            NSInteger idx = [((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_berthsize integerValue];
            if (idx >= 0 && idx < self.elemBerthSize.numberOfSegments) {
                self.elemBerthSize.selectedSegmentIndex = idx;
            }
        }
    }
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
        selector:@selector(dataSheetModified_elemBerthList:)
        name:@"DataSheetModified"
        object:[(id)[[UIApplication sharedApplication] delegate] dataSheetBerths]];
    
    [[NSNotificationCenter defaultCenter] addObserver:self
        selector:@selector(dataSheetModified_localization:)
        name:@"DataSheetModified"
        object:[(id)[[UIApplication sharedApplication] delegate] dataSheetLocalizationSheet]];
    [self _updateLocalizedValues];
    
    self.elemBerthList.delegate = (id)self;
    [self.elemBerthList reloadData];
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(stencilContentUpdated_elemBerthList:) name:@"StencilContentUpdated" object:nil];
}

- (void)viewDidDisappear:(BOOL)animated
{
    if ([self.deferredDataSlotUpdates count] > 0) {
        for (NSString *name in self.deferredDataSlotUpdates) {
            [self _updateValueFromDataSlot:name isInitialSetup:NO];
        }
        [self.deferredDataSlotUpdates removeAllObjects];
    }
    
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

- (void)tidesButtonTapAction:(id)sender
{
    Class cls = [HARTidesViewController class];
    UINavigationController *nav = self.navigationController;
    HARTidesViewController *viewCtrl = nil;
    for (UIViewController *existing in nav.viewControllers) {
        if ([existing isKindOfClass:cls]) {
            viewCtrl = (HARTidesViewController *)existing;
            break;
        }
    }
    if (viewCtrl) {
        [nav popToViewController:viewCtrl animated:YES];
    } else {
        viewCtrl = (HARTidesViewController *)[[cls alloc] init];
        viewCtrl.modalTransitionStyle = UIModalTransitionStyleCoverVertical;
        viewCtrl.navigationItem.hidesBackButton = YES;
        if (YES && nav) {
            [nav pushViewController:viewCtrl animated:YES];
        } else {
            [self presentViewController:viewCtrl animated:YES completion:NULL];
        }
    }

}


- (void)nameFieldContentChanged:(id)sender
{
    if ( ![((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_visitor isEqual:self.elemNameField.text]) {
        ((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_visitor = (self.elemNameField.text ? self.elemNameField.text : @"");
    }
}

- (void)lightsSwitchContentChanged:(id)sender
{
    if ( ![((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_lightson isEqual:(self.elemLightsSwitch.on ? @"true" : @"false")]) {
        ((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_lightson = (self.elemLightsSwitch.on ? @"true" : @"false");
    }
}

- (void)berthSizeContentChanged:(id)sender
{
    if ( ![((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_berthsize isEqual:[@(self.elemBerthSize.selectedSegmentIndex) stringValue]]) {
        ((HARAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_berthsize = [@(self.elemBerthSize.selectedSegmentIndex) description];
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
    @[@4, [NSValue valueWithCGRect:CGRectMake(101.5, 111.5+yOff, 202.68, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 91.5)], @{ @"fitHeightToContent": @(YES) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(100.0, 110.0+yOff, 200.24, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 90.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(99.5, 109.5+yOff, 199.0, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 89.5)], @{ @"fitHeightToContent": @(YES) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(100.0, 110.0+yOff, 200.0, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 90.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(95.0, 104.33+yOff, 189.79, 19.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 84.33)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(93.67, 103.0+yOff, 187.5, 18.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 59.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphonex_portrait
    ];
    NSDictionary *override_elemCaption = [_overrideElementLayoutDescriptors objectForKey:@"caption"];
    if ((val = [override_elemCaption objectForKey:@"layoutDescs"]))
       layoutDescs_elemCaption = val;
    [self applyLayout:layoutDescs_elemCaption toView:self.elemCaption format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemTidesButton = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 202.5+yOff, 141.88, 36.48)], [NSValue valueWithCGPoint:CGPointMake(0.0, 182.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 200.0+yOff, 140.17, 36.04)], [NSValue valueWithCGPoint:CGPointMake(0.0, 180.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 199.0+yOff, 139.3, 35.82)], [NSValue valueWithCGPoint:CGPointMake(0.0, 179.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 200.0+yOff, 140.0, 36.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 180.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 189.67+yOff, 132.85, 34.16)], [NSValue valueWithCGPoint:CGPointMake(0.0, 169.67)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 187.67+yOff, 131.25, 33.75)], [NSValue valueWithCGPoint:CGPointMake(0.0, 143.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemTidesButton = [_overrideElementLayoutDescriptors objectForKey:@"Tides button"];
    if ((val = [override_elemTidesButton objectForKey:@"layoutDescs"]))
       layoutDescs_elemTidesButton = val;
    [self applyLayout:layoutDescs_elemTidesButton toView:self.elemTidesButton format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    {   // align button contents within frame using insets
        UIEdgeInsets insets = UIEdgeInsetsZero;
        insets.left += 2.3;
        insets.top += -2.3;
        self.elemTidesButton.titleEdgeInsets = insets;
        insets = UIEdgeInsetsZero;
        insets.left += -2.3;
        self.elemTidesButton.imageEdgeInsets = insets;
    }
    
    NSArray *layoutDescs_elemBerthCard = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 253.5+yOff, 284.0, 45.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 233.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 250.5+yOff, 280.5, 44.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 230.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 249.0+yOff, 279.0, 44.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 229.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 250.0+yOff, 280.0, 44.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 230.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 237.33+yOff, 266.0, 42.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 217.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 234.33+yOff, 262.67, 41.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 190.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemBerthCard = [_overrideElementLayoutDescriptors objectForKey:@"berth card"];
    if ((val = [override_elemBerthCard objectForKey:@"layoutDescs"]))
       layoutDescs_elemBerthCard = val;
    [self applyLayout:layoutDescs_elemBerthCard toView:self.elemBerthCard format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    // update layout for nested block 'Berth Card'
    {
        NSMutableDictionary *overrides = [NSMutableDictionary dictionary];
        
        [overrides setObject:@{ @"layoutDescs":     @[
            @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 263.48, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphoneclassic_portrait
            @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 260.31, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone5_portrait
            @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 258.7, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // ipad_portrait
            @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 260.0, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6_portrait
            @[@20, [NSValue valueWithCGRect:CGRectMake(9.33, 9.33, 246.72, 19.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6plus_portrait
            @[@24, [NSValue valueWithCGRect:CGRectMake(9.33, 9.33, 243.75, 18.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, -34.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphonex_portrait
            ],
        } forKey:@"caption"];
        
        [self.vc_elemBerthCard setMaxDisplayHeight:44.0];
        [self.vc_elemBerthCard setOverrideElementLayoutDescriptors:[_overrideElementLayoutDescriptors objectForKey:@"berth card_contentOverrides"] ?: overrides];
    }
    
    NSArray *layoutDescs_elemBerthList = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 310.0+yOff, 284.0, 152.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 290.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 306.5+yOff, 280.5, 150.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 286.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 304.5+yOff, 279.0, 149.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 284.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 306.0+yOff, 280.0, 150.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 286.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 290.33+yOff, 266.0, 142.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 270.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 287.0+yOff, 262.67, 140.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 243.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemBerthList = [_overrideElementLayoutDescriptors objectForKey:@"berth list"];
    if ((val = [override_elemBerthList objectForKey:@"layoutDescs"]))
       layoutDescs_elemBerthList = val;
    [self applyLayout:layoutDescs_elemBerthList toView:self.elemBerthList format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    {
        UICollectionViewFlowLayout *layout = (id)self.elemBerthList.collectionViewLayout;
        CGSize itemSize = layout.itemSize;
        itemSize.width = self.elemBerthList.frame.size.width;
        layout.itemSize = itemSize;
    }
    
    
    NSArray *layoutDescs_elemNameField = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 476.5+yOff, 202.68, 32.43)], [NSValue valueWithCGPoint:CGPointMake(0.0, 456.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 470.5+yOff, 200.24, 32.04)], [NSValue valueWithCGPoint:CGPointMake(0.0, 450.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 467.5+yOff, 199.0, 31.84)], [NSValue valueWithCGPoint:CGPointMake(0.0, 447.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 470.0+yOff, 200.0, 32.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 450.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 446.0+yOff, 189.79, 30.37)], [NSValue valueWithCGPoint:CGPointMake(0.0, 426.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 440.67+yOff, 187.5, 30.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 396.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemNameField = [_overrideElementLayoutDescriptors objectForKey:@"name field"];
    if ((val = [override_elemNameField objectForKey:@"layoutDescs"]))
       layoutDescs_elemNameField = val;
    [self applyLayout:layoutDescs_elemNameField toView:self.elemNameField format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemGreeting = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 522.0+yOff, 283.75, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 502.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 515.5+yOff, 280.34, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 495.5)], @{ @"fitHeightToContent": @(YES) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 512.5+yOff, 278.6, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 492.5)], @{ @"fitHeightToContent": @(YES) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 515.0+yOff, 280.0, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 495.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 488.67+yOff, 265.7, 19.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 468.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 482.67+yOff, 262.5, 18.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 438.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphonex_portrait
    ];
    NSDictionary *override_elemGreeting = [_overrideElementLayoutDescriptors objectForKey:@"greeting"];
    if ((val = [override_elemGreeting objectForKey:@"layoutDescs"]))
       layoutDescs_elemGreeting = val;
    [self applyLayout:layoutDescs_elemGreeting toView:self.elemGreeting format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemLightsSwitch = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 567.5+yOff, 52.0, 31.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 547.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 560.5+yOff, 51.5, 31.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 540.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 557.0+yOff, 51.0, 31.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 537.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 560.0+yOff, 51.0, 31.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 540.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 531.33+yOff, 48.67, 29.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 511.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 525.0+yOff, 48.0, 29.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 481.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemLightsSwitch = [_overrideElementLayoutDescriptors objectForKey:@"lights switch"];
    if ((val = [override_elemLightsSwitch objectForKey:@"layoutDescs"]))
       layoutDescs_elemLightsSwitch = val;
    [self applyLayout:layoutDescs_elemLightsSwitch toView:self.elemLightsSwitch format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemBerthSize = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(20.5, 613.0+yOff, 182.0, 34.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 593.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(20.0, 605.5+yOff, 180.0, 34.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 585.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(20.0, 602.0+yOff, 178.5, 34.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 582.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(20.0, 605.0+yOff, 180.0, 34.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 585.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(19.0, 574.0+yOff, 170.67, 32.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 554.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(18.67, 567.33+yOff, 168.0, 31.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 523.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemBerthSize = [_overrideElementLayoutDescriptors objectForKey:@"berth size"];
    if ((val = [override_elemBerthSize objectForKey:@"layoutDescs"]))
       layoutDescs_elemBerthSize = val;
    [self applyLayout:layoutDescs_elemBerthSize toView:self.elemBerthSize format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    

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

#pragma mark --- collection view data source ---

- (BOOL)_collectionViewHasHead:(UICollectionView *)collectionView
{
    if (collectionView == self.elemBerthList) {
        return YES;
    }
    return NO;
}

- (BOOL)_collectionViewHasTail:(UICollectionView *)collectionView
{
    return NO;
}

- (NSInteger)collectionView:(UICollectionView *)view numberOfItemsInSection:(NSInteger)section
{
    if (view == self.elemBerthList) {
        if (section == 0) {
            return ([self _collectionViewHasHead:view]?1:0);
        } else if (section == 2) {
            return ([self _collectionViewHasTail:view]?1:0);
        } else {
            NSInteger numRows;
            if (self.elemBerthListFilteredRowIndexes) {
                numRows = [self.elemBerthListFilteredRowIndexes count];
            } else {
                id dataSheet = self.elemBerthListDataSheet;
                numRows = [[dataSheet rows] count];
            }
            return numRows;
        }
    }
    return 0;
}

- (NSInteger)numberOfSectionsInCollectionView:(UICollectionView *)collectionView
{
    if (collectionView == self.elemBerthList) {
        return 3;  // head, content, tail
    }
    return 0;
}

- (CGSize)collectionView:(UICollectionView *)collectionView layout:(UICollectionViewLayout *)collectionViewLayout sizeForItemAtIndexPath:(NSIndexPath *)indexPath
{
    if (collectionView == self.elemBerthList) {
        UICollectionViewFlowLayout *layout = (id)collectionViewLayout;
        CGSize size = layout.itemSize;
        NSNumber *rowHeight = [self.elemBerthListRowHeights objectForKey:indexPath];
        if (rowHeight) {
            size.height = [rowHeight floatValue];
        }
        return size;
    }
    return CGSizeZero;
}

- (UICollectionViewCell *)collectionView:(UICollectionView *)view cellForItemAtIndexPath:(NSIndexPath *)indexPath
{
    id cell = nil;
    
    if (view == self.elemBerthList) {
        const BOOL isHead = indexPath.section == 0;
        
        if (isHead) {
            cell = [view dequeueReusableCellWithReuseIdentifier:@"elemBerthListHead" forIndexPath:indexPath];
        }
        else {
            cell = [view dequeueReusableCellWithReuseIdentifier:@"elemBerthListItem" forIndexPath:indexPath];
        }
        
        id vc = [(id)cell containedViewController];
        
        id dataSheet = self.elemBerthListDataSheet;
        if ( !isHead) {
            NSInteger dataSheetRowIndex = indexPath.row;
            if (self.elemBerthListFilteredRowIndexes) {
                dataSheetRowIndex = [[self.elemBerthListFilteredRowIndexes objectAtIndex:dataSheetRowIndex] integerValue];
            }
            [vc takeValuesFromDataSheet:dataSheet atRow:dataSheetRowIndex];
        }
        
        // Expand to fill width of the container.
        CGRect frame = [vc view].frame;
        frame.size.width = view.frame.size.width;
        [vc view].frame = frame;
        
        if (isHead) {
            NSMutableDictionary *overrides = [NSMutableDictionary dictionary];
            
            [overrides setObject:@{ @"layoutDescs":     @[
                @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 263.48, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphoneclassic_portrait
                @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 260.31, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone5_portrait
                @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 258.7, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // ipad_portrait
                @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 260.0, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6_portrait
                @[@20, [NSValue valueWithCGRect:CGRectMake(9.33, 9.33, 246.72, 19.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6plus_portrait
                @[@24, [NSValue valueWithCGRect:CGRectMake(9.33, 9.33, 243.75, 18.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, -34.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphonex_portrait
                ],
            } forKey:@"caption"];
            
            [vc setMaxDisplayHeight:64.05];
            [vc setOverrideElementLayoutDescriptors:overrides];
        }
        else {
            NSMutableDictionary *overrides = [NSMutableDictionary dictionary];
            
            [overrides setObject:@{ @"layoutDescs":     @[
                @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 263.48, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphoneclassic_portrait
                @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 260.31, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone5_portrait
                @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 258.7, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // ipad_portrait
                @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0, 260.0, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6_portrait
                @[@20, [NSValue valueWithCGRect:CGRectMake(9.33, 9.33, 246.72, 19.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6plus_portrait
                @[@24, [NSValue valueWithCGRect:CGRectMake(9.33, 9.33, 243.75, 18.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, -34.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphonex_portrait
                ],
            } forKey:@"caption"];
            
            [vc setMaxDisplayHeight:64.05];
            [vc setOverrideElementLayoutDescriptors:[_overrideElementLayoutDescriptors objectForKey:@"berth list_contentOverrides"] ?: overrides];
        }
        
        [vc sizeToFitContentHeight];
        
        [self.elemBerthListRowHeights setObject:[NSNumber numberWithFloat:[vc contentSize].height] forKey:indexPath];
        [view.collectionViewLayout invalidateLayout];
        
        [vc setContainerViewController:self];
    }
    return cell;
}

- (void)stencilContentUpdated_elemBerthList:(NSNotification *)notification
{
    id cell = nil;
    for (id visibleCell in [self.elemBerthList visibleCells]) {
        if ([visibleCell containedViewController] == notification.object) {
            cell = visibleCell;
            break;
        }
    }
    NSIndexPath *indexPath = (cell) ? [self.elemBerthList indexPathForCell:cell] : nil;
    if ( !indexPath)
        return;
    
    id vc = [cell containedViewController];
    [vc sizeToFitContentHeight];
    [self.elemBerthListRowHeights setObject:[NSNumber numberWithFloat:[vc contentSize].height] forKey:indexPath];
    [self.elemBerthList.collectionViewLayout invalidateLayout];
}

@end
