#pragma once

#include "ZWDocument.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// Opens, tracks and closes the application's documents.
//
// The controller owns its open documents, in the order they were opened. It makes new documents
// through its document factory (set by the application: the project document class); a document read
// from a file is added to the open documents and, when it is to be displayed, makes and shows its
// windows.
//
// The first controller made becomes the shared one (sharedDocumentController) until it is destroyed;
// the application object owns it.
//
// Completion handlers are called once, before the call that was given them returns, with the
// document (or none), whether it was open already, and the error (or none).
class ZWDocumentController {
public:
    using OpenCompletion =
        std::function<void(const ZWDocumentPtr& document, bool documentWasAlreadyOpen, const ZWError* error)>;
    // Makes an empty document of a type (the file name extension, lower-cased).
    using DocumentFactory = std::function<ZWDocumentPtr(const QString& type)>;

    ZWDocumentController();
    virtual ~ZWDocumentController();
    ZWDocumentController(const ZWDocumentController&) = delete;
    ZWDocumentController& operator=(const ZWDocumentController&) = delete;

    // The first controller made that still lives, or null.
    static ZWDocumentController* sharedDocumentController();

    void setDocumentFactory(DocumentFactory factory) { m_factory = std::move(factory); }

    // The open documents, oldest first.
    QList<ZWDocumentPtr> documents() const { return m_documents; }
    // The open document read from `path` (compared as absolute, clean paths), or null.
    ZWDocumentPtr documentForPath(const QString& path) const;

    // Opens the document at `path`: an open document of that file is answered as it is (shown again
    // when `display`); otherwise a new document reads the file, joins the open documents and, when
    // `display`, makes and shows its windows.
    void openDocumentWithContentsOfPath(const QString& path, bool display, const OpenCompletion& completion);

    // Restores a document that was open when the application last quit: reads it from `contentsPath`
    // (the file itself or a saved copy of it) as the document of `path`. Subclasses may refuse.
    virtual void reopenDocumentForPath(const QString& path, const QString& contentsPath, bool display,
                                       const OpenCompletion& completion);

    // A new document of the file's type that has read `contentsPath`, or null with `error` filled.
    virtual ZWDocumentPtr makeDocumentWithContentsOfPath(const QString& contentsPath, const QString& type,
                                                         ZWError* error);

    // Tracks `document` (once; a closed document is refused). Documents made by the controller are
    // added by it.
    void addDocument(const ZWDocumentPtr& document);
    // Forgets `document`; ZWDocument::close() calls it.
    void removeDocument(ZWDocument& document);

    // The type of a file: its name extension, lower-cased.
    static QString typeForPath(const QString& path);

protected:
    // Called after `document` left the open documents (it closed or was removed).
    virtual void documentWasRemoved(ZWDocument& document) {}

private:
    void openOrReopen(const QString& path, const QString& contentsPath, bool display,
                      const OpenCompletion& completion);

    QList<ZWDocumentPtr> m_documents;
    DocumentFactory m_factory;
};
