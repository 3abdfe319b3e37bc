// The app, data slot, data sheet, localization, service, asset folder, user and switch blocks: their
// controls driven by clicks on the map and by keys, checked on the node, on the pixels shown and against
// undo. Expected texts, menus, tags, sizes and colours are written out by hand.

#include "EditorTestSupport.h"
#include "ProjectMapBlockTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTProjectTypes.h"
#include "QBTAppPatchRootNodeViewController.h"
#include "QBTAssetFolderNode.h"
#include "QBTAssetFolderNodeViewController.h"
#include "QBTProjectNodeDescribing.h"
#include "QBTScriptedNodeViewController.h"
#include "QBTScriptedServiceNode.h"
#include "QBTSwitchNode.h"
#include "QBTSwitchNodeView.h"
#include "QBTSwitchNodeViewController.h"
#include "QBTUserNode.h"
#include "QBTUserNodeView.h"
#include "VivuBitmapLayer.h"
#include "ZWBatchPrompter.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSheetNodeViewController.h"
#include "QBTDataSlotNode.h"
#include "QBTDataSlotValue.h"
#include "QBTDataSlotNodeViewController.h"
#include "QBTDocument.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTLocalizationSheetNodeViewController.h"
#include "QBTMapGeometry.h"
#include "QBTMenuFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "TBNInput.h"
#include "VivuTiledPatch.h"
#include "ZWImageView.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The names of the graph and patch posts, in the order they came.
class PostOrder {
public:
    PostOrder()
    {
        // Subscribes once per name, with no sender given; the tokens are kept in m_tokens for the
        // life of the object. The lambda captures this, so a copy of a PostOrder would still
        // record into the original object.
        for (const QString& name : {kQBTDocumentAppPatchWasModifiedNotification, kQBTDocumentPatchWasModifiedNotification})
            m_tokens.append(std::make_shared<ZWNotificationToken>(ZWNotificationCenter::defaultCenter().observe(
                name, nullptr, [this](const ZWNotification& n) {
                    // The names and infos lists are appended together, so infos[i] is the user
                    // info of names[i] as long as neither list is cleared on its own.
                    names.append(n.name());
                    infos.append(n.userInfo());
                })));
    }
    QStringList names;
    QList<QVariantMap> infos;

private:
    // One shared token per subscribed name, two in all.
    QList<std::shared_ptr<ZWNotificationToken>> m_tokens;
};

// Counts one notification from one sender and keeps the last user info.
struct PostCount {
    // The object is wrapped in ZWObjectRef so that only posts from that one sender are counted.
    // Because count and last are declared before token, they are initialized before the
    // subscription is made and can already be written by the callback.
    PostCount(const QString& name, const void* object)
        : token(ZWNotificationCenter::defaultCenter().observe(name, ZWObjectRef(object), [this](const ZWNotification& n) {
              // Incremented once for each matching post.
              ++count;
              // Overwritten on each post, so it holds the user info of the most recent one.
              last = n.userInfo();
          }))
    {
    }
    int count = 0;
    QVariantMap last;
    ZWNotificationToken token;
};

// A project with one screen in editing, a data slot and a data sheet, shown on the map in a window;
// `more` adds blocks of its own before the map shows the project.
struct DataBlocksMap {
    // Builds the project, then makes its state look freshly opened: nothing to undo and nothing
    // edited. Only after that does it create the map and the window. As a result, the first
    // undoable step and the first notification a test sees come from its own clicks. The `more`
    // callback runs before the screen is put in editing and before the map exists, so the blocks
    // it adds are on the map from the start.
    explicit DataBlocksMap(const std::function<void(QBTAppPatch&)>& more = {})
        : document(QBTMakeEmptySampleDocument(QStringLiteral("Data"), QStringLiteral("com.example.data"))),
          graph(document->appPatch())
    {
        // The sample document's own blocks are moved into a row at y = −700, at x = 100, 320, 540
        // and so on, well away from the blocks the tests click.
        double x = 100;
        for (const TBNNodePtr& node : graph->allNodes()) {
            node->setCenterPoint(QPointF(x, -700));
            x += 220;
        }
        // The Home screen sits to the right of the slot and the sheet, at (600, −150).
        home = QBTAddSampleScreen(*graph, QStringLiteral("Home"), 0);
        home->setCenterPoint(QPointF(600, -150));
        // The slot starts as a text slot holding "Hello", which the slot tests expect in the field
        // before and after undo.
        slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("greeting"));
        slot->setObjectValue(QStringLiteral("Hello"));
        graph->addNode(slot);
        slot->setCenterPoint(QPointF(150, -120));
        sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Places"));
        // Persistence starts on so that the scratch-pad test can see a click turn it off.
        sheet->setRuntimeLocalPersistenceEnabled(true);
        graph->addNode(sheet);
        sheet->setCenterPoint(QPointF(150, -380));
        // `more` receives the graph before the fragment in editing is set and before the undo
        // stack is cleared, so whatever it adds leaves no undo step behind.
        if (more)
            more(*graph);
        // With Home in editing, the tests expect a patch-modified post to follow the graph's post
        // when a block changes.
        document->setFragmentInEditing(home.get());
        EditorSettle();
        // The undo stack is emptied after the settle, so steps made while building are gone. The
        // tests rely on this when they check that canUndo() is false after a single undo.
        document->undoManager()->removeAllActions();
        // The document is marked clean so that isDocumentEdited() is false at the start, and false
        // again once every step has been undone.
        document->updateChangeCount(ZWDocumentChangeType::Cleared);

        map = std::make_unique<QBTProjectGraphViewController>();
        // The map's view is shown in a 900 × 700 test window, so clicks and grabs reach real
        // widgets.
        window = std::make_unique<EditorTestWindow>(map->view(), QSize(900, 700));
        map->setDocument(document.get());
        // The settle after setDocument lets the map create its blocks before any test looks them
        // up.
        EditorSettle();
    }
    // Members are destroyed in reverse order of declaration: window first, then map, then the
    // nodes and document, and renderer last. The destructor body runs before all of that, so it
    // detaches the document and takes the map's view out of the window first.
    ~DataBlocksMap()
    {
        map->setDocument(nullptr);
        map->view()->setParent(nullptr);
    }
    // The viewport is the widget that receives the simulated clicks and that pixelsOver grabs.
    QWidget* viewport() const { return map->compView()->viewport(); }
    QBTProjectGraphNodeView* blockOf(const TBNNode& node) const
    {
        // Returns null when the node has no view on the map, or when its view is not a
        // QBTProjectGraphNodeView.
        return dynamic_cast<QBTProjectGraphNodeView*>(map->compViewController()->findNodeViewWithNode(&node));
    }
    template <class Controller> Controller* controllerOf(const TBNNode& node) const
    {
        QBTProjectGraphNodeView* block = blockOf(node);
        // Returns null when there is no block, or when the embedded controller is of another type.
        // The tests call this again after each change rather than keep an earlier pointer.
        return block ? dynamic_cast<Controller*>(block->embeddedViewController()) : nullptr;
    }
    // The viewport point of a point of a control inside the node's block.
    QPointF pointOf(const TBNNode& node, QWidget* control, const QPointF& inControl) const
    {
        // Dereferenced without a check, so the node must have a block on the map.
        QBTProjectGraphNodeView* block = blockOf(node);
        // The embedded frame is stored y-up. Flipping it against the block's frame height gives
        // its top-left corner in the block's own y-down coordinates.
        const QRectF embedded = QBTMapRectFromYUp(block->embeddedViewFrame(), block->frameSize().height());
        // This is the control's offset inside the embedded view plus the requested point. For
        // example, a control at (10, 4) in the view with inControl (7, 9) gives (17, 13).
        const QPointF inView = QPointF(control->mapTo(block->embeddedViewController()->view(), QPoint(0, 0))) + inControl;
        // The point is taken from the block's coordinates to the scene, and from the scene to the
        // viewport. Adding the flipped frame's corner first matters: with a corner at (5, 20), the
        // example above becomes (22, 33) inside the block.
        return map->compView()->viewportPointFromScene(block->mapToScene(embedded.topLeft() + inView));
    }
    // The viewport pixels over a control of the node's block.
    QImage pixelsOver(const TBNNode& node, QWidget* control) const
    {
        // This is the control's top-left corner in viewport points.
        const QPointF topLeft = pointOf(node, control, QPointF(0, 0));
        const double ratio = EditorExpectedPixelRatio();
        // Points are scaled to grab pixels, and toPoint rounds. At ratio 2, a corner at (40.3, 10)
        // and a 100 × 20 control give the rect (81, 20, 200, 40).
        const QRect area(QPointF(topLeft * ratio).toPoint(), QSizeF(QSizeF(control->size()) * ratio).toSize());
        // Each call takes a fresh grab of the whole viewport and copies out the area, so images
        // taken before and after a change can be compared directly.
        return EditorGrab(viewport()).copy(area);
    }

    // Declared first, so it is constructed before the document and the map, and destroyed after
    // them.
    CountingRendererScope renderer;
    std::shared_ptr<QBTDocument> document;
    QBTAppPatch* graph;
    std::shared_ptr<QBTMenuFragment> home;
    std::shared_ptr<QBTDataSlotNode> slot;
    std::shared_ptr<QBTDataSheetNode> sheet;
    // Declared after the document, so the map is destroyed before the document it shows.
    std::unique_ptr<QBTProjectGraphViewController> map;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// Drives the slot's type segment, value field and persistence box through clicks and keys on the
// map. It checks the node, the posts, the pixels and each undo step.
TEST(DataSlotBlock, AClickOnTheImageSegmentMakesAnImageSlotAsOneUndoStep)
{
    DataBlocksMap shown;
    // The controller is the one embedded in the slot's block on the map, not one made separately.
    auto* controller = shown.controllerOf<QBTDataSlotNodeViewController>(*shown.slot);
    ASSERT_TRUE(controller && controller->typeSeg() && controller->defaultValue());
    EXPECT_EQ(controller->typeSeg()->selectedSegment(), 0);
    EXPECT_TRUE(controller->defaultValue()->isEnabled());
    EXPECT_EQ(controller->defaultValue()->text(), QStringLiteral("Hello"));
    // Captured while the field shows "Hello" and is enabled; it is compared with the field after
    // the type change.
    const QImage fieldBefore = shown.pixelsOver(*shown.slot, controller->defaultValue());

    // Created just before the click, so it records only the posts that the click causes.
    PostOrder posts;
    ZWSegmentedControl* seg = controller->typeSeg();
    // The click on the map reaches the control inside the block, and neither selects nor moves the block.
    const QPointF centreBefore = shown.slot->centerPoint();
    // Aims at the centre of segment 1, the image segment, by mapping it from the control to the
    // viewport through pointOf.
    EditorInput::click(shown.viewport(), shown.pointOf(*shown.slot, seg, seg->segmentRect(1).center()));
    EditorSettle();
    // An unchanged centre shows that the click did not drag the block.
    EXPECT_EQ(shown.slot->centerPoint(), centreBefore);
    EXPECT_FALSE(shown.blockOf(*shown.slot)->isSelected());
    EXPECT_EQ(shown.slot->slotType(), QBTDataSlotValue::kQBTDataSlotTypeImage);
    // Looked up again after the change instead of reusing the earlier pointer.
    controller = shown.controllerOf<QBTDataSlotNodeViewController>(*shown.slot);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->typeSeg()->selectedSegment(), 1);
    EXPECT_FALSE(controller->defaultValue()->isEnabled());
    EXPECT_TRUE(controller->defaultValue()->text().isEmpty());
    // The field counts as changed only if its shown pixels differ from those captured before the
    // click.
    EXPECT_NE(shown.pixelsOver(*shown.slot, controller->defaultValue()), fieldBefore) << "the field shows empty and disabled";
    // The graph hears of the slot first, then the screen in editing of its patch.
    ASSERT_GE(posts.names.size(), 2);
    // Only the first two posts are checked, and their order matters: the graph's post first, then
    // the patch's.
    EXPECT_EQ(posts.names.mid(0, 2), (QStringList{kQBTDocumentAppPatchWasModifiedNotification, kQBTDocumentPatchWasModifiedNotification}));
    // The graph's post names the changed slot in its user info under "modifiedNode".
    EXPECT_EQ(ZWObjectFromVariant<TBNNode>(posts.infos[0].value(QStringLiteral("modifiedNode"))), shown.slot);
    EXPECT_EQ(shown.document->undoManager()->undoActionName(), QStringLiteral("Set Slot Type"));
    EXPECT_TRUE(shown.document->isDocumentEdited());

    // Only the names are cleared. The infos are not read again in this test.
    posts.names.clear();
    ASSERT_TRUE(shown.document->undoManager()->undo());
    EditorSettle();
    // A single undo restores both the text type and the "Hello" value.
    EXPECT_EQ(shown.slot->slotType(), QBTDataSlotValue::kQBTDataSlotTypeText);
    EXPECT_EQ(shown.slot->objectValue().toString(), QStringLiteral("Hello"));
    controller = shown.controllerOf<QBTDataSlotNodeViewController>(*shown.slot);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->typeSeg()->selectedSegment(), 0);
    EXPECT_TRUE(controller->defaultValue()->isEnabled());
    EXPECT_EQ(controller->defaultValue()->text(), QStringLiteral("Hello"));
    EXPECT_EQ(posts.names.mid(0, 2), (QStringList{kQBTDocumentAppPatchWasModifiedNotification, kQBTDocumentPatchWasModifiedNotification}));
    // The document is clean again because the change count was cleared when the project was built.
    EXPECT_FALSE(shown.document->isDocumentEdited());

    // A typed value and the persistence box are steps of their own.
    QLineEdit* field = controller->defaultValue();
    field->setFocus();
    // Selecting all first makes the typed text replace "Hello" instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Bye"));
    // Return commits the edit, and the commit makes its own undo step.
    QTest::keyClick(field, Qt::Key_Return);
    EditorSettle();
    EXPECT_EQ(shown.slot->objectValue().toString(), QStringLiteral("Bye"));
    EXPECT_EQ(shown.document->undoManager()->undoActionName(), QStringLiteral("Set Default Value"));
    controller = shown.controllerOf<QBTDataSlotNodeViewController>(*shown.slot);
    QAbstractButton* box = controller->enablePersistenceCheckbox();
    // Clicks 7 pixels in from the box's left edge, at half its height.
    EditorInput::click(shown.viewport(), shown.pointOf(*shown.slot, box, QPointF(7, box->height() / 2.0)));
    EditorSettle();
    EXPECT_TRUE(shown.slot->runtimeLocalPersistenceEnabled());
    EXPECT_EQ(shown.document->undoManager()->undoActionName(), QStringLiteral("Set Persistence"));
    // The undos run newest first: the first removes persistence, the second brings the value back.
    // This shows that each was a step of its own.
    ASSERT_TRUE(shown.document->undoManager()->undo());
    EXPECT_FALSE(shown.slot->runtimeLocalPersistenceEnabled());
    ASSERT_TRUE(shown.document->undoManager()->undo());
    EXPECT_EQ(shown.slot->objectValue().toString(), QStringLiteral("Hello"));
}

// Each case sets a type and a value on a fresh slot and checks the segment, the enabled state and
// the text of a controller made without any map.
TEST(DataSlotBlock, TheFieldFollowsTheSlotsTypeAndValue)
{
    const struct {
        const char* what;
        qint64 type;
        QVariant value;
        int segment;
        bool enabled;
        const char* text;
    } cases[] = {{"new slot", QBTDataSlotValue::kQBTDataSlotTypeText, QString(QLatin1String("")), 0, true, ""},
                 {"no value", QBTDataSlotValue::kQBTDataSlotTypeText, QVariant(), 0, false, ""},
                 {"number", QBTDataSlotValue::kQBTDataSlotTypeText, 42, 0, true, "42"},
                 {"image", QBTDataSlotValue::kQBTDataSlotTypeImage, QStringLiteral("x"), 1, false, ""}};
    for (const auto& c : cases) {
        auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("s"));
        slot->setSlotType(c.type);
        slot->setObjectValue(c.value);
        // The controller is created directly from the node. setNode is what fills its controls.
        const auto controller = QBTProjectNodeViewController::createViewControllerForNode(slot);
        auto* shown = dynamic_cast<QBTDataSlotNodeViewController*>(controller.get());
        ASSERT_TRUE(shown) << c.what;
        shown->setNode(slot);
        EXPECT_EQ(shown->typeSeg()->selectedSegment(), c.segment) << c.what;
        EXPECT_EQ(shown->defaultValue()->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(shown->defaultValue()->text(), QString::fromLatin1(c.text)) << c.what;
    }
}

// A single click on the scratch-pad box turns on scratch mode and turns off and disables
// persistence, all in one undo step. Turning scratch mode off again does not bring persistence
// back.
TEST(DataSheetBlock, TheScratchPadTurnsPersistenceOffInOneUndoStep)
{
    DataBlocksMap shown;
    auto* controller = shown.controllerOf<QBTDataSheetNodeViewController>(*shown.sheet);
    ASSERT_TRUE(controller && controller->useAsScratchPadCheckbox());
    EXPECT_EQ(controller->info()->text(), QStringLiteral("This sheet is empty."));
    EXPECT_TRUE(controller->enablePersistenceCheckbox()->isChecked());
    EXPECT_TRUE(controller->enablePersistenceCheckbox()->isEnabled());
    QAbstractButton* scratch = controller->useAsScratchPadCheckbox();
    // Computed once and reused for the second click at the end, after redo.
    const QPointF at = shown.pointOf(*shown.sheet, scratch, QPointF(7, scratch->height() / 2.0));
    // Captured while the persistence box is checked and enabled.
    const QImage persistenceBefore = shown.pixelsOver(*shown.sheet, controller->enablePersistenceCheckbox());

    EditorInput::click(shown.viewport(), at);
    EditorSettle();
    // Both properties change from the one click.
    EXPECT_TRUE(shown.sheet->isRuntimeEditingScratch());
    EXPECT_FALSE(shown.sheet->runtimeLocalPersistenceEnabled());
    controller = shown.controllerOf<QBTDataSheetNodeViewController>(*shown.sheet);
    EXPECT_TRUE(controller->useAsScratchPadCheckbox()->isChecked());
    EXPECT_FALSE(controller->enablePersistenceCheckbox()->isChecked());
    EXPECT_FALSE(controller->enablePersistenceCheckbox()->isEnabled());
    EXPECT_NE(shown.pixelsOver(*shown.sheet, controller->enablePersistenceCheckbox()), persistenceBefore);
    // There is one action name for the pair of changes.
    EXPECT_EQ(shown.document->undoManager()->undoActionName(), QStringLiteral("Set Scratch Pad"));
    EXPECT_TRUE(shown.document->isDocumentEdited());

    // One undo gives both back.
    ASSERT_TRUE(shown.document->undoManager()->undo());
    // Lets the block redraw before its controller is read again.
    EditorSettle();
    EXPECT_FALSE(shown.sheet->isRuntimeEditingScratch());
    EXPECT_TRUE(shown.sheet->runtimeLocalPersistenceEnabled());
    controller = shown.controllerOf<QBTDataSheetNodeViewController>(*shown.sheet);
    EXPECT_TRUE(controller->enablePersistenceCheckbox()->isChecked());
    EXPECT_TRUE(controller->enablePersistenceCheckbox()->isEnabled());
    // Nothing is left to undo, which shows that the click made exactly one step. The constructor
    // had emptied the stack.
    EXPECT_FALSE(shown.document->undoManager()->canUndo());
    // Redo brings back both changes, again as one step.
    ASSERT_TRUE(shown.document->undoManager()->redo());
    EXPECT_TRUE(shown.sheet->isRuntimeEditingScratch());
    EXPECT_FALSE(shown.sheet->runtimeLocalPersistenceEnabled());

    // Off again: the box comes back, persistence stays off.
    EditorSettle();
    // The same point as before, so this click turns scratch mode back off.
    EditorInput::click(shown.viewport(), at);
    EditorSettle();
    EXPECT_FALSE(shown.sheet->isRuntimeEditingScratch());
    // Persistence stays off after scratch mode is turned off.
    EXPECT_FALSE(shown.sheet->runtimeLocalPersistenceEnabled());
    controller = shown.controllerOf<QBTDataSheetNodeViewController>(*shown.sheet);
    // The box is usable again but left unchecked.
    EXPECT_TRUE(controller->enablePersistenceCheckbox()->isEnabled());
    EXPECT_FALSE(controller->enablePersistenceCheckbox()->isChecked());
}

namespace {

// Separators become "-" so that a menu's whole layout can be compared as one list of strings.
QStringList titles(const ZWMenuModel& menu)
{
    QStringList titles;
    for (const ZWMenuItem& item : menu.items())
        titles.append(item.isSeparator() ? QStringLiteral("-") : item.title());
    return titles;
}

} // namespace

// The language menu lists the sheet's columns without "key", in their given order. A sheet with
// only "key" offers "en". The runtime menu lists "Automatic", and after a separator, the data
// slots among the nodes passed in.
TEST(LocalizationBlock, TheMenusOfferTheColumnsAndTheSlots)
{
    auto sheet = std::make_shared<QBTLocalizationSheetNode>(QStringLiteral("Strings"));
    const struct {
        QStringList columns;
        QStringList menu;
    } languages[] = {{{"key", "de"}, {"de"}}, {{"key"}, {"en"}}, {{"en", "key", "fr"}, {"en", "fr"}}};
    for (const auto& c : languages) {
        // The same sheet is reused, and each case sets its columns afresh.
        sheet->setUserOrderedColumnNames(c.columns);
        EXPECT_EQ(titles(QBTLocalizationSheetNodeViewController::languageMenu(*sheet)), c.menu) << c.columns.join(',').toStdString();
    }

    // A list holding only the sheet gives just "Automatic", with no separator.
    EXPECT_EQ(titles(QBTLocalizationSheetNodeViewController::runtimeLanguageMenu({sheet})), QStringList{"Automatic"});
    auto first = std::make_shared<QBTDataSlotNode>(QStringLiteral("lang"));
    auto unnamed = std::make_shared<QBTDataSlotNode>(QString());
    // The sheet in the middle of the list is not offered. The unnamed slot is titled "(untitled)".
    const ZWMenuModel menu = QBTLocalizationSheetNodeViewController::runtimeLanguageMenu({first, sheet, unnamed});
    EXPECT_EQ(titles(menu), (QStringList{"Automatic", "-", "lang  Data slot", "(untitled)  Data slot"}));
    // Automatic has its own tag. Slot tags count only the slots: unnamed is third in the list but
    // the second slot, so it gets 81001 after first's 81000.
    EXPECT_EQ(menu.itemAt(0).tag(), 81999);
    EXPECT_EQ(menu.itemAt(2).tag(), 81000);
    EXPECT_EQ(menu.itemAt(3).tag(), 81001);
    // The item carries the slot itself as its represented object.
    EXPECT_EQ(ZWObjectFromVariant<ZWObject>(menu.itemAt(2).representedObject()), first);
    // The slot's title is made of two runs, the name and then a bold "  Data slot".
    ASSERT_EQ(menu.itemAt(2).runs().size(), 2);
    EXPECT_EQ(menu.itemAt(2).runs()[1].text, QStringLiteral("  Data slot"));
    EXPECT_TRUE(menu.itemAt(2).runs()[1].bold);
}

// Changes the editable language with End and clears the runtime slot with Home, then undoes both
// in reverse order. Along the way it counts the graph's posts and checks the edited state.
TEST(LocalizationBlock, ChoosingAutomaticClearsTheSlotAndUndoRestoresIt)
{
    auto document = QBTMakeEmptySampleDocument(QStringLiteral("Loc"), QStringLiteral("com.example.loc"));
    QBTAppPatch* graph = document->appPatch();
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("lang"));
    graph->addNode(slot);
    auto sheet = std::make_shared<QBTLocalizationSheetNode>(QStringLiteral("Strings"));
    graph->addNode(sheet);
    // "de" is the last column, so End in the language menu picks it.
    sheet->setUserOrderedColumnNames({QStringLiteral("key"), QStringLiteral("en"), QStringLiteral("de")});
    sheet->setRuntimeLanguageDataSlot(slot);
    // The setup steps leave nothing to undo and the document clean.
    document->undoManager()->removeAllActions();
    document->updateChangeCount(ZWDocumentChangeType::Cleared);

    const auto made = QBTProjectNodeViewController::createViewControllerForNode(sheet);
    auto* controller = dynamic_cast<QBTLocalizationSheetNodeViewController*>(made.get());
    ASSERT_TRUE(controller);
    controller->setNode(sheet);
    // The window is as big as the controller's own view, which is shown without any map.
    EditorTestWindow window(controller->view(), controller->view()->size());
    EXPECT_EQ(controller->languageSel()->currentText(), QStringLiteral("en"));
    // Index 2 follows the menu layout above: "Automatic", a separator, then the "lang" slot.
    EXPECT_EQ(controller->runtimeLanguageSel()->currentIndex(), 2);

    // Counts only the posts whose sender is the graph.
    PostCount changes(kQBTDocumentAppPatchWasModifiedNotification, graph);
    controller->languageSel()->setFocus();
    // End moves the language selector to its last item, "de".
    QTest::keyClick(controller->languageSel(), Qt::Key_End);
    EditorSettle();
    EXPECT_EQ(sheet->editableLanguage(), QStringLiteral("de"));
    EXPECT_EQ(changes.count, 1);
    // The post says the change came from outside the editor.
    EXPECT_TRUE(changes.last.value(QStringLiteral("modifiedOutsideEditor")).toBool());
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Set Language"));

    controller->runtimeLanguageSel()->setFocus();
    // Home selects index 0, "Automatic", which clears the runtime slot.
    QTest::keyClick(controller->runtimeLanguageSel(), Qt::Key_Home);
    EditorSettle();
    EXPECT_FALSE(sheet->runtimeLanguageDataSlot());
    EXPECT_EQ(controller->runtimeLanguageSel()->currentIndex(), 0);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Set Runtime Language"));
    EXPECT_TRUE(document->isDocumentEdited());

    // The first undo reverts the most recent step, the runtime language.
    ASSERT_TRUE(document->undoManager()->undo());
    EditorSettle();
    EXPECT_EQ(sheet->runtimeLanguageDataSlot(), slot);
    EXPECT_EQ(controller->runtimeLanguageSel()->currentIndex(), 2);
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_EQ(sheet->editableLanguage(), QStringLiteral("en"));
    EXPECT_EQ(controller->languageSel()->currentText(), QStringLiteral("en"));
    // Only two posts from the graph are counted across the four changes made here.
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(document->isDocumentEdited());
}


// Checks the app block's name, first-launch text and icon for an app with no first screen, with
// Home as its first screen, and with a cleared name and a changed app type.
TEST(AppBlock, ShowsTheFirstLaunchTheVoiceSkillAndTheIcon)
{
    auto document = QBTMakeEmptySampleDocument(QStringLiteral("Shop"), QStringLiteral("com.example.shop"));
    QBTAppPatch* graph = document->appPatch();
    QBTAppPatchRootNode* root = graph->rootNode();
    TBNNodePtr rootPtr;
    // The root is returned as a raw pointer, but the controller needs the shared pointer, so that
    // pointer is found among all the graph's nodes.
    for (const TBNNodePtr& node : graph->allNodes())
        if (node.get() == root)
            rootPtr = node;
    ASSERT_TRUE(rootPtr);
    const auto made = QBTProjectNodeViewController::createViewControllerForNode(rootPtr);
    auto* controller = dynamic_cast<QBTAppPatchRootNodeViewController*>(made.get());
    ASSERT_TRUE(controller);
    controller->setNode(rootPtr);
    // The base-format line is built from the same device name the block uses, so the test does not
    // depend on which format is the default.
    const QString device = QBTLocalizedDeviceNameForMobileScreenFormat(root->defaultScreenFormat());
    EXPECT_EQ(controller->appName()->text(), QStringLiteral("Shop"));
    EXPECT_EQ(controller->firstLaunchText()->text(), QStringLiteral("First launch not set\n\nBase format: ") + device);

    auto home = QBTAddSampleScreen(*graph, QStringLiteral("Home"), 0);
    // Connecting the root's input to Home's output makes Home the first launch.
    root->primeInput()->connectToOutput(home->primeOutput());
    // setNode is called again so the controller reads the changed node.
    controller->setNode(rootPtr);
    EXPECT_EQ(controller->firstLaunchText()->text(), QStringLiteral("First launch:\nHome\n\nBase format: ") + device);

    root->setAppDisplayName(QString());
    graph->setAppType(0x6000);
    controller->setNode(rootPtr);
    EXPECT_EQ(controller->appName()->text(), QStringLiteral("(Name not set)"));
    EXPECT_EQ(controller->firstLaunchText()->text(), QStringLiteral("Alexa Skill project.\n\nInvocation:\n(not set)"));
    // The icon is compared with the controller's own voice-skill image.
    EXPECT_EQ(controller->iconImage()->image(), QBTAppPatchRootNodeViewController::voiceSkillImage());

}

namespace {

// A service block whose plug-in describes it (the map knows service blocks by their class name).
class DescribedService : public NamedClassNode, public QBTProjectNodeDescribing {
public:
    // The class name given to NamedClassNode is what the map goes by to treat this node as a
    // service block.
    DescribedService(const QString& className, const QString& description)
        : NamedClassNode(className), m_description(description)
    {
    }
    // Returns the text given at construction; the block is expected to show it.
    QString displayDescription() const override { return m_description; }

private:
    QString m_description;
};


} // namespace

// The info text shows the description when there is one, and is empty when the description is
// empty or the block is a plain QBTScriptedServiceNode. On the map, the text is shown and visible.
TEST(ServiceBlock, ShowsWhatThePluginSaysOfIt)
{
    const struct {
        const char* what;
        std::function<TBNNodePtr()> make;
        const char* text;
    } cases[] = {
        {"web service", [] { return std::make_shared<DescribedService>(QStringLiteral("QBTScriptedWebServiceNode"), QStringLiteral("Reads the tides of the week.")); },
         "Reads the tides of the week."},
        {"service", [] { return std::make_shared<DescribedService>(QStringLiteral("QBTScriptedServiceNode"), QString()); }, ""},
        {"service block without its plug-in", [] { return std::make_shared<QBTScriptedServiceNode>(QStringLiteral("Push")); }, ""},
    };
    for (const auto& c : cases) {
        // Each case makes its node afresh through its factory.
        const TBNNodePtr node = c.make();
        const auto made = QBTProjectNodeViewController::createViewControllerForNode(node);
        auto* controller = dynamic_cast<QBTScriptedNodeViewController*>(made.get());
        ASSERT_TRUE(controller && controller->info()) << c.what;
        controller->setNode(node);
        // Text that is empty in the table compares equal to an empty QString.
        EXPECT_EQ(controller->info()->text(), QString::fromUtf8(c.text)) << c.what;
    }

    // On the map, the block shows the text.
    std::shared_ptr<DescribedService> service;
    // The service is added through `more`, so it has a block as soon as the map shows the project.
    DataBlocksMap shown([&](QBTAppPatch& graph) {
        service = std::make_shared<DescribedService>(QStringLiteral("QBTScriptedServiceNode"), QStringLiteral("Sends reminders."));
        graph.addNode(service);
        service->setCenterPoint(QPointF(400, -380));
    });
    auto* controller = shown.controllerOf<QBTScriptedNodeViewController>(*service);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->info()->text(), QStringLiteral("Sends reminders."));
    // Checks that the label is visible within the map's view, not only that its text is set.
    EXPECT_TRUE(controller->info()->isVisibleTo(shown.map->view()));
}

// The browse button's open panel is answered by a batch prompter, first with cancel and then with
// a real folder. Cancel changes nothing; the folder is one undo step, and undoing it is announced
// the same way the change was.
TEST(AssetFolderBlock, AChosenFolderIsOneUndoStepAndCancelChangesNothing)
{
    // A real temporary folder gives the prompter a path that exists.
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    std::shared_ptr<QBTAssetFolderNode> folder;
    DataBlocksMap shown([&](QBTAppPatch& graph) {
        folder = std::make_shared<QBTAssetFolderNode>(QStringLiteral("Assets"));
        graph.addNode(folder);
        folder->setCenterPoint(QPointF(400, -380));
    });
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // For the rest of the test, the scope routes prompts to the batch prompter.
    ZWPrompter::Scope scope(prompter);
    auto* controller = shown.controllerOf<QBTAssetFolderNodeViewController>(*folder);
    ASSERT_TRUE(controller && controller->browseButton() && controller->folderPathField());
    EXPECT_EQ(controller->folderPathField()->text(), QString());
    EXPECT_EQ(controller->nodeCornerRounding(), 0);
    // Looks the button up again on every call, since the block may have been rebuilt in between.
    const auto clickBrowse = [&] {
        auto* shownController = shown.controllerOf<QBTAssetFolderNodeViewController>(*folder);
        QAbstractButton* button = shownController->browseButton();
        EditorInput::click(shown.viewport(), shown.pointOf(*folder, button, QPointF(button->width() / 2.0, button->height() / 2.0)));
        EditorSettle();
    };

    // Cancel: nothing changes, nothing is posted.
    {
        PostOrder posts;
        // The cancel answer is queued before the click that opens the panel.
        prompter->answerCancel();
        clickBrowse();
        // Exactly one panel was asked for.
        ASSERT_EQ(prompter->records().size(), 1);
        const ZWOpenPanelOptions& asked = prompter->records().first().openPanel;
        // The panel is asked to offer folders only, not files.
        EXPECT_FALSE(asked.canChooseFiles);
        EXPECT_TRUE(asked.canChooseDirectories);
        EXPECT_TRUE(folder->folderPath().isEmpty());
        // No posts, no undo step and no edit follow from the cancel.
        EXPECT_TRUE(posts.names.isEmpty());
        EXPECT_FALSE(shown.document->undoManager()->canUndo());
        EXPECT_FALSE(shown.document->isDocumentEdited());
    }

    // A folder: the block shows it, the graph hears of the folder, then the screen in editing is laid out.
    PostOrder posts;
    // Counts only the patch posts sent by Home's tiled patch.
    PostCount layouts(kQBTDocumentPatchWasModifiedNotification, shown.home->tiledPatch().get());
    // This queued answer picks the temporary folder.
    prompter->answerPath(chosen.path());
    clickBrowse();
    EXPECT_EQ(folder->folderPath(), chosen.path());
    controller = shown.controllerOf<QBTAssetFolderNodeViewController>(*folder);
    EXPECT_EQ(controller->folderPathField()->text(), chosen.path());
    ASSERT_GE(posts.names.size(), 2);
    EXPECT_EQ(posts.names.mid(0, 2), (QStringList{kQBTDocumentAppPatchWasModifiedNotification, kQBTDocumentPatchWasModifiedNotification}));
    // The graph's post names the folder block.
    EXPECT_EQ(ZWObjectFromVariant<TBNNode>(posts.infos[0].value(QStringLiteral("modifiedNode"))), folder);
    // Exactly one patch post from Home comes with the change.
    EXPECT_EQ(layouts.count, 1);
    EXPECT_EQ(shown.document->undoManager()->undoActionName(), QStringLiteral("Set Asset Folder"));
    EXPECT_TRUE(shown.document->isDocumentEdited());

    // Undo: no folder again, told the same way.
    posts.names.clear();
    ASSERT_TRUE(shown.document->undoManager()->undo());
    EditorSettle();
    EXPECT_TRUE(folder->folderPath().isEmpty());
    controller = shown.controllerOf<QBTAssetFolderNodeViewController>(*folder);
    EXPECT_EQ(controller->folderPathField()->text(), QString());
    EXPECT_EQ(posts.names.mid(0, 2), (QStringList{kQBTDocumentAppPatchWasModifiedNotification, kQBTDocumentPatchWasModifiedNotification}));
    // Undo brings a second patch post from Home.
    EXPECT_EQ(layouts.count, 2);
    EXPECT_FALSE(shown.document->isDocumentEdited());
    ZWPrompter::forgetPathsPickedInOpenPanels();
}

// Checks the compact content and frame sizes, then checks that the switch and user blocks have
// those frames, have no name field, and keep their frame after a refresh. The switch's name field
// follows a rename made elsewhere.
TEST(SwitchAndUserBlocks, AreTheirContentAndAMarginWithoutANameField)
{
    // The content: the view's width, its height rounded and made even.
    const struct {
        QSizeF view;
        QSizeF content;
    } sizes[] = {{{110, 36}, {110, 36}}, {{110, 37.4}, {110, 36}}, {{110, 37.6}, {110, 38}}, {{80, 41}, {80, 40}}};
    for (const auto& c : sizes) {
        EXPECT_EQ(QBTUserNodeView::compactContentSizeForViewSize(c.view), c.content) << c.view.height();
        // The frame is the content plus a 20 × 14 margin.
        EXPECT_EQ(QBTUserNodeView::compactFrameSizeForContentSize(c.content), c.content + QSizeF(20, 14));
    }

    std::shared_ptr<QBTSwitchNode> gate;
    std::shared_ptr<QBTUserNode> user;
    // Both blocks are added through `more`, at their own places on the map.
    DataBlocksMap shown([&](QBTAppPatch& graph) {
        gate = std::make_shared<QBTSwitchNode>(QStringLiteral("Returning"));
        graph.addNode(gate);
        gate->setCenterPoint(QPointF(400, -150));
        user = std::make_shared<QBTUserNode>(QStringLiteral("User"));
        graph.addNode(user);
        user->setCenterPoint(QPointF(650, -380));
    });
    // The switch's view is 110 × 36 points, the user's 130 × 40.
    const struct {
        TBNNode* node;
        QString viewClass;
        QSizeF frame;
    } blocks[] = {{gate.get(), QStringLiteral("QBTSwitchNodeView"), {130, 50}},
                  {user.get(), QStringLiteral("QBTUserNodeView"), {150, 54}}};
    for (const auto& c : blocks) {
        QBTProjectGraphNodeView* block = shown.blockOf(*c.node);
        ASSERT_TRUE(block) << c.viewClass.toStdString();
        EXPECT_EQ(block->viewClassName(), c.viewClass);
        // Neither block has a name field, and the field's frame is null.
        EXPECT_FALSE(block->hasNodeNameField());
        EXPECT_TRUE(block->nodeNameFieldFrame().isNull());
        EXPECT_EQ(block->frameSize(), c.frame) << c.viewClass.toStdString();
        // Whatever its ports (the switch has an input and an output, the user none), and after a refresh.
        block->setNode(block->node());
        // The frame size is unchanged after the refresh.
        EXPECT_EQ(block->frameSize(), c.frame) << c.viewClass.toStdString();
    }
    auto* controller = shown.controllerOf<QBTSwitchNodeViewController>(*gate);
    ASSERT_TRUE(controller && controller->nameField());
    EXPECT_EQ(controller->nameField()->text(), QStringLiteral("Returning"));
    // Renamed elsewhere (the switch's inspector), the block follows.
    QBTProjectGraphNodeView::renameNode(gate, QStringLiteral("Members"), nullptr);
    // The settle gives the rename time to reach the block's name field.
    EditorSettle();
    EXPECT_EQ(shown.controllerOf<QBTSwitchNodeViewController>(*gate)->nameField()->text(), QStringLiteral("Members"));
}

// An unreachable switch is drawn faint. When selected it is opaque over black and on the map, and
// once it is reached from the app block it is drawn at alpha 0.78.
TEST(SwitchBlock, AnUnreachableSwitchIsFaintUntilSelected)
{
    // The oval is 106 × 30 at (12.5, 13.5), leaving 11.5 to the right and 6.5 below inside the 130
    // × 50 frame.
    EXPECT_EQ(QBTSwitchNodeView::ovalFrameFor(QSizeF(130, 50)), QRectF(12.5, 13.5, 106, 30));
    std::shared_ptr<QBTSwitchNode> gate;
    DataBlocksMap shown([&](QBTAppPatch& graph) {
        gate = std::make_shared<QBTSwitchNode>(QStringLiteral("Returning"));
        graph.addNode(gate);
        gate->setCenterPoint(QPointF(400, -150));
    });
    // Cast to QBTSwitchNodeView to reach its reach factor.
    auto* block = dynamic_cast<QBTSwitchNodeView*>(shown.blockOf(*gate));
    ASSERT_TRUE(block);
    // Inside the oval, left of the name.
    const QPointF inside(22, block->frameSize().height() / 2);
    // Over black: colour × alpha. Unreachable: alpha 0.78 × 0.45 = 0.351 of (0.78, 0.79, 0.81).
    EXPECT_EQ(block->reachFactor(), 0.45);
    QColor shownColour = blockPixelOverBlack(*block, inside);
    // At alpha 0.351, the values are 0.78 × 255 × 0.351 ≈ 70, 0.79 × 255 × 0.351 ≈ 71 and 0.81 ×
    // 255 × 0.351 ≈ 72.
    EXPECT_TRUE(blockColourNear(shownColour, 70, 71, 72)) << describeBlockColour(shownColour);

    // Selected with a click on the map: opaque, on the map's background too.
    const QPointF at = shown.map->compView()->viewportPointFromScene(block->mapToScene(inside));
    EditorInput::click(shown.viewport(), at);
    EditorSettle();
    ASSERT_TRUE(block->isSelected());
    shownColour = blockPixelOverBlack(*block, inside);
    EXPECT_TRUE(blockColourNear(shownColour, 217, 227, 235)) << describeBlockColour(shownColour);
    // The grab is read at the click point scaled by the pixel ratio, to check the colour as it
    // appears on the map.
    const QColor onMap = QColor::fromRgba(EditorGrabPixel(EditorGrab(shown.viewport()), (at * EditorExpectedPixelRatio()).toPoint()));
    EXPECT_TRUE(blockColourNear(onMap, 217, 227, 235)) << describeBlockColour(onMap);

    // Reached from the app block and not selected: alpha 0.78.
    block->setSelected(false);
    // Connecting the root's input to the switch's output makes the switch reachable. The factor is
    // checked right away, with no settle.
    shown.graph->rootNode()->primeInput()->connectToOutput(gate->primeOutput());
    EXPECT_EQ(block->reachFactor(), 1.0);
    shownColour = blockPixelOverBlack(*block, inside);
    // 0.78 × (0.78, 0.79, 0.81) × 255 gives about 155, 157 and 161.
    EXPECT_TRUE(blockColourNear(shownColour, 155, 157, 161)) << describeBlockColour(shownColour);
}

TEST(AppBlock, AChangedIconShowsInTheBlock)
{
    // The icon is a picture layer of its own patch.
    QBTProjectRegisterTypes();
    // Makes a 1024 × 1024 picture filled with a single colour, so the centre pixel of the icon
    // area shows that colour.
    const auto solid = [](const QColor& colour) {
        QImage image(1024, 1024, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const QString red = pictures.filePath(QStringLiteral("red.png"));
    // The red picture is saved as a file because the icon patch is recreated from a path.
    ASSERT_TRUE(solid(QColor(220, 30, 30)).save(red));
    DataBlocksMap shown([&](QBTAppPatch& graph) {
        // Runs before the map shows the project, so the block starts with the red icon.
        graph.rootNode()->recreateIconPatchWithImagePath(red);
        graph.rootNode()->setCenterPoint(QPointF(420, -380));
    });
    QBTAppPatchRootNode* root = shown.graph->rootNode();
    auto* controller = shown.controllerOf<QBTAppPatchRootNodeViewController>(*root);
    ASSERT_TRUE(controller && controller->iconImage());
    // Looks the controller up afresh and reads the middle pixel of the icon area grabbed from the
    // viewport.
    const auto iconCentre = [&] {
        auto* shownController = shown.controllerOf<QBTAppPatchRootNodeViewController>(*root);
        const QImage pixels = shown.pixelsOver(*root, shownController->iconImage());
        return pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
    };
    QColor centre = iconCentre();
    // A tolerance of 6 per channel allows for scaling and blending.
    EXPECT_TRUE(blockColourNear(centre, 220, 30, 30, 6)) << describeBlockColour(centre);

    // The icon's picture changes inside its patch; the patch tells who follows it.
    auto* layer = dynamic_cast<VivuBitmapLayer*>(root->iconPatch()->layers().first().get());
    // The first layer of the icon patch must be a bitmap layer.
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->loadImage(solid(QColor(30, 60, 210))));
    // The test posts the patch-modified notification itself, with the icon patch as its sender,
    // before it checks the block.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, root->iconPatch().get());
    EditorSettle();
    centre = iconCentre();
    // After the post and a settle, the block shows the blue picture.
    EXPECT_TRUE(blockColourNear(centre, 30, 60, 210, 6)) << describeBlockColour(centre);
}
