/*
 * Covers the plug-in manager window, run against plug-in bundles written to a temporary root, with
 * a local HTTP server standing in for the store. ManagerStage points the platform folders at that
 * root, stores the server's address in the defaults and sends alerts to a batch prompter. Its
 * start() then builds the registry, the source editor, the store and the manager, in that order.
 * The manager reaches the editor, the store and the open documents only through lambdas read at
 * call time. The tests drive the manager through clicks, drops, notifications and server replies,
 * then check alerts, files on disk, model rows and drawn pixels.
 */
#include "PlinthHttpTestServer.h"
#include "PlinthTestZip.h"
#include "QBTAppDelegate.h"
#include "QBTDocument.h"
#include "QBTPluginController.h"
#include "QBTPluginKinds.h"
#include "QBTPluginManagerBackgroundView.h"
#include "QBTPluginManagerOutlineModel.h"
#include "QBTPluginManagerUpdateButtonDelegate.h"
#include "QBTPluginManagerWindowController.h"
#include "QBTPluginScriptEditorWindowController.h"
#include "QBTPluginUpdateDialogWindowController.h"
#include "QBTProjectTypes.h"
#include "QBTStoreWindowController.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPlatformFolders.h"
#include "ZWPropertyList.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>

namespace pluginmanager_test {

// describePlugin answers the name and description keys from this.__kind, which writePlugin sets on
// a line placed before this script. Any other key gets null.
const QByteArray kNamedScript = "this.describePlugin = function(key) {\n"
                                "  if (key === 'displayName') return 'Nice ' + this.__kind;\n"
                                "  if (key === 'shortDisplayText') return 'Shows a ' + this.__kind;\n"
                                "  return null;\n"
                                "};\n";

// Parent folders are created first. An ASSERT failure inside this void helper leaves only the
// helper, so the calling test carries on.
void writeBytes(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// The version number is written as a string, so CFBundleVersion reads back as, for example, "2"
// and not as a number.
QByteArray infoPlist(const QString& packageId, const QString& typeId, const QString& name, int version)
{
    return ZWPropertyList::dataFromPropertyList(QVariantMap{{QStringLiteral("CFBundleIdentifier"), packageId},
                                                            {QStringLiteral("CFBundleName"), name},
                                                            {QStringLiteral("CFBundleVersion"), QString::number(version)},
                                                            {QStringLiteral("TavrinPluginTypeId"), typeId}},
                                                ZWPropertyListFormat::XML);
}

// A plug-in bundle "<name>.plugin" in `folder`; its script names it "Nice <name>" with the description
// "Shows a <name>" unless another script is given.
QString writePlugin(const QString& folder, const QString& name, const QString& packageId, const QString& typeId, int version = 1,
                    const QByteArray& script = {})
{
    const QString bundle = folder + QLatin1Char('/') + name + QStringLiteral(".plugin");
    writeBytes(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(packageId, typeId, name, version));
    // With no script given, a line setting __kind comes before kNamedScript. For the name "Dial",
    // the plug-in describes itself as "Nice Dial" with the text "Shows a Dial".
    const QByteArray main = script.isEmpty() ? "this.__kind = '" + name.toUtf8() + "';\n" + kNamedScript : script;
    writeBytes(bundle + QStringLiteral("/Contents/Executables/Main.js"), main);
    return bundle;
}

// Only Alert records count, and their message texts keep the order in which they were raised.
QStringList alertTexts(const ZWBatchPrompter& prompter)
{
    QStringList texts;
    for (const ZWBatchPrompter::Record& record : prompter.records()) {
        if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
            texts << record.alert.messageText;
    }
    return texts;
}

// The dark pixels of a picture (the text drawn, whatever the background).
QList<QPoint> inkOf(const QImage& image)
{
    QList<QPoint> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                ink << QPoint(x, y);
        }
    }
    return ink;
}

// Forwards drops to the manager and keeps its answers.
class RecordingDropDelegate : public QBTPluginManagerBackgroundViewDelegate {
public:
    explicit RecordingDropDelegate(QBTPluginManagerWindowController* manager) : m_manager(manager) {}
    bool backgroundViewDidReceiveDropOfURLs(const QList<QUrl>& urls) override
    {
        answers << m_manager->backgroundViewDidReceiveDropOfURLs(urls);
        return answers.last();
    }
    QList<bool> answers;

private:
    QBTPluginManagerWindowController* m_manager;
};

// Every folder in a temporary root, a batch prompter, a local store server, a plug-in registry over the
// user's root, the source editor, the store and the manager over it; `documents` are the open ones.
class ManagerStage {
public:
    // `prompter` is declared before `m_scope`, so the shared prompter exists when the scope is
    // built around it. The previous base-folder override is saved so the destructor can restore
    // it.
    ManagerStage() : m_previousRoot(ZWPlatformFolders::baseFolderOverride()), m_scope(prompter)
    {
        QBTProjectRegisterTypes();
        // Every platform folder, including home, documents and temporary, now resolves inside the
        // temporary root.
        ZWPlatformFolders::setBaseFolderOverride(m_root.path());
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        ZWUserDefaults::standardUserDefaults()->setString(server.baseURL(), kQBTStoreServerBaseURLKey);
        QDir().mkpath(ZWPlatformFolders::documentsPath());
        QDir().mkpath(ZWPlatformFolders::temporaryPath());
        // The user's plug-in root is the only root, so the registry loads just the bundles that
        // tests write under kindFolder().
        folders.userRoot = ZWPlatformFolders::homePath() + QStringLiteral("/Gorvane Zavira");
        folders.roots = {folders.userRoot};
        // The default plug-in archives path points at a folder under the root that nothing here
        // creates.
        m_services.defaultPluginArchivesPath = m_root.path() + QStringLiteral("/no-archives");
        server.route("/favicon.ico", PlinthHttpTestServer::answer(404, "", "text/plain"));
        // A sessions request is answered with a token marked as authenticated, which the store's
        // session waits for in the update test.
        server.route("/api/sessions", PlinthHttpTestServer::answer(200, R"({"token":"tok","authenticated":true})"));
    }
    // The controllers are reset in the order manager, store, editor, registry, all in the body.
    // They are gone before the defaults and base folder are restored and before m_root deletes the
    // temporary folder.
    ~ManagerStage()
    {
        manager.reset();
        store.reset();
        editor.reset();
        registry.reset();
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        ZWPlatformFolders::setBaseFolderOverride(m_previousRoot);
    }
    QString kindFolder(QBTPluginKind kind) const { return folders.userRoot + QLatin1Char('/') + QBTPluginKindInfoFor(kind).folderName; }
    // The path lies under the temporary root but outside the user's plug-in root, so bundles
    // written there are not loaded until they are dropped.
    QString outside(const QString& name) const { return m_root.path() + QStringLiteral("/outside/") + name; }
    // Loads the registry and makes the windows' controllers.
    void start()
    {
        registry = std::make_unique<QBTPluginController>(folders, m_services);
        editor = std::make_unique<QBTPluginScriptEditorWindowController>(registry.get());
        store = std::make_unique<QBTStoreWindowController>(registry.get());
        // A retry interval of 1 keeps session retries against the local server quick.
        store->session()->setRetryInterval(1);
        QBTPluginManagerWindowController::Environment environment;
        environment.sourceEditor = [this] { return editor.get(); };
        environment.store = [this] { return store.get(); };
        environment.openDocuments = [this] { return documents; };
        environment.supportEmailAddress = [] { return QStringLiteral("help@example.test"); };
        manager = std::make_unique<QBTPluginManagerWindowController>(registry.get(), environment);
    }
    void show()
    {
        manager->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manager->window()));
    }
    // Group rows are walked, then their children, and the first plug-in with that package
    // identifier wins. An invalid index means no row matched, and the walk relies on pluginAt
    // returning a plug-in for every child row.
    QModelIndex rowOf(const QString& packageId) const
    {
        QBTPluginManagerOutlineModel* model = manager->outlineModel();
        for (int group = 0; group < model->rowCount(); ++group) {
            const QModelIndex parent = model->index(group, 0);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (model->pluginAt(index)->packageIdentifier() == packageId)
                    return index;
            }
        }
        return {};
    }
    // The row is scrolled into view first, so its visual rectangle lies inside the viewport when
    // the click lands on its centre.
    void click(const QModelIndex& index)
    {
        QTreeView* outline = manager->outline();
        outline->scrollTo(index);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(index).center());
    }
    QStringList alerts() const { return alertTexts(*prompter); }

    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    PlinthHttpTestServer server;
    QBTPluginFolders folders;
    QList<ZWDocumentPtr> documents;
    std::unique_ptr<QBTPluginController> registry;
    std::unique_ptr<QBTPluginScriptEditorWindowController> editor;
    std::unique_ptr<QBTStoreWindowController> store;
    std::unique_ptr<QBTPluginManagerWindowController> manager;

private:
    // The temporary folder is removed when the stage is destroyed, after the destructor body has
    // reset the controllers.
    QTemporaryDir m_root;
    QString m_previousRoot;
    ZWPrompter::Scope m_scope;
    QBTPluginController::Services m_services;
};

// The six groups in their order, each with the registry's plug-ins in its order, named by their
// scripts also with no document open; a click fills the details, Edit opens the source editor.
TEST(PluginManagerWindow, OutlineGroupsNamesDetailsAndEdit)
{
    ManagerStage stage;
    writePlugin(stage.kindFolder(QBTPluginKind::Element), QStringLiteral("Gauge"), QStringLiteral("org.test.gauge"), kQBTElementPluginHostClassId);
    writePlugin(stage.kindFolder(QBTPluginKind::Element), QStringLiteral("Dial"), QStringLiteral("org.test.dial"), kQBTElementPluginHostClassId);
    writePlugin(stage.kindFolder(QBTPluginKind::Animation), QStringLiteral("Bounce"), QStringLiteral("org.test.bounce"),
                kQBTAnimationPluginHostClassId);
    writePlugin(stage.kindFolder(QBTPluginKind::WebService), QStringLiteral("Weather"), QStringLiteral("org.test.weather"),
                kQBTWebServicePluginHostClassId);
    stage.start();
    stage.show();

    const QStringList groups{QStringLiteral("Element plugins"), QStringLiteral("Animation plugins"), QStringLiteral("Image effect plugins"),
                             QStringLiteral("Vector graphics effect plugins"), QStringLiteral("Service plugins"), QStringLiteral("Web service plugins")};
    const QList<QBTPluginKind> kinds{QBTPluginKind::Element,      QBTPluginKind::Animation, QBTPluginKind::ImageEffect,
                                     QBTPluginKind::ShapePainter, QBTPluginKind::Service,   QBTPluginKind::WebService};
    QBTPluginManagerOutlineModel* model = stage.manager->outlineModel();
    ASSERT_EQ(model->rowCount(), 6);
    // Each group is expanded, and its rows show "Nice " plus the plug-in name in the registry's
    // order for that kind. The groups with no plug-ins must have no rows.
    for (int group = 0; group < 6; ++group) {
        const QModelIndex parent = model->index(group, 0);
        EXPECT_EQ(parent.data().toString(), groups[group]);
        EXPECT_TRUE(stage.manager->outline()->isExpanded(parent));
        QStringList shown, expected;
        for (int row = 0; row < model->rowCount(parent); ++row)
            shown << model->index(row, 0, parent).data().toString();
        for (const QBTScriptedPluginPtr& plugin : stage.registry->pluginsOfKind(kinds[group]))
            expected << QStringLiteral("Nice ") + plugin->pluginName();
        EXPECT_EQ(shown, expected) << groups[group].toStdString();
    }
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 2);

    // Nothing selected: no details.
    EXPECT_TRUE(stage.manager->pluginEditButton()->isHidden());
    stage.click(stage.rowOf(QStringLiteral("org.test.dial")));
    EXPECT_EQ(stage.manager->pluginNameField()->text(), QStringLiteral("Nice Dial"));
    EXPECT_EQ(stage.manager->pluginDescField()->text(), QStringLiteral("Shows a Dial"));
    EXPECT_TRUE(stage.manager->pluginEditButton()->isVisible());

    // The window shows the selected name: its field draws what a label with that text draws.
    QLabel reference(QStringLiteral("Nice Dial"));
    reference.setFont(stage.manager->pluginNameField()->font());
    reference.resize(stage.manager->pluginNameField()->size());
    // The field passes only if it draws exactly the dark pixels a plain label draws, given the
    // same text, font and size.
    EXPECT_EQ(inkOf(stage.manager->pluginNameField()->grab().toImage()), inkOf(reference.grab().toImage()));
    // This guards against both images being blank, which would make the comparison above pass
    // without checking anything.
    EXPECT_FALSE(inkOf(reference.grab().toImage()).isEmpty());
    // And the group rows draw their names (a row with text differs from an empty row of the view).
    QTreeView* outline = stage.manager->outline();
    const QImage shot = outline->viewport()->grab().toImage();
    const QRect groupRow = outline->visualRect(model->index(2, 0));
    // The empty strip is taken from just above the viewport's bottom edge, below the last row. A
    // group row that drew nothing would match it.
    QImage emptyRow = shot.copy(QRect(0, outline->viewport()->height() - groupRow.height() - 1, groupRow.width(), groupRow.height()));
    EXPECT_NE(shot.copy(QRect(0, groupRow.top(), groupRow.width(), groupRow.height())), emptyRow);

    QTest::mouseClick(stage.manager->pluginEditButton(), Qt::LeftButton);
    ASSERT_TRUE(stage.editor->inspectedPlugin());
    EXPECT_EQ(stage.editor->inspectedPlugin()->packageIdentifier(), QStringLiteral("org.test.dial"));
    stage.editor->window()->close();

    // Clicking a group row leaves no plug-in selected, so the Edit button hides and both fields
    // are cleared.
    stage.click(model->index(1, 0));
    EXPECT_TRUE(stage.manager->pluginEditButton()->isHidden());
    EXPECT_TRUE(stage.manager->pluginNameField()->text().isEmpty());
    EXPECT_TRUE(stage.manager->pluginDescField()->text().isEmpty());
}

// Drawing the outline again runs no script: each plug-in's description runs once per load, again only
// after plug-ins were updated or another document became the first open one.
TEST(PluginManagerWindow, NamesRunEachScriptOncePerLoad)
{
    ManagerStage stage;
    // Its description fails, which the instance logs: one line per run of the description.
    writePlugin(stage.kindFolder(QBTPluginKind::Element), QStringLiteral("Gauge"), QStringLiteral("org.test.gauge"), kQBTElementPluginHostClassId, 1,
                "this.describePlugin = function(key) { if (key === 'shortDisplayText') throw new Error('counted'); return key === "
                "'displayName' ? 'Counted' : null; };\n");
    stage.start();
    ZWLogCapture log;
    stage.show();
    const auto runs = [&] { return log.count(QStringLiteral("runtime error calling JavaScript method describePlugin()")); };
    // Ten repaints after show() add no runs; the single run came from the load.
    for (int i = 0; i < 10; ++i)
        stage.manager->outline()->viewport()->grab();
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(stage.rowOf(QStringLiteral("org.test.gauge")).data().toString(), QStringLiteral("Counted"));

    // The plug-ins-updated notification drops the cached descriptions, so the next paint runs the
    // script once more.
    ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification);
    for (int i = 0; i < 10; ++i)
        stage.manager->outline()->viewport()->grab();
    EXPECT_EQ(runs(), 2);

    // A new first open document makes the descriptions stale through the documents lambda. Two
    // paints add only one run.
    stage.documents << std::make_shared<QBTDocument>();
    stage.manager->outline()->viewport()->grab();
    stage.manager->outline()->viewport()->grab();
    EXPECT_EQ(runs(), 3);
}

// Drops, as the background view gets them: what is installed, the alerts, the answer, the replacement
// notification; never a document edit.
TEST(PluginManagerWindow, DroppedBundles)
{
    enum Item { NewPlugin, NewerGauge, TextFile, Zip, UnknownFolder, SecondPlugin };
    struct Case {
        const char* name;
        QList<Item> items;
        bool answer;
        QStringList installed; // package identifiers in the user's root afterwards (besides the gauge)
        QStringList alerts;
        QString detail; // a text the last alert's informative text holds
    };
    // In the "zip" case, an archive among the drops stops the whole batch: neither bundle is
    // installed and only the decompress alert appears. In the "unknown type" case the first bundle
    // is installed before the odd one fails, and the second plug-in, dropped after it, is not.
    const QList<Case> cases{
        {"new plug-in", {NewPlugin}, true, {QStringLiteral("org.test.new")}, {QStringLiteral("Install complete.")},
         QStringLiteral("Element plugins are listed in the Elements box.")},
        {"newer copy", {NewerGauge}, true, {}, {QStringLiteral("Some plugins were already installed and have been updated to the new version(s)."),
                                               QStringLiteral("Install complete.")}, QString()},
        {"plug-in and text", {NewPlugin, TextFile}, false, {QStringLiteral("org.test.new")},
         {QStringLiteral("Some plugins could not be installed because the files are not of the expected type.")},
         QStringLiteral("1 plugin(s) were not copied.\n\nThe following types of files could not be recognized as plugins:\n\ntxt\n")},
        {"zip", {NewPlugin, Zip, SecondPlugin}, false, {},
         {QStringLiteral("The file appears to be a Zip compressed archive. Please decompress it first.")}, QString()},
        {"unknown type", {NewPlugin, UnknownFolder, SecondPlugin}, false, {QStringLiteral("org.test.new")},
         {QStringLiteral("Plugin could not be installed.")}, QStringLiteral("(Error description: Plugin's internal type is not supported.)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerStage stage;
        // Every case starts with Gauge version 1 installed, which the "newer copy" case replaces.
        const QString gaugePath = writePlugin(stage.kindFolder(QBTPluginKind::Element), QStringLiteral("Gauge"), QStringLiteral("org.test.gauge"),
                                              kQBTElementPluginHostClassId, 1);
        stage.start();
        auto document = std::make_shared<QBTDocument>();
        stage.documents << document;
        stage.show();
        // The old Gauge instance is kept so it can be compared with the replacement notification's
        // object.
        const ZWObjectPtr oldGauge = stage.registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge"));

        QList<QUrl> urls;
        for (Item item : c.items) {
            switch (item) {
            case NewPlugin:
                // Each dropped bundle is written to its own outside folder, a, b or c, so the
                // Gauge copy cannot collide with the other bundles' paths.
                urls << QUrl::fromLocalFile(writePlugin(stage.outside(QStringLiteral("a")), QStringLiteral("Fresh"), QStringLiteral("org.test.new"),
                                                        kQBTElementPluginHostClassId));
                break;
            case SecondPlugin:
                urls << QUrl::fromLocalFile(writePlugin(stage.outside(QStringLiteral("b")), QStringLiteral("Second"), QStringLiteral("org.test.second"),
                                                        kQBTAnimationPluginHostClassId));
                break;
            case NewerGauge:
                urls << QUrl::fromLocalFile(writePlugin(stage.outside(QStringLiteral("c")), QStringLiteral("Gauge"), QStringLiteral("org.test.gauge"),
                                                        kQBTElementPluginHostClassId, 2));
                break;
            case TextFile:
                writeBytes(stage.outside(QStringLiteral("notes.TXT")), "notes");
                urls << QUrl::fromLocalFile(stage.outside(QStringLiteral("notes.TXT")));
                break;
            case Zip:
                // The file holds only the two bytes "PK" and a .zip name, which is enough for the
                // drop to be refused as an archive.
                writeBytes(stage.outside(QStringLiteral("plugins.zip")), "PK");
                urls << QUrl::fromLocalFile(stage.outside(QStringLiteral("plugins.zip")));
                break;
            case UnknownFolder:
                // The bundle has an Info.plist with an unknown type id and no script, so its kind
                // cannot be resolved.
                writeBytes(stage.outside(QStringLiteral("Odd.plugin/Contents/Info.plist")),
                           infoPlist(QStringLiteral("org.test.odd"), QStringLiteral("org.other.kind"), QStringLiteral("Odd"), 1));
                urls << QUrl::fromLocalFile(stage.outside(QStringLiteral("Odd.plugin")));
                break;
            }
        }
        QList<ZWNotification> replacements;
        // Only updated-notifications carrying an object are kept; in the "newer copy" case that
        // object is the replaced Gauge.
        const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            kQBTPluginsWereUpdatedNotification, nullptr, [&](const ZWNotification& n) {
                if (!n.object().isNull())
                    replacements << n;
            });
        RecordingDropDelegate recorder(stage.manager.get());
        QBTPluginManagerBackgroundView* view = stage.manager->backgroundView();
        view->setDelegate(&recorder);
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at = view->rect().center();
        // The drag offers copy or move, and the view accepts it and settles on copy.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The drop's answer can arrive after sendEvent returns, so the test waits up to 30 seconds
        // for the delegate to record it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.answers.isEmpty(); }, 30000));
        EXPECT_EQ(recorder.answers, QList<bool>{c.answer});
        EXPECT_EQ(stage.alerts(), c.alerts);
        // The expected detail text is checked against the last alert only.
        if (!c.detail.isEmpty() && !stage.prompter->records().isEmpty()) {
            EXPECT_TRUE(stage.prompter->records().last().alert.informativeText.contains(c.detail))
                << stage.prompter->records().last().alert.informativeText.toStdString();
        }

        QStringList installed;
        // Only the two new identifiers are checked, because Gauge stays installed in every case.
        for (const QString& id : {QStringLiteral("org.test.new"), QStringLiteral("org.test.second")}) {
            if (stage.registry->pluginWithPackageIdentifier(id))
                installed << id;
        }
        EXPECT_EQ(installed, c.installed);
        EXPECT_EQ(QFileInfo::exists(stage.kindFolder(QBTPluginKind::Element) + QStringLiteral("/Fresh.plugin")), c.installed.contains(QStringLiteral("org.test.new")));
        // Replacing Gauge lists it in the first alert and posts one notification whose object is
        // the old instance. It also rewrites the Info.plist at the original bundle path to version
        // 2.
        if (c.items == QList<Item>{NewerGauge}) {
            EXPECT_TRUE(stage.prompter->records().first().alert.informativeText.contains(QStringLiteral("Updated plugins are:\n\nGauge\n")));
            ASSERT_EQ(replacements.size(), 1);
            EXPECT_TRUE(replacements.first().object() == ZWObjectRef(oldGauge.get()));
            EXPECT_EQ(ZWPropertyList::propertyListFromFile(gaugePath + QStringLiteral("/Contents/Info.plist")).toMap().value(QStringLiteral("CFBundleVersion")).toString(),
                      QStringLiteral("2"));
        } else {
            EXPECT_TRUE(replacements.isEmpty());
        }
        // Installing plug-ins must leave the open document without undo steps and not marked as
        // edited.
        EXPECT_FALSE(document->undoManager()->canUndo());
        EXPECT_FALSE(document->isDocumentEdited());
        // The manager is made the delegate again before `recorder` goes out of scope, so the view
        // is not left pointing at a destroyed object.
        view->setDelegate(stage.manager.get());
    }
}

// The store's status: an entry at the installed version offers nothing, a higher one an "Update"
// button, which downloads and installs the update through the store; the alert's second button shows
// the window.
TEST(PluginManagerWindow, UpdatesFromTheStoreServer)
{
    ManagerStage stage;
    writePlugin(stage.kindFolder(QBTPluginKind::Element), QStringLiteral("Gauge"), QStringLiteral("org.test.gauge"), kQBTElementPluginHostClassId, 3);
    stage.start();
    // Setting the session id starts the sessions request; the wait ends once the token from that
    // route has arrived.
    stage.store->setSessionId(QStringLiteral("S-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage.store->hasSessionTokenFromServer(); }, 60000));
    const auto entry = [](const QString& id, int version) {
        return QVariant(QVariantMap{{QStringLiteral("packageId"), id}, {QStringLiteral("version"), version}});
    };

    // Same version, and an entry without an installed plug-in: no update, no alert.
    stage.manager->takePluginStatusFromServer({entry(QStringLiteral("org.test.gauge"), 3), entry(QStringLiteral("org.test.absent"), 9)});
    EXPECT_TRUE(stage.manager->pluginIdsWithUpdates().isEmpty());
    EXPECT_TRUE(stage.alerts().isEmpty());
    EXPECT_FALSE(stage.manager->window()->isVisible());

    // A higher one: the alert; its second answer shows the window with an enabled "Update" in the row.
    stage.prompter->answerButton(1);
    stage.manager->takePluginStatusFromServer({entry(QStringLiteral("org.test.gauge"), 4)});
    ASSERT_EQ(stage.alerts(), QStringList{QStringLiteral("Updates are available for installed plugins.")});
    const ZWBatchPrompter::Record& alert = stage.prompter->records().first();
    EXPECT_EQ(alert.alert.buttons, (QStringList{QStringLiteral("Ok, Thanks"), QStringLiteral("Open Plugin Manager Now")}));
    EXPECT_TRUE(alert.alert.informativeText.contains(QStringLiteral("\nOne plugin has an update ready to be downloaded.")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stage.manager->window()));
    EXPECT_EQ(stage.manager->pluginIdsWithUpdates(), QStringList{QStringLiteral("org.test.gauge")});

    QTreeView* outline = stage.manager->outline();
    const QModelIndex button = stage.rowOf(QStringLiteral("org.test.gauge")).siblingAtColumn(QBTPluginManagerOutlineModel::UpdateButtonColumn);
    EXPECT_TRUE(button.data(QBTPluginManagerOutlineModel::OffersUpdateRole).toBool());
    const QRect cell = outline->visualRect(button);
    // The cell is captured while the button is offered, so it can be compared with the same cell
    // after the update.
    const QImage withButton = outline->viewport()->grab().toImage().copy(cell);

    const QString bundle = stage.kindFolder(QBTPluginKind::Element) + QStringLiteral("/Gauge.plugin");
    QTemporaryDir zipDir;
    const QString zipPath = zipDir.filePath(QStringLiteral("u.zip"));
    // The update archive holds a Gauge bundle at version 4, and the download route serves it for
    // the button's request.
    ASSERT_TRUE(PlinthWriteZip(zipPath, {{QStringLiteral("Gauge.plugin/Contents/Info.plist"),
                                          infoPlist(QStringLiteral("org.test.gauge"), kQBTElementPluginHostClassId, QStringLiteral("Gauge"), 4)},
                                         {QStringLiteral("Gauge.plugin/Contents/Executables/Main.js"), "this.v = 4;\n"}}));
    QFile zip(zipPath);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    stage.server.route("/download/plugin-update", PlinthHttpTestServer::answer(200, zip.readAll(), "application/zip"));

    // The click lands on the centre of the button rectangle that the delegate computes inside the
    // row's update cell.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QBTPluginManagerUpdateButtonDelegate::buttonRect(cell).center());
    ASSERT_NE(stage.manager->updateModalWindow(), nullptr);
    EXPECT_TRUE(stage.manager->updateModalWindow()->window()->isVisible());
    // The update's modal window exists while the download and install run and becomes null when
    // they finish, so its disappearance marks completion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage.manager->updateModalWindow() == nullptr; }, 60000));
    EXPECT_EQ(ZWPropertyList::propertyListFromFile(bundle + QStringLiteral("/Contents/Info.plist")).toMap().value(QStringLiteral("CFBundleVersion")).toString(),
              QStringLiteral("4"));
    EXPECT_TRUE(stage.manager->pluginIdsWithUpdates().isEmpty());
    const QModelIndex after = stage.rowOf(QStringLiteral("org.test.gauge")).siblingAtColumn(QBTPluginManagerOutlineModel::UpdateButtonColumn);
    EXPECT_FALSE(after.data(QBTPluginManagerOutlineModel::OffersUpdateRole).toBool());
    const QImage withoutButton = outline->viewport()->grab().toImage().copy(outline->visualRect(after));
    // Without an offered update the cell draws differently, which shows that the button is gone
    // from the row.
    EXPECT_NE(withButton, withoutButton);
    const QList<PlinthHttpRequest> requests = stage.server.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const PlinthHttpRequest& r) { return r.path == "/download/plugin-update"; }));
}

// The application's status check hands the reply's "plugins" to the manager; an error reply hands
// nothing.
TEST(PluginManagerWindow, StatusCheckHandsThePluginsToTheManager)
{
    ManagerStage stage;
    writePlugin(stage.kindFolder(QBTPluginKind::Element), QStringLiteral("Gauge"), QStringLiteral("org.test.gauge"), kQBTElementPluginHostClassId, 3);
    stage.start();
    const QByteArray plugins = R"({"plugins":[{"packageId":"org.test.gauge","version":3}]})";
    struct Case {
        int status;
        bool handed;
    };
    for (const Case& c : {Case{500, false}, Case{200, true}}) {
        stage.server.route("/api/plugin-status", PlinthHttpTestServer::answer(c.status, plugins));
        std::optional<bool> handed;
        QBTAppDelegate::loadPluginStatus(stage.registry.get(), stage.manager.get(), [&](bool h) { handed = h; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return handed.has_value(); }, 60000));
        EXPECT_EQ(*handed, c.handed);
        EXPECT_EQ(stage.manager->serverPluginStatus().size(), c.handed ? 1 : 0);
    }
    // The last request's body carries the installed plug-in's package id, so the status request
    // reports what is installed.
    EXPECT_TRUE(stage.server.requests().last().body.contains("org.test.gauge"));
}

// Delete Caches counts the bundles that can cache, removes their caches (a linked one as a link only)
// and edits no document.
TEST(PluginManagerWindow, DeleteCaches)
{
    // With only a plug-in that cannot cache, the action reports that it had no effect, in exactly
    // one alert.
    ManagerStage stage;
    const QString plain = writePlugin(stage.kindFolder(QBTPluginKind::Element), QStringLiteral("Plain"), QStringLiteral("org.test.plain"),
                                      kQBTElementPluginHostClassId);
    stage.start();
    auto document = std::make_shared<QBTDocument>();
    stage.documents << document;

    stage.manager->deletePluginCachesAction();
    ASSERT_EQ(stage.prompter->records().size(), 1);
    EXPECT_EQ(stage.prompter->records().last().alert.messageText,
              QStringLiteral("Task complete.\n\nNo plugins were found that can cache data, so this action didn't have any effect."));

    const QString cached = writePlugin(stage.kindFolder(QBTPluginKind::Service), QStringLiteral("Cached"), QStringLiteral("org.test.cached"),
                                       kQBTServicePluginHostClassId);
    const QString linked = writePlugin(stage.kindFolder(QBTPluginKind::WebService), QStringLiteral("Linked"), QStringLiteral("org.test.linked"),
                                       kQBTWebServicePluginHostClassId);
    // Inside NodeUtils, node_modules and package-lock.json count as cache and are removed, while
    // main.js is kept.
    const QString cachedUtils = cached + QStringLiteral("/Contents/Executables/NodeUtils");
    writeBytes(cachedUtils + QStringLiteral("/node_modules/lib/index.js"), "lib");
    writeBytes(cachedUtils + QStringLiteral("/package-lock.json"), "{}");
    writeBytes(cachedUtils + QStringLiteral("/main.js"), "kept");
    const QString linkedUtils = linked + QStringLiteral("/Contents/Executables/NodeUtils");
    const QString target = stage.outside(QStringLiteral("shared_modules"));
    writeBytes(target + QStringLiteral("/precious.js"), "precious");
    QDir().mkpath(linkedUtils);
    // node_modules in the linked bundle is a symbolic link to a folder outside. Afterwards the
    // link itself is gone but the target's files remain.
    ASSERT_TRUE(QFile::link(target, linkedUtils + QStringLiteral("/node_modules")));

    stage.manager->deletePluginCachesAction();
    // The Cached and Linked bundles are counted and Plain is not, giving "2 plugin(s)" in a
    // warning-style alert.
    EXPECT_EQ(stage.prompter->records().last().alert.messageText, QStringLiteral("Task complete.\n\n2 plugin(s) were found that can cache data."));
    EXPECT_EQ(stage.prompter->records().last().alert.style, ZWAlertStyle::Warning);
    EXPECT_FALSE(QFileInfo::exists(cachedUtils + QStringLiteral("/node_modules")));
    EXPECT_FALSE(QFileInfo::exists(cachedUtils + QStringLiteral("/package-lock.json")));
    EXPECT_TRUE(QFileInfo::exists(cachedUtils + QStringLiteral("/main.js")));
    EXPECT_FALSE(QFileInfo(linkedUtils + QStringLiteral("/node_modules")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/precious.js")));
    EXPECT_TRUE(QFileInfo::exists(plain + QStringLiteral("/Contents/Executables/Main.js")));
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_FALSE(document->isDocumentEdited());

    // Show Folder reveals the user's plug-in root.
    stage.show();
    // Show Folder records a reveal in the prompter whose path is the user's plug-in root.
    QTest::mouseClick(stage.manager->buttonTitled(QStringLiteral("Show Folder")), Qt::LeftButton);
    ASSERT_TRUE(stage.prompter->records().last().path);
    EXPECT_EQ(*stage.prompter->records().last().path, stage.folders.userRoot);
}

// A bundle whose "Contents" or "Executables" is a link to a folder outside it: Delete Caches removes
// nothing out there, says so in the log and does not count the bundle.
TEST(PluginManagerWindow, DeleteCachesNeverLeavesTheBundleThroughALinkedFolder)
{
    ManagerStage stage;
    stage.start();
    struct Case {
        const char* linked; // the bundle's folder that is a link
        const char* rest;   // from the link's target on to the cache folder
    };
    // In the first case the bundle's Contents is the link, and in the second Executables is;
    // `rest` continues from the link's target to the NodeUtils folder.
    for (const Case& c : {Case{"Contents", "/Executables/NodeUtils"}, Case{"Contents/Executables", "/NodeUtils"}}) {
        SCOPED_TRACE(c.linked);
        const QString bundle = stage.kindFolder(QBTPluginKind::Service) + QStringLiteral("/Linked.plugin");
        const QString outside = stage.outside(QStringLiteral("elsewhere"));
        const QString utils = outside + QLatin1String(c.rest);
        const QStringList files = {utils + QStringLiteral("/node_modules/lib/index.js"),
                                   utils + QStringLiteral("/package-lock.json"), utils + QStringLiteral("/main.js")};
        for (const QString& file : files)
            writeBytes(file, "precious");
        const QString link = bundle + QLatin1Char('/') + QLatin1String(c.linked);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        ASSERT_TRUE(QFile::link(outside, link));
        // The cache folder is reachable through the link, so only the bundle-leaving check keeps
        // the action from deleting outside files.
        ASSERT_TRUE(QFileInfo(bundle + QStringLiteral("/Contents/Executables/NodeUtils/node_modules")).isDir());

        ZWLogCapture log;
        stage.manager->deletePluginCachesAction();
        EXPECT_EQ(stage.prompter->records().last().alert.messageText,
                  QStringLiteral("Task complete.\n\nNo plugins were found that can cache data, so this action didn't "
                                 "have any effect."));
        for (const QString& file : files)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        // The action logs exactly one line for the link that leads out of the bundle, does not
        // count the bundle, and leaves all three outside files in place.
        EXPECT_EQ(log.count(QStringLiteral("leads out of its bundle, left alone")), 1);

        // The link, the bundle and the outside folder are removed so the next case builds them
        // again from scratch.
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QDir(bundle).removeRecursively());
        ASSERT_TRUE(QDir(outside).removeRecursively());
    }
}

} // namespace pluginmanager_test
