/* The UIKit and Foundation declarations that the data-bound parts of generated view controllers use
 * (data sheets, data-slot observers, localization, list data sources and their cells) beyond
 * <UIKit/UIKit.h> and the view controller stand-ins; tests force-include it (clang -include) before a
 * generated file. The existing stub classes get their extra members in categories. */
#ifndef PLINTH_STUB_DATA_BINDING_UIKIT_H
#define PLINTH_STUB_DATA_BINDING_UIKIT_H

#import <UIKit/UIKit.h>
#import "../screen-export/PlinthViewControllerUIKit.h"

#ifndef NAN
/* Defined only when no header has defined it already. It expands to a float NaN, and since every
   comparison with NaN is false, even NAN == NAN, NaN values cannot be detected with ==. */
#define NAN __builtin_nanf("")
#endif

@interface NSURLSessionTask : NSObject
- (void)cancel;
@end

@interface NSIndexPath : NSObject <NSCopying>
+ (instancetype)indexPathForRow:(NSInteger)row inSection:(NSInteger)section;
+ (instancetype)indexPathForItem:(NSInteger)item inSection:(NSInteger)section;
/* row is used for table views and item for collection views, each within section;
   indexPathForItem:3 inSection:0 gives section 0 and item 3. NSCopying lets an index path serve as
   a dictionary key. */
@property (readonly) NSInteger section;
@property (readonly) NSInteger row;
@property (readonly) NSInteger item;
@end

@interface NSNotification (PlinthDataBinding)
@property (readonly) id object;
@end

@interface NSSet<ObjectType> (PlinthDataBinding)
- (BOOL)containsObject:(ObjectType)object;
@end

@interface NSMutableSet<ObjectType> (PlinthDataBinding)
+ (instancetype)set;
- (void)removeAllObjects;
@end

@interface NSString (PlinthDataBinding)
- (NSRange)rangeOfString:(NSString *)string;
/* When the string is absent, the returned range has location NSNotFound. */
@end

typedef NSUInteger NSDataBase64DecodingOptions;
@interface NSData (PlinthDataBinding)
- (instancetype)initWithBase64EncodedString:(NSString *)string options:(NSDataBase64DecodingOptions)options;
/* Returns nil when the string is not valid Base64; with options 0, characters outside the
   alphabet, such as line breaks, also cause nil. */
@end

@interface NSNumber (PlinthDataBinding)
+ (NSNumber *)numberWithFloat:(float)value;
@end

@interface UIImage (PlinthDataBinding)
+ (UIImage *)imageWithData:(NSData *)data;
/* Returns nil when the data is not in a recognised image format. */
@end

@interface UICollectionViewLayout : NSObject
- (void)invalidateLayout;
@end

@interface UICollectionViewCell : UIView
@property (readonly) UIView *contentView;
@end

typedef NSUInteger UICollectionViewScrollPosition;
/* 1 << 1 is 2; the bottom position, 1 << 5 or 32, is declared with the list helpers. */
enum { UICollectionViewScrollPositionCenteredVertically = 1 << 1 };

@interface UICollectionView : UIScrollView
@property (strong) UICollectionViewLayout *collectionViewLayout;
/* __kindof lets an element be assigned to a variable of a UICollectionViewCell subclass without a
   cast. */
@property (readonly) NSArray<__kindof UICollectionViewCell *> *visibleCells;
- (NSIndexPath *)indexPathForCell:(UICollectionViewCell *)cell;
- (__kindof UICollectionViewCell *)dequeueReusableCellWithReuseIdentifier:(NSString *)identifier
                                                             forIndexPath:(NSIndexPath *)indexPath;
- (void)reloadData;
- (void)scrollToItemAtIndexPath:(NSIndexPath *)indexPath atScrollPosition:(UICollectionViewScrollPosition)position
                       animated:(BOOL)animated;
@end

typedef NSInteger UITableViewCellStyle;
enum { UITableViewCellStyleDefault = 0 };
typedef NSInteger UITableViewCellSelectionStyle;
enum { UITableViewCellSelectionStyleNone = 0 };

@interface UITableViewCell : UIView
- (instancetype)initWithStyle:(UITableViewCellStyle)style reuseIdentifier:(NSString *)reuseIdentifier;
@property (readonly) UIView *contentView;
@property UITableViewCellSelectionStyle selectionStyle;
@end

@interface UITableView : UIScrollView
@property CGFloat rowHeight;
- (__kindof UITableViewCell *)dequeueReusableCellWithIdentifier:(NSString *)identifier
                                                    forIndexPath:(NSIndexPath *)indexPath;
- (void)reloadData;
@end

typedef NSInteger UITableViewRowActionStyle;
/* Default and Destructive both have the value 0, so they select the same style; Normal is 1. */
enum { UITableViewRowActionStyleDefault = 0, UITableViewRowActionStyleDestructive = 0, UITableViewRowActionStyleNormal = 1 };

/* The handler receives the action and the index path of the row whose action was tapped. */
@interface UITableViewRowAction : NSObject
+ (instancetype)rowActionWithStyle:(UITableViewRowActionStyle)style title:(NSString *)title
                           handler:(void (^)(UITableViewRowAction *action, NSIndexPath *indexPath))handler;
@end

/* Lists and grids: the views' creation and configuration, filtering, reloading and scrolling. */
typedef NSUInteger NSStringCompareOptions;
/* With NSCaseInsensitiveSearch (1), searching "xABy" for "ab" finds a match at location 1. */
enum { NSCaseInsensitiveSearch = 1 };

@interface NSString (PlinthDataBindingLists)
- (NSRange)rangeOfString:(NSString *)string options:(NSStringCompareOptions)options;
- (NSComparisonResult)caseInsensitiveCompare:(NSString *)string;
@end

@interface NSNumber (PlinthDataBindingLists)
+ (NSNumber *)numberWithUnsignedInteger:(NSUInteger)value;
@property (readonly) float floatValue;
@end

@interface NSIndexSet : NSObject
+ (instancetype)indexSetWithIndex:(NSUInteger)index;
/* Holds one index, the form reloadSections: takes to reload a single section. */
@end

@interface UIScrollView (PlinthDataBindingLists)
@property UIEdgeInsets contentInset;
@property BOOL showsHorizontalScrollIndicator;
@property BOOL showsVerticalScrollIndicator;
@end

typedef NSInteger UICollectionViewScrollDirection;
enum { UICollectionViewScrollDirectionVertical = 0, UICollectionViewScrollDirectionHorizontal = 1 };
enum { UICollectionViewScrollPositionBottom = 1 << 5 };

/* itemSize sets the size of every cell. minimumLineSpacing separates lines and
   minimumInteritemSpacing separates items within a line; with a horizontal scrollDirection the
   lines become columns. */
@interface UICollectionViewFlowLayout : UICollectionViewLayout
@property CGSize itemSize;
@property CGFloat minimumInteritemSpacing;
@property CGFloat minimumLineSpacing;
@property UICollectionViewScrollDirection scrollDirection;
@end

@interface UICollectionView (PlinthDataBindingLists)
- (instancetype)initWithFrame:(CGRect)frame collectionViewLayout:(UICollectionViewLayout *)layout;
/* Weak and typed id, so the collection view neither retains nor type-checks its data source and
   delegate. */
@property (weak) id dataSource;
@property (weak) id delegate;
- (void)registerClass:(Class)cellClass forCellWithReuseIdentifier:(NSString *)identifier;
- (void)reloadSections:(NSIndexSet *)sections;
/* A cell class must be registered under an identifier before
   dequeueReusableCellWithReuseIdentifier:forIndexPath: asks for that identifier, or UIKit raises
   an exception. */
@end

typedef NSInteger UITableViewCellSeparatorStyle;
enum { UITableViewCellSeparatorStyleNone = 0 };
typedef NSInteger UITableViewRowAnimation;
/* Automatic is 100 and lets the table choose the animation used by
   reloadSections:withRowAnimation:. */
enum { UITableViewRowAnimationAutomatic = 100 };
typedef NSInteger UITableViewScrollPosition;
enum { UITableViewScrollPositionBottom = 3 };

@interface UITableView (PlinthDataBindingLists)
@property (weak) id dataSource;
@property (weak) id delegate;
/* With allowsSelection set to NO, taps do not select rows; with separatorStyle None, no lines are
   drawn between rows. */
@property BOOL allowsSelection;
@property UITableViewCellSeparatorStyle separatorStyle;
- (void)registerClass:(Class)cellClass forCellReuseIdentifier:(NSString *)identifier;
- (void)reloadSections:(NSIndexSet *)sections withRowAnimation:(UITableViewRowAnimation)animation;
- (void)scrollToRowAtIndexPath:(NSIndexPath *)indexPath atScrollPosition:(UITableViewScrollPosition)position
                      animated:(BOOL)animated;
@end

#endif
