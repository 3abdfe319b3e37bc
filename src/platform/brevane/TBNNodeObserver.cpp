/*
 * Detaches an observer being destroyed from each patch it watches, and gives the modification
 * callback an empty default body.
 */
#include "TBNNodeObserver.h"

#include "TBNMutablePatch.h"

TBNNodeObserver::~TBNNodeObserver()
{
    // Iterates over a copy, since removeNodeObserver may change m_observedPatches during the loop.
    const QList<TBNMutablePatch*> patches = m_observedPatches;
    for (TBNMutablePatch* patch : patches)
        patch->removeNodeObserver(this);
}

void TBNNodeObserver::nodesWereModified(const QList<std::shared_ptr<TBNNode>>&, TBNMutablePatch*, const QVariantMap&)
{
}
