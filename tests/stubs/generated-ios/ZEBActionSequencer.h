/*
 * Declares a sequencer that runs an array of action blocks and can be resumed, cancelled or given
 * actions to run when it finishes.
 */
#import <Foundation/Foundation.h>

@interface ZEBActionSequencer : NSObject
- (void)run:(NSArray *)actionBlocks;
- (void)resume;
- (void)cancel;
- (void)addFinishAction:(void (^)(void))action;
@end
