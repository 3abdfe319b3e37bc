/*
 * Gives the interface's virtual destructor its one out-of-line definition.
 */
#include "QBTSubpatchRenderingElement.h"

QBTSubpatchRenderingElement::~QBTSubpatchRenderingElement() = default;
