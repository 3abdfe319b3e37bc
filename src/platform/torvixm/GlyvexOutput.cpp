/*
 * Resolves an output's owner to a shared pointer, or null when the output has no owner.
 */
#include "GlyvexOutput.h"

#include "GlyvexNode.h"

std::shared_ptr<GlyvexNode> GlyvexOutput::ownerNode() const
{
    return m_owner ? m_owner->sharedNode() : nullptr;
}
