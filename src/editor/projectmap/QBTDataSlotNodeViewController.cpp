/*
 * Drives a data slot's block. A registered builder lays out a Text/Image segment, a default-value
 * field and a persistence checkbox, and updateDisplay fills them from the node. Each control's
 * handler writes one node property through setNodeValueWithUndo. Type and value changes pass
 * refreshAndPostSlot, which refreshes the block when it still shows the slot and then posts the
 * graph and patch notifications; the persistence change only refreshes the block. updateDisplay
 * clears the field's modified flag, which the field's editingFinished handler reads to tell an
 * edit apart from a plain focus change.
 */
#include "QBTDataSlotNodeViewController.h"

#include "QBTAppPatch.h"
#include "QBTDataSlotNode.h"
#include "QBTDataSlotValue.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNotifications.h"
#include "VivuTiledPatch.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"

#include <QCheckBox>
#include <QLineEdit>

const QString QBTDataSlotNodeViewController::kInterfaceFileName = QStringLiteral("DataSlotNodeEmb");

namespace {

using namespace QBTInterfaceFileBuilding;

constexpr int kWidth = 150;

QWidget* buildDataSlotEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    // The block's name field covers the top right: the controls start below it.
    root->resize(kWidth, 82);
    auto* type = segments(root, "typeSeg", {QStringLiteral("Text"), QStringLiteral("Image")}, QRect(0, 18, 100, 18));
    type->setControlSize(ZWSegmentedControl::MiniSize);
    auto* value = make<QLineEdit>(root, "defaultValue", QRect(0, 42, kWidth, 20));
    value->setPlaceholderText(QStringLiteral("Default value"));
    auto* persistence = make<QCheckBox>(root, "enablePersistenceCheckbox", QRect(0, 66, kWidth, 16));
    persistence->setText(QStringLiteral("Keep value between launches"));
    QFont font = persistence->font();
    font.setPixelSize(10);
    persistence->setFont(font);
    value->setFont(font);
    return root;
}

} // namespace

void QBTDataSlotNodeViewController::registerInterfaceFile()
{
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("typeSeg"), QStringLiteral("defaultValue"), QStringLiteral("enablePersistenceCheckbox")}, {}},
            buildDataSlotEmbedded);
}

QBTDataSlotNodeViewController::QBTDataSlotNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName)
{
    m_typeSeg = outlet<ZWSegmentedControl>(view(), "typeSeg");
    m_defaultValue = outlet<QLineEdit>(view(), "defaultValue");
    m_enablePersistenceCheckbox = outlet<QAbstractButton>(view(), "enablePersistenceCheckbox");
    if (m_typeSeg)
        connect(m_typeSeg, &ZWSegmentedControl::action, this, [this] { selectTypeAction(); });
    if (m_defaultValue)
        connect(m_defaultValue, &QLineEdit::editingFinished, this, [this] {
            // Leaving the field without a change is no edit.
            const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(node());
            // Typing sets the modified flag and updateDisplay clears it, so only text typed since
            // the last refresh is written.
            if (slot && m_defaultValue->isModified())
                setDefaultValueAction();
        });
    if (m_enablePersistenceCheckbox)
        connect(m_enablePersistenceCheckbox, &QAbstractButton::clicked, this, [this] { togglePersistenceAction(); });
}

void QBTDataSlotNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTProjectNodeViewController::setNode(node);
    updateDisplay();
}

void QBTDataSlotNodeViewController::updateDisplay()
{
    const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(node());
    if (!slot)
        return;
    // An image slot has no text default, so the field is emptied and disabled.
    if (slot->slotType() == QBTDataSlotValue::kQBTDataSlotTypeImage) {
        if (m_typeSeg)
            m_typeSeg->setSelectedSegment(1);
        if (m_defaultValue) {
            m_defaultValue->setText(QString());
            m_defaultValue->setEnabled(false);
        }
    } else {
        if (m_typeSeg)
            m_typeSeg->setSelectedSegment(0);
        if (m_defaultValue) {
            // A text slot shows its value's string form; a slot with no valid value shows an
            // empty, disabled field.
            const QVariant value = slot->objectValue();
            m_defaultValue->setText(value.isValid() ? value.toString() : QString());
            m_defaultValue->setEnabled(value.isValid());
        }
    }
    if (m_defaultValue)
        m_defaultValue->setModified(false);
    if (m_enablePersistenceCheckbox)
        m_enablePersistenceCheckbox->setChecked(slot->runtimeLocalPersistenceEnabled());
}

void QBTDataSlotNodeViewController::postSlotNotifications(const TBNNodePtr& slot, QBTProjectNodeViewController* sender)
{
    // A slot not owned by a QBTAppPatch gets no notifications at all.
    auto* graph = dynamic_cast<QBTAppPatch*>(slot->owner());
    if (!graph)
        return;
    // The graph is told first, with the slot as the modified node.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, graph,
                                               {{QStringLiteral("modifiedNode"), ZWVariant(std::static_pointer_cast<ZWObject>(slot))}});
    auto* document = dynamic_cast<QBTDocument*>(graph->document());
    QBTFragment* editing = document ? document->fragmentInEditing() : nullptr;
    // With no screen in editing, only the graph notification is posted.
    if (!editing)
        return;
    const std::shared_ptr<VivuTiledPatch> patch = editing->tiledPatch();
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, patch.get(),
                                               {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(sender)}});
}

namespace {

void refreshAndPostSlot(const TBNNodePtr& slot, QBTProjectNodeViewController* controller)
{
    // Refreshes only a data slot controller that still shows this slot, then posts the
    // notifications whether or not one was refreshed.
    if (auto* shown = dynamic_cast<QBTDataSlotNodeViewController*>(controller); shown && shown->node() == slot)
        shown->updateDisplay();
    QBTDataSlotNodeViewController::postSlotNotifications(slot, controller);
}

} // namespace

void QBTDataSlotNodeViewController::selectTypeAction()
{
    const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(node());
    if (!slot || !m_typeSeg)
        return;
    const int segment = m_typeSeg->selectedSegment();
    // Starting from the current type makes any segment other than 0 or 1 count as no change.
    qint64 type = slot->slotType();
    if (segment == 0)
        type = QBTDataSlotValue::kQBTDataSlotTypeText;
    else if (segment == 1)
        type = QBTDataSlotValue::kQBTDataSlotTypeImage;
    // No change makes no undo step; the refresh puts the segment back to match the slot.
    if (type == slot->slotType()) {
        updateDisplay();
        return;
    }
    setNodeValueWithUndo(QStringLiteral("slotType"), type, QStringLiteral("Set Slot Type"), refreshAndPostSlot);
}

void QBTDataSlotNodeViewController::setDefaultValueAction()
{
    const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(node());
    if (!slot || !m_defaultValue)
        return;
    m_defaultValue->clearFocus();
    // Writes the text under "objectValue"; refreshAndPostSlot then refills the field from the
    // stored value and clears its modified flag.
    setNodeValueWithUndo(QStringLiteral("objectValue"), m_defaultValue->text(), QStringLiteral("Set Default Value"),
                         refreshAndPostSlot);
}

void QBTDataSlotNodeViewController::togglePersistenceAction()
{
    if (!std::dynamic_pointer_cast<QBTDataSlotNode>(node()) || !m_enablePersistenceCheckbox)
        return;
    setNodeValueWithUndo(QStringLiteral("runtimeLocalPersistenceEnabled"), m_enablePersistenceCheckbox->isChecked(),
                         QStringLiteral("Set Persistence"), [](const TBNNodePtr& slot, QBTProjectNodeViewController* controller) {
                             if (auto* shown = dynamic_cast<QBTDataSlotNodeViewController*>(controller);
                                 shown && shown->node() == slot)
                                 shown->updateDisplay();
                         });
}
