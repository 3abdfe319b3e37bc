#import "XYZHomeViewController.h"

@interface XYZHomeViewController () <UIPageViewControllerDataSource, UIPageViewControllerDelegate>
@property (nonatomic) NSArray *pages;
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

        self.dataSource = self;
        XYZHomePage0ViewController *page0 = [[XYZHomePage0ViewController alloc] initWithNibName:nil bundle:nil];
        page0.containerViewController = self;
        [(NSMutableArray *)_pages addObject:page0];

        XYZHomePage1ViewController *page1 = [[XYZHomePage1ViewController alloc] initWithNibName:nil bundle:nil];
        page1.containerViewController = self;
        [(NSMutableArray *)_pages addObject:page1];

        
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

- (void)_updatePageIndicator:(NSInteger)idx
{
    _pageTextField.text = [NSString stringWithFormat:@"%ld / %ld", (long)(idx + 1), (long)_pages.count];
}

- (BOOL)textFieldShouldBeginEditing:(UITextField *)textField
{
    if (textField == _pageTextField) {
        return NO;
    }
    return YES;
}

- (void)viewDidLoad
{
    UITextField *field = [[UITextField alloc] initWithFrame:CGRectMake(0, self.view.frame.size.height - 31.5, 375.0, 31.5)];
    field.autoresizingMask = UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleWidth;
    field.backgroundColor = [UIColor colorWithWhite:1.0 alpha:0.6];
    field.leftView = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 24, 20)];  // left padding
    field.leftViewMode = UITextFieldViewModeAlways;
    field.delegate = (id)self;
    
    [self.view addSubview:field];
    _pageTextField = field;
    [self _updatePageIndicator:0];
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
    [self _updatePageIndicator:idx];
}

@end
