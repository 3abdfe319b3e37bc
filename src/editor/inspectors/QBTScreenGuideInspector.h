#pragma once

#include "QBTInspectorDragStep.h"
#include "QBTMobileScreenFormat.h"
#include "QBTScreenGuide.h"
#include "VivuInspector.h"
#include "ZWMenuModel.h"
#include "ZWNotificationToken.h"

#include <QVariantMap>
#include <limits>

class QBTFragment;
class QCheckBox;
class QLabel;
class QLineEdit;
class ZWNotification;
class ZWNumberScrubField;
class ZWPopUpButton;
class ZWSegmentedControl;

// The "Keyline" pane of a selected keyline (a screen guide that element edges can be aligned to): its
// name, whether it is horizontal or vertical, its position in percent of the screen measured from the
// start, the centre or the end, position overrides for single mobile formats, and whether it is a
// master keyline shared by every screen of the app.
//
// Percentages are of a reference size in pixels: a format's height for a horizontal keyline, its width
// for a vertical one. The base position is relative to the keyline's base format; an override position
// to the overridden format, the format in which the keyline places it. A reference size of 0 shows 0
// and takes nothing.
//
// Each edit is one undo step (a drag of a position field one step); edits but the name lay the screen
// in editing out again and post the patch-modified notification with "layoutModifiedForScreenGuides".
// The pane holds the keyline while moving it between the app's master keylines and the screen's.
//
// Main thread only.
class QBTScreenGuideInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ScreenGuideProperties"
    static constexpr int kMaxNameLength = 100;
    // No format chosen in the override pop-up.
    static constexpr quint64 kNoFormat = quint64(std::numeric_limits<qint64>::max());
    static const QString kNoOverridesLabel; // "Available devices for override:"
    static const QString kSetKeylineActionName; // "Set Keyline Property"

    QBTScreenGuideInspector();
    ~QBTScreenGuideInspector() override;

    // The reference size of a keyline's percentages in `format`: its height for a horizontal keyline,
    // its width for a vertical one, in pixels (0 for a format without a size).
    static double referenceSize(bool horizontal, QBTMobileScreenFormat format);
    // The override pop-up's label for `count` overridden formats.
    static QString overrideLabelText(qsizetype count);

    // --- outlets and state
    QLineEdit* name() const { return m_name; }
    ZWSegmentedControl* positionSel() const { return m_positionSel; }
    ZWNumberScrubField* offsetField() const { return m_offsetField; }
    ZWSegmentedControl* offsetOriginSel() const { return m_offsetOriginSel; }
    QLabel* overrideLabel() const { return m_overrideLabel; }
    ZWPopUpButton* overridePopup() const { return m_overridePopup; }
    QCheckBox* selOverrideEnabledCheckbox() const { return m_selOverrideEnabledCheckbox; }
    ZWNumberScrubField* selOverrideOffsetField() const { return m_selOverrideOffsetField; }
    QWidget* masterContainer() const { return m_masterContainer; }
    QCheckBox* masterCheckbox() const { return m_masterCheckbox; }
    quint64 selectedOverrideFormat() const { return m_selectedOverrideFormat; }
    void setSelectedOverrideFormat(quint64 format) { m_selectedOverrideFormat = format; }

    void awakeFromNib();
    void updateDisplay() override;
    // The menu of the 24 mobile formats: "✓ " and blue for an overridden one, tagged with its code.
    ZWMenuModel overridesMenu();
    void _populateOverridesMenu();
    // Redisplays for another sender's notification about the screen in editing's keylines.
    void patchWasModified(const ZWNotification& notification);

    // --- actions (each takes the sending control or item)
    void setNameAction(QObject* sender);
    void selectPositionAction(QObject* sender);
    void setOffsetAction(QObject* sender);
    void selectOverrideAction(const ZWMenuItem& item);
    void setOverrideEnabledAction(QObject* sender);
    void setOverrideOffsetAction(QObject* sender);
    void toggleMasterAction(QObject* sender);

    // Lays the screen in editing out for its format in editing and posts the patch-modified
    // notification naming the keyline.
    void _performClipLayoutAndNotify();
    // Puts a keyline back as a record of its state holds it and registers the reverse.
    void _setGuideStateFromUndo(const QVariantMap& record);

private:
    static QWidget* loadView();
    QBTScreenGuide* inspectedGuide() const;
    QBTFragment* screenInEditing();
    bool isMasterGuide(const QBTScreenGuide& guide);
    // The keyline's state (name, axis, base position, origin, overrides, master) as an undo record.
    QVariantMap stateRecord(QBTScreenGuide& guide);
    // Registers the state taken before an edit as its undo step (a drag's later steps join the first).
    void registerStep(const QVariantMap& before, const QString& key);
    // Moves the keyline into the master list (or out of it into `screen`'s); answers whether it moved.
    bool moveGuide(const QBTScreenGuidePtr& guide, bool toMaster, QBTFragment* screen);

    QLineEdit* m_name = nullptr;
    ZWSegmentedControl* m_positionSel = nullptr;
    ZWNumberScrubField* m_offsetField = nullptr;
    ZWSegmentedControl* m_offsetOriginSel = nullptr;
    QLabel* m_overrideLabel = nullptr;
    ZWPopUpButton* m_overridePopup = nullptr;
    QCheckBox* m_selOverrideEnabledCheckbox = nullptr;
    ZWNumberScrubField* m_selOverrideOffsetField = nullptr;
    QWidget* m_masterContainer = nullptr;
    QCheckBox* m_masterCheckbox = nullptr;
    quint64 m_selectedOverrideFormat = kNoFormat;
    ZWNotificationToken m_patchToken;
    QBTInspectorDragStep m_dragStep;
};
