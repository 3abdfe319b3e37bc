#import "MainPatternView.h"

@interface MainPatternView () 
@end

@implementation MainPatternView

- (id)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    
    UIImage *image = [UIImage imageNamed:@"MainPattern"];
    self.layer.contents = (__bridge id)(image.CGImage);

    return self;
}

@end
