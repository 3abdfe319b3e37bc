// New blocks of the project map: their names, places and links as the creators make them, and the Add
// Block pickers driven with the mouse in a project window, with Ctrl+Z and Ctrl+Shift+Z.

#include "BrevaneInitialize.h"
#include "DocWindowTestDoubles.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindow.h"
#include "QBTGateFragment.h"
#include "QBTLocalDataSheetNode.h"
#include "QBTMainMenu.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectMapNote.h"
#include "QBTProjectMapPresetPlugin.h"
#include "QBTProjectMapStandIn.h"
#include "QBTSatelliteAppNode.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedServiceNode.h"
#include "QBTScriptedWebServiceNode.h"
#include "QBTSequenceFragment.h"
#include "QBTSwitchNode.h"
#include "QBTTemplatePickerViewController.h"
#include "ZWBatchPrompter.h"
#include "ZWImageNamed.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"
#include "QBTProjectNotifications.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

namespace blockcreation_test {

// A project with no screens at all (the new project's start screen, if any, taken away), and a
// windowless controller: the map shows nothing, so blocks are placed from the origin.
struct BareProject {
    // The initialiser list runs in the order the members are declared, so document (declared
    // first) exists before the controller takes *document; if the two declarations were swapped,
    // the controller would be given a null document.
    BareProject() : document(makeDocument()), controller(std::make_shared<QBTDocumentWindowController>(*document))
    {
        // Deletes each screen node in the graph so every test starts with no screens, which is
        // what lets the launch input on the root come out unconnected and menu-screen counts start
        // at zero.
        for (const TBNNodePtr& screen : graph()->fragments())
            graph()->deleteNode(screen);
    }
    // Every class registered, as the application starts.
    static std::shared_ptr<QBTDocument> makeDocument()
    {
        // Registers every class before any document is built; it is called once for each
        // BareProject, so it runs again for each table row.
        BrevaneInitialize(0, 0, nullptr);
        return std::make_shared<QBTDocument>();
    }
    // A non-owning pointer into the document; it is only valid while document is alive.
    QBTAppPatch* graph() const { return document->appPatch(); }
    // Adds a node of type T straight to the graph, so the name is used exactly as given, without
    // the numbering the creators apply. It returns the shared pointer so the caller can configure
    // the node further, as the drawer row does with setMenuFormat.
    template <class T> std::shared_ptr<T> add(const QString& name)
    {
        auto node = std::make_shared<T>(name);
        graph()->addNode(node);
        return node;
    }
    // The tests treat an empty pointer as "no block of that name".
    TBNNodePtr nodeNamed(const QString& name) const { return graph()->nodeNamed(name); }
    std::shared_ptr<QBTDocument> document;
    std::shared_ptr<QBTDocumentWindowController> controller;
};

// Scans linearly and returns the first entry whose "id" matches. An unknown id yields an empty
// map, which callers detect with isEmpty.
QVariantMap templateWithId(const QVariantList& templates, const QString& id)
{
    for (const QVariant& entry : templates)
        if (entry.toMap().value(QStringLiteral("id")).toString() == id)
            return entry.toMap();
    return {};
}

// Each row seeds a bare project with blocks added directly, calls one controller creator, and
// checks the single new node's name and class. Names come from a per-kind count plus one, skipping
// any name already taken.
TEST(ProjectBlockNames, EachKindCountsItsOwnBlocksAndSkipsTakenNames)
{
    // prepare seeds existing blocks; create calls exactly one creator; a null expectedClass skips
    // the class check (used for the asset-folder row).
    struct Row {
        const char* what;
        std::function<void(BareProject&)> prepare;
        std::function<void(QBTDocumentWindowController&)> create;
        QString expected;
        const ZWClassInfo* expectedClass;
    };
    // A menuFormat of 1 in the argument map makes addMenu produce a block that the first row
    // expects to be named "Drawer 1" and to be a QBTMenuFragment.
    const QVariantMap drawer{{QStringLiteral("menuFormat"), 1}};
    // The row with a switch named "slot 1" shows taken names being skipped. No data slots exist,
    // so the count gives "slot 1", but any block of that name blocks it, so the slot becomes "slot
    // 2".
    const std::vector<Row> rows{
        {"a drawer in an empty project", [](BareProject&) {},
         [&](QBTDocumentWindowController& c) { c.addMenu(drawer); }, QStringLiteral("Drawer 1"), &QBTMenuFragment::staticClassInfo()},
        {"two multi-page screens and a widget screen",
         [](BareProject& p) {
             // Two multi-page screens plus one widget screen make three counted screens, so the
             // new multi-page screen is "Screen 4". The widget screen is counted along with the
             // others.
             p.add<QBTSequenceFragment>(QStringLiteral("Screen 1"));
             p.add<QBTSequenceFragment>(QStringLiteral("Screen 2"));
             p.add<QBTAppleWatchWidgetFragment>(QStringLiteral("Watch"));
         },
         [](QBTDocumentWindowController& c) { c.addSequence(QVariant()); }, QStringLiteral("Screen 4"),
         &QBTSequenceFragment::staticClassInfo()},
        {"slots named a and b",
         [](BareProject& p) {
             // The count is of slot blocks, not of their names: two slots named a and b give "slot
             // 3", even though "slot 1" and "slot 2" are free.
             p.add<QBTDataSlotNode>(QStringLiteral("a"));
             p.add<QBTDataSlotNode>(QStringLiteral("b"));
         },
         [](QBTDocumentWindowController& c) { c.addDataSlot(QVariant()); }, QStringLiteral("slot 3"), &QBTDataSlotNode::staticClassInfo()},
        {"another block named slot 1", [](BareProject& p) { p.add<QBTSwitchNode>(QStringLiteral("slot 1")); },
         [](QBTDocumentWindowController& c) { c.addDataSlot(QVariant()); }, QStringLiteral("slot 2"), &QBTDataSlotNode::staticClassInfo()},
        {"an ordinary and a local sheet share one count",
         [](BareProject& p) {
             // One ordinary and one local sheet give a shared count of 2, so the new local sheet
             // is "Sheet 3". The localization sheet, if present, is not part of that count.
             p.add<QBTDataSheetNode>(QStringLiteral("people"));
             p.add<QBTLocalDataSheetNode>(QStringLiteral("places"));
         },
         [](QBTDocumentWindowController& c) { c.addLocalDataSheet(QVariant()); }, QStringLiteral("Sheet 3"),
         &QBTLocalDataSheetNode::staticClassInfo()},
        {"a stencil, a gate and a drawer are menu screens",
         [](BareProject& p) {
             // A stencil, a gate and a drawer all count as menu screens, so a plain menu made with
             // no format argument becomes "Screen 4".
             p.add<QBTNestableFragment>(QStringLiteral("s"));
             p.add<QBTGateFragment>(QStringLiteral("g"));
             p.add<QBTMenuFragment>(QStringLiteral("d"))->setMenuFormat(QBTMenuFormatDrawer);
         },
         [](QBTDocumentWindowController& c) { c.addMenu(QVariant()); }, QStringLiteral("Screen 4"), &QBTMenuFragment::staticClassInfo()},
        {"gates", [](BareProject& p) { p.add<QBTGateFragment>(QStringLiteral("Login 1")); },
         [](QBTDocumentWindowController& c) { c.addGate(QVariant()); }, QStringLiteral("Login 2"), &QBTGateFragment::staticClassInfo()},
        {"stencils", [](BareProject&) {}, [](QBTDocumentWindowController& c) { c.addNestableFragment(QVariant()); },
         QStringLiteral("Stencil 1"), &QBTNestableFragment::staticClassInfo()},
        {"switches", [](BareProject& p) { p.add<QBTSwitchNode>(QStringLiteral("switch 1")); },
         [](QBTDocumentWindowController& c) { c.addSwitch(QVariant()); }, QStringLiteral("switch 2"), &QBTSwitchNode::staticClassInfo()},
        {"asset folders", [](BareProject&) {}, [](QBTDocumentWindowController& c) { c.addAssetFolder(QVariant()); },
         QStringLiteral("assets 1"), nullptr},
    };
    // Each row builds a fresh BareProject so counts and names cannot leak from one row to the
    // next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BareProject project;
        // Read before prepare runs; it is asserted only for the sheet row, to show that the "Sheet
        // 3" result excludes an existing localization sheet.
        const bool hasLocalization = project.graph()->localizationSheet() != nullptr;
        row.prepare(project);
        // The creator must add exactly one node. The new node is taken as the last element of
        // allNodes, which relies on new nodes being appended at the end.
        const qsizetype before = project.graph()->allNodes().size();
        row.create(*project.controller);
        ASSERT_EQ(project.graph()->allNodes().size(), before + 1);
        // A copy of the pointer keeps the node alive for the checks even if the graph changes.
        const TBNNodePtr made = project.graph()->allNodes().last();
        EXPECT_EQ(made->name(), row.expected);
        if (row.expectedClass) {
            EXPECT_EQ(&made->classInfo(), row.expectedClass);
        }
        // Only the row description "an ordinary and a local sheet share one count" contains
        // "sheet", so this check runs for that row alone.
        if (QString(row.what).contains(QStringLiteral("sheet"))) {
            EXPECT_TRUE(hasLocalization) << "the localization sheet is a data sheet that is not counted";
        }
        // Scripts choose slots and sheets by their scene tag: a new one holds a tag the document handed out.
        if (dynamic_cast<const QBTDataSlotNode*>(made.get()) || dynamic_cast<const QBTDataSheetNode*>(made.get())) {
            // The tag is read through key-value access. The test requires it to be at least 8192
            // and registered as assigned in the document.
            const qint64 tag = made->valueForKey(QStringLiteral("tag")).toLongLong();
            EXPECT_GE(tag, 8192);
            EXPECT_TRUE(project.document->isTagAssigned(tag));
        }
        // Every creator in the table marks the document as edited.
        EXPECT_TRUE(project.document->isDocumentEdited());
    }
}

// A bare project has no screens, so the first screen created is linked to the root's launch input.
// Later screens leave that link alone.
TEST(ProjectBlockNames, TheFirstScreenBecomesTheLaunchTargetAndLaterOnesDoNot)
{
    BareProject project;
    // The root's prime input carries the launch link; the BareProject constructor emptied the
    // graph, so it must start unconnected.
    const TBNInputPtr launch = project.graph()->rootNode()->primeInput();
    ASSERT_TRUE(launch);
    ASSERT_FALSE(launch->isConnected());
    // Uses the same menuFormat argument as the drawer row of the previous test, so the block is
    // "Drawer 1".
    project.controller->addMenu(QVariantMap{{QStringLiteral("menuFormat"), 1}});
    const TBNNodePtr drawer = project.nodeNamed(QStringLiteral("Drawer 1"));
    ASSERT_TRUE(drawer);
    EXPECT_EQ(launch->connectedOutput(), drawer->primeOutput());
    EXPECT_EQ(project.graph()->rootNode()->firstLaunchNode(), drawer.get());
    // Placed from the initial centre: 15 to the right per menu screen counted before (none), 10 up.
    EXPECT_EQ(drawer->centerPoint(), TBNNode::initialCenterPoint() + QPointF(0, -10));

    // The drawer now counts as one menu screen, so the plain menu becomes "Screen 2" and is placed
    // 15 × 1 = 15 to the right of the initial centre, still 10 up.
    project.controller->addMenu(QVariant());
    const TBNNodePtr second = project.nodeNamed(QStringLiteral("Screen 2"));
    ASSERT_TRUE(second);
    EXPECT_EQ(launch->connectedOutput(), drawer->primeOutput()) << "only a project without a first screen links the new one";
    EXPECT_EQ(second->centerPoint(), TBNNode::initialCenterPoint() + QPointF(15, -10));
}

// With the app type set to this value and no project size, a new multi-page screen gets a 1280 by
// 720 custom canvas, neither orientation flag, and a single clip point.
TEST(ProjectBlockNames, AFixedSizeScreenInAProjectOfNoSizeIs1280By720)
{
    BareProject project;
    // The value is the app type the expectations below depend on.
    project.graph()->setAppType(0x3000);
    project.controller->addSequence(QVariant());
    const auto screen = std::dynamic_pointer_cast<QBTSequenceFragment>(project.nodeNamed(QStringLiteral("Screen 1")));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->customCanvasSize(), QSizeF(1280, 720));
    EXPECT_FALSE(screen->supportsPortraitLayouts());
    EXPECT_FALSE(screen->supportsLandscapeLayouts());
    EXPECT_EQ(screen->durationInClipPoints(), 1);
}

// Each row: the number of widget screens added beforehand, and the expected y offset of the new
// app below the root.
TEST(ProjectBlockNames, SatelliteAppsLieBelowTheRootByTheCountOfWidgetScreens)
{
    const QVariantMap watch =
        templateWithId(QBTDocumentWindowController::satelliteAppBlockTemplates(), QStringLiteral("applewatch-widget"));
    ASSERT_FALSE(watch.isEmpty());
    // (widget screens already there, y of the app below the root)
    const std::vector<std::pair<int, double>> rows{{0, 40}, {4, 320}, {5, 115}};
    for (const auto& [widgets, below] : rows) {
        SCOPED_TRACE(widgets);
        BareProject project;
        // Added directly, so they are counted by the creator but linked to nothing.
        for (int i = 0; i < widgets; ++i)
            project.add<QBTAppleWatchWidgetFragment>(QStringLiteral("w%1").arg(i));
        // Positions are checked relative to the root's centre, so they do not depend on where the
        // root sits.
        const QPointF root = project.graph()->rootNode()->centerPoint();
        project.controller->addSatelliteApp(watch);
        // The app block and its start screen are found by the names the watch template gives them.
        const TBNNodePtr app = project.nodeNamed(QStringLiteral("Apple Watch"));
        ASSERT_TRUE(app);
        // For 4 widgets this is root + (300, 320); the start screen then sits a further (300,
        // -450) from the app, since 210 + 60 × 4 = 450.
        EXPECT_EQ(app->centerPoint(), root + QPointF(180 + 30 * widgets, below));
        const TBNNodePtr screen = project.nodeNamed(QStringLiteral("Watch start screen"));
        ASSERT_TRUE(screen);
        EXPECT_TRUE(dynamic_cast<QBTAppleWatchWidgetFragment*>(screen.get()));
        ASSERT_TRUE(app->primeInput());
        EXPECT_EQ(app->primeInput()->connectedOutput(), screen->primeOutput()) << "first launch shows the start screen";
        EXPECT_EQ(screen->centerPoint(),
                  app->centerPoint() + QPointF(180 + 30 * widgets, -(210 + 60 * widgets)));
    }
}

// The watch template is added once; the second attempt with the same template must add nothing and
// show exactly one alert.
TEST(ProjectBlockNames, ASecondSatelliteAppOfAKindIsRefused)
{
    BareProject project;
    const QVariantMap watch =
        templateWithId(QBTDocumentWindowController::satelliteAppBlockTemplates(), QStringLiteral("applewatch-widget"));
    project.controller->addSatelliteApp(watch);
    const qsizetype before = project.graph()->allNodes().size();
    // The batch prompter records alerts instead of showing them; the scope installs it only for
    // the rest of this test.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    project.controller->addSatelliteApp(watch);
    EXPECT_EQ(project.graph()->allNodes().size(), before);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.messageText, QStringLiteral("Satellite app already included in project."));
    EXPECT_EQ(prompter->records().first().alert.informativeText,
              QStringLiteral("You already have this kind of satellite app in the project."));
    EXPECT_EQ(prompter->records().first().alert.buttons, QStringList{QStringLiteral("OK")});
    // A null window in the record means the alert was not attached to a document window.
    EXPECT_EQ(prompter->records().first().alert.window, nullptr) << "a modal alert, not a sheet";

    // Another kind is welcome; the edge panel's screen takes its kind's name.
    project.controller->addSatelliteApp(
        templateWithId(QBTDocumentWindowController::satelliteAppBlockTemplates(), QStringLiteral("edge-widget")));
    EXPECT_TRUE(project.nodeNamed(QStringLiteral("Samsung Edge")));
    EXPECT_TRUE(project.nodeNamed(QStringLiteral("Edge")));
}

// Pins the data picker's size for several argument values, the visual templates' ids and images,
// and which creator each visual entry reaches.
TEST(ProjectBlockPickers, SizesAndTheScreenTemplatesGiveOnePageScreens)
{
    // From 0 to 2 only the height grows (230 to 450); at 4 both dimensions change (740 by 593).
    EXPECT_EQ(QBTDocumentWindowController::dataBlockPickerSize(0), QSize(370, 230));
    EXPECT_EQ(QBTDocumentWindowController::dataBlockPickerSize(2), QSize(370, 450));
    EXPECT_EQ(QBTDocumentWindowController::dataBlockPickerSize(4), QSize(740, 593));

    BareProject project;
    // Every entry must carry a non-null image, and the order of ids is fixed by the next check.
    const QVariantList visual = QBTDocumentWindowController::visualBlockTemplates();
    QStringList ids;
    for (const QVariant& entry : visual) {
        ids.append(entry.toMap().value(QStringLiteral("id")).toString());
        EXPECT_FALSE(entry.toMap().value(QStringLiteral("image")).value<QImage>().isNull()) << ids.last().toStdString();
    }
    EXPECT_EQ(ids, (QStringList{"menu", "menu_nativeTabBar", "sequence", "menu_edgeBar", "gate", "nestable", "switch"}));
    // Both the "menu" and "sequence" entries must yield a node that casts to QBTSequenceFragment
    // with one clip point.
    for (const QString& id : {QStringLiteral("menu"), QStringLiteral("sequence")}) {
        SCOPED_TRACE(id.toStdString());
        // The second argument is null here, so no picker is involved; the click goes straight to
        // the creator.
        project.controller->templateItemClicked(templateWithId(visual, id), nullptr);
        const auto screen = std::dynamic_pointer_cast<QBTSequenceFragment>(project.graph()->allNodes().last());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->durationInClipPoints(), 1);
    }
    // The rest of the table, each to its creator.
    const std::vector<std::pair<QString, const ZWClassInfo*>> rows{
        {QStringLiteral("menu_edgeBar"), &QBTMenuFragment::staticClassInfo()},
        {QStringLiteral("gate"), &QBTGateFragment::staticClassInfo()},
        {QStringLiteral("nestable"), &QBTNestableFragment::staticClassInfo()},
        {QStringLiteral("switch"), &QBTSwitchNode::staticClassInfo()}};
    // All rows share one project, so names keep counting across rows. Each click's node is checked
    // as the graph's last node.
    for (const auto& [id, made] : rows) {
        project.controller->templateItemClicked(templateWithId(visual, id), nullptr);
        EXPECT_EQ(&project.graph()->allNodes().last()->classInfo(), made) << id.toStdString();
    }
    // The "menu_edgeBar" entry is the one that makes the drawer checked here.
    const TBNNodePtr drawer = project.graph()->nodeNamed(QStringLiteral("Drawer 1"));
    ASSERT_TRUE(drawer) << "the two multi-page screens before it are not menu screens";
    EXPECT_EQ(static_cast<QBTMenuFragment*>(drawer.get())->menuFormat(), quint64(QBTMenuFormatDrawer));
}

// Service plug-ins written for the test: a bundle per plug-in with the identifier, kind and script
// switches given.
struct ServicePlugins {
    // The field order matters: tests build Specs positionally as identifier, webService, multiple,
    // initThrows, icon, description, so reordering these fields would silently change those
    // plug-ins.
    struct Spec {
        QString identifier;
        bool webService = false;
        bool multiple = false;
        bool initThrows = false;
        bool icon = true;
        // An empty description makes the script return null for the short display text, which
        // leads to the fallback description checked in the next test.
        QString description = QStringLiteral("Pushes messages");
    };
    QBTScriptedPluginPtr make(const Spec& spec)
    {
        // Every bundle has the same name, so each goes into its own numbered subfolder. count is
        // pre-incremented, so the first bundle is under "1" and is named "Pusher 1" in its plist.
        const QString bundle = folder.path() + QStringLiteral("/%1/Test.plugin").arg(++count);
        QDir().mkpath(bundle + QStringLiteral("/Contents/Executables"));
        // The plug-in's kind is set only by this type id in the plist; the identifier plays no
        // part in it.
        const QString type = spec.webService ? QStringLiteral("com.tavrin.zavira.projectmap.webservice")
                                             : QStringLiteral("com.tavrin.zavira.projectmap.service");
        // A minimal property list with the bundle identifier, a numbered display name, a version,
        // and the type id chosen above.
        const QString plist = QStringLiteral(
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                  "<key>CFBundleIdentifier</key><string>%1</string><key>CFBundleName</key><string>Pusher "
                                  "%2</string><key>CFBundleVersion</key><string>1</string><key>TavrinPluginTypeId</key>"
                                  "<string>%3</string></dict></plist>\n")
                                  .arg(spec.identifier)
                                  .arg(count)
                                  .arg(type);
        // The script answers describePlugin for two keys and returns null for all others. The
        // default name "Pusher" is what new blocks take, and the multiple-instances flag is a
        // plain boolean literal.
        QString script = QStringLiteral("this.describePlugin = function(key) {\n"
                                        "  if (key === 'defaultNameForNewInstance') return 'Pusher';\n"
                                        "  if (key === 'shortDisplayText') return %1;\n"
                                        "  return null;\n};\n"
                                        "this.pluginAllowsMultipleInstances = %2;\n")
                             .arg(spec.description.isEmpty() ? QStringLiteral("null") : QStringLiteral("'") + spec.description + QStringLiteral("'"),
                                  spec.multiple ? QStringLiteral("true") : QStringLiteral("false"));
        // A throwing init is used to check that creation still leaves exactly one block behind.
        if (spec.initThrows)
            script += QStringLiteral("this.init = function() { throw new Error('init failed'); };\n");
        // The icon fills the whole canvas with red, so any pixel, including the centre one the
        // tests read, must be red.
        if (spec.icon)
            script += QStringLiteral("this.renderIcon = function(canvas) { var ctx = canvas.getContext('2d'); "
                                     "ctx.fillStyle = 'red'; ctx.fillRect(0, 0, canvas.width, canvas.height); };\n");
        // Writes both files. A failed open is recorded as a test failure, but the loop goes on, so
        // the plug-in load below then reports the bundle's identifier.
        for (const auto& [file, text] : {std::pair(QStringLiteral("Contents/Info.plist"), plist),
                                         std::pair(QStringLiteral("Contents/Executables/Main.js"), script)}) {
            QFile out(bundle + QStringLiteral("/") + file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text.toUtf8());
        }
        // EXPECT rather than ASSERT because the helper returns a value; callers assert on the
        // result.
        QBTScriptedPluginPtr plugin = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(bundle));
        EXPECT_TRUE(plugin) << spec.identifier.toStdString();
        return plugin;
    }
    // QTemporaryDir deletes the folder and all bundles in it when the helper is destroyed, so each
    // test's plug-ins disappear with its ServicePlugins.
    QTemporaryDir folder;
    int count = 0;
};

// A single-instance plug-in is added once and then refused; a multi-instance one numbers its
// blocks; a throwing init still leaves one named block; building the picker entries leaves the
// graph unchanged.
TEST(ProjectServiceBlocks, SingleAndSeveralInstancesAndAThrowingInitLeavesNothingBehind)
{
    BareProject project;
    ServicePlugins plugins;
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    const QBTScriptedPluginPtr single = plugins.make({QStringLiteral("org.example.push")});
    const QBTScriptedPluginPtr several = plugins.make({QStringLiteral("org.example.many"), false, true});
    const QBTScriptedPluginPtr throwing = plugins.make({QStringLiteral("org.example.broken"), false, true, true});
    ASSERT_TRUE(single && several && throwing);
    const qsizetype start = project.graph()->allNodes().size();

    // The plug-in is passed wrapped as an object pointer in a QVariant. Further down it is passed
    // in a map under "plugin", so the creator accepts both forms.
    project.controller->addServiceNodePlugin(QVariant::fromValue(ZWObjectPtr(single)));
    const auto first = std::dynamic_pointer_cast<QBTScriptedServiceNode>(project.nodeNamed(QStringLiteral("Pusher")));
    ASSERT_TRUE(first) << "the plug-in's default name, not numbered while it is free";
    EXPECT_EQ(first->servicePlugin(), single);
    // Creating the block goes through a temporary block that must be removed again; the count
    // shows only the real block stayed.
    EXPECT_EQ(project.graph()->allNodes().size(), start + 1) << "the temporary block is gone";
    EXPECT_EQ(first->centerPoint(), QPointF(TBNNode::initialCenterPoint().x() + 30, -40)) << "bottom of an empty view";

    // A second block for a single-instance plug-in is refused. The node count stays the same and
    // one alert is recorded.
    project.controller->addServiceNodePlugin(QVariant::fromValue(ZWObjectPtr(single)));
    EXPECT_EQ(project.graph()->allNodes().size(), start + 1);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.messageText, QStringLiteral("Service is already in project."));
    EXPECT_EQ(prompter->records().first().alert.informativeText,
              QStringLiteral("Each service should be included in a project only once. This service is already included. "
                             "You should be able to find it in the Project Map."));

    // "Pusher" is already taken by the single plug-in's block, so the two new blocks are numbered:
    // "Pusher 2" and "Pusher 3".
    for (int i = 0; i < 2; ++i)
        project.controller->addServiceNodePlugin(QVariantMap{{QStringLiteral("plugin"), ZWVariant(several)}});
    EXPECT_TRUE(project.nodeNamed(QStringLiteral("Pusher 2")));
    EXPECT_TRUE(project.nodeNamed(QStringLiteral("Pusher 3")));

    const qsizetype before = project.graph()->allNodes().size();
    // The throwing plug-in allows several instances, so this is not a refusal; the block is added
    // even though init throws.
    project.controller->addServiceNodePlugin(QVariant::fromValue(ZWObjectPtr(throwing)));
    EXPECT_EQ(project.graph()->allNodes().size(), before + 1) << "the block alone, no temporary one";
    // A temporary block that stayed would show up here as a node with an empty name.
    for (const TBNNodePtr& node : project.graph()->allNodes())
        EXPECT_FALSE(node->name().isEmpty()) << "a nameless temporary block stayed";

    // The data picker asks temporary blocks for the entries and leaves nothing either.
    QBTDocumentWindowController::setBlockPluginSource([&] {
        return QBTDocumentWindowController::BlockPlugins{{}, {throwing, single}, {}};
    });
    const QVariantList templates = project.controller->dataBlockTemplates();
    QBTDocumentWindowController::setBlockPluginSource(nullptr);
    EXPECT_EQ(project.graph()->allNodes().size(), before + 1);
    // Plug-in entries are identified as "plugin_" followed by the bundle identifier.
    const QVariantMap entry = templateWithId(templates, QStringLiteral("plugin_org.example.push"));
    EXPECT_EQ(entry.value(QStringLiteral("title")).toString(), QStringLiteral("Pusher 1"));
    EXPECT_EQ(entry.value(QStringLiteral("desc")).toString(), QStringLiteral("Pushes messages"));
    const QImage icon = entry.value(QStringLiteral("image")).value<QImage>();
    ASSERT_FALSE(icon.isNull());
    // The centre pixel shows the image comes from the script's renderIcon, not from a stock image.
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(Qt::red)) << "the script's own icon";
}

// Plug-ins with no description and no icon fall back to stock text and images chosen by the list
// they were given in. Clicking an entry builds the block kind that matches that list.
TEST(ProjectServiceBlocks, PluginEntriesFallBackAndChooseTheirCreatorByTheListTheyCameFrom)
{
    BareProject project;
    ServicePlugins plugins;
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // Identifiers that say nothing of their kind: the list they come from decides.
    const QBTScriptedPluginPtr plain = plugins.make({QStringLiteral("org.example.unrelated"), false, false, false, false, QString()});
    const QBTScriptedPluginPtr web = plugins.make({QStringLiteral("org.example.web"), true, false, false, false, QString()});
    ASSERT_TRUE(plain && web);
    // The same plug-in repeated n times still adds n entries on top of the built-in ones, for n =
    // 0, 2 and 4.
    for (const int n : {0, 2, 4}) {
        SCOPED_TRACE(n);
        QList<QBTScriptedPluginPtr> services;
        for (int i = 0; i < n; ++i)
            services.append(plain);
        // The lambda captures services by reference; it is called inside dataBlockTemplates within
        // the same iteration, while services is still alive.
        QBTDocumentWindowController::setBlockPluginSource([&] { return QBTDocumentWindowController::BlockPlugins{{}, services, {}}; });
        EXPECT_EQ(project.controller->dataBlockTemplates().size(), QBTDocumentWindowController::dataBlockBuiltInTemplates().size() + n);
    }
    // plain is in the services list and web is in the web-services list; the descriptions, images
    // and created blocks below differ only because of that placement.
    QBTDocumentWindowController::setBlockPluginSource([&] { return QBTDocumentWindowController::BlockPlugins{{}, {plain}, {web}}; });
    const QVariantList templates = project.controller->dataBlockTemplates();
    QBTDocumentWindowController::setBlockPluginSource(nullptr);
    const QVariantMap service = templateWithId(templates, QStringLiteral("plugin_org.example.unrelated"));
    const QVariantMap webService = templateWithId(templates, QStringLiteral("plugin_org.example.web"));
    EXPECT_EQ(service.value(QStringLiteral("desc")).toString(), QStringLiteral("A plugin that provides services to your app."));
    EXPECT_EQ(webService.value(QStringLiteral("desc")).toString(), QStringLiteral("A plugin that provides web services to your app."));
    EXPECT_EQ(service.value(QStringLiteral("image")).value<QImage>(), ZWImageNamed(QStringLiteral("template_serviceplugin")));
    EXPECT_EQ(webService.value(QStringLiteral("image")).value<QImage>(), ZWImageNamed(QStringLiteral("template_webserviceplugin")));
    // The two stock images must differ, so the image alone tells the two kinds apart.
    EXPECT_NE(service.value(QStringLiteral("image")).value<QImage>(), webService.value(QStringLiteral("image")).value<QImage>());

    // The created block is checked as the graph's last node; the entry's list, not its identifier,
    // decides its class.
    project.controller->templateItemClicked(service, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<QBTScriptedServiceNode>(project.graph()->allNodes().last()))
        << "a service block, though the identifier does not say so";
    project.controller->templateItemClicked(webService, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<QBTScriptedWebServiceNode>(project.graph()->allNodes().last()));
}

// A preset holds a screen and a slot. Inserting it twice adds fresh copies at the preset's
// positions, under free names, and with the app's orientations.
TEST(ProjectPresetBlocks, APresetTemplateAddsCopiesOfItsBlocksUnderFreeNames)
{
    BareProject project;
    auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Checkout"));
    // Default clip containers give the preset screen a normal content structure before it is
    // copied.
    screen->makeDefaultClipContainers();
    screen->setCenterPoint(QPointF(300, 200));
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("cart"));
    slot->setCenterPoint(QPointF(420, 200));
    auto preset = std::make_shared<QBTProjectMapPresetPlugin>();
    // The preset is built from the screen and slot, named "Shop", with "A small shop" as its
    // description.
    ASSERT_TRUE(preset->initWithName(QStringLiteral("Shop"), {screen, slot}, QStringLiteral("A small shop")));
    // Landscape support is set on the root; the copied screen must take it on.
    project.graph()->rootNode()->setSupportsLandscapeLayouts(true);
    // A slot named "cart" already exists, so the two inserted copies become "cart 2" and "cart 3".
    // "Checkout" is free, so the screens become "Checkout" and then "Checkout 2".
    project.add<QBTDataSlotNode>(QStringLiteral("cart"));

    QBTDocumentWindowController::setBlockPluginSource([&] { return QBTDocumentWindowController::BlockPlugins{{preset}, {}, {}}; });
    // Preset entries are appended after the built-in visual entries, which is why the preset entry
    // is the last element.
    const QVariantList templates = QBTDocumentWindowController::visualBlockTemplatesWithPresets();
    QBTDocumentWindowController::setBlockPluginSource(nullptr);
    ASSERT_EQ(templates.size(), QBTDocumentWindowController::visualBlockTemplates().size() + 1);
    const QVariantMap entry = templates.last().toMap();
    EXPECT_EQ(entry.value(QStringLiteral("id")).toString(), QStringLiteral("plugin_") + preset->packageIdentifier());
    EXPECT_EQ(entry.value(QStringLiteral("title")).toString(), QStringLiteral("Shop"));
    EXPECT_EQ(entry.value(QStringLiteral("desc")).toString(), QStringLiteral("A small shop"));

    // Inserted twice, to show each insertion takes new free names instead of reusing the first
    // copies.
    for (int round = 0; round < 2; ++round)
        project.controller->templateItemClicked(entry, nullptr);
    const TBNNodePtr first = project.nodeNamed(QStringLiteral("Checkout"));
    const TBNNodePtr second = project.nodeNamed(QStringLiteral("Checkout 2"));
    ASSERT_TRUE(first && second) << "each insertion is a fresh copy under a free name";
    EXPECT_NE(first, screen) << "copies, not the preset's own blocks";
    EXPECT_TRUE(project.nodeNamed(QStringLiteral("cart 2")));
    EXPECT_TRUE(project.nodeNamed(QStringLiteral("cart 3")));
    EXPECT_EQ(first->centerPoint(), QPointF(300, 200)) << "moved by the origin of what the map shows (none here)";
    EXPECT_TRUE(static_cast<QBTFragment*>(first.get())->supportsLandscapeLayouts()) << "the app's orientations";
}

// The small project in a project window with the stand-in map, the application's document controller
// and main menu (for Ctrl+Z); the pickers open from the toolbar's buttons.
class BlockPickers : public DocWindowTest {
protected:
    // Opens the small project in a real window with a document controller and an installed main
    // menu, so that Ctrl+Z and Ctrl+Shift+Z reach the document's undo manager.
    void SetUp() override
    {
        DocWindowTest::SetUp();
        // No installed plug-ins.
        QBTDocumentWindowController::setBlockPluginSource([] { return QBTDocumentWindowController::BlockPlugins(); });
        m_project = std::make_unique<EditorSmallProject>();
        m_documents = std::make_unique<QBTDocumentController>();
        m_menu = std::make_unique<QBTMainMenu>(*m_documents);
        // install returns the menu that was installed before; TearDown puts it back.
        m_previousMenu = QBTMainMenu::install(m_menu.get());
        m_documents->addDocument(m_project->document);
        m_controller = showWindow(*m_project->document);
        ASSERT_TRUE(m_controller);
        m_dataButton = m_controller->window()->findChild<QPushButton*>(QStringLiteral("QBTAddDataBlock"));
        m_visualButton = m_controller->window()->findChild<QPushButton*>(QStringLiteral("QBTAddVisualBlockButton"));
        ASSERT_TRUE(m_dataButton && m_visualButton);
        EXPECT_EQ(m_dataButton->text(), QStringLiteral("Data Block..."));
        EXPECT_EQ(m_visualButton->text(), QStringLiteral("Visual Block..."));
        // The window must be active, or the simulated key presses would not reach it.
        m_controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller->window()));
        map();
    }
    // Tears down in an order that restores the process-wide plug-in source and the previous menu
    // before destroying the window controller, then the menu, then the documents and the project.
    void TearDown() override
    {
        QBTDocumentWindowController::setBlockPluginSource(nullptr);
        QBTMainMenu::install(m_previousMenu);
        m_controller.reset();
        m_menu.reset();
        m_documents.reset();
        m_project.reset();
        DocWindowTest::TearDown();
    }
    QBTAppPatch* graph() const { return m_project->graph; }
    QBTProjectMapStandIn* map() const
    {
        auto* standIn = dynamic_cast<QBTProjectMapStandIn*>(m_controller->projectMapPane());
        EXPECT_TRUE(standIn);
        return standIn;
    }
    bool mapListStartsWith(const QString& prefix) const
    {
        for (const QString& line : map()->otherBlockLines())
            if (line.startsWith(prefix))
                return true;
        return false;
    }
    // Clicks the picker's item of that title.
    void clickTemplate(const QString& title)
    {
        // Looks up the row by title in the picker's template list, assuming that row i of the
        // collection's model shows template i. It then clicks the centre of that item in viewport
        // coordinates.
        QBTTemplatePickerViewController* picker = m_controller->shownTemplatePicker();
        ASSERT_TRUE(picker);
        QAbstractItemModel* model = picker->collection()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (picker->templates().value(row).toMap().value(QStringLiteral("title")).toString() != title)
                continue;
            const QRect rect = picker->collection()->visualRect(model->index(row, 0));
            EditorInput::click(picker->collection()->viewport(), QPointF(rect.center()));
            EditorSettle();
            return;
        }
        // FAIL ends only this helper; the calling test continues and usually stops at its next
        // ASSERT.
        FAIL() << "no template " << title.toStdString();
    }
    // Re-activates the window first, because an open pop-up may have taken activation; Z is then
    // sent with the given modifiers.
    void key(Qt::KeyboardModifiers modifiers)
    {
        m_controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller->window()));
        EditorInput::keyClick(m_controller->window(), Qt::Key_Z, modifiers);
        EditorSettle();
    }

    std::unique_ptr<EditorSmallProject> m_project;
    std::unique_ptr<QBTDocumentController> m_documents;
    std::unique_ptr<QBTMainMenu> m_menu;
    QBTMainMenu* m_previousMenu = nullptr;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
    // The toolbar's buttons.
    QPushButton* m_dataButton = nullptr;
    QPushButton* m_visualButton = nullptr;
    // Clicks the centre of the button and then lets the event loop settle, so the picker has
    // opened before the caller looks for it.
    void clickButton(QPushButton* button)
    {
        EditorInput::click(button, QPointF(button->rect().center()));
        EditorSettle();
    }
};

// Picks "Data sheet" from the data picker, checks where the pop-up opened and where the new sheet
// was placed, then undoes and redoes it.
TEST_F(BlockPickers, ADataSheetChosenInThePickerIsUndoneAndRedoneInPlace)
{
    clickButton(m_dataButton);
    QBTTemplatePickerViewController* picker = m_controller->shownTemplatePicker();
    ASSERT_TRUE(picker);
    QWidget* popover = picker->containingPopover();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }));
    // With no plug-ins installed, this size equals dataBlockPickerSize(0) from the earlier test.
    EXPECT_EQ(popover->size(), QSize(370, 230));
    // The global bottom-centre point of the button, used to check the pop-up's top edge and its
    // horizontal centre.
    const QPoint buttonBottom = m_dataButton->mapToGlobal(QPoint(m_dataButton->width() / 2, m_dataButton->height()));
    EXPECT_EQ(popover->geometry().top(), buttonBottom.y()) << "the pop-up opens under the button";
    // A tolerance of one pixel absorbs rounding when the widths do not halve evenly.
    EXPECT_LE(std::abs(popover->geometry().center().x() - buttonBottom.x()), 1) << "centred on the button";
    EXPECT_FALSE(mapListStartsWith(QStringLiteral("Sheet 1 ")));

    clickTemplate(QStringLiteral("Data sheet"));
    const TBNNodePtr sheet = graph()->nodeNamed(QStringLiteral("Sheet 1"));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(dynamic_cast<QBTDataSheetNode*>(sheet.get()));
    // The map's text updates asynchronously, so these checks wait for it instead of reading once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapListStartsWith(QStringLiteral("Sheet 1 (")); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_controller->shownTemplatePicker(); })) << "the pop-up closed and went";
    // Placed in what the map shows: the scrolled area's viewport, one unit a point.
    const QScrollArea* scroll = map()->scrollArea();
    // The scroll bar values give the map position at the top-left of the viewport, since one map
    // unit is one point.
    const QPointF shown(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value());
    EXPECT_EQ(sheet->centerPoint(), shown + TBNNode::initialCenterPoint() + QPointF(0, -10));
    // Kept so that after redo the same position can be checked.
    const QPointF place = sheet->centerPoint();
    EXPECT_EQ(m_project->document->undoManager()->undoActionName(), QStringLiteral("Add Data Sheet"));

    key(Qt::ControlModifier);
    EXPECT_FALSE(graph()->nodeNamed(QStringLiteral("Sheet 1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mapListStartsWith(QStringLiteral("Sheet 1 (")); }));
    key(Qt::ControlModifier | Qt::ShiftModifier);
    // Redo restores the identical node object, not a recreated one.
    EXPECT_EQ(graph()->nodeNamed(QStringLiteral("Sheet 1")), sheet) << "the same node comes back";
    EXPECT_EQ(sheet->centerPoint(), place);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapListStartsWith(QStringLiteral("Sheet 1 (")); }));
}

// With the launch link cut, the native tab bar becomes the first screen. Its follow-up alert is
// answered with the first button, and undo takes the buttons back separately from the tab bar.
TEST_F(BlockPickers, ANativeTabBarAsksForButtonsAndTheFirstScreenLinkComesBackOnRedo)
{
    // No first screen: the tab bar becomes it.
    const TBNInputPtr launch = graph()->rootNode()->primeInput();
    ASSERT_TRUE(launch);
    // Cuts the small project's launch link so the new tab bar is the first screen.
    launch->disconnect();
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // The first button is the one that adds three buttons, as the count below shows.
    prompter->answerButton(0);
    ZWPrompter::Scope scope(prompter);

    clickButton(m_visualButton);
    ASSERT_TRUE(m_controller->shownTemplatePicker());
    // The visual picker is wider and shorter than the empty data picker's 370 by 230.
    EXPECT_EQ(m_controller->shownTemplatePicker()->containingPopover()->size(), QSize(740, 420));
    clickTemplate(QStringLiteral("Native tab bar"));
    // The small project already has two screens, so the count makes this tab bar the third.
    const auto tabs = std::dynamic_pointer_cast<QBTMenuFragment>(graph()->nodeNamed(QStringLiteral("Tab bar 3")));
    ASSERT_TRUE(tabs) << "two screens before it";
    EXPECT_EQ(tabs->menuFormat(), quint64(QBTMenuFormatTabBar));
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.messageText, QStringLiteral("Should we add some buttons into the tab bar?"));
    qsizetype buttons = 0;
    // Counts clip containers whose names start with "Button ", to see how many the answer added.
    for (const QBTClipContainerPtr& container : tabs->clipContainers())
        buttons += container->name().startsWith(QStringLiteral("Button ")) ? 1 : 0;
    EXPECT_EQ(buttons, 3) << "Add 3 Buttons";
    EXPECT_EQ(launch->connectedOutput(), tabs->primeOutput());

    // Adding the buttons is its own undo step, so two undos are needed to remove the tab bar.
    key(Qt::ControlModifier); // the buttons
    key(Qt::ControlModifier); // the tab bar
    EXPECT_FALSE(graph()->nodeNamed(QStringLiteral("Tab bar 3")));
    EXPECT_FALSE(launch->isConnected());
    // A single redo brings back the tab bar together with its launch link; the buttons are not
    // checked here.
    key(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(graph()->nodeNamed(QStringLiteral("Tab bar 3")));
    EXPECT_EQ(launch->connectedOutput(), tabs->primeOutput()) << "redo links the first screen again";
}

// A sticky note goes onto the map, is named by a new UUID, and is taken back by a single undo.
TEST_F(BlockPickers, TheNoteEntryPutsAStickyNoteOnTheMap)
{
    clickButton(m_dataButton);
    const qsizetype before = graph()->allNodes().size();
    clickTemplate(QStringLiteral("Sticky note"));
    ASSERT_EQ(graph()->allNodes().size(), before + 1);
    const auto note = std::dynamic_pointer_cast<QBTProjectMapNote>(graph()->allNodes().last());
    ASSERT_TRUE(note);
    // The note is placed at the initial centre with no offset for the scrolled view, unlike the
    // sheet in the earlier test.
    EXPECT_EQ(note->centerPoint(), TBNNode::initialCenterPoint()) << "a note stays where it was made";
    // 36 characters is the length of a UUID written with its hyphens.
    EXPECT_EQ(note->name().size(), 36) << "named by a new UUID";
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapListStartsWith(note->name()); }));
    EXPECT_EQ(m_project->document->undoManager()->undoActionName(), QStringLiteral("Add Note"));
    key(Qt::ControlModifier);
    EXPECT_EQ(graph()->allNodes().size(), before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mapListStartsWith(note->name()); }));
}

// Drags from the palette either create their block at the exact drop point as one undo step, or
// create nothing, log the refusal and leave the document clean.
TEST_F(BlockPickers, PaletteDropsCreateTheirBlockAtTheDropPointAndOneUndoTakesItBack)
{
    struct Row {
        const char* what;
        quint64 appType;
        QVariantMap drag;
        const ZWClassInfo* made; // none: nothing is created and the refusal is logged
    };
    const QString id = QStringLiteral("blockId");
    const QString plugin = QStringLiteral("pluginName");
    // The app type the code calls voice: it refuses screens, stencils and switches but still
    // accepts notes and data slots.
    const quint64 voice = 0x6000;
    const std::vector<Row> rows{
        {"a screen in a voice skill", voice, {{id, QStringLiteral("screen")}}, nullptr},
        {"a stencil in a voice skill", voice, {{id, QStringLiteral("component")}}, nullptr},
        {"a switch in a voice skill", voice, {{id, QStringLiteral("switch")}}, nullptr},
        {"a note in a voice skill", voice, {{id, QStringLiteral("note")}}, &QBTProjectMapNote::staticClassInfo()},
        {"a data slot in a voice skill", voice, {{id, QStringLiteral("dataSlot")}}, &QBTDataSlotNode::staticClassInfo()},
        {"a data sheet", 0, {{id, QStringLiteral("dataSheet")}}, &QBTDataSheetNode::staticClassInfo()},
        {"a screen", 0, {{id, QStringLiteral("screen")}}, &QBTSequenceFragment::staticClassInfo()},
        {"a fixed-size screen", 0, {{id, QStringLiteral("screen_fixed")}}, &QBTSequenceFragment::staticClassInfo()},
        {"a stencil of a plug-in", 0, {{id, QStringLiteral("component")}, {plugin, QStringLiteral("Cards")}},
         &QBTNestableFragment::staticClassInfo()},
        {"a stencil without a plug-in", 0, {{id, QStringLiteral("component")}}, &QBTNestableFragment::staticClassInfo()},
        {"a stencil whose plug-in name is no string", 0, {{id, QStringLiteral("component")}, {plugin, 7}}, nullptr},
        {"a login gate", 0, {{id, QStringLiteral("loginGate")}}, &QBTGateFragment::staticClassInfo()},
        {"a switch", 0, {{id, QStringLiteral("switch")}}, &QBTSwitchNode::staticClassInfo()},
        {"an unknown block", 0, {{id, QStringLiteral("teapot")}}, nullptr},
        {"a block id that is no string", 0, {{id, QVariantList{QStringLiteral("note")}}}, nullptr},
        {"no block id", 0, {}, nullptr},
    };
    ZWUndoManager* undo = m_project->document->undoManager();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The app type is set for each row, since the voice rows and the others share one project.
        graph()->setAppType(row.appType);
        // Marks the document unedited so that the edited check reflects only this row's drop.
        m_project->document->updateChangeCount(ZWDocumentChangeType::Cleared);
        const qsizetype before = graph()->allNodes().size();
        // Clears undo so canUndo reports only this row's action.
        undo->removeAllActions();
        int posted = 0;
        // Counts modification notifications posted for this graph during the drop.
        const auto observation = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentAppPatchWasModifiedNotification, graph(), [&](const ZWNotification&) { ++posted; });
        // Captures the log so that refusals can be seen through their "couldn't create:" message.
        ZWLogCapture log;
        const QPointF drop(432, 187);
        m_controller->projectGraphReceivedDrag(row.drag, drop);
        // A refusal must leave no node, no undo step, no edit, and a logged message.
        if (!row.made) {
            EXPECT_EQ(graph()->allNodes().size(), before);
            EXPECT_TRUE(log.contains(QStringLiteral("couldn't create:")));
            EXPECT_FALSE(undo->canUndo());
            EXPECT_FALSE(m_project->document->isDocumentEdited());
            continue;
        }
        ASSERT_EQ(graph()->allNodes().size(), before + 1);
        const TBNNodePtr node = graph()->allNodes().last();
        EXPECT_EQ(&node->classInfo(), row.made);
        // The block is centred exactly on the drop point, with no offset for what the map shows.
        EXPECT_EQ(node->centerPoint(), drop);
        EXPECT_GE(posted, 1);
        EXPECT_TRUE(m_project->document->isDocumentEdited());
        EXPECT_FALSE(log.contains(QStringLiteral("couldn't create")));
        // One undo must remove the dropped block and leave nothing more to undo, which shows the
        // drop is a single undo step.
        key(Qt::ControlModifier);
        EXPECT_EQ(graph()->allNodes().size(), before) << "Ctrl+Z takes the dropped block back";
        EXPECT_FALSE(undo->canUndo()) << "one step per drop";
        // The name is looked up again to show no block of that name is left behind.
        EXPECT_FALSE(graph()->nodeNamed(node->name()));
    }
}

} // namespace blockcreation_test
