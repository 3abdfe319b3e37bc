#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

class QBTAppPatch;

// What plug-in instances need of the shared backend configuration store: the account configuration
// the backend plug-ins read, and the project's own keys. Plug-in instances hand it the project they
// run in before every script call. The application installs the store (QBTGorvaneLocalData); without
// one the account configuration is empty and values set by scripts go to the project's configuration
// (QBTDocument::setGorvaneConf).
class QBTGorvaneStore {
public:
    virtual ~QBTGorvaneStore() = default;

    virtual void setPatch(QBTAppPatch* patch) = 0;
    virtual void reloadAppSupportConf() = 0;
    virtual QVariantMap appSupportConf() const = 0;
    // The account name and password go to the account file, other keys to the project's file.
    virtual void setProperty(const QVariant& value, const QString& key) = 0;
    // The account's value of `key`, else the project's, else an invalid value.
    virtual QVariant propertyForKey(const QString& key) const = 0;

    // The installed store, or none. Not owned.
    static QBTGorvaneStore* shared();
    static void setShared(QBTGorvaneStore* store);

    // What the plug-in instances do with the store, and without one.
    static void setPatchOfShared(QBTAppPatch* patch);
    static QVariantMap reloadedAppSupportConf();
    static void storeProperty(QBTAppPatch* patch, const QVariant& value, const QString& key);
    // Whether an account password is stored (false without a store).
    static bool sharedStoreHasPassword();
};

// The window that asks for the backend account's credentials. The application installs it
// (QBTGorvaneFirstLaunchWindow); without one no window shows, and the login counts as done exactly
// when the installed store holds a password.
class QBTGorvaneCredentialsPrompt {
public:
    virtual ~QBTGorvaneCredentialsPrompt() = default;

    // Shows the window when credentials are missing; answers whether it showed.
    virtual bool showWindowIfNeeded() = 0;
    virtual bool loginSuccessfuly() const = 0;
    // Brings the window forward (or makes it) when asked for it.
    virtual void window() = 0;

    static QBTGorvaneCredentialsPrompt* sharedController();
    static void setSharedController(QBTGorvaneCredentialsPrompt* controller);
};
