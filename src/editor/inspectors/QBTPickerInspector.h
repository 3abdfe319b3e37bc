#pragma once

#include "QBTClipInspectorBase.h"
#include "ZWMenuModel.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class ZWNotification;
class ZWPopUpButton;

// The "Picker" pane: what a picker element picks (a date, a time or a value from a column of a data
// sheet), the titles of its OK and Cancel buttons, the sheet and column that feed a list picker, whether
// it only displays its value, and the data slots that give a date or time picker its earliest and latest
// date.
//
// The pane edits the picker through its properties (`pickerType` 0 date, 1 time, 2 list; `okButtonTitle`,
// `cancelButtonTitle`, `dataSheet`, `dataSheetColumnName`, `displayOnly`, `minDateDataSlot`,
// `maxDateDataSlot`); an element without them is left alone. Choosing a sheet also takes its first column.
// Every edit is one undo step; a change of type, sheet or column lays the screen out again. The menus of
// sheets, columns and data slots are rebuilt on every refresh, and the pane refreshes on every change of
// the project graph.
//
// Main thread only.
class QBTPickerInspector : public QBTClipInspectorBase {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "PickerClipProperties"

    QBTPickerInspector();
    ~QBTPickerInspector() override;

    // --- outlets
    // The type choices: rows 0 date, 1 time, 2 list; and the web variant, rows 0 date, 1 list.
    QButtonGroup* pickerTypeMatrix() const { return m_typeMatrix; }
    QButtonGroup* webPickerTypeMatrix() const { return m_webTypeMatrix; }
    QLineEdit* okButtonTitle() const { return m_okTitle; }
    QLineEdit* cancelButtonTitle() const { return m_cancelTitle; }
    ZWPopUpButton* dataSheetPopup() const { return m_sheetPopup; }
    ZWPopUpButton* dataSheetColumnPopup() const { return m_columnPopup; }
    QCheckBox* displayOnlyCheckbox() const { return m_displayOnly; }
    QWidget* dateLimitsView() const { return m_dateLimitsView; }
    ZWPopUpButton* minDateDataSlotPopup() const { return m_minDatePopup; }
    ZWPopUpButton* maxDateDataSlotPopup() const { return m_maxDatePopup; }

    void updateDisplay() override;
    void appPatchWasModified(const ZWNotification& notification);

    // --- actions
    void selectPickerTypeAction(QButtonGroup* matrix);
    void setOkButtonTitleAction();
    void setCancelButtonTitleAction();
    void selectDataSheetAction(const ZWMenuItem& item);
    void selectDataSheetColumnAction(const ZWMenuItem& item);
    void setDisplayOnlyAction();
    void selectDataSlotAction(ZWPopUpButton* popup, const ZWMenuItem& item);

private:
    static QWidget* loadView();
    void awakeFromNib();
    bool answers(const QString& key) const;
    QVariant value(const QString& key) const;
    bool edit(const QString& key, const QVariant& value, VivuInspectorFollowUps followUps, const QString& actionName);
    void populateDataSlotPopup(ZWPopUpButton* popup, const QVariant& selected);

    QButtonGroup* m_typeMatrix = nullptr;
    QButtonGroup* m_webTypeMatrix = nullptr;
    QLineEdit* m_okTitle = nullptr;
    QLineEdit* m_cancelTitle = nullptr;
    ZWPopUpButton* m_sheetPopup = nullptr;
    ZWPopUpButton* m_columnPopup = nullptr;
    QCheckBox* m_displayOnly = nullptr;
    QWidget* m_dateLimitsView = nullptr;
    ZWPopUpButton* m_minDatePopup = nullptr;
    ZWPopUpButton* m_maxDatePopup = nullptr;
};
