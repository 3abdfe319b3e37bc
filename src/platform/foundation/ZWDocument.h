#pragma once

#include "ZWObject.h"

#include <QString>

class ZWDocumentController;

// The base of a document the application opens, tracks and closes through its document controller
// (ZWDocumentController). It knows where it lives on disk and which controller tracks it; a subclass
// reads its contents and makes its windows.
//
// Life of a document: the controller makes it (its document factory), asks it to read itself
// (readFromPath), adds it to its open documents and, when it is to be displayed, asks it to make and
// show its windows. close() ends it: the controller forgets it (and with it every reference the
// controller kept, such as the last active document). A closed document is never reopened; opening
// its file again makes a new document.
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

    // Makes the document's windows and puts them on screen. Nothing in the base (a document without
    // windows, as in tests and batch runs before the editor exists).
    virtual void makeWindowControllers() {}
    virtual void showWindows() {}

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
    ZWDocumentController* m_controller = nullptr;
    bool m_closed = false;
};

using ZWDocumentPtr = std::shared_ptr<ZWDocument>;

// Error codes of kZWFoundationErrorDomain for documents; the user info holds "path".
enum : int {
    kZWDocumentNoDocumentClassError = 430, // the controller has no factory for documents
    kZWDocumentReadError = 431,            // the document could not read the file
};
