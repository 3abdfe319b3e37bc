#pragma once

#include "ZWSecretStore.h"

// The desktop's Secret Service (GNOME Keyring, KWallet and the like, through the session bus), reached
// with QtKeychain. Items carry the attributes "server" (the service) and "user" (the account).
//
// Each call runs on the caller's thread and waits for the service at most 5 seconds in an event loop of
// its own that takes no user input; a service that does not answer in time gives
// kZWSecretStoreNotAvailable. The thread needs a Qt event dispatcher (the main thread, or a QThread).
class ZWDesktopSecretStore : public ZWSecretStore {
public:
    int find(const QString& service, const QString& account, QByteArray* secret) override;
    int add(const QString& service, const QString& account, const QByteArray& secret) override;
    int replace(const QString& service, const QString& account, const QByteArray& secret) override;

private:
    int write(const QString& service, const QString& account, const QByteArray& secret);
};
