#import "XYZHomeViewController.h"
#import "XYZAppDelegate.h"

@interface XYZHomeViewController () <UIPageViewControllerDataSource, UIPageViewControllerDelegate>
@property (nonatomic) NSArray *pages;
@property (nonatomic) XYZMembersDataSheet *dataSheet;
@end

@implementation XYZHomeViewController

- (id)initWithNibName:(NSString *)nibNameOrNil bundle:(NSBundle *)nibBundleOrNil
{
    return [self init];
}

- (id)init
{
    self = [self initWithTransitionStyle:UIPageViewControllerTransitionStyleScroll
                   navigationOrientation:UIPageViewControllerNavigationOrientationHorizontal
                                 options:nil];
    if (self) {
        self.delegate = self;
        self.pages = [NSMutableArray array];
        self.dataSheet = [(id)[[UIApplication sharedApplication] delegate] membersDataSheet];

        self.dataSource = self;
        NSInteger numRows = self.dataSheet.rows.count;
        for (NSInteger i = 0; i < numRows; i++) {
            XYZHomePageViewController *page = [[XYZHomePageViewController alloc] initWithNibName:nil bundle:nil];
            [(NSMutableArray *)_pages addObject:page];
            page.dataSheet = self.dataSheet;
            page.dataSheetRowIndex = i;
        }
        NSLog(@"inited %@ with %ld pages, datasheet: %@", NSStringFromClass(self.class), (long)numRows, self.dataSheet);

        
        if ([_pages count] > 0) {
            [self setViewControllers:[_pages subarrayWithRange:NSMakeRange(0, 1)]
                           direction:UIPageViewControllerNavigationDirectionForward
                            animated:NO
                          completion:NULL];
        }
        
        self.automaticallyAdjustsScrollViewInsets = NO;
        
        self.navigationItem.title = @"Home";
    }
    return self;
}

- (BOOL)prefersStatusBarHidden
{
    return NO;
}

- (void)goToPage:(NSInteger)idx
{
    if (idx < 0 || idx >= _pages.count) {
        NSLog(@"** %s: page index out of bounds: %ld", __func__, (long)idx);
        return;
    }
    if (idx == [_pages indexOfObject:[[self viewControllers] lastObject]]) {
        return;  // page didn't change
    }
    [self setViewControllers:[_pages subarrayWithRange:NSMakeRange(idx, 1)]
                   direction:UIPageViewControllerNavigationDirectionForward
                    animated:NO
                  completion:NULL];
    
    [self _currentPageChanged:idx];
}

- (void)viewDidAppear:(BOOL)animated
{
    [super viewDidAppear:animated];
    
    if (self.navigationController) {
        UIScrollView *scrollView = self.view.subviews[0];
        
        CGPoint offset = scrollView.contentOffset;
        if (offset.y < 0.0) {
            offset.y = 0.0;
            scrollView.contentOffset = offset;
        }
    }
}

- (IBAction)pageChanged:(id)sender
{
    [self goToPage:[sender currentPage]];
}

- (void)viewDidLoad
{
    UIPageControl *pageControl = [[UIPageControl alloc] initWithFrame:CGRectMake(0, self.view.frame.size.height - 40.0, self.view.frame.size.width, 40.0)];
    pageControl.autoresizingMask = UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleWidth;
    pageControl.numberOfPages = self.dataSheet.rows.count;
    pageControl.pageIndicatorTintColor = [UIColor colorWithWhite:0.0 alpha:0.33];
    pageControl.currentPageIndicatorTintColor = [UIColor colorWithWhite:0.0 alpha:0.7];
    // handle changing page by clicking on the page control.
    [pageControl addTarget:self action:@selector(pageChanged:) forControlEvents:UIControlEventValueChanged];
    [self.view addSubview:pageControl];
    _pageControl = pageControl;
}

- (UIViewController *)pageViewController:(UIPageViewController *)pageViewController
      viewControllerBeforeViewController:(UIViewController *)viewController
{
    NSUInteger idx = [_pages indexOfObject:viewController];
    if (idx == NSNotFound || idx == 0) {
        return nil;
    }
    return _pages[idx - 1];
}

- (UIViewController *)pageViewController:(UIPageViewController *)pageViewController
       viewControllerAfterViewController:(UIViewController *)viewController
{
    NSUInteger idx = [_pages indexOfObject:viewController];
    if (idx == NSNotFound || idx + 1 >= _pages.count) {
        return nil;
    }
    return _pages[idx + 1];
}

- (void)pageViewController:(UIPageViewController *)pageViewController
        didFinishAnimating:(BOOL)finished
   previousViewControllers:(NSArray *)previousViewControllers
       transitionCompleted:(BOOL)completed
{
    id vc = [[pageViewController viewControllers] lastObject];
    NSInteger idx = [_pages indexOfObject:vc];
    if (idx != NSNotFound) {
        [self _currentPageChanged:idx];
    }
}

- (void)_currentPageChanged:(NSInteger)idx
{
    _pageControl.currentPage = idx;
}

@end
