#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>

class QBTClipBaseElement;
class QBTDocument;
class QBTInteractEventDescriptor;

// What the send-data editors ask of the editor that embeds them (the interact-event editor): the edited
// action, the document, the element that carries the interaction, and the one edit path.
class QBTSendDataEditorOwner {
public:
    virtual ~QBTSendDataEditorOwner() = default;

    virtual std::shared_ptr<QBTInteractEventDescriptor> interactEvent() const = 0;
    virtual QBTDocument* document() const = 0;
    // The action answers an element's own data-change event: it writes into a data slot only.
    virtual bool actionIsSendDataContentChange() const = 0;
    // The element proposed as the source of a data-slot value (the inspected element when it can provide
    // content at run time), or none.
    virtual QBTClipBaseElement* defaultClipForDataSlotTarget() = 0;
    // The element that carries the interaction.
    virtual QBTClipBaseElement* actionSource() const = 0;
    // Sets `values` (key, value), in order, on the action as one undo step named `actionName`; the step,
    // its undo and its redo refresh the editors.
    virtual void editInteractEvent(const QList<std::pair<QString, QVariant>>& values, const QString& actionName) = 0;
};
