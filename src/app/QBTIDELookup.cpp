/*
 * Defines the lookup base's virtual destructor out of line.
 */
#include "QBTIDELookup.h"

QBTIDELookup::~QBTIDELookup() = default;
