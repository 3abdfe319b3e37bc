#include "QBTPluginControllerServices.h"

#include "QBTPluginController.h"

void QBTPluginControllerServices::loadPlugins()
{
    QBTPluginController::sharedController();
}

void QBTPluginControllerServices::reloadPlugins()
{
    QBTPluginController::sharedController()->reloadPlugins();
}
