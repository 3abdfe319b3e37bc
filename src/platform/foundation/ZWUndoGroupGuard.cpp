/*
 * Ties an undo group to the guard's lifetime. The constructor begins grouping, and end() or the
 * destructor ends it exactly once, because end() clears the manager pointer before calling the
 * manager. A moved-from guard holds no manager, so it ends nothing.
 */
#include "ZWUndoGroupGuard.h"

#include "ZWUndoManager.h"

#include <utility>

ZWUndoGroupGuard::ZWUndoGroupGuard(ZWUndoManager* manager, const QString& actionName) : m_manager(manager)
{
    if (!m_manager)
        return;
    m_manager->beginUndoGrouping();
    if (!actionName.isEmpty())
        m_manager->setActionName(actionName);
}

ZWUndoGroupGuard::~ZWUndoGroupGuard()
{
    end();
}

ZWUndoGroupGuard::ZWUndoGroupGuard(ZWUndoGroupGuard&& other) noexcept
    : m_manager(std::exchange(other.m_manager, nullptr))
{
}

ZWUndoGroupGuard& ZWUndoGroupGuard::operator=(ZWUndoGroupGuard&& other) noexcept
{
    if (this != &other) {
        // Before taking over the other guard's manager, the group this guard already holds is
        // closed.
        end();
        m_manager = std::exchange(other.m_manager, nullptr);
    }
    return *this;
}

void ZWUndoGroupGuard::setActionName(const QString& name)
{
    if (m_manager)
        m_manager->setActionName(name);
}

void ZWUndoGroupGuard::end()
{
    if (ZWUndoManager* manager = std::exchange(m_manager, nullptr))
        manager->endUndoGrouping();
}
