/*
 * Drives a data sheet's block. A registered builder lays out a row-count label, a Static/Live
 * segment and two checkboxes, and setNode fills them from the node. Clicking a checkbox writes one
 * node property through setNodeValueWithUndo, with refreshSheetBlock as the step run after it,
 * which refills the block if it still shows that sheet. The scratch-pad toggle may write two
 * properties, and it groups them in the document's undo manager so that both undo together.
 */
#include "QBTDataSheetNodeViewController.h"

#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTSheetEditorAccess.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QLabel>

const QString QBTDataSheetNodeViewController::kInterfaceFileName = QStringLiteral("DataSheetNodeEmb");

namespace {

using namespace QBTInterfaceFileBuilding;

constexpr int kWidth = 150;

QWidget* buildDataSheetEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    // The block's name field covers the top right: the controls start below it.
    root->resize(kWidth, 96);
    QLabel* info = label(root, QString(), QRect(0, 18, kWidth, 16), "info");
    auto* style = segments(root, "updateStyleSeg", {QStringLiteral("Static"), QStringLiteral("Live")}, QRect(0, 38, 100, 18));
    style->setControlSize(ZWSegmentedControl::MiniSize);
    auto* persistence = make<QCheckBox>(root, "enablePersistenceCheckbox", QRect(0, 60, kWidth, 16));
    persistence->setText(QStringLiteral("Keep rows between launches"));
    auto* scratch = make<QCheckBox>(root, "useAsScratchPadCheckbox", QRect(0, 80, kWidth, 16));
    scratch->setText(QStringLiteral("Scratch pad"));
    QFont font = info->font();
    font.setPixelSize(10);
    // The label and both checkboxes share a 10-pixel font; the segment keeps its own mini size.
    for (QWidget* widget : {static_cast<QWidget*>(info), static_cast<QWidget*>(persistence), static_cast<QWidget*>(scratch)})
        widget->setFont(font);
    return root;
}

// Runs after a value is set: setNode is called again only when the given controller still shows
// this sheet, so a block now showing another node, or none, is left alone.
void refreshSheetBlock(const TBNNodePtr& sheet, QBTProjectNodeViewController* controller)
{
    if (controller && controller->node() == sheet)
        controller->setNode(sheet);
}

} // namespace

void QBTDataSheetNodeViewController::registerInterfaceFile()
{
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                      {{QStringLiteral("info"), QStringLiteral("updateStyleSeg"),
                                        QStringLiteral("enablePersistenceCheckbox"), QStringLiteral("useAsScratchPadCheckbox")},
                                       {}},
                                      buildDataSheetEmbedded);
}

QString QBTDataSheetNodeViewController::rowCountText(qint64 rows)
{
    // Any count above zero uses the count text, e.g. 12 gives "This sheet has 12 rows."; zero or a
    // negative count gives the empty text.
    return rows > 0 ? QStringLiteral("This sheet has %1 rows.").arg(rows) : QStringLiteral("This sheet is empty.");
}

void QBTDataSheetNodeViewController::openSheetEditorForNode(const TBNNodePtr& node)
{
    const auto sheet = std::dynamic_pointer_cast<QBTDataSheetNode>(node);
    QBTSheetEditorAccess* sheets = QBTSheetEditorAccess::shared();
    // Nothing happens when the node isn't a data sheet or no shared sheet editor exists.
    if (sheet && sheets)
        sheets->showDataSheet(sheet);
}

QBTDataSheetNodeViewController::QBTDataSheetNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName)
{
    m_info = outlet<QLabel>(view(), "info");
    m_updateStyleSeg = outlet<ZWSegmentedControl>(view(), "updateStyleSeg");
    // Both checkboxes are held as QAbstractButton, so any button with these names in the built
    // view fits the outlet.
    m_enablePersistenceCheckbox = outlet<QAbstractButton>(view(), "enablePersistenceCheckbox");
    m_useAsScratchPadCheckbox = outlet<QAbstractButton>(view(), "useAsScratchPadCheckbox");
    if (m_enablePersistenceCheckbox)
        connect(m_enablePersistenceCheckbox, &QAbstractButton::clicked, this, [this] { togglePersistenceAction(); });
    if (m_useAsScratchPadCheckbox)
        connect(m_useAsScratchPadCheckbox, &QAbstractButton::clicked, this, [this] { toggleScratchPadAction(); });
}

void QBTDataSheetNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTProjectNodeViewController::setNode(node);
    const auto sheet = std::dynamic_pointer_cast<QBTDataSheetNode>(node);
    // A node that isn't a data sheet leaves the controls as they were.
    if (!sheet)
        return;
    if (m_info)
        m_info->setText(rowCountText(sheet->numberOfRows()));
    if (m_useAsScratchPadCheckbox)
        m_useAsScratchPadCheckbox->setChecked(sheet->isRuntimeEditingScratch());
    if (m_enablePersistenceCheckbox) {
        m_enablePersistenceCheckbox->setChecked(sheet->runtimeLocalPersistenceEnabled());
        // Persistence can't be changed by hand while the sheet is a scratch pad.
        m_enablePersistenceCheckbox->setEnabled(!sheet->isRuntimeEditingScratch());
    }
}

void QBTDataSheetNodeViewController::openSheetEditorAction()
{
    openSheetEditorForNode(node());
}

void QBTDataSheetNodeViewController::togglePersistenceAction()
{
    if (!std::dynamic_pointer_cast<QBTDataSheetNode>(node()) || !m_enablePersistenceCheckbox)
        return;
    // The checkbox has already flipped on click, so its checked state is the new value.
    setNodeValueWithUndo(QStringLiteral("runtimeLocalPersistenceEnabled"), m_enablePersistenceCheckbox->isChecked(),
                         QStringLiteral("Set Persistence"), refreshSheetBlock);
}

void QBTDataSheetNodeViewController::toggleScratchPadAction()
{
    // The node is held so the closing setNode refreshes the same node that the edits went to.
    const TBNNodePtr bound = node();
    const auto sheet = std::dynamic_pointer_cast<QBTDataSheetNode>(bound);
    if (!sheet || !m_useAsScratchPadCheckbox)
        return;
    const bool scratch = m_useAsScratchPadCheckbox->isChecked();
    QBTDocument* document = nodeDocument();
    // Without an undo manager the two writes below are not grouped.
    ZWUndoManager* undo = document ? document->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    setNodeValueWithUndo(QStringLiteral("isRuntimeEditingScratch"), scratch, QStringLiteral("Set Scratch Pad"),
                         refreshSheetBlock);
    // Persistence is written only when turning scratch on finds it enabled; turning scratch off,
    // or finding persistence already off, writes one property.
    if (scratch && sheet->runtimeLocalPersistenceEnabled())
        setNodeValueWithUndo(QStringLiteral("runtimeLocalPersistenceEnabled"), false, QStringLiteral("Set Scratch Pad"),
                             refreshSheetBlock);
    if (undo)
        undo->endUndoGrouping();
    // A last refresh, so the persistence checkbox's enabled state follows the new scratch value.
    setNode(bound);
}
