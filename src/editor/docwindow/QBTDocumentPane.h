#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QBTDocument;
class QBTDocumentWindowController;

// The six places of a project window where an editor's pane docks. Each slot is one subview of one
// split view of the window (QBTDocumentWindow), and each has an interface of its own that lists what
// the window calls (QBTProjectMapPane, QBTCanvasPane, …).
enum class QBTDocumentPaneSlot { ProjectMap, Canvas, Sequence, ElementBox, DevicePreview, Inspector };

// The slot's name as the user reads it ("Project Map", "Canvas", …): the title of a stand-in pane.
QString QBTDocumentPaneSlotName(QBTDocumentPaneSlot slot);

// One editor pane of a project window: a controller that owns its view. The window reparents the view
// into the pane's slot and may take it out of its split view and put it back; the view lives as long
// as the pane (the pane deletes it, wherever it is), so nothing else may delete it.
//
// The window hands the pane its document and itself as delegate (setDocument, setDelegate; none of
// either when the project is detached). The delegate is the window controller, which implements the
// delegate interface the pane declares for the calls it makes back (found with dynamic_cast).
//
// Main thread only.
class QBTDocumentPane {
public:
    QBTDocumentPane() = default;
    // Deletes the view.
    virtual ~QBTDocumentPane();
    QBTDocumentPane(const QBTDocumentPane&) = delete;
    QBTDocumentPane& operator=(const QBTDocumentPane&) = delete;

    // The pane's view, made by the pane (null only before the pane has made it).
    QWidget* view() const { return m_view.data(); }

    // The project the pane edits, or none.
    virtual void setDocument(QBTDocument* document) = 0;
    // The window controller as delegate, or none.
    virtual void setDelegate(QBTDocumentWindowController* delegate) = 0;
    // A command offered by the window: its selector ("copy:", "selectAll:", …), the control or menu
    // item that sent it, and the window. True when the pane took and performed it; the default takes
    // nothing.
    virtual bool handleAction(const QString& selector, QObject* sender, QWidget* window);
    // The window is about to hide the pane; the default does nothing.
    virtual void viewWillHide() {}
    // The window has finished showing the pane again; the default does nothing.
    virtual void revealAnimationDidFinish() {}

protected:
    // The view the pane owns from now on (a view set before is deleted).
    void setView(QWidget* view);

private:
    QPointer<QWidget> m_view;
};
