/*
 * Holds the process-wide preset store in a function-local shared_ptr; shared() returns its raw
 * pointer, null until setShared installs one.
 */
#include "QBTProjectMapPresetStore.h"

namespace {

std::shared_ptr<QBTProjectMapPresetStore>& sharedStore()
{
    static std::shared_ptr<QBTProjectMapPresetStore> store;
    return store;
}

} // namespace

QBTProjectMapPresetStore* QBTProjectMapPresetStore::shared()
{
    return sharedStore().get();
}

void QBTProjectMapPresetStore::setShared(std::shared_ptr<QBTProjectMapPresetStore> store)
{
    // Replacing the store releases this holder's reference to the previous one.
    sharedStore() = std::move(store);
}
