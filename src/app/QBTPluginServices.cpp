/*
 * Defines the out-of-line virtual destructor of the plug-in services base.
 */
#include "QBTPluginServices.h"

QBTPluginServices::~QBTPluginServices() = default;
