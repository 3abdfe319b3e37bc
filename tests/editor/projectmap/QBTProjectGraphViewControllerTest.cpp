// The project map pane driven as a user drives it: clicks, Ctrl-clicks and rubber bands on the blocks,
// block drags with their undo step, the zoom slider, double clicks that open screens, refreshes and drops.
// Colours come from the map's table, written out here by hand.

#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "EditorTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTNestableFragment.h"
#include "QBTProjectGraphCompConnector.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMapGeometry.h"
#include "QBTMenuFragment.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectGraphViewDelegate.h"
#include "QBTProjectMapSection.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSwitchNode.h"
#include "QBTDataSlotNode.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTDataSheetNode.h"
#include "QBTSheetEditorAccess.h"
#include "QBTWidgetFragment.h"
#include "TBNInput.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpWindow.h"
#include "ZWPropertyList.h"
#include "ZWViewWithTag.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// The window size each map test uses.
const QSize kPaneSize(800, 600);
const QColor kBackground(0x44, 0x48, 0x52);

// What the map tells its window, in order.
class RecordingMapDelegate : public QBTProjectGraphViewDelegate {
public:
    // Keeps every delegate call as a string in call order. `allowChange` is the answer to the
    // request to change the fragment in editing, and each drop is stored with its point.
    explicit RecordingMapDelegate(QBTDocument& document) : m_document(document) {}
    QStringList calls;
    bool allowChange = true;
    QList<std::pair<QVariantMap, QPointF>> drops;

    void projectMapClicked() override { calls.append(QStringLiteral("clicked")); }
    // Logs "should" with the proposed name and answers with `allowChange`, so a test can refuse
    // the change of screen.
    bool fragmentInEditingShouldChange(QBTFragment* proposed) override
    {
        calls.append(QStringLiteral("should ") + proposed->name());
        return allowChange;
    }
    // "will" and "did" log the fragment in editing at the moment of the call: the old one for
    // "will" and the new one for "did". Opening C with nothing open logs "will none" and then "did
    // C".
    void fragmentInEditingWillChange() override { calls.append(QStringLiteral("will ") + editing()); }
    void fragmentInEditingDidChange() override { calls.append(QStringLiteral("did ") + editing()); }
    void projectGraphReceivedDrag(const QVariantMap& description, const QPointF& point) override
    {
        drops.append({description, point});
    }

private:
    QString editing() const
    {
        // Gives "none" when the document has no fragment in editing.
        return m_document.fragmentInEditing() ? m_document.fragmentInEditing()->name() : QStringLiteral("none");
    }
    QBTDocument& m_document;
};

// The selections the map posts for the document, each as its user info.
class SelectionPosts {
public:
    // Adds each selection-change post for this document to `posts` as its user info, in order.
    explicit SelectionPosts(QBTDocument& document)
        : m_token(ZWNotificationCenter::defaultCenter().observe(
              kQBTDocumentProjectLevelSelectionDidChangeNotification, &document,
              [this](const ZWNotification& notification) { posts.append(notification.userInfo()); }))
    {
    }
    QList<QVariantMap> posts;

    // The node names of a post's "selectedProjectNodes".
    static QStringList names(const QVariantMap& post)
    {
        // Gives "?" for an entry that holds no node, so a bad entry shows up in the failure
        // message instead of being dereferenced.
        QStringList names;
        for (const QVariant& value : post.value(QStringLiteral("selectedProjectNodes")).toList()) {
            const auto node = ZWObjectFromVariant<TBNNode>(value);
            names.append(node ? node->name() : QStringLiteral("?"));
        }
        return names;
    }

private:
    ZWNotificationToken m_token;
};

// Screens A, B and C side by side at y = −100 (the scene shows them 100 points down) and the project's
// other blocks in a row below them at y = −330, 240 apart so that no two overlap.
struct MapProject {
    MapProject()
        : document(QBTMakeEmptySampleDocument(QStringLiteral("Map"), QStringLiteral("com.example.map"))),
          graph(document->appPatch())
    {
        // The sample's own nodes sit at x = 150, 390, 630 and so on, 240 apart along y = −330.
        double x = 150;
        for (const TBNNodePtr& node : graph->allNodes()) {
            node->setCenterPoint(QPointF(x, -330));
            x += 240;
        }
        a = QBTAddSampleScreen(*graph, QStringLiteral("A"), 0);
        b = QBTAddSampleScreen(*graph, QStringLiteral("B"), 1);
        c = QBTAddSampleScreen(*graph, QStringLiteral("C"), 2);
        a->setCenterPoint(QPointF(150, -100));
        b->setCenterPoint(QPointF(350, -100));
        c->setCenterPoint(QPointF(550, -100));
        EditorSettle();
        // The undo stack and change count are cleared after settling, so each test starts unedited
        // with nothing to undo.
        document->undoManager()->removeAllActions();
        document->updateChangeCount(ZWDocumentChangeType::Cleared);
    }
    std::shared_ptr<QBTDocument> document;
    QBTAppPatch* graph;
    std::shared_ptr<QBTMenuFragment> a, b, c;
};

// The map bound to a project in a window, with a recording window delegate.
struct MapInWindow {
    // The delegate is attached before the document is set, so it is in place when the map first
    // loads the project.
    explicit MapInWindow(MapProject& project)
        : delegate(*project.document), map(std::make_unique<QBTProjectGraphViewController>())
    {
        map->setMapDelegate(&delegate);
        window = std::make_unique<EditorTestWindow>(map->view(), kPaneSize);
        map->setDocument(project.document.get());
        EditorSettle();
    }
    ~MapInWindow()
    {
        map->setDocument(nullptr);
        // The pane owns its view: it leaves the window before the window goes.
        map->view()->setParent(nullptr);
    }
    QWidget* viewport() const { return map->compView()->viewport(); }
    // The viewport point where a centre point shows.
    QPointF pointOf(const QPointF& centre) const
    {
        // A centre point goes to the scene through QBTMapScenePointFromCenterPoint and then to the
        // viewport.
        return map->compView()->viewportPointFromScene(QBTMapScenePointFromCenterPoint(centre));
    }
    // A point of the node's block near its bottom left corner, where the body's colour shows (beside the
    // ports, below the embedded view).
    QPointF bodyPointOf(const TBNNode& node) const
    {
        // 20 in from the frame's left edge and 5 up from its bottom, in scene coordinates, then
        // moved to the viewport.
        const QRectF frame = viewOf(node)->frameInScene();
        return map->compView()->viewportPointFromScene(QPointF(frame.left() + 20, frame.bottom() - 5));
    }
    EDUICompNodeView* viewOf(const TBNNode& node) const
    {
        return map->compViewController()->findNodeViewWithNode(&node);
    }
    // Names come in the order of the map's node views; several tests compare them with ordered
    // lists.
    QStringList shownNames() const
    {
        QStringList names;
        for (const EDUICompNodeView* view : map->compViewController()->nodeViews())
            names.append(view->node()->name());
        return names;
    }
    // The grab's colour at a viewport point.
    QColor colourAt(const QImage& grab, const QPointF& point) const
    {
        // Logical viewport points are scaled by the device pixel ratio and cut to whole pixels. At
        // ratio 2, (100.6, 50.2) reads pixel (201, 100).
        const double ratio = EditorExpectedPixelRatio();
        return QColor::fromRgba(EditorGrabPixel(grab, QPoint(int(point.x() * ratio), int(point.y() * ratio))));
    }

    RecordingMapDelegate delegate;
    std::unique_ptr<QBTProjectGraphViewController> map;
    std::unique_ptr<EditorTestWindow> window;
};

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// A colour of alpha `a` drawn over `under`.
QColor over(double r, double g, double b, double a, const QColor& under = kBackground)
{
    // Blends each channel as c·a + under·(1 − a). Red 0.78 at a = 0.5 over the background's red
    // 0x44 (about 0.267) gives 0.39 + 0.133 ≈ 0.523.
    return rgb(r * a + under.redF() * (1 - a), g * a + under.greenF() * (1 - a), b * a + under.blueF() * (1 - a));
}

// Red, green and blue may each be off by up to 3 out of 255. Alpha is not compared, and a failure
// prints both colours by name.
void expectColour(const QColor& shown, const QColor& expected, const char* what)
{
    const int tolerance = 3;
    EXPECT_LE(std::abs(shown.red() - expected.red()), tolerance) << what << " " << shown.name().toStdString() << " vs " << expected.name().toStdString();
    EXPECT_LE(std::abs(shown.green() - expected.green()), tolerance) << what << " " << shown.name().toStdString() << " vs " << expected.name().toStdString();
    EXPECT_LE(std::abs(shown.blue() - expected.blue()), tolerance) << what << " " << shown.name().toStdString() << " vs " << expected.name().toStdString();
}

} // namespace

// The map is built without a document or window. It checks each outlet by object name, the title
// label by its tag, the one pasteboard type the view takes, the background colour, the slider
// range 1 to 11, and a hidden 220 × 96 pop-up.
TEST(ProjectMap, TheInterfaceFileGivesTheOutletsAndTheSetUpStylesThem)
{
    QBTProjectGraphViewController map;
    QWidget* root = map.view();
    for (const char* outlet : {"compView", "zoomSlider", "collapseCanvasButton", "collapseCanvasButtonLeft",
                               "hideHelpButton", "hoverPreviewsCheckbox", "header"})
        EXPECT_TRUE(root->findChild<QWidget*>(QString::fromLatin1(outlet))) << outlet;
    auto* title = qobject_cast<QLabel*>(ZWViewWithTag(root, QBTProjectGraphViewController::kTitleLabelTag));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Project Map"));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(map.compView()->supportedPboardTypes(), QStringList{QStringLiteral("com.tavrin.projectBlockClassDesc")});
    EXPECT_EQ(map.compView()->backgroundColor(), kBackground);
    EXPECT_EQ(map.defaultBackgroundColor(), kBackground);
    EXPECT_EQ(map.zoomSlider()->minimum(), 1);
    EXPECT_EQ(map.zoomSlider()->maximum(), 11);
    ASSERT_TRUE(map.contextPopUpWindow());
    EXPECT_EQ(map.contextPopUpWindow()->size(), QSize(220, 96));
    EXPECT_FALSE(map.contextPopUpWindow()->isVisible());
}

TEST(ProjectMap, ClicksCtrlClicksAndRubberBandsSelectBlocksAndPostTheSelection)
{
    MapProject project;
    MapInWindow shown(project);
    SelectionPosts selections(*project.document);

    // A plain click on A sends one post whose user info has only the "selectedProjectNodes" key,
    // holding [A]. The window delegate is also told of the click.
    EditorInput::click(shown.viewport(), shown.bodyPointOf(*project.a));
    ASSERT_EQ(selections.posts.size(), 1);
    EXPECT_EQ(selections.posts.first().keys(), QStringList{QStringLiteral("selectedProjectNodes")});
    EXPECT_EQ(SelectionPosts::names(selections.posts.first()), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(shown.delegate.calls.contains(QStringLiteral("clicked")));

    // Ctrl-click adds B after A, so the posted list is in the order the blocks were picked.
    EditorInput::click(shown.viewport(), shown.bodyPointOf(*project.b), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(selections.posts.size(), 2);
    EXPECT_EQ(SelectionPosts::names(selections.posts.last()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // Ctrl-click on a selected block takes it out again.
    EditorInput::click(shown.viewport(), shown.bodyPointOf(*project.a), Qt::LeftButton, Qt::ControlModifier);
    // Taking A out leaves only B in the next post.
    EXPECT_EQ(SelectionPosts::names(selections.posts.last()), QStringList{QStringLiteral("B")});

    // A click on the one selected block posts the selection again.
    qsizetype posted = selections.posts.size();
    // B alone is already selected, yet the click still sends a post.
    EditorInput::click(shown.viewport(), shown.bodyPointOf(*project.b));
    ASSERT_EQ(selections.posts.size(), posted + 1);
    EXPECT_EQ(SelectionPosts::names(selections.posts.last()), QStringList{QStringLiteral("B")});

    // A click on the background empties the selection once.
    const qsizetype before = selections.posts.size();
    // x 450 lies between B and C, and y −220 lies between the screen row at −100 and the lower row
    // at −330, so the click hits background.
    EditorInput::click(shown.viewport(), shown.pointOf(QPointF(450, -220)));
    ASSERT_EQ(selections.posts.size(), before + 1);
    EXPECT_TRUE(SelectionPosts::names(selections.posts.last()).isEmpty());

    // A rubber band from the background across B and C selects both.
    EditorInput::drag(shown.viewport(), shown.pointOf(QPointF(620, -250)), shown.pointOf(QPointF(270, -90)));
    // The band covers x 270 to 620 and y −250 to −90. It takes in the centres of B (350) and C
    // (550) but not A's (150), and it starts on background between the two rows.
    EXPECT_EQ(SelectionPosts::names(selections.posts.last()), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    // The view's own selection agrees with the post: two blocks.
    EXPECT_EQ(shown.map->compView()->selectedNode().count, 2);
}

TEST(ProjectMap, DraggingABlockMovesItsCentreAsOneUndoStep)
{
    MapProject project;
    MapInWindow shown(project);
    const QPointF startA = project.a->centerPoint();
    const QPointF startB = project.b->centerPoint();
    const QPointF oldBody = shown.bodyPointOf(*project.b);

    // A selected together with B: the drag moves both.
    EditorInput::click(shown.viewport(), shown.bodyPointOf(*project.a));
    // A is selected first, and the Ctrl-click adds B, so the drag that starts on B carries both.
    EditorInput::click(shown.viewport(), shown.bodyPointOf(*project.b), Qt::LeftButton, Qt::ControlModifier);
    const QPointF from = shown.bodyPointOf(*project.b);
    // The drag goes 40 right and 30 down in viewport points. The expected (40, −30) change in
    // centre points shows that, at the default zoom, one viewport point is one centre unit and
    // that centre y grows upward.
    EditorInput::drag(shown.viewport(), from, from + QPointF(40, 30));
    EditorSettle();

    EXPECT_EQ(project.b->centerPoint(), startB + QPointF(40, -30));
    EXPECT_EQ(project.a->centerPoint(), startA + QPointF(40, -30));
    ZWUndoManager* undo = project.document->undoManager();
    EXPECT_EQ(undo->undoActionName(), QBTProjectGraphViewController::kMoveActionName);
    EXPECT_TRUE(project.document->isDocumentEdited());

    // The selected colour shows at the new place, the background at the old one.
    QImage grab = EditorGrab(shown.viewport());
    // The body point is read again at the new place, where the selected colour shows; the old
    // point shows plain background.
    expectColour(shown.colourAt(grab, shown.bodyPointOf(*project.b)), rgb(0.85, 0.89, 0.92), "B moved");
    expectColour(shown.colourAt(grab, oldBody), kBackground, "where B was");

    // A single undo moves both blocks back and leaves the document unedited. B still shows the
    // selected colour at its old place, so the selection outlives the undo.
    ASSERT_TRUE(undo->undo());
    EditorSettle();
    EXPECT_EQ(project.a->centerPoint(), startA);
    EXPECT_EQ(project.b->centerPoint(), startB);
    EXPECT_FALSE(project.document->isDocumentEdited());
    grab = EditorGrab(shown.viewport());
    expectColour(shown.colourAt(grab, oldBody), rgb(0.85, 0.89, 0.92), "B back");

    // Redo moves both by the same (40, −30) again.
    ASSERT_TRUE(undo->redo());
    EditorSettle();
    EXPECT_EQ(project.b->centerPoint(), startB + QPointF(40, -30));
    EXPECT_EQ(project.a->centerPoint(), startA + QPointF(40, -30));
}

TEST(ProjectMap, ASectionMemberShowsOnlyWhileItsSectionIsFocused)
{
    MapProject project;
    auto section = std::make_shared<QBTProjectMapSection>(QStringLiteral("Onboarding"), project.graph);
    project.graph->addSection(section);
    section->addProjectNode(project.c);
    MapInWindow shown(project);

    // On the full map, the section's own block shows while its member C has no block.
    EXPECT_TRUE(shown.shownNames().contains(QStringLiteral("Onboarding")));
    EXPECT_FALSE(shown.shownNames().contains(QStringLiteral("C")));
    EXPECT_FALSE(shown.viewOf(*project.c));

    shown.map->setFocusSection(section.get());
    // setFocusSection alone is followed by appPatchWasModified; only after that refresh does the
    // map show just the focused section's members.
    shown.map->appPatchWasModified();
    EXPECT_EQ(shown.shownNames(), QStringList{QStringLiteral("C")});
}

TEST(ProjectMap, BlockColoursFollowTheKindTable)
{
    MapProject project;
    auto german = std::make_shared<QBTLocalizationSheetNode>(QStringLiteral("German"));
    german->setEditableLanguage(QStringLiteral("de"));
    auto english = std::make_shared<QBTLocalizationSheetNode>(QStringLiteral("English"));
    english->setEditableLanguage(QStringLiteral("en"));
    auto widget = std::make_shared<QBTWidgetFragment>(QStringLiteral("Widget"));
    for (const TBNNodePtr& node : QList<TBNNodePtr>{german, english, widget})
        project.graph->addNode(node);
    // A is the app's first screen: reached from the root.
    project.graph->rootNode()->primeInput()->connectToOutput(project.a->primeOutput());
    // No window is needed, since only the map's colour functions are read.
    QBTProjectGraphViewController map;
    map.setDocument(project.document.get());

    struct Case {
        const char* what;
        const TBNNode* node;
        std::array<double, 4> unselected;
        std::array<double, 4> selected;
    };
    // The unreachable screen's unselected alpha is 0.78 × 0.45 ≈ 0.351, against 0.78 for the
    // reached screen, and both become opaque when selected. The widget screen is not connected
    // either but keeps 0.78. The two sheets differ only in their editable language, and their
    // colours differ too.
    const Case cases[] = {
        {"sheet editing de", german.get(), {0.49, 0.87, 0.73, 0.5}, {0.49, 0.87, 0.73, 1.0}},
        {"sheet editing en", english.get(), {0.85, 0.785, 0.775, 0.5}, {0.89, 0.86, 0.85, 0.8}},
        {"unreachable screen", project.b.get(), {0.78, 0.79, 0.81, 0.78 * 0.45}, {0.85, 0.89, 0.92, 1.0}},
        {"reached screen", project.a.get(), {0.78, 0.79, 0.81, 0.78}, {0.85, 0.89, 0.92, 1.0}},
        {"widget screen", widget.get(), {0.78, 0.79, 0.81, 0.78}, {0.85, 0.89, 0.92, 1.0}},
    };
    for (const Case& c : cases) {
        // Each case is checked twice: its unselected colour against one row and its selected
        // colour against the other.
        for (const auto& [shown, expected] : {std::pair(map.unselectedColorForNode(*c.node), c.unselected),
                                              std::pair(map.selectedColorForNode(*c.node), c.selected)}) {
            for (int i = 0; i < 4; ++i) {
                // Index 0 to 3 picks red, green, blue and alpha, each allowed 1e-4 of error.
                const double channel = std::array{shown.redF(), shown.greenF(), shown.blueF(), shown.alphaF()}[size_t(i)];
                EXPECT_NEAR(channel, expected[size_t(i)], 1e-4) << c.what << " channel " << i;
            }
        }
    }
    // The document is detached before the project goes out of scope.
    map.setDocument(nullptr);
}

TEST(ProjectMap, TheUnreachableScreenShowsFaintUntilSelected)
{
    MapProject project;
    MapInWindow shown(project);
    const QPointF body = shown.bodyPointOf(*project.b);
    // Inside the block its shadow (0, 0, 0.1 at 0.35) lies fully under the see-through body; a shadow
    // takes the alpha of what casts it, here the body's.
    const QColor shadowed = over(0, 0, 0.1, 0.35 * 0.78 * 0.45);
    // Body alpha is 0.78 × 0.45 ≈ 0.351, so the shadow's alpha is 0.35 × 0.351 ≈ 0.123. The
    // expected pixel blends the shadow over the background first and then the body over that
    // result.
    expectColour(shown.colourAt(EditorGrab(shown.viewport()), body), over(0.78, 0.79, 0.81, 0.78 * 0.45, shadowed),
                 "unselected");
    // Once selected, the body is opaque, so neither the shadow nor the background shows through
    // it.
    EditorInput::click(shown.viewport(), body);
    EditorSettle();
    expectColour(shown.colourAt(EditorGrab(shown.viewport()), body), rgb(0.85, 0.89, 0.92), "selected");
}

TEST(ProjectMap, BlocksCastShadowsOnlyInGraphsOfTwentyNodesOrFewer)
{
    // Each round builds a fresh project and fills it with "Extra" screens until it holds exactly
    // 20 or 21 nodes. Only at 20 does A get a shadow.
    for (const int nodes : {20, 21}) {
        MapProject project;
        while (project.graph->allNodes().size() < nodes)
            project.graph->addNode(std::make_shared<QBTMenuFragment>(QStringLiteral("Extra")));
        QBTProjectGraphViewController map;
        map.setDocument(project.document.get());
        EXPECT_EQ(map.shadowForNode(*project.a) != nullptr, nodes == 20) << nodes;
        map.setDocument(nullptr);
    }
}

TEST(ProjectMap, TheZoomSliderFollowsTheGraphScaleAndSetsTheTableEntry)
{
    // Scale 1.0 puts the slider at 7. Scales past the table's ends, 0.2 and 2.0, land on its first
    // and last positions, 1 and 11.
    for (const auto& [scale, position] : {std::pair(1.0, 7), std::pair(0.2, 1), std::pair(2.0, 11)}) {
        MapProject project;
        project.graph->setGlobalScaleFactor(scale);
        QBTProjectGraphViewController map;
        map.setDocument(project.document.get());
        EXPECT_EQ(map.zoomSlider()->value(), position) << scale;
        map.setDocument(nullptr);
    }

    MapProject project;
    MapInWindow shown(project);
    // Position p uses table[p − 1], so position 7 is 1.0 and position 2 is 0.5.
    const double table[] = {0.3333333, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.333333, 1.5};
    for (int position = 1; position <= 11; ++position) {
        shown.map->zoomSlider()->setValue(position);
        EXPECT_EQ(shown.map->compViewController()->graphZoomFactor(), table[position - 1]) << position;
    }

    // The user steps the slider with the keyboard and the wheel.
    shown.map->zoomSlider()->setValue(7);
    // Left steps the slider from 7 to 6, which is 0.9.
    EditorInput::keyClick(shown.map->zoomSlider(), Qt::Key_Left);
    EXPECT_EQ(shown.map->compViewController()->graphZoomFactor(), 0.9);
    // One wheel notch up (120) moves the slider off 6, and the zoom still follows the table for
    // wherever it lands.
    EditorInput::wheel(shown.map->zoomSlider(), QPointF(10, 5), QPoint(), QPoint(0, 120));
    EXPECT_NE(shown.map->zoomSlider()->value(), 6);
    EXPECT_EQ(shown.map->compViewController()->graphZoomFactor(), table[shown.map->zoomSlider()->value() - 1]);

    // Out of range: clamped, with a log line.
    shown.map->zoomSlider()->setRange(0, 12);
    // The slider range is widened to 0..12 so that positions outside the table can be set. 0 is
    // held at the first entry and 12 at the last, and each one logs "out of bounds".
    for (const auto& [value, zoom] : {std::pair(0, 0.3333333), std::pair(12, 1.5)}) {
        ZWLogCapture log;
        shown.map->zoomSlider()->setValue(value);
        EXPECT_EQ(shown.map->compViewController()->graphZoomFactor(), zoom) << value;
        EXPECT_TRUE(log.contains(QStringLiteral("out of bounds"))) << value;
    }

    // Non-finite and non-positive factors change nothing.
    for (const double bad : {0.0, -1.0, std::nan("")}) {
        // 0, −1 and NaN each log exactly one line and leave the zoom at 1.5, the value the 12 case
        // left behind.
        ZWLogCapture log;
        shown.map->compViewController()->setGraphZoomFactor(bad);
        EXPECT_EQ(shown.map->compViewController()->graphZoomFactor(), 1.5);
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST(ProjectMap, ZoomingToHalfScaleHalvesTheBlockShown)
{
    MapProject project;
    MapInWindow shown(project);
    // The run of B's body colour through B's body point, in the grab's pixels.
    const auto shownWidth = [&shown, &project] {
        // Samples the body colour at the row's middle, then walks left and right while each
        // channel stays within 3. It gives the run's length in grab pixels.
        const QImage grab = EditorGrab(shown.viewport());
        const double ratio = EditorExpectedPixelRatio();
        // A row across the block between its caption and its thumbnail, where only the body shows.
        const QRectF frame = shown.viewOf(*project.b)->frameInScene();
        // The row lies 40 below the block's top at its horizontal centre.
        const QPointF row = shown.map->compView()->viewportPointFromScene(QPointF(frame.center().x(), frame.top() + 40));
        const QPoint middle = (row * ratio).toPoint();
        const QColor body = QColor::fromRgba(EditorGrabPixel(grab, middle));
        const auto isBody = [&](int x) {
            const QColor here = QColor::fromRgba(EditorGrabPixel(grab, QPoint(x, middle.y())));
            return std::abs(here.red() - body.red()) <= 3 && std::abs(here.green() - body.green()) <= 3
                   && std::abs(here.blue() - body.blue()) <= 3;
        };
        int left = middle.x(), right = middle.x();
        while (left > 0 && isBody(left - 1))
            --left;
        while (right + 1 < grab.width() && isBody(right + 1))
            ++right;
        return right - left + 1;
    };
    shown.map->zoomSlider()->setValue(7);
    EditorSettle();
    const int full = shownWidth();
    shown.map->zoomSlider()->setValue(2);
    EditorSettle();
    const int half = shownWidth();
    // Checks that the full-size run is over 100 points, so a real block was measured and not a
    // stray pixel.
    ASSERT_GT(full, 100 * EditorExpectedPixelRatio());
    // The border's width does not scale: a pixel either way.
    EXPECT_NEAR(half, full / 2.0, 2 * EditorExpectedPixelRatio());
}

TEST(ProjectMap, TheMarginFixUpBringsFarBlocksBack)
{
    MapProject project;
    MapInWindow shown(project);
    // The view's actual size is used here, not the pane size, since the composition view is only
    // part of the pane.
    const QSizeF size = shown.map->compView()->size();
    struct Case {
        bool horizontal;
        double least;
        double shift;
    };
    const double w = size.width(), h = size.height();
    // A block past 0.95 of the width is pulled back to 0.1 of it. For a view 800 wide, 760 shifts
    // by −round(680) and lands at 80. A node at −40 moves right by 40 to 0, while −20 stays where
    // it is. The vertical rows do the same with the height, −15 and −8.
    const Case cases[] = {
        {true, 0.95 * w, -std::round(0.95 * w - 0.1 * w)}, {true, -40, 40}, {true, -20, 0},
        {false, 0.95 * h, -std::round(0.95 * h - 0.1 * h)}, {false, -15, 15}, {false, -8, 0},
    };
    for (const Case& c : cases) {
        // A holds the least coordinate on the case's axis; on the other axis every node is at 30.
        for (const TBNNodePtr& node : project.graph->allNodes())
            node->setCenterPoint(c.horizontal ? QPointF(c.least + 50, 30) : QPointF(30, c.least + 50));
        // A is placed last, so it alone holds the least coordinate on the case's axis.
        project.a->setCenterPoint(c.horizontal ? QPointF(c.least, 30) : QPointF(30, c.least));
        shown.map->_fixExtraLeftAndBottomMarginOnNodesInPatch(*project.graph);
        const QPointF expected = c.horizontal ? QPointF(c.least + c.shift, 30) : QPointF(30, c.least + c.shift);
        EXPECT_EQ(project.a->centerPoint(), expected) << (c.horizontal ? "x " : "y ") << c.least;
        // Every node moves by the same amount, so B stays 50 from A.
        EXPECT_EQ(project.b->centerPoint() - project.a->centerPoint(),
                  c.horizontal ? QPointF(50, 0) : QPointF(0, 50));
    }
}

TEST(ProjectMap, ADoubleClickOnAScreenOpensItThroughTheWindow)
{
    MapProject project;
    auto caption = QBTAddSampleCaption(*project.a, QStringLiteral("Hi"));
    // A wide map, so the view can scroll the opened block's left edge to the visible left.
    project.c->setCenterPoint(QPointF(1500, -100));
    // C and the root are moved far right, which makes the content wider than the pane so it can
    // scroll to x = 1000.
    project.graph->rootNode()->setCenterPoint(QPointF(2500, -330));
    MapInWindow shown(project);
    EDUICompositionView* view = shown.map->compView();

    // Refused: only the element focus goes.
    project.document->setClipInFocus(caption.get());
    // The delegate is asked about B and says no. The clip in focus is still cleared, and nothing
    // opens.
    shown.delegate.allowChange = false;
    EditorInput::clicks(shown.viewport(), shown.bodyPointOf(*project.b), 2);
    EXPECT_FALSE(project.document->clipInFocus());
    EXPECT_FALSE(project.document->fragmentInEditing());
    EXPECT_EQ(shown.delegate.calls.filter(QStringLiteral("should")), QStringList{QStringLiteral("should B")});

    shown.delegate.allowChange = true;
    shown.delegate.calls.clear();
    // The view is scrolled to x = 1000 before C, whose centre is at x = 1500, is double-clicked.
    view->setScrollOrigin(QPointF(1000, view->scrollOrigin().y()));
    EditorInput::clicks(shown.viewport(), shown.bodyPointOf(*project.c), 2);
    EXPECT_EQ(shown.delegate.calls.filter(QRegularExpression(QStringLiteral("^(should|will|did)"))),
              (QStringList{QStringLiteral("should C"), QStringLiteral("will none"), QStringLiteral("did C")}));
    EXPECT_EQ(project.document->fragmentInEditing(), project.c.get());
    // Straight after the double click the origin is still at about 1000. Only after the 200 ms
    // wait does C's left edge line up with the visible left, so the scroll comes after the click
    // and not during it.
    EXPECT_NEAR(view->scrollOrigin().x(), 1000, 1);
    QTest::qWait(200);
    EXPECT_NEAR(shown.viewOf(*project.c)->frameInScene().left(), view->visibleRect().left(), 1);
}

TEST(ProjectMap, OpeningAScreenInAFocusedSectionKeepsTheSectionShown)
{
    MapProject project;
    auto section = std::make_shared<QBTProjectMapSection>(QStringLiteral("Onboarding"), project.graph);
    project.graph->addSection(section);
    section->addProjectNode(project.b);
    section->addProjectNode(project.c);
    MapInWindow shown(project);
    shown.map->setFocusSection(section.get());
    shown.map->appPatchWasModified();

    // B opens while the section stays focused, and only its members B and C stay shown.
    EditorInput::clicks(shown.viewport(), shown.bodyPointOf(*project.b), 2);
    EXPECT_EQ(project.document->fragmentInEditing(), project.b.get());
    EXPECT_EQ(shown.map->focusSection(), section.get());
    EXPECT_EQ(shown.shownNames(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
}

TEST(ProjectMap, ARefreshKeepsTheScrollAndTheUnchangedBlocks)
{
    MapProject project;
    // C is moved far out, so the content is larger than the pane and the scroll origin can be set
    // away from the corner.
    project.c->setCenterPoint(QPointF(1500, -900));
    MapInWindow shown(project);
    EDUICompositionView* view = shown.map->compView();
    view->setScrollOrigin(view->contentBounds().topLeft() + QPointF(300, 200));
    const QPointF origin = view->scrollOrigin();
    // A's view object is kept, to show that a refresh reuses the view of a block that did not
    // change instead of building a new one.
    EDUICompNodeView* viewOfA = shown.viewOf(*project.a);

    // Only the model is renamed. The map learns of it from the posted modification and then shows
    // the new name in B's field.
    project.b->setName(QStringLiteral("Renamed"));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, project.graph);
    EditorSettle();
    EXPECT_EQ(view->scrollOrigin(), origin);
    EXPECT_EQ(shown.viewOf(*project.a), viewOfA);
    EXPECT_EQ(dynamic_cast<QBTProjectGraphNodeView*>(shown.viewOf(*project.b))->nodeNameFieldText(),
              QStringLiteral("Renamed"));

    // A new node gets a block and a deleted one loses its block.
    auto d = QBTAddSampleScreen(*project.graph, QStringLiteral("D"), 3);
    // D is added and B deleted before a single post, so one refresh handles both.
    d->setCenterPoint(QPointF(150, -200));
    project.graph->deleteNode(project.b);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, project.graph);
    EditorSettle();
    EXPECT_TRUE(shown.viewOf(*d));
    EXPECT_FALSE(shown.viewOf(*project.b));
    EXPECT_EQ(shown.viewOf(*project.a), viewOfA);

    // What shows equals a map made from nothing for the same project at the same scroll.
    const QImage refreshed = EditorGrab(shown.viewport());
    // A second map for the same project at the same scroll must grab to exactly the same pixels,
    // so the refresh leaves nothing stale behind.
    MapInWindow fresh(project);
    fresh.map->compView()->setScrollOrigin(origin);
    EditorSettle();
    const QImage made = EditorGrab(fresh.viewport());
    ASSERT_EQ(refreshed.size(), made.size());
    EXPECT_EQ(refreshed, made);
}

TEST(ProjectMap, DropsOfBlockDescriptionsArriveRelativeToTheVisibleCorner)
{
    MapProject project;
    project.c->setCenterPoint(QPointF(1500, -900));
    MapInWindow shown(project);
    EDUICompositionView* view = shown.map->compView();
    // Wraps a value as an XML property list under the block description type.
    const auto payload = [](const QVariant& value) {
        auto data = std::make_unique<QMimeData>();
        data->setData(QBTProjectGraphViewController::kBlockDescriptionPboardType,
                      ZWPropertyList::dataFromPropertyList(value, ZWPropertyListFormat::XML));
        return data;
    };
    const QVariantMap screen{{QStringLiteral("blockId"), QStringLiteral("screen")}};
    // At two different scrolls, a drop at viewport (0, 0) still reaches the delegate as (0, 0).
    // The point is relative to the visible corner, not to the content.
    for (const QPointF& scroll : {QPointF(0, 0), QPointF(250, 180)}) {
        view->setScrollOrigin(view->contentBounds().topLeft() + scroll);
        const auto data = payload(screen);
        EXPECT_TRUE(EditorInput::dragEnter(shown.viewport(), *data, QPointF(0, 0)));
        EditorInput::drop(shown.viewport(), *data, QPointF(0, 0));
        ASSERT_FALSE(shown.delegate.drops.isEmpty());
        EXPECT_EQ(shown.delegate.drops.last().first, screen);
        EXPECT_EQ(shown.delegate.drops.last().second, QPointF(0, 0)) << scroll.x();
    }
    // The drop count so far; no later, rejected drop may add to it.
    const qsizetype taken = shown.delegate.drops.size();

    // Another type is not taken; an array and a payload over 1 MiB are dropped with a log line.
    QMimeData text;
    text.setText(QStringLiteral("screen"));
    // Text-only data is refused as early as the drag enter.
    EXPECT_FALSE(EditorInput::dragEnter(shown.viewport(), text, QPointF(5, 5)));
    EditorInput::drop(shown.viewport(), text, QPointF(5, 5));
    // An array and a 2 MiB byte array each log exactly one line, and neither reaches the delegate.
    for (const QVariant& bad : {QVariant(QVariantList{screen}), QVariant(QByteArray(2 * 1024 * 1024, 'x'))}) {
        ZWLogCapture log;
        const auto data = payload(bad);
        EditorInput::dragEnter(shown.viewport(), *data, QPointF(5, 5));
        EditorInput::drop(shown.viewport(), *data, QPointF(5, 5));
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(shown.delegate.drops.size(), taken);
}

TEST(ProjectMap, ConnectorsCarryTheirInputsTypeTheLinkageNoteAndTheGradient)
{
    MapProject project;
    auto row = QBTAddSampleStencil(*project.graph, QStringLiteral("Row"), QStringLiteral("Row"), 3);
    // The stencil sits between the screen row and the lower row, at (350, −230).
    row->setCenterPoint(QPointF(350, -230));
    // The stencil's button goes to A, and A's link output feeds the stencil and B.
    QBTAddSampleButton(*row, QStringLiteral("Open"), 0, QBTInteractEventActionGoToTarget, project.a);
    row->primeInput()->connectToOutput(project.a->primeOutput());
    project.b->primeInput()->connectToOutput(project.a->primeOutput());
    MapInWindow shown(project);

    // Finds the first connector whose input belongs to `node`. It gives null when there is none or
    // the connector is not a project graph connector.
    const auto connectorTo = [&shown](const TBNNode& node) -> QBTProjectGraphCompConnector* {
        for (EDUICompConnector* connector : shown.map->compViewController()->connectors()) {
            if (connector->toInput()->nodeView()->node().get() == &node)
                return dynamic_cast<QBTProjectGraphCompConnector*>(connector);
        }
        return nullptr;
    };
    QBTProjectGraphCompConnector* toRow = connectorTo(*row);
    QBTProjectGraphCompConnector* toB = connectorTo(*project.b);
    ASSERT_TRUE(toRow);
    ASSERT_TRUE(toB);
    // The connector into the stencil takes its type key from the stencil's input and carries the
    // note at 0.62 along its length. The connector into B has no note.
    EXPECT_EQ(toRow->typeKey(), row->primeInput()->typeKey());
    EXPECT_EQ(toRow->note(), QStringLiteral("Linkage by data sheet row"));
    EXPECT_FLOAT_EQ(float(toRow->notePosition()), 0.62f);
    EXPECT_TRUE(toB->note().isEmpty());
    EXPECT_TRUE(toRow->usesGradient());
    EXPECT_EQ(toRow->fromOutput()->nodeView()->node(), project.a);

    // Past 40 nodes the gradient is no longer forced: a connector keeps what its type key gives it (a
    // navigation link its gradient, a nested stencil's link none).
    while (project.graph->allNodes().size() <= 40)
        project.graph->addNode(std::make_shared<QBTMenuFragment>(QStringLiteral("Extra")));
    // With 41 nodes the stencil's input is unhooked. A fresh "projectMap::nested" input on C is
    // fed from the stencil, and after the refresh B's navigation link keeps its gradient while C's
    // nested link has none.
    row->primeInput()->disconnect();
    auto nested = TBNInput::create(QStringLiteral("nested"), QStringLiteral("projectMap::nested"));
    project.c->_setInputs({nested});
    nested->connectToOutput(row->primeOutput());
    shown.map->appPatchWasModified();
    ASSERT_TRUE(connectorTo(*project.b));
    EXPECT_TRUE(connectorTo(*project.b)->usesGradient());
    ASSERT_TRUE(connectorTo(*project.c));
    EXPECT_FALSE(connectorTo(*project.c)->usesGradient());
}

// Delete deletes the selection (the map's hook), and is taken; other keys go on.
class DeleteRecordingMap : public QBTProjectGraphViewController {
public:
    int deletes = 0;
    // Counts the calls instead of deleting, so the test checks only which keys reach the deletion
    // hook.
    void _deleteSelectedNodes() override { ++deletes; }
};

TEST(ProjectMap, DeleteIsTakenAndOtherKeysPass)
{
    MapProject project;
    RecordingMapDelegate delegate(*project.document);
    auto map = std::make_unique<DeleteRecordingMap>();
    EditorTestWindow window(map->view(), kPaneSize);
    map->setDocument(project.document.get());
    EditorSettle();
    QWidget* view = map->compView();
    // Delete and Backspace are both accepted, and each calls the hook once.
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        EXPECT_TRUE(press.isAccepted()) << key;
    }
    EXPECT_EQ(map->deletes, 2);
    // A plain 'a' is not accepted and does not call the hook.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(view, &other);
    EXPECT_FALSE(other.isAccepted());
    EXPECT_EQ(map->deletes, 2);
    // Same teardown order as MapInWindow: the document first, then the view out of the window.
    map->setDocument(nullptr);
    map->view()->setParent(nullptr);
}

namespace {
// The shell's sheet editor, recording the sheets it is asked to show.
class ShownSheets : public QBTSheetEditorAccess {
public:
    // Reports the last sheet shown, or null before any has been shown.
    std::shared_ptr<QBTDataSheetNode> dataSheet() const override { return shown.isEmpty() ? nullptr : shown.last(); }
    void showDataSheet(const std::shared_ptr<QBTDataSheetNode>& sheet) override { shown.append(sheet); }
    void setDataSheet(const std::shared_ptr<QBTDataSheetNode>&) override {}
    // Counts as visible once any sheet has been shown. setDataSheet and close do nothing.
    bool isVisible() const override { return !shown.isEmpty(); }
    void close() override {}
    QList<std::shared_ptr<QBTDataSheetNode>> shown;
};
} // namespace

TEST(ProjectMap, ADoubleClickOnADataSheetOpensItInTheSheetEditor)
{
    MapProject project;
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Places"));
    sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "Pier"}}));
    project.graph->addNode(sheet);
    sheet->setCenterPoint(QPointF(750, -100));
    auto sheets = std::make_shared<ShownSheets>();
    // The recorder is installed before the map is built. The inner braces destroy the map before
    // it is uninstalled, so the map never outlives it.
    QBTSheetEditorAccess::install(sheets);
    {
        MapInWindow shown(project);
        EditorInput::clicks(shown.viewport(), shown.bodyPointOf(*sheet), 2);
        EditorSettle();
    }
    QBTSheetEditorAccess::install(nullptr);
    // The sheet was shown exactly once, and no screen opened for editing.
    ASSERT_EQ(sheets->shown.size(), 1);
    EXPECT_EQ(sheets->shown[0], sheet);
    EXPECT_FALSE(project.document->fragmentInEditing());
}

// --- editing commands and sections

namespace {

// The graph's section list against its section nodes.
QList<TBNNode*> sectionNodesIn(const QBTAppPatch& graph)
{
    // Collects the nodes that are sections by their dynamic type, in allNodes order. Tests compare
    // this with listedSections, so the graph's section list must hold exactly these nodes in the
    // same order.
    QList<TBNNode*> nodes;
    for (const TBNNodePtr& node : graph.allNodes()) {
        if (dynamic_cast<QBTProjectMapSection*>(node.get()))
            nodes.append(node.get());
    }
    return nodes;
}

QList<TBNNode*> listedSections(const QBTAppPatch& graph)
{
    QList<TBNNode*> nodes;
    for (const TBNNodePtr& node : graph.sections())
        nodes.append(node.get());
    return nodes;
}

// The project graph's modification posts, each as its user info.
class GraphPosts {
public:
    // Adds each modification post for the graph to `posts` as its user info.
    explicit GraphPosts(QBTAppPatch* graph)
        : m_token(ZWNotificationCenter::defaultCenter().observe(
              kQBTDocumentAppPatchWasModifiedNotification, graph,
              [this](const ZWNotification& notification) { posts.append(notification.userInfo()); }))
    {
    }
    QList<QVariantMap> posts;

private:
    ZWNotificationToken m_token;
};

// The sheet is added to the graph before its centre is set.
std::shared_ptr<QBTDataSheetNode> addSheet(QBTAppPatch& graph, const QString& name, const QPointF& centre)
{
    auto sheet = std::make_shared<QBTDataSheetNode>(name);
    graph.addNode(sheet);
    sheet->setCenterPoint(centre);
    return sheet;
}

// The section is added to the graph before its members are added, one by one in list order.
std::shared_ptr<QBTProjectMapSection> addSection(QBTAppPatch& graph, const QString& name, const QList<TBNNodePtr>& members)
{
    auto section = std::make_shared<QBTProjectMapSection>(name, &graph);
    graph.addSection(section);
    for (const TBNNodePtr& member : members)
        section->addProjectNode(member);
    return section;
}

void pressDelete(QWidget* view)
{
    // Sends only the press; whether it was accepted is not checked here.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
}

} // namespace

TEST(ProjectMapEditing, DeletingTwoBlocksOfAFocusedSectionAsksAndUndoGivesThemBack)
{
    MapProject project;
    auto sheet = addSheet(*project.graph, QStringLiteral("D"), QPointF(550, -330));
    auto section = addSection(*project.graph, QStringLiteral("S"), {project.b, sheet});
    MapInWindow shown(project);
    shown.map->setFocusSection(section.get());
    shown.map->appPatchWasModified();
    EditorSettle();
    ASSERT_TRUE(shown.viewOf(*project.b) && shown.viewOf(*sheet));
    const QPointF whereB = shown.bodyPointOf(*project.b);

    // The prompter answers the first button, "Delete Blocks", for any alert while the scope is
    // alive.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    prompter->answerButton(0);
    ZWPrompter::Scope scope(prompter);
    SelectionPosts selections(*project.document);
    GraphPosts graphPosts(project.graph);

    EditorInput::click(shown.viewport(), whereB);
    EditorInput::click(shown.viewport(), shown.bodyPointOf(*sheet), Qt::LeftButton, Qt::ControlModifier);
    // Posts from the two clicks are dropped, so only the ones the deletion sends are checked.
    selections.posts.clear();
    pressDelete(shown.map->compView());
    EditorSettle();

    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records().first().alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("Are you sure?\n"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("2 blocks are currently selected and will be deleted.\n"));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Delete Blocks"), QStringLiteral("Don't Delete")}));

    // Both blocks leave the graph and the section. The focused map shows nothing, and background
    // shows where B was.
    EXPECT_FALSE(project.graph->containsNode(project.b.get()));
    EXPECT_FALSE(project.graph->containsNode(sheet.get()));
    EXPECT_TRUE(section->allNodes().isEmpty());
    EXPECT_TRUE(shown.shownNames().isEmpty());
    expectColour(shown.colourAt(EditorGrab(shown.viewport()), whereB), kBackground, "where B was");
    ASSERT_FALSE(selections.posts.isEmpty());
    EXPECT_TRUE(SelectionPosts::names(selections.posts.first()).isEmpty());
    ASSERT_EQ(graphPosts.posts.size(), 1);
    // One graph post lists both deleted nodes and names its sender.
    EXPECT_EQ(graphPosts.posts[0].value(QStringLiteral("deletedNodes")).toList().size(), 2);
    EXPECT_TRUE(graphPosts.posts[0].contains(QStringLiteral("sender")));
    EXPECT_EQ(listedSections(*project.graph), sectionNodesIn(*project.graph));

    ZWUndoManager* undo = project.document->undoManager();
    // One undo brings back both blocks and their section membership, with a second post that
    // carries only "sender".
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Delete Project Block(s)"));
    ASSERT_TRUE(undo->undo());
    EditorSettle();
    EXPECT_TRUE(project.graph->containsNode(project.b.get()));
    EXPECT_TRUE(project.graph->containsNode(sheet.get()));
    EXPECT_TRUE(section->containsNode(project.b.get()));
    EXPECT_TRUE(section->containsNode(sheet.get()));
    EXPECT_TRUE(shown.viewOf(*project.b));
    ASSERT_EQ(graphPosts.posts.size(), 2);
    EXPECT_EQ(graphPosts.posts[1].keys(), QStringList{QStringLiteral("sender")});
    EXPECT_EQ(listedSections(*project.graph), sectionNodesIn(*project.graph));

    // Redo deletes them again, sends a third post and does not ask again; the prompter still has
    // one record.
    ASSERT_TRUE(undo->redo());
    EditorSettle();
    EXPECT_FALSE(project.graph->containsNode(project.b.get()));
    EXPECT_FALSE(section->containsNode(sheet.get()));
    EXPECT_EQ(graphPosts.posts.size(), 3);
    EXPECT_EQ(listedSections(*project.graph), sectionNodesIn(*project.graph));
    EXPECT_EQ(prompter->records().size(), 1);
}

TEST(ProjectMapEditing, TheDeleteAlertFollowsTheSelectionAndItsAnswer)
{
    struct Case {
        const char* what;
        QStringList selected;
        int answer;
        QString informative; // empty: no alert
        QString firstButton;
        bool deleted;
    };
    // The root together with the localization sheet brings up no alert and deletes nothing. One
    // block, answered 0, is deleted. The same block answered 1 ("Don't Delete") stays. The section
    // block S can be deleted.
    const QList<Case> cases = {
        {"protected kinds only", {QStringLiteral("root"), QStringLiteral("localization")}, 0, QString(), QString(), false},
        {"one block", {QStringLiteral("A")}, 0, QStringLiteral("Block \"A\" will be deleted.\n"), QStringLiteral("Delete Block"), true},
        {"don't delete", {QStringLiteral("A")}, 1, QStringLiteral("Block \"A\" will be deleted.\n"), QStringLiteral("Delete Block"), false},
        {"a section block", {QStringLiteral("S")}, 0, QStringLiteral("Block \"S\" will be deleted.\n"), QStringLiteral("Delete Block"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapProject project;
        auto section = addSection(*project.graph, QStringLiteral("S"), {project.c});
        section->setCenterPoint(QPointF(550, -100));
        // A is open for editing before the map is built, so deleting it must close it.
        project.document->setFragmentInEditing(project.a.get());
        MapInWindow shown(project);
        // "root" and "localization" match by node type; any other name matches the node's name.
        const auto byName = [&](const QString& name) -> TBNNodePtr {
            for (const TBNNodePtr& node : project.graph->allNodes()) {
                if ((name == QLatin1String("root") && dynamic_cast<QBTAppPatchRootNode*>(node.get()))
                    || (name == QLatin1String("localization") && dynamic_cast<QBTLocalizationSheetNode*>(node.get()))
                    || node->name() == name)
                    return node;
            }
            return nullptr;
        };
        QList<TBNNodePtr> selected;
        for (const QString& name : c.selected) {
            selected.append(byName(name));
            ASSERT_TRUE(selected.last()) << name.toStdString();
            shown.map->addNodeToSelection(selected.last());
        }
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(c.answer);
        ZWPrompter::Scope scope(prompter);
        // The node count before the delete; a deletion removes exactly one node.
        const qsizetype before = project.graph->allNodes().size();
        // The calls are cleared just before Delete, so the expected list below contains only what
        // the deletion itself logs, with no "should" query.
        shown.delegate.calls.clear();
        pressDelete(shown.map->compView());
        EditorSettle();

        if (c.informative.isEmpty()) {
            EXPECT_TRUE(prompter->records().isEmpty());
        } else {
            ASSERT_EQ(prompter->records().size(), 1);
            EXPECT_EQ(prompter->records()[0].alert.informativeText, c.informative);
            EXPECT_EQ(prompter->records()[0].alert.buttons.value(0), c.firstButton);
        }
        EXPECT_EQ(project.graph->allNodes().size(), c.deleted ? before - 1 : before);
        EXPECT_EQ(listedSections(*project.graph), sectionNodesIn(*project.graph));
        if (c.deleted && selected.first() == project.a) {
            // The open screen is closed through the window before it goes.
            EXPECT_EQ(shown.delegate.calls, (QStringList{QStringLiteral("will A"), QStringLiteral("did none")}));
            EXPECT_FALSE(project.document->fragmentInEditing());
        }
        // When the section itself is deleted, its member C gets a block on the full map. Undo puts
        // the section back, and C is hidden again.
        if (c.deleted && selected.first() == section) {
            // C shows again on the full map, and comes back behind its section with the undo.
            EXPECT_TRUE(shown.viewOf(*project.c));
            ASSERT_TRUE(project.document->undoManager()->undo());
            EditorSettle();
            EXPECT_EQ(listedSections(*project.graph), sectionNodesIn(*project.graph));
            EXPECT_FALSE(shown.viewOf(*project.c));
        }
        // A refused or empty deletion leaves nothing to undo.
        if (!c.deleted) {
            EXPECT_FALSE(project.document->undoManager()->canUndo());
        }
    }
}

TEST(ProjectMapEditing, DuplicateNamesTheCopyAfterTheNextFreeNumberAndJoinsTheFocusedSection)
{
    MapProject project;
    project.a->setName(QStringLiteral("Login"));
    project.b->setName(QStringLiteral("Login 2"));
    auto section = addSection(*project.graph, QStringLiteral("S"), {project.a});
    MapInWindow shown(project);
    ZWUndoManager* undo = project.document->undoManager();

    // Only the protected kinds selected: nothing to duplicate, no undo step.
    for (const TBNNodePtr& node : project.graph->allNodes()) {
        // Only the root is selected, which gives an empty result and no undo step.
        if (dynamic_cast<QBTAppPatchRootNode*>(node.get()))
            shown.map->addNodeToSelection(node);
    }
    EXPECT_TRUE(shown.map->duplicateSelection().isEmpty());
    EXPECT_FALSE(undo->canUndo());

    shown.map->setFocusSection(section.get());
    shown.map->appPatchWasModified();
    shown.map->clearSelection();
    shown.map->addNodeToSelection(project.a);
    // A is selected inside the focused section and duplicated.
    const QList<TBNNodePtr> made = shown.map->duplicateSelection();
    ASSERT_EQ(made.size(), 1);
    const TBNNodePtr copy = made.first();
    // "Login" and "Login 2" are taken, so the copy becomes "Login 3".
    EXPECT_EQ(copy->name(), QStringLiteral("Login 3"));
    // The copy lands at A's centre plus (20, 15), is a menu screen like A, joins the focused
    // section and gets a block.
    EXPECT_EQ(copy->centerPoint(), project.a->centerPoint() + QPointF(20, 15));
    EXPECT_TRUE(dynamic_cast<QBTMenuFragment*>(copy.get()));
    EXPECT_TRUE(project.graph->containsNode(copy.get()));
    EXPECT_TRUE(section->containsNode(copy.get()));
    EXPECT_TRUE(shown.viewOf(*copy));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Duplicate Project Block(s)"));

    ASSERT_TRUE(undo->undo());
    EditorSettle();
    EXPECT_FALSE(project.graph->containsNode(copy.get()));
    EXPECT_FALSE(section->containsNode(copy.get()));
    ASSERT_TRUE(undo->redo());
    EXPECT_TRUE(section->containsNode(copy.get()));
}

TEST(ProjectMapEditing, CleanUpMovesEveryBlockAndUndoRestoresEvenBlocksOfOneName)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // The layout alone, on a twin of the project: clean puts every block 100 / scale right of it.
        MapProject twin;
        // The twin gets the same rename and scale and is cleaned directly through the graph's own
        // layout. Its result plus (100 / scale, 0), which is 50 at scale 2, is what the map's
        // command must give.
        twin.c->setName(QStringLiteral("A"));
        twin.graph->setGlobalScaleFactor(scale);
        twin.graph->cleanNodePositionsIgnoringClasses({});
        QList<QPointF> expected;
        // Expected points are in allNodes order, so the two projects must list their nodes in the
        // same order.
        for (const TBNNodePtr& node : twin.graph->allNodes())
            expected.append(node->centerPoint() + QPointF(100 / scale, 0));

        MapProject project;
        // With C also named A, undo must put each block back by the node itself; going by name
        // would mix the two up.
        project.c->setName(QStringLiteral("A")); // two blocks named A
        project.graph->setGlobalScaleFactor(scale);
        MapInWindow shown(project);
        const auto centres = [&project] {
            QList<QPointF> points;
            for (const TBNNodePtr& node : project.graph->allNodes())
                points.append(node->centerPoint());
            return points;
        };
        const QList<QPointF> before = centres();
        shown.map->cleanNodesAction();
        // The command, its undo and its redo are each compared with whole lists of centres.
        EXPECT_EQ(centres(), expected);
        ZWUndoManager* undo = project.document->undoManager();
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Clean Project Map"));
        ASSERT_TRUE(undo->undo());
        EXPECT_EQ(centres(), before);
        ASSERT_TRUE(undo->redo());
        EXPECT_EQ(centres(), expected);
    }
}

TEST(ProjectMapSections, MakingASectionNamesItGathersItsMembersAndUndoes)
{
    MapProject project;
    project.a->setName(QStringLiteral("Home"));
    auto one = addSheet(*project.graph, QStringLiteral("One"), QPointF(0, -500));
    auto two = addSheet(*project.graph, QStringLiteral("Two"), QPointF(400, -700));
    auto older = addSection(*project.graph, QStringLiteral("Older"), {});
    older->setCenterPoint(QPointF(900, -100));
    MapInWindow shown(project);
    ZWUndoManager* undo = project.document->undoManager();

    // Each call selects only the given nodes, makes a section and returns the graph's last node as
    // a section, which is null if that node is not one.
    const auto make = [&](const QList<TBNNodePtr>& nodes) {
        shown.map->clearSelection();
        for (const TBNNodePtr& node : nodes)
            shown.map->addNodeToSelection(node);
        shown.map->makeSectionFromSelected();
        EditorSettle(); // each command is its own undo step
        return std::dynamic_pointer_cast<QBTProjectMapSection>(project.graph->allNodes().last());
    };
    const auto focus = [&](QBTProjectMapSection* section) {
        shown.map->setFocusSection(section);
        shown.map->appPatchWasModified();
    };
    // A screen in the selection names it, raised while the name is taken.
    auto home = make({project.a});
    // The new section is named after the selected screen, takes A off the full map, and shows its
    // own block there.
    ASSERT_TRUE(home);
    EXPECT_EQ(home->name(), QStringLiteral("Section for Home"));
    EXPECT_FALSE(shown.viewOf(*project.a));
    EXPECT_TRUE(shown.viewOf(*home));
    // Home leaves its first section for the new one: a block belongs to one section.
    focus(home.get());
    // Inside the focused section, a second section made from A is called "Section for Home 2",
    // since the first name is taken. A moves into it and leaves the first.
    auto home2 = make({project.a});
    EXPECT_EQ(home2->name(), QStringLiteral("Section for Home 2"));
    EXPECT_FALSE(home->containsNode(project.a.get()));
    EXPECT_TRUE(home2->containsNode(project.a.get()));
    focus(nullptr);

    // Without a screen: numbered after the sections there are (three), at the middle of its members.
    auto numbered = make({one, two});
    // Older, home and home2 make three sections, so the next is "Section 4". Its centre is the
    // midpoint of One (0, −500) and Two (400, −700), which is (200, −600).
    EXPECT_EQ(numbered->name(), QStringLiteral("Section 4"));
    EXPECT_EQ(numbered->centerPoint(), QPointF(200, -600));
    EXPECT_FALSE(shown.viewOf(*one));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Make Map Section"));
    EXPECT_EQ(listedSections(*project.graph), sectionNodesIn(*project.graph));

    // The first undo removes the numbered section and brings One back onto the map. The second
    // takes A out of home2 and removes that section; redo makes home2 again.
    ASSERT_TRUE(undo->undo());
    EditorSettle();
    EXPECT_FALSE(project.graph->containsNode(numbered.get()));
    EXPECT_TRUE(shown.viewOf(*one));
    ASSERT_TRUE(undo->undo());
    EXPECT_TRUE(home->containsNode(project.a.get()));
    EXPECT_FALSE(project.graph->containsNode(home2.get()));
    EXPECT_EQ(listedSections(*project.graph), sectionNodesIn(*project.graph));
    ASSERT_TRUE(undo->redo());
    EXPECT_TRUE(home2->containsNode(project.a.get()));
    EXPECT_FALSE(home->containsNode(project.a.get()));

    // Blocks that never join a section.
    ZWLogCapture log;
    // Satellite apps and the root are never moved into a section. The command logs its message and
    // adds no node.
    shown.map->clearSelection();
    for (const TBNNodePtr& node : project.graph->allNodes()) {
        if (dynamic_cast<QBTSatelliteAppNode*>(node.get()) || dynamic_cast<QBTAppPatchRootNode*>(node.get()))
            shown.map->addNodeToSelection(node);
    }
    const qsizetype count = project.graph->allNodes().size();
    shown.map->makeSectionFromSelected();
    EXPECT_TRUE(log.contains(QStringLiteral("** no nodes to move into map")));
    EXPECT_EQ(project.graph->allNodes().size(), count);
}

TEST(ProjectMapSections, FocusingRecentresTheMembersAndGoingBackShowsTheWholeMap)
{
    MapProject project;
    auto low = addSheet(*project.graph, QStringLiteral("Low"), QPointF(0, 0));
    auto high = addSheet(*project.graph, QStringLiteral("High"), QPointF(100, 200));
    auto section = addSection(*project.graph, QStringLiteral("S"), {low, high});
    section->setCenterPoint(QPointF(500, 500));
    auto deep = addSheet(*project.graph, QStringLiteral("Deep"), QPointF(0, -400));
    auto lowSection = addSection(*project.graph, QStringLiteral("T"), {deep});
    lowSection->setCenterPoint(QPointF(300, -600));
    MapInWindow shown(project);

    // The menu lists both sections in graph order, S before T.
    ZWMenuModel menu = shown.map->sectionMenu(true);
    ASSERT_EQ(menu.count(), 2);
    EXPECT_EQ(menu.itemAt(0).title(), QStringLiteral("S"));
    EXPECT_EQ(menu.itemAt(1).title(), QStringLiteral("T"));

    shown.map->addNodeToSelection(project.a);
    // Jumping to S focuses it and moves its members by the same (450, 490): Low from (0, 0) to
    // (450, 490) and High from (100, 200) to (550, 690). The move edits the document, and the
    // earlier selection of A is cleared.
    menu.itemAt(0).trigger(); // jump to S
    EditorSettle();
    EXPECT_EQ(shown.map->focusSection(), section.get());
    EXPECT_EQ(low->centerPoint(), QPointF(450, 490));
    EXPECT_EQ(high->centerPoint(), QPointF(550, 690));
    EXPECT_TRUE(project.document->isDocumentEdited());
    EXPECT_TRUE(shown.map->compView()->selection().isEmpty());
    EXPECT_EQ(shown.shownNames().size(), 2);
    const QImage focused = EditorGrab(shown.viewport());
    // A focused section tints the map's background; (3, 3) is a corner point with no block on it.
    expectColour(shown.colourAt(focused, QPointF(3, 3)), rgb(0.8, 0.85, 0.87), "focus tint");

    // A member far down is lifted so that none lies below y = 100.
    shown.map->_focusOnSection(lowSection.get());
    // Deep's y goes from −400 to exactly 100.
    EXPECT_EQ(deep->centerPoint().y(), 100);

    shown.map->addNodeToSelection(deep);
    // Going back clears the focus and the selection, shows A and S on the full map, and brings
    // back the default background.
    shown.map->goBackFromSection();
    EditorSettle();
    EXPECT_FALSE(shown.map->focusSection());
    EXPECT_TRUE(shown.map->compView()->selection().isEmpty());
    EXPECT_TRUE(shown.viewOf(*project.a));
    EXPECT_TRUE(shown.viewOf(*section));
    expectColour(shown.colourAt(EditorGrab(shown.viewport()), QPointF(3, 3)), kBackground, "default background");
}

TEST(ProjectMapSections, MovingBlocksInAndOutKeepsOneSectionAndUndoes)
{
    MapProject project;
    auto sheet = addSheet(*project.graph, QStringLiteral("D"), QPointF(0, -500));
    auto first = addSection(*project.graph, QStringLiteral("A section"), {sheet});
    auto second = addSection(*project.graph, QStringLiteral("B section"), {});
    MapInWindow shown(project);
    ZWUndoManager* undo = project.document->undoManager();
    QList<QStringList> shownMenus;
    // The presenter stands in for the pop-up. It records each menu's titles and picks the second
    // entry at once.
    shown.map->setSectionMenuPresenter([&](const ZWMenuModel& menu, QObject*) {
        QStringList titles;
        for (const ZWMenuItem& item : menu.items())
            titles.append(item.title());
        shownMenus.append(titles);
        menu.itemAt(1).trigger(); // the user picks "B section"
    });

    shown.map->setFocusSection(first.get());
    shown.map->appPatchWasModified();
    shown.map->addNodeToSelection(sheet);
    // The action is routed by its name and reports that it was handled. The menu listed both
    // sections with "A section" first.
    ASSERT_TRUE(shown.map->handleAction(QStringLiteral("moveSelectedIntoSection:"), nullptr, shown.map->view()->window()));
    EXPECT_EQ(shownMenus, QList<QStringList>{(QStringList{QStringLiteral("A section"), QStringLiteral("B section")})});
    EXPECT_TRUE(second->containsNode(sheet.get()));
    EXPECT_FALSE(first->containsNode(sheet.get()));
    // The move takes D out of its old section and into the new one as a single undo step.
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Move Into Section"));
    ASSERT_TRUE(undo->undo());
    EXPECT_TRUE(first->containsNode(sheet.get()));
    EXPECT_FALSE(second->containsNode(sheet.get()));

    // A refresh is run after the undo before D is selected again and moved out of the focused
    // section.
    shown.map->appPatchWasModified();
    shown.map->addNodeToSelection(sheet);
    shown.map->moveSelectedOutOfFocusSection();
    EXPECT_FALSE(first->containsNode(sheet.get()));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Move Out of Section"));
    ASSERT_TRUE(undo->undo());
    EXPECT_TRUE(first->containsNode(sheet.get()));
    ASSERT_TRUE(undo->redo());
    EXPECT_FALSE(first->containsNode(sheet.get()));
}

TEST(ProjectMapEditing, UndoOfADeleteGivesBackTheReferencesOtherBlocksDropped)
{
    MapProject project;
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("Mode"));
    project.graph->addNode(slot);
    slot->setCenterPoint(QPointF(750, -100));
    auto switcher = std::make_shared<QBTSwitchNode>();
    switcher->setName(QStringLiteral("Route"));
    project.graph->addNode(switcher);
    switcher->setCenterPoint(QPointF(950, -100));
    // The switch holds a reference to the slot before the map is shown.
    switcher->setDataSlot(slot);
    MapInWindow shown(project);
    auto prompter = std::make_shared<ZWBatchPrompter>();
    prompter->answerButton(0);
    ZWPrompter::Scope scope(prompter);

    shown.map->addNodeToSelection(slot);
    // Deleting the slot, with the prompter answering "delete", clears the switch's reference. Undo
    // puts the reference back and redo clears it again.
    shown.map->deleteSelection();
    EditorSettle();
    ASSERT_FALSE(project.graph->containsNode(slot.get()));
    EXPECT_FALSE(switcher->dataSlot());
    ZWUndoManager* undo = project.document->undoManager();
    ASSERT_TRUE(undo->undo());
    EXPECT_EQ(switcher->dataSlot(), slot);
    ASSERT_TRUE(undo->redo());
    EXPECT_FALSE(switcher->dataSlot());
}
