/*
 * Registers the help bubble node as a subclass of the project node.
 */
#include "QBTHelpBubbleNode.h"

ZW_DEFINE_CLASS(QBTHelpBubbleNode, QBTProjectNode)
