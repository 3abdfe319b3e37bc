/*
 * Tests how ZWDocumentController opens documents from paths. It asks a document factory for a
 * document of the path's extension type and has it read the path. It then makes and shows the
 * document's windows, keeps it in documents() and reports the outcome to a completion. Opening an
 * already open path returns that document, restoring reads from a saved copy, and closing a
 * document removes it. Failures reach the completion with a null document and an error.
 */
#include "ZWDocumentController.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads any folder; counts what the controller asks of it.
class FolderDocument : public ZWDocument {
public:
    // Records the path it was given and succeeds for any existing folder; any other path fails
    // with kZWDocumentReadError.
    bool readFromPath(const QString& path, const QString& type, ZWError* error) override
    {
        readPath = path;
        if (QFileInfo(path).isDir())
            return true;
        return ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentReadError, QStringLiteral("not a folder"));
    }
    void makeWindowControllers() override { ++windowsMade; }
    void showWindows() override { ++windowsShown; }

    QString readPath;
    int windowsMade = 0;
    int windowsShown = 0;
};

// Holds what the last completion call delivered and how many calls there were.
struct Opened {
    ZWDocumentPtr document;
    bool wasOpen = false;
    std::optional<ZWError> error;
    int calls = 0;
};

ZWDocumentController::OpenCompletion recordInto(Opened& opened)
{
    // The lambda keeps a reference to opened, so the Opened value has to outlive any call. The
    // tests check calls right after opening, so each completion runs before the open call returns.
    // The error is copied so it stays valid after the call.
    return [&opened](const ZWDocumentPtr& document, bool wasOpen, const ZWError* error) {
        ++opened.calls;
        opened.document = document;
        opened.wasOpen = wasOpen;
        opened.error = error ? std::optional<ZWError>(*error) : std::nullopt;
    };
}

} // namespace

TEST(ZWDocumentController, OpensTracksAndForgetsDocuments)
{
    QTemporaryDir tmp;
    const QString project = tmp.filePath(QStringLiteral("One.zvproj"));
    ASSERT_TRUE(QDir().mkpath(project));
    ZWDocumentController controller;
    // Constructing a controller makes it the shared one.
    EXPECT_EQ(ZWDocumentController::sharedDocumentController(), &controller);
    QStringList typesAsked;
    controller.setDocumentFactory([&](const QString& type) {
        typesAsked.append(type);
        return std::make_shared<FolderDocument>();
    });

    Opened first;
    controller.openDocumentWithContentsOfPath(project, true, recordInto(first));
    ASSERT_EQ(first.calls, 1);
    ASSERT_TRUE(first.document);
    EXPECT_FALSE(first.wasOpen);
    EXPECT_FALSE(first.error);
    auto* document = static_cast<FolderDocument*>(first.document.get());
    EXPECT_EQ(document->readPath, project);
    EXPECT_EQ(document->displayName(), QStringLiteral("One"));
    EXPECT_EQ(document->windowsMade, 1);
    EXPECT_EQ(document->windowsShown, 1);
    // The factory is given the path's extension without the dot, "zvproj" for One.zvproj, and
    // displayName drops the extension.
    EXPECT_EQ(typesAsked, QStringList{QStringLiteral("zvproj")});
    EXPECT_EQ(controller.documents(), QList<ZWDocumentPtr>{first.document});

    // The same file again, by another spelling of its path: the open document, shown again.
    Opened again;
    // "/./One.zvproj" names the same folder, so the open document comes back. Its windows are
    // shown a second time but not made again.
    controller.openDocumentWithContentsOfPath(tmp.path() + QStringLiteral("/./One.zvproj"), true, recordInto(again));
    EXPECT_EQ(again.document, first.document);
    EXPECT_TRUE(again.wasOpen);
    EXPECT_EQ(document->windowsMade, 1);
    EXPECT_EQ(document->windowsShown, 2);

    // Restoring reads a saved copy as the document of the original path.
    const QString copy = tmp.filePath(QStringLiteral("autosave"));
    ASSERT_TRUE(QDir().mkpath(copy));
    Opened restored;
    // Two.zvproj does not exist. The document is read from the copy but takes the original path as
    // its file path, and false leaves its windows unshown.
    controller.reopenDocumentForPath(tmp.filePath(QStringLiteral("Two.zvproj")), copy, false, recordInto(restored));
    ASSERT_TRUE(restored.document);
    EXPECT_EQ(static_cast<FolderDocument*>(restored.document.get())->readPath, copy);
    EXPECT_EQ(restored.document->filePath(), tmp.filePath(QStringLiteral("Two.zvproj")));
    EXPECT_EQ(static_cast<FolderDocument*>(restored.document.get())->windowsShown, 0);

    // Closing detaches the document from its controller and drops it from documents().
    first.document->close();
    EXPECT_TRUE(first.document->isClosed());
    EXPECT_EQ(first.document->documentController(), nullptr);
    EXPECT_EQ(controller.documents(), QList<ZWDocumentPtr>{restored.document});
    controller.addDocument(first.document); // a closed document stays closed
    EXPECT_EQ(controller.documents().size(), 1);
}

TEST(ZWDocumentController, FailuresReachTheCompletionWithAnError)
{
    QTemporaryDir tmp;
    ZWDocumentController controller;
    Opened noFactory;
    // No factory is set, so the open fails with kZWDocumentNoDocumentClassError, and the
    // completion still runs once with no document.
    controller.openDocumentWithContentsOfPath(tmp.path(), true, recordInto(noFactory));
    EXPECT_EQ(noFactory.calls, 1);
    EXPECT_FALSE(noFactory.document);
    ASSERT_TRUE(noFactory.error);
    EXPECT_EQ(noFactory.error->code, kZWDocumentNoDocumentClassError);

    controller.setDocumentFactory([](const QString&) { return std::make_shared<FolderDocument>(); });
    Opened unreadable;
    // missing.zvproj is not a folder, so FolderDocument's read fails. The controller passes that
    // read error on and keeps no document.
    controller.openDocumentWithContentsOfPath(tmp.filePath(QStringLiteral("missing.zvproj")), true, recordInto(unreadable));
    EXPECT_FALSE(unreadable.document);
    ASSERT_TRUE(unreadable.error);
    EXPECT_EQ(unreadable.error->code, kZWDocumentReadError);
    EXPECT_TRUE(controller.documents().isEmpty());

    // The base document reads nothing.
    ZWError error;
    EXPECT_FALSE(ZWDocument().readFromPath(tmp.path(), QStringLiteral("x"), &error));
    EXPECT_EQ(error.code, kZWDocumentReadError);
}
