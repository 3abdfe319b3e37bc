#pragma once

#include <QSet>

class QBTAppPatch;
class QBTFragment;

// One pass over a project that does not change it (an export run): while a pass lives on a thread, which
// fragments a stencil leads to through its links (QBTFragment::generatesDataSheetMethods) is found once
// per project on that thread and answered from what was found. Without a pass every question walks the
// project again. What the passes found is dropped when the thread's last pass ends, so an edit made
// between two passes is seen by the next one. Other threads never see a pass's answers.
class QBTStencilReachPass {
public:
    QBTStencilReachPass();
    ~QBTStencilReachPass();
    QBTStencilReachPass(const QBTStencilReachPass&) = delete;
    QBTStencilReachPass& operator=(const QBTStencilReachPass&) = delete;

    // Whether a pass lives on this thread.
    static bool isActive();
    // The fragments reached from a stencil of `graph` through one link or more (a stencil itself only when
    // a chain of links leads back to it); found once while a pass lives, anew on every call otherwise.
    static QSet<const QBTFragment*> fragmentsReachedFromStencils(const QBTAppPatch& graph);
};
