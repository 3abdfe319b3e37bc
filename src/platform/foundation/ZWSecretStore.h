#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// Passwords kept outside the application's files: one secret per service and account, in a store the
// user's session provides. The calls are synchronous and answer a status: 0 for success, else one of
// the codes below (the platform keychain's numbers, so log lines read the same everywhere).
//
// The application's store is `defaultStore()`: the desktop's Secret Service (ZWDesktopSecretStore)
// unless another store was installed; tests install an in-memory store (ZWMemorySecretStore).
enum : int {
    kZWSecretStoreSuccess = 0,
    kZWSecretStoreParameterError = -50,          // an empty service or account, or a secret the store cannot hold
    kZWSecretStoreNotAvailable = -25291,         // no store answers (no session bus, no service, no reply in time)
    kZWSecretStoreAuthorizationFailed = -25293,  // the store refused access
    kZWSecretStoreDuplicateItem = -25299,        // add: the service and account already have an item
    kZWSecretStoreItemNotFound = -25300,         // find, replace: no item for the service and account
    kZWSecretStoreInternalError = -2070,         // anything else the store reports
};

class ZWSecretStore {
public:
    virtual ~ZWSecretStore();

    // The item's secret into `secret` (when not null).
    virtual int find(const QString& service, const QString& account, QByteArray* secret) = 0;
    // A new item; kZWSecretStoreDuplicateItem when one exists.
    virtual int add(const QString& service, const QString& account, const QByteArray& secret) = 0;
    // The existing item's secret; kZWSecretStoreItemNotFound when there is none.
    virtual int replace(const QString& service, const QString& account, const QByteArray& secret) = 0;

    static std::shared_ptr<ZWSecretStore> defaultStore();
    // Installs the store `defaultStore()` answers; none goes back to the desktop's store.
    static void setDefaultStore(std::shared_ptr<ZWSecretStore> store);

protected:
    // Items need a service and an account (else kZWSecretStoreParameterError).
    static bool isValidItemName(const QString& service, const QString& account)
    {
        return !service.isEmpty() && !account.isEmpty();
    }
};
