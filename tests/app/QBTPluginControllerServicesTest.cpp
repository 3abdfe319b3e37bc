/*
 * Tests what the launches' QBTPluginControllerServices set up. loadPlugins installs the shared
 * store, the shared plug-in controller as registry, the project plug-in loader and the preset
 * store. Only a services object built with true also installs the credentials window and makes the
 * store window. All of this is process-wide, so each test resets what it installed, through
 * setShared(nullptr) and endSharedPluginController, before the next test runs.
 */
#include "AppTestDoubles.h"
#include "PlinthMemoryCoder.h"
#include "QBTClipContainer.h"
#include "QBTDocumentServices.h"
#include "QBTElementTypes.h"
#include "QBTGorvaneFirstLaunchWindow.h"
#include "QBTGorvaneLocalData.h"
#include "QBTPluginController.h"
#include "QBTPluginControllerServices.h"
#include "QBTDataSheetNode.h"
#include "QBTProjectMapPresetStore.h"
#include "QBTScriptFileAccess.h"
#include "QBTStoreWindowController.h"
#include "ZWUserDefaults.h"
#include "ZWPlatformFolders.h"

#include <gtest/gtest.h>

namespace {

// What editor and batch launches make: the shared registry over the standard folders (here under the
// test's folder root), with the default plug-ins installed at the first start, found by the projects
// read afterwards, and the preset panel's store over it.
TEST(PluginControllerServices, LaunchesMakeTheRegistryThatProjectsFindDefaultPluginsIn)
{
    // Ends any controller left by an earlier test, so loadPlugins builds a fresh one.
    endSharedPluginController();
    QBTPluginControllerServices services;
    services.loadPlugins();
    // Batch launches install the backend store and no credentials window.
    EXPECT_EQ(QBTGorvaneStore::shared(), &QBTGorvaneLocalData::sharedInstance());
    EXPECT_EQ(QBTGorvaneCredentialsPrompt::sharedController(), nullptr);
    // Cleared at once because later tests expect no shared store.
    QBTGorvaneStore::setShared(nullptr);
    QBTPluginController* controller = QBTPluginController::sharedController();
    EXPECT_EQ(QBTPluginRegistry::shared(), controller);
    EXPECT_TRUE(QBTDocumentServices::projectPluginLoader());
    ASSERT_TRUE(QBTProjectMapPresetStore::shared());
    // The preset store sits over a registry that has no user preset yet.
    EXPECT_FALSE(QBTProjectMapPresetStore::shared()->hasPresetNamed(QStringLiteral("Preset")));
    // The folder for user-created clip plug-ins is open to script file access, but the
    // application-support root itself is not (next line).
    EXPECT_TRUE(QBTScriptFileAccess::installedPluginFolders().contains(controller->pathForUserCreatedClipPlugins()));
    EXPECT_FALSE(QBTScriptFileAccess::installedPluginFolders().contains(controller->defaultAppSupportDir()));
    EXPECT_EQ(controller->defaultAppSupportDir(), ZWPlatformFolders::applicationSupportPath() + QStringLiteral("/Gorvane Zavira"));
    // value(1) yields an empty string when there are fewer than two paths, which fails the check
    // instead of crashing.
    EXPECT_EQ(controller->appSupportPaths().value(1),
              ZWPlatformFolders::baseFolderOverride() + QStringLiteral("/System Application Support/Gorvane Zavira"));

    // The element types are registered so the archive below can create QBTSingleClipContainer by
    // name.
    QBTElementsRegisterTypes();
    const ZWObjectPtr gauge = controller->pluginWithPackageIdentifier(QStringLiteral("org.plinthwork.plugins.dialgauge"));
    ASSERT_TRUE(gauge);
    // The archive holds only a name and a package id. After unarchiving, the container's plug-in
    // must be the registry's own instance.
    auto container = std::dynamic_pointer_cast<QBTClipContainer>(PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(
        QStringLiteral("QBTSingleClipContainer"),
        {{"QBT::name", "Gauge"}, {"QBT::pluginPackageId", "org.plinthwork.plugins.dialgauge"}})));
    ASSERT_TRUE(container);
    EXPECT_EQ(container->plugin(), gauge);

    // The reload command reads every kind again and keeps what was loaded.
    const qsizetype before = controller->installedPluginPackageIdentifiers().size();
    services.reloadPlugins();
    EXPECT_EQ(controller->installedPluginPackageIdentifiers().size(), before);
    // The count is unchanged but the lookup returns a new object, so a reload replaces the
    // instances.
    EXPECT_NE(controller->pluginWithPackageIdentifier(QStringLiteral("org.plinthwork.plugins.dialgauge")), gauge);
    endSharedPluginController();
    EXPECT_EQ(QBTPluginRegistry::shared(), nullptr);
    // Ending the controller also clears the registry and the loader.
    EXPECT_FALSE(QBTDocumentServices::projectPluginLoader());
}

TEST(PluginControllerServices, EditorLaunchesInstallTheCredentialsWindow)
{
    QBTPluginControllerServices services(true);
    services.loadPlugins();
    EXPECT_EQ(QBTGorvaneStore::shared(), &QBTGorvaneLocalData::sharedInstance());
    EXPECT_EQ(QBTGorvaneCredentialsPrompt::sharedController(), &QBTGorvaneFirstLaunchWindow::sharedController());
    QBTGorvaneStore::setShared(nullptr);
    // Resets everything an editor launch installs, including the data sheet load delegate factory.
    QBTGorvaneCredentialsPrompt::setSharedController(nullptr);
    QBTDataSheetNode::setLoadDelegateFactory(nullptr);
    endSharedPluginController();
}

// The store: only an interactive launch makes it (with the session identifier); the account asked for
// before that makes nothing and comes from the identifier the last session stored.
TEST(PluginControllerServices, OnlyEditorLaunchesMakeTheStoreAndTheAccountComesWithoutIt)
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    // A local address, so no outside service is reached.
    defaults->setString(QStringLiteral("http://127.0.0.1:9"), kQBTStoreServerBaseURLKey);
    defaults->setString(QStringLiteral("42"), kQBTStoreAccountIdKey);
    ASSERT_EQ(QBTStoreWindowController::existingSharedController(), nullptr);

    QBTPluginControllerServices batch;
    // The account comes from the stored identifier without making the store. The email is empty.
    EXPECT_EQ(batch.storeAccountId(), QStringLiteral("42"));
    EXPECT_EQ(batch.storeAccountEmail(), QString());
    batch.setStoreSessionId(QStringLiteral("S-1"));
    // A batch launch makes no store window, even with a session id set.
    batch.showStore();
    EXPECT_EQ(QBTStoreWindowController::existingSharedController(), nullptr);

    QBTPluginControllerServices editor(true);
    EXPECT_EQ(editor.storeAccountId(), QStringLiteral("42"));
    EXPECT_EQ(QBTStoreWindowController::existingSharedController(), nullptr);
    editor.setStoreSessionId(QStringLiteral("S-1"));
    // The store window appears only once the editor's session id is set, not when the services
    // object is constructed.
    QBTStoreWindowController* store = QBTStoreWindowController::existingSharedController();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->sessionId(), QStringLiteral("S-1"));
    EXPECT_EQ(editor.storeAccountId(), QStringLiteral("42"));

    delete store;
    // Deleting the window clears the shared pointer.
    EXPECT_EQ(QBTStoreWindowController::existingSharedController(), nullptr);
    endSharedPluginController();
    // The keys are removed so later tests do not see them.
    defaults->removeObjectForKey(kQBTStoreServerBaseURLKey);
    defaults->removeObjectForKey(kQBTStoreAccountIdKey);
}

} // namespace
