/*
 * Defines the out-of-line virtual destructor of the design transfer port base.
 */
#include "QBTDesignTransferPort.h"

QBTDesignTransferPort::~QBTDesignTransferPort() = default;
