#pragma once

#include "QBTPluginServices.h"

// The plug-in services of the application: the shared plug-in registry (QBTPluginController), made at
// start-up over the standard plug-in folders, and the preset panel's store over it.
class QBTPluginControllerServices : public QBTPluginServices {
public:
    void loadPlugins() override;
    void reloadPlugins() override;
};
