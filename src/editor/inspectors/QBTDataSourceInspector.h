#pragma once

#include "VivuInspector.h"
#include "ZWMenuModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ZWNotification;
class ZWNumberScrubField;
class ZWPopUpButton;

// The "Data Source" pane: whether a nested block, a list/grid or a multi-page screen takes its contents
// from a data sheet, which sheet, which row (for objects that show one row), whether the sheet is
// refreshed when the screen is entered, and a query that replaces the sheet's own.
//
// The pane adapts to the inspected object by the properties its class answers: an object without
// `sourceDataSheet` leaves the pane inactive, and a multi-page screen that makes its pages from a sheet
// leaves it to the paging settings. Every edit is one undo step; choosing a sheet or switching the
// contents on or off rebuilds the project map's data-source links. The pane redisplays on every change
// of the project graph.
//
// Main thread only.
class QBTDataSourceInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "DataSourceProperties"
    // The tags of the row field's label and of the explanatory text, in the row field's superview.
    static constexpr int kRowLabelTag = 71;
    static constexpr int kHelpTextTag = 21;
    static const QString kOverriddenByPagingText;
    static const QString kScreenRowText;
    static const QString kElementText;

    QBTDataSourceInspector();
    ~QBTDataSourceInspector() override;

    // The text the value-transformer script of the dynamic row starts from, for the screen named `name`.
    static QString defaultDynamicRowScript(const QString& name);

    // --- outlets
    QCheckBox* takeContentsFromSheetCheckbox() const { return m_takeContents; }
    ZWPopUpButton* sourceSheetPopup() const { return m_sheetPopup; }
    ZWNumberScrubField* sourceRow() const { return m_sourceRow; }
    QCheckBox* refreshWhenEntersScreenCheckbox() const { return m_refresh; }
    QCheckBox* overrideQueryCheckbox() const { return m_overrideQuery; }
    QLineEdit* queryField() const { return m_queryField; }
    QWidget* dynamicRowSettingsBox() const { return m_dynamicRowBox; }
    ZWPopUpButton* dynamicRowSourcePopup() const { return m_dynamicRowPopup; }
    QPushButton* editDynamicRowScriptButton() const { return m_editScriptButton; }
    QLabel* rowLabel() const;
    QLabel* helpText() const;

    void updateDisplay() override;
    void appPatchWasModified(const ZWNotification& notification);

    // --- menus
    ZWMenuModel dataSheetsMenu();
    // "- No selection", a separator, then the project's data slots (tag 81000 + position), or the disabled
    // "(No data slots in this project)"; each item runs `action`.
    ZWMenuModel dataSlotsMenu(const ZWMenuItem::Action& action);

    // --- actions
    void toggleTakeContentsFromSheetAction();
    void selectSourceDataSheetAction(const ZWMenuItem& item);
    void selectRowAction();
    void toggleRefreshWhenEntersScreenAction();
    void toggleOverrideQueryAction();
    void setQueryAction();
    void selectDynamicRowDataSlotAction(const ZWMenuItem& item);
    // Answers the script the editor would start from: the stored one, or the default when it is blank.
    // No script editor is offered; nothing is stored.
    QString editDynamicRowValueTransformerScriptAction();
    // A script editor changed the script of `object`.
    void editorDidUpdateScriptForProjectObject(ZWObject* object);

    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;
    // Only elements are laid out; a screen is left as it is.
    void performLayoutAndNotify(const QList<ZWObject*>& targets) override;

private:
    // The delegate is told that screen-level layout properties changed.
    static constexpr int kTellFragmentLayoutChanged = kVivuInspectorFirstOwnFollowUp;

    static QWidget* loadView();
    void awakeFromNib();
    bool answers(const char* key) const;
    QVariant value(const char* key) const;
    bool edit(const char* key, const QVariant& value, VivuInspectorFollowUps followUps, const QString& actionName);

    QCheckBox* m_takeContents = nullptr;
    ZWPopUpButton* m_sheetPopup = nullptr;
    ZWNumberScrubField* m_sourceRow = nullptr;
    QCheckBox* m_refresh = nullptr;
    QCheckBox* m_overrideQuery = nullptr;
    QLineEdit* m_queryField = nullptr;
    QWidget* m_dynamicRowBox = nullptr;
    ZWPopUpButton* m_dynamicRowPopup = nullptr;
    QLabel* m_dynamicRowScriptInfo = nullptr;
    QPushButton* m_editScriptButton = nullptr;
};
