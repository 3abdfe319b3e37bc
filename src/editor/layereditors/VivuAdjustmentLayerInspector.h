#pragma once

#include "VivuEffectInspectorBase.h"

// The "Adjustment Layer" panel: the effect tree of an adjustment layer (its output node, the effect
// filter that filters everything below the layer) with its eight sliders. The check box stays as the
// interface file has it; the edit button always asks for the effect-graph editor.
//
// Main thread only.
class VivuAdjustmentLayerInspector : public VivuEffectInspectorBase {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "AdjustmentProperties"
    static void registerInterfaceFile();

    explicit VivuAdjustmentLayerInspector(QObject* parent = nullptr);
    ~VivuAdjustmentLayerInspector() override;

    // --- VivuInspector
    void updateDisplay() override;
    // "slider1" … "slider8": the slider's curve button is let go; anything else is logged.
    void floatingEditorWillCloseForParameterNamed(const QString& parameter) override;
    void torvixEditorHasNewTree(const std::shared_ptr<GlyvexTree>& tree, const std::shared_ptr<TBNNode>& node,
                                const std::shared_ptr<GlyvexTree>& previousTree) override;
    void listControllerShowKeyframeEditor(VivuSlidersListController* list, bool show, const QString& parameterName) override;

    // The check box's action: the check box edits nothing here.
    void toggleTorvixAction(QObject*) {}

    // The counter of the "layer not selected" alerts of this class (tests start it again).
    static void resetNotSelectedAlertCount();

protected:
    // The layer's output node when it is an effect filter.
    std::shared_ptr<VivuTorvixFilterNode> sliderNode() const override;
    QString sliderActionName() const override;
    std::shared_ptr<TBNNode> observedNode() const override;
    int& notSelectedAlertCount() const override;
};
