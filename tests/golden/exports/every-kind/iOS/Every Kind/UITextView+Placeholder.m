#import "UITextView+Placeholder.h"

static const NSInteger kPlaceholderLabelTag = 0x504c48;

@implementation UITextView (Placeholder)

- (UILabel *)placeholderLabelCreatingIt:(BOOL)create
{
    UILabel *label = (UILabel *)[self viewWithTag:kPlaceholderLabelTag];
    if ( !label && create) {
        label = [[UILabel alloc] initWithFrame:CGRectMake(5, 8, self.bounds.size.width - 10, 20)];
        label.tag = kPlaceholderLabelTag;
        label.textColor = [UIColor colorWithRed:0.7 green:0.7 blue:0.72 alpha:1];
        label.userInteractionEnabled = NO;
        [self addSubview:label];
        [[NSNotificationCenter defaultCenter] addObserver:self
                                                 selector:@selector(updatePlaceholder)
                                                     name:UITextViewTextDidChangeNotification
                                                   object:self];
    }
    return label;
}

- (NSString *)placeholder
{
    return [self placeholderLabelCreatingIt:NO].text;
}

- (void)setPlaceholder:(NSString *)placeholder
{
    [self placeholderLabelCreatingIt:YES].text = placeholder;
    [self updatePlaceholder];
}

- (UIColor *)placeholderColor
{
    return [self placeholderLabelCreatingIt:NO].textColor;
}

- (void)setPlaceholderColor:(UIColor *)placeholderColor
{
    [self placeholderLabelCreatingIt:YES].textColor = placeholderColor;
}

- (void)updatePlaceholder
{
    [self placeholderLabelCreatingIt:NO].hidden = self.text.length > 0;
}

@end
