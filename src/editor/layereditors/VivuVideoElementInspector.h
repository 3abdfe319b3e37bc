#pragma once

#include "VivuInspector.h"

class QCheckBox;
class QLabel;
class VivuVideoElement;
class ZWPopUpButton;

// The "Video Settings" panel of a video element: where its content lies (the part left and above the
// canvas cut off), the export compatibility mode (the constrain box and the export-device pop-up: items
// 0, 1, 2 stand for the modes 1, 2, 3, 0 is no constraint), whether the published video shows playback
// controls and whether it exports its sound (only possible when it has sound). A stored mode beyond the
// pop-up's items shows the box on and no item chosen. Each edit is one undo step. Main thread only.
class VivuVideoElementInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "VideoElementProperties"
    static void registerInterfaceFile();

    explicit VivuVideoElementInspector(QObject* parent = nullptr);
    ~VivuVideoElementInspector() override;

    VivuVideoElement* inspectedElement() const;

    QLabel* dimensionsField() const { return m_dimensions; }
    QCheckBox* constrainCheckBox() const { return m_constrain; }
    ZWPopUpButton* exportDevicePopUp() const { return m_device; }
    QCheckBox* showControlsCheckBox() const { return m_showControls; }
    QCheckBox* includeAudioCheckBox() const { return m_includeAudio; }

    void updateDisplay() override;
    // The base's, then the display follows changes of the element's sub-patch.
    void inspectObject(ZWObject* object) override;

    void toggleConstrainAction(QObject* sender);
    void selectExportDeviceAction(int index);
    void toggleShowControlsAction(QObject* sender);
    void toggleIncludeAudioAction(QObject* sender);

private:
    void subpatchWasModified(const ZWNotification& notification);
    void set(const QString& key, const QVariant& value, const QString& actionName);

    QLabel* m_dimensions = nullptr;
    QCheckBox* m_constrain = nullptr;
    ZWPopUpButton* m_device = nullptr;
    QCheckBox* m_showControls = nullptr;
    QCheckBox* m_includeAudio = nullptr;
    ZWNotificationToken m_subpatchToken;
};
