/*
 * Finds which fragments can be reached by following links from a project's stencil fragments.
 * While at least one QBTStencilReachPass lives on the thread, each answer is cached per project;
 * otherwise every call walks the project again. Constructing a pass raises a thread-local counter,
 * and destroying the last pass clears the thread-local cache.
 */
#include "QBTStencilReachPass.h"

#include "QBTAppPatch.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"

#include <QHash>
#include <QList>

namespace stencilreach {

// Counts the live passes on this thread; nested passes share one cache, so only the outermost
// destructor clears it.
thread_local int t_passes = 0;
thread_local QHash<const QBTAppPatch*, QSet<const QBTFragment*>> t_reached;

QSet<const QBTFragment*> walk(const QBTAppPatch& graph)
{
    QSet<const QBTFragment*> reached;
    QList<const QBTFragment*> pending;
    for (const TBNNodePtr& node : graph.fragments()) {
        // A node seeds the walk only if it is both a nestable-traits node and a QBTFragment. Seeds
        // are not added to `reached` themselves.
        if (!dynamic_cast<QBTNestableFragmentTraits*>(node.get()))
            continue;
        if (const auto* stencil = dynamic_cast<const QBTFragment*>(node.get()))
            pending.append(stencil);
    }
    // From every stencil at once, each screen visited once; a stencil counts as reached only through a
    // link.
    while (!pending.isEmpty()) {
        const QBTFragment* from = pending.takeLast();
        for (QBTFragment* linked : from->linkedFragments()) {
            // Null links are skipped. The `reached` check queues each fragment at most once, so
            // cycles of links still end.
            if (!linked || reached.contains(linked))
                continue;
            reached.insert(linked);
            pending.append(linked);
        }
    }
    return reached;
}

} // namespace stencilreach

QBTStencilReachPass::QBTStencilReachPass()
{
    ++stencilreach::t_passes;
}

QBTStencilReachPass::~QBTStencilReachPass()
{
    if (--stencilreach::t_passes == 0)
        stencilreach::t_reached.clear();
}

bool QBTStencilReachPass::isActive()
{
    return stencilreach::t_passes > 0;
}

QSet<const QBTFragment*> QBTStencilReachPass::fragmentsReachedFromStencils(const QBTAppPatch& graph)
{
    if (stencilreach::t_passes == 0)
        return stencilreach::walk(graph);
    const auto found = stencilreach::t_reached.constFind(&graph);
    if (found != stencilreach::t_reached.constEnd())
        return *found;
    // On a cache miss the project is walked once and the result is stored under its address. For
    // example, two calls for the same project during one pass walk the project only once.
    return *stencilreach::t_reached.insert(&graph, stencilreach::walk(graph));
}
