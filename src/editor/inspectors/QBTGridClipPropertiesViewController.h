/*
 * Declares the list/grid panel controller, whose widget pointers are set in its constructor from
 * the panel's outlets and handed out by the accessors. The margin accessors return the scrub
 * fields that replaced the panel's line edits. Registration of the interface file is static and
 * runs once, so calling it before construction is harmless.
 */
#pragma once

#include "QBTPropertiesViewController.h"

// Forward declarations are enough here because the header only stores and returns pointers.
class QCheckBox;
class QLabel;
class QLineEdit;
class ZWHighlightingIconButton;
class ZWNumberScrubField;
class ZWPopUpButton;

// The list/grid panel: the display type (grid, list, horizontal: three buttons), the margins as scrub
// fields, the row options, and the filter's data slot and columns.
class QBTGridClipPropertiesViewController : public QBTPropertiesViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "GridClipProperties"

    // Registers the interface file if needed, lets the base load it, then fills every member
    // below.
    explicit QBTGridClipPropertiesViewController(QObject* parent = nullptr);
    // Only the first call does anything; later calls return at once.
    static void registerInterfaceFile();

    // Display types 0, 1 and 2.
    ZWHighlightingIconButton* typeButton_grid() const { return m_typeButtonGrid; }
    ZWHighlightingIconButton* typeButton_list() const { return m_typeButtonList; }
    ZWHighlightingIconButton* typeButton_horizontal() const { return m_typeButtonHorizontal; }
    QLabel* typeInfo() const { return m_typeInfo; }
    ZWNumberScrubField* topMargin() const { return m_topMargin; }
    ZWNumberScrubField* bottomMargin() const { return m_bottomMargin; }
    ZWNumberScrubField* topMarginAndroid() const { return m_topMarginAndroid; }
    QCheckBox* reverseRowOrderEnabled() const { return m_reverseRowOrderEnabled; }
    QCheckBox* focusOnUpdatedRowEnabled() const { return m_focusOnUpdatedRowEnabled; }
    QCheckBox* scrollIndicatorsDisabled() const { return m_scrollIndicatorsDisabled; }
    QCheckBox* rowActionsEnabled() const { return m_rowActionsEnabled; }
    ZWPopUpButton* filterSourceDataSlotPopup() const { return m_filterSourceDataSlotPopup; }
    QLineEdit* filterTargetColumns() const { return m_filterTargetColumns; }

private:
    // Every pointer starts null and is assigned once, in the constructor.
    ZWHighlightingIconButton* m_typeButtonGrid = nullptr;
    ZWHighlightingIconButton* m_typeButtonList = nullptr;
    ZWHighlightingIconButton* m_typeButtonHorizontal = nullptr;
    QLabel* m_typeInfo = nullptr;
    // These three point to the scrub fields that took the line edits' place, not to the line edits
    // found by name.
    ZWNumberScrubField* m_topMargin = nullptr;
    ZWNumberScrubField* m_bottomMargin = nullptr;
    ZWNumberScrubField* m_topMarginAndroid = nullptr;
    QCheckBox* m_reverseRowOrderEnabled = nullptr;
    QCheckBox* m_focusOnUpdatedRowEnabled = nullptr;
    QCheckBox* m_scrollIndicatorsDisabled = nullptr;
    QCheckBox* m_rowActionsEnabled = nullptr;
    ZWPopUpButton* m_filterSourceDataSlotPopup = nullptr;
    QLineEdit* m_filterTargetColumns = nullptr;
};
