/*
 * Files localizable elements by key in one process-wide table of weak references guarded by one
 * mutex. It forwards a patch-modified notification only to the elements under the keys the graph's
 * own sheet reports as changed. The table and its single observation are made on first use. add,
 * remove and move edit the table under the lock. The handler copies the chosen references under
 * the lock and calls the elements only after releasing it.
 */
#include "QBTLocalizableElementRegistry.h"

#include "QBTAppPatchTraits.h"
#include "QBTClipBaseElement.h"
#include "QBTLocalizationSheetTraits.h"
#include "QBTProjectNotifications.h"
#include "ZWNotificationCenter.h"
#include "ZWNotificationToken.h"
#include "ZWObject.h"

#include <QHash>
#include <QMutex>

#include <memory>
#include <vector>

namespace localizable_registry {

using Filed = QHash<const QBTClipBaseElement*, std::weak_ptr<ZWObject>>;

struct Registry {
    QMutex mutex;
    QHash<QString, Filed> byKey;
    ZWNotificationToken observation;
};

void appPatchWasModified(const ZWNotification& notification);

// Made with its one observation on first use; never destroyed: elements held by other static objects
// may leave it at exit.
Registry& registry()
{
    // As a function-local static, the table and its observation are made once, even when the first
    // calls race.
    static auto* shared = [] {
        auto* made = new Registry;
        made->observation = ZWNotificationCenter::defaultCenter().observe(kQBTDocumentAppPatchWasModifiedNotification,
                                                                          nullptr, &appPatchWasModified);
        return made;
    }();
    return *shared;
}

// The elements filed under `keys`, or under any key; with the registry's lock held.
std::vector<std::weak_ptr<ZWObject>> filedUnder(const Registry& shared, const std::optional<QSet<QString>>& keys)
{
    std::vector<std::weak_ptr<ZWObject>> elements;
    const auto take = [&](const Filed& filed) {
        for (const std::weak_ptr<ZWObject>& element : filed)
            elements.push_back(element);
    };
    // With no key set every filed element is taken, while an empty set takes none. An element
    // filed under two of the keys is listed once per key.
    if (!keys) {
        for (const Filed& filed : shared.byKey)
            take(filed);
        return elements;
    }
    for (const QString& key : *keys) {
        const auto found = shared.byKey.constFind(key);
        if (found != shared.byKey.cend())
            take(found.value());
    }
    return elements;
}

void appPatchWasModified(const ZWNotification& notification)
{
    const ZWObjectPtr modifiedNode = ZWObjectFromVariant(notification.userInfo().value(QStringLiteral("modifiedNode")));
    auto* sheet = dynamic_cast<QBTLocalizationSheetTraits*>(modifiedNode.get());
    const auto* graph = dynamic_cast<const QBTAppPatchTraits*>(notification.object().zwObject());
    // Only a graph's own sheet is asked what changed: the elements hear nothing else either.
    if (!sheet || !graph || graph->localizationSheet() != sheet)
        return;
    // Taking the keys starts the sheet's next list, so they are read once per notification, before
    // the lock is taken.
    const std::optional<QSet<QString>> keys = sheet->takeChangedLocalizationKeys();
    std::vector<std::weak_ptr<ZWObject>> elements;
    {
        Registry& shared = registry();
        QMutexLocker lock(&shared.mutex);
        elements = filedUnder(shared, keys);
    }
    // The elements are called with the lock released, so a handler may call add, remove or move.
    // Elements already destroyed fail to lock and are skipped.
    for (const std::weak_ptr<ZWObject>& weak : elements) {
        if (const std::shared_ptr<QBTClipBaseElement> element =
                std::dynamic_pointer_cast<QBTClipBaseElement>(weak.lock()))
            element->appPatchWasModified(notification);
    }
}

} // namespace localizable_registry

void QBTLocalizableElementRegistry::add(QBTClipBaseElement& element, const QString& key)
{
    using namespace localizable_registry;
    Registry& shared = registry();
    QMutexLocker lock(&shared.mutex);
    // Entries are keyed by address, so adding one element twice under a key keeps a single, latest
    // entry. For an element not owned by a shared_ptr, weak_from_this is empty and that entry
    // never locks.
    shared.byKey[key].insert(&element, element.weak_from_this());
}

void QBTLocalizableElementRegistry::remove(const QBTClipBaseElement& element, const QString& key)
{
    using namespace localizable_registry;
    Registry& shared = registry();
    QMutexLocker lock(&shared.mutex);
    const auto found = shared.byKey.find(key);
    if (found == shared.byKey.end())
        return;
    found.value().remove(&element);
    // A key left with no elements is dropped, so the table does not keep keys no element uses.
    if (found.value().isEmpty())
        shared.byKey.erase(found);
}

void QBTLocalizableElementRegistry::move(QBTClipBaseElement& element, const QString& oldKey, const QString& newKey)
{
    if (oldKey == newKey)
        return;
    remove(element, oldKey);
    add(element, newKey);
}
