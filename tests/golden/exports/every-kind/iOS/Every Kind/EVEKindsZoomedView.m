#import "EVEKindsZoomedView.h"

@interface EVEKindsZoomedView () 
@property (nonatomic) CGAffineTransform contentTransform;
@property (nonatomic) BOOL usesInnerViewForContent;
@property (nonatomic) CALayer *contentLayer;

// editing state for gesture-based pinch zoom
@property (nonatomic) CGAffineTransform userGestureTransform;
@property (nonatomic) NSInteger activeGestures;
@property (nonatomic) CGAffineTransform userGestureTransformAtStart;
@property (nonatomic) CGPoint centerPointInGesture;
@property (nonatomic) CGPoint panInGesture;
@property (nonatomic) CGFloat scaleInGesture;
@property (nonatomic) CGFloat rotationInGesture;
@property (nonatomic) UIGestureRecognizer *panGestureRecognizer;

@end

@implementation EVEKindsZoomedView

- (id)initWithFrame:(CGRect)frame
{
    self = [super initWithFrame:frame];
    self.contentTransform = CGAffineTransformIdentity;
    
    // We access this image by name as needed because the OS can better decide whether to cache it.
    self.imageName = @"EVEKindsZoomed.png";
    self.clipsToBounds = YES;
    
    // This value represents scaling applied to the image by Gorvane Zavira on export.
    self.contentOriginalScale = 1.0;
    
    
    self.userInteractionEnabled = YES;
    self.userGestureTransform = CGAffineTransformIdentity;
    self.centerPointInGesture = CGPointZero;
    self.panInGesture = CGPointZero;
    self.scaleInGesture = 1.0;
    self.rotationInGesture = 0.0;
    
    UIGestureRecognizer *gr;
    gr = [[UIPanGestureRecognizer alloc] initWithTarget:self action:@selector(handlePanGesture:)];
    gr.delegate = (id)self;
    [self addGestureRecognizer:gr];
    gr.enabled = NO;
    self.panGestureRecognizer = gr;
    gr = [[UIPinchGestureRecognizer alloc] initWithTarget:self action:@selector(handlePinchGesture:)];
    gr.delegate = (id)self;
    [self addGestureRecognizer:gr];
    return self;
}

- (CGSize)sizeThatFits:(CGSize)size
{
    UIImage *image = _overrideImage ?: (self.imageName) ? [UIImage imageNamed:self.imageName] : nil;
    CGSize contentSize = (image) ? image.size : size;
    return CGSizeMake(size.width, size.width * (contentSize.height/contentSize.width));
}

// --- pinch zoom: the user's pan, pinch and rotation are kept in userGestureTransform, applied on top of
// the exported content transform; panning is possible once the picture is zoomed in.
- (BOOL)gestureRecognizer:(UIGestureRecognizer *)gr shouldRecognizeSimultaneouslyWithGestureRecognizer:(UIGestureRecognizer *)other
{
    return YES;
}

- (void)_beginUserGesture:(UIGestureRecognizer *)gr
{
    if (self.activeGestures == 0) {
        self.userGestureTransformAtStart = self.userGestureTransform;
        self.centerPointInGesture = [gr locationInView:self];
        self.panInGesture = CGPointZero;
        self.scaleInGesture = 1.0;
        self.rotationInGesture = 0.0;
    }
    self.activeGestures++;
}

- (void)_endUserGesture
{
    if (self.activeGestures > 0)
        self.activeGestures--;
    CGAffineTransform t = self.userGestureTransform;
    self.panGestureRecognizer.enabled = (t.a * t.a + t.c * t.c > 1.0001);
}

- (void)_applyUserGesture
{
    const CGFloat minZoom = 0.100;
    const CGFloat maxZoom = 10.000;
    CGAffineTransform start = self.userGestureTransformAtStart;
    CGFloat startScaleSq = start.a * start.a + start.c * start.c;
    CGFloat sc = self.scaleInGesture;
    if (startScaleSq * sc * sc < minZoom * minZoom)
        sc = minZoom / sqrt(startScaleSq);
    if (startScaleSq * sc * sc > maxZoom * maxZoom)
        sc = maxZoom / sqrt(startScaleSq);

    CGPoint c = self.centerPointInGesture;
    CGAffineTransform t = CGAffineTransformMakeTranslation(-c.x, -c.y);
    t = CGAffineTransformConcat(t, CGAffineTransformMakeRotation(self.rotationInGesture));
    t = CGAffineTransformConcat(t, CGAffineTransformMakeScale(sc, sc));
    t = CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(c.x + self.panInGesture.x, c.y + self.panInGesture.y));
    self.userGestureTransform = CGAffineTransformConcat(start, t);

    CALayer *layer = self.contentLayer;
    if (layer && !_overrideImage) {
        layer.affineTransform = CGAffineTransformConcat(_contentTransform, self.userGestureTransform);
    } else if (layer) {
        layer.affineTransform = self.userGestureTransform;
    }
}

- (void)_handleUserGesture:(UIGestureRecognizer *)gr
{
    if (gr.state == UIGestureRecognizerStateBegan) {
        [self _beginUserGesture:gr];
    } else if (gr.state != UIGestureRecognizerStateChanged) {
        [self _endUserGesture];
        return;
    }
    [self _applyUserGesture];
}

- (void)handlePanGesture:(UIPanGestureRecognizer *)gr
{
    self.panInGesture = [gr translationInView:self];
    [self _handleUserGesture:gr];
}

- (void)handlePinchGesture:(UIPinchGestureRecognizer *)gr
{
    self.scaleInGesture = gr.scale;
    [self _handleUserGesture:gr];
}

- (void)handleRotationGesture:(UIRotationGestureRecognizer *)gr
{
    self.rotationInGesture = gr.rotation;
    [self _handleUserGesture:gr];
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

    self.clipsToBounds = YES;
    CALayer *parentLayer = (self.usesInnerViewForContent) ? [[self.subviews objectAtIndex:0] layer] : self.layer;
    if (parentLayer.sublayers.count > 0) {
        [[parentLayer.sublayers objectAtIndex:0] removeFromSuperlayer];
    }
    CALayer *layer = [[CALayer alloc] init];
    [parentLayer addSublayer:layer];
    
    CGImageRef image = (_overrideImage ?: [UIImage imageNamed:_imageName]).CGImage;
    layer.contents = (__bridge id)image;
    layer.anchorPoint = CGPointZero;
    if (_overrideImage) {
        layer.frame = [self _layoutRectForImage:_overrideImage bounds:parentLayer.bounds];
    } else {
        layer.frame = CGRectMake(0, 0, CGImageGetWidth(image), CGImageGetHeight(image));
        layer.affineTransform = _contentTransform;
    }
    self.contentLayer = layer;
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
