#pragma once

#include "VivuInspector.h"

class QLabel;

// The "Selected Track" pane, shown when an element track or a group of tracks is selected in the
// Elements list: it edits nothing and says what is selected and how to work with it there.
//
// Main thread only.
class QBTTrackInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "TrackProperties"
    static const QString kTrackHeader;
    static const QString kTrackInfo;
    static const QString kGroupHeader;
    static const QString kGroupInfo;

    QBTTrackInspector();
    ~QBTTrackInspector() override;

    QLabel* header() const { return m_header; }
    QLabel* info1() const { return m_info1; }
    bool groupSelected() const { return m_groupSelected; }

    // Shows the group texts when the last object is a group of tracks, else the track texts. The objects
    // are not kept: the pane has nothing to edit.
    void inspectObjects(const QList<ZWObject*>& objects) override;

private:
    static QWidget* loadView();

    QLabel* m_header = nullptr;
    QLabel* m_info1 = nullptr;
    bool m_groupSelected = false;
};
