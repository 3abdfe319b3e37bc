/*
 * Checks the layer properties inspector, which edits a layer's transform values, keyframes, parent
 * and clip flag. The fixture makes the first screen's tiled patch time-variant with
 * auto-keyframing off. It hosts the panel with a real inspector view controller whose own host is
 * a quiet inspector window; one test swaps in a recording delegate to see which host calls a click
 * makes. Helpers add layers to the patch, read and set a keyframeable parameter through its node,
 * and add keys for the centre X parameter. Tests cover the keyframe button's pictures and menu,
 * auto-keyframing, row visibility, parent choices with undo, and the editors' registration with
 * the host.
 */
#include "QuietInspectorWindow.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDocument.h"
#include "QBTInspectorViewController.h"
#include "QBTInspectorViewControllerDelegate.h"
#include "QBTLayerEditorsRegister.h"
#include "VivuElementPropertiesInspector.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "VivuAnimatedNodeValues.h"
#include "VivuBitmapLayer.h"
#include "VivuImageElement.h"
#include "VivuKeyframe.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuLayerPropertiesInspector.h"
#include "VivuNode.h"
#include "VivuPatch.h"
#include "ZWBatchPrompter.h"
#include "ZWImageNamed.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The parameter name used for every value, key and expression in these tests.
const QString kCenterX = QStringLiteral("centerX");
// The tag by which the panel finds the centre X keyframe button: the centre X field's tag plus
// 1000.
constexpr int kXButton = VivuLayerPropertiesInspector::kCenterXTag + 1000;

// A content layer that does not rotate and whose output is its transform node (no opacity there).
class FixedLayer : public VivuBitmapLayer {
public:
    // Reporting no rotation makes the panel hide the rotation row.
    bool allowsRotation() const override { return false; }
    // Returning the transform node as output gives the panel no opacity to show, so its opacity
    // field is disabled at 1.
    VivuLayerOwnedBaseNodePtr outputNode() const override { return transformNode(); }
};

// Scans every pixel and stops at the first strongly red one: red above 190, with green and blue
// both below 70.
bool hasRedPixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 190 && c.green() < 70 && c.blue() < 70)
                return true;
        }
    }
    return false;
}

// The panel on its own window, its host the real inspector host of the small project's first screen.
class VivuLayerPropertiesInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        project.document->setFragmentInEditing(project.first.get());
        patch = project.document->tiledPatch();
        ASSERT_TRUE(patch);
        // Time-variant with auto-keyframing off is the state each test starts from; tests that
        // need auto-keyframing switch it on themselves.
        patch->setIsTimeVariant(true);
        patch->setAutokeyframingEnabled(false);
        // The panel's delegate is a real controller bound to the document, with the quiet window
        // as that controller's host.
        host = std::make_unique<QBTInspectorViewController>();
        host->setDocument(project.document.get());
        host->setHostDelegate(&hostWindow);
        inspector = std::make_unique<VivuLayerPropertiesInspector>();
        inspector->setDelegate(host.get());
        window = std::make_unique<EditorTestWindow>(inspector->view(), inspector->view()->size());
        EditorSettle();
    }
    void TearDown() override
    {
        // The window goes first, then the panel, then the host, so the panel is gone before the
        // delegate it points to.
        window.reset();
        inspector.reset();
        host.reset();
    }

    // Adds a layer of type T (a bitmap layer by default) directly to the top patch and returns it.
    template <class T = VivuBitmapLayer> std::shared_ptr<T> addLayer(const QString& name)
    {
        auto layer = VivuLayer::create<T>(name);
        patch->addLayer(layer);
        return layer;
    }
    void inspect(VivuLayer* layer)
    {
        inspector->inspectObject(layer);
        EditorSettle();
    }
    static double valueOf(const VivuLayer& layer, const QString& parameter)
    {
        // Returns −999 when the layer has no node for the parameter or the node has no value; the
        // tests never set that number.
        const VivuNodePtr node = layer.nodeForKeyframeableParameterNamed(parameter);
        return node ? VivuAnimatedNodeValues::valueForParameter(*node, parameter).value_or(-999) : -999;
    }
    static void setValue(VivuLayer& layer, const QString& parameter, double value)
    {
        // The node pointer is used without a null check, so the parameter must exist. A failed set
        // is a fatal failure inside this helper.
        ASSERT_TRUE(VivuAnimatedNodeValues::setValueForParameter(*layer.nodeForKeyframeableParameterNamed(parameter),
                                                                 parameter, value));
    }
    static VivuKeyframePtr addKey(VivuLayer& layer, qint64 frame, double value)
    {
        // A key holding only centre X at `frame`, added to the layer and returned so a test can
        // read its stored value later.
        auto key = std::make_shared<VivuKeyframe>();
        key->setFrameIndex(frame);
        key->setValue(value, kCenterX);
        layer.addKeyframe(key);
        return key;
    }
    ZWSegmentedControl* xButton() const { return inspector->keyframeButtonForTag(kXButton); }
    // The centre of a widget in its own coordinates, where simulated clicks land.
    QPointF middle(QWidget* w) const { return QPointF(w->width() / 2.0, w->height() / 2.0); }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    QStringList parentTitles() const
    {
        QStringList titles;
        // Collects every item title in order, including the blank second entry, so a test can
        // check how the list opens.
        for (int i = 0; i < inspector->parentPopUp()->count(); ++i)
            titles << inspector->parentPopUp()->itemText(i);
        return titles;
    }

    EditorSmallProject project;
    VivuPatch* patch = nullptr;
    QuietInspectorWindow hostWindow;
    std::unique_ptr<QBTInspectorViewController> host;
    std::unique_ptr<VivuLayerPropertiesInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// The keyframe button's picture over every combination of auto-keyframing, a key at the frame, a node
// value that differs from the key's and an expression: exactly four pictures.
TEST_F(VivuLayerPropertiesInspectorTest, TheKeyframeButtonShowsOneOfFourPictures)
{
    const std::shared_ptr<VivuBitmapLayer> layer = addLayer(QStringLiteral("table"));
    setValue(*layer, kCenterX, 40);
    inspect(layer.get());
    struct Case {
        bool autokeyframing, key, differs, expression;
        const char* picture;
    };
    // Each row gives auto-keyframing, a key at frame 0, whether that key's value (47) differs from
    // the node's 40, and an expression. Red appears only with auto-keyframing off, a key and a
    // differing value. The _exp pictures appear whenever an expression is set.
    const Case cases[] = {
        {false, false, false, false, "ui_keybutton"},      {false, false, true, false, "ui_keybutton"},
        {false, true, false, false, "ui_keybutton"},       {false, true, true, false, "ui_keybutton_red"},
        {true, false, false, false, "ui_keybutton"},       {true, false, true, false, "ui_keybutton"},
        {true, true, false, false, "ui_keybutton"},        {true, true, true, false, "ui_keybutton"},
        {false, false, false, true, "ui_keybutton_exp"},   {false, false, true, true, "ui_keybutton_exp"},
        {false, true, false, true, "ui_keybutton_exp"},    {false, true, true, true, "ui_keybutton_exp_red"},
        {true, false, false, true, "ui_keybutton_exp"},    {true, false, true, true, "ui_keybutton_exp"},
        {true, true, false, true, "ui_keybutton_exp"},     {true, true, true, true, "ui_keybutton_exp"},
    };
    // All four images must load and differ from each other; otherwise a per-case comparison could
    // pass with the wrong picture.
    const QStringList names{"ui_keybutton", "ui_keybutton_exp", "ui_keybutton_red", "ui_keybutton_exp_red"};
    for (const QString& a : names) {
        ASSERT_FALSE(ZWImageNamed(a).isNull()) << a.toStdString();
        for (const QString& b : names)
            ASSERT_TRUE(a == b || ZWImageNamed(a) != ZWImageNamed(b)) << "each picture is its own";
    }
    for (const Case& c : cases) {
        patch->setAutokeyframingEnabled(c.autokeyframing);
        // Each case starts with no keys, then adds one at frame 0 only when the row asks for it.
        layer->_setKeyframes({});
        if (c.key)
            addKey(*layer, 0, c.differs ? 47 : 40);
        // An empty string clears any expression left from the previous case.
        layer->setExpression(c.expression ? QStringLiteral("time * 2") : QString(), kCenterX);
        // The layer is changed directly, so the display is refreshed explicitly before the button
        // is read.
        inspector->updateKeyframeDisplayForCurrentTime();
        const std::string row = std::to_string(c.autokeyframing) + std::to_string(c.key) + std::to_string(c.differs)
                                + std::to_string(c.expression);
        EXPECT_EQ(xButton()->imageForSegment(0), ZWImageNamed(QString::fromLatin1(c.picture))) << row << " " << c.picture;
        // The segment is selected exactly when a key exists at the frame, whatever the picture.
        EXPECT_EQ(xButton()->isSelectedForSegment(0), c.key) << row;
    }
}

// Auto-keyframing off, a key at the frame: a typed X changes the value only and the button turns red;
// "Save Current Value In Keyframe" stores it in the key, and one undo puts the key's old value back.
TEST_F(VivuLayerPropertiesInspectorTest, AnUnsavedEditShowsRedUntilSavedIntoTheKey)
{
    const std::shared_ptr<VivuBitmapLayer> layer = addLayer(QStringLiteral("red"));
    setValue(*layer, kCenterX, 40);
    const VivuKeyframePtr key = addKey(*layer, 0, 40);
    inspect(layer.get());
    EXPECT_EQ(inspector->fieldForTag(VivuLayerPropertiesInspector::kCenterXTag)->doubleValue(), 40);
    // Before any edit, key and value agree at 40, so the button shows no red.
    EXPECT_FALSE(hasRedPixel(EditorGrab(xButton())));

    // Typing 120, with auto-keyframing off and a key at frame 0, changes the node's value only.
    EditorUser::typeText(inspector->fieldForTag(VivuLayerPropertiesInspector::kCenterXTag), QStringLiteral("120"));
    EditorSettle();
    EXPECT_DOUBLE_EQ(valueOf(*layer, kCenterX), 120);
    EXPECT_DOUBLE_EQ(key->valueForKey(kCenterX).toDouble(), 40) << "the key is left alone";
    // No second key is made.
    EXPECT_EQ(layer->keyframes().size(), 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Layer Position Change"));
    EXPECT_EQ(xButton()->imageForSegment(0), ZWImageNamed(QStringLiteral("ui_keybutton_red")));
    EXPECT_TRUE(hasRedPixel(EditorGrab(xButton())));

    // The menu answer is queued before the click that opens the menu.
    EditorUser::answerContextMenu(QStringLiteral("Save Current Value In Keyframe"));
    EditorInput::click(xButton(), middle(xButton()));
    EditorSettle();
    EXPECT_DOUBLE_EQ(key->valueForKey(kCenterX).toDouble(), 120);
    EXPECT_FALSE(hasRedPixel(EditorGrab(xButton())));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Save Keyframe Value"));

    // The key's old value comes back and the layer shows it again at this frame.
    undo()->undo();
    EditorSettle();
    EXPECT_DOUBLE_EQ(key->valueForKey(kCenterX).toDouble(), 40);
    EXPECT_DOUBLE_EQ(valueOf(*layer, kCenterX), 40);
    // Once the save is undone, the step before it is the typed change.
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Layer Position Change"));
    undo()->redo();
    // Redo stores 120 in the key again.
    EXPECT_DOUBLE_EQ(key->valueForKey(kCenterX).toDouble(), 120);
}

// Auto-keyframing on, no key, a layer inside an element that starts at frame 20, the document at frame
// 25: a typed X makes a key at the layer's frame 5; one undo removes it and restores the value; redo.
TEST_F(VivuLayerPropertiesInspectorTest, AutoKeyframingKeysAtTheLayerFrame)
{
    // An image element starting at frame 20 holds the layer in its subpatch. The document at frame
    // 25 then puts the layer at frame 25 − 20 = 5.
    auto element = addLayer<VivuImageElement>(QStringLiteral("frame"));
    element->setInFrame(20);
    auto layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("inside"));
    element->addContentLayers({layer}, 0);
    ASSERT_EQ(layer->owner(), element->subpatch().get());
    // Both the outer patch and the element's subpatch get time variance and auto-keyframing.
    for (VivuPatch* p : {patch, element->subpatch().get()}) {
        p->setIsTimeVariant(true);
        p->setAutokeyframingEnabled(true);
    }
    setValue(*layer, kCenterX, 40);
    project.document->setCurrentFrame(25);
    inspect(layer.get());
    ASSERT_EQ(inspector->layerFrame(), 5);
    // Clearing the stack here lets the later canUndo check count only the typed edit.
    undo()->removeAllActions();

    EditorUser::typeText(inspector->fieldForTag(VivuLayerPropertiesInspector::kCenterXTag), QStringLiteral("77"));
    EditorSettle();
    // The key lands at the layer's frame 5, not at the document's frame 25.
    ASSERT_TRUE(layer->keyframeAtFrame(5));
    EXPECT_DOUBLE_EQ(layer->keyframeAtFrame(5)->valueForKey(kCenterX).toDouble(), 77);
    EXPECT_EQ(layer->keyframes().size(), 1);
    // The button now shows a key at the current frame.
    EXPECT_TRUE(xButton()->isSelectedForSegment(0));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Layer Position Change"));

    undo()->undo();
    EditorSettle();
    EXPECT_TRUE(layer->keyframes().isEmpty());
    EXPECT_DOUBLE_EQ(valueOf(*layer, kCenterX), 40);
    EXPECT_FALSE(undo()->canUndo()) << "one step";
    undo()->redo();
    EditorSettle();
    ASSERT_TRUE(layer->keyframeAtFrame(5));
    EXPECT_DOUBLE_EQ(layer->keyframeAtFrame(5)->valueForKey(kCenterX).toDouble(), 77);
    EXPECT_DOUBLE_EQ(valueOf(*layer, kCenterX), 77);
}

// The keyframe button's menu with auto-keyframing on, and Alt-click: the alert's "No" changes nothing,
// "Yes" asks the host to delete the parameter's keys.
TEST_F(VivuLayerPropertiesInspectorTest, TheMenuAndTheDeleteAllAlert)
{
    const std::shared_ptr<VivuBitmapLayer> layer = addLayer(QStringLiteral("menu"));
    addKey(*layer, 0, 40);
    // A recording delegate replaces the real host, so the test sees which host call each click
    // makes rather than its effect.
    RecordingInspectorDelegate recording(project.document.get());
    inspector->setDelegate(&recording);
    inspect(layer.get());

    patch->setAutokeyframingEnabled(true);
    // Two blank items that menuNeedsUpdate fills in for the X button.
    ZWMenuModel menu;
    menu.addItem(QString());
    menu.addItem(QString());
    inspector->menuNeedsUpdate(menu, kXButton);
    ASSERT_EQ(menu.count(), 2);
    EXPECT_EQ(menu.itemAt(0).title(), QStringLiteral("Auto-keyframe is on"));
    EXPECT_FALSE(menu.itemAt(0).isEnabled());
    ASSERT_EQ(menu.itemAt(0).runs().size(), 1);
    // The disabled first item is a single text run in 9-point type.
    EXPECT_EQ(menu.itemAt(0).runs()[0].pointSize, 9);
    EXPECT_EQ(menu.itemAt(1).title(), QStringLiteral("Clear This Keyframe"));
    // A key exists at frame 0, so the second item clears it and carries the button's tag.
    EXPECT_EQ(menu.itemAt(1).tag(), kXButton);

    // Without auto-keyframing and without a key the first item cannot be chosen and the second adds one.
    patch->setAutokeyframingEnabled(false);
    // Keys are cleared and the display refreshed, so the menu is built for a frame with no key.
    layer->_setKeyframes({});
    inspector->updateKeyframeDisplayForCurrentTime();
    inspector->menuNeedsUpdate(menu, kXButton);
    EXPECT_EQ(menu.itemAt(0).title(), QStringLiteral("Save Current Value In Keyframe"));
    EXPECT_FALSE(menu.itemAt(0).isEnabled());
    EXPECT_EQ(menu.itemAt(1).title(), QStringLiteral("Add Keyframe"));
    // The answer is queued, then the click opens the menu; choosing Add Keyframe makes one
    // toggleKeyframe host call.
    EditorUser::answerContextMenu(QStringLiteral("Add Keyframe"));
    EditorInput::click(xButton(), middle(xButton()));
    EditorSettle();
    EXPECT_EQ(recording.calls, QStringList{"toggleKeyframe"});

    // From here to the end of the test, alerts are recorded in the batch prompter.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    recording.calls.clear();
    // Button 1 is the No answer, so the Alt-click must leave the host uncalled.
    prompter->answerButton(1);
    EditorInput::click(xButton(), middle(xButton()), Qt::LeftButton, Qt::AltModifier);
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("Delete all keys for this parameter?"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("This action will remove all keyframes for the selected parameter "
                                                    "\"centerX\". Other parameters will not be affected."));
    EXPECT_EQ(alert.buttons, (QStringList{"Yes, Delete Keys", "No, Don't Delete Keys"}));
    EXPECT_TRUE(recording.calls.isEmpty());

    // Button 0, the Yes answer, leads to one deleteKeyframes host call.
    prompter->answerButton(0);
    EditorInput::click(xButton(), middle(xButton()), Qt::LeftButton, Qt::AltModifier);
    EditorSettle();
    EXPECT_EQ(recording.calls, QStringList{"deleteKeyframes"});

    // Shift-click toggles without a menu.
    recording.calls.clear();
    EditorInput::click(xButton(), middle(xButton()), Qt::LeftButton, Qt::ShiftModifier);
    EditorSettle();
    EXPECT_EQ(recording.calls, QStringList{"toggleKeyframe"});
}

// A layer that does not rotate hides the rotation row and its keyframe button; an output node without
// opacity shows 1, disabled. A plain layer shows both.
TEST_F(VivuLayerPropertiesInspectorTest, RotationAndOpacityRowsFollowTheLayer)
{
    // `plain` gets opacity 0.25 on its output node before either layer is inspected.
    auto fixed = addLayer<FixedLayer>(QStringLiteral("fixed"));
    auto plain = addLayer(QStringLiteral("plain"));
    const std::shared_ptr<TBNNode> comp = plain->outputNode();
    ASSERT_TRUE(comp && VivuAnimatedNodeValues::setValueForParameter(*comp, QStringLiteral("opacity"), 0.25));
    // The fields are fetched once and reused, so the same widgets are checked after each
    // inspect().
    ZWNumberScrubField* rotation = inspector->fieldForTag(VivuLayerPropertiesInspector::kRotationTag);
    ZWNumberScrubField* opacity = inspector->fieldForTag(VivuLayerPropertiesInspector::kOpacityTag);

    inspect(fixed.get());
    EXPECT_FALSE(rotation->isVisible());
    EXPECT_FALSE(inspector->rotationLabel()->isVisible());
    EXPECT_FALSE(inspector->keyframeButtonForTag(1705)->isVisible());
    EXPECT_FALSE(opacity->isEnabled());
    // With no opacity on the output node, the field shows 1 and can't be edited.
    EXPECT_EQ(opacity->text(), QStringLiteral("1"));

    inspect(plain.get());
    EXPECT_TRUE(rotation->isVisible());
    EXPECT_TRUE(inspector->keyframeButtonForTag(1705)->isVisible());
    EXPECT_TRUE(opacity->isEnabled());
    EXPECT_DOUBLE_EQ(opacity->doubleValue(), 0.25);
}

// The parent list leaves out the layer and every layer whose parents lead to it; a choice, None and the
// clip box are each one undo step; untagged layers are told apart.
TEST_F(VivuLayerPropertiesInspectorTest, ParentChoicesAndFlags)
{
    // B's parent is A and C's parent is B, so both descend from A; D is unrelated.
    auto a = addLayer(QStringLiteral("A"));
    auto b = addLayer(QStringLiteral("B"));
    auto c = addLayer(QStringLiteral("C"));
    auto d = addLayer(QStringLiteral("D"));
    b->setParentLayer(a);
    c->setParentLayer(b);
    inspect(a.get());
    QStringList titles = parentTitles();
    // The list opens with None and a blank entry. A itself and its descendants B and C are left
    // out, while D is offered.
    EXPECT_EQ(titles.mid(0, 2), (QStringList{"None", ""}));
    EXPECT_FALSE(titles.contains("A"));
    EXPECT_FALSE(titles.contains("B"));
    EXPECT_FALSE(titles.contains("C"));
    EXPECT_TRUE(titles.contains("D"));
    inspect(c.get());
    // The pop-up shows the inspected layer's current parent.
    EXPECT_EQ(inspector->parentPopUp()->currentText(), QStringLiteral("B"));

    // A parent chosen, undone, redone and undone ends with none.
    inspect(d.get());
    EXPECT_EQ(inspector->parentPopUp()->currentText(), QStringLiteral("None"));
    // Choosing A for D is one undo step named Select Layer Parent, and undo and redo switch it
    // between A and none.
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->parentPopUp(), QStringLiteral("A")));
    EditorSettle();
    EXPECT_EQ(d->parentLayer(), a);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Select Layer Parent"));
    undo()->undo();
    EXPECT_EQ(d->parentLayer(), nullptr);
    undo()->redo();
    EXPECT_EQ(d->parentLayer(), a);
    undo()->undo();
    EXPECT_EQ(d->parentLayer(), nullptr);

    // "None" clears a parent; undo restores it.
    c->setParentLayer(d);
    // With C's parent now D, choosing None clears it, and undo brings D back both on the layer and
    // in the pop-up.
    inspect(c.get());
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->parentPopUp(), QStringLiteral("None")));
    EditorSettle();
    EXPECT_EQ(c->parentLayer(), nullptr);
    undo()->undo();
    EXPECT_EQ(c->parentLayer(), d);
    EXPECT_EQ(inspector->parentPopUp()->currentText(), QStringLiteral("D"));

    // Layers without a scene tag each stand for themselves.
    auto e = addLayer(QStringLiteral("E"));
    auto f = addLayer(QStringLiteral("F"));
    // E and F both have tag 0, yet choosing each one by title sets that exact layer as parent.
    e->setTag(0);
    f->setTag(0);
    inspect(d.get());
    // The choice takes effect at once, so the parent is read without settling.
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->parentPopUp(), QStringLiteral("F")));
    EXPECT_EQ(d->parentLayer(), f);
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->parentPopUp(), QStringLiteral("E")));
    EXPECT_EQ(d->parentLayer(), e);

    // The clip box.
    ASSERT_FALSE(d->isClipLayer());
    EditorInput::click(inspector->clipCheckBox(), QPointF(6, inspector->clipCheckBox()->height() / 2.0));
    EditorSettle();
    // Toggling clip is one undo step, and undo clears both the flag and the check box.
    EXPECT_TRUE(d->isClipLayer());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Layer Clipping"));
    undo()->undo();
    EXPECT_FALSE(d->isClipLayer());
    EXPECT_FALSE(inspector->clipCheckBox()->isChecked());
}

// The request to edit an expression opens no window and changes nothing.
TEST_F(VivuLayerPropertiesInspectorTest, TheExpressionRequestOpensNothing)
{
    const std::shared_ptr<VivuBitmapLayer> layer = addLayer(QStringLiteral("expr"));
    inspect(layer.get());
    // Emptying the stack first lets canUndo prove that the request recorded nothing.
    undo()->removeAllActions();
    // Counting top-level widgets before and after shows whether any window was made.
    const auto windows = QApplication::topLevelWidgets().size();
    inspector->editExpressionAction(kXButton);
    EditorSettle();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_TRUE(layer->keyframeExpressions().isEmpty());
    EXPECT_TRUE(layer->keyframeExpressionContexts().isEmpty());
    EXPECT_FALSE(undo()->canUndo());
}

// The editors' registration fills the host's layer and element sections in place of placeholders.
TEST_F(VivuLayerPropertiesInspectorTest, TheHostMakesBothPanels)
{
    // Registration installs factories for the host's sections before `other` is built.
    QBTLayerEditorsRegister();
    QBTInspectorViewController other;
    // The static factories are reset to nullptr once `other` exists. The checks that follow still
    // find the real panels for both sections.
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Layer, nullptr);
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Element, nullptr);
    EXPECT_TRUE(qobject_cast<VivuLayerPropertiesInspector*>(other.inspector(QBTInspectorSection::Layer)));
    EXPECT_TRUE(qobject_cast<VivuElementPropertiesInspector*>(other.inspector(QBTInspectorSection::Element)));
    EXPECT_EQ(other.inspector(QBTInspectorSection::Layer)->view()->objectName(), QStringLiteral("LayerProperties"));
}
