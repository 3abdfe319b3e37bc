/*
 * Tests how ZWDocument tracks edits, saving and reverting, using a small text document subclass,
 * and the two-way link between a document and its window controllers. Each undo group registered
 * on the document's undo manager counts as one change, and undoing counts back. A save or a revert
 * clears the edited state, and an untitled save gets its path from the current prompter.
 */
#include "ZWBatchPrompter.h"
#include "ZWDocument.h"
#include "ZWError.h"
#include "ZWUndoManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A document whose contents are one line of text.
class TextDocument : public ZWDocument {
public:
    QString text = QStringLiteral("v1");
    QStringList writes;

    // Writes the text and logs whether the write came from autosave or an ordinary save, so the
    // test can compare the sequence.
    bool writeToPath(const QString& path, const QString&, ZWSaveOperation operation, ZWError* error) override
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentWriteError, file.errorString());
        file.write(text.toUtf8());
        writes.append(operation == ZWSaveOperation::Autosave ? QStringLiteral("autosave") : QStringLiteral("save"));
        return true;
    }
    // An unreadable path goes to the base class, which fails with kZWDocumentReadError; reverting
    // to a missing file relies on this.
    bool readFromPath(const QString& path, const QString& type, ZWError* error) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return ZWDocument::readFromPath(path, type, error);
        text = QString::fromUtf8(file.readAll());
        return true;
    }
};

void makeChange(TextDocument& doc, const QString& text)
{
    ZWUndoManager* undo = doc.undoManager();
    // Grouping by event is off, so the explicit begin and end pair makes one group, and so one
    // change, per call.
    undo->setGroupsByEvent(false);
    const QString old = doc.text;
    undo->beginUndoGrouping();
    // old is captured by value, so each undo restores the text from before its own change. doc is
    // held by reference and must outlive this undo step.
    undo->registerUndo(&doc, [&doc, old](const QVariant&) { doc.text = old; });
    undo->endUndoGrouping();
    doc.text = text;
}

TEST(ZWDocument, CountsUndoGroupsAndClearsOnSaveAndRevert)
{
    QTemporaryDir dir;
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    TextDocument doc;
    ZWError error;

    makeChange(doc, QStringLiteral("v2"));
    makeChange(doc, QStringLiteral("v3"));
    // Two groups give a change count of 2; undoing one brings it back to 1, and the document is
    // still edited.
    EXPECT_EQ(doc.changeCount(), 2);
    doc.undoManager()->undo();
    EXPECT_EQ(doc.changeCount(), 1);
    EXPECT_TRUE(doc.isDocumentEdited());

    // Autosave without a file does nothing; save of an untitled document asks for a path.
    EXPECT_TRUE(doc.autosaveInPlace(&error));
    EXPECT_TRUE(doc.writes.isEmpty());
    prompter->answerCancel();
    // The queued cancel answers the save panel, so the save fails and the document stays edited.
    EXPECT_FALSE(doc.save(&error));
    EXPECT_TRUE(doc.isDocumentEdited());
    prompter->answerPath(dir.filePath("doc.txt"));
    ASSERT_TRUE(doc.save(&error)) << error.description.toStdString();
    EXPECT_EQ(doc.filePath(), dir.filePath("doc.txt"));
    EXPECT_FALSE(doc.isDocumentEdited());

    // Autosave writes in place only after a change, and keeps the edited state.
    makeChange(doc, QStringLiteral("v4"));
    // The first autosave writes because v4 changed the text. The second finds nothing new and
    // writes nothing, so only one "autosave" follows the earlier "save".
    EXPECT_TRUE(doc.autosaveInPlace(&error));
    EXPECT_TRUE(doc.autosaveInPlace(&error));
    EXPECT_EQ(doc.writes, (QStringList{"save", "autosave"}));
    EXPECT_TRUE(doc.isDocumentEdited());

    // Revert reads the file back into the same object and clears the count and the undo steps.
    makeChange(doc, QStringLiteral("v5"));
    ASSERT_TRUE(doc.revertToContentsOfPath(doc.filePath(), QStringLiteral("txt"), &error));
    EXPECT_EQ(doc.text, QStringLiteral("v4"));
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_FALSE(doc.undoManager()->canUndo());
    // Reading a missing file fails through the base readFromPath.
    EXPECT_FALSE(doc.revertToContentsOfPath(dir.filePath("missing.txt"), QStringLiteral("txt"), &error));
    EXPECT_EQ(error.code, kZWDocumentReadError);

    // The base document writes nothing.
    ZWDocument plain;
    // The base saveToPath fails with a write error and leaves filePath empty.
    EXPECT_FALSE(plain.saveToPath(dir.filePath("x"), QStringLiteral("x"), ZWSaveOperation::Save, &error));
    EXPECT_EQ(error.code, kZWDocumentWriteError);
    EXPECT_TRUE(plain.filePath().isEmpty());
}

TEST(ZWDocument, WindowControllersPointBackWhileAttached)
{
    auto controller = std::make_shared<ZWWindowController>();
    {
        ZWDocument doc;
        doc.addWindowController(controller);
        // Adding the same controller twice keeps one entry.
        doc.addWindowController(controller);
        EXPECT_EQ(doc.windowControllers().size(), 1);
        EXPECT_EQ(controller->document(), &doc);
        doc.removeWindowController(controller);
        EXPECT_EQ(controller->document(), nullptr);
        // Attached again before doc goes out of scope, so the check after the block shows that
        // destroying a document clears the controller's back pointer.
        doc.addWindowController(controller);
    }
    EXPECT_EQ(controller->document(), nullptr);
}

TEST(ZWDocument, ShowingTheWindowsShowsEachControllersWindow)
{
    // Counts showWindow calls, so the test can see that showWindows reaches each controller once.
    struct CountingController : ZWWindowController {
        int shown = 0;
        void showWindow() override { ++shown; }
    };
    auto first = std::make_shared<CountingController>();
    auto second = std::make_shared<CountingController>();
    ZWDocument doc;
    doc.addWindowController(first);
    doc.addWindowController(second);
    doc.showWindows();
    EXPECT_EQ(first->shown, 1);
    EXPECT_EQ(second->shown, 1);
}

} // namespace
