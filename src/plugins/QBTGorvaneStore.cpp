/*
 * Holds the installed QBTGorvaneStore and credentials prompt in file-local pointers that are not
 * owned, and forwards the static helpers to the store when it is set. Each helper falls back when
 * there is no store: it does nothing, answers an empty map, writes into the project's
 * configuration, or answers false.
 */
#include "QBTGorvaneStore.h"

#include "QBTAppPatch.h"
#include "QBTDocument.h"

namespace {
QBTGorvaneStore* g_store = nullptr;
QBTGorvaneCredentialsPrompt* g_firstLaunchWindow = nullptr;
} // namespace

QBTGorvaneStore* QBTGorvaneStore::shared()
{
    return g_store;
}

void QBTGorvaneStore::setShared(QBTGorvaneStore* store)
{
    g_store = store;
}

void QBTGorvaneStore::setPatchOfShared(QBTAppPatch* patch)
{
    if (g_store)
        g_store->setPatch(patch);
}

QVariantMap QBTGorvaneStore::reloadedAppSupportConf()
{
    if (!g_store)
        return {};
    g_store->reloadAppSupportConf();
    return g_store->appSupportConf();
}

void QBTGorvaneStore::storeProperty(QBTAppPatch* patch, const QVariant& value, const QString& key)
{
    if (g_store) {
        g_store->setProperty(value, key);
        return;
    }
    // The fallback reads the document's whole configuration map, inserts or overwrites the one key
    // and sets the whole map back. A null patch, or a document that is not a QBTDocument, drops
    // the value.
    auto* document = patch ? dynamic_cast<QBTDocument*>(patch->document()) : nullptr;
    if (!document)
        return;
    QVariantMap conf = document->gorvaneConf();
    conf.insert(key, value);
    document->setGorvaneConf(conf);
}

bool QBTGorvaneStore::sharedStoreHasPassword()
{
    // isValid tells an absent key from a stored value, so a password saved as an empty string
    // still counts as stored.
    return g_store && g_store->propertyForKey(QStringLiteral("accountPassword")).isValid();
}

QBTGorvaneCredentialsPrompt* QBTGorvaneCredentialsPrompt::sharedController()
{
    return g_firstLaunchWindow;
}

void QBTGorvaneCredentialsPrompt::setSharedController(QBTGorvaneCredentialsPrompt* controller)
{
    g_firstLaunchWindow = controller;
}
