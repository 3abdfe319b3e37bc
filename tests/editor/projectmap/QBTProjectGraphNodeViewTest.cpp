// The blocks of the project map: their sizes, ports, caption line and name field by the rules (numbers
// written out by hand), and a user at the map renaming a block and flipping a screen's nav bar, with undo.

#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "EditorTestSupport.h"
#include "ProjectMapBlockTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMapGeometry.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectNode.h"
#include "QBTProjectNodeViewController.h"
#include "QBTProjectNodeVisibility.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTSequenceFragment.h"
#include "TBNInput.h"
#include "TBNOutput.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QGraphicsProxyWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A node kind without a content controller, with a chosen caption and port counts.
class PlainNode : public QBTProjectNode {
public:
    // Builds `inputs` inputs named "in 0", "in 1" and so on, and `outputs` outputs named "out 0"
    // and so on, then installs both lists on the node. Counts of zero leave the block with no
    // ports, as the empty block in BlockSizes needs.
    PlainNode(const QString& caption, int inputs, int outputs) : QBTProjectNode(QStringLiteral("plain")), m_caption(caption)
    {
        QList<TBNInputPtr> ins;
        for (int i = 0; i < inputs; ++i)
            ins.append(TBNInput::create(QStringLiteral("in %1").arg(i)));
        QList<TBNOutputPtr> outs;
        for (int i = 0; i < outputs; ++i)
            outs.append(TBNOutput::create(QStringLiteral("out %1").arg(i)));
        _setInputs(ins);
        _setOutputs(outs);
    }
    // The caption is whatever string the constructor got, so a test controls how wide the caption
    // is. An empty QString gives the block with no caption.
    QString displayName() const override { return m_caption; }

private:
    QString m_caption;
};

// A node that keeps itself off the map.
class HiddenNode : public QBTProjectNode, public QBTProjectNodeVisibility {
public:
    // Always true, whatever the node holds, so a block built for this node can be checked for
    // isVisible being false.
    bool hiddenFromUser() const override { return true; }
};

// The block is built on its own and stays outside any map or window. The tests can then read its
// geometry straight from the view, and the unique_ptr deletes it at the end of the scope.
std::unique_ptr<QBTProjectGraphNodeView> blockOf(const TBNNodePtr& node)
{
    return std::make_unique<QBTProjectGraphNodeView>(node);
}

// Counts the posts of a notification from one object.
struct PostCount {
    // The observer's callback captures `this`, so a PostCount must stay at the address where it
    // was built and is never copied or moved.
    PostCount(const QString& name, const void* object)
        : token(ZWNotificationCenter::defaultCenter().observe(name, ZWObjectRef(object), [this](const ZWNotification& n) {
              // `count` goes up on every post, while `last` keeps only the user info of the most
              // recent one.
              ++count;
              last = n.userInfo();
          }))
    {
    }
    int count = 0;
    QVariantMap last;
    ZWNotificationToken token;
};

} // namespace

// Each row gives blockSizeFor an optional caption width, an optional minimum width and a content
// size. A 30-point caption still gives the empty 170 × 32 block, so a short caption does not widen
// it, while a 100-point caption widens it to 216. The minimum width 180.4 comes back as 180. In
// both content rows the height is the content height plus 32 (40 → 72, 60 → 92), and 900-wide
// content is held to 800.
TEST(MapBlockRules, BlockSizes)
{
    using V = QBTProjectGraphNodeView;
    struct Case {
        const char* what;
        std::optional<double> caption, minWidth;
        QSizeF content, expected;
    } cases[] = {
        {"nothing", {}, {}, QSizeF(0, 0), QSizeF(170, 32)},
        {"100-point caption", 100.0, {}, QSizeF(0, 0), QSizeF(216, 32)},
        {"30-point caption", 30.0, {}, QSizeF(0, 0), QSizeF(170, 32)},
        {"minimum width", {}, 180.4, QSizeF(0, 0), QSizeF(180, 32)},
        {"900-point content", {}, 100.0, QSizeF(900, 40), QSizeF(800, 72)},
        {"content wider than the caption", 100.0, 100.0, QSizeF(300, 60), QSizeF(300, 92)},
    };
    // The `what` text goes into the failure message, so a failure names its row.
    for (const Case& c : cases)
        EXPECT_EQ(V::blockSizeFor(c.caption, c.minWidth, c.content), c.expected) << c.what;
    // A 150-wide view gives content 176 wide in both lines. The two heights 61.4 and 62.6 fix how
    // a fractional view height turns into a whole content height: 60 and 62.
    EXPECT_EQ(V::contentSizeForViewSize(QSizeF(150, 61.4)), QSizeF(176, 60));
    EXPECT_EQ(V::contentSizeForViewSize(QSizeF(150, 62.6)), QSizeF(176, 62));

    // A real block without caption and content.
    const auto empty = blockOf(std::make_shared<PlainNode>(QString(), 0, 0));
    // The built view gets the same 170 × 32 as the "nothing" row, so the real block sizes itself
    // by the same rule. A plain node also gets no content controller and no rounding.
    EXPECT_EQ(empty->frameSize(), QSizeF(170, 32));
    EXPECT_FALSE(empty->embeddedViewController());
    EXPECT_EQ(empty->rounding(), 0);
}

TEST(MapBlockRules, CaptionLinePortsAndNameField)
{
    using V = QBTProjectGraphNodeView;
    // Ports: one at the midpoint, three from the midpoint − 30, 22 apart.
    const auto one = blockOf(std::make_shared<PlainNode>(QStringLiteral("x"), 1, 1));
    // `mid` is half the block width. A single port has its left edge at `mid`, with the input 2
    // above the top and the output at height − 5, both 16 × 16.
    const double mid = one->frameSize().width() / 2;
    EXPECT_EQ(one->rectForInputAtIndex(0), QRectF(mid, -2, 16, 16));
    EXPECT_EQ(one->rectForOutputAtIndex(0), QRectF(mid, one->frameSize().height() - 5, 16, 16));
    // Three inputs start at mid − 30 and step by 22. For a block 170 wide, mid is 85, which gives
    // x = 55, 77 and 99.
    const auto three = blockOf(std::make_shared<PlainNode>(QStringLiteral("x"), 3, 0));
    EXPECT_EQ(three->rectForInputAtIndex(0).x(), mid - 30);
    EXPECT_EQ(three->rectForInputAtIndex(1).x(), mid - 8);
    EXPECT_EQ(three->rectForInputAtIndex(2).x(), mid + 14);
    EXPECT_EQ(three->inputViews().size(), 3);

    // The caption line: (9, H − 24), on screens H − 23.
    const double h = one->frameSize().height();
    EXPECT_EQ(one->captionLine().topLeft(), QPointF(9, h - 24));
    EXPECT_EQ(one->captionLine().height(), 6);
    const auto screen = blockOf(std::make_shared<QBTSequenceFragment>(QStringLiteral("S")));
    EXPECT_EQ(screen->captionLine().topLeft(), QPointF(9, screen->frameSize().height() - 23));

    // The name field: 84 wide at maxX − 93, 12 wider for a long kind name or a long name.
    const QSizeF block(200, 60);
    EXPECT_EQ(V::nameFieldFrameFor(block, QStringLiteral("Data Slot"), QStringLiteral("short")), QRectF(107, 32, 84, 16));
    EXPECT_EQ(V::nameFieldFrameFor(block, QStringLiteral("Asset Folder"), QStringLiteral("short")), QRectF(95, 32, 96, 16));
    EXPECT_EQ(V::nameFieldFrameFor(block, QStringLiteral("Data Slot"), QStringLiteral("sixteen chars ab")),
              QRectF(95, 32, 96, 16));

    // No name field on the root node, localization sheets and notes.
    EXPECT_FALSE(blockOf(std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root")))->hasNodeNameField());
    // The note kind is matched only by the class name string given to NamedClassNode.
    EXPECT_FALSE(blockOf(std::make_shared<QBTLocalizationSheetNode>())->hasNodeNameField());
    EXPECT_FALSE(blockOf(std::make_shared<NamedClassNode>(QStringLiteral("QBTProjectMapNote")))->hasNodeNameField());
    // A data slot block has a name field, shows its kind "Data Slot" as its label, and has no
    // rounding.
    const auto slot = blockOf(std::make_shared<QBTDataSlotNode>(QStringLiteral("slot")));
    EXPECT_TRUE(slot->hasNodeNameField());
    EXPECT_EQ(slot->label(), QStringLiteral("Data Slot"));
    EXPECT_EQ(slot->rounding(), 0);

    // The embedded view sits at (8, 10), 18 narrower than the block; refreshes do not widen the block.
    EXPECT_EQ(screen->embeddedViewFrame().topLeft(), QPointF(8, 10));
    // The view is 8 in from the left and 18 narrower, which leaves 10 on the right.
    EXPECT_EQ(screen->embeddedViewFrame().width(), screen->frameSize().width() - 18);
    // setNode is called twice with the node the block already shows. A layout that added to the
    // current size, instead of working it out again, would show up as a wider frame.
    const auto refreshed = blockOf(std::make_shared<QBTSequenceFragment>(QStringLiteral("S")));
    const QSizeF before = refreshed->frameSize();
    refreshed->setNode(refreshed->node());
    refreshed->setNode(refreshed->node());
    EXPECT_EQ(refreshed->frameSize(), before);

    // A node that reports itself hidden gives a block that is not visible.
    EXPECT_FALSE(blockOf(std::make_shared<HiddenNode>())->isVisible());
}

// --- a user at the map

namespace {

// Builds a fresh sample document. It lines up the nodes that are already there along y = −700, 200
// apart from x = 100, well away from the blocks under test. It then adds data slot "slot" at (150,
// −100), a second slot already named "my slot" at (150, −400), and screen "Pages" with its default
// clip containers at (450, −150).
struct MapWithBlocks {
    MapWithBlocks()
        : document(QBTMakeEmptySampleDocument(QStringLiteral("Blocks"), QStringLiteral("com.example.blocks"))),
          graph(document->appPatch())
    {
        // Every existing node gets its own x: 100, 300, 500 and so on.
        double x = 100;
        for (const TBNNodePtr& node : graph->allNodes()) {
            node->setCenterPoint(QPointF(x, -700));
            x += 200;
        }
        slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot"));
        graph->addNode(slot);
        slot->setCenterPoint(QPointF(150, -100));
        // This slot holds the name "my slot", so renaming "slot" to that name in the rename test
        // has to pick a different one.
        taken = std::make_shared<QBTDataSlotNode>(QStringLiteral("my slot"));
        graph->addNode(taken);
        taken->setCenterPoint(QPointF(150, -400));
        pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
        pages->makeDefaultClipContainers();
        graph->addNode(pages);
        pages->setCenterPoint(QPointF(450, -150));
        // The setup edits are settled and then cleared from both the undo stack and the change
        // count. Later checks of isDocumentEdited and undoActionName then see only the test's own
        // actions.
        EditorSettle();
        document->undoManager()->removeAllActions();
        document->updateChangeCount(ZWDocumentChangeType::Cleared);

        // The map gets its window (800 × 600) before its document, and a second settle lets the
        // blocks lay out before any input is sent.
        map = std::make_unique<QBTProjectGraphViewController>();
        window = std::make_unique<EditorTestWindow>(map->view(), QSize(800, 600));
        map->setDocument(document.get());
        EditorSettle();
    }
    ~MapWithBlocks()
    {
        map->setDocument(nullptr);
        // Members are destroyed in reverse order, so `window` goes before `map`. Taking the map's
        // view out of the window first keeps the window from deleting, as its child, a widget the
        // map still uses.
        map->view()->setParent(nullptr);
    }
    QWidget* viewport() const { return map->compView()->viewport(); }
    // The cast gives null when the node has no block or its view is of another class; callers
    // ASSERT on the result. The tests look the block up again after each edit instead of keeping
    // the old pointer.
    QBTProjectGraphNodeView* blockOf(const TBNNode& node) const
    {
        return dynamic_cast<QBTProjectGraphNodeView*>(map->compViewController()->findNodeViewWithNode(&node));
    }
    // The viewport point of a point inside a block (block-local, y down).
    QPointF pointIn(const QBTProjectGraphNodeView& block, const QPointF& local) const
    {
        // Converts in two steps: block-local to scene through the block's mapToScene, then scene
        // to the viewport through the composition view.
        return map->compView()->viewportPointFromScene(block.mapToScene(local));
    }

    // Declared first, so it is built before every other member and destroyed after all of them.
    CountingRendererScope renderer;
    std::shared_ptr<QBTDocument> document;
    QBTAppPatch* graph;
    std::shared_ptr<QBTDataSlotNode> slot, taken;
    std::shared_ptr<QBTSequenceFragment> pages;
    std::unique_ptr<QBTProjectGraphViewController> map;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

TEST(MapBlockUser, RenamingADataSlotCleansAndUniquesTheNameAsOneUndoStep)
{
    MapWithBlocks map;
    // Counts modification posts sent with the graph as their object; the rename must send exactly
    // one.
    PostCount changes(kQBTDocumentAppPatchWasModifiedNotification, map.graph);
    QBTProjectGraphNodeView* block = map.blockOf(*map.slot);
    ASSERT_TRUE(block);
    // nodeNameFieldFrame is y-up. Flipping it against the block height gives the block-local,
    // y-down rect that pointIn expects.
    const QRectF field = QBTMapRectFromYUp(block->nodeNameFieldFrame(), block->frameSize().height());
    // A double click at the field's centre opens the name editor on the current name.
    EditorInput::clicks(map.viewport(), map.pointIn(*block, field.center()), 2);
    ASSERT_TRUE(block->nodeNameEditor());
    EXPECT_EQ(block->nodeNameEditor()->text(), QStringLiteral("slot"));
    // Opening the editor opened nothing else.
    EXPECT_EQ(map.document->fragmentInEditing(), nullptr);

    // The typed "my slot!" replaces the old name. The '!' is cleaned away, and "my slot" is
    // already used by `taken`, so the name that ends up stored is "my slot 2".
    QTest::keyClicks(map.map->compView(), QStringLiteral("my slot!"));
    EditorInput::keyClick(map.map->compView(), Qt::Key_Return);
    EditorSettle();
    EXPECT_EQ(map.slot->name(), QStringLiteral("my slot 2"));
    // Exactly one post, and its "modifiedNodes" lists only the renamed slot.
    ASSERT_EQ(changes.count, 1);
    const QVariantList modified = changes.last.value(QStringLiteral("modifiedNodes")).toList();
    ASSERT_EQ(modified.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<TBNNode>(modified.first()), map.slot);
    // The block is looked up again after the refresh. The editor has closed and the field shows
    // the new name.
    block = map.blockOf(*map.slot);
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->nodeNameEditor());
    EXPECT_EQ(block->nodeNameFieldText(), QStringLiteral("my slot 2"));
    EXPECT_TRUE(map.document->isDocumentEdited());
    EXPECT_EQ(map.document->undoManager()->undoActionName(), QStringLiteral("Rename Block"));

    // Undo puts back "slot", sends a second post, and returns the change count to where the setup
    // cleared it, so the document reads as unedited again.
    ASSERT_TRUE(map.document->undoManager()->undo());
    EXPECT_EQ(map.slot->name(), QStringLiteral("slot"));
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(map.document->isDocumentEdited());

    // A blank name changes nothing and posts nothing.
    block = map.blockOf(*map.slot);
    // The editor is opened directly here rather than by a click. Text of spaces only, confirmed
    // with Return, keeps the old name and sends no post (the count stays 2), but the editor still
    // closes.
    block->beginEditingNodeName();
    ASSERT_TRUE(block->nodeNameEditor());
    block->nodeNameEditor()->setText(QStringLiteral("   "));
    EditorInput::keyClick(map.map->compView(), Qt::Key_Return);
    EXPECT_EQ(map.slot->name(), QStringLiteral("slot"));
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(block->nodeNameEditor());
}

TEST(MapBlockUser, TheNavBarBoxFlipsTheScreensNavBarAndUndoRestoresIt)
{
    MapWithBlocks map;
    // A second observer watches the screen's tiled patch. The click must post once to the graph's
    // observer and once to this layout observer.
    PostCount graphChanges(kQBTDocumentAppPatchWasModifiedNotification, map.graph);
    PostCount layoutChanges(kQBTDocumentPatchWasModifiedNotification, map.pages->tiledPatch().get());
    QBTProjectGraphNodeView* block = map.blockOf(*map.pages);
    ASSERT_TRUE(block && block->embeddedViewController());
    QAbstractButton* box = block->embeddedViewController()->hasNavBarCheckbox();
    ASSERT_TRUE(box && box->isVisible());
    EXPECT_FALSE(map.pages->hasNavBar());
    // Where the box shows: its place in the embedded view, the view's place in the block.
    const QRectF embedded = QBTMapRectFromYUp(block->embeddedViewFrame(), block->frameSize().height());
    // Takes the point 7 in from the box's left edge at its vertical centre, in embedded-view
    // coordinates. Adding the embedded view's top left gives the same point in block coordinates
    // for pointIn.
    const QPointF inBlock = embedded.topLeft() + QPointF(box->geometry().left() + 7, box->geometry().center().y());
    const QPointF at = map.pointIn(*block, inBlock);
    // Grabbed before the click, for comparison with the box's pixels once it is checked.
    const QImage before = EditorGrab(map.viewport());

    EditorInput::click(map.viewport(), at);
    EditorSettle();
    EXPECT_TRUE(map.pages->hasNavBar());
    EXPECT_EQ(graphChanges.count, 1);
    EXPECT_EQ(layoutChanges.count, 1);
    block = map.blockOf(*map.pages);
    box = block->embeddedViewController()->hasNavBarCheckbox();
    EXPECT_TRUE(box->isChecked());
    const QImage checked = EditorGrab(map.viewport());
    const double ratio = EditorExpectedPixelRatio();
    // A 12 × 12 square of logical points centred on the click, then scaled by the device pixel
    // ratio so it indexes the grab. At ratio 2, a click at (100, 50) gives the 24 × 24 pixels from
    // (188, 88).
    const QRect boxPixels = QRectF(at.x() - 6, at.y() - 6, 12, 12).toRect();
    const QRect scaled(boxPixels.topLeft() * ratio, boxPixels.size() * ratio);
    EXPECT_NE(before.copy(scaled), checked.copy(scaled)) << "the box shows its new state";
    EXPECT_EQ(map.document->undoManager()->undoActionName(), QStringLiteral("Toggle Nav Bar"));
    EXPECT_TRUE(map.document->isDocumentEdited());

    // Undo turns the nav bar off, sends a second post to each observer, unchecks the box and
    // brings back the box's pixels exactly as they were before the click.
    ASSERT_TRUE(map.document->undoManager()->undo());
    EditorSettle();
    EXPECT_FALSE(map.pages->hasNavBar());
    EXPECT_EQ(graphChanges.count, 2);
    EXPECT_EQ(layoutChanges.count, 2);
    block = map.blockOf(*map.pages);
    EXPECT_FALSE(block->embeddedViewController()->hasNavBarCheckbox()->isChecked());
    EXPECT_EQ(EditorGrab(map.viewport()).copy(scaled), before.copy(scaled));
}
