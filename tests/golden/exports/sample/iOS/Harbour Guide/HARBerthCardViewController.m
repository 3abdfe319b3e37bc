/*
*/

#import "HARBerthCardViewController.h"
#import "HARAppDelegate.h"

static const CGSize DEFAULT_CONTENT_SIZE = {280.5, 44.0};

@interface HARBerthCardViewController ()
@property (nonatomic) UILabel *elemCaption;
@property (nonatomic) NSMutableDictionary *elemCaptionTextAttrs;
@property (nonatomic) HARDataSheet *dataSheet;
@property (nonatomic) NSInteger dataSheetRowIndex;
@property (nonatomic) NSDate *dataSheetLastUpdated;
@property (nonatomic) NSMutableArray *pendingDataTasks;  // Holds pointers to tasks loading data for dynamic content updates.
@property (nonatomic) NSMutableSet *dataSheetUpdatedElems;
@end

@implementation HARBerthCardViewController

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
    #pragma unused(screenSize)
    UIView *rootView = [[UIView alloc] initWithFrame:CGRectMake(0, 0, DEFAULT_CONTENT_SIZE.width, DEFAULT_CONTENT_SIZE.height)];
    
    rootView.tintColor = [UIView appearanceWhenContainedIn:[HARBerthCardViewController class], nil].tintColor;

    rootView.clipsToBounds = YES;

    UILabel *elemCaption = [[UILabel alloc] initWithFrame:CGRectMake(10.0, 10.0, 260.0, 21.0)];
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
    elemCaption.attributedText = [[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_berthcard_caption_824859", @"") attributes:elemCaptionTextAttrs];

    [rootView addSubview:self.elemCaption];
    
    
    self.dataSheetUpdatedElems = [NSMutableSet set];
    
    if (_dataSheet) {
        [self _updateValuesFromDataSheet];
    }
    
    self.automaticallyAdjustsScrollViewInsets = NO;
    
    self.view = rootView;
    [self viewDidLoad];
    
    // precalculate layout
    [self repositionElements];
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
        self.elemCaption.attributedText = [[NSAttributedString alloc] initWithString:HARLocalizedString(@"gorvane_berthcard_caption_824859", @"") attributes:self.elemCaptionTextAttrs];
    }
    
    [self repositionElements];
}

- (void)dataSheetModified_localization:(NSNotification *)notif
{
    [self _updateLocalizedValues];
}

- (UINavigationController *)parentNavigationController
{
    id vc = self;
    while ([vc respondsToSelector:@selector(containerViewController)]) {
        id container = [vc containerViewController];
        if (!container) break;
        vc = container;
    }
    UINavigationController *nav = (id)[vc parentViewController];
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
    NSArray *layoutDescs_elemCaption = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0+yOff, 263.48, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0+yOff, 260.31, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0+yOff, 258.7, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(10.0, 10.0+yOff, 260.0, 21.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(9.33, 9.33+yOff, 246.72, 19.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, -10.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(9.33, 9.33+yOff, 243.75, 18.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, -34.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphonex_portrait
    ];
    NSDictionary *override_elemCaption = [_overrideElementLayoutDescriptors objectForKey:@"caption"];
    if ((val = [override_elemCaption objectForKey:@"layoutDescs"]))
       layoutDescs_elemCaption = val;
    [self applyLayout:layoutDescs_elemCaption toView:self.elemCaption format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    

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

- (CGSize)contentSize
{
    CGSize size = DEFAULT_CONTENT_SIZE;
    return size;
}

- (void)sizeToFitContentHeight
{
    CGRect frame = self.view.frame;
    frame.size.height = self.contentSize.height;
    self.view.frame = frame;
    [self repositionElements];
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
        val = [rowDesc objectForKey:@"caption"];
        id value = [val objectForKey:@"value"];
        NSString *type = [val objectForKey:@"type"];
        if ([type isEqual:@"text"]) {
            self.elemCaption.attributedText = [[NSAttributedString alloc] initWithString:(value) ? [value description] : @"" attributes:self.elemCaptionTextAttrs];
            [self.dataSheetUpdatedElems addObject:self.elemCaption];
        }
    }
    
    self.dataSheetLastUpdated = _dataSheet.rowsLastUpdated ?: [NSDate date];
}

@end


@implementation HARBerthCardViewControllerCollectionCell

- (instancetype)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    if (self) {
        // The cell holds one controller of the stencil and shows its view over the whole cell.
        _containedViewController = [[HARBerthCardViewController alloc] initWithNibName:nil bundle:nil];
        UIView *containedView = _containedViewController.view;
        containedView.frame = self.contentView.bounds;
        containedView.autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
        [self.contentView addSubview:containedView];
    }
    return self;
}

@end


@implementation HARBerthCardViewControllerTableCell

- (instancetype)initWithStyle:(UITableViewCellStyle)style reuseIdentifier:(NSString *)reuseIdentifier
{
    self = [super initWithStyle:style reuseIdentifier:reuseIdentifier];
    if (self) {
        // The cell holds one controller of the stencil and shows its view over the whole cell.
        self.selectionStyle = UITableViewCellSelectionStyleNone;
        _containedViewController = [[HARBerthCardViewController alloc] initWithNibName:nil bundle:nil];
        UIView *containedView = _containedViewController.view;
        containedView.frame = self.contentView.bounds;
        containedView.autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
        [self.contentView addSubview:containedView];
    }
    return self;
}

@end
