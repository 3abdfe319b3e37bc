/*
 * Defines the class under QBTProjectNode, without a property table of its own.
 */
#include "QBTScreenStylesNode.h"

ZW_DEFINE_CLASS(QBTScreenStylesNode, QBTProjectNode)
