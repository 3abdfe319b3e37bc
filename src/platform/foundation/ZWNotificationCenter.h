#pragma once

#include "ZWNotification.h"
#include "ZWNotificationToken.h"

#include <functional>
#include <memory>

// Delivers notifications to the observers registered for them, synchronously, on the thread that
// posts, in the order the observers registered.
//
// An observation matches a notification by name (empty: any name) and by sender (null: any sender;
// senders compare by identity, see ZWObjectRef). Observations are made two ways:
//   - addObserver(observer, name, sender, callback) files the observation under an observer identity;
//     removeObserver(observer) removes all of them, removeObserver(observer, name, sender) the
//     matching ones. When the observer is a QObject its observations end by themselves when it is
//     destroyed; any other observer removes itself in its destructor.
//   - observe(name, sender, callback) answers a token that ends the observation when destroyed.
//
// Observers may add and remove observations, and post, from inside a callback: a post delivers to
// the observations present when it started that are still present when their turn comes. The
// registry is guarded by a mutex, so observations may be made and removed from any thread.
//
// Most code uses defaultCenter(); documents and tests may make centres of their own.
class ZWNotificationCenter {
public:
    using Callback = std::function<void(const ZWNotification&)>;

    ZWNotificationCenter();
    ~ZWNotificationCenter();
    ZWNotificationCenter(const ZWNotificationCenter&) = delete;
    ZWNotificationCenter& operator=(const ZWNotificationCenter&) = delete;

    static ZWNotificationCenter& defaultCenter();

    void addObserver(ZWObjectRef observer, const QString& name, ZWObjectRef sender, Callback callback);
    [[nodiscard]] ZWNotificationToken observe(const QString& name, ZWObjectRef sender, Callback callback);

    void removeObserver(ZWObjectRef observer);
    // Removes the observer's observations for `name` (empty: every name) and `sender` (null: every
    // sender).
    void removeObserver(ZWObjectRef observer, const QString& name, ZWObjectRef sender);

    void post(const ZWNotification& notification);
    void post(const QString& name, ZWObjectRef object = {}, const QVariantMap& userInfo = {});

    struct Registry;

private:
    std::shared_ptr<Registry> d;
};
