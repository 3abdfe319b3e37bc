#pragma once

#include "QBTClipInspectorBase.h"
#include "QBTClipPropertiesFieldList.h"

#include <memory>

class ZWNotification;
class ZWNumberScrubField;

// The pane of a box element's inner padding: the distance in points between each edge of the box and
// the elements inside it. Each edit is one undo step that lays the screen in editing out again and names
// the box in the patch-modified notification. The fields refresh when another sender reports a layout
// change of the box on the screen in editing; the pane's own reports and reports about other elements or
// other screens leave them alone. No bounds are checked: any number, negative included, is a padding.
//
// The fields are generated from the box's property table (see fieldList), so their edits take the one
// edit path of the inspectors.
//
// Main thread only.
class QBTBoxInspector : public QBTClipInspectorBase {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "BoxClipProperties"
    static const QString kSetPaddingActionName; // "Set Box Padding"

    QBTBoxInspector();
    ~QBTBoxInspector() override;

    // The four fields from the box's property table, in Tab order (top, left, right, bottom), each edit
    // laying the screen out.
    static QBTClipPropertiesFieldList fieldList();

    ZWNumberScrubField* topPaddingField() const { return m_topPaddingField; }
    ZWNumberScrubField* bottomPaddingField() const { return m_bottomPaddingField; }
    ZWNumberScrubField* leftPaddingField() const { return m_leftPaddingField; }
    ZWNumberScrubField* rightPaddingField() const { return m_rightPaddingField; }
    // The fields in Tab order: top, left, right, bottom.
    const QList<ZWNumberScrubField*>& tabbableScrubFields() const { return m_tabbableScrubFields; }

    void updateDisplay() override;
    void patchWasModified(const ZWNotification& notification);

private:
    void awakeFromNib();

    std::unique_ptr<VivuInspectorPanel> m_panel;
    ZWNumberScrubField* m_topPaddingField = nullptr;
    ZWNumberScrubField* m_bottomPaddingField = nullptr;
    ZWNumberScrubField* m_leftPaddingField = nullptr;
    ZWNumberScrubField* m_rightPaddingField = nullptr;
    QList<ZWNumberScrubField*> m_tabbableScrubFields;
};
