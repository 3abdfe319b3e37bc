/*
 * Keeps every observation in a mutex-guarded registry held by shared pointer, so tokens and
 * QObject destroyed handlers hold it weakly and do nothing once the centre is gone. Each
 * observation sits in the list of its name (or the any-name list) and in an index by observer or
 * by id. Ids grow by one per registration and give the delivery order. post() copies the matching
 * observations under the lock and calls them after releasing it. It skips any whose removed flag
 * was set meanwhile, which is what lets callbacks add, remove and post.
 */
#include "ZWNotificationCenter.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <list>
#include <vector>

namespace {

struct Observation;
using ObservationPtr = std::shared_ptr<Observation>;
using ObservationList = std::list<ObservationPtr>;

struct Observation {
    quint64 id = 0;
    const void* observer = nullptr;
    QString name;
    const void* sender = nullptr;
    ZWNotificationCenter::Callback callback;
    // Set when the observation leaves the registry; read without the lock by a post that copied
    // the observation earlier, hence atomic.
    std::atomic<bool> removed{false};
    ObservationList::iterator where; // its place in the list of its name
};

} // namespace

struct ZWNotificationCenter::Registry {
    QMutex mutex;
    quint64 nextId = 1;
    // Observations by name, and those for any name; each list in registration order. Each observation
    // knows its place, so removing one walks no list.
    QHash<QString, ObservationList> byName;
    ObservationList anyName;
    // The live observations of each observer, and those made through observe() by their id.
    QHash<const void*, std::vector<ObservationPtr>> byObserver;
    QHash<quint64, ObservationPtr> byToken;
    // QObject observers whose destruction removes their observations.
    QHash<const void*, QMetaObject::Connection> watched;

    void add(const ObservationPtr& o)
    {
        // An empty name files the observation in anyName, so post() reaches it for every
        // notification name.
        ObservationList& list = o->name.isEmpty() ? anyName : byName[o->name];
        // Appending keeps each list in id order, which post()'s merge relies on; the stored
        // iterator stays valid because std::list insertions and erasures never move other
        // elements.
        o->where = list.insert(list.end(), o);
        // An observation with no observer identity is indexed by its id instead; observe() always
        // makes these.
        if (o->observer)
            byObserver[o->observer].push_back(o);
        else
            byToken.insert(o->id, o);
    }

    // Marks `o` removed and takes it out of its name's list; the caller takes it out of byObserver or
    // byToken. Call with the mutex held.
    void remove(const ObservationPtr& o)
    {
        // The exchange makes removal idempotent: an observation already marked is never erased
        // from its list a second time.
        if (o->removed.exchange(true))
            return;
        if (o->name.isEmpty()) {
            anyName.erase(o->where);
            return;
        }
        const auto found = byName.find(o->name);
        if (found == byName.end())
            return;
        found.value().erase(o->where);
        // Empty name lists are dropped so byName does not keep a key for every name ever observed.
        if (found.value().empty())
            byName.erase(found);
    }

    // Removes the observer's observations that `match` selects; true when the observer has none left.
    // Call with the mutex held.
    template <class Match> bool removeOfObserver(const void* observer, Match match)
    {
        const auto found = byObserver.find(observer);
        // An observer with no entry counts as having none left, so callers still forget its
        // destruction watch.
        if (found == byObserver.end())
            return true;
        std::vector<ObservationPtr>& mine = found.value();
        mine.erase(std::remove_if(mine.begin(), mine.end(),
                                  [&](const ObservationPtr& o) {
                                      if (!match(*o))
                                          return false;
                                      remove(o);
                                      return true;
                                  }),
                   mine.end());
        // Some observations survived the match, so the observer stays indexed.
        if (!mine.empty())
            return false;
        byObserver.erase(found);
        return true;
    }

    void removeById(quint64 id)
    {
        QMutexLocker lock(&mutex);
        // take() both finds and unindexes; an id already gone, from a second reset or after
        // removeAll, does nothing.
        if (const ObservationPtr o = byToken.take(id))
            remove(o);
    }

    void removeAll()
    {
        // Lists are marked before they are cleared, so a post holding copies of these observations
        // skips them.
        auto mark = [](const ObservationList& list) {
            for (const ObservationPtr& o : list)
                o->removed = true;
        };
        mark(anyName);
        for (const ObservationList& list : std::as_const(byName))
            mark(list);
        anyName.clear();
        byName.clear();
        byObserver.clear();
        byToken.clear();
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

// The registry is shared so the closures given to tokens and destroyed connections can hold weak
// references that outlive the centre.
ZWNotificationCenter::ZWNotificationCenter() : d(std::make_shared<Registry>()) {}

ZWNotificationCenter::~ZWNotificationCenter()
{
    // Disconnecting stops the destroyed handlers of still-living QObject observers from reaching
    // this registry later.
    QMutexLocker lock(&d->mutex);
    for (const QMetaObject::Connection& c : std::as_const(d->watched))
        QObject::disconnect(c);
    d->watched.clear();
    d->removeAll();
}

ZWNotificationCenter& ZWNotificationCenter::defaultCenter()
{
    // A function-local static, made on first use; the language makes its initialisation
    // thread-safe.
    static ZWNotificationCenter center;
    return center;
}

void ZWNotificationCenter::addObserver(ZWObjectRef observer, const QString& name, ZWObjectRef sender,
                                       Callback callback)
{
    // An empty callback registers nothing.
    if (!callback)
        return;
    auto o = std::make_shared<Observation>();
    o->observer = observer.identity();
    o->name = name;
    o->sender = sender.identity();
    o->callback = std::move(callback);

    QMutexLocker lock(&d->mutex);
    // The id is taken under the mutex, so ids are unique and rise in registration order across
    // threads.
    o->id = d->nextId++;
    d->add(o);

    QObject* qobserver = observer.qobject();
    // One destroyed connection per QObject observer, however many observations it makes.
    if (qobserver && !d->watched.contains(o->observer)) {
        const void* identity = o->observer;
        std::weak_ptr<Registry> weak = d;
        // The handler captures the identity pointer rather than the QObject, which is being
        // destroyed when it runs, and removes every observation of that identity.
        d->watched.insert(identity, QObject::connect(qobserver, &QObject::destroyed, [weak, identity] {
                              if (auto registry = weak.lock()) {
                                  QMutexLocker lock(&registry->mutex);
                                  registry->watched.remove(identity);
                                  registry->removeOfObserver(identity, [](const Observation&) { return true; });
                              }
                          }));
    }
}

ZWNotificationToken ZWNotificationCenter::observe(const QString& name, ZWObjectRef sender, Callback callback)
{
    // An empty callback gives an inactive token.
    if (!callback)
        return {};
    auto o = std::make_shared<Observation>();
    o->name = name;
    o->sender = sender.identity();
    o->callback = std::move(callback);
    {
        QMutexLocker lock(&d->mutex);
        o->id = d->nextId++;
        d->add(o);
    }
    std::weak_ptr<Registry> weak = d;
    // The closure holds only a weak registry and the id, so resetting the token after the centre
    // is destroyed does nothing.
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
    // Removing all of the observer's observations leaves none, so its destroyed watch is dropped
    // too.
    d->removeOfObserver(identity, [](const Observation&) { return true; });
    d->forgetWatch(identity);
}

void ZWNotificationCenter::removeObserver(ZWObjectRef observer, const QString& name, ZWObjectRef sender)
{
    const void* identity = observer.identity();
    if (!identity)
        return;
    const void* senderIdentity = sender.identity();
    QMutexLocker lock(&d->mutex);
    // An empty name and a null sender act as wildcards; the watch is forgotten only when nothing
    // of this observer remains.
    const bool none = d->removeOfObserver(identity, [&](const Observation& o) {
        return (name.isEmpty() || o.name == name) && (!senderIdentity || o.sender == senderIdentity);
    });
    if (none)
        d->forgetWatch(identity);
}

void ZWNotificationCenter::post(const QString& name, ZWObjectRef object, const QVariantMap& userInfo)
{
    post(ZWNotification(name, std::move(object), userInfo));
}

void ZWNotificationCenter::post(const ZWNotification& notification)
{
    // Senders match by identity: a notification with no object reaches only observations
    // registered for any sender.
    const void* sender = notification.object().identity();
    std::vector<ObservationPtr> targets;
    {
        QMutexLocker lock(&d->mutex);
        auto collect = [&](const ObservationList& list) {
            for (const ObservationPtr& o : list)
                if (!o->sender || o->sender == sender)
                    targets.push_back(o);
        };
        const auto named = d->byName.constFind(notification.name());
        if (named != d->byName.cend())
            collect(named.value());
        // Both ranges are sorted by id, so inplace_merge restores overall registration order; for
        // example, named ids 2 and 5 with any-name id 3 deliver 2, 3, 5.
        const auto namedCount = targets.size();
        collect(d->anyName);
        // Both lists are in registration order; deliver in that order overall.
        std::inplace_merge(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(namedCount), targets.end(),
                           [](const ObservationPtr& a, const ObservationPtr& b) { return a->id < b->id; });
    }
    // Callbacks run outside the lock so they may re-enter the centre. Each observation's removed
    // flag is checked at its turn, so one removed by an earlier callback is skipped. Observations
    // added during the loop are not in targets.
    for (const ObservationPtr& o : targets)
        if (!o->removed)
            o->callback(notification);
}
