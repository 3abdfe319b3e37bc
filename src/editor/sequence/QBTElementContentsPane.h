#pragma once

#include <QString>
#include <QWidget>

class QBTClipBaseElement;
class QBTDocument;
class QObject;

// What the sequence editor asks of the list of an element's layers and shapes, which covers the track
// editor while the element is in focus (QBTElementContentsViewController; tests may set a double).
class QBTElementContentsPane {
public:
    virtual ~QBTElementContentsPane() = default;
    // The slot's view; it belongs to the pane.
    virtual QWidget* view() const = 0;
    virtual void setDocument(QBTDocument* document) = 0;
    // The element in focus, or none.
    virtual void setElement(QBTClipBaseElement* element) = 0;
    // A command while an element is in focus; true when taken.
    virtual bool handleAction(const QString& selector, QObject* sender, QWidget* window) = 0;
};
