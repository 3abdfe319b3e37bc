#import "EVEKindsPhotoView.h"

@interface EVEKindsPhotoView () 
@property (nonatomic) CGAffineTransform contentTransform;
@property (nonatomic) BOOL usesInnerViewForContent;
@property (nonatomic) CALayer *contentLayer;
@end

@implementation EVEKindsPhotoView

- (id)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    self.contentTransform = CGAffineTransformIdentity;
    
    // We access this image by name as needed because the OS can better decide whether to cache it.
    self.imageName = @"EVEKindsPhoto.png";
    self.clipsToBounds = YES;
    
    // This value represents scaling applied to the image by Gorvane Zavira on export.
    self.contentOriginalScale = 1.0;
    
    return self;
}

- (CGSize)sizeThatFits:(CGSize)size
{
    UIImage *image = _overrideImage ?: (self.imageName) ? [UIImage imageNamed:self.imageName] : nil;
    CGSize contentSize = (image) ? image.size : size;
    return CGSizeMake(size.width, size.width * (contentSize.height/contentSize.width));
}

- (BOOL)isOpaque
{
    return NO;
}

- (void)drawRect:(CGRect)rect
{
    UIImage *image = _overrideImage ?: [UIImage imageNamed:_imageName];
    if ( !image)
        return;
    
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    CGContextSaveGState(ctx);
    if (_overrideImage) {
        // A picture from data is placed by the crop rules instead of the exported transform.
        [image drawInRect:[self _layoutRectForImage:image bounds:self.bounds]];
    } else {
        CGContextConcatCTM(ctx, _contentTransform);
        [image drawAtPoint:CGPointZero];
    }
    CGContextRestoreGState(ctx);
}

// The string holds two matrices, "[a, b, c, d, tx, ty]; [a, b, c, d, tx, ty]": the element root's and the
// picture's, each mapping into the view (in points); the picture's includes the root's and places the
// picture. The exported picture may be stored smaller than it was designed (contentOriginalScale), so its
// pixels are scaled back up first.
- (CGAffineTransform)_affineTransformFromMatrixString:(NSString *)str
{
    NSCharacterSet *brackets = [NSCharacterSet characterSetWithCharactersInString:@"[] "];
    NSArray *values = [[str stringByTrimmingCharactersInSet:brackets] componentsSeparatedByString:@","];
    if (values.count != 6)
        return CGAffineTransformIdentity;
    return CGAffineTransformMake([[values objectAtIndex:0] doubleValue], [[values objectAtIndex:1] doubleValue],
                                 [[values objectAtIndex:2] doubleValue], [[values objectAtIndex:3] doubleValue],
                                 [[values objectAtIndex:4] doubleValue], [[values objectAtIndex:5] doubleValue]);
}

- (void)setContentTransformMatricesString:(NSString *)str
{
    if (str && _contentTransformMatricesString && [str isEqualToString:_contentTransformMatricesString])
        return;
    _contentTransformMatricesString = [str copy];

    // nil keeps the current transform and only brings the content up to date.
    if (str) {
        NSArray *matrices = [str componentsSeparatedByString:@";"];
        CGAffineTransform trs = [self _affineTransformFromMatrixString:[matrices objectAtIndex:matrices.count - 1]];
        CGFloat sc = (self.contentOriginalScale > 0.0) ? self.contentOriginalScale : 1.0;
        self.contentTransform = CGAffineTransformConcat(CGAffineTransformMakeScale(1.0 / sc, 1.0 / sc), trs);
    }

    [self setNeedsDisplay];
}

- (void)setOverrideImage:(UIImage *)overrideImage
{
    _overrideImage = overrideImage;
    
    [self setContentTransformMatricesString:nil];  // forces update of sublayers
    [self setNeedsDisplay];
}

// Where a picture from data goes in the bounds: it fills them when the overflowing axis may be cropped,
// else it fits inside them; centred either way.
- (CGRect)_layoutRectForImage:(UIImage *)image bounds:(CGRect)bounds
{
    const BOOL cropTopBottom = YES;
    const BOOL cropLeftRight = YES;
    CGSize imageSize = image.size;
    if (imageSize.width <= 0.0 || imageSize.height <= 0.0 || bounds.size.width <= 0.0 || bounds.size.height <= 0.0)
        return bounds;

    CGFloat scX = bounds.size.width / imageSize.width;
    CGFloat scY = bounds.size.height / imageSize.height;
    // A picture wider than the bounds overflows left and right when filling them, a taller one top and bottom.
    BOOL fill = (scY > scX) ? cropLeftRight : cropTopBottom;
    CGFloat sc = (fill) ? MAX(scX, scY) : MIN(scX, scY);
    CGSize size = CGSizeMake(imageSize.width * sc, imageSize.height * sc);
    return CGRectMake(bounds.origin.x + (bounds.size.width - size.width) * 0.5,
                      bounds.origin.y + (bounds.size.height - size.height) * 0.5,
                      size.width, size.height);
}

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect
{
}

@end
