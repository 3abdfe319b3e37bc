/* A small stand-in for the WebKit declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_WEBKIT_H
#define PLINTH_STUB_WEBKIT_H

#import <Foundation/Foundation.h>
#import <UIKit/UIKit.h>

@interface NSURL (PlinthFileURLs)
+ (instancetype)fileURLWithPath:(NSString *)path;
@end

@interface NSBundle (PlinthResourcePaths)
- (NSString *)pathForResource:(NSString *)name ofType:(NSString *)extension inDirectory:(NSString *)directory;
@end

@interface WKNavigation : NSObject
@end

@interface WKWebView : UIView
@property (getter=isOpaque) BOOL opaque;
- (WKNavigation *)loadRequest:(NSURLRequest *)request;
@end

#endif
