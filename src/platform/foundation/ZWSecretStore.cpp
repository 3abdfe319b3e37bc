/*
 * Keeps the process-wide default store in a function-local shared pointer guarded by one mutex.
 * The desktop store is created lazily on the first request when no other store has been installed.
 */
#include "ZWSecretStore.h"

#include "ZWDesktopSecretStore.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& defaultStoreMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<ZWSecretStore>& installedStore()
{
    static std::shared_ptr<ZWSecretStore> store;
    return store;
}

} // namespace

ZWSecretStore::~ZWSecretStore() = default;

std::shared_ptr<ZWSecretStore> ZWSecretStore::defaultStore()
{
    QMutexLocker lock(&defaultStoreMutex());
    std::shared_ptr<ZWSecretStore>& store = installedStore();
    // Installing null empties the slot, so the next call here builds a fresh desktop store.
    if (!store)
        store = std::make_shared<ZWDesktopSecretStore>();
    return store;
}

void ZWSecretStore::setDefaultStore(std::shared_ptr<ZWSecretStore> store)
{
    QMutexLocker lock(&defaultStoreMutex());
    installedStore() = std::move(store);
}
