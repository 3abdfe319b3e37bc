#pragma once

class QBTEffectEditorWindow;
class VivuInspector;

// What the inspector host (QBTInspectorViewController) asks of its document window.
class QBTInspectorViewControllerDelegate {
public:
    virtual ~QBTInspectorViewControllerDelegate() = default;

    // While true the inspectors leave their controls alone.
    virtual bool inspectionUIUpdatesAreDisabled() = 0;
    // An element-picking session on the canvas for the inspector, and its end.
    virtual void startPickingSessionWithDelegate(VivuInspector* inspector) = 0;
    virtual void endPickingSession() = 0;
    // Element positions in a multi-page screen's tracks changed.
    virtual void trackContentsInSequenceDidChange() = 0;
    // Layout properties of the edited screen changed.
    virtual void fragmentLevelLayoutPropertiesWereUpdated() = 0;
    // App-wide visual properties changed.
    virtual void projectLevelVisualPropertiesWereUpdated() = 0;
    // The effect-graph editor's window, or none.
    virtual QBTEffectEditorWindow* torvixWindowController() = 0;
};
