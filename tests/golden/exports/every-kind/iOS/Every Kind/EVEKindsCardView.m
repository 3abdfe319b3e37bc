#import "EVEKindsCardView.h"

@interface EVEKindsCardView () 
@end

@implementation EVEKindsCardView

- (id)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    
    UIImage *image = [UIImage imageNamed:@"EVEKindsCard"];
    self.layer.contents = (__bridge id)(image.CGImage);

    return self;
}

@end
