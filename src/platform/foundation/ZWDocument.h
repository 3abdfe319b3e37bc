#pragma once

#include "ZWNotificationToken.h"
#include "ZWObject.h"
#include "ZWWindowController.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

class ZWDocumentController;
struct ZWError;
class ZWUndoManager;

// What a counted change was (updateChangeCount).
enum class ZWDocumentChangeType { Done, Undone, Redone, Cleared };
// Posted with the document as object whenever isDocumentEdited changes (no user info).
extern const QString kZWDocumentEditedStateDidChangeNotification;

// Why a document is written.
enum class ZWSaveOperation { Save, SaveAs, Autosave };

// The base of a document the application opens, tracks and closes through its document controller
// (ZWDocumentController). It knows where it lives on disk and which controller tracks it; a subclass
// reads its contents and makes its windows.
//
// Life of a document: the controller makes it (its document factory), asks it to read itself
// (readFromPath), adds it to its open documents and, when it is to be displayed, asks it to make and
// show its windows. close() ends it: the controller forgets it (and with it every reference the
// controller kept, such as the last active document). A closed document is never reopened; opening
// its file again makes a new document.
//
// Change counting: the document's undo manager counts a change each time a top-level undo group closes,
// takes one back on undo and counts one again on redo; updateChangeCount does the same for changes
// made without undo. The document is edited while the count is not 0; saving and reverting clear it.
//
// Saving: writeToPath writes the contents (the base refuses); save, saveAs (the path comes from the
// prompter's save panel) and autosaveInPlace (the application's timer calls it) go through it.
class ZWDocument : public ZWObject {
    ZW_OBJECT(ZWDocument, ZWObject)
public:
    ZWDocument();
    ~ZWDocument() override;

    // The file (or package folder) the document was read from; empty for a document never saved.
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }
    // The document type the controller chose for the file (its name extension, lower-cased).
    QString fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }

    // The file's name without its extension, or "Untitled" when there is no file.
    virtual QString displayName() const;

    // Reads the document's contents from `path` (the file itself, or a copy of it to restore from).
    // The base reads nothing and refuses with an error; subclasses override.
    virtual bool readFromPath(const QString& path, const QString& type, ZWError* error);

    // Makes the document's windows (nothing in the base: a document without windows, as in batch runs)
    // and puts them on screen (each controller's showWindow).
    virtual void makeWindowControllers() {}
    virtual void showWindows();

    // --- window controllers
    const QList<ZWWindowControllerPtr>& windowControllers() const { return m_windowControllers; }
    // Adds the controller (once) and attaches it to the document.
    void addWindowController(const ZWWindowControllerPtr& controller);
    // Detaches the controller and drops it from the list.
    void removeWindowController(const ZWWindowControllerPtr& controller);
    // Whether a window of the document's controllers shows an attached sheet.
    bool hasAttachedSheet() const;
    // The window of the first controller that has one (where questions about the document attach).
    QObject* windowForSheet() const;
    // What makes a document's window controller: the editor installs one; none in batch runs.
    using WindowControllerFactory = std::function<ZWWindowControllerPtr(ZWDocument&)>;
    static void setWindowControllerFactory(WindowControllerFactory factory);
    static const WindowControllerFactory& windowControllerFactory();

    // --- change counting
    ZWUndoManager* undoManager() const { return m_undoManager.get(); }
    virtual void updateChangeCount(ZWDocumentChangeType change);
    qint64 changeCount() const { return m_changeCount; }
    bool isDocumentEdited() const { return m_changeCount != 0; }
    // Whether changes were counted since the last save or autosave.
    bool hasUnautosavedChanges() const { return m_unautosavedChanges; }

    // --- saving and reverting
    // Writes the contents to `path`; the base refuses with an error.
    virtual bool writeToPath(const QString& path, const QString& type, ZWSaveOperation operation, ZWError* error);
    // Writes to `path` and, for Save and SaveAs, makes it the document's file and clears the count.
    bool saveToPath(const QString& path, const QString& type, ZWSaveOperation operation, ZWError* error);
    // Saves to the document's file; a document without one asks for a path as saveAs does.
    bool save(ZWError* error);
    // Asks the prompter's save panel for a path, suggesting "<display name>.<file type>"; a chosen name
    // without the document's extension gets it. A cancelled panel answers false without an error.
    bool saveAs(ZWError* error);
    // Writes into the document's own file when it has one and changes were counted since.
    bool autosaveInPlace(ZWError* error);
    // Reads the file again into this document; on success the change count and undo steps are cleared.
    virtual bool revertToContentsOfPath(const QString& path, const QString& type, ZWError* error);

    // Ends the document: the controller that tracks it forgets it. Calling it again does nothing.
    // Subclasses that announce their closing override it and call the base last.
    virtual void close();
    bool isClosed() const { return m_closed; }

    // The controller that tracks the document, while it is open.
    ZWDocumentController* documentController() const { return m_controller; }

private:
    friend class ZWDocumentController;

    QString m_filePath;
    QString m_fileType;
    std::unique_ptr<ZWUndoManager> m_undoManager;
    std::vector<ZWNotificationToken> m_undoObservations;
    QList<ZWWindowControllerPtr> m_windowControllers;
    qint64 m_changeCount = 0;
    bool m_unautosavedChanges = false;
    ZWDocumentController* m_controller = nullptr;
    bool m_closed = false;
};

using ZWDocumentPtr = std::shared_ptr<ZWDocument>;

// Error codes of kZWFoundationErrorDomain for documents; the user info holds "path".
enum : int {
    kZWDocumentNoDocumentClassError = 430, // the controller has no factory for documents
    kZWDocumentReadError = 431,            // the document could not read the file
    kZWDocumentWriteError = 432,           // the document could not write the file
};
