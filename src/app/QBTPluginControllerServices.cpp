/*
 * Connects the plug-in services interface to the shared plug-in registry, the shared store window
 * and the credentials prompt. loadPlugins sets up shared state: the local data store, and, with
 * the credentials window flag set, the credentials controller and the web-service sheet load
 * delegate, then the registry-backed preset store. Store commands do nothing when that flag is
 * off. Block plug-in lists come from the registry's service and web-service node plug-ins, each
 * paired with its display name.
 */
#include "QBTPluginControllerServices.h"

#include "QBTDataSheetNode.h"
#include "QBTGorvaneFirstLaunchWindow.h"
#include "QBTGorvaneLocalData.h"
#include "QBTPluginController.h"
#include "QBTPluginControllerPresetStore.h"
#include "QBTAppDelegate.h"
#include "QBTSheetEditorController.h"
#include "QBTStoreWindowController.h"
#include "ZWDocumentController.h"
#include "ZWUserDefaults.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// The store's downloads open projects through the shared document controller, files on the desktop.
void configureStoreOpener(QBTStoreWindowController* store)
{
    QBTStoreDownloads::Opener opener;
    // The result is filled by the completion callback; if it has not run by the time the open call
    // returns, the returned reference is empty.
    opener.openProject = [](const QString& path, QString* error) -> ZWObjectRef {
        ZWDocumentController* documents = ZWDocumentController::sharedDocumentController();
        if (!documents) {
            *error = QStringLiteral("no document controller");
            return {};
        }
        ZWDocumentPtr opened;
        documents->openDocumentWithContentsOfPath(path, true, [&opened, error](const ZWDocumentPtr& document, bool, const ZWError* openError) {
            opened = document;
            // Only the error's description is kept; the document is taken whether or not an error
            // came with it.
            if (openError)
                *error = openError->description;
        });
        return ZWObjectRef(opened);
    };
    // Downloads that are not projects go to the desktop's default handler for the local file.
    opener.openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    store->downloads()->setOpener(std::move(opener));
}

} // namespace

void QBTPluginControllerServices::loadPlugins()
{
    QBTGorvaneStore::setShared(&QBTGorvaneLocalData::sharedInstance());
    if (m_withCredentialsWindow) {
        QBTGorvaneCredentialsPrompt::setSharedController(&QBTGorvaneFirstLaunchWindow::sharedController());
        // Sheets loaded from their web service when a project opens fill through a windowless editor.
        QBTDataSheetNode::setLoadDelegateFactory(QBTSheetEditorController::webServiceLoadDelegate);
    }
    QBTPluginController* controller = QBTPluginController::sharedController();
    // The preset store keeps the raw registry pointer, so a null registry gives a store whose
    // lookups and additions all answer false.
    QBTProjectMapPresetStore::setShared(std::make_shared<QBTPluginControllerPresetStore>(controller));
}

void QBTPluginControllerServices::reloadPlugins()
{
    QBTPluginController::sharedController()->reloadPlugins();
}

void QBTPluginControllerServices::setStoreSessionId(const QString& sessionId)
{
    // Without the credentials window no store is configured and the session id is dropped.
    if (!m_withCredentialsWindow)
        return;
    QBTStoreWindowController* store = QBTStoreWindowController::sharedController();
    // The opener is set again on each call, before the session id reaches the store.
    configureStoreOpener(store);
    store->setSessionId(sessionId);
}

namespace {

QList<QBTPluginServices::BlockPlugin> pluginServicesBlockPlugins(const QList<QBTScriptedPluginPtr>& plugins)
{
    QList<QBTPluginServices::BlockPlugin> listed;
    for (const QBTScriptedPluginPtr& plugin : plugins)
        listed.append({plugin->displayName(), ZWVariant(plugin)});
    return listed;
}

} // namespace

QList<QBTPluginServices::BlockPlugin> QBTPluginControllerServices::serviceBlockPlugins() const
{
    const QBTPluginController* registry = QBTPluginController::sharedController();
    // A missing registry yields an empty list rather than a failure.
    return registry ? pluginServicesBlockPlugins(registry->serviceNodePlugins()) : QList<BlockPlugin>();
}

QList<QBTPluginServices::BlockPlugin> QBTPluginControllerServices::webServiceBlockPlugins() const
{
    const QBTPluginController* registry = QBTPluginController::sharedController();
    return registry ? pluginServicesBlockPlugins(registry->webServiceNodePlugins()) : QList<BlockPlugin>();
}

void QBTPluginControllerServices::showStore()
{
    if (m_withCredentialsWindow)
        QBTStoreWindowController::sharedController()->showWindow();
}

void QBTPluginControllerServices::showPluginManager()
{
    QBTAppDelegate::showPluginManager();
}

// The account is asked for early in the launch (crash reports), before the store exists: that makes
// no store; the identifier then comes from the one stored by the last session.
QString QBTPluginControllerServices::storeAccountId() const
{
    const QBTStoreWindowController* store = QBTStoreWindowController::existingSharedController();
    const QString id = store ? store->accountInfo().value(QStringLiteral("id")).toString() : QString();
    // An empty id, whether from the store or because there is no store, falls back to the
    // identifier saved under kQBTStoreAccountIdKey.
    return id.isEmpty() ? ZWUserDefaults::standardUserDefaults()->stringForKey(kQBTStoreAccountIdKey) : id;
}

QString QBTPluginControllerServices::storeAccountEmail() const
{
    const QBTStoreWindowController* store = QBTStoreWindowController::existingSharedController();
    // Unlike the id, the email has no saved fallback: with no store, or no email in its account
    // info, it is empty.
    return store ? store->accountInfo().value(QStringLiteral("email")).toString() : QString();
}
