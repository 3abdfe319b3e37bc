#pragma once

#include "QBTInspectorViewControllerDelegate.h"

// The project window as far as the inspector host asks it: inspection updates are on, and every other
// call is answered with nothing.
class QuietInspectorWindow : public QBTInspectorViewControllerDelegate {
public:
    bool inspectionUIUpdatesAreDisabled() override { return false; }
    void startPickingSessionWithDelegate(VivuInspector*) override {}
    void endPickingSession() override {}
    void trackContentsInSequenceDidChange() override {}
    void fragmentLevelLayoutPropertiesWereUpdated() override {}
    void projectLevelVisualPropertiesWereUpdated() override {}
    QBTEffectEditorWindow* torvixWindowController() override { return nullptr; }
};
