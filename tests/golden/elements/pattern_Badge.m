#import "Badge.h"

@interface Badge () 
@end

@implementation Badge

- (id)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    
    UIImage *image = [UIImage imageNamed:@"Badge"];
    self.layer.contents = (__bridge id)(image.CGImage);

    return self;
}

@end
