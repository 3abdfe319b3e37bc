#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

class QBTClipBaseElement;
class QBTInteractionViewController;

// What the interact-event editor asks of the pane that shows it (the interaction list).
class QBTInteractionViewControllerDelegate {
public:
    virtual ~QBTInteractionViewControllerDelegate() = default;

    // The element whose action is edited.
    virtual QBTClipBaseElement* clipForInteractionViewController(QBTInteractionViewController* editor) = 0;
    // The element to propose as the source of a data-slot value, or none.
    virtual QBTClipBaseElement* defaultClipForDataSlotTargetForInteractionViewController(
        QBTInteractionViewController* editor) = 0;
    // Replaces the edited action by a new one of `kind` (`subtype`: the send-data target, 0 for none).
    virtual void interactionViewControllerChangeActionType(QBTInteractionViewController* editor, quint64 kind,
                                                           quint64 subtype) = 0;
    // Sets `values` (key, value), in order, on the edited action as one undo step named `actionName`,
    // then refreshes the list and the editor. Edits of the action's targets (go-to target and page or
    // tab, screens after a send) rebuild the project map's links after the edit, its undo and its redo.
    virtual void interactionViewControllerEditAction(QBTInteractionViewController* editor,
                                                     const QList<std::pair<QString, QVariant>>& values,
                                                     const QString& actionName) = 0;
};
