#pragma once

#include <QList>
#include <QVariantMap>
#include <memory>

class TBNNode;
class TBNMutablePatch;

// Receives word from a patch that some of its nodes were modified. The base does nothing.
//
// An observer and the patches it observes know each other: a patch that is destroyed forgets its
// observers, and an observer that is destroyed leaves every patch it was added to.
class TBNNodeObserver {
public:
    TBNNodeObserver() = default;
    TBNNodeObserver(const TBNNodeObserver&) {}
    TBNNodeObserver& operator=(const TBNNodeObserver&) { return *this; }
    virtual ~TBNNodeObserver();

    // `nodes` holds each modified node once; `contextInfo` says more (render patches pass
    // {"layer": the layer}).
    virtual void nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                                   const QVariantMap& contextInfo);

private:
    friend class TBNMutablePatch;
    QList<TBNMutablePatch*> m_observedPatches;
};
