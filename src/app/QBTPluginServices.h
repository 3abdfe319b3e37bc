#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The plug-in registry and the plug-in store as the launch meets them. This base has no plug-ins
// and no store.
class QBTPluginServices {
public:
    virtual ~QBTPluginServices();

    // Makes the plug-in registry, which finds and loads every installed plug-in.
    virtual void loadPlugins() {}
    // Reads every kind of scripted plug-in again from the plug-in folders, replacing the loaded ones.
    virtual void reloadPlugins() {}
    // Gives the store the session identifier (upper-case text form).
    virtual void setStoreSessionId(const QString& sessionId) {}
    // Shows the plug-in store window.
    virtual void showStore() {}
    // The store's account identifier and its e-mail address; empty without a store or an account.
    virtual QString storeAccountId() const { return {}; }
    virtual QString storeAccountEmail() const { return {}; }
    // Shows the plug-in manager window.
    virtual void showPluginManager() {}

    // An installed plug-in that adds a block: its name and the plug-in itself (what the block
    // creators take).
    struct BlockPlugin {
        QString displayName;
        QVariant plugin;
    };
    // The registry's service and web-service plug-ins, in its order.
    virtual QList<BlockPlugin> serviceBlockPlugins() const { return {}; }
    virtual QList<BlockPlugin> webServiceBlockPlugins() const { return {}; }
};
