#include "BrevaneInitialize.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "EffectTreeTestSupport.h"
#include "FakeEffectEditorWindow.h"
#include "GlyvexTree.h"
#include "QBTDocument.h"
#include "QBTInspectorSections.h"
#include "QBTInspectorViewController.h"
#include "QBTLayerEditorsRegister.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QuietInspectorWindow.h"
#include "VivuAdjustmentLayer.h"
#include "VivuAdjustmentLayerInspector.h"
#include "VivuBitmapLayer.h"
#include "VivuCanvasElement.h"
#include "VivuElementEffectInspector.h"
#include "VivuImageElement.h"
#include "VivuKeyframe.h"
#include "VivuLayerEffectInspector.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuSlidersListController.h"
#include "VivuTorvixFilterNode.h"
#include "ZWBatchPrompter.h"
#include "ZWColorWell.h"
#include "ZWGColorPickerController.h"
#include "ZWGSliderAndFieldController.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

using S = QBTInspectorSection;

constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGrey = 0xff808080;
constexpr uint32_t kDarkRed = 0xff800000; // (255, 0, 0) × (128, 128, 128)

// The project window with an effect-graph editor of its own.
class EditorWindow : public QuietInspectorWindow {
public:
    FakeEffectEditor editor;
    QBTEffectEditorWindow* torvixWindowController() override { return &editor; }
};

// The .torvix text of a tree (none: empty), to compare trees by what they are.
QByteArray treeText(const std::shared_ptr<GlyvexTree>& tree)
{
    return tree ? tree->dotTorvixXMLData() : QByteArray();
}

// The three panels on windows of their own, answered by the real inspector host of the small project's
// first screen. On the screen: an image element starting at frame 20 that holds two picture layers
// (grey over red, both 40 × 20 at its middle), a canvas element holding a third, and an adjustment
// layer.
class VivuEffectInspectorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EditorUseTestLook();
        BrevaneInitialize(0, 0, nullptr);
    }

    void SetUp() override
    {
        VivuLayerEffectInspector::resetNotSelectedAlertCount();
        VivuAdjustmentLayerInspector::resetNotSelectedAlertCount();
        VivuElementEffectInspector::resetNotSelectedAlertCount();
        project.document->setFragmentInEditing(project.first.get());
        patch = project.document->tiledPatch();
        ASSERT_TRUE(patch);
        patch->setIsTimeVariant(true);

        element = std::make_shared<VivuImageElement>();
        element->initWithName(QStringLiteral("pictures"));
        patch->addLayer(element);
        element->setInFrame(20);
        red = picture(QStringLiteral("red"), Qt::red);
        grey = picture(QStringLiteral("grey"), QColor(128, 128, 128));
        element->addContentLayers({red}, 0);
        element->addContentLayers({grey}, 0);
        canvas = std::make_shared<VivuCanvasElement>();
        canvas->initWithName(QStringLiteral("canvas"));
        patch->addLayer(canvas);
        drawn = picture(QStringLiteral("drawn"), Qt::blue);
        canvas->addContentLayers({drawn}, 0);
        adjustment = VivuLayer::create<VivuAdjustmentLayer>(QStringLiteral("adjust"));
        patch->addLayer(adjustment);

        host = std::make_unique<QBTInspectorViewController>();
        host->setDocument(project.document.get());
        host->setHostDelegate(&hostWindow);
        layerPanel = std::make_unique<VivuLayerEffectInspector>();
        layerPanel->setDelegate(host.get());
        window = std::make_unique<EditorTestWindow>(layerPanel->view(), layerPanel->view()->size());
        EditorSettle();
    }
    void TearDown() override
    {
        window.reset();
        layerPanel.reset();
        host.reset();
        for (int i = 0; i < kQBTInspectorSectionCount; ++i)
            QBTInspectorViewController::setInspectorFactory(static_cast<S>(i), nullptr);
    }

    std::shared_ptr<VivuBitmapLayer> picture(const QString& name, const QColor& colour)
    {
        auto layer = VivuLayer::create<VivuBitmapLayer>(name);
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        EXPECT_TRUE(layer->loadImage(image));
        return layer;
    }
    // Both pictures at the middle of the element.
    void centrePictures()
    {
        const QSizeF size = element->subpatch()->canvasSize();
        for (const auto& layer : {red, grey}) {
            auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get());
            ASSERT_TRUE(transform);
            transform->setAnchorPoint(QPointF(20, 10));
            transform->setCenterPoint(QPointF(size.width() / 2, size.height() / 2));
        }
    }
    uint32_t renderedCentre() const
    {
        const QSizeF size = element->subpatch()->canvasSize();
        const std::shared_ptr<ZWKMPixelBuffer> rendered = renderRegion(*element->subpatch(), QRectF(QPointF(0, 0), size));
        return rendered ? pixelAt(*rendered, int(size.width() / 2), int(size.height() / 2)) : 0;
    }
    void inspect(VivuEffectInspectorBase& panel, ZWObject* object)
    {
        panel.inspectObject(object);
        EditorSettle();
    }
    static std::shared_ptr<VivuTorvixFilterNode> filterOf(const VivuLayer& layer)
    {
        return std::dynamic_pointer_cast<VivuTorvixFilterNode>(layer.filterNode());
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    EditorSmallProject project;
    VivuPatch* patch = nullptr;
    std::shared_ptr<VivuImageElement> element;
    std::shared_ptr<VivuBitmapLayer> red, grey, drawn;
    std::shared_ptr<VivuCanvasElement> canvas;
    std::shared_ptr<VivuAdjustmentLayer> adjustment;
    EditorWindow hostWindow;
    std::unique_ptr<QBTInspectorViewController> host;
    std::unique_ptr<VivuLayerEffectInspector> layerPanel;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// A clip layer shows its blending disabled on the first item whatever its mode; inside a canvas element
// the warning shows for multiply and not for "Lighten".
TEST_F(VivuEffectInspectorsTest, BlendingControlsFollowClipLayersAndCanvasElements)
{
    ZWPopUpButton* popUp = layerPanel->blendingPopUp();
    ASSERT_TRUE(popUp);
    for (quint64 mode : {quint64(0), quint64(1), quint64(4096)}) {
        SCOPED_TRACE(mode);
        grey->setIsClipLayer(true);
        grey->setBlendMode(mode);
        inspect(*layerPanel, grey.get());
        EXPECT_FALSE(popUp->isEnabled());
        EXPECT_FALSE(layerPanel->editBlendTreeButton()->isEnabled());
        EXPECT_EQ(popUp->currentIndex(), 0);
        EXPECT_EQ(layerPanel->blendingInfoField()->text(), QStringLiteral("Blending can't be applied to clipping layers."));
    }
    grey->setIsClipLayer(false);

    const struct {
        quint64 mode;
        bool warning;
    } canvasCases[] = {{0, false}, {1, true}, {2, false}, {4096, true}};
    for (const auto& c : canvasCases) {
        SCOPED_TRACE(c.mode);
        drawn->setBlendMode(c.mode);
        inspect(*layerPanel, drawn.get());
        EXPECT_EQ(layerPanel->blendingWarningButton()->isVisible(), c.warning);
        EXPECT_TRUE(popUp->isEnabled());
    }
    grey->setBlendMode(1);
    inspect(*layerPanel, grey.get());
    EXPECT_FALSE(layerPanel->blendingWarningButton()->isVisible()) << "outside a canvas";

    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    inspect(*layerPanel, drawn.get());
    drawn->setBlendMode(1);
    layerPanel->updateDisplay();
    EditorInput::click(layerPanel->blendingWarningButton(), QPointF(5, 5));
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText,
              QStringLiteral("The blending mode you have selected cannot be rendered inside this element."));
    EXPECT_EQ(prompter->records()[0].alert.buttons, QStringList{QStringLiteral("Ok")});

    // A shape layer drawn by the canvas cannot show its filter: the filter warning tells so.
    auto shape = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shape"));
    canvas->addContentLayers({shape}, 0);
    inspect(*layerPanel, shape.get());
    EXPECT_FALSE(layerPanel->filterWarningButton()->isVisible()) << "the filter is off";
    shape->setTorvixFilterEnabled(true);
    layerPanel->updateDisplay();
    ASSERT_TRUE(layerPanel->filterWarningButton()->isVisible());
    EditorInput::click(layerPanel->filterWarningButton(), QPointF(5, 5));
    ASSERT_EQ(prompter->records().size(), 2);
    EXPECT_EQ(prompter->records()[1].alert.messageText,
              QStringLiteral("The filter that you have selected cannot be rendered for this type of layer."));
    EXPECT_TRUE(prompter->records()[1].alert.informativeText.startsWith(
        QStringLiteral("This filter has been applied to a Shape layer that's contained in a Canvas element. \n")));
}

// Choosing "Multiply" stores mode 1 and the grey picture multiplies the red one; the last item stores
// the custom mode and enables its edit button; undo goes back to normal blending and the grey picture.
TEST_F(VivuEffectInspectorsTest, ChoosingABlendingModeRendersItAndUndoes)
{
    centrePictures();
    inspect(*layerPanel, grey.get());
    EXPECT_TRUE(nearARGB(renderedCentre(), kGrey)) << describeARGB(renderedCentre()).toStdString();

    ZWPopUpButton* popUp = layerPanel->blendingPopUp();
    ASSERT_TRUE(EditorUser::choosePopUpItem(popUp, QStringLiteral("Multiply")));
    EditorSettle();
    EXPECT_EQ(grey->blendMode(), 1u);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Layer Blending Mode"));
    EXPECT_FALSE(layerPanel->editBlendTreeButton()->isEnabled());
    EXPECT_TRUE(nearARGB(renderedCentre(), kDarkRed)) << describeARGB(renderedCentre()).toStdString();

    undo()->undo();
    EditorSettle();
    EXPECT_EQ(grey->blendMode(), 0u);
    EXPECT_EQ(popUp->currentIndex(), 0);
    EXPECT_TRUE(nearARGB(renderedCentre(), kGrey)) << describeARGB(renderedCentre()).toStdString();

    ASSERT_TRUE(EditorUser::choosePopUpItem(popUp, popUp->itemText(popUp->count() - 1)));
    EditorSettle();
    EXPECT_EQ(grey->blendMode(), 4096u);
    EXPECT_TRUE(layerPanel->editBlendTreeButton()->isEnabled());
    EXPECT_EQ(layerPanel->blendingInfoField()->text(), QStringLiteral("Create fully custom layer blending with Torvix."));
}

// The filter box switches the layer's filter; undo switches it back. Moving a colour picker changes no
// value of the filter node.
TEST_F(VivuEffectInspectorsTest, TheFilterBoxTogglesTheFilterAndColourPickersChangeNothing)
{
    inspect(*layerPanel, grey.get());
    QCheckBox* box = layerPanel->filterCheckBox();
    ASSERT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    EditorInput::click(box, QPointF(8, box->height() / 2.0));
    EditorSettle();
    EXPECT_TRUE(grey->torvixFilterEnabled());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Layer Filter"));
    undo()->undo();
    EditorSettle();
    EXPECT_FALSE(grey->torvixFilterEnabled());
    EXPECT_FALSE(box->isChecked());

    const std::shared_ptr<VivuTorvixFilterNode> filter = filterOf(*grey);
    ASSERT_TRUE(filter);
    const QVariantMap before = filter->_renderContextPlist();
    const bool couldUndo = undo()->canUndo();
    ZWColorWell* well = layerPanel->slidersList()->colorPickerEntry(1)->colorWell();
    EditorInput::click(well, QPointF(5, 5));
    ZWColorWell::sharedColorPanel()->setCurrentColor(QColor(10, 200, 30));
    EditorSettle();
    EXPECT_NEAR(layerPanel->slidersList()->colorPickerEntry(1)->rgbaValue()[1], 200 / 255.0, 1e-6) << "the picker took it";
    EXPECT_EQ(filter->_renderContextPlist(), before);
    EXPECT_EQ(undo()->canUndo(), couldUndo) << "no step";
    ZWColorWell::sharedColorPanel()->hide();
}

// Typing a 40-character label for slider 3 and Return keeps its first 30 characters as the name of
// slider index 2 and shows them; undo brings the former name back; a name is trimmed; a layer without
// a filter shows why.
TEST_F(VivuEffectInspectorsTest, RenamingASliderKeepsThirtyCharactersAndUndoes)
{
    const std::shared_ptr<VivuTorvixFilterNode> filter = filterOf(*grey);
    ASSERT_TRUE(filter);
    filter->setCustomNameForSliderAtIndex(QStringLiteral("Soft"), 2);
    inspect(*layerPanel, grey.get());
    ZWGSliderAndFieldController* slider = layerPanel->slidersList()->sliderControl(2);
    EXPECT_EQ(slider->labelField()->text(), QStringLiteral("Soft"));

    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    EditorUser::typeText(slider->labelField(), typed);
    EditorSettle();
    EXPECT_EQ(filter->customNameForSliderAtIndex(2), typed.left(30));
    EXPECT_EQ(slider->labelField()->text(), typed.left(30));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Rename Slider"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(filter->customNameForSliderAtIndex(2), QStringLiteral("Soft"));
    EXPECT_EQ(slider->labelField()->text(), QStringLiteral("Soft"));

    const struct {
        const char* label;
        const char* stored;
    } cases[] = {{"  Glow\n", "Glow"}, {"\t Edge  ", "Edge"}};
    for (const auto& c : cases) {
        slider->setLabel(QString::fromUtf8(c.label));
        layerPanel->labelDidChangeInListController(layerPanel->slidersList(), slider);
        EXPECT_EQ(filter->customNameForSliderAtIndex(2), QString::fromUtf8(c.stored)) << c.label;
    }
    // A pair of UTF-16 halves at the cut is not split.
    const QString emoji = QString(29, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b");
    EXPECT_EQ(VivuEffectInspectorBase::cleanedSliderName(emoji), QString(29, QLatin1Char('a')));

    inspect(*layerPanel, adjustment.get());
    EXPECT_FALSE(layerPanel->filterCheckBox()->isEnabled());
    EXPECT_FALSE(layerPanel->editFilterButton()->isEnabled());
    EXPECT_EQ(layerPanel->filterInfoField()->text(), QStringLiteral("This layer doesn't support filters."));
}

// With auto-keyframing on, dragging slider 1 of a layer inside an element that starts at frame 20, at
// document frame 25, keys "slider1" at layer frame 5; one undo takes the whole drag back.
TEST_F(VivuEffectInspectorsTest, DraggingASliderKeysItAtTheLayerFrameAsOneStep)
{
    for (VivuPatch* p : {patch, element->subpatch().get()}) {
        p->setIsTimeVariant(true);
        p->setAutokeyframingEnabled(true);
    }
    project.document->setCurrentFrame(25);
    inspect(*layerPanel, grey.get());
    const std::shared_ptr<VivuTorvixFilterNode> filter = filterOf(*grey);
    const double before = filter->doubleValueForSliderAtIndex(0);
    QSlider* track = layerPanel->slidersList()->sliderControl(0)->slider();
    // From the handle (slider 1 starts at 0.5) to the right end.
    EditorInput::drag(track, QPointF(track->width() / 2.0, track->height() / 2.0),
                      QPointF(track->width() - 4, track->height() / 2.0));
    EditorSettle();
    EXPECT_GT(filter->doubleValueForSliderAtIndex(0), 0.9);
    const VivuKeyframePtr key = grey->keyframeAtFrame(5);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->containsKey(QStringLiteral("slider1")));
    EXPECT_DOUBLE_EQ(key->valueForKey(QStringLiteral("slider1")).toDouble(), filter->doubleValueForSliderAtIndex(0));
    EXPECT_FALSE(grey->keyframeAtFrame(25));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Torvix Filter Slider Value Change"));
    EXPECT_TRUE(layerPanel->slidersList()->keyframeButton(0)->isSelectedForSegment(0));

    undo()->undo();
    EditorSettle();
    EXPECT_FALSE(grey->keyframeAtFrame(5));
    EXPECT_DOUBLE_EQ(filter->doubleValueForSliderAtIndex(0), before);
    EXPECT_NE(undo()->undoActionName(), QStringLiteral("Torvix Filter Slider Value Change")) << "the drag was one step";
}

// A key on slider 1 at layer frame 5 of a layer in an element starting at frame 20 shows at document
// frame 25 on that slider's key button only, which draws as a key button selected by hand.
TEST_F(VivuEffectInspectorsTest, KeyButtonsShowTheKeysOfTheLayerFrame)
{
    auto key = std::make_shared<VivuKeyframe>();
    key->setFrameIndex(5);
    key->setValue(0.3, QStringLiteral("slider1"));
    grey->addKeyframe(key);
    project.document->setCurrentFrame(25);
    inspect(*layerPanel, grey.get());
    VivuSlidersListController* list = layerPanel->slidersList();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list->keyframeButton(i)->isSelectedForSegment(0), i == 0) << i;
    const QImage shown = EditorGrab(list->keyframeButton(0));
    EXPECT_NE(shown, EditorGrab(list->keyframeButton(1)));
    list->keyframeButton(1)->setSelected(true, 0);
    EXPECT_EQ(shown, EditorGrab(list->keyframeButton(1)));

    project.document->setCurrentFrame(5);
    layerPanel->updateKeyframeDisplayForCurrentTime();
    EXPECT_FALSE(list->keyframeButton(0)->isSelectedForSegment(0)) << "frame 5 of the document is none of the layer's";
}

// Reports of the effect-graph editor: without a layer the alert shows five times per panel class, then no
// more; a new tree for the filter node is one step, and its undo gives the former tree back to the node
// and to the open editor.
TEST_F(VivuEffectInspectorsTest, EditorReportsAlertAtMostFiveTimesAndNewTreesUndo)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    const std::shared_ptr<GlyvexTree> tree = makeColorizeTree(1, 0, 0);
    for (int i = 0; i < 7; ++i)
        layerPanel->torvixEditorHasNewTree(tree, nullptr, nullptr);
    ASSERT_EQ(prompter->records().size(), 5);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("The layer containing this effect is not selected."));
    VivuAdjustmentLayerInspector adjustmentPanel;
    adjustmentPanel.torvixEditorHasNewTree(tree, nullptr, nullptr);
    EXPECT_EQ(prompter->records().size(), 6) << "the adjustment panel counts its own";

    const std::shared_ptr<VivuTorvixFilterNode> filter = filterOf(*grey);
    const std::shared_ptr<GlyvexTree> former = makeColorizeTree(0, 0, 1);
    filter->setRenderTree(former);
    inspect(*layerPanel, grey.get());
    EditorInput::click(layerPanel->editFilterButton(), QPointF(5, 5));
    EditorSettle();
    FakeEffectEditor& editor = hostWindow.editor;
    ASSERT_TRUE(editor.visible);
    EXPECT_EQ(treeText(editor.tree), treeText(former));
    editor.tree = tree;
    ASSERT_TRUE(editor.handlers.effectChanged);
    editor.handlers.effectChanged();
    EditorSettle();
    EXPECT_EQ(treeText(filter->renderTree()), treeText(tree));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Modify Filter in Torvix Editor"));
    EXPECT_EQ(layerPanel->filterInfoField()->text(), filter->treeInfoString());

    editor.tree = nullptr;
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(treeText(filter->renderTree()), treeText(former));
    EXPECT_EQ(treeText(editor.tree), treeText(former)) << "the open editor shows the tree again";
    undo()->redo();
    EXPECT_EQ(treeText(filter->renderTree()), treeText(tree));

    // A node that had no tree: undo leaves it without one.
    const std::shared_ptr<VivuTorvixFilterNode> redFilter = filterOf(*red);
    inspect(*layerPanel, red.get());
    layerPanel->torvixEditorHasNewTree(tree, redFilter, nullptr);
    EXPECT_TRUE(redFilter->renderTree());
    undo()->undo();
    EXPECT_FALSE(redFilter->renderTree());
    EXPECT_EQ(prompter->records().size(), 6);
}

// The adjustment panel edits the layer's output node: slider values under its own step name, names on
// that node, new trees as "Modify Adjustment Layer in Torvix Editor"; a closing curve editor lets its
// slider's curve button go.
TEST_F(VivuEffectInspectorsTest, TheAdjustmentPanelEditsItsOutputNode)
{
    VivuAdjustmentLayerInspector panel;
    panel.setDelegate(host.get());
    EditorTestWindow panelWindow(panel.view(), panel.view()->size());
    inspect(panel, adjustment.get());
    const std::shared_ptr<VivuTorvixFilterNode> node = adjustment->adjustmentFilterNode();
    ASSERT_TRUE(node);
    QWidget* list = panel.slidersList()->nativeView();
    EXPECT_EQ(list->parentWidget(), panel.parametersBox());
    EXPECT_EQ(list->pos(), QPoint(4, 3));
    EXPECT_EQ(list->width(), panel.parametersBox()->width() - 10);
    EXPECT_EQ(panel.parametersBox()->height(), 34 + list->height() - 25) << "the box grew by the list's height − 25";
    EXPECT_TRUE(panel.editFilterButton()->isEnabled());

    ZWGSliderAndFieldController* slider = panel.slidersList()->sliderControl(3);
    EditorUser::typeText(slider->valueField(), QStringLiteral("0.625"));
    EditorSettle();
    EXPECT_DOUBLE_EQ(node->doubleValueForSliderAtIndex(3), 0.625);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Adjustment Layer Slider Value Change"));
    undo()->undo();
    EXPECT_NE(node->doubleValueForSliderAtIndex(3), 0.625);

    EditorUser::typeText(slider->labelField(), QStringLiteral("Haze"));
    EditorSettle();
    EXPECT_EQ(node->customNameForSliderAtIndex(3), QStringLiteral("Haze"));

    const std::shared_ptr<GlyvexTree> tree = makeColorizeTree(0, 1, 0);
    panel.torvixEditorHasNewTree(tree, node, nullptr);
    EXPECT_EQ(treeText(node->renderTree()), treeText(tree));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Modify Adjustment Layer in Torvix Editor"));

    ZWLogCapture log;
    const struct {
        const char* parameter;
        int released; // the curve button let go, or −1
    } closing[] = {{"slider4", 3}, {"slider8", 7}, {"slider9", -1}, {"slider0", -1}, {"opacity", -1}};
    for (const auto& c : closing) {
        SCOPED_TRACE(c.parameter);
        for (int i = 0; i < 8; ++i)
            panel.slidersList()->curveButton(i)->setSelected(true, 0);
        log.clear();
        panel.floatingEditorWillCloseForParameterNamed(QString::fromLatin1(c.parameter));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(panel.slidersList()->curveButton(i)->isSelectedForSegment(0), i != c.released) << i;
        EXPECT_EQ(log.count(QStringLiteral("out of bounds")), c.released < 0 ? 1 : 0);
    }
}

// The element panel follows its element's filter node through the element's patch while shown, and
// takes editor trees for that node only.
TEST_F(VivuEffectInspectorsTest, TheElementPanelRefreshesForItsFilterNodeWhileShown)
{
    canvas->setTorvixFilterEnabled(true);
    const std::shared_ptr<VivuTorvixFilterNode> filter = filterOf(*canvas);
    ASSERT_TRUE(filter);
    VivuElementEffectInspector panel;
    panel.setDelegate(host.get());
    EditorTestWindow panelWindow(panel.view(), panel.view()->size());
    inspect(panel, canvas.get());
    EXPECT_TRUE(panel.filterCheckBox()->isChecked());
    ZWGSliderAndFieldController* slider = panel.slidersList()->sliderControl(4);

    const struct {
        bool visible;
        double value;
        double shown;
    } cases[] = {{true, 0.75, 0.75}, {false, 0.2, 0.75}, {true, 0.4, 0.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        panel.setVisible(c.visible);
        filter->setDoubleValueForSliderAtIndex(c.value, 4);
        canvas->owner()->nodeWasModified(filter, canvas.get());
        EXPECT_DOUBLE_EQ(slider->doubleValue(), c.shown);
    }
    // Another layer's node, or another node of the element, changes nothing here.
    filter->setDoubleValueForSliderAtIndex(0.9, 4);
    const std::shared_ptr<VivuTorvixFilterNode> other = adjustment->adjustmentFilterNode();
    patch->nodeWasModified(other, adjustment.get());
    patch->nodeWasModified(canvas->outputNode(), canvas.get());
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.4);

    const std::shared_ptr<GlyvexTree> tree = makeColorizeTree(1, 1, 0);
    panel.torvixEditorHasNewTree(tree, other, nullptr);
    EXPECT_FALSE(filter->renderTree()) << "a tree for another node is ignored";
    panel.torvixEditorHasNewTree(tree, filter, nullptr);
    EXPECT_EQ(treeText(filter->renderTree()), treeText(tree));
}

// Registered with the host: an adjustment layer selected shows the adjustment panel on it; the layer and
// element effect panels are made and answered by the host, and stay hidden.
TEST_F(VivuEffectInspectorsTest, TheHostMakesThePanelsAndShowsTheAdjustmentPanel)
{
    QBTLayerEditorsRegister();
    auto registered = std::make_unique<QBTInspectorViewController>();
    EditorTestWindow hostView(registered->view(), QSize(280, 700));
    registered->setDocument(project.document.get());
    registered->setHostDelegate(&hostWindow);
    QObject pane;
    pane.setProperty("document", ZWVariant(project.document->sharedAs<ZWObject>()));
    pane.setProperty("selectedLayers", QVariantList{ZWVariant(adjustment)});
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentIntraElementSelectionDidChangeNotification, ZWObjectRef(&pane));
    EditorSettle();

    ASSERT_TRUE(registered->isSectionShown(S::Adjustment));
    auto* adjustmentPanel = qobject_cast<VivuAdjustmentLayerInspector*>(registered->inspector(S::Adjustment));
    ASSERT_TRUE(adjustmentPanel);
    EXPECT_EQ(adjustmentPanel->inspectedObject(), adjustment.get());
    QWidget* box = adjustmentPanel->parametersBox();
    EXPECT_EQ(adjustmentPanel->view()->width(), registered->sectionItem(S::Adjustment)->view()->width())
        << "the panel takes its section's width";
    EXPECT_EQ(adjustmentPanel->slidersList()->nativeView()->width(), box->width() - 10) << "the list follows";
    EXPECT_EQ(box->width(), adjustmentPanel->view()->width() - 8);
    for (S section : {S::Effect, S::ElementEffect}) {
        VivuInspector* panel = registered->inspector(section);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(qobject_cast<VivuEffectInspectorBase*>(panel));
        EXPECT_EQ(panel->delegate(), static_cast<VivuInspectorDelegate*>(registered.get()));
        EXPECT_FALSE(registered->isSectionShown(section));
    }
    EXPECT_TRUE(qobject_cast<VivuLayerEffectInspector*>(registered->inspector(S::Effect)));
    EXPECT_TRUE(qobject_cast<VivuElementEffectInspector*>(registered->inspector(S::ElementEffect)));
}
