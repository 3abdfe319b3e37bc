/* URL loading and text data of the Foundation stand-in (see Foundation.h). */
#ifndef PLINTH_STUB_NSURLSESSION_H
#define PLINTH_STUB_NSURLSESSION_H

/* Response bodies are decoded with initWithData:encoding: and NSUTF8StringEncoding. Then
   componentsSeparatedByString: splits the text, so "a,b" split on "," gives two strings. */
@interface NSString (PlinthStubTextData)
- (instancetype)initWithData:(NSData *)data encoding:(NSStringEncoding)encoding;
- (NSArray<NSString *> *)componentsSeparatedByString:(NSString *)separator;
@end

@interface NSURLResponse : NSObject
@end

@interface NSHTTPURLResponse : NSURLResponse
@property (readonly) NSInteger statusCode;
/* Only the HTTP subclass has statusCode, so a completion handler must check or cast the
   NSURLResponse it gets before reading the code. */
@end

@interface NSURLRequest : NSObject
+ (instancetype)requestWithURL:(NSURL *)url;
@end

@interface NSMutableURLRequest : NSURLRequest
@property (copy) NSString *HTTPMethod;
/* Method and body are copy properties on the mutable request only. A POST sets HTTPMethod,
   HTTPBody and a content-type header before the request is passed to dataTaskWithRequest:. */
@property (copy) NSData *HTTPBody;
- (void)setValue:(NSString *)value forHTTPHeaderField:(NSString *)field;
@end

@interface NSURLSessionDataTask : NSObject
- (void)resume;
@end

@interface NSURLSession : NSObject
+ (NSURLSession *)sharedSession;
- (NSURLSessionDataTask *)dataTaskWithURL:(NSURL *)url
                        completionHandler:(void (^)(NSData *data, NSURLResponse *response, NSError *error))completionHandler;
- (NSURLSessionDataTask *)dataTaskWithRequest:(NSURLRequest *)request
                            completionHandler:(void (^)(NSData *data, NSURLResponse *response, NSError *error))completionHandler;
@end

#endif
