#pragma once

#include <memory>

class QObject;
class ZWDocument;

// The controller of one document window. The document keeps its controllers in a list; a controller
// points back at its document without keeping it alive (none while detached, for example during a
// revert). The editor's window controllers subclass it; headless runs have none.
class ZWWindowController {
public:
    virtual ~ZWWindowController();

    ZWDocument* document() const { return m_document; }
    virtual void setDocument(ZWDocument* document) { m_document = document; }
    // Puts the window on screen and makes it the active one; nothing for a controller without a window.
    virtual void showWindow() {}
    // The window (questions about the document attach to it); none for a controller without a window.
    virtual QObject* windowObject() const { return nullptr; }
    // Whether the window shows a sheet attached to it.
    virtual bool hasAttachedSheet() const { return false; }

private:
    ZWDocument* m_document = nullptr;
};

using ZWWindowControllerPtr = std::shared_ptr<ZWWindowController>;
