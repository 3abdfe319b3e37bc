#pragma once

#include "QBTPropertiesViewController.h"

class QCheckBox;
class QLabel;
class ZWPopUpButton;
class ZWSegmentedControl;

// The content-from-data-slot panel: fixed content (segment 0) or content updated from a data slot
// (segment 1), the slot (its popup in a container of its own, which the pane shows only for content
// from a slot), and whether edited content is saved to the slot.
class QBTCloudDynamicClipPropertiesViewController : public QBTPropertiesViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "CloudDynamicClipProperties"

    explicit QBTCloudDynamicClipPropertiesViewController(QObject* parent = nullptr);
    static void registerInterfaceFile();

    ZWSegmentedControl* updateTypeSeg() const { return m_updateTypeSeg; }
    ZWPopUpButton* sourceDataSlotPopup() const { return m_sourceDataSlotPopup; }
    QCheckBox* saveContentToDataSlotButton() const { return m_saveContentToDataSlotButton; }
    QLabel* cloudInfo() const { return m_cloudInfo; }

private:
    ZWSegmentedControl* m_updateTypeSeg = nullptr;
    ZWPopUpButton* m_sourceDataSlotPopup = nullptr;
    QCheckBox* m_saveContentToDataSlotButton = nullptr;
    QLabel* m_cloudInfo = nullptr;
};
