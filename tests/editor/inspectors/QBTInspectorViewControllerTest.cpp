#include "CountingInspector.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "FakeEffectEditorWindow.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTInspectorEditCommandHandling.h"
#include "QBTInspectorViewController.h"
#include "QBTInspectorViewControllerDelegate.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "VivuAnimatedNodeValues.h"
#include "VivuDocumentServices.h"
#include "VivuKeyframe.h"
#include "VivuNode.h"
#include "VivuPatch.h"
#include "VivuTiledPatch.h"
#include "ZWFcurve.h"
#include "ZWGCommonUIController.h"
#include "ZWGListController.h"
#include "ZWNotificationCenter.h"
#include "ZWPaneTabHeaderView.h"
#include "ZWStyledShape.h"
#include "ZWUndoManager.h"

#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using S = QBTInspectorSection;

// The first parameter of the layer that a node with a value carries.
QString keyframeableParameter(const VivuLayer& layer)
{
    for (const QString& parameter : layer.allKeyframeableProperties()) {
        const VivuNodePtr node = layer.nodeForKeyframeableParameterNamed(parameter);
        if (node && VivuAnimatedNodeValues::valueForParameter(*node, parameter))
            return parameter;
    }
    return {};
}

// The project window as the host sees it, with an effect editor of its own when asked.
class FakeWindow : public QBTInspectorViewControllerDelegate {
public:
    QStringList calls;
    FakeEffectEditor* editor = nullptr;
    bool inspectionUIUpdatesAreDisabled() override { return false; }
    void startPickingSessionWithDelegate(VivuInspector*) override { calls << "startPicking"; }
    void endPickingSession() override { calls << "endPicking"; }
    void trackContentsInSequenceDidChange() override { calls << "tracks"; }
    void fragmentLevelLayoutPropertiesWereUpdated() override { calls << "layout"; }
    void projectLevelVisualPropertiesWereUpdated() override { calls << "visual"; }
    QBTEffectEditorWindow* torvixWindowController() override { return editor; }
};

// The shape-layer inspector as far as edit commands go: it takes them while `takes` is set.
class FakeShapeInspector : public CountingInspector, public QBTInspectorEditCommandHandling {
public:
    static inline bool takes = false;
    static inline QStringList handled;
    bool handleAction(const QString& selector, QObject*, QWidget*) override
    {
        if (takes)
            handled << selector;
        return takes;
    }
};

// Counts how often it is asked to show the keyframes of the document's current time.
class KeyframeCountingInspector : public CountingInspector {
public:
    static inline int keyframeRefreshes = 0;
    void updateKeyframeDisplayForCurrentTime() override { ++keyframeRefreshes; }
};

// A pane 120 points high, to show that sections take their inspector's height.
std::unique_ptr<VivuInspector> tallCountingInspector()
{
    auto* view = new QWidget;
    view->resize(200, 120);
    return std::make_unique<CountingInspector>(view);
}

class QBTInspectorViewControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        for (S section : {S::Clip, S::ClipSize, S::ClipFlow, S::ClipLayout, S::ClipInteract, S::Layer})
            QBTInspectorViewController::setInspectorFactory(section, tallCountingInspector);
        QBTInspectorViewController::setInspectorFactory(S::Shape, [] { return std::make_unique<FakeShapeInspector>(); });
        host = std::make_unique<QBTInspectorViewController>();
        window = std::make_unique<EditorTestWindow>(host->view(), QSize(260, 500));
        host->setDocument(project.document.get());
        host->setHostDelegate(&fake);
        EditorSettle();
    }
    void TearDown() override
    {
        for (int i = 0; i < kQBTInspectorSectionCount; ++i)
            QBTInspectorViewController::setInspectorFactory(static_cast<S>(i), nullptr);
        window.reset(); // deletes the host's view
        host.reset();
        FakeShapeInspector::takes = false;
        FakeShapeInspector::handled.clear();
    }

    void select(ZWObject* node, QList<ZWObject*> clips = {})
    {
        QVariantList nodes;
        if (node)
            nodes << ZWVariant(node->shared_from_this());
        QVariantList selected;
        for (ZWObject* clip : clips)
            selected << ZWVariant(clip->shared_from_this());
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                                   ZWObjectRef(project.document.get()),
                                                   {{"selectedProjectNodes", nodes}, {"selectedClips", selected}});
        EditorSettle();
    }
    ZWPaneTabHeaderView* tabs() const { return host->paneTabHeader(); }
    void clickTab(int index)
    {
        const QRectF rect = tabs()->tabRect(index);
        EditorInput::click(tabs(), rect.center());
        EditorSettle();
    }
    CountingInspector* counting(S section) const { return static_cast<CountingInspector*>(host->inspector(section)); }
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    EditorSmallProject project;
    FakeWindow fake;
    std::unique_ptr<QBTInspectorViewController> host;
    std::unique_ptr<EditorTestWindow> window;
};

QList<QPointF> pointsOf(const ZWFcurve* curve)
{
    QList<QPointF> points;
    if (!curve)
        return points;
    for (qint64 i = 0; i < curve->numberOfSegments(); ++i) {
        const KMCurveSegment s = curve->segmentAtIndex(i);
        if (i == 0)
            points << ZWSegmentStart(s);
        points << ZWSegmentEnd(s);
    }
    return points;
}

std::shared_ptr<ZWFcurve> curveThrough(const QList<QPointF>& points)
{
    auto curve = std::make_shared<ZWFcurve>(QStringLiteral("opacity"));
    std::vector<KMCurveSegment> segments;
    for (qsizetype i = 1; i < points.size(); ++i)
        segments.push_back(ZWCurveSegmentMake(0, points[i - 1], points[i]));
    curve->initWithSegmentCount(static_cast<qint64>(segments.size()), segments.data());
    return curve;
}

} // namespace

// Right after loading: the single tab "No selection" over an empty list.
TEST_F(QBTInspectorViewControllerTest, AfterLoadingOnlyNoSelectionShowsOverAnEmptyList)
{
    EXPECT_EQ(tabs()->tabTitles(), QStringList{"No selection"});
    EXPECT_TRUE(host->shownSections().isEmpty());
    EXPECT_EQ(host->listController()->documentView()->height(), 0);
    EXPECT_TRUE(tabs()->isVisible());
    EXPECT_FALSE(host->inClipFocusHeader()->isVisible());

    // The list shows the panel's grey (white 0.73) everywhere below the tab row; the tab row draws.
    const QImage grab = EditorGrab(host->view());
    const double ratio = EditorExpectedPixelRatio();
    const uint32_t grey = qRgb(186, 186, 186);
    for (QPoint point : {QPoint(10, 60), QPoint(130, 200), QPoint(250, 480)})
        EXPECT_EQ(EditorGrabPixel(grab, point * ratio), grey) << point.x() << "," << point.y();
    // The tab's title is drawn in white on the row.
    bool titleDrawn = false;
    for (int y = 0; y < 24 * ratio && !titleDrawn; ++y)
        for (int x = 0; x < 260 * ratio && !titleDrawn; ++x)
            titleDrawn = qGray(EditorGrabPixel(grab, QPoint(x, y))) > 235;
    EXPECT_TRUE(titleDrawn);
}

// The table of sections: 38 rows in list order, the map-section row (without its inspector here) 10 points high.
TEST_F(QBTInspectorViewControllerTest, EverySectionIsOneRowOfTheListInTableOrder)
{
    ZWGListController* list = host->listController();
    ASSERT_EQ(list->count(), kQBTInspectorSectionCount);
    for (const QBTInspectorSectionRow& row : QBTInspectorSectionTable()) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(list->itemAtIndex(static_cast<int>(row.section)), host->sectionItem(row.section));
        EXPECT_EQ(host->inspector(row.section)->delegate(), host.get());
    }
    EXPECT_EQ(host->sectionItem(S::MapSection)->view()->height(), 10);
    // A boxed section is its inspector's height + 30 + 4, a plain one + 6 + 4.
    EXPECT_EQ(host->sectionItem(S::ClipSize)->view()->height(), 120 + 34);
    select(project.first.get(), {project.button.get()});
    EXPECT_EQ(host->sectionItem(S::Clip)->view()->height(), 120 + 10) << "the element section is re-wrapped plain";
}

// An element pane that grows re-posts the selection, and its section is wrapped again at the new height.
TEST_F(QBTInspectorViewControllerTest, APaneThatGrowsIsWrappedAgainAtItsNewHeight)
{
    project.document->setFragmentInEditing(project.first.get());
    select(project.first.get(), {project.button.get()});
    VivuInspector* pane = host->inspector(S::Clip);
    pane->view()->resize(pane->view()->width(), 200);
    host->inspectorDidChangeViewSize(pane);
    EditorSettle();
    EXPECT_EQ(host->sectionItem(S::Clip)->view()->height(), 200 + 10);
    EXPECT_EQ(counting(S::Clip)->inspectedObject(), project.button.get());
    EXPECT_TRUE(host->isSectionShown(S::Clip));
}

// A tab the user chose stays across elements; a screen falls back to its single tab.
TEST_F(QBTInspectorViewControllerTest, TheChosenTabStaysAcrossElementsAndFallsBackForAScreen)
{
    select(project.first.get(), {project.button.get()});
    EXPECT_EQ(tabs()->tabTitles(), (QStringList{"Element", "Layout", "Data", "Interact"}));
    EXPECT_TRUE(host->isSectionShown(S::Clip));
    auto* caption = host->clipSelectionSubheader()->findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Selected element \"Next button\""));

    clickTab(3);
    EXPECT_EQ(tabs()->selectedTabIndex(), 3);
    EXPECT_EQ(host->shownSections(), (QList<S>{S::ClipInteract, S::ClipTriggers}));
    EXPECT_TRUE(host->sectionItem(S::ClipInteract)->view()->isVisible()) << "the repack showed the row";

    select(project.first.get(), {project.text.get()});
    EXPECT_EQ(tabs()->selectedTabIndex(), 3);
    EXPECT_EQ(host->shownSections(), (QList<S>{S::ClipInteract, S::ClipTriggers}));
    EXPECT_EQ(counting(S::ClipInteract)->inspectedObject(), project.text.get());

    select(project.first.get());
    EXPECT_EQ(tabs()->tabTitles(), QStringList{"Screen"});
    EXPECT_EQ(tabs()->selectedTabIndex(), 0);
    EXPECT_EQ(host->shownSections(), QList<S>{S::Fragment});

    select(nullptr);
    EXPECT_EQ(tabs()->tabTitles(), QStringList{"No selection"});
    EXPECT_TRUE(host->shownSections().isEmpty());
}

// Focus: the focus header replaces the tabs; the second tab shows the timeline sub-header and a list
// 25 points shorter; the return button leaves focus and selects the element again.
TEST_F(QBTInspectorViewControllerTest, FocusShowsItsHeaderAndTheReturnButtonReselectsTheElement)
{
    project.document->setFragmentInEditing(project.first.get());
    select(project.first.get(), {project.button.get()});
    const int fullHeight = host->scrollView()->height();
    clickTab(1);
    EXPECT_EQ(host->shownSections(), (QList<S>{S::ClipSize, S::ClipFlow, S::ClipLayout}));

    project.document->setClipInFocus(project.button.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification,
                                               ZWObjectRef(project.document.get()));
    EditorSettle();
    EXPECT_FALSE(tabs()->isVisible());
    EXPECT_TRUE(host->inClipFocusHeader()->isVisible());
    EXPECT_TRUE(host->shownSections().isEmpty()) << "no element section in focus";
    EXPECT_TRUE(host->timelineSelectionSubheader()->isVisible());
    EXPECT_EQ(host->scrollView()->height(), fullHeight - 25);

    QWidget* back = host->focusReturnButton();
    ASSERT_NE(back, nullptr);
    EditorInput::click(back, QPointF(back->width() / 2.0, back->height() / 2.0));
    EditorSettle();
    EXPECT_EQ(project.document->clipInFocus(), nullptr);
    EXPECT_TRUE(tabs()->isVisible());
    EXPECT_FALSE(host->inClipFocusHeader()->isVisible());
    EXPECT_EQ(host->scrollView()->height(), fullHeight);
    EXPECT_EQ(tabs()->tabTitles(), (QStringList{"Element", "Layout", "Data", "Interact"}));
    EXPECT_EQ(counting(S::Clip)->inspectedObject(), project.button.get());
    EXPECT_EQ(host->shownSections(), (QList<S>{S::ClipSize, S::ClipFlow, S::ClipLayout}));
}

// A selection inside a focused element: the info line and the layer sections; the document itself
// selected gives the pattern and gradient panes nothing.
TEST_F(QBTInspectorViewControllerTest, LayerSelectionsShowTheirSectionsAndInfo)
{
    const std::shared_ptr<VivuLayer> title = project.button->textLayer();
    ASSERT_TRUE(title);
    QObject pane;
    auto post = [&](QBTDocument* document, QVariantList layers, bool documentSelected = false) {
        pane.setProperty("document", ZWVariant(document->sharedAs<ZWObject>()));
        pane.setProperty("selectedLayers", layers);
        pane.setProperty("selectionIsDocument", documentSelected);
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentIntraElementSelectionDidChangeNotification, ZWObjectRef(&pane));
        EditorSettle();
    };
    post(project.document.get(), {ZWVariant(title)});
    EXPECT_EQ(host->infoField()->text(), QStringLiteral("Layer '%1'").arg(title->name()));
    EXPECT_EQ(host->shownSections(), (QList<S>{S::Layer, S::Text}));
    EXPECT_EQ(host->inspector(S::Text)->inspectedObject(), title.get());

    post(project.document.get(), {ZWVariant(title), ZWVariant(project.button)});
    EXPECT_EQ(host->infoField()->text(), QStringLiteral("Multiple layers selected"));
    EXPECT_TRUE(host->shownSections().isEmpty());

    auto other = std::make_shared<QBTDocument>();
    post(other.get(), {ZWVariant(title)});
    EXPECT_EQ(host->infoField()->text(), QStringLiteral("Multiple layers selected")) << "another document's";

    post(project.document.get(), {}, true);
    EXPECT_EQ(host->infoField()->text(), QStringLiteral("Document is selected"));
    EXPECT_EQ(host->inspector(S::Pattern)->inspectedObject(), nullptr);
    EXPECT_FALSE(host->isSectionShown(S::Pattern));
    EXPECT_FALSE(host->isSectionShown(S::Gradient));
}

// A shape with a gradient fill shows "Gradient" and hides "Pattern"; a solid fill hides both; an object
// without a fill style counts as a pattern. The pane is told the node that holds the fill.
TEST_F(QBTInspectorViewControllerTest, FillStylesChooseThePatternOrGradientSection)
{
    QObject selection;
    auto post = [&](const std::shared_ptr<ZWObject>& object) {
        selection.setProperty("selectedObjects", QVariantList{ZWVariant(object)});
        selection.setProperty("node", ZWVariant(project.button));
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentSubObjectSelectionDidChangeNotification,
                                                   ZWObjectRef(&selection), {});
    };
    auto shape = std::make_shared<ZWStyledShape>();
    shape->setFillStyle(ZWStyledShape::FillGradient);
    post(shape);
    EXPECT_TRUE(host->isSectionShown(S::Gradient));
    EXPECT_FALSE(host->isSectionShown(S::Pattern));
    EXPECT_EQ(host->inspector(S::Gradient)->inspectedObject(), shape.get());
    EXPECT_EQ(host->inspector(S::Gradient)->property("nodeContainingInspectedObject").value<ZWObjectRef>().zwObject(),
              project.button.get());
    EXPECT_TRUE(host->sectionItem(S::Gradient)->view()->isVisible()) << "the list repacks at once";

    shape->setFillStyle(ZWStyledShape::FillColor);
    post(shape);
    EXPECT_FALSE(host->isSectionShown(S::Gradient));
    EXPECT_FALSE(host->isSectionShown(S::Pattern));

    post(project.text);
    EXPECT_TRUE(host->isSectionShown(S::Pattern));
    EXPECT_FALSE(host->isSectionShown(S::Gradient));
}

// An auto-keyframeable edit of a layer's node: the layer records it and the layer's patch posts, a
// change without a new key marked spatial only.
TEST_F(QBTInspectorViewControllerTest, AutoKeyframeReportsPostTheLayersPatch)
{
    project.document->setFragmentInEditing(project.first.get());
    const std::shared_ptr<VivuLayer> layer = project.button->textLayer();
    const QString parameter = keyframeableParameter(*layer);
    layer->owner()->setAutokeyframingEnabled(false);
    VivuInspector* pane = host->inspector(S::Layer);
    pane->inspectObject(layer.get());
    QList<QVariantMap> posted;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(layer->owner()),
        [&](const ZWNotification& n) { posted << n.userInfo(); });
    const VivuNodePtr node = layer->nodeForKeyframeableParameterNamed(parameter);
    host->inspectorDidUpdateAutoKeyframeableProperties(
        pane, {{"modifiedNode", ZWVariant(node)}, {"modifiedProperties", QStringList{parameter}}});
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].value("isSpatialChangeOnly"), QVariant(true));
    EXPECT_FALSE(posted[0].contains("modifiedParameterFcurves")) << "no key at the frame";
    EXPECT_EQ(ZWObjectFromVariant(posted[0].value("modifiedNode")), node);

    // With a key at the frame the edited parameters travel along.
    host->inspectorToggleKeyframeForParameterNamed(pane, parameter);
    posted.clear();
    host->inspectorDidUpdateAutoKeyframeableProperties(
        pane, {{"modifiedNode", ZWVariant(node)}, {"modifiedProperties", QStringList{parameter}}});
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(posted.last().value("modifiedParameterFcurves"), QVariant(QStringList{parameter}));
}

// A layout request lays the screen out with the focus cleared around it, keeps the focus, and posts the
// focused element's patch.
TEST_F(QBTInspectorViewControllerTest, ALayoutRequestKeepsTheFocusAndPostsTheFocusedPatch)
{
    project.document->setFragmentInEditing(project.first.get());
    project.document->setClipInFocus(project.button.get());
    QList<const void*> posted;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, nullptr, [&](const ZWNotification& n) { posted << n.object().identity(); });
    VivuInspector* pane = host->inspector(S::ClipSize);
    pane->inspectObject(project.button.get());
    host->inspectorNeedsLayout(pane);
    EXPECT_EQ(project.document->clipInFocus(), project.button.get());
    EXPECT_TRUE(posted.contains(ZWObjectRef(project.button->patchForFocusEditing().get()).identity()));
    project.document->setClipInFocus(nullptr);
}

// However many selection changes come in one event, the list is laid out once.
TEST_F(QBTInspectorViewControllerTest, ThreeSelectionChangesInOneEventGiveOneRepack)
{
    QSignalSpy repacks(host->listController(), &ZWGListController::repacked);
    auto post = [&](QList<ZWObject*> clips) {
        QVariantList selected;
        for (ZWObject* clip : clips)
            selected << ZWVariant(clip->shared_from_this());
        ZWNotificationCenter::defaultCenter().post(
            kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(project.document.get()),
            {{"selectedProjectNodes", QVariantList{ZWVariant(project.first)}}, {"selectedClips", selected}});
    };
    post({project.button.get()});
    post({project.text.get()});
    post({});
    EXPECT_EQ(repacks.count(), 0);
    EditorSettle();
    EXPECT_EQ(repacks.count(), 1);
    EXPECT_EQ(host->shownSections(), QList<S>{S::Fragment});

    // A selection of another document is not this panel's.
    auto other = std::make_shared<QBTDocument>();
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                               ZWObjectRef(other.get()), {{"selectedProjectNodes", QVariantList()}});
    EditorSettle();
    EXPECT_EQ(tabs()->tabTitles(), QStringList{"Screen"});
    EXPECT_EQ(repacks.count(), 1);
}

// Edit commands go to the shape-layer inspector first; what it does not take is left to the window.
TEST_F(QBTInspectorViewControllerTest, EditCommandsReachTheShapeInspectorFirst)
{
    EXPECT_FALSE(host->handleAction("copy:", nullptr, window->window()));
    FakeShapeInspector::takes = true;
    EXPECT_TRUE(host->handleAction("copy:", nullptr, window->window()));
    EXPECT_TRUE(host->handleAction("duplicateSelected:", nullptr, window->window()));
    EXPECT_FALSE(host->handleAction("selectAll:", nullptr, window->window()));
    EXPECT_EQ(FakeShapeInspector::handled, (QStringList{"copy:", "duplicateSelected:"}));
}

// Leaving the application hides an open effect editor, coming back shows it, a second return does
// nothing; the services forward to the window.
TEST_F(QBTInspectorViewControllerTest, TheEffectEditorHidesWhileTheApplicationIsInactive)
{
    FakeEffectEditor editor;
    fake.editor = &editor;
    editor.visible = true;
    host->appDidDeactivate();
    EXPECT_FALSE(editor.visible);
    host->appDidActivate();
    EXPECT_TRUE(editor.visible);
    EXPECT_EQ(editor.fronts, 1);
    host->appDidActivate();
    EXPECT_EQ(editor.fronts, 1);
    editor.visible = false;
    host->appDidDeactivate();
    host->appDidActivate();
    EXPECT_EQ(editor.fronts, 1) << "a hidden editor stays hidden";

    VivuInspector* pane = host->inspector(S::ClipSize);
    host->startPickingSessionForInspector(pane);
    host->endPickingSessionForInspector(pane);
    host->inspectorDidChangeClipPositionsInSequence(pane);
    host->inspectorDidChangeFragmentLevelLayoutProperties(pane);
    host->inspectorDidUpdateProjectLevelVisualProperties(pane);
    EXPECT_EQ(fake.calls, (QStringList{"startPicking", "endPicking", "tracks", "layout", "visual"}));
    EXPECT_EQ(host->documentForInspector(pane), project.document.get());
    EXPECT_FALSE(host->updatesAreDisabledForInspector(pane));
    host->setHostDelegate(nullptr);
    EXPECT_TRUE(host->updatesAreDisabledForInspector(pane)) << "no window: no updates";
}

// The host follows the screen in editing: a layout change of the new screen's element refreshes the
// size, flow and edge-rule panes.
TEST_F(QBTInspectorViewControllerTest, LayoutChangesOfTheScreenInEditingRefreshTheLayoutPanes)
{
    auto third = std::make_shared<QBTButtonClip>();
    project.document->setFragmentInEditing(project.second.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification,
                                               ZWObjectRef(project.document.get()));
    select(project.second.get(), {third.get()});
    clickTab(1);
    const int before = counting(S::ClipSize)->refreshes;
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(project.second->tiledPatch().get()),
                                               {{"layoutModifiedForClips", QVariantList{ZWVariant(third)}}});
    EXPECT_EQ(counting(S::ClipSize)->refreshes, before + 1);
    EXPECT_EQ(counting(S::ClipFlow)->refreshes, before + 1);
    EXPECT_EQ(counting(S::ClipLayout)->refreshes, before + 1);

    // Another element's layout, or another screen's patch, refreshes nothing.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(project.second->tiledPatch().get()),
                                               {{"layoutModifiedForClips", QVariantList{ZWVariant(project.button)}}});
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(project.first->tiledPatch().get()),
                                               {{"layoutModifiedForClips", QVariantList{ZWVariant(third)}}});
    EXPECT_EQ(counting(S::ClipSize)->refreshes, before + 1);
}

// Keyframes added to a curve keep it joined: a table of curves and times.
TEST(QBTInspectorKeyframeCurve, AddingAKeyframeKeepsTheCurveJoined)
{
    struct Row {
        const char* name;
        QList<QPointF> curve;
        double t;
        QList<QPointF> expected;
    };
    const QList<Row> rows = {
        {"an empty curve at 0", {}, 0, {{0, 0}, {1.0, 0}}},
        {"an empty curve later", {}, 0.5, {{0, 0}, {0.5, 0}}},
        {"before the first key", {{1, 10}, {2, 20}}, 0.5, {{0.5, 10}, {1, 10}, {2, 20}}},
        {"inside, at the curve's value", {{1, 10}, {2, 20}}, 1.5, {{1, 10}, {1.5, 15}, {2, 20}}},
        {"after the last key", {{1, 10}, {2, 20}}, 3, {{1, 10}, {2, 20}, {3, 20}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto curve = curveThrough(row.curve);
        QBTInspectorViewController::addKeyframeAtTime(row.t, *curve, 24);
        EXPECT_EQ(pointsOf(curve.get()), row.expected);
    }
    auto curve = curveThrough({{0, 0}, {1, 10}, {2, 0}});
    QBTInspectorViewController::deleteKeyframeAtTime(1, *curve, 24);
    EXPECT_EQ(pointsOf(curve.get()), (QList<QPointF>{{0, 0}, {2, 0}}));
    QBTInspectorViewController::deleteKeyframeAtTime(1.5, *curve, 24);
    EXPECT_EQ(pointsOf(curve.get()), (QList<QPointF>{{0, 0}, {2, 0}})) << "no point there: nothing";
}

// Toggles and deletes through the layer, each one undo step that undo and redo replay.
TEST_F(QBTInspectorViewControllerTest, KeyframeTogglesAndDeletesAreUndoable)
{
    project.document->setFragmentInEditing(project.first.get());
    VivuLayer& layer = *project.button->textLayer();
    const QString kCenterX = keyframeableParameter(layer);
    ASSERT_FALSE(kCenterX.isEmpty());
    VivuPatch* patch = layer.owner();
    ASSERT_TRUE(patch && host->patchInEditing());
    // Half a second in: the layer's own empty keyframes (where it hides) hold no values.
    const qint64 later = (patch->framesPerSecond() > 0 ? qRound64(patch->framesPerSecond()) : 24) / 2;
    VivuInspector* pane = host->inspector(S::Layer);
    pane->inspectObject(&layer);
    undo()->removeAllActions();
    // The frames whose keyframe holds the parameter.
    auto keyed = [&] {
        QList<qint64> frames;
        for (const VivuKeyframePtr& key : layer.keyframes())
            if (key->containsKey(kCenterX))
                frames << key->frameIndex();
        return frames;
    };
    // Each press is an event of its own, so each is its own undo step.
    auto press = [&] {
        host->inspectorToggleKeyframeForParameterNamed(pane, kCenterX);
        EditorSettle();
    };
    const VivuNodePtr node = layer.nodeForKeyframeableParameterNamed(kCenterX);
    ASSERT_TRUE(node);
    const double value = VivuAnimatedNodeValues::valueForParameter(*node, kCenterX).value_or(0);

    // No curve: a keyframe holding the node's value; undo leaves none, redo puts it back.
    project.document->setCurrentFrame(0);
    press();
    ASSERT_EQ(keyed(), QList<qint64>{0});
    EXPECT_DOUBLE_EQ(layer.keyframeAtFrame(0)->valueForKey(kCenterX).toDouble(), value);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Keyframe"));
    undo()->undo();
    EXPECT_TRUE(keyed().isEmpty());
    undo()->redo();
    EXPECT_EQ(keyed(), QList<qint64>{0});

    // A key half a second later is added; pressing there again removes it; undo brings it back.
    project.document->setCurrentFrame(later);
    ASSERT_EQ(pane->currentFrameInLayer(), later);
    press();
    EXPECT_EQ(keyed(), (QList<qint64>{0, later}));
    press();
    EXPECT_EQ(keyed(), QList<qint64>{0});
    undo()->undo();
    EXPECT_EQ(keyed(), (QList<qint64>{0, later}));

    // Delete all, undo, redo.
    host->inspectorDeleteAllKeyframesForParameterNamed(pane, kCenterX);
    EditorSettle();
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Keyframes for Parameter"));
    EXPECT_TRUE(keyed().isEmpty());
    undo()->undo();
    EXPECT_EQ(keyed(), (QList<qint64>{0, later}));
    undo()->redo();
    EXPECT_TRUE(keyed().isEmpty());
}

// With auto-keyframing off, a press on a key whose node was edited since stores the new value, and
// one undo puts the old value back.
TEST_F(QBTInspectorViewControllerTest, AKeyUpdatedWithAutoKeyframingOffIsUndoneByOneUndo)
{
    project.document->setFragmentInEditing(project.first.get());
    VivuLayer& layer = *project.button->textLayer();
    const QString kCenterX = keyframeableParameter(layer);
    ASSERT_FALSE(kCenterX.isEmpty());
    VivuPatch* patch = host->patchInEditing();
    ASSERT_TRUE(patch);
    patch->setAutokeyframingEnabled(false);
    VivuInspector* pane = host->inspector(S::Layer);
    pane->inspectObject(&layer);
    project.document->setCurrentFrame(0);
    host->inspectorToggleKeyframeForParameterNamed(pane, kCenterX);
    const double original = layer.keyframeAtFrame(0)->valueForKey(kCenterX).toDouble();
    undo()->removeAllActions();

    const VivuNodePtr node = layer.nodeForKeyframeableParameterNamed(kCenterX);
    ASSERT_TRUE(VivuAnimatedNodeValues::setValueForParameter(*node, kCenterX, original + 40));
    host->inspectorToggleKeyframeForParameterNamed(pane, kCenterX);
    EXPECT_DOUBLE_EQ(layer.keyframeAtFrame(0)->valueForKey(kCenterX).toDouble(), original + 40) << "the key stays";
    ASSERT_TRUE(undo()->canUndo());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Keyframe"));
    undo()->undo();
    EXPECT_DOUBLE_EQ(layer.keyframeAtFrame(0)->valueForKey(kCenterX).toDouble(), original);
    EXPECT_FALSE(undo()->canUndo());
}

// A change of the document's time refreshes the keyframes the layer panes show; another document's does not.
TEST_F(QBTInspectorViewControllerTest, TheDocumentsTimeRefreshesTheKeyframesShown)
{
    QBTInspectorViewController::setInspectorFactory(S::Layer, [] { return std::make_unique<KeyframeCountingInspector>(); });
    QBTInspectorViewController timed;
    timed.setDocument(project.document.get());
    KeyframeCountingInspector::keyframeRefreshes = 0;
    EditorSmallProject other;
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentTimeDidChangeNotification, ZWObjectRef(other.document.get()));
    EXPECT_EQ(KeyframeCountingInspector::keyframeRefreshes, 0);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentTimeDidChangeNotification, ZWObjectRef(project.document.get()));
    // The host of the fixture has counting panes of its own; only this host's layer pane counts.
    EXPECT_EQ(KeyframeCountingInspector::keyframeRefreshes, 1);
    timed.setDocument(nullptr);
}
