/*
 * Shows a map section's block: a thumbnail, a line of what the section holds, and the section's
 * note. Reading, storing and undoing the note go to a QBTMapNoteTextEditing built on the _note
 * outlet. Its refresh callback sends each posted change of the section back into updateDisplay, so
 * the thumbnail and counts also follow moves and renames. The info and preview outlets are
 * optional; updateDisplay skips any that is missing.
 */
#include "QBTMapSectionNodeViewController.h"

#include "QBTInterfaceFile.h"
#include "QBTMapNoteTextEditing.h"
#include "QBTMapSectionContents.h"
#include "QBTProjectMapSection.h"

#include <QLabel>
#include <QPlainTextEdit>

const QString QBTMapSectionNodeViewController::kPlaceholder =
    QStringLiteral("You can write a note to describe this section.");

namespace {

const QString kInterfaceFile = QStringLiteral("MapSectionNodeEmb");
const QString kHeaderOutlet = QStringLiteral("_header");
const QString kNoteOutlet = QStringLiteral("_note");
const QString kDataInfoOutlet = QStringLiteral("_dataInfo");
const QString kDevicePreviewOutlet = QStringLiteral("_devicePreview");

// Stacked top to bottom in a 150 by 200 root: preview 0–110, info 112–128 in 10-pixel text, note
// 130–200; the header stays hidden.
QWidget* buildSectionEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->resize(150, 200);
    auto* header = new QLabel(root);
    header->setObjectName(kHeaderOutlet);
    header->setGeometry(0, 0, 150, 16);
    header->hide();
    auto* preview = new QBTFragmentNodePreviewView(root);
    preview->setObjectName(kDevicePreviewOutlet);
    preview->setGeometry(0, 0, 150, 110);
    auto* info = new QLabel(root);
    info->setObjectName(kDataInfoOutlet);
    info->setGeometry(0, 112, 150, 16);
    QFont font = info->font();
    font.setPixelSize(10);
    info->setFont(font);
    auto* note = new QPlainTextEdit(root);
    note->setObjectName(kNoteOutlet);
    note->setGeometry(0, 130, 150, 70);
    note->setFrameShape(QFrame::NoFrame);
    return root;
}

} // namespace

void QBTMapSectionNodeViewController::registerInterfaceFile()
{
    // The check makes repeated calls register the file only once.
    if (!QBTInterfaceFile::isRegistered(kInterfaceFile))
        QBTInterfaceFile::registerFile(kInterfaceFile, {{kHeaderOutlet, kDevicePreviewOutlet, kDataInfoOutlet, kNoteOutlet}, {}},
                                      buildSectionEmbedded);
}

QBTMapSectionNodeViewController::QBTMapSectionNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName)
{
    if (auto* editor = qobject_cast<QPlainTextEdit*>(QBTInterfaceFile::outlet(view(), kNoteOutlet))) {
        m_noteEditing = new QBTMapNoteTextEditing(editor, kPlaceholder, this);
        // Posted changes of the section (members moved, renamed) refresh the whole block.
        m_noteEditing->setRefresh([this] { updateDisplay(); });
    }
    // Null when the outlet is absent or is not a label; updateDisplay then skips the count line.
    m_dataInfo = qobject_cast<QLabel*>(QBTInterfaceFile::outlet(view(), kDataInfoOutlet));
}

QPlainTextEdit* QBTMapSectionNodeViewController::note() const
{
    return m_noteEditing ? m_noteEditing->editor() : nullptr;
}

void QBTMapSectionNodeViewController::setNode(const TBNNodePtr& node)
{
    // The base controller takes the node before the note helper binds and before updateDisplay
    // reads node().
    QBTProjectNodeViewController::setNode(node);
    if (m_noteEditing)
        m_noteEditing->setNode(node);
    updateDisplay();
}

void QBTMapSectionNodeViewController::updateDisplay()
{
    if (m_noteEditing)
        m_noteEditing->updateDisplay();
    // When the node is not a section, the preview is cleared and the line reads "Empty", since
    // ofSection(nullptr) counts nothing.
    const auto section = std::dynamic_pointer_cast<QBTProjectMapSection>(node());
    if (devicePreview())
        devicePreview()->setPreviewImage(section ? section->renderThumbnailImage() : QImage());
    if (m_dataInfo)
        m_dataInfo->setText(QBTMapSectionContents::ofSection(section.get()).blockLine());
}
