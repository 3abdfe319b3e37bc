#pragma once

#include "VivuInspectorField.h"
#include "VivuInspectorPanelBuilder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class ZWClassInfo;

// A property panel that is a list of fields: each control bound to a key of an element class's property
// table. The pane that shows the panel builds it for itself (its edits then go through the pane's edit
// path, one undo step each, and lay the screen out).
struct QBTClipPropertiesFieldList {
    QString interfaceFile;
    const ZWClassInfo* keyClass = nullptr;
    QList<VivuInspectorFieldSpec> fields;
    // Segment titles of segmented controls whose key has no option list of its own, by outlet.
    QHash<QString, QStringList> segmentTitles;

    // The panel for `owner`, named after the interface file.
    std::unique_ptr<VivuInspectorPanel> build(VivuInspector* owner, QWidget* parent = nullptr) const;

    // A field that lays the screen out and refreshes after each edit.
    static VivuInspectorFieldSpec field(const QString& outlet, const QString& key, VivuInspectorControl control,
                                        const std::optional<VivuInspectorFieldAdapter>& adapter = std::nullopt);
    // Whole numbers: the control's value rounded to the nearest.
    static VivuInspectorFieldAdapter wholeNumbers();
    // A segmented control over one bit of the key: segment 0 when the bit is set, 1 when it is clear.
    static VivuInspectorFieldAdapter bitAllowedAtSegmentZero(int index);
};
