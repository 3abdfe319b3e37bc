#import <UIKit/UIKit.h>

@interface ZEBCardView : UIView
@property (nonatomic, weak) id tapTarget;
@property (nonatomic) SEL tapAction;
@property (nonatomic) BOOL sendTapActionOnTouchEnd;
@end

@implementation ZEBCardView

- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event
{
    if ( !self.sendTapActionOnTouchEnd && self.tapTarget && self.tapAction) {
        void (*impFunc)(id, SEL, id) = (void *)[self.tapTarget methodForSelector:self.tapAction];
        impFunc(self.tapTarget, self.tapAction, self);
    }
}

- (void)touchesMoved:(NSSet *)touches withEvent:(UIEvent *)event
{
}

- (void)touchesEnded:(NSSet *)touches withEvent:(UIEvent *)event
{
    if (self.sendTapActionOnTouchEnd && self.tapTarget && self.tapAction) {
        void (*impFunc)(id, SEL, id) = (void *)[self.tapTarget methodForSelector:self.tapAction];
        impFunc(self.tapTarget, self.tapAction, self);
    }
}

- (void)touchesCancelled:(NSSet *)touches withEvent:(UIEvent *)event
{
}

@end
