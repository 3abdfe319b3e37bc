/*
 * Defines the out-of-line virtual destructor of the batch job runner interface.
 */
#include "QBTBatchJobRunner.h"

QBTBatchJobRunner::~QBTBatchJobRunner() = default;
