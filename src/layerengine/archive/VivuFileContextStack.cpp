#include "VivuFileContextStack.h"

#include "ZWLog.h"

void VivuFileContextStack::enter(const QString& component)
{
    if (!component.isEmpty())
        m_components.append(component);
}

void VivuFileContextStack::exit(const QString& component, const QString& caller)
{
    // An empty component is never on the stack (enter ignores it): exiting one is a mismatch too.
    if (!component.isEmpty() && !m_components.isEmpty() && m_components.last() == component) {
        m_components.removeLast();
        return;
    }
    ZWLog(QStringLiteral("*** %s: mismatched context: %@, stack is: %@"), caller, component, QVariant(m_components));
}
