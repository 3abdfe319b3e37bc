/* A small stand-in for the WatchConnectivity declarations that the generated phone app and watch
 * extension use (see Foundation.h). */
#ifndef PLINTH_STUB_WATCHCONNECTIVITY_H
#define PLINTH_STUB_WATCHCONNECTIVITY_H

#import <Foundation/Foundation.h>

/* sendMessage: works only once activationState is Activated (2); NotActivated is 0 and Inactive is
   1. */
typedef enum : NSInteger {
    WCSessionActivationStateNotActivated = 0,
    WCSessionActivationStateInactive = 1,
    WCSessionActivationStateActivated = 2,
} WCSessionActivationState;

/* Forward declaration, so WCSession's delegate property can name the protocol that is defined
   after the class. */
@protocol WCSessionDelegate;

/* Check isSupported before using defaultSession, and set the delegate before calling
   activateSession so that no delegate callback arrives with nobody to receive it. */
@interface WCSession : NSObject
+ (BOOL)isSupported;
+ (WCSession *)defaultSession;
@property (nonatomic, weak) id<WCSessionDelegate> delegate;
@property (readonly) WCSessionActivationState activationState;
- (void)activateSession;
- (void)sendMessage:(NSDictionary<NSString *, id> *)message
       replyHandler:(void (^)(NSDictionary<NSString *, id> *replyMessage))replyHandler
       errorHandler:(void (^)(NSError *error))errorHandler;
@end

@protocol WCSessionDelegate
@optional
- (void)session:(WCSession *)session didReceiveMessage:(NSDictionary<NSString *, id> *)message;
- (void)session:(WCSession *)session didReceiveMessage:(NSDictionary<NSString *, id> *)message
    replyHandler:(void (^)(NSDictionary<NSString *, id> *replyMessage))replyHandler;
@end

#endif
