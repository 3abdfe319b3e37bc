/*
 * Declares a drawer delegate protocol that presents a view controller, by class, with animation,
 * transition style, page index and navigation stack options, or dismisses one. The menu controller
 * holds that delegate weakly.
 */
#import <UIKit/UIKit.h>

@protocol ZEBDrawerDelegate
- (void)drawer:(id)drawer shouldPresentViewControllerOfClass:(Class)viewCtrlCls animated:(BOOL)animated transitionStyle:(UIModalTransitionStyle)transitionStyle pageIndex:(NSInteger)pageIndex addToNav:(BOOL)addToNav addOnTopOfNavStack:(BOOL)addOnTopOfNavStack;
- (void)drawer:(id)drawer shouldDismissViewControllerAnimated:(BOOL)animated;
@end

@interface ZEBMenuViewController : UIViewController
@property (nonatomic, weak) id<ZEBDrawerDelegate> delegate;
@end
