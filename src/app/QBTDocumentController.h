#pragma once

#include "ZWDocumentController.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The application's document controller. Beyond opening and tracking documents it carries the
// batch-mode state of the process (set once when it is made), refuses in batch mode to restore the
// documents of the last run, and knows the last active document: the project whose window was the
// main window most recently.
//
// The last active document is a weak reference: it never keeps a document alive, and it is cleared
// when that document's window closes or when the document itself closes.
//
// The editor's windows report to windowDidBecomeMain / windowWillClose with the document they show
// (none for the application's own windows: the welcome window, the script console, the store).
class QBTDocumentController : public ZWDocumentController {
public:
    QBTDocumentController();
    ~QBTDocumentController() override;

    // A controller in batch mode: the operation is kept lower-cased, the paths as given.
    static std::shared_ptr<QBTDocumentController>
    createInBatchMode(const QString& operation, const QString& inputDocumentPath,
                      const std::optional<QString>& targetPath);

    bool inBatchMode() const { return m_inBatchMode; }
    QString batchOp() const { return m_batchOp; }
    QString batchInputDocumentPath() const { return m_batchInputDocumentPath; }
    std::optional<QString> batchTargetPath() const { return m_batchTargetPath; }

    ZWDocumentPtr lastActiveDocument() const { return m_lastActiveDocument.lock(); }

    // The project document type, the one New makes.
    static QString projectDocumentType();
    // What makes a new, empty project (New, and the launch without a project); reading uses the
    // document factory.
    void setUntitledDocumentFactory(std::function<ZWDocumentPtr()> factory) { m_untitledFactory = std::move(factory); }
    // Makes a new untitled project, adds it to the open documents and, when `display`, makes and shows
    // its window; none, with `error` filled, without an untitled-document factory.
    ZWDocumentPtr openUntitledDocumentAndDisplay(bool display, ZWError* error);
    // The document of the active project window; none when the active window is not one.
    ZWDocumentPtr currentDocument() const;

    // Closing. An edited document asks "Do you want to save the changes made to the project …?" over
    // its window: "Save" saves it (a failed or cancelled save is presented and keeps it open), "Cancel"
    // keeps it open, "Don't Save" lets it close unsaved. Answers whether the document may close.
    bool reviewChangesBeforeClosing(ZWDocument& document);
    // Asks for each edited document in turn, oldest first; the first that may not close stops the
    // review and answers false.
    bool reviewAllChangesBeforeQuitting();
    // Ends `document` without asking: its windows close (each reported to windowWillClose) and the
    // document leaves the open documents.
    void closeDocument(const ZWDocumentPtr& document);

    // A window became the main window / is about to close; `windowDocument` is the document it shows.
    void windowDidBecomeMain(ZWDocument* windowDocument);
    void windowWillClose(ZWDocument* windowDocument);

    // In batch mode only the job's project opens: the documents of the last run are not restored.
    void reopenDocumentForPath(const QString& path, const QString& contentsPath, bool display,
                               const OpenCompletion& completion) override;

protected:
    void documentWasRemoved(ZWDocument& document) override;

private:
    bool isLastActive(const ZWDocument* document) const;

    std::weak_ptr<ZWDocument> m_lastActiveDocument;
    std::function<ZWDocumentPtr()> m_untitledFactory;
    bool m_inBatchMode = false;
    QString m_batchOp;
    QString m_batchInputDocumentPath;
    std::optional<QString> m_batchTargetPath;
};
