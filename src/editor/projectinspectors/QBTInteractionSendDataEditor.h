#pragma once

class QBTSendDataEditorOwner;
class QWidget;

// One of the two editors the interact-event editor embeds for a send-data action: to a data sheet or a
// web service ("SendData"), or to a data slot ("SendDataToDataSlot"). Each reads the action, the
// document, the action's element and the delegate from its owner.
class QBTInteractionSendDataEditor {
public:
    virtual ~QBTInteractionSendDataEditor() = default;

    // The editor's view; the owner places it and keeps it in its own view.
    virtual QWidget* view() = 0;
    virtual QBTSendDataEditorOwner* owner() const = 0;
    virtual void setOwner(QBTSendDataEditorOwner* owner) = 0;
    // Shows the owner's action again.
    virtual void updateDisplay() = 0;
};
