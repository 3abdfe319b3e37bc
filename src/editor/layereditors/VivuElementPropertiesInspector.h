#pragma once

#include "VivuInspector.h"


class QAbstractButton;
class QLabel;
class QLineEdit;
class VivuElement;
class ZWNumberScrubField;

// The "Selected Element" panel: what kind of placement an element has, the canvas origin and size of an
// element whose content node is placed on a canvas (edited through the auto-keyframeable edit), and the
// element's timing: its in-time (shown from 1, in-frame + 1, empty for frame 0) and its duration in
// frames (empty for "to the end of its patch", −1).
//
// Timing text that is not a whole number, an in-time below 1 or a duration below 1 changes nothing and
// the stored timing shows again. Main thread only.
class VivuElementPropertiesInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ElementProperties"
    static void registerInterfaceFile();

    explicit VivuElementPropertiesInspector(QObject* parent = nullptr);
    ~VivuElementPropertiesInspector() override;

    VivuElement* inspectedElement() const;

    // --- controls (outlets of the interface file)
    QLabel* typeLabel() const { return m_typeLabel; }
    ZWNumberScrubField* xField() const { return m_x; }
    ZWNumberScrubField* yField() const { return m_y; }
    ZWNumberScrubField* widthField() const { return m_width; }
    ZWNumberScrubField* heightField() const { return m_height; }
    QLineEdit* inTimeField() const { return m_inTime; }
    QLineEdit* durationField() const { return m_duration; }
    QAbstractButton* clearInButton() const { return m_clearIn; }
    QAbstractButton* clearDurationButton() const { return m_clearDuration; }
    QAbstractButton* applyTimingButton() const { return m_apply; }

    void updateDisplay() override;

    // --- actions
    void setPositionAction(QObject* sender);
    void setSizeAction(QObject* sender);
    void setTimingAction(QObject* sender);
    void applyTimingAction(QObject* sender);

    // The undo handler of a timing record {"inFrame", "durationInFrames", "target", "document"}.
    void _setElementTimingFromUndo(const QVariantMap& record);

private:
    void loadView();
    void notifyOfTimingModifiedForElement(VivuElement* element);
    void patchWasModifiedNotification(const QVariantMap& userInfo);

    QLabel* m_typeLabel = nullptr;
    ZWNumberScrubField* m_x = nullptr;
    ZWNumberScrubField* m_y = nullptr;
    ZWNumberScrubField* m_width = nullptr;
    ZWNumberScrubField* m_height = nullptr;
    QLineEdit* m_inTime = nullptr;
    QLineEdit* m_duration = nullptr;
    QAbstractButton* m_clearIn = nullptr;
    QAbstractButton* m_clearDuration = nullptr;
    QAbstractButton* m_apply = nullptr;
    ZWNotificationToken m_patchToken;
};
