/*
 * Defines the reporter base's virtual destructor out of line.
 */
#include "QBTLaunchReporter.h"

QBTLaunchReporter::~QBTLaunchReporter() = default;
