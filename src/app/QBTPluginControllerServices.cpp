#include "QBTPluginControllerServices.h"

#include "QBTGorvaneFirstLaunchWindow.h"
#include "QBTGorvaneLocalData.h"
#include "QBTPluginController.h"

void QBTPluginControllerServices::loadPlugins()
{
    QBTGorvaneStore::setShared(&QBTGorvaneLocalData::sharedInstance());
    if (m_withCredentialsWindow)
        QBTGorvaneCredentialsPrompt::setSharedController(&QBTGorvaneFirstLaunchWindow::sharedController());
    QBTPluginController::sharedController();
}

void QBTPluginControllerServices::reloadPlugins()
{
    QBTPluginController::sharedController()->reloadPlugins();
}
