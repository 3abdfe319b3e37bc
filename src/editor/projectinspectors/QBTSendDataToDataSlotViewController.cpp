/*
 * Edits the send-data-to-slot settings of the owner's interact event through two pages chosen by a
 * segmented control: setting a slot's value, or clearing a set of slots. updateDisplay reads the
 * action and sets m_refreshing while it fills the controls, so the action handlers return early
 * for anything it triggers. It then shows the page that matches whether the action has clearing
 * targets. Every user action builds key/value pairs and hands them through edit to the owner's
 * editInteractEvent as one undo step, after which most handlers re-read the display. Slots are
 * listed from the document's graph, one per owning node, and an event filter keeps the shown page
 * sized to the view.
 */
#include "QBTSendDataToDataSlotViewController.h"

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDataSlotDescriptor.h"
#include "QBTDocument.h"
#include "QBTElementValueSupport.h"
#include "QBTFragment.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTSendDataEditorOwner.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"

#include <QButtonGroup>
#include <algorithm>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <mutex>

namespace {

// Size of the built view; the column constants index the clearing table's check boxes and slot
// names.
constexpr int kViewWidth = 248;
constexpr int kViewHeight = 238;
constexpr int kCheckColumn = 0;
constexpr int kNameColumn = 1;

// A variant holding no object, used to clear the action's target slot.
QVariant noObject()
{
    return ZWVariant(ZWObjectPtr());
}

// "owner:slot", the owner's name alone for an unnamed slot, "(untitled)" for an unnamed owner.
QString slotTitle(const QBTDataSlotDescriptor& descriptor)
{
    const ZWObjectPtr owner = descriptor.owner();
    const QString ownerName = owner ? QBTNameOfObject(owner.get()) : QString();
    // Example: owner "Counter" with slot "total" gives "Counter:total".
    if (!descriptor.name().isEmpty())
        return QStringLiteral("%1:%2").arg(ownerName, descriptor.name());
    return ownerName.isEmpty() ? QStringLiteral("(untitled)") : ownerName;
}

// The "SendDataToDataSlot" interface file: the operation control above two pages, the value page
// (target slot, source matrix and its fields) and the clearing page (a table of slots).
QWidget* buildView(QWidget* parent)
{
    using namespace QBTInterfaceFileBuilding;
    auto* root = new QWidget(parent);
    root->setObjectName(QStringLiteral("SendDataToDataSlot"));
    root->resize(kViewWidth, kViewHeight);

    // The segment index doubles as the page number (0 set value, 1 clear) used by updateDisplay
    // and changeTabAction.
    ZWSegmentedControl* operation = segments(root, "operationItemsSeg", {QStringLiteral("Set Value"), QStringLiteral("Clear")},
                                             QRect(8, 5, kViewWidth - 16, 20));
    operation->setTrackingMode(ZWSegmentedControl::SelectOne);

    // Page 0: the target slot and where its value comes from.
    auto* sendPage = make<QWidget>(root, "sendDataView", QRect());
    new QLabel(QStringLiteral("Data slot:"), sendPage);
    make<ZWPopUpButton>(sendPage, "targetPopup", QRect(8, 18, kViewWidth - 16, 22));
    // The radio rows sit 26 px apart and the three fields sit at y 26, 52 and 78, beside rows 1 to
    // 3; row 0 has no field.
    auto* sourceGroup = make<QWidget>(sendPage, "sourceGroup", QRect(0, 46, kViewWidth, 150));
    const char* rowTitles[] = {"Element's name", "Value of element:", "Text:", "Data sheet column:"};
    for (int row = 0; row < 4; ++row) {
        auto* radio = new QRadioButton(QString::fromLatin1(rowTitles[row]), sourceGroup);
        radio->setObjectName(QStringLiteral("sourceMatrixRow%1").arg(row));
        // each row with its field beside it
        radio->setGeometry(8, row * 26, 120, 22);
    }
    make<ZWPopUpButton>(sourceGroup, "sourceElementSel", QRect(128, 26, kViewWidth - 136, 22));
    make<QLineEdit>(sourceGroup, "sValueField", QRect(128, 52, kViewWidth - 136, 22));
    make<QLineEdit>(sourceGroup, "runtimeLinkageField", QRect(128, 78, kViewWidth - 136, 22));

    // Page 1: the slots to empty.
    auto* clearPage = make<QWidget>(root, "clearDataView", QRect());
    auto* table = new QTableWidget(0, 2, clearPage);
    table->setObjectName(QStringLiteral("clearDataSlotsTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Clear"), QStringLiteral("Data Slot")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(kCheckColumn, 44);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Both pages start hidden; placePage shows one once updateDisplay has chosen it.
    sendPage->hide();
    clearPage->hide();
    return root;
}

QWidget* loadView()
{
    // Registered once; every name listed must match an object name set in buildView, or its outlet
    // comes back null.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            QBTSendDataToDataSlotViewController::kInterfaceFileName,
            {{QStringLiteral("operationItemsSeg"), QStringLiteral("sendDataView"), QStringLiteral("targetPopup"),
              QStringLiteral("sourceGroup"), QStringLiteral("sourceMatrixRow0"), QStringLiteral("sourceMatrixRow1"),
              QStringLiteral("sourceMatrixRow2"), QStringLiteral("sourceMatrixRow3"), QStringLiteral("sourceElementSel"),
              QStringLiteral("sValueField"), QStringLiteral("runtimeLinkageField"), QStringLiteral("clearDataView"),
              QStringLiteral("clearDataSlotsTable")},
             {}},
            buildView);
    });
    return QBTInterfaceFile::load(QBTSendDataToDataSlotViewController::kInterfaceFileName);
}

} // namespace

const QString QBTSendDataToDataSlotViewController::kInterfaceFileName = QStringLiteral("SendDataToDataSlot");

QBTSendDataToDataSlotViewController::QBTSendDataToDataSlotViewController()
    : m_view(loadView())
{
    using QBTInterfaceFileBuilding::outlet;
    // Resize events reach eventFilter, which re-places the shown page.
    m_view->installEventFilter(this);

    m_operationItemsSeg = outlet<ZWSegmentedControl>(m_view, "operationItemsSeg");
    // The control's action reports the selected segment, which becomes the operation.
    connect(m_operationItemsSeg, &ZWSegmentedControl::action, this,
            [this](ZWSegmentedControl* control) { changeTabAction(control->selectedSegment()); });
    m_sendDataView = outlet<QWidget>(m_view, "sendDataView");
    m_targetPopup = outlet<ZWPopUpButton>(m_view, "targetPopup");
    m_sourceGroup = outlet<QWidget>(m_view, "sourceGroup");
    // Each button's id is its row number, so checkedId and idClicked yield rows 0 to 3; exclusive
    // allows only one checked row.
    m_sourceMatrix = new QButtonGroup(this);
    m_sourceMatrix->setExclusive(true);
    for (int row = 0; row < 4; ++row)
        m_sourceMatrix->addButton(
            qobject_cast<QRadioButton*>(QBTInterfaceFile::outlet(m_view, QStringLiteral("sourceMatrixRow%1").arg(row))), row);
    connect(m_sourceMatrix, &QButtonGroup::idClicked, this, [this](int row) { selectDataCollectionSourceAction(row); });
    m_sourceElementSel = outlet<ZWPopUpButton>(m_view, "sourceElementSel");
    m_sValueField = outlet<QLineEdit>(m_view, "sValueField");
    m_runtimeLinkageField = outlet<QLineEdit>(m_view, "runtimeLinkageField");
    // Both fields share one handler and pass themselves, so it reads the text of whichever field
    // finished editing.
    for (QLineEdit* field : {m_sValueField, m_runtimeLinkageField})
        connect(field, &QLineEdit::editingFinished, this, [this, field] { setSendDataDataSlotValueAction(field); });
    m_clearDataView = outlet<QWidget>(m_view, "clearDataView");
    m_clearDataSlotsTable = outlet<QTableWidget>(m_view, "clearDataSlotsTable");
}

// m_view is a QPointer, so when the owner's view has already destroyed it, data() is null and the
// delete does nothing.
QBTSendDataToDataSlotViewController::~QBTSendDataToDataSlotViewController()
{
    // The view may sit in the owner's view, which then frees it first.
    delete m_view.data();
}

QAbstractButton* QBTSendDataToDataSlotViewController::sourceMatrixRow(int row) const
{
    return m_sourceMatrix->button(row);
}

int QBTSendDataToDataSlotViewController::selectedSourceRow() const
{
    // -1 when no row is checked.
    return m_sourceMatrix->checkedId();
}

QAbstractButton* QBTSendDataToDataSlotViewController::clearingCheckBox(int row) const
{
    // Null for a row that has no check box or lies outside the table.
    return qobject_cast<QAbstractButton*>(m_clearDataSlotsTable->cellWidget(row, kCheckColumn));
}

// Maps the stored source to a matrix row: 0 to 0 (element's name), 1 to 1 (value of element), 2 to
// 3 (data sheet column), and any other value to 2 (text).
int QBTSendDataToDataSlotViewController::rowForSource(quint64 source)
{
    switch (source) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 3;
    default: return 2;
    }
}

// Gives one entry per owning node, titled from that node's first descriptor; descriptors without
// an owner are skipped. Without an owner, document or graph the list is empty. Example: two slots
// on one node give a single entry.
QList<std::pair<ZWObjectPtr, QString>> QBTSendDataToDataSlotViewController::dataSlots() const
{
    QList<std::pair<ZWObjectPtr, QString>> slotList;
    QBTDocument* doc = m_owner ? m_owner->document() : nullptr;
    QBTAppPatch* graph = doc ? doc->appPatch() : nullptr;
    if (!graph)
        return slotList;
    for (const QBTDataSlotDescriptorPtr& descriptor : graph->dataSlotDescriptors()) {
        const ZWObjectPtr node = descriptor ? descriptor->owner() : nullptr;
        if (!node || std::any_of(slotList.begin(), slotList.end(), [&](const auto& s) { return s.first == node; }))
            continue;
        slotList.append({node, slotTitle(*descriptor)});
    }
    return slotList;
}

void QBTSendDataToDataSlotViewController::updateDisplay()
{
    const auto action = m_owner ? m_owner->interactEvent() : nullptr;
    if (!action)
        return;
    // Control changes made below must not be taken as user edits; each handler checks this flag.
    m_refreshing = true;
    // The operation follows hasDataClearingTargets: 1 shows the clearing page, 0 the value page.
    const int op = action->hasDataClearingTargets() ? 1 : 0;
    // Emptied first so the clearing page leaves no stale source items behind.
    m_sourceElementSel->setMenuModel(ZWMenuModel());
    if (op == 1) {
        reloadClearingTable();
    } else {
        _populateDataSlotContentSourceElementsForPopupButton(m_sourceElementSel);
        _populateTargetDataSlotPopup(m_targetPopup);
        const ZWMenuModel& targets = m_targetPopup->menuModel();
        int targetIndex = -1;
        // Selects the first item whose node matches the action's target; with no match the popup
        // is left with no selection.
        for (int i = 0; i < targets.count() && targetIndex < 0; ++i) {
            const ZWObjectPtr node = ZWObjectFromVariant(targets.itemAt(i).representedObject());
            if (node && action->isTargetDataSlotEqualTo(node))
                targetIndex = i;
        }
        if (targetIndex >= 0)
            m_targetPopup->selectItemWithTag(targets.itemAt(targetIndex).tag());
        else
            m_targetPopup->setCurrentIndex(-1);

        // A content-change action only writes into a slot, so the source choices are hidden and
        // the operation control is disabled below.
        if (m_owner->actionIsSendDataContentChange()) {
            m_sourceGroup->hide();
        } else {
            m_sourceGroup->show();
            m_sValueField->setText(QString());
            m_runtimeLinkageField->setText(QString());
            // Example: stored source 2 gives row 3, so only the data-sheet field is enabled and it
            // shows dataSlotValue.
            const int row = rowForSource(action->dataSlotSourceFromElement());
            m_sourceMatrix->button(row)->setChecked(true);
            m_sourceElementSel->setEnabled(row == 1);
            m_sourceElementSel->setCurrentIndex(-1);
            if (row == 1) {
                // When several sources are stored, the popup shows the last.
                const QList<ZWObjectPtr> sources = action->dataCollectionSources();
                if (!sources.isEmpty())
                    m_sourceElementSel->selectItemWithRepresentedObject(ZWVariant(sources.last()));
            }
            m_sValueField->setEnabled(row == 2);
            m_runtimeLinkageField->setEnabled(row == 3);
            // Both fields read the same dataSlotValue; only the field of the checked row is
            // filled.
            if (row == 2)
                m_sValueField->setText(action->dataSlotValue());
            if (row == 3)
                m_runtimeLinkageField->setText(action->dataSlotValue());
        }
    }
    _showTabForActionType(op);
    m_operationItemsSeg->setSelectedSegment(op);
    m_operationItemsSeg->setEnabled(!m_owner->actionIsSendDataContentChange());
    m_refreshing = false;
}

void QBTSendDataToDataSlotViewController::_showTabForActionType(int type)
{
    m_sendDataView->hide();
    m_clearDataView->hide();
    // Any type other than 0 or 1 leaves both pages hidden.
    m_shownPage = type == 0 || type == 1 ? type : -1;
    placePage();
}

void QBTSendDataToDataSlotViewController::placePage()
{
    // The page fills the view below the operation bar (kOperationBarHeight); the table is inset 8
    // px at each side.
    QWidget* page = m_shownPage == 0 ? m_sendDataView : m_shownPage == 1 ? m_clearDataView : nullptr;
    if (!page)
        return;
    // The page fills the view below the operation control.
    page->setGeometry(0, kOperationBarHeight, m_view->width(), m_view->height() - kOperationBarHeight);
    if (page == m_clearDataView)
        m_clearDataSlotsTable->setGeometry(8, 0, page->width() - 16, page->height() - 4);
    page->show();
}

// The event is passed on unchanged; this only re-places the page.
bool QBTSendDataToDataSlotViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        placePage();
    return QObject::eventFilter(watched, event);
}

void QBTSendDataToDataSlotViewController::_populateDataSlotContentSourceElementsForPopupButton(ZWPopUpButton* popup)
{
    ZWMenuModel menu;
    QBTDocument* doc = m_owner ? m_owner->document() : nullptr;
    QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    int added = 0;
    if (screen) {
        // Unnamed elements are skipped, so tags run consecutively from kSourceItemBaseTag over the
        // named ones only.
        for (const QBTClipBaseElementPtr& element : screen->allClipsThatProvideContentAtRuntime()) {
            if (!element || element->name().isEmpty())
                continue;
            ZWMenuItem& item = menu.addItem(element->name(), kSourceItemBaseTag + added++);
            item.setRepresentedObject(ZWVariant(element));
            item.setAction([this](const ZWMenuItem& chosen) { selectDataSlotSourceElementAction(chosen); });
        }
    }
    // A disabled placeholder stands in when no element qualifies.
    if (added == 0)
        menu.addItem(QStringLiteral("(No suitable elements in this block)")).setEnabled(false);
    // Always enables the popup; updateDisplay populates it first and then enables it only for row
    // 1.
    popup->setEnabled(true);
    popup->setMenuModel(menu);
}

void QBTSendDataToDataSlotViewController::_populateTargetDataSlotPopup(ZWPopUpButton* popup)
{
    ZWMenuModel menu;
    int i = 0;
    // Tags follow the position in dataSlots, starting at kTargetItemBaseTag.
    for (const auto& [node, title] : dataSlots()) {
        ZWMenuItem& item = menu.addItem(title, kTargetItemBaseTag + i++);
        item.setRepresentedObject(ZWVariant(node));
        item.setAction([this](const ZWMenuItem& chosen) { setSendDataTargetDataSlotAction(chosen); });
    }
    if (i == 0)
        menu.addItem(QStringLiteral("(No data slots in this project)")).setEnabled(false);
    popup->setMenuModel(menu);
}

void QBTSendDataToDataSlotViewController::reloadClearingTable()
{
    const auto action = m_owner ? m_owner->interactEvent() : nullptr;
    const QList<ZWObjectPtr> clearing = action ? action->dataClearingTargets() : QList<ZWObjectPtr>();
    const auto slotList = dataSlots();
    // Boxes are kept while the number of slots stays (a box's own click refreshes the table).
    if (m_clearDataSlotsTable->rowCount() != slotList.size()) {
        m_clearDataSlotsTable->clearContents();
        m_clearDataSlotsTable->setRowCount(int(slotList.size()));
    }
    for (int row = 0; row < slotList.size(); ++row) {
        QAbstractButton* box = clearingCheckBox(row);
        if (!box) {
            // A new box's handler searches for the row it sits in at click time instead of
            // capturing the index, since rows can be rebuilt.
            box = new QCheckBox;
            ZWSetViewTag(box, 1);
            connect(box, &QAbstractButton::clicked, this, [this, box](bool checked) {
                // the row the box sits in now; a box no longer in the table changes nothing
                for (int r = 0; r < m_clearDataSlotsTable->rowCount(); ++r)
                    if (m_clearDataSlotsTable->cellWidget(r, kCheckColumn) == box) {
                        setClearDataSlotAction(r, checked);
                        return;
                    }
            });
            m_clearDataSlotsTable->setCellWidget(row, kCheckColumn, box);
        }
        // Each reload re-checks every box from the action's clearing targets and rewrites its name
        // cell.
        box->setChecked(clearing.contains(slotList[row].first));
        m_clearDataSlotsTable->setItem(row, kNameColumn, new QTableWidgetItem(slotList[row].second));
    }
}

void QBTSendDataToDataSlotViewController::edit(const QList<std::pair<QString, QVariant>>& values,
                                               const QString& actionName)
{
    // Without an owner or an action the edit is dropped.
    if (m_owner && m_owner->interactEvent())
        m_owner->editInteractEvent(values, actionName);
}

void QBTSendDataToDataSlotViewController::changeTabAction(int segment)
{
    const auto action = m_owner ? m_owner->interactEvent() : nullptr;
    // A negative segment (none selected) or a refresh-triggered call makes no edit.
    if (!action || segment < 0 || m_refreshing)
        return;
    // Switching to set value only drops existing clearing targets. Switching to clear resets
    // source, sources, target and value and stores an empty clearing list, all as one step.
    if (segment == 0) {
        if (action->hasDataClearingTargets())
            edit({{QStringLiteral("dataClearingTargets"), QVariant()}}, QStringLiteral("Set Operation"));
    } else if (!action->hasDataClearingTargets()) {
        edit({{QStringLiteral("dataSlotSourceFromElement"), quint64(0)},
              {QStringLiteral("dataCollectionSources"), QVariantList()},
              {QStringLiteral("targetDataSlot"), noObject()},
              {QStringLiteral("dataSlotValue"), QString()},
              {QStringLiteral("dataClearingTargets"), QVariantList()}},
             QStringLiteral("Set Operation"));
    }
    updateDisplay();
}

void QBTSendDataToDataSlotViewController::selectDataCollectionSourceAction(int row)
{
    const auto action = m_owner ? m_owner->interactEvent() : nullptr;
    // Rows outside 0 to 3 are ignored.
    if (!action || row < 0 || row > 3 || m_refreshing)
        return;
    QList<std::pair<QString, QVariant>> values{{QStringLiteral("dataSlotSourceFromElement"), kRowSources[row]}};
    // Choosing "Value of element" while no sources are stored proposes the owner's default
    // element; existing sources are kept.
    if (row == 1 && !action->hasDataCollectionSources())
        if (QBTClipBaseElement* proposed = m_owner->defaultClipForDataSlotTarget())
            values.append({QStringLiteral("dataCollectionSources"),
                           QVariantList{ZWVariant(std::static_pointer_cast<ZWObject>(proposed->shared_from_this()))}});
    edit(values, QStringLiteral("Set Data Source"));
    updateDisplay();
}

void QBTSendDataToDataSlotViewController::selectDataSlotSourceElementAction(const ZWMenuItem& item)
{
    if (m_refreshing)
        return;
    // A null element stores an empty source list.
    const ZWObjectPtr element = ZWObjectFromVariant(item.representedObject());
    edit({{QStringLiteral("dataCollectionSources"), element ? QVariantList{ZWVariant(element)} : QVariantList()}},
         QStringLiteral("Set Data Source"));
}

void QBTSendDataToDataSlotViewController::setSendDataTargetDataSlotAction(const ZWMenuItem& item)
{
    if (m_refreshing)
        return;
    edit({{QStringLiteral("targetDataSlot"), ZWVariant(ZWObjectFromVariant(item.representedObject()))}},
         QStringLiteral("Set Data Target"));
    updateDisplay();
}

void QBTSendDataToDataSlotViewController::setSendDataDataSlotValueAction(QLineEdit* sender)
{
    const auto action = m_owner ? m_owner->interactEvent() : nullptr;
    // A disabled field, or text equal to the stored value, makes no edit, so leaving a field
    // unchanged adds no undo step.
    if (!action || !sender || m_refreshing || !sender->isEnabled() || sender->text() == action->dataSlotValue())
        return;
    edit({{QStringLiteral("dataSlotValue"), sender->text()}}, QStringLiteral("Set Data Value"));
    updateDisplay();
}

void QBTSendDataToDataSlotViewController::setClearDataSlotAction(int row, bool checked)
{
    const auto action = m_owner ? m_owner->interactEvent() : nullptr;
    const auto slotList = dataSlots();
    // The clicked row must still exist in the current slot list.
    if (!action || row < 0 || row >= slotList.size() || m_refreshing)
        return;
    // Stored in the order of the project's slots, so saves come out the same.
    QList<ZWObjectPtr> clearing = action->dataClearingTargets();
    QVariantList stored;
    for (int r = 0; r < slotList.size(); ++r) {
        // Example: slots A, B and C with C stored, and the user checks A, stores [A, C] in project
        // order.
        const bool on = r == row ? checked : clearing.contains(slotList[r].first);
        if (on)
            stored.append(ZWVariant(slotList[r].first));
    }
    // Unchecking every box stores an empty list.
    edit({{QStringLiteral("dataClearingTargets"), stored}}, QStringLiteral("Set Clearing Slots"));
}
