#pragma once

#include "TBNNode.h"
#include "ZWNotificationToken.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

// The note text of a sticky-note or section block: shows the node's "userNote" in a plain-text editor
// (system font, 10 points) with a placeholder while there is none, and, when the editor loses the focus,
// stores a changed text as one undo step ("Edit Note", by key) that marks the document changed. The
// placeholder is never stored: leaving an editor without typing keeps none as none. The block follows
// undo and redo of the note, and any change posted for its node.
class QBTMapNoteTextEditing : public QObject {
    Q_OBJECT
public:
    static const QString kEditNoteActionName; // "Edit Note"

    QBTMapNoteTextEditing(QPlainTextEdit* editor, const QString& placeholder, QObject* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor.data(); }
    // Binds the node (observing its graph for changes posted for it) and shows its note.
    void setNode(const TBNNodePtr& node);
    // Shows the node's note; `refreshed` runs after each refresh caused by a change of the node.
    void updateDisplay();
    void setRefresh(std::function<void()> refreshed) { m_refreshed = std::move(refreshed); }
    // Stores the editor's text as the node's note when it differs.
    void textDidEndEditing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QPlainTextEdit> m_editor;
    std::weak_ptr<TBNNode> m_node;
    ZWNotificationToken m_graphObservation;
    std::function<void()> m_refreshed;
};
