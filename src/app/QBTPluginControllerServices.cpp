#include "QBTPluginControllerServices.h"

#include "QBTDataSheetNode.h"
#include "QBTGorvaneFirstLaunchWindow.h"
#include "QBTGorvaneLocalData.h"
#include "QBTPluginController.h"
#include "QBTPluginControllerPresetStore.h"
#include "QBTSheetEditorController.h"

void QBTPluginControllerServices::loadPlugins()
{
    QBTGorvaneStore::setShared(&QBTGorvaneLocalData::sharedInstance());
    if (m_withCredentialsWindow) {
        QBTGorvaneCredentialsPrompt::setSharedController(&QBTGorvaneFirstLaunchWindow::sharedController());
        // Sheets loaded from their web service when a project opens fill through a windowless editor.
        QBTDataSheetNode::setLoadDelegateFactory(QBTSheetEditorController::webServiceLoadDelegate);
    }
    QBTPluginController* controller = QBTPluginController::sharedController();
    QBTProjectMapPresetStore::setShared(std::make_shared<QBTPluginControllerPresetStore>(controller));
}

void QBTPluginControllerServices::reloadPlugins()
{
    QBTPluginController::sharedController()->reloadPlugins();
}
