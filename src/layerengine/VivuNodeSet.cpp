/*
 * Keeps first-added order in the list and membership by raw pointer.
 */
#include "VivuNodeSet.h"

bool VivuNodeSet::insert(const TBNNodePtr& node)
{
    // Two shared pointers to one node count as one.
    if (!node || m_members.contains(node.get()))
        return false;
    m_members.insert(node.get());
    m_nodes.append(node);
    return true;
}

void VivuNodeSet::clear()
{
    m_nodes.clear();
    m_members.clear();
}
