/*
 * Gives the tag-providing interface its out-of-line, defaulted virtual destructor.
 */
#include "ZWTagProviding.h"

ZWTagProviding::~ZWTagProviding() = default;
