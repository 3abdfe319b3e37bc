/*
 * Builds and drives the picker element's property pane. The view is built in code once, registered
 * under kInterfaceFileName and loaded by that name; awakeFromNib then fetches each control by its
 * outlet name and wires it to an action. Each action writes one property through edit, which
 * refuses any key the inspected object's class does not declare. updateDisplay reads the
 * properties back, rebuilds the sheet, column and data-slot menus, and shows or hides the date
 * limits according to the picker type. A project change notification requests a refresh while
 * something is inspected.
 */
#include "QBTPickerInspector.h"

#include "QBTAppPatch.h"
#include "QBTDataSheetMenus.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNotifications.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <mutex>

const QString QBTPickerInspector::kInterfaceFileName = QStringLiteral("PickerClipProperties");

namespace {

using namespace QBTInterfaceFileBuilding;

// The view has a fixed size; the limits container starts at y 202 and is 54 high, so it ends
// exactly at kViewHeight 256.
constexpr int kViewWidth = 260;
constexpr int kViewHeight = 256;
// This is the pickerType value of a list picker. updateDisplay enables the sheet pop-up only for
// it, and any non-zero row of the web matrix is stored as this value.
constexpr qint64 kListPicker = 2;

// These are property names on the inspected element; answers checks each one against the element's
// class before it is read or written.
const QString kTypeKey = QStringLiteral("pickerType");
const QString kOkTitleKey = QStringLiteral("okButtonTitle");
const QString kCancelTitleKey = QStringLiteral("cancelButtonTitle");
const QString kSheetKey = QStringLiteral("dataSheet");
const QString kColumnKey = QStringLiteral("dataSheetColumnName");
const QString kDisplayOnlyKey = QStringLiteral("displayOnly");
const QString kMinDateKey = QStringLiteral("minDateDataSlot");
const QString kMaxDateKey = QStringLiteral("maxDateDataSlot");

// A column of radio cells, one per title, in a view named `outlet`; the group's ids are the rows.
QWidget* matrix(QWidget* parent, const char* outlet, const QStringList& titles, const QRect& frame)
{
    // The button group is parented to the cell view, so groupOf can find it later with findChild.
    // Each radio sits 20 pixels below the previous one, and its id is its row.
    auto* cells = make<QWidget>(parent, outlet, frame);
    auto* group = new QButtonGroup(cells);
    for (int row = 0; row < titles.size(); ++row) {
        auto* cell = make<QRadioButton>(cells, nullptr, QRect(0, row * 20, frame.width(), 18));
        cell->setText(titles[row]);
        group->addButton(cell, row);
    }
    return cells;
}

QWidget* buildView(QWidget* parent)
{
    // The outlet names given to make here also appear in the list registerInterfaceFile registers,
    // and awakeFromNib looks controls up by the same strings, so the three must stay in step.
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    label(root, QStringLiteral("Picks:"), QRect(8, 4, 60, 18));
    matrix(root, "pickerTypeMatrix", {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Item from a list")},
           QRect(70, 4, 180, 60));
    // The type choice of web exports (a date or a list): kept in the file, not shown.
    matrix(root, "plinthwork_pickerTypeMatrix", {QStringLiteral("Date"), QStringLiteral("Item from a list")},
           QRect(70, 4, 180, 40))
        ->hide();
    label(root, QStringLiteral("OK button:"), QRect(8, 72, 70, 20));
    make<QLineEdit>(root, "okButtonTitle", QRect(80, 70, 172, 22));
    label(root, QStringLiteral("Cancel button:"), QRect(8, 98, 70, 20));
    make<QLineEdit>(root, "cancelButtonTitle", QRect(80, 96, 172, 22));
    label(root, QStringLiteral("Sheet:"), QRect(8, 126, 70, 20));
    make<ZWPopUpButton>(root, "dataSheetPopup", QRect(80, 124, 172, 24));
    label(root, QStringLiteral("Column:"), QRect(8, 154, 70, 20));
    make<ZWPopUpButton>(root, "dataSheetColumnPopup", QRect(80, 152, 172, 24));
    make<QCheckBox>(root, "displayOnlyCheckbox", QRect(8, 180, 244, 18))->setText(QStringLiteral("Display only"));
    // Both date-limit pop-ups live in one container, so updateDisplay can hide them together for a
    // list picker.
    auto* limits = make<QWidget>(root, "dateLimitsView", QRect(0, 202, kViewWidth, 54));
    label(limits, QStringLiteral("Earliest:"), QRect(8, 2, 70, 20));
    make<ZWPopUpButton>(limits, "minDateDataSlotPopup", QRect(80, 0, 172, 24));
    label(limits, QStringLiteral("Latest:"), QRect(8, 30, 70, 20));
    make<ZWPopUpButton>(limits, "maxDateDataSlotPopup", QRect(80, 28, 172, 24));
    return root;
}

void registerInterfaceFile()
{
    // call_once makes the registration happen once per process, however many panes are built and
    // from whichever thread the first call comes.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            QBTPickerInspector::kInterfaceFileName,
            {{QStringLiteral("pickerTypeMatrix"), QStringLiteral("plinthwork_pickerTypeMatrix"), QStringLiteral("okButtonTitle"),
              QStringLiteral("cancelButtonTitle"), QStringLiteral("dataSheetPopup"), QStringLiteral("dataSheetColumnPopup"),
              QStringLiteral("displayOnlyCheckbox"), QStringLiteral("dateLimitsView"), QStringLiteral("minDateDataSlotPopup"),
              QStringLiteral("maxDateDataSlotPopup")},
             {}},
            buildView);
    });
}

QButtonGroup* groupOf(QWidget* cells)
{
    // A null view gives null; otherwise this returns the first button group among the view's
    // children, and matrix creates exactly one there.
    return cells ? cells->findChild<QButtonGroup*>() : nullptr;
}

void selectRow(QButtonGroup* group, int row)
{
    // This does nothing when the group is missing or has no button with that id, so an
    // out-of-range type such as 5 leaves the previous check in place.
    if (QAbstractButton* cell = group ? group->button(row) : nullptr)
        cell->setChecked(true);
}

} // namespace

QWidget* QBTPickerInspector::loadView()
{
    // The file must be registered before load can find it by name.
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

// The view is loaded before the base class is built, and the outlets are fetched right after.
// Later methods therefore find the member pointers already looked up; a pointer stays null where
// its outlet is absent.
QBTPickerInspector::QBTPickerInspector() : QBTClipInspectorBase(loadView())
{
    awakeFromNib();
}

QBTPickerInspector::~QBTPickerInspector() = default;

void QBTPickerInspector::awakeFromNib()
{
    QWidget* root = view();
    m_typeMatrix = groupOf(outlet<QWidget>(root, "pickerTypeMatrix"));
    m_webTypeMatrix = groupOf(outlet<QWidget>(root, "plinthwork_pickerTypeMatrix"));
    m_okTitle = outlet<QLineEdit>(root, "okButtonTitle");
    m_cancelTitle = outlet<QLineEdit>(root, "cancelButtonTitle");
    m_sheetPopup = outlet<ZWPopUpButton>(root, "dataSheetPopup");
    m_columnPopup = outlet<ZWPopUpButton>(root, "dataSheetColumnPopup");
    m_displayOnly = outlet<QCheckBox>(root, "displayOnlyCheckbox");
    m_dateLimitsView = outlet<QWidget>(root, "dateLimitsView");
    m_minDatePopup = outlet<ZWPopUpButton>(root, "minDateDataSlotPopup");
    m_maxDatePopup = outlet<ZWPopUpButton>(root, "maxDateDataSlotPopup");

    // Both matrices share one action; passing the group lets selectPickerTypeAction tell the
    // three-row mapping from the two-row one.
    for (QButtonGroup* group : {m_typeMatrix, m_webTypeMatrix}) {
        if (group)
            connect(group, &QButtonGroup::idClicked, this, [this, group] { selectPickerTypeAction(group); });
    }
    if (m_okTitle)
        connect(m_okTitle, &QLineEdit::editingFinished, this, [this] { setOkButtonTitleAction(); });
    if (m_cancelTitle)
        connect(m_cancelTitle, &QLineEdit::editingFinished, this, [this] { setCancelButtonTitleAction(); });
    if (m_displayOnly)
        connect(m_displayOnly, &QCheckBox::clicked, this, [this] { setDisplayOnlyAction(); });

    // Sheets and data slots added, renamed or removed show at once.
    ZWNotificationCenter::defaultCenter().addObserver(
        ZWObjectRef(this), kQBTDocumentAppPatchWasModifiedNotification, {},
        [this](const ZWNotification& notification) { appPatchWasModified(notification); });
}

bool QBTPickerInspector::answers(const QString& key) const
{
    // This is true only when something is inspected and its class declares a property with that
    // name. For elements of other classes, every read returns an empty QVariant and every edit
    // fails.
    ZWObject* object = inspectedObject();
    return object && object->classInfo().findProperty(key);
}

QVariant QBTPickerInspector::value(const QString& key) const
{
    return answers(key) ? inspectedObject()->valueForKey(key) : QVariant();
}

bool QBTPickerInspector::edit(const QString& key, const QVariant& newValue, VivuInspectorFollowUps followUps,
                              const QString& actionName)
{
    // applyEdit gets a one-element list holding the inspected picker, and its result is returned
    // unchanged.
    ZWObject* picker = inspectedObject();
    if (!picker || !answers(key))
        return false;
    return applyEdit({picker}, key, newValue, followUps, actionName);
}

void QBTPickerInspector::appPatchWasModified(const ZWNotification&)
{
    // With nothing inspected, there is nothing to refresh.
    if (inspectedObject())
        requestRefresh();
}

void QBTPickerInspector::populateDataSlotPopup(ZWPopUpButton* popup, const QVariant& selected)
{
    // The data-slot menu is rebuilt on each call, with a null patch when no document is open. Each
    // item's action passes the pop-up back, so selectDataSlotAction knows which limit to set.
    QBTDocument* doc = document();
    popup->setMenuModel(QBTDataSheetMenus::dataSlots(
        doc ? doc->appPatch() : nullptr, [this, popup](const ZWMenuItem& item) { selectDataSlotAction(popup, item); }));
    // The untitled first item stands for a picker without a limit.
    if (!ZWObjectFromVariant(selected)) {
        // With no slot set, the item tagged kNoDataSlotTag is preferred, falling back to tag 0. A
        // set slot that is missing from the menu leaves the pop-up with no selection (index -1).
        if (!popup->selectItemWithTag(QBTDataSheetMenus::kNoDataSlotTag))
            popup->selectItemWithTag(0);
    }
    else if (!popup->selectItemWithRepresentedObject(selected))
        popup->setCurrentIndex(-1);
}

void QBTPickerInspector::updateDisplay()
{
    // The controls are left as they are for any element without a pickerType property.
    if (!inspectedObject() || !answers(kTypeKey))
        return;
    const qint64 type = value(kTypeKey).toLongLong();
    // Example: type 1 (time) checks row 1 of the main matrix and also row 1 of the web matrix. The
    // web matrix has only date (0) and list (1), and every non-zero type maps to its list row.
    selectRow(m_typeMatrix, int(type));
    selectRow(m_webTypeMatrix, type != 0 ? 1 : 0);
    m_okTitle->setText(value(kOkTitleKey).toString());
    m_cancelTitle->setText(value(kCancelTitleKey).toString());

    QBTDocument* doc = document();
    // The sheet menu is rebuilt on every refresh, so added, renamed or removed sheets appear in
    // it.
    m_sheetPopup->setMenuModel(QBTDataSheetMenus::sheets(doc ? doc->appPatch() : nullptr,
                                                         [this](const ZWMenuItem& item) { selectDataSheetAction(item); }));
    const bool isList = type == kListPicker;
    m_sheetPopup->setEnabled(isList);
    const QVariant sheet = value(kSheetKey);
    // found is true only when a sheet is set and the menu has an item representing it.
    const bool found = ZWObjectFromVariant(sheet) && m_sheetPopup->selectItemWithRepresentedObject(sheet);
    // There are two ways to miss. A set sheet that is not in the menu clears the selection. With
    // no sheet set, the tag-0 item is selected if it exists, and otherwise the selection is
    // cleared.
    if (!found) {
        // A picker without a sheet in a project without sheets shows the explanatory item.
        if (ZWObjectFromVariant(sheet) || !m_sheetPopup->selectItemWithTag(0))
            m_sheetPopup->setCurrentIndex(-1);
    }

    // The columns come from the sheet the pop-up actually shows, not from the property. When the
    // tag-0 item or no item is selected, the column menu is built from a null sheet.
    const ZWMenuItem* chosen = m_sheetPopup->selectedItem();
    const auto shownSheet = chosen ? ZWObjectFromVariant<QBTDataSheetNode>(chosen->representedObject()) : nullptr;
    m_columnPopup->setMenuModel(QBTDataSheetMenus::columns(
        shownSheet.get(), [this](const ZWMenuItem& item) { selectDataSheetColumnAction(item); }));
    // The column choice is enabled only for a list picker whose sheet was found in the menu.
    m_columnPopup->setEnabled(isList && found);
    const QString column = value(kColumnKey).toString();
    // An empty name, or a name not among the columns, leaves no column selected.
    if (column.isEmpty() || !m_columnPopup->selectItemWithTitle(column))
        m_columnPopup->setCurrentIndex(-1);

    m_displayOnly->setChecked(value(kDisplayOnlyKey).toBool());

    // Only date (0) and time (1) pickers show the limits. A list picker, or any other value, hides
    // them and skips rebuilding the data-slot menus.
    if (type != 0 && type != 1) {
        m_dateLimitsView->hide();
        return;
    }
    m_dateLimitsView->show();
    populateDataSlotPopup(m_minDatePopup, value(kMinDateKey));
    populateDataSlotPopup(m_maxDatePopup, value(kMaxDateKey));
}

void QBTPickerInspector::selectPickerTypeAction(QButtonGroup* matrix)
{
    // checkedId is -1 when no radio is checked.
    if (!matrix || matrix->checkedId() < 0)
        return;
    const int row = matrix->checkedId();
    // Row 1 of the web matrix is stored as kListPicker (2) and row 0 as date (0); in the main
    // matrix, the row is the type itself.
    const qint64 type = matrix == m_webTypeMatrix ? (row != 0 ? kListPicker : 0) : row;
    edit(kTypeKey, QVariant::fromValue(type), VivuInspectorFollowUp::Refresh | VivuInspectorFollowUp::LayoutAndNotify,
         QStringLiteral("Set Picker Type"));
    // The display is refreshed at once, so the sheet, column and limit controls follow the new
    // type.
    updateDisplay();
}

void QBTPickerInspector::setOkButtonTitleAction()
{
    // The text is written as it stands, empty included; a title change asks for no layout.
    if (m_okTitle)
        edit(kOkTitleKey, m_okTitle->text(), {}, QStringLiteral("Set OK Button Title"));
}

void QBTPickerInspector::setCancelButtonTitleAction()
{
    if (m_cancelTitle)
        edit(kCancelTitleKey, m_cancelTitle->text(), {}, QStringLiteral("Set Cancel Button Title"));
}

void QBTPickerInspector::selectDataSheetAction(const ZWMenuItem& item)
{
    // Items whose represented object is not a data sheet are logged and ignored.
    const auto sheet = ZWObjectFromVariant<QBTDataSheetNode>(item.representedObject());
    if (!sheet) {
        ZWLog(QStringLiteral("** %s: invalid object: %@"), ZW_METHOD_NAME, item.representedObject().toString());
        return;
    }
    ZWObject* picker = inspectedObject();
    if (!picker)
        return;
    const QStringList columns = sheet->userOrderedColumnNames();
    // A sheet with no columns writes an empty QVariant as the column.
    const QVariant firstColumn = columns.isEmpty() ? QVariant() : QVariant(columns.first());
    // The sheet and its first column are one step; each part lays out again, so that undo, which puts the
    // column back first and the sheet last, ends laid out for the restored pair.
    const QString name = QStringLiteral("Set Picker Data Sheet");
    // Without a document or an undo manager, both edits still happen, just not as one group.
    ZWUndoManager* undo = document() ? document()->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    // The columns of the new sheet are offered at once.
    const VivuInspectorFollowUps followUps = VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh;
    edit(kSheetKey, ZWVariant(sheet), followUps, name);
    edit(kColumnKey, firstColumn, followUps, name);
    if (undo) {
        // The name is set again on the group itself, so the combined step carries this title
        // whatever names the two inner edits gave.
        undo->setActionName(name);
        undo->endUndoGrouping();
    }
}

void QBTPickerInspector::selectDataSheetColumnAction(const ZWMenuItem& item)
{
    // The item title is stored as the column name, and updateDisplay later matches the pop-up by
    // this same title.
    edit(kColumnKey, item.title(), VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh,
         QStringLiteral("Set Picker Column"));
}

void QBTPickerInspector::setDisplayOnlyAction()
{
    if (m_displayOnly)
        edit(kDisplayOnlyKey, m_displayOnly->isChecked(), {}, QStringLiteral("Set Picker Display Only"));
}

void QBTPickerInspector::selectDataSlotAction(ZWPopUpButton* popup, const ZWMenuItem& item)
{
    // Only the two date pop-ups map to a key; any other pop-up is ignored.
    const QString key = popup == m_minDatePopup ? kMinDateKey : popup == m_maxDatePopup ? kMaxDateKey : QString();
    if (key.isEmpty())
        return;
    // An item without an object, such as the untitled no-limit entry, writes an empty QVariant,
    // which clears that limit.
    const QVariant node = ZWObjectFromVariant(item.representedObject()) ? item.representedObject() : QVariant();
    edit(key, node, {}, QStringLiteral("Set Picker Date Limit"));
}
