/*
 * Keeps file-local pointers to the installed local data store and first-launch window, and sends
 * each static helper to the store when one is set. Without a store, reloadedAppSupportConf answers
 * an empty map, setPatchOfShared does nothing and storeProperty writes into the patch's document
 * configuration.
 */
#include "QBTGorvaneLocalData.h"

#include "QBTAppPatch.h"
#include "QBTDocument.h"

namespace {
QBTGorvaneLocalData* g_store = nullptr;
QBTGorvaneFirstLaunchWindow* g_firstLaunchWindow = nullptr;
} // namespace

QBTGorvaneLocalData* QBTGorvaneLocalData::shared()
{
    return g_store;
}

void QBTGorvaneLocalData::setShared(QBTGorvaneLocalData* store)
{
    g_store = store;
}

void QBTGorvaneLocalData::setPatchOfShared(QBTAppPatch* patch)
{
    if (g_store)
        g_store->setPatch(patch);
}

QVariantMap QBTGorvaneLocalData::reloadedAppSupportConf()
{
    if (!g_store)
        return {};
    g_store->reloadAppSupportConf();
    return g_store->appSupportConf();
}

void QBTGorvaneLocalData::storeProperty(QBTAppPatch* patch, const QVariant& value, const QString& key)
{
    if (g_store) {
        g_store->setProperty(value, key);
        return;
    }
    // Without a store, the value goes to the patch's document only when the patch is non-null and
    // its document is a QBTDocument; otherwise the value is dropped.
    auto* document = patch ? dynamic_cast<QBTDocument*>(patch->document()) : nullptr;
    if (!document)
        return;
    QVariantMap conf = document->gorvaneConf();
    conf.insert(key, value);
    document->setGorvaneConf(conf);
}

QBTGorvaneFirstLaunchWindow* QBTGorvaneFirstLaunchWindow::sharedController()
{
    return g_firstLaunchWindow;
}

void QBTGorvaneFirstLaunchWindow::setSharedController(QBTGorvaneFirstLaunchWindow* controller)
{
    g_firstLaunchWindow = controller;
}
