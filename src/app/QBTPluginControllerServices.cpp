#include "QBTPluginControllerServices.h"

#include "QBTGorvaneFirstLaunchWindow.h"
#include "QBTGorvaneLocalData.h"
#include "QBTPluginController.h"
#include "QBTPluginControllerPresetStore.h"

void QBTPluginControllerServices::loadPlugins()
{
    QBTGorvaneStore::setShared(&QBTGorvaneLocalData::sharedInstance());
    if (m_withCredentialsWindow)
        QBTGorvaneCredentialsPrompt::setSharedController(&QBTGorvaneFirstLaunchWindow::sharedController());
    QBTPluginController* controller = QBTPluginController::sharedController();
    QBTProjectMapPresetStore::setShared(std::make_shared<QBTPluginControllerPresetStore>(controller));
}

void QBTPluginControllerServices::reloadPlugins()
{
    QBTPluginController::sharedController()->reloadPlugins();
}
