#include "QBTFragmentContainment.h"

#include "QBTClipContainer.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"

QBTFragmentContainment::QBTFragmentContainment(const QBTFragment* inner) : m_inner(inner)
{
    if (inner)
        m_containing.insert(inner);
}

QList<const QBTFragment*> QBTFragmentContainment::nestedFragmentsOf(const QBTFragment* screen)
{
    QList<const QBTFragment*> nested;
    const auto add = [&nested](const std::shared_ptr<QBTFragment>& block) {
        if (block)
            nested.append(block.get());
    };
    for (const QBTClipContainerPtr& container : screen->clipContainers()) {
        if (!container)
            continue;
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            if (const auto* holder = dynamic_cast<const QBTNestedFragmentHolding*>(element.get()))
                add(holder->nestedFragment());
            if (const auto* list = dynamic_cast<const QBTListFragmentHolding*>(element.get())) {
                add(list->headFragment());
                add(list->tailFragment());
            }
        }
    }
    return nested;
}

bool QBTFragmentContainment::fragmentContains(const QBTFragment* outer)
{
    if (!outer || !m_inner)
        return false;
    if (m_containing.contains(outer))
        return true;
    if (m_children.contains(outer))
        return false; // read before, and no path to the inner screen was found from it

    // Read every screen reachable from `outer` that was not read yet (each once), then mark the ones
    // from which the inner screen (or a screen known to contain it) can be reached. Marking works
    // backwards over the edges just read, so a cycle neither loops nor hides a path.
    QList<const QBTFragment*> pending{outer};
    QList<const QBTFragment*> read;
    while (!pending.isEmpty()) {
        const QBTFragment* screen = pending.takeLast();
        if (m_children.contains(screen))
            continue;
        const QList<const QBTFragment*> nested = nestedFragmentsOf(screen);
        ++m_reads;
        m_children.insert(screen, nested);
        read.append(screen);
        for (const QBTFragment* block : nested)
            if (!m_children.contains(block))
                pending.append(block);
    }
    QHash<const QBTFragment*, QList<const QBTFragment*>> parents;
    QList<const QBTFragment*> reached;
    for (const QBTFragment* screen : std::as_const(read)) {
        for (const QBTFragment* block : m_children.value(screen)) {
            parents[block].append(screen);
            if (m_containing.contains(block) && !m_containing.contains(screen)) {
                m_containing.insert(screen);
                reached.append(screen);
            }
        }
    }
    while (!reached.isEmpty()) {
        const QBTFragment* screen = reached.takeLast();
        for (const QBTFragment* parent : parents.value(screen)) {
            if (!m_containing.contains(parent)) {
                m_containing.insert(parent);
                reached.append(parent);
            }
        }
    }
    return m_containing.contains(outer);
}
