#include "ZWNotificationCenter.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <vector>

namespace {

struct Observation {
    quint64 id = 0;
    const void* observer = nullptr;
    QString name;
    const void* sender = nullptr;
    ZWNotificationCenter::Callback callback;
    std::atomic<bool> removed{false};
};
using ObservationPtr = std::shared_ptr<Observation>;

} // namespace

struct ZWNotificationCenter::Registry {
    QMutex mutex;
    quint64 nextId = 1;
    // Observations by name, and those for any name; each list in registration order.
    QHash<QString, std::vector<ObservationPtr>> byName;
    std::vector<ObservationPtr> anyName;
    // QObject observers whose destruction removes their observations.
    QHash<const void*, QMetaObject::Connection> watched;

    std::vector<ObservationPtr>& listFor(const QString& name)
    {
        return name.isEmpty() ? anyName : byName[name];
    }

    // Removes the observations `match` selects. Call with the mutex held.
    template <class Match> void removeWhere(Match match)
    {
        auto sweep = [&](std::vector<ObservationPtr>& list) {
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const ObservationPtr& o) {
                                          if (!match(*o))
                                              return false;
                                          o->removed = true;
                                          return true;
                                      }),
                       list.end());
        };
        sweep(anyName);
        for (auto it = byName.begin(); it != byName.end();) {
            sweep(it.value());
            it = it.value().empty() ? byName.erase(it) : std::next(it);
        }
    }

    void removeById(quint64 id)
    {
        QMutexLocker lock(&mutex);
        removeWhere([id](const Observation& o) { return o.id == id; });
    }

    void forgetWatch(const void* observer)
    {
        const auto it = watched.find(observer);
        if (it != watched.end()) {
            QObject::disconnect(it.value());
            watched.erase(it);
        }
    }
};

ZWNotificationCenter::ZWNotificationCenter() : d(std::make_shared<Registry>()) {}

ZWNotificationCenter::~ZWNotificationCenter()
{
    QMutexLocker lock(&d->mutex);
    for (const QMetaObject::Connection& c : std::as_const(d->watched))
        QObject::disconnect(c);
    d->watched.clear();
    d->removeWhere([](const Observation&) { return true; });
}

ZWNotificationCenter& ZWNotificationCenter::defaultCenter()
{
    static ZWNotificationCenter center;
    return center;
}

void ZWNotificationCenter::addObserver(ZWObjectRef observer, const QString& name, ZWObjectRef sender,
                                       Callback callback)
{
    if (!callback)
        return;
    auto o = std::make_shared<Observation>();
    o->observer = observer.identity();
    o->name = name;
    o->sender = sender.identity();
    o->callback = std::move(callback);

    QMutexLocker lock(&d->mutex);
    o->id = d->nextId++;
    d->listFor(name).push_back(o);

    QObject* qobserver = observer.qobject();
    if (qobserver && !d->watched.contains(o->observer)) {
        const void* identity = o->observer;
        std::weak_ptr<Registry> weak = d;
        d->watched.insert(identity, QObject::connect(qobserver, &QObject::destroyed, [weak, identity] {
                              if (auto registry = weak.lock()) {
                                  QMutexLocker lock(&registry->mutex);
                                  registry->watched.remove(identity);
                                  registry->removeWhere(
                                      [identity](const Observation& o) { return o.observer == identity; });
                              }
                          }));
    }
}

ZWNotificationToken ZWNotificationCenter::observe(const QString& name, ZWObjectRef sender, Callback callback)
{
    if (!callback)
        return {};
    auto o = std::make_shared<Observation>();
    o->name = name;
    o->sender = sender.identity();
    o->callback = std::move(callback);
    {
        QMutexLocker lock(&d->mutex);
        o->id = d->nextId++;
        d->listFor(name).push_back(o);
    }
    std::weak_ptr<Registry> weak = d;
    return ZWNotificationToken([weak, id = o->id] {
        if (auto registry = weak.lock())
            registry->removeById(id);
    });
}

void ZWNotificationCenter::removeObserver(ZWObjectRef observer)
{
    const void* identity = observer.identity();
    if (!identity)
        return;
    QMutexLocker lock(&d->mutex);
    d->removeWhere([identity](const Observation& o) { return o.observer == identity; });
    d->forgetWatch(identity);
}

void ZWNotificationCenter::removeObserver(ZWObjectRef observer, const QString& name, ZWObjectRef sender)
{
    const void* identity = observer.identity();
    if (!identity)
        return;
    const void* senderIdentity = sender.identity();
    QMutexLocker lock(&d->mutex);
    d->removeWhere([&](const Observation& o) {
        return o.observer == identity && (name.isEmpty() || o.name == name) &&
               (!senderIdentity || o.sender == senderIdentity);
    });
    const bool stillObserving =
        std::any_of(d->anyName.begin(), d->anyName.end(), [&](const ObservationPtr& o) { return o->observer == identity; }) ||
        std::any_of(d->byName.begin(), d->byName.end(), [&](const std::vector<ObservationPtr>& list) {
            return std::any_of(list.begin(), list.end(), [&](const ObservationPtr& o) { return o->observer == identity; });
        });
    if (!stillObserving)
        d->forgetWatch(identity);
}

void ZWNotificationCenter::post(const QString& name, ZWObjectRef object, const QVariantMap& userInfo)
{
    post(ZWNotification(name, std::move(object), userInfo));
}

void ZWNotificationCenter::post(const ZWNotification& notification)
{
    const void* sender = notification.object().identity();
    std::vector<ObservationPtr> targets;
    {
        QMutexLocker lock(&d->mutex);
        auto collect = [&](const std::vector<ObservationPtr>& list) {
            for (const ObservationPtr& o : list)
                if (!o->sender || o->sender == sender)
                    targets.push_back(o);
        };
        const auto named = d->byName.constFind(notification.name());
        if (named != d->byName.cend())
            collect(named.value());
        const auto namedCount = targets.size();
        collect(d->anyName);
        // Both lists are in registration order; deliver in that order overall.
        std::inplace_merge(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(namedCount), targets.end(),
                           [](const ObservationPtr& a, const ObservationPtr& b) { return a->id < b->id; });
    }
    for (const ObservationPtr& o : targets)
        if (!o->removed)
            o->callback(notification);
}
