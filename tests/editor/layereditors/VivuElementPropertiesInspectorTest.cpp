/*
 * Exercises the element properties panel by typing and clicking into it, using elements added to
 * the tiled patch of the small project's first screen. Each test checks both the values stored on
 * the element and what the panel shows back. Each test adds an element with addElement and hands
 * it to inspect(), which also empties the undo stack. The test then drives the panel's fields and
 * checks the undo action names and the undo and redo round trips. It also checks the
 * patch-modified notification or the host calls recorded along the way.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "VivuAudioElement.h"
#include "VivuCanvasElement.h"
#include "VivuDocumentServices.h"
#include "VivuElementPropertiesInspector.h"
#include "VivuImageElement.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuPatch.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The panel on its own window, answering to a recording host of the small project's first screen.
class VivuElementPropertiesInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        // The patch is read only after the first screen is put in editing, and every element the
        // tests add goes into that patch; the assertion stops a test that got no patch.
        project.document->setFragmentInEditing(project.first.get());
        patch = project.document->tiledPatch();
        ASSERT_TRUE(patch);
        inspector = std::make_unique<VivuElementPropertiesInspector>();
        inspector->setDelegate(&host);
        // The window is sized to the panel's own view, so simulated clicks at small offsets land
        // inside its controls.
        window = std::make_unique<EditorTestWindow>(inspector->view(), inspector->view()->size());
        EditorSettle();
    }
    void TearDown() override
    {
        // The window is reset before the inspector, so the inspector still exists while the window
        // that shows its view goes away.
        window.reset();
        inspector.reset();
    }

    // Creates a layer of type T and adds it to the patch; the returned shared pointer lets the
    // test read the element's stored timing and source node directly.
    template <class T> std::shared_ptr<T> addElement(const QString& name)
    {
        auto element = VivuLayer::create<T>(name);
        patch->addLayer(element);
        return element;
    }
    void inspect(VivuElement* element)
    {
        inspector->inspectObject(element);
        // The undo stack is cleared after inspecting, so canUndo and undoActionName only ever
        // reflect the test's own edits, never setup calls such as setInFrame.
        undo()->removeAllActions();
        EditorSettle();
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    EditorSmallProject project;
    VivuPatch* patch = nullptr;
    // The host is declared after project, so member order guarantees the document already exists
    // when the host is built with it.
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<VivuElementPropertiesInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// Frame 0 shows an empty in-time; "1" there changes nothing and registers nothing; "10" is frame 9,
// and one undo restores in-frame and duration together.
TEST_F(VivuElementPropertiesInspectorTest, TimingIsShownFromOneAndSetAsOneStep)
{
    auto element = addElement<VivuImageElement>(QStringLiteral("picture"));
    inspect(element.get());
    EXPECT_EQ(inspector->typeLabel()->text(), QStringLiteral("This element auto-sizes to fit its contents."));
    // A stored in-frame of 0 and a duration of -1 both show as empty fields, with their clear
    // buttons disabled.
    EXPECT_TRUE(inspector->inTimeField()->text().isEmpty());
    EXPECT_FALSE(inspector->clearInButton()->isEnabled());
    EXPECT_TRUE(inspector->durationField()->text().isEmpty());
    EXPECT_FALSE(inspector->clearDurationButton()->isEnabled());

    // The field counts from 1, so "1" means frame 0, the value already stored; nothing changes and
    // no undo action is registered.
    EditorUser::typeText(inspector->inTimeField(), QStringLiteral("1"));
    EditorSettle();
    EXPECT_EQ(element->inFrame(), 0);
    EXPECT_EQ(element->durationInFrames(), -1);
    EXPECT_FALSE(undo()->canUndo());

    QList<QVariantMap> posted;
    // The observer collects every patch-modified notification for this patch while the token is
    // alive.
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch), [&](const ZWNotification& n) { posted << n.userInfo(); });
    // The duration is set without a commit, so it is read only when the in-time commit happens;
    // "10" becomes frame 9 and the 30 frames land in the same undo action.
    inspector->durationField()->setText(QStringLiteral("30"));
    EditorUser::typeText(inspector->inTimeField(), QStringLiteral("10"));
    EditorSettle();
    EXPECT_EQ(element->inFrame(), 9);
    EXPECT_EQ(element->durationInFrames(), 30);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Element Timing"));
    ASSERT_FALSE(posted.isEmpty());
    // The notification names the changed element in the first entry of timingModifiedForElements.
    EXPECT_EQ(ZWObjectFromVariant(posted.last().value("timingModifiedForElements").toList().value(0)), element);
    EXPECT_EQ(inspector->inTimeField()->text(), QStringLiteral("10"));
    EXPECT_TRUE(inspector->clearInButton()->isEnabled());

    undo()->undo();
    EditorSettle();
    EXPECT_EQ(element->inFrame(), 0);
    EXPECT_EQ(element->durationInFrames(), -1);
    EXPECT_TRUE(inspector->inTimeField()->text().isEmpty()) << "the panel follows the undo";
    undo()->redo();
    EXPECT_EQ(element->inFrame(), 9);
    EXPECT_EQ(element->durationInFrames(), 30);
}

// Clearing the duration makes the element last to the end of its patch; text that is no whole number
// of frames from 1 changes nothing and the stored timing shows again.
TEST_F(VivuElementPropertiesInspectorTest, ClearingAndBadTimingText)
{
    auto element = addElement<VivuImageElement>(QStringLiteral("picture"));
    element->setInFrame(4);
    element->setDurationInFrames(50);
    inspect(element.get());
    // A stored frame of 4 is shown one higher, as "5".
    EXPECT_EQ(inspector->inTimeField()->text(), QStringLiteral("5"));
    EXPECT_EQ(inspector->durationField()->text(), QStringLiteral("50"));
    ASSERT_TRUE(inspector->clearDurationButton()->isEnabled());

    EditorInput::click(inspector->clearDurationButton(), QPointF(10, 10));
    EditorSettle();
    EXPECT_EQ(element->durationInFrames(), -1);
    EXPECT_EQ(element->inFrame(), 4);
    EXPECT_FALSE(inspector->clearDurationButton()->isEnabled());
    EXPECT_TRUE(inspector->durationField()->text().isEmpty());
    // Undoing and then clearing leaves a stack that is empty, with duration 50, before the
    // bad-text cases run.
    undo()->undo();
    EXPECT_EQ(element->durationInFrames(), 50);
    undo()->removeAllActions();
    EditorSettle();

    struct Case {
        bool inTime;
        const char* text;
    };
    // The cases cover non-numeric, zero, negative and fractional in-times, and zero, negative and
    // letter-prefixed durations; each must leave frame 4 and duration 50, restore "5" and "50" in
    // the fields, and register no undo.
    for (const Case c : {Case{true, "abc"}, Case{true, "0"}, Case{true, "-3"}, Case{true, "2.5"}, Case{false, "0"},
                         Case{false, "-3"}, Case{false, "x1"}}) {
        EditorUser::typeText(c.inTime ? inspector->inTimeField() : inspector->durationField(), QString::fromLatin1(c.text));
        EditorSettle();
        EXPECT_EQ(element->inFrame(), 4) << c.text;
        EXPECT_EQ(element->durationInFrames(), 50) << c.text;
        EXPECT_EQ(inspector->inTimeField()->text(), QStringLiteral("5")) << c.text;
        EXPECT_EQ(inspector->durationField()->text(), QStringLiteral("50")) << c.text;
        EXPECT_FALSE(undo()->canUndo()) << c.text;
    }
}

// An audio element has no placement; a canvas element's origin is edited by X, undone by one undo.
TEST_F(VivuElementPropertiesInspectorTest, PlacementByKindOfElement)
{
    auto sound = addElement<VivuAudioElement>(QStringLiteral("sound"));
    inspect(sound.get());
    EXPECT_EQ(inspector->typeLabel()->text(), QStringLiteral("This element does not produce visual output."));
    // All four placement fields are disabled for an audio element.
    for (ZWNumberScrubField* field : {inspector->xField(), inspector->yField(), inspector->widthField(), inspector->heightField()})
        EXPECT_FALSE(field->isEnabled());

    auto canvas = addElement<VivuCanvasElement>(QStringLiteral("sketch"));
    // A canvas element's origin is stored on its source node under "canvasOrigin"; it is set
    // before inspect so the X field starts at 12.
    const VivuLayerOwnedBaseNodePtr node = canvas->sourceNode();
    ASSERT_TRUE(node);
    node->setValueForKey(QPointF(12, 8), QStringLiteral("canvasOrigin"));
    inspect(canvas.get());
    EXPECT_EQ(inspector->typeLabel()->text(), QStringLiteral("Canvas element with fixed placement:"));
    EXPECT_TRUE(inspector->xField()->isEnabled());
    EXPECT_DOUBLE_EQ(inspector->xField()->doubleValue(), 12);

    // Typing into X replaces only the x of the origin, so (12, 8) becomes (33, 8).
    EditorUser::typeText(inspector->xField(), QStringLiteral("33"));
    EditorSettle();
    EXPECT_EQ(node->valueForKey(QStringLiteral("canvasOrigin")).toPointF(), QPointF(33, 8));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Element Position Change"));
    // The position change also goes through the host's autoKeyframe call.
    EXPECT_TRUE(host.calls.contains("autoKeyframe"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(node->valueForKey(QStringLiteral("canvasOrigin")).toPointF(), QPointF(12, 8));
    EXPECT_DOUBLE_EQ(inspector->xField()->doubleValue(), 12) << "the panel follows the undo";
}
