/*
 * Shows a sticky note's text in its block. The editor found at the _note outlet goes to a
 * QBTMapNoteTextEditing, which reads, stores and undoes the note. setNode binds the base
 * controller first and then that helper, which follows the node's graph from then on.
 */
#include "QBTMapNoteNodeViewController.h"

#include "QBTInterfaceFile.h"
#include "QBTMapNoteTextEditing.h"

#include <QLabel>
#include <QPlainTextEdit>

const QString QBTMapNoteNodeViewController::kPlaceholder = QStringLiteral("You can write a note here.");

namespace {

const QString kInterfaceFile = QStringLiteral("MapNoteNodeEmb");
const QString kHeaderOutlet = QStringLiteral("_header");
const QString kNoteOutlet = QStringLiteral("_note");

QWidget* buildNoteEmbedded(QWidget* parent)
{
    // A hidden header above a frameless editor that fills the whole 150 by 100 root.
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->resize(150, 100);
    auto* header = new QLabel(root);
    header->setObjectName(kHeaderOutlet);
    header->setGeometry(0, 0, 150, 16);
    header->hide();
    auto* note = new QPlainTextEdit(root);
    note->setObjectName(kNoteOutlet);
    note->setGeometry(0, 0, 150, 100);
    note->setFrameShape(QFrame::NoFrame);
    return root;
}

} // namespace

void QBTMapNoteNodeViewController::registerInterfaceFile()
{
    // The check makes repeated calls register the file only once.
    if (!QBTInterfaceFile::isRegistered(kInterfaceFile))
        QBTInterfaceFile::registerFile(kInterfaceFile, {{kHeaderOutlet, kNoteOutlet}, {}}, buildNoteEmbedded);
}

QBTMapNoteNodeViewController::QBTMapNoteNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName)
{
    // When the outlet is missing or is not a plain-text editor, no helper is made, and note(),
    // setNode and updateDisplay then leave the text alone.
    if (auto* editor = qobject_cast<QPlainTextEdit*>(QBTInterfaceFile::outlet(view(), kNoteOutlet)))
        m_noteEditing = new QBTMapNoteTextEditing(editor, kPlaceholder, this);
}

QPlainTextEdit* QBTMapNoteNodeViewController::note() const
{
    return m_noteEditing ? m_noteEditing->editor() : nullptr;
}

void QBTMapNoteNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTProjectNodeViewController::setNode(node);
    if (m_noteEditing)
        m_noteEditing->setNode(node);
    updateDisplay();
}

void QBTMapNoteNodeViewController::updateDisplay()
{
    if (m_noteEditing)
        m_noteEditing->updateDisplay();
}
