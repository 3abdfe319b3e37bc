#include "QBTSwitchInspector.h"

#include "QBTAppPatch.h"
#include "QBTDataSlotDescriptor.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNotifications.h"
#include "QBTSwitchNode.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"

#include <QLineEdit>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// The switch's name changed: the project graph posts, naming it.
constexpr int kNameChanged = kVivuInspectorFirstOwnFollowUp;

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 84));
    root->setObjectName(QBTSwitchInspector::kInterfaceFileName);
    label(root, QStringLiteral("Name"), QRect(8, 9, 62, 17));
    make<QLineEdit>(root, "nameField", QRect(72, 6, 180, 22));
    label(root, QStringLiteral("Data slot"), QRect(8, 35, 62, 17));
    make<ZWPopUpButton>(root, "dataSlotPopup", QRect(72, 32, 180, 22));
    make<QLabel>(root, "plinthwork_targetScreenScriptInfo", QRect(8, 60, 180, 17));
    return root;
}

QWidget* loadPanel()
{
    QBTSwitchInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(QBTSwitchInspector::kInterfaceFileName);
}

} // namespace

const QString QBTSwitchInspector::kInterfaceFileName = QStringLiteral("SwitchProperties");

void QBTSwitchInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("nameField"), QStringLiteral("dataSlotPopup"),
                                         QStringLiteral("plinthwork_targetScreenScriptInfo")},
                                        {}},
                                       buildPanel);
    });
}

QBTSwitchInspector::QBTSwitchInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    QWidget* root = view();
    m_name = outlet<QLineEdit>(root, "nameField");
    m_dataSlot = outlet<ZWPopUpButton>(root, "dataSlotPopup");
    m_scriptInfo = outlet<QLabel>(root, "plinthwork_targetScreenScriptInfo");
    if (m_name)
        connect(m_name, &QLineEdit::editingFinished, this, [this] { setNameAction(m_name); });
    if (m_dataSlot)
        connect(m_dataSlot, &ZWPopUpButton::action, this, [this] { selectDataSlotAction(m_dataSlot); });
}

QBTSwitchInspector::~QBTSwitchInspector() = default;

QBTSwitchNode* QBTSwitchInspector::inspectedSwitch() const
{
    return dynamic_cast<QBTSwitchNode*>(inspectedObject());
}

ZWMenuModel QBTSwitchInspector::dataSlotMenu()
{
    ZWMenuModel menu;
    QBTDocument* doc = document();
    QBTAppPatch* graph = doc ? doc->appPatch() : nullptr;
    const QList<std::shared_ptr<QBTDataSlotDescriptor>> descriptors =
        graph ? graph->dataSlotDescriptors() : QList<std::shared_ptr<QBTDataSlotDescriptor>>();
    int i = 0;
    for (const std::shared_ptr<QBTDataSlotDescriptor>& descriptor : descriptors) {
        const ZWObjectPtr owner = descriptor->owner();
        const auto* node = dynamic_cast<const TBNNode*>(owner.get());
        const QString ownerName = node ? node->name() : QString();
        QString title = descriptor->name().isEmpty() ? ownerName : QStringLiteral("%1:%2").arg(ownerName, descriptor->name());
        if (title.isEmpty())
            title = QStringLiteral("(untitled)");
        ZWMenuItem& item = menu.addItem(title, kDataSlotBaseTag + i++);
        item.setRepresentedObject(strongVariant(owner.get()));
    }
    if (menu.count() == 0)
        menu.addItem(QStringLiteral("(No data slots in this project)")).setEnabled(false);
    return menu;
}

void QBTSwitchInspector::updateDisplay()
{
    QBTSwitchNode* node = inspectedSwitch();
    if (!node)
        return;
    if (m_name)
        m_name->setText(node->name());
    if (m_dataSlot) {
        const ZWMenuModel menu = dataSlotMenu();
        m_dataSlot->setMenuModel(menu);
        int index = -1;
        const ZWObject* slot = node->dataSlot().get();
        for (int i = 0; slot && i < menu.count() && index < 0; ++i) {
            if (ZWObjectFromVariant(menu.itemAt(i).representedObject()).get() == slot)
                index = i;
        }
        m_dataSlot->setCurrentIndex(index);
    }
    // A script of only blanks and line breaks counts as none, as editing it does.
    if (m_scriptInfo)
        m_scriptInfo->setText(node->targetScreenValueTransformerScript().trimmed().isEmpty()
                                  ? QStringLiteral("No script set")
                                  : QStringLiteral("Has value transformer script"));
}

void QBTSwitchInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    VivuInspector::runFollowUps(targets, followUps);
    if (!(followUps.toInt() & kNameChanged))
        return;
    for (ZWObject* target : targets) {
        auto* node = dynamic_cast<QBTSwitchNode*>(target);
        if (!node)
            continue;
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification,
                                                   ZWObjectRef(node->owner()),
                                                   {{QStringLiteral("modifiedNode"), strongVariant(node)}});
    }
}

void QBTSwitchInspector::setNameAction(QObject* sender)
{
    auto* field = qobject_cast<QLineEdit*>(sender);
    QBTSwitchNode* node = inspectedSwitch();
    if (!field || !node)
        return;
    applyEdit({node}, QStringLiteral("name"), field->text(), VivuInspectorFollowUps(VivuInspectorFollowUp::Refresh) | VivuInspectorFollowUps::fromInt(kNameChanged),
              QStringLiteral("Rename Switch"));
}

void QBTSwitchInspector::selectDataSlotAction(QObject* sender)
{
    auto* popUp = qobject_cast<ZWPopUpButton*>(sender);
    QBTSwitchNode* node = inspectedSwitch();
    if (!popUp || !node)
        return;
    const ZWMenuItem* item = popUp->selectedItem();
    auto slot = item ? ZWObjectFromVariant<QBTDataSlotNode>(item->representedObject()) : nullptr;
    if (!slot)
        return;
    applyEdit({node}, QStringLiteral("dataSlot"), ZWVariant(slot), VivuInspectorFollowUp::Refresh,
              QStringLiteral("Set Switch Data Slot"));
}
