/*
 * Exercises the document controller with fake project documents. It checks that batch mode, its
 * operation and its paths are fixed when the controller is made by createInBatchMode, and that
 * reopening a document is refused only in that mode. It also checks that the last active document
 * follows the main-window and window-close notifications and never keeps a document alive. The
 * projects are empty directories made in a temporary folder, and the installed factory turns each
 * opened path into a FakeProjectDocument.
 */
#include "AppTestDoubles.h"

#include "QBTDocumentController.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the document the completion handler was given, or an empty pointer if no document was
// passed. The handler captures `opened` by reference, so it has to run before
// openDocumentWithContentsOfPath returns.
ZWDocumentPtr openProject(QBTDocumentController& controller, const QString& path)
{
    ZWDocumentPtr opened;
    controller.openDocumentWithContentsOfPath(path, true, [&](const ZWDocumentPtr& document, bool, const ZWError*) {
        opened = document;
    });
    return opened;
}

} // namespace

TEST(QBTDocumentController, BatchStateIsFixedAtCreation)
{
    const auto controller = QBTDocumentController::createInBatchMode(
        QStringLiteral("EXPORT"), QStringLiteral("Relative/App.zvproj"), std::nullopt);
    EXPECT_TRUE(controller->inBatchMode());
    // The operation was given as "EXPORT" and comes back as "export", while the input path is kept
    // exactly as given, relative.
    EXPECT_EQ(controller->batchOp(), QStringLiteral("export"));
    EXPECT_EQ(controller->batchInputDocumentPath(), QStringLiteral("Relative/App.zvproj"));
    // No target was passed (std::nullopt), so the optional target stays empty.
    EXPECT_FALSE(controller->batchTargetPath());

    // A controller built directly is never in batch mode and has an empty operation.
    QBTDocumentController plain;
    EXPECT_FALSE(plain.inBatchMode());
    EXPECT_TRUE(plain.batchOp().isEmpty());
}

TEST(QBTDocumentController, ReopeningIsRefusedOnlyInBatchMode)
{
    QTemporaryDir tmp;
    const QString project = tmp.filePath(QStringLiteral("Last.zvproj"));
    // A project here is a directory, so mkpath creates the package the factory will be asked to
    // open.
    ASSERT_TRUE(QDir().mkpath(project));
    const auto factory = [](const QString&) { return std::make_shared<FakeProjectDocument>(); };

    // The same reopen runs once in batch mode and once without it. SCOPED_TRACE tags any failure
    // with the mode.
    for (const bool batch : {true, false}) {
        SCOPED_TRACE(batch);
        const std::shared_ptr<QBTDocumentController> controller =
            batch ? QBTDocumentController::createInBatchMode(QStringLiteral("export"), project, std::nullopt)
                  : std::make_shared<QBTDocumentController>();
        controller->setDocumentFactory(factory);
        ZWLogCapture log;
        int calls = 0;
        ZWDocumentPtr reopened;
        // In both modes the handler must run exactly once, with wasOpen false and no error. Batch
        // mode shows itself only through the missing document, the empty document list and the log
        // line.
        controller->reopenDocumentForPath(project, project, false,
                                          [&](const ZWDocumentPtr& document, bool wasOpen, const ZWError* error) {
                                              ++calls;
                                              reopened = document;
                                              EXPECT_FALSE(wasOpen);
                                              EXPECT_EQ(error, nullptr);
                                          });
        EXPECT_EQ(calls, 1);
        // The document is missing exactly when the controller is in batch mode.
        EXPECT_EQ(!reopened, batch);
        EXPECT_EQ(controller->documents().size(), batch ? 0 : 1);
        EXPECT_EQ(log.contains(QStringLiteral("in batch mode, won't reopen document")), batch);
    }
}

TEST(QBTDocumentController, LastActiveDocumentFollowsTheMainWindow)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("A.zvproj"))));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("B.zvproj"))));
    QBTDocumentController controller;
    controller.setDocumentFactory([](const QString&) { return std::make_shared<FakeProjectDocument>(); });
    ZWDocumentPtr a = openProject(controller, tmp.filePath(QStringLiteral("A.zvproj")));
    ZWDocumentPtr b = openProject(controller, tmp.filePath(QStringLiteral("B.zvproj")));
    ASSERT_TRUE(a && b);
    // Opening documents alone does not set the last active one; only windowDidBecomeMain does.
    EXPECT_FALSE(controller.lastActiveDocument());

    controller.windowDidBecomeMain(a.get());
    controller.windowDidBecomeMain(b.get());
    EXPECT_EQ(controller.lastActiveDocument(), b);
    controller.windowWillClose(a.get()); // another document's window
    EXPECT_EQ(controller.lastActiveDocument(), b);
    controller.windowDidBecomeMain(nullptr); // the welcome window
    controller.windowWillClose(nullptr);
    EXPECT_EQ(controller.lastActiveDocument(), b);
    controller.windowWillClose(b.get());
    // Closing the window of the last active document clears the reference.
    EXPECT_FALSE(controller.lastActiveDocument());

    // Closing the document clears it too, even while its window stays.
    controller.windowDidBecomeMain(a.get());
    EXPECT_EQ(controller.lastActiveDocument(), a);
    a->close();
    EXPECT_FALSE(controller.lastActiveDocument());

    // The reference never keeps a document alive.
    controller.windowDidBecomeMain(b.get());
    b->close();
    auto loose = std::make_shared<FakeProjectDocument>();
    controller.windowDidBecomeMain(loose.get());
    EXPECT_EQ(controller.lastActiveDocument(), loose);
    loose.reset();
    EXPECT_FALSE(controller.lastActiveDocument());
}
