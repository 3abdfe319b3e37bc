#pragma once

#include "QBTPluginServices.h"

// The plug-in services of the application: the shared plug-in registry (QBTPluginController), made at
// start-up over the standard plug-in folders; what plug-in instances reach through interfaces: the
// backend configuration store, and in the editor the credentials window (none in batch runs); and the
// preset panel's store over the registry. With the credentials window (an interactive launch) it also
// holds the plug-in store: its session, its window and where downloaded projects open.
class QBTPluginControllerServices : public QBTPluginServices {
public:
    explicit QBTPluginControllerServices(bool withCredentialsWindow = false)
        : m_withCredentialsWindow(withCredentialsWindow) {}

    void loadPlugins() override;
    void reloadPlugins() override;
    // The store (QBTStoreWindowController) is made only for an interactive launch.
    void setStoreSessionId(const QString& sessionId) override;
    void showStore() override;
    void showPluginManager() override;
    QString storeAccountId() const override;
    QString storeAccountEmail() const override;
    QList<BlockPlugin> serviceBlockPlugins() const override;
    QList<BlockPlugin> webServiceBlockPlugins() const override;

private:
    bool m_withCredentialsWindow;
};
