/*
 * Holds the process-wide renderer factory in a function-local static, created on first use. create
 * calls the factory anew each time and answers none while it is empty.
 */
#include "QBTSyncSiteRendering.h"

namespace {

QBTSyncSiteRendering::Factory& syncSiteRenderingFactory()
{
    static QBTSyncSiteRendering::Factory factory;
    return factory;
}

} // namespace

void QBTSyncSiteRendering::setFactory(Factory factory)
{
    syncSiteRenderingFactory() = std::move(factory);
}

bool QBTSyncSiteRendering::hasFactory()
{
    return bool(syncSiteRenderingFactory());
}

std::unique_ptr<QBTSyncSiteRendering> QBTSyncSiteRendering::create()
{
    return syncSiteRenderingFactory() ? syncSiteRenderingFactory()() : nullptr;
}
