/*
 * Checks two small panels against the layer values they show: the script panel's button title and
 * info text for each script language, and the autosize panel's two segment controls for each
 * autosize mode. The script test answers the language through a subclass override, while the
 * autosize test sets the mode on a real layer in the project and also checks what the segment
 * clicks write back and what undo restores. Both panels take the fixture's recording delegate,
 * built from the project's document.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "VivuBitmapLayer.h"
#include "VivuElementAutosizeInspector.h"
#include "VivuPatch.h"
#include "VivuScriptLayerInspector.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A layer answering the script language the test gives it.
class LanguageLayer : public VivuBitmapLayer {
public:
    // The value the test sets before each inspect; the override below hands it to the panel.
    qint64 language = 0;
    qint64 layerScriptLanguage() const override { return language; }
};

class VivuSmallLayerPanelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }
    void SetUp() override { project.document->setFragmentInEditing(project.first.get()); }

    EditorSmallProject project;
    // Members are built in declaration order, so project must stay above host, whose initializer
    // reads project.document.
    RecordingInspectorDelegate host{project.document.get()};
};

TEST_F(VivuSmallLayerPanelsTest, ScriptPanelNamesTheKindOfScript)
{
    auto layer = VivuLayer::create<LanguageLayer>(QStringLiteral("scripted"));
    VivuScriptLayerInspector inspector;
    inspector.setDelegate(&host);
    const struct {
        qint64 language;
        QString title;
        QString info;
    } cases[] = {
        {0, QStringLiteral("Edit Script"),
         QStringLiteral("This layer's contents are drawn by a JavaScript program.\nYou can find some readymade scripts "
                        "in the Script Editor window (click on \"Favorites\").")},
        {256, QStringLiteral("Edit HTML"),
         QStringLiteral("This layer contains custom HTML text.\nClick 'Edit HTML' to modify the contents.")},
        {257, QStringLiteral("Edit Text"),
         QStringLiteral("This layer contains styled text.\nClick 'Edit Text' to modify the text and its styles.")},
        {99, QStringLiteral("Edit Text"), QString()}, // the title stays as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        layer->language = c.language;
        inspector.inspectObject(layer.get());
        EXPECT_EQ(inspector.editButton()->text(), c.title);
        EXPECT_EQ(inspector.infoField()->text(), c.info);
    }
}

TEST_F(VivuSmallLayerPanelsTest, AutosizeSegmentsMapToTheModeBits)
{
    const struct {
        quint64 mode;
        int horizontal, vertical;
    } shown[] = {{0, 0, 0}, {13, 1, 2}, {0x25, 1, 0}, {0x2d, 1, 1}, {9, 2, 2}};
    auto layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("sized"));
    project.document->tiledPatch()->addLayer(layer);
    VivuElementAutosizeInspector inspector;
    inspector.setDelegate(&host);
    EditorTestWindow window(inspector.view(), inspector.view()->size());
    for (const auto& c : shown) {
        SCOPED_TRACE(c.mode);
        layer->setAutosizeMode(c.mode);
        inspector.inspectObject(layer.get());
        EXPECT_EQ(inspector.horizontalControl()->selectedSegment(), c.horizontal);
        EXPECT_EQ(inspector.verticalControl()->selectedSegment(), c.vertical);
    }

    layer->setAutosizeMode(0);
    inspector.inspectObject(layer.get());
    EditorSettle();
    EditorUser::clickSegment(inspector.horizontalControl(), 1);
    EditorSettle();
    // From mode 0, horizontal segment 1 stores 5.
    EXPECT_EQ(layer->autosizeMode(), 5u);
    EditorUser::clickSegment(inspector.verticalControl(), 2);
    EditorSettle();
    // Vertical segment 2 adds 8 to the 5 already stored, giving 13.
    EXPECT_EQ(layer->autosizeMode(), 13u);
    ZWUndoManager* undo = project.document->undoManager();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Set Element Alignment"));
    undo->undo();
    EditorSettle();
    EXPECT_EQ(layer->autosizeMode(), 5u);
    // Back at mode 5 the vertical control shows segment 0, so undo also refreshed the display.
    EXPECT_EQ(inspector.verticalControl()->selectedSegment(), 0);
}

} // namespace
