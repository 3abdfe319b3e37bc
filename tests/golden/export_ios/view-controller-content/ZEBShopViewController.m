/*
*/

#import "ZEBShopViewController.h"
#import "ZEBAppDelegate.h"
#import "ZEBDataSheet.h"
@import PlinthSampleKit;

@interface ZEBShopViewController ()
@property (nonatomic) UILabel *elemGreeting;
@property (nonatomic) UILabel *elemPrice;
@property (nonatomic) ZEBDataSheet *elemOrdersDataSheet;
@property (nonatomic) ZEBCardViewController *vc_elemOrders;
@property (nonatomic) UITableView *elemOrders;
@property (nonatomic) ZEBDataSheet *elemFeedDataSheet;
@property (nonatomic) ZEBCardViewController *vc_elemFeed;
@property (nonatomic) UICollectionView *elemFeed;
@property (nonatomic) ZEBDataSheet *elemStripDataSheet;
@property (nonatomic) ZEBCardViewController *vc_elemStrip;
@property (nonatomic) UICollectionView *elemStrip;
@property (nonatomic) CGSize visibleKeyboardSize;
@property (nonatomic) CGPoint originalScrollContentOffset;
@property (nonatomic) ZEBDataSheet *dataSheet;
@property (nonatomic) NSInteger dataSheetRowIndex;
@property (nonatomic) NSDate *dataSheetLastUpdated;
@property (nonatomic) NSMutableArray *pendingDataTasks;  // Holds pointers to tasks loading data for dynamic content updates.
@property (nonatomic) NSMutableSet *deferredDataSlotUpdates;
@property (nonatomic) NSMutableDictionary *elemFeedRowHeights;
@property (nonatomic) NSArray *elemFeedFilteredRowIndexes;
@property (nonatomic) NSArray *elemStripFilteredRowIndexes;
@property (nonatomic) NSMutableDictionary *elemOrdersRowHeights;
@property (nonatomic) NSArray *elemOrdersFilteredRowIndexes;
@property (nonatomic) NSMutableSet *dataSheetUpdatedElems;
@end

@implementation ZEBShopViewController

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
    
    rootView.tintColor = [UIView appearanceWhenContainedIn:[ZEBShopViewController class], nil].tintColor;

    rootView.clipsToBounds = YES;

    UILabel *elemGreeting = [[UILabel alloc] initWithFrame:CGRectMake(0.0, 0.0, 0.0, 0.0)];
    self.elemGreeting = elemGreeting;

    elemGreeting.text = @"";

    [rootView addSubview:self.elemGreeting];
    
    UILabel *elemPrice = [[UILabel alloc] initWithFrame:CGRectMake(0.0, 0.0, 0.0, 0.0)];
    self.elemPrice = elemPrice;

    elemPrice.text = @"";

    [rootView addSubview:self.elemPrice];
    
    self.elemOrders = [[UITableView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];

    [rootView addSubview:self.elemOrders];
    
    self.elemFeed = [[UICollectionView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];

    [rootView addSubview:self.elemFeed];
    
    self.elemStrip = [[UICollectionView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];

    [rootView addSubview:self.elemStrip];
    
    
    self.dataSheetUpdatedElems = [NSMutableSet set];
    
    if (_dataSheet) {
        [self _updateValuesFromDataSheet];
    }
    
    self.deferredDataSlotUpdates = [NSMutableSet set];
    
    [(ZEBAppDelegate *)UIApplication.sharedApplication.delegate addObserver:self forKeyPath:@"dataSlot_city" options:NSKeyValueObservingOptionInitial context:NULL];
    
    [(ZEBAppDelegate *)UIApplication.sharedApplication.delegate addObserver:self forKeyPath:@"dataSlot_language" options:NSKeyValueObservingOptionInitial context:NULL];
    
    self.elemFeedRowHeights = [NSMutableDictionary dictionary];
    
    self.elemOrdersRowHeights = [NSMutableDictionary dictionary];
    
    self.automaticallyAdjustsScrollViewInsets = NO;
    
    self.view = rootView;
    [self viewDidLoad];
    
    // precalculate layout
    [self repositionElements];
}

- (void)dealloc
{
    @try {
        [(ZEBAppDelegate *)UIApplication.sharedApplication.delegate removeObserver:self forKeyPath:@"dataSlot_city" context:NULL];
    } @catch (NSException *exception) {}

    @try {
        [(ZEBAppDelegate *)UIApplication.sharedApplication.delegate removeObserver:self forKeyPath:@"dataSlot_language" context:NULL];
    } @catch (NSException *exception) {}
}

- (void)dataSheetModified_screenContents:(NSNotification *)notif
{
    id dataSheet = [(id)[[UIApplication sharedApplication] delegate] dataSheetProducts];
    [self takeValuesFromDataSheet:dataSheet atRow:2];
}

- (void)dataSheetModified_elemOrders:(NSNotification *)notif
{
    [self.elemOrders reloadData];
}

- (void)dataSheetModified_elemFeed:(NSNotification *)notif
{
    [self.elemFeed reloadData];
    
    NSNumber *rowIdx = notif.userInfo[@"rowIdx"];
    NSIndexPath *indexPath = [NSIndexPath indexPathForRow:(self.elemFeedDataSheet.rows.count-1) - (rowIdx ? rowIdx.integerValue : 0) inSection:1];
    // calculate item height
    [self collectionView:self.elemFeed cellForItemAtIndexPath:indexPath];
    [self.elemFeed scrollToItemAtIndexPath:indexPath atScrollPosition:UICollectionViewScrollPositionCenteredVertically animated:YES];
}

- (void)dataSheetModified_elemStrip:(NSNotification *)notif
{
    [self.elemStrip reloadData];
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
    if ( ![self.dataSheetUpdatedElems containsObject:self.elemGreeting]) {
        self.elemGreeting.text = ZEBLocalizedString(@"greeting", @"");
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
    if ([name isEqualToString:@"dataSlot_language"]) {  // update localized elements
        [self _updateLocalizedValues];
    }
    if ([name isEqualToString:@"dataSlot_city"]) {  // color update for element 'Price'
        NSString *colorValue = ((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_city;
        if (colorValue.length > 0 && [[colorValue substringToIndex:1] isEqualToString:@"#"]) {
            unsigned int rgba = 0;
            NSScanner *scanner = [NSScanner scannerWithString:colorValue];
            [scanner setScanLocation:1]; // skip '#' character
            [scanner scanHexInt:&rgba];
            UIColor *color = [UIColor colorWithRed:(rgba>>24&0xFF)/255.0
                                             green:(rgba>>16&0xFF)/255.0
                                              blue:(rgba>>8&0xFF)/255.0
                                             alpha:(rgba&0xFF)/255.0];
            self.elemPrice.textColor = color;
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
    // refresh values from data sheet when entering the screen
    if (_dataSheet && [self.dataSheetLastUpdated compare:_dataSheet.rowsLastUpdated] == NSOrderedAscending) {
        [self _updateValuesFromDataSheet];
    }
    
    [self repositionElements];
    
    
    [[NSNotificationCenter defaultCenter] addObserver:self
        selector:@selector(dataSheetModified_screenContents:)
        name:@"DataSheetModified"
        object:[(id)[[UIApplication sharedApplication] delegate] dataSheetProducts]];
    
    [[NSNotificationCenter defaultCenter] addObserver:self
        selector:@selector(dataSheetModified_elemOrders:)
        name:@"DataSheetModified"
        object:[(id)[[UIApplication sharedApplication] delegate] dataSheetOrders]];
    
    [[NSNotificationCenter defaultCenter] addObserver:self
        selector:@selector(dataSheetModified_elemFeed:)
        name:@"DataSheetModified"
        object:[(id)[[UIApplication sharedApplication] delegate] dataSheetOrders]];
    
    [[NSNotificationCenter defaultCenter] addObserver:self
        selector:@selector(dataSheetModified_elemStrip:)
        name:@"DataSheetModified"
        object:[(id)[[UIApplication sharedApplication] delegate] dataSheetOrders]];
    
    [[NSNotificationCenter defaultCenter] addObserver:self
        selector:@selector(dataSheetModified_localization:)
        name:@"DataSheetModified"
        object:[(id)[[UIApplication sharedApplication] delegate] dataSheetLocalizationSheet]];
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(stencilContentUpdated_elemFeed:) name:@"StencilContentUpdated" object:nil];
    
    UINavigationController *nav = [self parentNavigationController];
    nav.navigationBarHidden = YES;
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
    CGFloat flowPos = 0.0;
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
    NSArray *layoutDescs_elemGreeting = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemGreeting = [_overrideElementLayoutDescriptors objectForKey:@"Greeting"];
    if ((val = [override_elemGreeting objectForKey:@"layoutDescs"]))
       layoutDescs_elemGreeting = val;
    [self applyLayout:layoutDescs_elemGreeting toView:self.elemGreeting format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemPrice = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemPrice = [_overrideElementLayoutDescriptors objectForKey:@"Price"];
    if ((val = [override_elemPrice objectForKey:@"layoutDescs"]))
       layoutDescs_elemPrice = val;
    [self applyLayout:layoutDescs_elemPrice toView:self.elemPrice format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemOrders = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemOrders = [_overrideElementLayoutDescriptors objectForKey:@"Orders"];
    if ((val = [override_elemOrders objectForKey:@"layoutDescs"]))
       layoutDescs_elemOrders = val;
    [self applyLayout:layoutDescs_elemOrders toView:self.elemOrders format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemFeed = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemFeed = [_overrideElementLayoutDescriptors objectForKey:@"Feed"];
    if ((val = [override_elemFeed objectForKey:@"layoutDescs"]))
       layoutDescs_elemFeed = val;
    [self applyLayout:layoutDescs_elemFeed toView:self.elemFeed format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemStrip = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(0.0, NAN, 0.0, 0.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemStrip = [_overrideElementLayoutDescriptors objectForKey:@"Strip"];
    if ((val = [override_elemStrip objectForKey:@"layoutDescs"]))
       layoutDescs_elemStrip = val;
    [self applyLayout:layoutDescs_elemStrip toView:self.elemStrip format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    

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
    return NO;
}

- (BOOL)_collectionViewHasTail:(UICollectionView *)collectionView
{
    return NO;
}

- (NSInteger)collectionView:(UICollectionView *)view numberOfItemsInSection:(NSInteger)section
{
    if (view == self.elemFeed) {
        return (NSInteger)self.elemFeedDataSheet.rows.count;
    }
    if (view == self.elemStrip) {
        return (NSInteger)self.elemStripDataSheet.rows.count;
    }
    return 0;
}

- (NSInteger)numberOfSectionsInCollectionView:(UICollectionView *)collectionView
{
    if (collectionView == self.elemFeed) {
        return 1;
    }
    if (collectionView == self.elemStrip) {
        return 1;
    }
    return 0;
}

- (CGSize)collectionView:(UICollectionView *)collectionView layout:(UICollectionViewLayout *)collectionViewLayout sizeForItemAtIndexPath:(NSIndexPath *)indexPath
{
    if (collectionView == self.elemFeed) {
        return CGSizeMake(320.0, 88.0);
    }
    if (collectionView == self.elemStrip) {
        return CGSizeMake(320.0, 88.0);
    }
    return CGSizeZero;
}

- (UICollectionViewCell *)collectionView:(UICollectionView *)view cellForItemAtIndexPath:(NSIndexPath *)indexPath
{
    id cell = nil;
    
    if (view == self.elemFeed) {
        
        cell = [view dequeueReusableCellWithReuseIdentifier:@"elemFeedCell" forIndexPath:indexPath];
        
        id vc = [(id)cell containedViewController];
        
        [vc takeValuesFromDataSheet:self.elemFeedDataSheet atRow:indexPath.row];
        
        NSMutableDictionary *overrides = [NSMutableDictionary dictionary];
        
        [vc setMaxDisplayHeight:219.22];
        [vc setOverrideElementLayoutDescriptors:[_overrideElementLayoutDescriptors objectForKey:@"Feed_contentOverrides"] ?: overrides];
        
        [vc sizeToFitContentHeight];
        
        [self.elemFeedRowHeights setObject:[NSNumber numberWithFloat:[vc contentSize].height] forKey:indexPath];
        [view.collectionViewLayout invalidateLayout];
        
        [vc setContainerViewController:self];
    }
    if (view == self.elemStrip) {
        
        cell = [view dequeueReusableCellWithReuseIdentifier:@"elemStripCell" forIndexPath:indexPath];
        
        id vc = [(id)cell containedViewController];
        
        [vc takeValuesFromDataSheet:self.elemStripDataSheet atRow:indexPath.row];
        
        NSMutableDictionary *overrides = [NSMutableDictionary dictionary];
        
        [vc setMaxDisplayHeight:219.22];
        [vc setOverrideElementLayoutDescriptors:[_overrideElementLayoutDescriptors objectForKey:@"Strip_contentOverrides"] ?: overrides];
        
        [vc setContainerViewController:self];
    }
    return cell;
}

- (void)stencilContentUpdated_elemFeed:(NSNotification *)notification
{
    id cell = nil;
    for (id visibleCell in [self.elemFeed visibleCells]) {
        if ([visibleCell containedViewController] == notification.object) {
            cell = visibleCell;
            break;
        }
    }
    NSIndexPath *indexPath = (cell) ? [self.elemFeed indexPathForCell:cell] : nil;
    if ( !indexPath)
        return;
    
    id vc = [cell containedViewController];
    [vc sizeToFitContentHeight];
    [self.elemFeedRowHeights setObject:[NSNumber numberWithFloat:[vc contentSize].height] forKey:indexPath];
    [self.elemFeed.collectionViewLayout invalidateLayout];
}

#pragma mark --- table view data source ---

- (BOOL)_tableViewHasHead:(UITableView *)tableView
{
    return NO;
}

- (BOOL)_tableViewHasTail:(UITableView *)tableView
{
    return NO;
}

- (NSInteger)numberOfSectionsInTableView:(UITableView *)tableView
{
    if (tableView == self.elemOrders) {
        return 1;
    }
    return 0;
}

- (NSInteger)tableView:(UITableView *)view numberOfRowsInSection:(NSInteger)section
{
    if (view == self.elemOrders) {
        return (NSInteger)self.elemOrdersDataSheet.rows.count;
    }
    return 0;
}

- (CGFloat)tableView:(UITableView *)tableView heightForRowAtIndexPath:(NSIndexPath *)indexPath
{
    if (tableView == self.elemOrders) {
        return 88.0;
    }
    return tableView.rowHeight;
}

- (UITableViewCell *)tableView:(UITableView *)view cellForRowAtIndexPath:(NSIndexPath *)indexPath
{
    id cell = nil;
    
    if (view == self.elemOrders) {
        
        cell = [view dequeueReusableCellWithIdentifier:@"elemOrdersCell" forIndexPath:indexPath];
        
        id vc = [(id)cell containedViewController];
        
        [vc takeValuesFromDataSheet:self.elemOrdersDataSheet atRow:indexPath.row];
        
        NSMutableDictionary *overrides = [NSMutableDictionary dictionary];
        
        [vc setMaxDisplayHeight:219.22];
        [vc setOverrideElementLayoutDescriptors:[_overrideElementLayoutDescriptors objectForKey:@"Orders_contentOverrides"] ?: overrides];
        
        [self.elemOrdersRowHeights setObject:[NSNumber numberWithFloat:[vc contentSize].height] forKey:indexPath];
        
        [vc setContainerViewController:self];
    }
    return cell;
}

#pragma mark --- table view delegate ---

- (NSArray<UITableViewRowAction *> *)tableView:(UITableView *)tableView editActionsForRowAtIndexPath:(NSIndexPath *)indexPath
{
    UITableViewRowAction *action1 = [UITableViewRowAction rowActionWithStyle:UITableViewRowActionStyleDestructive title:@"Delete"
        handler:^(UITableViewRowAction *action, NSIndexPath *actionIndexPath) {
        }];
    UITableViewRowAction *action2 = [UITableViewRowAction rowActionWithStyle:UITableViewRowActionStyleNormal title:@"Share"
        handler:^(UITableViewRowAction *action, NSIndexPath *actionIndexPath) {
        }];
    return @[action1, action2];
}

- (BOOL)loadImageForColumnNamed:(NSString *)col atRow:(NSInteger)rowIdx completionHandler:(void (^)(UIImage *image))done
{
    return NO;
}

- (void)takeValuesFromDataSheet:(id)dataSheet atRow:(NSInteger)row
{
    _dataSheet = dataSheet;
    _dataSheetRowIndex = row;
    if (self.isViewLoaded) {
        [self _updateValuesFromDataSheet];
    }
}

- (void)_updateValuesFromDataSheet
{
    NSDictionary *rowDesc = nil;
    @try {
        rowDesc = [_dataSheet.rows objectAtIndex:_dataSheetRowIndex];
    } @catch (NSException *exception) {
        // If there's no such row, the data sheet's contents may have changed under us.
        // A reload will be triggered eventually, so do nothing here.
        return;
    }
    id val;
    (void)val;
    
    for (id task in self.pendingDataTasks) {
        if ([task respondsToSelector:@selector(cancel)])
            [task cancel];
    }
    self.pendingDataTasks = [NSMutableArray array];
    
    {
        val = [rowDesc objectForKey:@"Greeting"];
        if ( !val) val = [rowDesc objectForKey:@"greeting"];  // check lowercase version too
        id value = [val objectForKey:@"value"];
        NSString *type = [val objectForKey:@"type"];
        if ([type isEqual:@"text"])
            self.elemGreeting.text = [value description];
    }
    {
        val = [rowDesc objectForKey:@"Price"];
        if ( !val) val = [rowDesc objectForKey:@"price"];  // check lowercase version too
        id value = [val objectForKey:@"value"];
        NSString *type = [val objectForKey:@"type"];
        if ([type isEqual:@"text"])
            self.elemPrice.text = [value description];
    }
    
    self.dataSheetLastUpdated = _dataSheet.rowsLastUpdated ?: [NSDate date];
}

@end
