/*
 * Checks the interaction inspector, which edits the script a layer runs for an event. The fixture
 * puts a canvas element on the first screen's tiled patch, with one bitmap layer inside it and
 * another beside it, and shows the panel in its own window with a recording delegate as host.
 * Tests inspect a layer, then check which events the pop-up offers and how a typed script is
 * stored and undone. They also check when opening the script editor raises an alert, and that the
 * chosen event carries over to the next inspected layer.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "VivuBitmapLayer.h"
#include "VivuCanvasElement.h"
#include "VivuInteractionInspector.h"
#include "VivuPatch.h"
#include "ZWBatchPrompter.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class VivuInteractionInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }
    void SetUp() override
    {
        project.document->setFragmentInEditing(project.first.get());
        patch = project.document->tiledPatch();
        // `inside` becomes content of the canvas while `outside` is added to the patch directly,
        // so only `inside` is offered events.
        canvas = VivuLayer::create<VivuCanvasElement>(QStringLiteral("canvas"));
        patch->addLayer(canvas);
        inside = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("inside"));
        canvas->addContentLayers({inside}, 0);
        outside = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("outside"));
        patch->addLayer(outside);
        inspector = std::make_unique<VivuInteractionInspector>();
        inspector->setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(inspector->view(), inspector->view()->size());
        EditorSettle();
    }
    void TearDown() override
    {
        // The window goes before the panel whose view it holds.
        window.reset();
        inspector.reset();
    }
    void inspect(VivuLayer* layer)
    {
        inspector->inspectObject(layer);
        EditorSettle();
    }

    EditorSmallProject project;
    VivuPatch* patch = nullptr;
    std::shared_ptr<VivuCanvasElement> canvas;
    std::shared_ptr<VivuBitmapLayer> inside;
    std::shared_ptr<VivuBitmapLayer> outside;
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<VivuInteractionInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

TEST_F(VivuInteractionInspectorTest, EventsAreListedOnlyInsideACanvasElement)
{
    inspect(outside.get());
    // Outside a canvas, the pop-up holds one placeholder item, and both it and the script field
    // are disabled.
    ASSERT_EQ(inspector->eventPopUp()->count(), 1);
    EXPECT_EQ(inspector->eventPopUp()->itemText(0), QStringLiteral("Events not possible within this element"));
    EXPECT_FALSE(inspector->eventPopUp()->isEnabled());
    EXPECT_FALSE(inspector->scriptField()->isEnabled());

    inspect(inside.get());
    ASSERT_EQ(inspector->eventPopUp()->count(), 1);
    EXPECT_EQ(inspector->eventPopUp()->itemText(0), QStringLiteral("click"));
    // Inside a canvas, the single entry is click, tagged 1500 in the pop-up's menu model.
    EXPECT_EQ(inspector->eventPopUp()->menuModel().itemAt(0).tag(), 1500);
    EXPECT_TRUE(inspector->eventPopUp()->isEnabled());
    EXPECT_TRUE(inspector->scriptField()->isEnabled());
}

TEST_F(VivuInteractionInspectorTest, ATypedScriptIsStoredTrimmedAsOneUndoStep)
{
    inspect(inside.get());
    // Spaces are typed on both ends and must be gone from the stored script.
    EditorUser::typeText(inspector->scriptField(), QStringLiteral("  env.scene.go()  "));
    EditorSettle();
    EXPECT_EQ(inside->scriptForEventNamed(QStringLiteral("click")), QStringLiteral("env.scene.go()"));
    ZWUndoManager* undo = project.document->undoManager();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Edit Layer Event Script"));
    undo->undo();
    EditorSettle();
    // Undo empties both the stored script and the field showing it.
    EXPECT_EQ(inside->scriptForEventNamed(QStringLiteral("click")), QString());
    EXPECT_EQ(inspector->scriptField()->text(), QString());
    undo->redo();
    EXPECT_EQ(inside->scriptForEventNamed(QStringLiteral("click")), QStringLiteral("env.scene.go()"));
}

TEST_F(VivuInteractionInspectorTest, ScriptsWithoutASceneFunctionBringTheAlert)
{
    inspect(inside.get());
    // With the batch prompter in scope, alerts are recorded instead of shown, so records() can be
    // counted.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // Only a script with a complete call on env.scene passes. A bare env.scene. prefix, other code
    // and an empty script all alert.
    const struct {
        QString script;
        bool alerts;
    } cases[] = {{QStringLiteral("alert(1)"), true},
                 {QStringLiteral("env.scene."), true},
                 {QString(), true},
                 {QStringLiteral("env.scene.go()"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        // Records are cleared for each case, so each count covers one button press.
        prompter->clearRecords();
        // The script is set straight on the layer for click, not typed, before the editor button
        // is pressed.
        inside->setScript(c.script, QStringLiteral("click"));
        EditorInput::click(inspector->openScriptEditorButton(), QPointF(4, 4));
        EditorSettle();
        ASSERT_EQ(prompter->records().size(), c.alerts ? 1 : 0);
        if (c.alerts) {
            EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("Function name not set"));
            EXPECT_EQ(prompter->records()[0].alert.informativeText,
                      QStringLiteral("You have not specified a function name for this event. Try entering something "
                                     "like:\n\nenv.scene.myAction()"));
        }
    }
}

TEST_F(VivuInteractionInspectorTest, TheEventChosenLastSurvivesInspectingAnotherLayer)
{
    // A second layer in the same canvas, with its own click script.
    auto second = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("second"));
    canvas->addContentLayers({second}, 0);
    second->setScript(QStringLiteral("env.scene.b()"), QStringLiteral("click"));
    inspect(inside.get());
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector->eventPopUp(), QStringLiteral("click")));
    EditorSettle();
    EXPECT_EQ(inspector->lastChosenEvent(), QStringLiteral("click"));
    // Inspecting another layer keeps click chosen and shows that layer's own script for it.
    inspect(second.get());
    EXPECT_EQ(inspector->lastChosenEvent(), QStringLiteral("click"));
    EXPECT_EQ(inspector->eventPopUp()->currentText(), QStringLiteral("click"));
    EXPECT_EQ(inspector->scriptField()->text(), QStringLiteral("env.scene.b()"));
}

} // namespace
