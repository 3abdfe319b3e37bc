#include "QBTPluginControllerServices.h"

#include "QBTPluginController.h"
#include "QBTPluginControllerPresetStore.h"

void QBTPluginControllerServices::loadPlugins()
{
    QBTPluginController* controller = QBTPluginController::sharedController();
    QBTProjectMapPresetStore::setShared(std::make_shared<QBTPluginControllerPresetStore>(controller));
}

void QBTPluginControllerServices::reloadPlugins()
{
    QBTPluginController::sharedController()->reloadPlugins();
}
