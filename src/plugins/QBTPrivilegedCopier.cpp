/*
 * Holds the copier interface's out-of-line destructor and a copier that can never obtain rights:
 * it always fails and passes on the plain copy's failure when there is one.
 */
#include "QBTPrivilegedCopier.h"

QBTPrivilegedCopier::~QBTPrivilegedCopier() = default;

QBTPrivilegedCopier::Rights QBTUnavailablePrivilegedCopier::requestRights(const QString&, const QString& plainCopyFailure,
                                                                          QString* reason)
{
    // A non-empty plain-copy failure becomes the reason unchanged; an empty one gives the fixed
    // sentence.
    if (reason)
        *reason = plainCopyFailure.isEmpty() ? QStringLiteral("Copying with administrator rights is not available on this system.")
                                             : plainCopyFailure;
    return Rights::Failed;
}

bool QBTUnavailablePrivilegedCopier::runWithRights(const QString&, const QStringList&)
{
    // The tool is never run.
    return false;
}
