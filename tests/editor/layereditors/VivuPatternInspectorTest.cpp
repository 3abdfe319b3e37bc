/*
 * Exercises the pattern panel on a pattern-filled square, with a two-entry favourites list put in
 * place of the panel's static favourites source. Each test acts through the panel's controls,
 * checks the pattern and the name of the undo step it made, then undoes and checks that every
 * value the step touched comes back. The favourites list is shared state: it is installed in
 * SetUp, must be cleared in TearDown, and any panel alive at the same time reads it, which the
 * notification and save tests use to check that several panels stay in step.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "GlyvexTree.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "ShapesTestSupport.h"
#include "QBTEditorTypes.h"
#include "VivuPatch.h"
#include "ZWTorvixRegisterTypes.h"
#include "VivuPatternFavorites.h"
#include "VivuPatternInspector.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTorvixPattern.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWTorvixFilterPlugin.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Favourites held in a plain list.
// Favourites held in a plain list; an added one joins the list (saving is counted).
class ListedFavorites : public VivuPatternFavorites {
public:
    // Hands out the list as it stands, so a favourite appended later shows up in the next menu
    // rebuild.
    QList<std::shared_ptr<ZWTorvixFilterPlugin>> torvixPatternPlugins() const override { return favorites; }
    bool addTorvixPatternPlugin(const std::shared_ptr<ZWTorvixFilterPlugin>& favorite, bool save) override
    {
        favorites.append(favorite);
        // Only adds asked to be saved are counted; the save test expects exactly one.
        saves += save ? 1 : 0;
        return true;
    }
    QList<std::shared_ptr<ZWTorvixFilterPlugin>> favorites;
    int saves = 0;
};

// A favourite whose tree (the "Paper 3" template) records a tile size of `size`.
std::shared_ptr<ZWTorvixFilterPlugin> favoriteNamed(const QString& name, const QString& size)
{
    // The tree comes from the template resource; if it cannot be read the favourite holds no tree
    // and SetUp's check on the first favourite fails.
    std::shared_ptr<GlyvexTree> tree = GlyvexTree::treeFromTemplateResource(QStringLiteral("Paper 3 pattern"));
    if (tree)
        tree->setMetadataValue(size, QStringLiteral("patternSize"));
    return std::make_shared<ZWTorvixFilterPlugin>(name, tree);
}

// A 40-point square at (10, 20) with a pattern fill on a shape layer of the small project's first screen;
// the panel on its own window with two favourites, "Dots" and "Waves".
class VivuPatternInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        // Both registrations run before the favourites are built, because the favourites hold
        // trees read from the template resource.
        QBTEditorRegisterTypes();
        ZWTorvixRegisterTypes();
        favorites.favorites = {favoriteNamed(QStringLiteral("Dots"), QStringLiteral("{120, 80}")),
                               favoriteNamed(QStringLiteral("Waves"), QStringLiteral("{30, 30}"))};
        // Only the first favourite is checked; both come from the same template, so a missing
        // resource shows up here.
        ASSERT_TRUE(favorites.favorites[0]->torvixTree());
        // The favourites source is static, so every panel made during the test, including the
        // extra ones some tests create, reads this list.
        VivuPatternInspector::setPatternFavorites(&favorites);
        project.document->setFragmentInEditing(project.first.get());
        VivuPatch* patch = project.document->tiledPatch();
        ASSERT_TRUE(patch);
        layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
        patch->addLayer(layer);
        shape = makeSquare(10, 20, 40, ZWColor::black());
        pattern = std::make_shared<VivuTorvixPattern>();
        // A 16 × 16 tile at offset (2, 3), values the match test must get back after undo.
        pattern->setPatternSize(QSizeF(16, 16));
        pattern->setPatternOffset(QPointF(2, 3));
        shape->setFillStyle(ZWStyledShape::FillPattern);
        shape->setFillPattern(pattern);
        layer->shapesNode()->setShapes({shape});
        inspector = std::make_unique<VivuPatternInspector>();
        inspector->setDelegate(&host);
        inspector->setVisible(true);
        window = std::make_unique<EditorTestWindow>(inspector->view(), inspector->view()->size());
        inspector->inspectObject(shape.get());
        // The panel needs the node that holds the shape so that its changes reach the shapes node
        // and go through the document's undo manager.
        inspector->setNodeContainingInspectedObject(ZWObjectRef(layer->shapesNode().get()));
        EditorSettle();
    }
    void TearDown() override
    {
        window.reset();
        inspector.reset();
        // The static would otherwise keep pointing at this fixture's favourites after they are
        // destroyed.
        VivuPatternInspector::setPatternFavorites(nullptr);
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    // Each undo is followed by a settle so that the panel's display has caught up before the next
    // check.
    void undoStep()
    {
        undo()->undo();
        EditorSettle();
    }
    QString selectedDesign() const
    {
        // No selected item gives an empty title rather than a crash.
        const ZWMenuItem* item = inspector->designPopUp()->selectedItem();
        return item ? item->title() : QString();
    }

    // Declared first, so the favourites outlive the inspector that reads them through the static
    // pointer.
    ListedFavorites favorites;
    EditorSmallProject project;
    std::shared_ptr<VivuShapeLayer> layer;
    ZWStyledShapePtr shape;
    std::shared_ptr<VivuTorvixPattern> pattern;
    // Members are built in declaration order, so project must stay above host, whose initializer
    // reads project.document.
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<VivuPatternInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

TEST_F(VivuPatternInspectorTest, ExtendSegmentsPairWithTheStoredModes)
{
    EXPECT_EQ(inspector->infoText()->text(), QStringLiteral("Showing fill pattern for selected shape"));
    EXPECT_EQ(inspector->matchSizeButton()->text(), QStringLiteral("Match size to shape"));
    const struct {
        quint64 mode;
        int segment;
    } shown[] = {{1, 0}, {2, 1}, {3, 2}, {0, 3}, {9, 0}};
    for (const auto& s : shown) {
        pattern->setExtendMode(s.mode);
        inspector->updateDisplay();
        EXPECT_EQ(inspector->extendControl()->selectedSegment(), s.segment) << "mode " << s.mode;
    }
    pattern->setExtendMode(1);
    inspector->updateDisplay();
    // Segment 3 stores mode 0, the inverse of the pairing above; the undo then restores the mode 1
    // set just before.
    EditorUser::clickSegment(inspector->extendControl(), 3);
    EditorSettle();
    EXPECT_EQ(pattern->extendMode(), 0u);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Pattern Extend Style"));
    undoStep();
    EXPECT_EQ(pattern->extendMode(), 1u);
}

// A typed width and a typed x offset are one step each; a match of the size to the shape sets size and
// offset, and its undo puts both back.
TEST_F(VivuPatternInspectorTest, SizeOffsetAndMatchAreUndoneWhole)
{
    EditorUser::typeText(inspector->widthField(), QStringLiteral("50"));
    EditorSettle();
    // Only the width changes: 50 by the untouched height 16.
    EXPECT_EQ(pattern->patternSize(), QSizeF(50, 16));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Pattern Size"));
    EditorUser::typeText(inspector->xField(), QStringLiteral("7"));
    EditorSettle();
    EXPECT_EQ(pattern->patternOffset(), QPointF(7, 3));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Pattern Offset"));
    undoStep();
    EXPECT_EQ(pattern->patternOffset(), QPointF(2, 3));
    undoStep();
    EXPECT_EQ(pattern->patternSize(), QSizeF(16, 16));

    // Matching takes the square's frame: its 40 × 40 size and its (10, 20) origin as the offset,
    // both in one undo step.
    inspector->matchSizeButton()->click();
    EditorSettle();
    EXPECT_EQ(pattern->patternSize(), QSizeF(40, 40));
    EXPECT_EQ(pattern->patternOffset(), QPointF(10, 20));
    EXPECT_EQ(inspector->widthField()->doubleValue(), 40);
    undoStep();
    EXPECT_EQ(pattern->patternSize(), QSizeF(16, 16));
    EXPECT_EQ(pattern->patternOffset(), QPointF(2, 3)) << "the offset comes back with the size";
    // Redo repeats the whole match, offset included.
    undo()->redo();
    EditorSettle();
    EXPECT_EQ(pattern->patternOffset(), QPointF(10, 20));
}

// The menu: "Custom..." then the favourites; a pattern named like a favourite shows it; choosing a
// favourite gives its tree, size and name, "Custom..." the plain template and no name, and undo brings
// back tree and name.
TEST_F(VivuPatternInspectorTest, DesignsComeFromTheFavoritesAndUndoBringsBackTreeAndName)
{
    const ZWMenuModel& menu = inspector->designPopUp()->menuModel();
    // One "Custom..." entry plus the two favourites.
    ASSERT_EQ(menu.count(), 3);
    EXPECT_EQ(menu.itemAt(0).title(), QStringLiteral("Custom..."));
    // "Custom..." carries tag 1300, and favourites count up by one from their own base, so the
    // second, "Waves", is 1401.
    EXPECT_EQ(menu.itemAt(0).tag(), 1300);
    EXPECT_EQ(menu.itemAt(1).title(), QStringLiteral("Dots"));
    EXPECT_EQ(menu.itemAt(2).tag(), 1401);

    // A template name equal to a favourite's title is enough to select that favourite in the menu.
    pattern->setTemplateName(QStringLiteral("Waves"));
    inspector->updateDisplay();
    EXPECT_EQ(selectedDesign(), QStringLiteral("Waves"));

    const std::shared_ptr<const GlyvexTree> before = pattern->renderTree();
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->designPopUp(), QStringLiteral("Dots")));
    EditorSettle();
    EXPECT_EQ(pattern->templateName(), QStringLiteral("Dots"));
    // Choosing a favourite also takes the tile size stored in its tree, here 120 × 80 for "Dots".
    EXPECT_EQ(pattern->patternSize(), QSizeF(120, 80)) << "the favourite's tile size";
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Select Pattern Design"));
    undoStep();
    EXPECT_EQ(pattern->renderTree().get(), before.get());
    EXPECT_EQ(pattern->templateName(), QStringLiteral("Waves")) << "the name comes back with the tree";

    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->designPopUp(), QStringLiteral("Custom...")));
    EditorSettle();
    ASSERT_TRUE(pattern->renderTree());
    // "Custom..." installs a fresh tree, not the one from before, and clears the name.
    EXPECT_NE(pattern->renderTree().get(), before.get());
    EXPECT_TRUE(pattern->templateName().isEmpty());
    undoStep();
    EXPECT_EQ(pattern->templateName(), QStringLiteral("Waves"));
}

// A tree from the effect-graph editor clears the name, selects "Custom..." and shows the save button;
// undo brings back tree and name.
TEST_F(VivuPatternInspectorTest, AnEditorTreeClearsTheNameAndShowsTheSaveButton)
{
    pattern->setTemplateName(QStringLiteral("Dots"));
    inspector->updateDisplay();
    EXPECT_FALSE(inspector->saveFavoriteButton()->isVisible());
    const std::shared_ptr<const GlyvexTree> before = pattern->renderTree();
    // A copy of the "Waves" tree, so the check below can tell the installed tree apart by address.
    const std::shared_ptr<GlyvexTree> edited = favorites.favorites[1]->torvixTree()->copy();
    inspector->torvixEditorHasNewTree(edited, layer->shapesNode(), nullptr);
    EditorSettle();
    EXPECT_EQ(pattern->renderTree().get(), edited.get());
    EXPECT_TRUE(pattern->templateName().isEmpty());
    // A tree from the editor matches no favourite, so the menu falls back to "Custom..." and the
    // save button appears.
    EXPECT_EQ(selectedDesign(), QStringLiteral("Custom..."));
    EXPECT_TRUE(inspector->saveFavoriteButton()->isVisible());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Edit Pattern in Torvix Editor"));
    undoStep();
    EXPECT_EQ(pattern->renderTree().get(), before.get());
    EXPECT_EQ(pattern->templateName(), QStringLiteral("Dots"));
}

// Open panels rebuild their menus when the favourites change.
TEST_F(VivuPatternInspectorTest, PanelsRebuildTheirMenusOnTheFavoritesNotification)
{
    // This panel is built after SetUp, so it must pick up the change through the notification like
    // the fixture's panel.
    VivuPatternInspector other;
    favorites.favorites.append(favoriteNamed(QStringLiteral("Zigzag"), QStringLiteral("{10, 10}")));
    ZWNotificationCenter::defaultCenter().post(kVivuFavoritesWereUpdatedNotification, ZWObjectRef());
    for (VivuPatternInspector* panel : {inspector.get(), &other}) {
        const ZWMenuModel& menu = panel->designPopUp()->menuModel();
        ASSERT_EQ(menu.count(), 4);
        EXPECT_EQ(menu.itemAt(3).title(), QStringLiteral("Zigzag"));
        // The third favourite gets the next tag after "Waves", 1402.
        EXPECT_EQ(menu.itemAt(3).tag(), 1402);
    }
}

// The save dialog: a blank name keeps Save off and cancel saves nothing; a name saves the design with
// the tile size in its tree, the favourite then gives that size to another shape's pattern, and every
// open panel lists it.
TEST_F(VivuPatternInspectorTest, SavingTheDesignAddsAFavoriteThatBringsItsSize)
{
    // (The editor's tree brings its own size, 30 x 30.)
    inspector->torvixEditorHasNewTree(favorites.favorites[1]->torvixTree()->copy(), layer->shapesNode(), nullptr);
    // The size set after the editor's tree, 120 × 80, is the one the saved favourite must carry,
    // not the tree's own 30 × 30.
    pattern->setPatternSize(QSizeF(120, 80));
    EditorSettle();
    ASSERT_TRUE(inspector->saveFavoriteButton()->isVisible());
    const qsizetype listed = favorites.favorites.size();

    bool blankRefused = false;
    // Queued before the click, the lambda runs inside the event loop the dialog spins, and the
    // click returns only after the lambda has closed the dialog.
    QTimer::singleShot(0, [&] {
        // A name of only spaces counts as blank, so Save stays disabled.
        QTest::keyClicks(inspector->saveDialogPresetName(), QStringLiteral("   "));
        blankRefused = !inspector->saveDialogSaveButton()->isEnabled();
        inspector->saveDialogCancelButton()->click();
    });
    inspector->saveFavoriteButton()->click();
    EXPECT_TRUE(blankRefused);
    EXPECT_EQ(favorites.favorites.size(), listed) << "cancel saves nothing";
    EXPECT_FALSE(inspector->saveDialog()->isVisible());

    // Made before the save so that the save's favourites notification must reach an already open
    // panel.
    VivuPatternInspector other;
    bool nameAccepted = false;
    QTimer::singleShot(0, [&] {
        // The spaces around the name are trimmed: the favourite is named "Stripes".
        QTest::keyClicks(inspector->saveDialogPresetName(), QStringLiteral(" Stripes "));
        nameAccepted = inspector->saveDialogSaveButton()->isEnabled();
        inspector->saveDialogSaveButton()->click();
    });
    inspector->saveFavoriteButton()->click();
    EditorSettle();
    EXPECT_TRUE(nameAccepted);
    ASSERT_EQ(favorites.favorites.size(), listed + 1);
    // The add asked for the favourite to be saved, exactly once.
    EXPECT_EQ(favorites.saves, 1);
    const std::shared_ptr<ZWTorvixFilterPlugin> saved = favorites.favorites.last();
    EXPECT_EQ(saved->pluginName(), QStringLiteral("Stripes"));
    ASSERT_TRUE(saved->torvixTree());
    EXPECT_EQ(saved->torvixTree()->publishedMetadata().value(QStringLiteral("patternSize")).toString(),
              QStringLiteral("{120, 80}"));
    for (VivuPatternInspector* panel : {inspector.get(), &other})
        EXPECT_EQ(panel->designPopUp()->menuModel().itemAt(int(listed) + 1).title(), QStringLiteral("Stripes"));

    // Another shape's pattern takes the favourite's size.
    auto otherShape = makeSquare(0, 0, 10, ZWColor::black());
    auto otherPattern = std::make_shared<VivuTorvixPattern>();
    otherPattern->setPatternSize(QSizeF(8, 8));
    otherShape->setFillStyle(ZWStyledShape::FillPattern);
    otherShape->setFillPattern(otherPattern);
    other.setDelegate(&host);
    other.inspectObject(otherShape.get());
    // The new favourite's tag is the first favourite tag plus its index in the list.
    other.selectTorvixFavoriteAction(VivuPatternInspector::kFirstFavoriteTag + int(listed));
    // The 8 × 8 tile takes the favourite's stored 120 × 80 size.
    EXPECT_EQ(otherPattern->patternSize(), QSizeF(120, 80));
    EXPECT_EQ(otherPattern->templateName(), QStringLiteral("Stripes"));
}
