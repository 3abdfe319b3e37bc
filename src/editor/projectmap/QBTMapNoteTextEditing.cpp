/*
 * Keeps a plain-text editor and a node's userNote in step in both directions. setNode holds the
 * node weakly and observes its graph's modification notice; each notice naming the node re-reads
 * the note into the editor and runs the optional refresh callback. In the other direction, the
 * event filter turns focus loss into textDidEndEditing, which calls applyNote. applyNote writes
 * the key, records an undo step that reapplies the earlier text, and posts the same notice so
 * blocks showing the node refresh.
 */
#include "QBTMapNoteTextEditing.h"

#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTProjectNotifications.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPlainTextEdit>

const QString QBTMapNoteTextEditing::kEditNoteActionName = QStringLiteral("Edit Note");

namespace {

const QString kUserNoteKey = QStringLiteral("userNote");
const QString kModifiedNodeKey = QStringLiteral("modifiedNode");
const QString kModifiedNodesKey = QStringLiteral("modifiedNodes");

// Null when the node's owner is not an app patch; applyNote then skips both the undo step and the
// notice.
QBTAppPatch* graphOf(const TBNNode& node)
{
    return dynamic_cast<QBTAppPatch*>(node.owner());
}

// The node's note; none for a kind without one.
QString noteOf(const TBNNode& node)
{
    return node.classInfo().findProperty(kUserNoteKey) ? node.valueForKey(kUserNoteKey).toString() : QString();
}

// Sets the note by key, tells the node's graph (which refreshes its blocks) and registers the way back.
void applyNote(const TBNNodePtr& node, const QString& note)
{
    QBTAppPatch* graph = graphOf(*node);
    // Read before the write so the undo step can restore the earlier note.
    const QString before = noteOf(*node);
    // A null text stays null through the variant, so undo gives "none" back, not the empty text.
    node->setValueForKey(QVariant::fromValue(note), kUserNoteKey);
    auto* document = graph ? dynamic_cast<QBTDocument*>(graph->document()) : nullptr;
    if (ZWUndoManager* undo = document ? document->undoManager() : nullptr) {
        const std::weak_ptr<TBNNode> weak = node;
        // The step holds the node weakly, so a pending undo does not keep a removed node alive,
        // and undoing for a node already gone does nothing.
        undo->registerUndo(ZWObjectRef(node.get()), [weak, before](const QVariant&) {
            if (const TBNNodePtr shown = weak.lock())
                applyNote(shown, before);
        });
        undo->setActionName(QBTMapNoteTextEditing::kEditNoteActionName);
    }
    if (graph) {
        // Posted after the write, so observers such as the one set up in setNode read the new
        // note.
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, graph,
                                                   {{kModifiedNodeKey, ZWVariant(std::static_pointer_cast<ZWObject>(node))}});
    }
}

} // namespace

QBTMapNoteTextEditing::QBTMapNoteTextEditing(QPlainTextEdit* editor, const QString& placeholder, QObject* parent)
    : QObject(parent), m_editor(editor)
{
    if (!m_editor)
        return;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(10);
    m_editor->setFont(font);
    m_editor->document()->setDefaultFont(font);
    m_editor->setPlaceholderText(placeholder);
    m_editor->installEventFilter(this);
}

void QBTMapNoteTextEditing::setNode(const TBNNodePtr& node)
{
    // Dropping the old token first stops notices from the previous node's graph from reaching this
    // helper.
    m_graphObservation = ZWNotificationToken();
    m_node = node;
    if (QBTAppPatch* graph = node ? graphOf(*node) : nullptr) {
        m_graphObservation = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentAppPatchWasModifiedNotification, graph, [this](const ZWNotification& notification) {
                const TBNNodePtr shown = m_node.lock();
                if (!shown)
                    return;
                const QVariantMap info = notification.userInfo();
                // A notice may name the node alone under modifiedNode or among others under
                // modifiedNodes; either one triggers a refresh.
                bool named = ZWObjectFromVariant<TBNNode>(info.value(kModifiedNodeKey)) == shown;
                for (const QVariant& modified : info.value(kModifiedNodesKey).toList())
                    named = named || ZWObjectFromVariant<TBNNode>(modified) == shown;
                if (!named)
                    return;
                updateDisplay();
                if (m_refreshed)
                    m_refreshed();
            });
    }
    updateDisplay();
}

void QBTMapNoteTextEditing::updateDisplay()
{
    const TBNNodePtr node = m_node.lock();
    if (!m_editor || !node)
        return;
    const QString note = noteOf(*node);
    // setPlainText clears the editor's own undo history and moves the cursor, so an unchanged text
    // is not set again.
    if (m_editor->toPlainText() != note)
        m_editor->setPlainText(note);
}

void QBTMapNoteTextEditing::textDidEndEditing()
{
    const TBNNodePtr node = m_node.lock();
    if (!m_editor || !node || !node->classInfo().findProperty(kUserNoteKey))
        return;
    const QString text = m_editor->toPlainText();
    // An editor left empty over a note that has none keeps none.
    if (text == noteOf(*node))
        return;
    applyNote(node, text);
}

bool QBTMapNoteTextEditing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        textDidEndEditing();
    // The base result is false, so the focus event still reaches the editor.
    return QObject::eventFilter(watched, event);
}
