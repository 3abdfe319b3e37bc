/*
 * Drives the movie layer's panel as a user would, on a movie layer added to the small project's
 * tiled patch, with a recording delegate as host. SetUp puts the first fragment into editing
 * before the layer is added, gives the panel its delegate, shows its view in a test window and
 * only then inspects the layer. One test picks a generated clip through the open panel and checks
 * the path, the info text and the untouched undo stack. The other types the path of a text file
 * and checks the alert and that the layer's path stays empty.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "MovieTestSupport.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "VivuMovieBaseNode.h"
#include "VivuMovieLayer.h"
#include "VivuMovieLayerInspector.h"
#include "VivuPatch.h"
#include "ZWBatchPrompter.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class VivuMovieLayerInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        // The fake movie of the second test is written into this temporary directory, so a
        // directory that could not be made stops every test early.
        ASSERT_TRUE(dir.isValid());
        project.document->setFragmentInEditing(project.first.get());
        layer = VivuLayer::create<VivuMovieLayer>(QStringLiteral("movie"));
        project.document->tiledPatch()->addLayer(layer);
        inspector = std::make_unique<VivuMovieLayerInspector>();
        inspector->setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(inspector->view(), inspector->view()->size());
        inspector->inspectObject(layer.get());
        EditorSettle();
    }
    void TearDown() override
    {
        // The window shows the inspector's view, so it goes before the inspector that provides
        // that view.
        window.reset();
        inspector.reset();
    }

    QTemporaryDir dir;
    EditorSmallProject project;
    std::shared_ptr<VivuMovieLayer> layer;
    // Members are built in declaration order, so project must stay above host, whose initializer
    // reads project.document.
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<VivuMovieLayerInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

TEST_F(VivuMovieLayerInspectorTest, TheOpenPanelAllowsMoviesOnlyAndAMovieLoadsWithItsDescription)
{
    // Builds a one-second 96 × 64 clip at 10 frames per second from the lavfi colour source; an
    // empty path means no clip could be made and the test stops.
    const QString movie = testMovie(QStringLiteral("panel.mp4"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("color=c=red:s=96x64:r=10:d=1")});
    ASSERT_FALSE(movie.isEmpty());
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // The batch prompter takes this path as the answer to the open panel the browse button raises,
    // and records that request for the checks below.
    prompter->answerPath(movie);
    EditorInput::click(inspector->browseButton(), QPointF(4, 4));
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 1);
    // Only movie extensions may be picked: exactly mov, mp4 and m4v, in this order.
    EXPECT_EQ(prompter->records()[0].openPanel.allowedFileTypes, (QStringList{"mov", "mp4", "m4v"}));
    EXPECT_EQ(layer->movieNode()->path(), movie);
    EXPECT_EQ(inspector->pathField()->text(), movie);
    const QString info = inspector->infoField()->text();
    // The info text starts with size and duration taken from the clip, so 96 × 64 at 1 s reads "96
    // * 64 px, duration 1.00 s".
    EXPECT_TRUE(info.startsWith(QStringLiteral("96 * 64 px, duration 1.00 s"))) << info.toStdString();
    // Loading a movie through the panel is not an undoable step, so the stack stays empty.
    EXPECT_FALSE(project.document->undoManager()->canUndo());
}

TEST_F(VivuMovieLayerInspectorTest, AFileThatIsNoMovieBringsTheAlertAndChangesNothing)
{
    const QString fake = dir.filePath(QStringLiteral("fake.mov"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie\n");
    file.close();
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // No answer is queued, because the only prompt expected is the alert raised when the typed
    // file cannot be read as a movie.
    EditorUser::typeText(inspector->pathField(), fake);
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("The file could not be loaded."));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("The movie may be in an unsupported format, or it does not contain any video tracks."));
    // A single "Ok" button: the alert only informs and offers no choice.
    EXPECT_EQ(alert.buttons, QStringList{"Ok"});
    // A failed load leaves the layer with no path at all.
    EXPECT_TRUE(layer->movieNode()->path().isEmpty());
}

} // namespace
