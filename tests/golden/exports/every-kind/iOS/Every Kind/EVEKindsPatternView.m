#import "EVEKindsPatternView.h"

@interface EVEKindsPatternView () 
@end

@implementation EVEKindsPatternView

- (id)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    
    UIImage *image = [UIImage imageNamed:@"EVEKindsPattern"];
    self.layer.contents = (__bridge id)(image.CGImage);

    return self;
}

@end
