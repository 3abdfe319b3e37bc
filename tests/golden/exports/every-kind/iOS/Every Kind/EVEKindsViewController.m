/*
*/

#import "EVEKindsViewController.h"
#import "EVEAppDelegate.h"
#import "EVEGateViewController.h"
#import "EVETabsViewController.h"
#import "UITextView+Placeholder.h"
#import <QuartzCore/QuartzCore.h>

@interface EVEKindsViewController ()
@property (nonatomic) EVEKindsBackgroundShapeView *elemBackgroundShape;
@property (nonatomic) UIButton *elemTabs;
@property (nonatomic) NSMutableDictionary *elemTabsTextAttrs;
@property (nonatomic) UIButton *elemGate;
@property (nonatomic) NSMutableDictionary *elemGateTextAttrs;
@property (nonatomic) UIButton *elemBack;
@property (nonatomic) UIButton *elemSpot;
@property (nonatomic) UILabel *elemTitle;
@property (nonatomic) NSMutableDictionary *elemTitleTextAttrs;
@property (nonatomic) UITextView *elemFixed;
@property (nonatomic) NSMutableDictionary *elemFixedTextAttrs;
@property (nonatomic) UITextField *elemField;
@property (nonatomic) UITextView *elemNotes;
@property (nonatomic) EVEKindsBadgeView *elemBadge;
@property (nonatomic) EVEKindsPhotoView *elemPhoto;
@property (nonatomic) EVEKindsZoomedView *elemZoomed;
@property (nonatomic) CLLocationManager *locationManager;
@property (nonatomic) MKMapView *elemMap;
@property (nonatomic) EVEKindsPatternView *elemPattern;
@property (nonatomic) EVEKindsCardView *elemCard;
@property (nonatomic) EVEKindsMovieView *elemMovie;
@property (nonatomic) WKWebView *elemWeb;
@property (nonatomic) UIButton *elemSouthPage;
@property (nonatomic) NSMutableDictionary *elemSouthPageTextAttrs;
@property (nonatomic) CGSize visibleKeyboardSize;
@property (nonatomic) CGPoint originalScrollContentOffset;
@property (nonatomic) NSMutableSet *deferredDataSlotUpdates;
- (void)backgroundClicked:(id)sender;
@property (nonatomic) NSMutableSet *dataSheetUpdatedElems;
@end

@interface EVEKinds_TappableBackgroundView : UIView
@property (nonatomic, weak) EVEKindsViewController *viewController;
@end

@implementation EVEKinds_TappableBackgroundView

- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event
{
    [self.viewController backgroundClicked:self];
}

@end

@implementation EVEKindsViewController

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
    EVEKinds_TappableBackgroundView *rootView = [[EVEKinds_TappableBackgroundView alloc] initWithFrame:CGRectMake(0, 0, screenSize.width, screenSize.height)];
    
    rootView.viewController = self;
    rootView.tintColor = [UIView appearanceWhenContainedIn:[EVEKindsViewController class], nil].tintColor;

    rootView.clipsToBounds = YES;

    EVEKindsBackgroundShapeView *elemBackgroundShape = [[EVEKindsBackgroundShapeView alloc] initWithFrame:CGRectMake(0.0, 0.0, 375.0, 667.0)];
    self.elemBackgroundShape = elemBackgroundShape;

    elemBackgroundShape.userInteractionEnabled = NO;

    [rootView addSubview:self.elemBackgroundShape];
    
    UIButton *elemTabs = [UIButton buttonWithType:UIButtonTypeSystem];
    elemTabs.frame = CGRectMake(45.0, 22.5, 316.6, 81.4);
    self.elemTabs = elemTabs;

    NSMutableParagraphStyle *pstyle_elemTabs = [[NSMutableParagraphStyle alloc] init];
    pstyle_elemTabs.lineSpacing = 0.0;
    pstyle_elemTabs.alignment = NSTextAlignmentLeft;
    NSMutableDictionary *elemTabsTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
        NSParagraphStyleAttributeName: pstyle_elemTabs,
    }];
    self.elemTabsTextAttrs = elemTabsTextAttrs;
    [elemTabs setAttributedTitle:[[NSAttributedString alloc] initWithString:EVELocalizedString(@"gorvane_kinds_tabs_238376", @"") attributes:elemTabsTextAttrs] forState:UIControlStateNormal];
    elemTabs.titleLabel.font = [UIFont systemFontOfSize:18.0];
    elemTabs.titleLabel.numberOfLines = 0;
    elemTabs.titleLabel.lineBreakMode = NSLineBreakByWordWrapping;
    elemTabs.contentHorizontalAlignment = UIControlContentHorizontalAlignmentLeft;
    [elemTabs addTarget:self action:@selector(tabsTapAction:) forControlEvents:UIControlEventTouchUpInside];

    [rootView addSubview:self.elemTabs];
    
    UIButton *elemGate = [UIButton buttonWithType:UIButtonTypeSystem];
    elemGate.frame = CGRectMake(45.0, 113.0, 316.6, 81.4);
    self.elemGate = elemGate;

    NSMutableParagraphStyle *pstyle_elemGate = [[NSMutableParagraphStyle alloc] init];
    pstyle_elemGate.lineSpacing = 0.0;
    pstyle_elemGate.alignment = NSTextAlignmentLeft;
    NSMutableDictionary *elemGateTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
        NSParagraphStyleAttributeName: pstyle_elemGate,
    }];
    self.elemGateTextAttrs = elemGateTextAttrs;
    [elemGate setAttributedTitle:[[NSAttributedString alloc] initWithString:EVELocalizedString(@"gorvane_kinds_gate_960685", @"") attributes:elemGateTextAttrs] forState:UIControlStateNormal];
    elemGate.titleLabel.font = [UIFont systemFontOfSize:18.0];
    elemGate.titleLabel.numberOfLines = 0;
    elemGate.titleLabel.lineBreakMode = NSLineBreakByWordWrapping;
    elemGate.contentHorizontalAlignment = UIControlContentHorizontalAlignmentLeft;
    [elemGate setImage:[UIImage imageNamed:@"ButtonIcon960685"] forState:UIControlStateNormal];
    [[elemGate imageView] setContentMode:UIViewContentModeRight];
    [elemGate addTarget:self action:@selector(gateTapAction:) forControlEvents:UIControlEventTouchUpInside];

    [rootView addSubview:self.elemGate];
    
    UIButton *elemBack = [UIButton buttonWithType:UIButtonTypeSystem];
    elemBack.frame = CGRectMake(45.0, 203.5, 316.6, 81.4);
    self.elemBack = elemBack;

    elemBack.titleLabel.font = [UIFont systemFontOfSize:18.0];
    elemBack.titleLabel.numberOfLines = 0;
    elemBack.titleLabel.lineBreakMode = NSLineBreakByWordWrapping;
    elemBack.contentHorizontalAlignment = UIControlContentHorizontalAlignmentCenter;
    elemBack.layer.cornerRadius = 3.4;
    elemBack.layer.backgroundColor = [UIColor colorWithRed:0.0 green:0.5 blue:0.8 alpha:1.0].CGColor;
    [elemBack addTarget:self action:@selector(backTapAction:) forControlEvents:UIControlEventTouchUpInside];

    [rootView addSubview:self.elemBack];
    
    UIButton *elemSpot = [UIButton buttonWithType:UIButtonTypeSystem];
    elemSpot.frame = CGRectMake(45.0, 294.0, 316.6, 81.4);
    self.elemSpot = elemSpot;


    [rootView addSubview:self.elemSpot];
    
    UILabel *elemTitle = [[UILabel alloc] initWithFrame:CGRectMake(384.5, 22.5, 316.6, 39.0)];
    self.elemTitle = elemTitle;

    elemTitle.lineBreakMode = NSLineBreakByWordWrapping;
    elemTitle.numberOfLines = 0;
        NSMutableParagraphStyle *pstyle_elemTitle = [[NSMutableParagraphStyle alloc] init];
        pstyle_elemTitle.minimumLineHeight = 17.507724609;
        pstyle_elemTitle.maximumLineHeight = 17.507724609;
        pstyle_elemTitle.alignment = NSTextAlignmentLeft;
        NSMutableDictionary *elemTitleTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
            NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850],
            NSFontAttributeName: [UIFont systemFontOfSize:16.1],
            NSKernAttributeName: @0,
            NSParagraphStyleAttributeName: pstyle_elemTitle
        }];
    self.elemTitleTextAttrs = elemTitleTextAttrs;
    elemTitle.attributedText = [[NSAttributedString alloc] initWithString:EVELocalizedString(@"gorvane_kinds_title_741441", @"") attributes:elemTitleTextAttrs];

    [rootView addSubview:self.elemTitle];
    
    UITextView *elemFixed = [[UITextView alloc] initWithFrame:CGRectMake(384.5, 135.5, 316.6, 71.0)];
    self.elemFixed = elemFixed;

    elemFixed.editable = NO;
    elemFixed.selectable = NO;
    elemFixed.userInteractionEnabled = NO;
    elemFixed.scrollEnabled = NO;
    elemFixed.backgroundColor = [UIColor colorWithWhite:0.0 alpha:0.0];
    elemFixed.textContainerInset = UIEdgeInsetsMake(1, 1, 1, 1);
    elemFixed.textContainer.lineFragmentPadding = 0.0;
    elemFixed.contentMode = UIViewContentModeTop;
        NSMutableParagraphStyle *pstyle_elemFixed = [[NSMutableParagraphStyle alloc] init];
        pstyle_elemFixed.minimumLineHeight = 17.507724609;
        pstyle_elemFixed.maximumLineHeight = 17.507724609;
        pstyle_elemFixed.alignment = NSTextAlignmentLeft;
        NSMutableDictionary *elemFixedTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
            NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850],
            NSFontAttributeName: [UIFont systemFontOfSize:16.1],
            NSKernAttributeName: @0,
            NSParagraphStyleAttributeName: pstyle_elemFixed
        }];
    self.elemFixedTextAttrs = elemFixedTextAttrs;
    elemFixed.attributedText = [[NSAttributedString alloc] initWithString:EVELocalizedString(@"gorvane_kinds_fixed_773329", @"") attributes:elemFixedTextAttrs];

    [rootView addSubview:self.elemFixed];
    
    UITextField *elemField = [[UITextField alloc] initWithFrame:CGRectMake(0, 0, 200, 40)];
    elemField.frame = CGRectMake(384.5, 316.5, 316.6, 67.8);
    self.elemField = elemField;

    elemField.keyboardAppearance = UIKeyboardAppearanceLight;
    elemField.attributedPlaceholder = [[NSAttributedString alloc] initWithString:@"Name" attributes:@{NSForegroundColorAttributeName: [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.425]}];
    elemField.borderStyle = UITextBorderStyleRoundedRect;
    elemField.contentVerticalAlignment = UIControlContentVerticalAlignmentCenter;
    elemField.font = [UIFont systemFontOfSize:16.1];
    elemField.textAlignment = NSTextAlignmentLeft;
    elemField.textColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850];
    elemField.tintColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850];
    elemField.returnKeyType = UIReturnKeyDone;
    [elemField addTarget:self action:@selector(hideKeyboard:) forControlEvents:UIControlEventEditingDidEndOnExit];

    [rootView addSubview:self.elemField];
    
    UITextView *elemNotes = [[UITextView alloc] initWithFrame:CGRectMake(0, 0, 200, 200) textContainer:nil];
    elemNotes.frame = CGRectMake(407.0, 565.5, 294.0, 135.7);
    self.elemNotes = elemNotes;

    elemNotes.layer.borderColor = [UIColor colorWithWhite:0.7 alpha:0.7].CGColor;
    elemNotes.layer.borderWidth = 0.6;
    elemNotes.layer.cornerRadius = 6;
    elemNotes.layer.masksToBounds = YES;
    elemNotes.spellCheckingType = UITextSpellCheckingTypeNo;
    elemNotes.keyboardDismissMode = UIScrollViewKeyboardDismissModeOnDrag;
    
    elemNotes.font = [UIFont systemFontOfSize:16.1];
    elemNotes.textAlignment = NSTextAlignmentLeft;
    elemNotes.textColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850];
    elemNotes.tintColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.850];
    elemNotes.delegate = (id)self;
    elemNotes.placeholder = @"Anything else?";
    elemNotes.placeholderColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.425];
    {
        UIToolbar *toolbar = [[UIToolbar alloc] initWithFrame:CGRectMake(0.0f, 0.0f, 320.0f, 35.0f)];
        UIBarButtonItem *spacer = [[UIBarButtonItem alloc] initWithBarButtonSystemItem:UIBarButtonSystemItemFlexibleSpace target:nil action:nil];
        UIBarButtonItem *done = [[UIBarButtonItem alloc] initWithBarButtonSystemItem:UIBarButtonSystemItemDone target:self action:@selector(hideKeyboard:)];
        [toolbar setItems:@[spacer, done]];
        elemNotes.inputAccessoryView = toolbar;
    }

    [rootView addSubview:self.elemNotes];
    
    EVEKindsBadgeView *elemBadge = [[EVEKindsBadgeView alloc] initWithFrame:CGRectMake(45.0, 407.0, 271.4, 135.7)];
    self.elemBadge = elemBadge;

    elemBadge.userInteractionEnabled = NO;

    [rootView addSubview:self.elemBadge];
    
    EVEKindsPhotoView *elemPhoto = [[EVEKindsPhotoView alloc] initWithFrame:CGRectMake(45.0, 565.5, 145.0, 145.0)];
    self.elemPhoto = elemPhoto;

    elemPhoto.userInteractionEnabled = NO;

    [rootView addSubview:self.elemPhoto];
    
    EVEKindsZoomedView *elemZoomed = [[EVEKindsZoomedView alloc] initWithFrame:CGRectMake(226.0, 565.5, 145.0, 145.0)];
    self.elemZoomed = elemZoomed;

    [rootView addSubview:self.elemZoomed];
    
    self.locationManager = [[CLLocationManager alloc] init];
    self.locationManager.delegate = (id)self;
    MKMapView *elemMap = [[MKMapView alloc] initWithFrame:CGRectMake(45.0, 723.5, 316.6, 203.5)];
    self.elemMap = elemMap;

    {    MKCoordinateRegion region = elemMap.region;
        region.center = CLLocationCoordinate2DMake(60.170000, 24.940000);
        region.span.longitudeDelta = 0.05;  // a sensible default zoom level for viewing a city map
        region.span.latitudeDelta = 0.05;
        elemMap.region = [elemMap regionThatFits:region];
    if ([self.locationManager respondsToSelector:@selector(requestWhenInUseAuthorization)]) {
        [self.locationManager requestWhenInUseAuthorization];
    }
    CLAuthorizationStatus lmStatus = [CLLocationManager authorizationStatus];
    if (lmStatus >= kCLAuthorizationStatusAuthorized) {
        [self locationManager:self.locationManager didChangeAuthorizationStatus:lmStatus];
    }
    }

    [rootView addSubview:self.elemMap];
    
    EVEKindsPatternView *elemPattern = [[EVEKindsPatternView alloc] initWithFrame:CGRectMake(384.5, 723.5, 135.7, 135.7)];
    self.elemPattern = elemPattern;

    elemPattern.userInteractionEnabled = NO;

    [rootView addSubview:self.elemPattern];
    
    EVEKindsCardView *elemCard = [[EVEKindsCardView alloc] initWithFrame:CGRectMake(542.5, 723.5, 135.7, 135.7)];
    self.elemCard = elemCard;

    elemCard.userInteractionEnabled = NO;

    [rootView addSubview:self.elemCard];
    
    EVEKindsMovieView *elemMovie = [[EVEKindsMovieView alloc] initWithFrame:CGRectMake(384.5, 882.0, 282.0, 158.5)];
    self.elemMovie = elemMovie;

        [elemMovie loadAndPlayVideoWithCompletionHandler:^(BOOL loaded, NSError *error) {
                                                  }];
    elemMovie.userInteractionEnabled = NO;

    [rootView addSubview:self.elemMovie];
    
    WKWebView *elemWeb = [[WKWebView alloc] initWithFrame:CGRectMake(45.0, 1063.0, 316.6, 180.9)];
    self.elemWeb = elemWeb;

    elemWeb.backgroundColor = [UIColor clearColor];
    elemWeb.opaque = NO;
    [elemWeb loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:@"https://example.com/tides?port=north"]]];

    [rootView addSubview:self.elemWeb];
    
    UIButton *elemSouthPage = [UIButton buttonWithType:UIButtonTypeSystem];
    elemSouthPage.frame = CGRectMake(45.0, 1266.5, 316.6, 81.4);
    self.elemSouthPage = elemSouthPage;

    NSMutableParagraphStyle *pstyle_elemSouthPage = [[NSMutableParagraphStyle alloc] init];
    pstyle_elemSouthPage.lineSpacing = 0.0;
    pstyle_elemSouthPage.alignment = NSTextAlignmentLeft;
    NSMutableDictionary *elemSouthPageTextAttrs = [NSMutableDictionary dictionaryWithDictionary:@{
        NSParagraphStyleAttributeName: pstyle_elemSouthPage,
    }];
    self.elemSouthPageTextAttrs = elemSouthPageTextAttrs;
    [elemSouthPage setAttributedTitle:[[NSAttributedString alloc] initWithString:EVELocalizedString(@"gorvane_kinds_southpage_901553", @"") attributes:elemSouthPageTextAttrs] forState:UIControlStateNormal];
    elemSouthPage.titleLabel.font = [UIFont systemFontOfSize:18.0];
    elemSouthPage.titleLabel.numberOfLines = 0;
    elemSouthPage.titleLabel.lineBreakMode = NSLineBreakByWordWrapping;
    elemSouthPage.contentHorizontalAlignment = UIControlContentHorizontalAlignmentLeft;
    [elemSouthPage addTarget:self action:@selector(southPageTapAction:) forControlEvents:UIControlEventTouchUpInside];

    [rootView addSubview:self.elemSouthPage];
    
    
    self.dataSheetUpdatedElems = [NSMutableSet set];
    
    self.deferredDataSlotUpdates = [NSMutableSet set];
    
    [(EVEAppDelegate *)UIApplication.sharedApplication.delegate addObserver:self forKeyPath:@"dataSlot_headline" options:NSKeyValueObservingOptionInitial context:NULL];
    
    self.automaticallyAdjustsScrollViewInsets = NO;
    
    self.view = rootView;
    [self viewDidLoad];
}

- (void)dealloc
{
    @try {
        [(EVEAppDelegate *)UIApplication.sharedApplication.delegate removeObserver:self forKeyPath:@"dataSlot_headline" context:NULL];
    } @catch (NSException *exception) {}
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
    if ( ![self.dataSheetUpdatedElems containsObject:self.elemTabs]) {
        [self.elemTabs setAttributedTitle:[[NSAttributedString alloc] initWithString:EVELocalizedString(@"gorvane_kinds_tabs_238376", @"") attributes:self.elemTabsTextAttrs] forState:UIControlStateNormal];
    }
    if ( ![self.dataSheetUpdatedElems containsObject:self.elemGate]) {
        [self.elemGate setAttributedTitle:[[NSAttributedString alloc] initWithString:EVELocalizedString(@"gorvane_kinds_gate_960685", @"") attributes:self.elemGateTextAttrs] forState:UIControlStateNormal];
    }
    if ( ![self.dataSheetUpdatedElems containsObject:self.elemFixed]) {
        self.elemFixed.attributedText = [[NSAttributedString alloc] initWithString:EVELocalizedString(@"gorvane_kinds_fixed_773329", @"") attributes:self.elemFixedTextAttrs];
    }
    if ( ![self.dataSheetUpdatedElems containsObject:self.elemSouthPage]) {
        [self.elemSouthPage setAttributedTitle:[[NSAttributedString alloc] initWithString:EVELocalizedString(@"gorvane_kinds_southpage_901553", @"") attributes:self.elemSouthPageTextAttrs] forState:UIControlStateNormal];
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
    if ([name isEqualToString:@"dataSlot_headline"]) {  // content update for element 'title'
        self.elemTitle.attributedText = [[NSAttributedString alloc] initWithString:(((EVEAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_headline) ? [((EVEAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_headline description] : @"" attributes:self.elemTitleTextAttrs];
        [self repositionElements];
    }
    if ([name isEqualToString:@"dataSlot_headline"]) {  // content update for element 'web'
        [self.elemWeb loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:((EVEAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_headline]]];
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
        selector:@selector(dataSheetModified_localization:)
        name:@"DataSheetModified"
        object:[(id)[[UIApplication sharedApplication] delegate] dataSheetLocalizationSheet]];
    [self _updateLocalizedValues];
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

- (void)locationManager:(CLLocationManager *)manager didChangeAuthorizationStatus:(CLAuthorizationStatus)status
{
    if (status >= kCLAuthorizationStatusAuthorized) {
        [self.locationManager startUpdatingLocation];
        self.elemMap.showsUserLocation = YES;
    }
}

- (void)tabsTapAction:(id)sender
{
    Class cls = [EVETabsViewController class];
    UINavigationController *nav = self.navigationController;
    EVETabsViewController *viewCtrl = nil;
    for (UIViewController *existing in nav.viewControllers) {
        if ([existing isKindOfClass:cls]) {
            viewCtrl = (EVETabsViewController *)existing;
            break;
        }
    }
    if (viewCtrl) {
        [nav popToViewController:viewCtrl animated:YES];
    } else {
        viewCtrl = (EVETabsViewController *)[[cls alloc] init];
        viewCtrl.modalTransitionStyle = UIModalTransitionStyleCoverVertical;
        viewCtrl.navigationItem.hidesBackButton = YES;
        if (YES && nav) {
            [nav pushViewController:viewCtrl animated:YES];
        } else {
            [self presentViewController:viewCtrl animated:YES completion:NULL];
        }
    }

}


- (void)gateTapAction:(id)sender
{
    Class cls = [EVEGateViewController class];
    UINavigationController *nav = self.navigationController;
    EVEGateViewController *viewCtrl = nil;
    for (UIViewController *existing in nav.viewControllers) {
        if ([existing isKindOfClass:cls]) {
            viewCtrl = (EVEGateViewController *)existing;
            break;
        }
    }
    if (viewCtrl) {
        [nav popToViewController:viewCtrl animated:YES];
    } else {
        viewCtrl = (EVEGateViewController *)[[cls alloc] init];
        viewCtrl.modalTransitionStyle = UIModalTransitionStyleCoverVertical;
        viewCtrl.navigationItem.hidesBackButton = YES;
        if (YES && nav) {
            [nav pushViewController:viewCtrl animated:YES];
        } else {
            [self presentViewController:viewCtrl animated:YES completion:NULL];
        }
    }

}


- (void)backTapAction:(id)sender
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


- (void)southPageTapAction:(id)sender
{
    // Perform action 'Set web URL' on element 'web'
    [self.elemWeb loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:@"https://example.com/tides?port=south%20%22old%22"]]];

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
    
    NSArray *layoutDescs_elemTabs = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(46.0, 23.0+yOff, 320.84, 82.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 3.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(45.5, 22.5+yOff, 316.98, 81.51)], [NSValue valueWithCGPoint:CGPointMake(0.0, 2.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(45.0, 22.5+yOff, 315.01, 81.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 2.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(45.0, 22.5+yOff, 316.60, 81.41)], [NSValue valueWithCGPoint:CGPointMake(0.0, 2.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(43.0, 21.33+yOff, 300.43, 77.25)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(42.33, 21.33+yOff, 296.81, 76.32)], [NSValue valueWithCGPoint:CGPointMake(0.0, -22.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemTabs = [_overrideElementLayoutDescriptors objectForKey:@"Tabs"];
    if ((val = [override_elemTabs objectForKey:@"layoutDescs"]))
       layoutDescs_elemTabs = val;
    [self applyLayout:layoutDescs_elemTabs toView:self.elemTabs format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    {   // align button contents within frame using insets
        UIEdgeInsets insets = UIEdgeInsetsZero;
        insets.left += 2.3;
        insets.top += -2.3;
        self.elemTabs.titleEdgeInsets = insets;
        insets = UIEdgeInsetsZero;
        insets.left += -2.3;
        self.elemTabs.imageEdgeInsets = insets;
    }
    
    NSArray *layoutDescs_elemGate = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(46.0, 114.5+yOff, 320.84, 82.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 94.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(45.5, 113.0+yOff, 316.98, 81.51)], [NSValue valueWithCGPoint:CGPointMake(0.0, 93.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(45.0, 112.5+yOff, 315.01, 81.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 92.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(45.0, 113.0+yOff, 316.60, 81.41)], [NSValue valueWithCGPoint:CGPointMake(0.0, 93.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(43.0, 107.33+yOff, 300.43, 77.25)], [NSValue valueWithCGPoint:CGPointMake(0.0, 87.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(42.33, 106.0+yOff, 296.81, 76.32)], [NSValue valueWithCGPoint:CGPointMake(0.0, 62.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemGate = [_overrideElementLayoutDescriptors objectForKey:@"Gate"];
    if ((val = [override_elemGate objectForKey:@"layoutDescs"]))
       layoutDescs_elemGate = val;
    [self applyLayout:layoutDescs_elemGate toView:self.elemGate format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    {   // align button contents within frame using insets
        UIEdgeInsets insets = UIEdgeInsetsZero;
        insets.left = -self.elemGate.imageView.image.size.width;
        insets.right = self.elemGate.imageView.image.size.width;
        insets.left += 2.3;
        insets.top += -2.3;
        self.elemGate.titleEdgeInsets = insets;
        insets = UIEdgeInsetsZero;
        insets.left = self.elemGate.bounds.size.width - self.elemGate.imageView.image.size.width;
        insets.left += -2.3;
        self.elemGate.imageEdgeInsets = insets;
    }
    
    NSArray *layoutDescs_elemBack = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(46.0, 206.5+yOff, 320.84, 82.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 186.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(45.5, 204.0+yOff, 316.98, 81.51)], [NSValue valueWithCGPoint:CGPointMake(0.0, 184.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(45.0, 202.5+yOff, 315.01, 81.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 182.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(45.0, 203.5+yOff, 316.60, 81.41)], [NSValue valueWithCGPoint:CGPointMake(0.0, 183.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(43.0, 193.0+yOff, 300.43, 77.25)], [NSValue valueWithCGPoint:CGPointMake(0.0, 173.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(42.33, 190.67+yOff, 296.81, 76.32)], [NSValue valueWithCGPoint:CGPointMake(0.0, 146.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemBack = [_overrideElementLayoutDescriptors objectForKey:@"Back"];
    if ((val = [override_elemBack objectForKey:@"layoutDescs"]))
       layoutDescs_elemBack = val;
    [self applyLayout:layoutDescs_elemBack toView:self.elemBack format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    {   // align button contents within frame using insets
        UIEdgeInsets insets = UIEdgeInsetsZero;
        insets.left += 2.3;
        insets.top += -2.3;
        self.elemBack.titleEdgeInsets = insets;
        insets = UIEdgeInsetsZero;
        insets.left += -2.3;
        self.elemBack.imageEdgeInsets = insets;
    }
    
    NSArray *layoutDescs_elemSpot = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(46.0, 298.0+yOff, 320.84, 82.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 278.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(45.5, 294.5+yOff, 316.98, 81.51)], [NSValue valueWithCGPoint:CGPointMake(0.0, 274.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(45.0, 292.5+yOff, 315.01, 81.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 272.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(45.0, 294.0+yOff, 316.60, 81.41)], [NSValue valueWithCGPoint:CGPointMake(0.0, 274.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(43.0, 279.0+yOff, 300.43, 77.25)], [NSValue valueWithCGPoint:CGPointMake(0.0, 259.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(42.33, 275.67+yOff, 296.81, 76.32)], [NSValue valueWithCGPoint:CGPointMake(0.0, 231.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemSpot = [_overrideElementLayoutDescriptors objectForKey:@"Spot"];
    if ((val = [override_elemSpot objectForKey:@"layoutDescs"]))
       layoutDescs_elemSpot = val;
    [self applyLayout:layoutDescs_elemSpot toView:self.elemSpot format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    {   // align button contents within frame using insets
        UIEdgeInsets insets = UIEdgeInsetsZero;
        insets.left += 2.3;
        insets.top += -2.3;
        self.elemSpot.titleEdgeInsets = insets;
        insets = UIEdgeInsetsZero;
        insets.left += -2.3;
        self.elemSpot.imageEdgeInsets = insets;
    }
    
    NSArray *layoutDescs_elemTitle = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(389.5, 23.0+yOff, 320.84, 39.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 3.0)], @{ @"fitHeightToContent": @(YES) } ],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(385.0, 22.5+yOff, 316.98, 39.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 2.5)], @{ @"fitHeightToContent": @(YES) } ],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(382.5, 22.5+yOff, 315.01, 39.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 2.5)], @{ @"fitHeightToContent": @(YES) } ],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(384.5, 22.5+yOff, 316.60, 39.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 2.5)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(364.67, 21.33+yOff, 300.43, 36.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1.33)], @{ @"fitHeightToContent": @(YES) } ],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(360.33, 21.33+yOff, 296.81, 35.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, -22.67)], @{ @"fitHeightToContent": @(YES) } ],  // iphonex_portrait
    ];
    NSDictionary *override_elemTitle = [_overrideElementLayoutDescriptors objectForKey:@"title"];
    if ((val = [override_elemTitle objectForKey:@"layoutDescs"]))
       layoutDescs_elemTitle = val;
    [self applyLayout:layoutDescs_elemTitle toView:self.elemTitle format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemFixed = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(389.5, 137.5+yOff, 320.84, 72.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 117.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(385.0, 136.0+yOff, 316.98, 71.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 116.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(382.5, 135.0+yOff, 315.01, 71.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 115.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(384.5, 135.5+yOff, 316.60, 71.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 115.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(364.67, 128.67+yOff, 300.43, 66.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 108.67)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(360.33, 127.33+yOff, 296.81, 65.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 83.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemFixed = [_overrideElementLayoutDescriptors objectForKey:@"fixed"];
    if ((val = [override_elemFixed objectForKey:@"layoutDescs"]))
       layoutDescs_elemFixed = val;
    [self applyLayout:layoutDescs_elemFixed toView:self.elemFixed format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemField = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(389.5, 321.0+yOff, 320.84, 68.75)], [NSValue valueWithCGPoint:CGPointMake(0.0, 301.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(385.0, 317.0+yOff, 316.98, 67.92)], [NSValue valueWithCGPoint:CGPointMake(0.0, 297.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(382.5, 315.0+yOff, 315.01, 67.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 295.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(384.5, 316.5+yOff, 316.60, 67.84)], [NSValue valueWithCGPoint:CGPointMake(0.0, 296.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(364.67, 300.33+yOff, 300.43, 64.38)], [NSValue valueWithCGPoint:CGPointMake(0.0, 280.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(360.33, 296.67+yOff, 296.81, 63.60)], [NSValue valueWithCGPoint:CGPointMake(0.0, 252.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemField = [_overrideElementLayoutDescriptors objectForKey:@"field"];
    if ((val = [override_elemField objectForKey:@"layoutDescs"]))
       layoutDescs_elemField = val;
    [self applyLayout:layoutDescs_elemField toView:self.elemField format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemNotes = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(412.5, 573.0+yOff, 297.92, 137.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 553.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(407.5, 566.0+yOff, 294.34, 135.85)], [NSValue valueWithCGPoint:CGPointMake(0.0, 546.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(405.0, 562.5+yOff, 292.51, 135.01)], [NSValue valueWithCGPoint:CGPointMake(0.0, 542.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(407.0, 565.5+yOff, 293.98, 135.68)], [NSValue valueWithCGPoint:CGPointMake(0.0, 545.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(386.33, 536.33+yOff, 278.97, 128.75)], [NSValue valueWithCGPoint:CGPointMake(0.0, 516.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(381.67, 530.0+yOff, 275.61, 127.20)], [NSValue valueWithCGPoint:CGPointMake(0.0, 486.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemNotes = [_overrideElementLayoutDescriptors objectForKey:@"notes"];
    if ((val = [override_elemNotes objectForKey:@"layoutDescs"]))
       layoutDescs_elemNotes = val;
    [self applyLayout:layoutDescs_elemNotes toView:self.elemNotes format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemBadge = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(46.0, 412.5+yOff, 275.0, 137.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 392.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(45.5, 407.5+yOff, 271.69, 135.85)], [NSValue valueWithCGPoint:CGPointMake(0.0, 387.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(45.0, 405.0+yOff, 270.01, 135.01)], [NSValue valueWithCGPoint:CGPointMake(0.0, 385.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(45.0, 407.0+yOff, 271.37, 135.68)], [NSValue valueWithCGPoint:CGPointMake(0.0, 387.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(43.0, 386.33+yOff, 257.51, 128.75)], [NSValue valueWithCGPoint:CGPointMake(0.0, 366.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(42.33, 381.67+yOff, 254.41, 127.20)], [NSValue valueWithCGPoint:CGPointMake(0.0, 337.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemBadge = [_overrideElementLayoutDescriptors objectForKey:@"badge"];
    if ((val = [override_elemBadge objectForKey:@"layoutDescs"]))
       layoutDescs_elemBadge = val;
    [self applyLayout:layoutDescs_elemBadge toView:self.elemBadge format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemPhoto = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(46.0, 573.0+yOff, 147.0, 147.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 553.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(45.5, 566.0+yOff, 145.0, 145.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 546.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(45.0, 562.5+yOff, 144.5, 144.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 542.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(45.0, 565.5+yOff, 145.0, 145.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 545.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(43.0, 536.33+yOff, 137.67, 137.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 516.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(42.33, 530.0+yOff, 136.0, 136.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 486.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemPhoto = [_overrideElementLayoutDescriptors objectForKey:@"photo"];
    if ((val = [override_elemPhoto objectForKey:@"layoutDescs"]))
       layoutDescs_elemPhoto = val;
    NSArray *layoutAssocData_elemPhoto = @[
      @[@4, @{
        @"contentTransformMatricesString": @"[2.296875000, 0.0, 0.0, 2.296875000, 0.0, 0.0]; [2.296875000, 0.0, 0.0, 2.296875000, 0.0, 0.0]",
      }],
      @[@6, @{
        @"contentTransformMatricesString": @"[2.265625000, 0.0, 0.0, 2.265625000, 0.0, 0.0]; [2.265625000, 0.0, 0.0, 2.265625000, 0.0, 0.0]",
      }],
      @[@16, @{
        @"contentTransformMatricesString": @"[2.257812500, 0.0, 0.0, 2.257812500, 0.0, 0.0]; [2.257812500, 0.0, 0.0, 2.257812500, 0.0, 0.0]",
      }],
      @[@18, @{
        @"contentTransformMatricesString": @"[2.265625000, 0.0, 0.0, 2.265625000, 0.0, 0.0]; [2.265625000, 0.0, 0.0, 2.265625000, 0.0, 0.0]",
      }],
      @[@20, @{
        @"contentTransformMatricesString": @"[2.151041667, 0.0, 0.0, 2.151041667, 0.0, 0.0]; [2.151041667, 0.0, 0.0, 2.151041667, 0.0, 0.0]",
      }],
      @[@24, @{
        @"contentTransformMatricesString": @"[2.125, 0.0, 0.0, 2.125, 0.0, 0.0]; [2.125, 0.0, 0.0, 2.125, 0.0, 0.0]",
      }],
    ];
    if ((val = [override_elemPhoto objectForKey:@"associatedData"]))
       layoutAssocData_elemPhoto = val;
    [self applyLayout:layoutDescs_elemPhoto toView:self.elemPhoto format:format associatedData:layoutAssocData_elemPhoto flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemZoomed = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(229.0, 573.0+yOff, 147.0, 147.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 553.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(226.5, 566.0+yOff, 145.0, 145.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 546.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(225.0, 562.5+yOff, 144.5, 144.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 542.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(226.0, 565.5+yOff, 145.0, 145.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 545.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(214.67, 536.33+yOff, 137.67, 137.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 516.33)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(212.0, 530.0+yOff, 136.0, 136.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 486.0)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemZoomed = [_overrideElementLayoutDescriptors objectForKey:@"zoomed"];
    if ((val = [override_elemZoomed objectForKey:@"layoutDescs"]))
       layoutDescs_elemZoomed = val;
    NSArray *layoutAssocData_elemZoomed = @[
      @[@4, @{
        @"contentTransformMatricesString": @"[4.593750000, 0.0, 0.0, 4.593750000, 0.0, 0.0]; [4.593750000, 0.0, 0.0, 4.593750000, 0.0, 0.0]",
      }],
      @[@6, @{
        @"contentTransformMatricesString": @"[4.531250000, 0.0, 0.0, 4.531250000, 0.0, 0.0]; [4.531250000, 0.0, 0.0, 4.531250000, 0.0, 0.0]",
      }],
      @[@16, @{
        @"contentTransformMatricesString": @"[4.515625000, 0.0, 0.0, 4.515625000, 0.0, 0.0]; [4.515625000, 0.0, 0.0, 4.515625000, 0.0, 0.0]",
      }],
      @[@18, @{
        @"contentTransformMatricesString": @"[4.531250000, 0.0, 0.0, 4.531250000, 0.0, 0.0]; [4.531250000, 0.0, 0.0, 4.531250000, 0.0, 0.0]",
      }],
      @[@20, @{
        @"contentTransformMatricesString": @"[4.302083333, 0.0, 0.0, 4.302083333, 0.0, 0.0]; [4.302083333, 0.0, 0.0, 4.302083333, 0.0, 0.0]",
      }],
      @[@24, @{
        @"contentTransformMatricesString": @"[4.250, 0.0, 0.0, 4.250, 0.0, 0.0]; [4.250, 0.0, 0.0, 4.250, 0.0, 0.0]",
      }],
    ];
    if ((val = [override_elemZoomed objectForKey:@"associatedData"]))
       layoutAssocData_elemZoomed = val;
    [self applyLayout:layoutDescs_elemZoomed toView:self.elemZoomed format:format associatedData:layoutAssocData_elemZoomed flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemMap = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(46.0, 733.5+yOff, 320.84, 206.25)], [NSValue valueWithCGPoint:CGPointMake(0.0, 713.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(45.5, 724.5+yOff, 316.98, 203.77)], [NSValue valueWithCGPoint:CGPointMake(0.0, 704.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(45.0, 720.0+yOff, 315.01, 202.51)], [NSValue valueWithCGPoint:CGPointMake(0.0, 700.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(45.0, 723.5+yOff, 316.60, 203.53)], [NSValue valueWithCGPoint:CGPointMake(0.0, 703.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(43.0, 686.67+yOff, 300.43, 193.13)], [NSValue valueWithCGPoint:CGPointMake(0.0, 666.67)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(42.33, 678.33+yOff, 296.81, 190.81)], [NSValue valueWithCGPoint:CGPointMake(0.0, 634.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemMap = [_overrideElementLayoutDescriptors objectForKey:@"map"];
    if ((val = [override_elemMap objectForKey:@"layoutDescs"]))
       layoutDescs_elemMap = val;
    [self applyLayout:layoutDescs_elemMap toView:self.elemMap format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemPattern = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(389.5, 733.5+yOff, 137.50, 137.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 713.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(385.0, 724.5+yOff, 135.85, 135.85)], [NSValue valueWithCGPoint:CGPointMake(0.0, 704.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(382.5, 720.0+yOff, 135.01, 135.01)], [NSValue valueWithCGPoint:CGPointMake(0.0, 700.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(384.5, 723.5+yOff, 135.68, 135.68)], [NSValue valueWithCGPoint:CGPointMake(0.0, 703.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(364.67, 686.67+yOff, 128.75, 128.75)], [NSValue valueWithCGPoint:CGPointMake(0.0, 666.67)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(360.33, 678.33+yOff, 127.20, 127.20)], [NSValue valueWithCGPoint:CGPointMake(0.0, 634.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemPattern = [_overrideElementLayoutDescriptors objectForKey:@"pattern"];
    if ((val = [override_elemPattern objectForKey:@"layoutDescs"]))
       layoutDescs_elemPattern = val;
    [self applyLayout:layoutDescs_elemPattern toView:self.elemPattern format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemCard = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(550.0, 733.5+yOff, 137.50, 137.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 713.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(543.5, 724.5+yOff, 135.85, 135.85)], [NSValue valueWithCGPoint:CGPointMake(0.0, 704.5)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(540.0, 720.0+yOff, 135.01, 135.01)], [NSValue valueWithCGPoint:CGPointMake(0.0, 700.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(542.5, 723.5+yOff, 135.68, 135.68)], [NSValue valueWithCGPoint:CGPointMake(0.0, 703.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(515.0, 686.67+yOff, 128.75, 128.75)], [NSValue valueWithCGPoint:CGPointMake(0.0, 666.67)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(508.67, 678.33+yOff, 127.20, 127.20)], [NSValue valueWithCGPoint:CGPointMake(0.0, 634.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemCard = [_overrideElementLayoutDescriptors objectForKey:@"card"];
    if ((val = [override_elemCard objectForKey:@"layoutDescs"]))
       layoutDescs_elemCard = val;
    [self applyLayout:layoutDescs_elemCard toView:self.elemCard format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemMovie = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(389.5, 894.0+yOff, 286.0, 160.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 874.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(385.0, 883.0+yOff, 282.5, 158.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 863.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(382.5, 877.5+yOff, 281.0, 158.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 857.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(384.5, 882.0+yOff, 282.0, 158.5)], [NSValue valueWithCGPoint:CGPointMake(0.0, 862.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(364.67, 837.0+yOff, 267.33, 150.33)], [NSValue valueWithCGPoint:CGPointMake(0.0, 817.0)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(360.33, 826.67+yOff, 264.33, 148.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 782.67)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemMovie = [_overrideElementLayoutDescriptors objectForKey:@"movie"];
    if ((val = [override_elemMovie objectForKey:@"layoutDescs"]))
       layoutDescs_elemMovie = val;
    [self applyLayout:layoutDescs_elemMovie toView:self.elemMovie format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemWeb = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(46.0, 1077.0+yOff, 320.84, 183.34)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1057.0)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(45.5, 1064.0+yOff, 316.98, 181.13)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1044.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(45.0, 1057.5+yOff, 315.01, 180.01)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1037.5)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(45.0, 1063.0+yOff, 316.60, 180.91)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1043.0)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(43.0, 1008.67+yOff, 300.43, 171.67)], [NSValue valueWithCGPoint:CGPointMake(0.0, 988.67)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(42.33, 996.33+yOff, 296.81, 169.60)], [NSValue valueWithCGPoint:CGPointMake(0.0, 952.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemWeb = [_overrideElementLayoutDescriptors objectForKey:@"web"];
    if ((val = [override_elemWeb objectForKey:@"layoutDescs"]))
       layoutDescs_elemWeb = val;
    [self applyLayout:layoutDescs_elemWeb toView:self.elemWeb format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    
    NSArray *layoutDescs_elemSouthPage = @[
    @[@4, [NSValue valueWithCGRect:CGRectMake(46.0, 1283.5+yOff, 320.84, 82.50)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1263.5)]],  // iphoneclassic_portrait
    @[@6, [NSValue valueWithCGRect:CGRectMake(45.5, 1268.0+yOff, 316.98, 81.51)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1248.0)]],  // iphone5_portrait
    @[@16, [NSValue valueWithCGRect:CGRectMake(45.0, 1260.0+yOff, 315.01, 81.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1240.0)]],  // ipad_portrait
    @[@18, [NSValue valueWithCGRect:CGRectMake(45.0, 1266.5+yOff, 316.60, 81.41)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1246.5)]],  // iphone6_portrait
    @[@20, [NSValue valueWithCGRect:CGRectMake(43.0, 1201.67+yOff, 300.43, 77.25)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1181.67)]],  // iphone6plus_portrait
    @[@24, [NSValue valueWithCGRect:CGRectMake(42.33, 1187.33+yOff, 296.81, 76.32)], [NSValue valueWithCGPoint:CGPointMake(0.0, 1143.33)]],  // iphonex_portrait
    ];
    NSDictionary *override_elemSouthPage = [_overrideElementLayoutDescriptors objectForKey:@"South page"];
    if ((val = [override_elemSouthPage objectForKey:@"layoutDescs"]))
       layoutDescs_elemSouthPage = val;
    [self applyLayout:layoutDescs_elemSouthPage toView:self.elemSouthPage format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];
    {   // align button contents within frame using insets
        UIEdgeInsets insets = UIEdgeInsetsZero;
        insets.left += 2.3;
        insets.top += -2.3;
        self.elemSouthPage.titleEdgeInsets = insets;
        insets = UIEdgeInsetsZero;
        insets.left += -2.3;
        self.elemSouthPage.imageEdgeInsets = insets;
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

+ (void)applyFadeMaskToLabel:(UITextView *)label
{
    CGSize fitting = [label sizeThatFits:CGSizeMake(label.bounds.size.width, CGFLOAT_MAX)];
    if (fitting.height > label.bounds.size.height) {
        CAGradientLayer *mask = (id)label.layer.mask;
        if ( ![mask isKindOfClass:[CAGradientLayer class]]) {
            mask = [CAGradientLayer layer];
            mask.colors = @[(__bridge id)[UIColor whiteColor].CGColor, (__bridge id)[UIColor clearColor].CGColor];
            mask.startPoint = CGPointMake(0.5, 0.5);
            mask.endPoint = CGPointMake(0.5, 1.0);
            label.layer.mask = mask;
        }
        mask.frame = label.bounds;
    } else {
        label.layer.mask = nil;
    }
}

@end
