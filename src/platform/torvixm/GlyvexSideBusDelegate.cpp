/*
 * Defines the side-result delegate interface's virtual destructor out of line.
 */
#include "GlyvexSideBusDelegate.h"

GlyvexSideBusDelegate::~GlyvexSideBusDelegate() = default;
