/*
 * Keeps the list of open documents and opens files into them: both the open and the reopen call go
 * through openOrReopen, which answers an open document of the same file or makes, reads, adds and
 * shows a new one. Paths are compared after being made absolute and clean. Documents hold a back
 * pointer to their controller, which addDocument sets and removeDocument and the destructor clear,
 * so a document never calls into a controller that no longer tracks it.
 */
#include "ZWDocumentController.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

ZWDocumentController* g_shared = nullptr;

// Relative paths are taken from the current directory and cleaned: "docs/../a.proj" becomes
// "<current dir>/a.proj".
QString normalizedPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

ZWDocumentController::ZWDocumentController()
{
    // Later controllers never replace the shared one.
    if (!g_shared)
        g_shared = this;
}

ZWDocumentController::~ZWDocumentController()
{
    if (g_shared == this)
        g_shared = nullptr;
    // Documents may outlive the controller through other shared pointers, so their back pointers
    // are cleared to keep close() from reaching a destroyed controller.
    for (const ZWDocumentPtr& document : std::as_const(m_documents))
        document->m_controller = nullptr;
}

ZWDocumentController* ZWDocumentController::sharedDocumentController()
{
    return g_shared;
}

ZWDocumentPtr ZWDocumentController::documentForPath(const QString& path) const
{
    // An empty path never matches, and untitled documents, which have no file path, are skipped.
    if (path.isEmpty())
        return nullptr;
    const QString wanted = normalizedPath(path);
    for (const ZWDocumentPtr& document : m_documents)
        if (!document->filePath().isEmpty() && normalizedPath(document->filePath()) == wanted)
            return document;
    return nullptr;
}

QString ZWDocumentController::typeForPath(const QString& path)
{
    // The text after the last dot: "Song.Proj" gives "proj", "a.tar.gz" gives "gz", a name without
    // a dot gives an empty type.
    return QFileInfo(path).suffix().toLower();
}

void ZWDocumentController::openDocumentWithContentsOfPath(const QString& path, bool display,
                                                          const OpenCompletion& completion)
{
    openOrReopen(path, path, display, completion);
}

void ZWDocumentController::reopenDocumentForPath(const QString& path, const QString& contentsPath, bool display,
                                                 const OpenCompletion& completion)
{
    // An empty contentsPath means reading the file itself.
    openOrReopen(path, contentsPath.isEmpty() ? path : contentsPath, display, completion);
}

void ZWDocumentController::openOrReopen(const QString& path, const QString& contentsPath, bool display,
                                        const OpenCompletion& completion)
{
    // Looked up by path, not by contentsPath, so reopening a file that is already open shows the
    // existing document and reads nothing.
    if (ZWDocumentPtr open = documentForPath(path)) {
        if (display)
            open->showWindows();
        if (completion)
            completion(open, true, nullptr);
        return;
    }
    ZWError error;
    // The type comes from the file's path, so a saved copy with another extension still opens as
    // the file's type.
    ZWDocumentPtr document = makeDocumentWithContentsOfPath(contentsPath, typeForPath(path), &error);
    if (!document) {
        if (completion)
            completion(nullptr, false, &error);
        return;
    }
    // The document's file is the normalized path, even when its contents came from a copy.
    document->setFilePath(normalizedPath(path));
    addDocument(document);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    if (completion)
        completion(document, false, nullptr);
}

ZWDocumentPtr ZWDocumentController::makeDocumentWithContentsOfPath(const QString& contentsPath, const QString& type,
                                                                   ZWError* error)
{
    // A missing factory and a factory that returns null both give the same error.
    ZWDocumentPtr document = m_factory ? m_factory(type) : nullptr;
    if (!document) {
        ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentNoDocumentClassError,
                     QStringLiteral("The document “%1” could not be opened: this application cannot open files of this kind.")
                         .arg(QFileInfo(contentsPath).fileName()),
                     {{QStringLiteral("path"), contentsPath}});
        return nullptr;
    }
    // The type is set before reading so readFromPath sees it on the document too.
    document->setFileType(type);
    if (!document->readFromPath(contentsPath, type, error))
        return nullptr;
    return document;
}

void ZWDocumentController::addDocument(const ZWDocumentPtr& document)
{
    // Null, closed and already tracked documents are ignored.
    if (!document || document->isClosed() || m_documents.contains(document))
        return;
    m_documents.append(document);
    document->m_controller = this;
}

void ZWDocumentController::removeDocument(ZWDocument& document)
{
    const auto found = std::find_if(m_documents.cbegin(), m_documents.cend(),
                                    [&](const ZWDocumentPtr& open) { return open.get() == &document; });
    if (found == m_documents.cend())
        return;
    const qsizetype index = found - m_documents.cbegin();
    // Keep the document alive until the subclass has heard of its removal.
    const ZWDocumentPtr keep = m_documents.takeAt(index);
    // The back pointer is cleared before the hook, so the document already looks untracked to
    // documentWasRemoved.
    document.m_controller = nullptr;
    documentWasRemoved(document);
}
