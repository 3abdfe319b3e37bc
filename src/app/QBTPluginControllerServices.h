#pragma once

#include "QBTPluginServices.h"

// The plug-in services of the application: the shared plug-in registry (QBTPluginController), made at
// start-up over the standard plug-in folders, and what plug-in instances reach through interfaces:
// the backend configuration store, and in the editor the credentials window (none in batch runs).
class QBTPluginControllerServices : public QBTPluginServices {
public:
    explicit QBTPluginControllerServices(bool withCredentialsWindow = false)
        : m_withCredentialsWindow(withCredentialsWindow) {}

    void loadPlugins() override;
    void reloadPlugins() override;

private:
    bool m_withCredentialsWindow;
};
